#include "media/prozess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string_view>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace sonabel {

namespace {

// Starts argumente[0] (looked up in PATH when it has no '/') as a helper of its own: no
// terminal, no input, not part of this session; 0 when it cannot be started.
pid_t VersteckterStartOhneWarten(const std::vector<std::string>& argumente) {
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
    posix_spawn_file_actions_addopen(&aktionen, 0, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_setflags(&attribute, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    int fehler = argumente[0].find('/') == std::string::npos
                     ? posix_spawnp(&pid, argv[0], &aktionen, &attribute, argv.data(), environ)
                     : posix_spawn(&pid, argv[0], &aktionen, &attribute, argv.data(), environ);
    posix_spawn_file_actions_destroy(&aktionen);
    posix_spawnattr_destroy(&attribute);
    return fehler == 0 ? pid : 0;
}

// The file execve gets for `name`: the name itself when it holds a '/', else the first regular
// executable file of that name in PATH; empty when there is none.
std::string Programmdatei(const std::string& name) {
    if (name.find('/') != std::string::npos) {
        return name;
    }
    const char* suchpfad = std::getenv("PATH");
    std::string_view rest = suchpfad ? suchpfad : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const auto ende = rest.find(':');
        std::string ordner(rest.substr(0, ende));
        const std::string datei = (ordner.empty() ? std::string(".") : ordner) + "/" + name;
        struct stat st {};
        if (::stat(datei.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(datei.c_str(), X_OK) == 0) {
            return datei;
        }
        if (ende == std::string_view::npos) {
            return {};
        }
        rest.remove_prefix(ende + 1);
    }
}

// Starts the program as a child that the kernel ends when this process ends, however it ends
// (a killed sonabel-cli must not leave lame writing on). The kernel ties the child to the
// thread that forks it, so the caller must wait for the child on that same thread.
pid_t MitElternStarten(const std::vector<std::string>& argumente) {
    if (argumente.empty() || argumente[0].empty()) {
        return 0;
    }
    const std::string datei = Programmdatei(argumente[0]);
    if (datei.empty()) {
        return 0;
    }
    std::vector<char*> argv;
    for (const auto& a : argumente) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    // The child reads nothing and says nothing: its English lines must not reach the user,
    // who hears the program's own German message about the outcome.
    const int leer = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (leer < 0) {
        return 0;
    }
    // The child reports a failed exec through this pipe; a successful one closes it.
    int melder[2];
    if (::pipe2(melder, O_CLOEXEC) != 0) {
        ::close(leer);
        return 0;
    }
    const pid_t eltern = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls here: another thread may have held a lock at the fork.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != eltern) {
            ::_exit(127); // the parent is gone already
        }
        for (int kanal = 0; kanal <= 2; ++kanal) {
            ::dup2(leer, kanal);
        }
        ::execve(datei.c_str(), argv.data(), environ);
        const int fehler = errno;
        [[maybe_unused]] auto n = ::write(melder[1], &fehler, sizeof fehler);
        ::_exit(127);
    }
    ::close(melder[1]);
    ::close(leer);
    int fehler = 0;
    ssize_t gelesen = 0;
    if (pid > 0) {
        while ((gelesen = ::read(melder[0], &fehler, sizeof fehler)) < 0 && errno == EINTR) {
        }
    }
    ::close(melder[0]);
    if (pid < 0) {
        return 0;
    }
    if (gelesen > 0) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return 0;
    }
    return pid;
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
    pid_t pid = MitElternStarten(argumente);
    if (pid <= 0) {
        return std::nullopt;
    }
    return Abwarten(pid);
}

bool VersteckterStart(const std::vector<std::string>& argumente) {
    pid_t pid = VersteckterStartOhneWarten(argumente);
    if (pid <= 0) {
        return false;
    }
    // Nobody waits for the helper, so a thread of its own collects its exit: no zombie.
    std::thread([pid] { Abwarten(pid); }).detach();
    return true;
}

} // namespace sonabel
