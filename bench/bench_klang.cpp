// Times the real `sonabel-cli` on the sound commands (echo, mixing, two effects) against
// `sox -D` doing the nearest job on the same generated 16-bit stereo tracks, all in one run, and
// prints the ratios and the peak resident memory of each process. Not a test: run it by hand.
//
//   bench_klang [MEGABYTES=256] [FOLDER=$TMPDIR]
//
// The size is 1024 MB per track; the default keeps a run on a busy machine within a few
// minutes.
#include "bench/spurerzeugung.h"
#include "wav/wav.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace sonabel;

namespace {

struct Messung {
    double sekunden = 0;
    long spitzeKb = 0; // peak resident memory of the process
    bool gut = false;
};

// Runs a program as a child process and measures its time and its own peak memory.
Messung Programm(const std::vector<std::string>& argumente) {
    std::fflush(nullptr);
    const auto beginn = std::chrono::steady_clock::now();
    const pid_t kind = fork();
    if (kind == 0) {
        std::vector<char*> argv;
        for (const auto& a : argumente) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        const int leer = ::open("/dev/null", O_WRONLY);
        ::dup2(leer, 1);
        ::dup2(leer, 2);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage verbrauch{};
    wait4(kind, &status, 0, &verbrauch);
    Messung m;
    m.sekunden = std::chrono::duration<double>(std::chrono::steady_clock::now() - beginn).count();
    m.spitzeKb = verbrauch.ru_maxrss;
    m.gut = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return m;
}

// A tone of `frequenz` Hz at 10000 on the left (and half of it on the right).
auto Ton(double frequenz) {
    return [frequenz](std::int64_t frame) {
        return static_cast<std::int16_t>(
            std::lround(10000 * std::sin(2 * M_PI * frequenz * double(frame) / 44100)));
    };
}

// A copy written to disk: the fair yardstick for operations that sync their result.
Messung KopieMitSync(const fs::path& von, const fs::path& nach) {
    const auto beginn = std::chrono::steady_clock::now();
    std::error_code fehler;
    fs::copy_file(von, nach, fs::copy_options::overwrite_existing, fehler);
    const int fd = ::open(nach.c_str(), O_RDONLY | O_CLOEXEC);
    const bool gut = !fehler && fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    Messung m;
    m.sekunden = std::chrono::duration<double>(std::chrono::steady_clock::now() - beginn).count();
    m.gut = gut;
    return m;
}

fs::path ProgrammOrdner() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

struct Zeile {
    const char* name;
    Messung sonabel;
    std::optional<Messung> sox;
};

} // namespace

int main(int argc, char** argv) {
    const std::int64_t megabytes = argc > 1 ? std::atoll(argv[1]) : 256;
    const fs::path basis = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path();
    std::string muster = (basis / "sonabel-bench-klang-XXXXXX").string();
    if (!mkdtemp(muster.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path ordner = muster;
    const std::string cli = (ProgrammOrdner() / "sonabel-cli").string();
    if (!fs::exists(cli)) {
        std::fprintf(stderr, "%s fehlt: erst bauen (Ziel sonabel-cli).\n", cli.c_str());
        return 1;
    }
    const bool sox = std::system("sox --version >/dev/null 2>&1") == 0;
    const fs::path eins = ordner / "Track001.wav";
    const fs::path zwei = ordner / "Track002.wav";
    std::printf("Erzeuge zweimal %lld MB 16 Bit Stereo in %s ...\n",
                static_cast<long long>(megabytes), ordner.c_str());
    SpurErzeugen(eins, megabytes * 1024 * 1024, Ton(440.0));
    SpurErzeugen(zwei, megabytes * 1024 * 1024, Ton(660.0));
    const auto laenge = static_cast<std::int64_t>(fs::file_size(eins));
    const Messung kopie = KopieMitSync(eins, ordner / "kopie.wav");
    fs::remove(ordner / "kopie.wav");

    auto soxLauf = [&](std::vector<std::string> argumente) -> std::optional<Messung> {
        if (!sox) {
            return std::nullopt;
        }
        argumente.insert(argumente.begin(), {"sox", "-D"});
        auto m = Programm(argumente);
        fs::remove(ordner / "sox.wav");
        return m;
    };
    const std::string sx = (ordner / "sox.wav").string();
    std::vector<Zeile> zeilen;
    // The echo: the track with itself 1000 ms later.
    zeilen.push_back({"Echo 1000 ms", Programm({cli, "echo", eins.string(), "1000"}),
                      soxLauf({eins.string(), sx, "echo", "1", "1", "1000", "1"})});
    // Two tracks, the second 1000 ms later, the first lowered to 50 % while both play.
    zeilen.push_back({"Mischen 0/1000 ms, 50 %",
                      Programm({cli, "mischen", eins.string(), zwei.string(), "0", "1000", "50"}),
                      soxLauf({"-m", eins.string(), zwei.string(), sx})});
    zeilen.push_back({"Effekt 0 (halbes Echo)", Programm({cli, "effekt", eins.string(), "0"}),
                      soxLauf({eins.string(), sx, "echo", "1", "1", "0.09", "0.5"})});
    zeilen.push_back({"Effekt 6 (nur links)", Programm({cli, "effekt", eins.string(), "6"}),
                      soxLauf({eins.string(), sx, "remix", "1", "0"})});

    std::printf("\nSpur: %.1f MB (%.0f s Audio) je Track, Kopie+sync %.2f s, sox: %s\n",
                double(laenge) / 1e6, double(laenge - 44) / 176400.0, kopie.sekunden,
                sox ? "ja" : "nicht installiert");
    std::printf("sonabel-cli schreibt über eine temporäre Datei mit fsync und Umbenennen; "
                "sox -D schreibt ohne fsync.\n\n");
    std::printf("%-26s %9s %9s %9s %9s %9s %9s\n", "Vorgang", "Sonabel", "/Kopie+s", "sox", "/sox",
                "RSS MB", "sox MB");
    for (const auto& z : zeilen) {
        std::printf("%-26s %8.2fs %9.2f ", z.name, z.sonabel.sekunden,
                    z.sonabel.sekunden / kopie.sekunden);
        if (z.sox && z.sox->gut) {
            std::printf("%8.2fs %9.2f ", z.sox->sekunden, z.sonabel.sekunden / z.sox->sekunden);
        } else {
            std::printf("%9s %9s ", "-", "-");
        }
        std::printf("%9.1f %9s%s\n", double(z.sonabel.spitzeKb) / 1024.0,
                    z.sox && z.sox->gut ? std::to_string(z.sox->spitzeKb / 1024).c_str() : "-",
                    z.sonabel.gut ? "" : "  (FEHLGESCHLAGEN)");
    }
    std::error_code fehler;
    fs::remove_all(ordner, fehler);
    return 0;
}
