#include "media/prozess.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace sonabel {

namespace {

// Starts argumente[0] (looked up in PATH when it has no '/'); 0 when it cannot be started.
pid_t Starten(const std::vector<std::string>& argumente, bool versteckt) {
    if (argumente.empty() || argumente[0].empty()) {
        return 0;
    }
    std::vector<char*> argv;
    for (const auto& a : argumente) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t aktionen;
    posix_spawn_file_actions_init(&aktionen);
    posix_spawnattr_t attribute;
    posix_spawnattr_init(&attribute);
    if (versteckt) {
        // No terminal and no input: a helper beside the program, not part of its session.
        posix_spawn_file_actions_addopen(&aktionen, 0, "/dev/null", O_RDONLY, 0);
        posix_spawnattr_setflags(&attribute, POSIX_SPAWN_SETSID);
    }
    pid_t pid = 0;
    int fehler = argumente[0].find('/') == std::string::npos
                     ? posix_spawnp(&pid, argv[0], &aktionen, &attribute, argv.data(), environ)
                     : posix_spawn(&pid, argv[0], &aktionen, &attribute, argv.data(), environ);
    posix_spawn_file_actions_destroy(&aktionen);
    posix_spawnattr_destroy(&attribute);
    return fehler == 0 ? pid : 0;
}

int Abwarten(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

} // namespace

std::optional<int> StartenUndWarten(const std::vector<std::string>& argumente) {
    pid_t pid = Starten(argumente, false);
    if (pid <= 0) {
        return std::nullopt;
    }
    return Abwarten(pid);
}

bool VersteckterStart(const std::vector<std::string>& argumente) {
    pid_t pid = Starten(argumente, true);
    if (pid <= 0) {
        return false;
    }
    // Nobody waits for the helper, so a thread of its own collects its exit: no zombie.
    std::thread([pid] { Abwarten(pid); }).detach();
    return true;
}

} // namespace sonabel
