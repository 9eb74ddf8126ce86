// Times the real `sonabel-cli` on the sound commands (echo, mixing, the effects of every block
// shape) against a durable copy of the same track (copy, fsync, rename, folder fsync: what any
// safe rewrite of the same bytes costs at least), each paired with its copy in the same round,
// and prints the medians over several rounds, the ratios and the peak resident memory. Not a
// test: run it by hand.
//
//   bench_klang [MEGABYTES=256] [ROUNDS=3] [FOLDER=$TMPDIR]
//
// SONABEL_CLI_VERGLEICH=path/to/other/sonabel-cli adds the ratio of another build, measured in
// the same rounds ("-" where it refuses the track). The last rows run on the same sound as
// 24-bit tracks. The goal of every operation is at most the copy's time.
#include "bench/messhilfen.h"
#include "bench/spurerzeugung.h"
#include "core/dateien.h"
#include "wav/wav.h"

#include <algorithm>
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

// The same sound as 24-bit samples (each 16-bit value with a low byte of 0), written piece by
// piece: the value passes of the other bit depths.
void Als24Bit(const fs::path& von, const fs::path& nach) {
    BinaerDatei quelle(von, BinaerDatei::Modus::Lesen);
    BinaerDatei ziel(nach, BinaerDatei::Modus::Neu);
    const std::int64_t werte = (quelle.Laenge() - 44) / 2;
    const auto kopf = WavKopf::Neu(24, 44100, 2, static_cast<std::uint32_t>(werte * 3)).Bytes();
    ziel.Schreiben(1, kopf.data(), 44);
    std::vector<char> ein(1 << 20);
    std::vector<char> aus(ein.size() / 2 * 3);
    for (std::int64_t erledigt = 0; erledigt < werte;) {
        const std::int64_t n =
            std::min<std::int64_t>(static_cast<std::int64_t>(ein.size()) / 2, werte - erledigt);
        quelle.Lesen(45 + 2 * erledigt, ein.data(), 2 * n);
        for (std::int64_t i = 0; i < n; ++i) {
            aus[static_cast<std::size_t>(3 * i)] = 0;
            aus[static_cast<std::size_t>(3 * i + 1)] = ein[static_cast<std::size_t>(2 * i)];
            aus[static_cast<std::size_t>(3 * i + 2)] = ein[static_cast<std::size_t>(2 * i + 1)];
        }
        ziel.Schreiben(45 + 3 * erledigt, aus.data(), 3 * n);
        erledigt += n;
    }
}

// Everything in the folder but the tracks goes before each run (results, the undo history
// of earlier runs), so that no run pays for the files of another.
void Aufraeumen(const fs::path& ordner, const std::vector<fs::path>& spuren) {
    std::vector<fs::path> weg;
    for (const auto& eintrag : fs::directory_iterator(ordner)) {
        if (std::find(spuren.begin(), spuren.end(), eintrag.path()) == spuren.end()) {
            weg.push_back(eintrag.path());
        }
    }
    std::error_code fehler;
    for (const auto& pfad : weg) {
        fs::remove_all(pfad, fehler);
    }
}

fs::path ProgrammOrdner() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

struct Vorgang {
    const char* name;
    std::vector<std::string> argumente; // "%1" to "%4" stand for the tracks
    bool tief = false;                  // on the 24-bit tracks
};

} // namespace

int main(int argc, char** argv) {
    const std::int64_t megabytes = argc > 1 ? std::atoll(argv[1]) : 256;
    const int runden = std::max(argc > 2 ? std::atoi(argv[2]) : 3, 1);
    const fs::path basis = argc > 3 ? fs::path(argv[3]) : fs::temp_directory_path();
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
    const char* vergleich = std::getenv("SONABEL_CLI_VERGLEICH");
    const fs::path eins = ordner / "Track001.wav";
    const fs::path zwei = ordner / "Track002.wav";
    std::printf("Erzeuge zweimal %lld MB 16 Bit Stereo in %s ...\n",
                static_cast<long long>(megabytes), ordner.c_str());
    SpurErzeugen(eins, megabytes * 1024 * 1024, Ton(440.0));
    SpurErzeugen(zwei, megabytes * 1024 * 1024, Ton(660.0));
    const fs::path eins24 = ordner / "Track003.wav";
    const fs::path zwei24 = ordner / "Track004.wav";
    Als24Bit(eins, eins24);
    Als24Bit(zwei, zwei24);
    const std::vector<fs::path> spuren{eins, zwei, eins24, zwei24};
    const auto laenge = static_cast<std::int64_t>(fs::file_size(eins));

    const std::vector<Vorgang> vorgaenge = {
        // The track with itself 1000 ms later.
        {"Echo 1000 ms", {"echo", "%1", "1000"}},
        // Two tracks, the second 1000 ms later, the first lowered to 50 % while both play.
        {"Mischen 0/1000 ms, 50 %", {"mischen", "%1", "%2", "0", "1000", "50"}},
        {"Effekt 0 (Paar zu 4001)", {"effekt", "%1", "0"}},
        {"Effekt 1 (Paar zu 8001)", {"effekt", "%1", "1"}},
        {"Effekt 2 (Paar zu 16001)", {"effekt", "%1", "2"}},
        {"Effekt 3 (Paar zu 32001)", {"effekt", "%1", "3"}},
        {"Effekt 12 (Flattern)", {"effekt", "%1", "12"}},
        {"Effekt 6 (nur links)", {"effekt", "%1", "6"}},
        {"Effekt 10 (Faktor 2)", {"effekt", "%1", "10", "2"}},
        // The same sound at 24 bits: the value passes; the copy is of the 24-bit track.
        {"24 Bit: Echo 1000 ms", {"echo", "%3", "1000"}, true},
        {"24 Bit: Mischen", {"mischen", "%3", "%4", "0", "1000", "50"}, true},
        {"24 Bit: Effekt 0", {"effekt", "%3", "0"}, true},
        {"24 Bit: Effekt 6", {"effekt", "%3", "6"}, true},
    };
    std::printf("\nSpur: %.1f MB (%.0f s Audio) je Track, %d Runden je Vorgang, Mediane.\n"
                "Referenz: dauerhafte Kopie der Spur (Kopie, fsync, Umbenennen, Ordner-fsync) in "
                "derselben Runde.\n\n",
                double(laenge) / 1e6, double(laenge - 44) / 176400.0, runden);
    std::printf("%-26s %8s %8s %7s %7s%s\n", "Vorgang", "Sonabel", "Kopie", "/Kopie", "RSS MB",
                vergleich ? "  Vergleich /Kopie" : "");
    for (const auto& vorgang : vorgaenge) {
        auto argumente = [&](const std::string& programm) {
            std::vector<std::string> a{programm};
            for (const auto& arg : vorgang.argumente) {
                a.push_back(arg == "%1"   ? eins.string()
                            : arg == "%2" ? zwei.string()
                            : arg == "%3" ? eins24.string()
                            : arg == "%4" ? zwei24.string()
                                          : arg);
            }
            return a;
        };
        std::vector<double> zeiten, kopien, verhaeltnisse, vergleiche;
        long spitze = 0;
        bool gut = true;
        for (int r = 0; r < runden; ++r) {
            Aufraeumen(ordner, spuren);
            ::sync();
            const double kopie =
                DauerhaftKopieren({vorgang.tief ? eins24 : eins}, ordner / "kopie.wav");
            fs::remove(ordner / "kopie.wav");
            ::sync();
            const Messung m = Programm(argumente(cli));
            gut = gut && m.gut;
            spitze = std::max(spitze, m.spitzeKb);
            zeiten.push_back(m.sekunden);
            kopien.push_back(kopie);
            verhaeltnisse.push_back(m.sekunden / kopie);
            if (vergleich) {
                Aufraeumen(ordner, spuren);
                ::sync();
                // An older build may refuse what this one takes: no figure then.
                const Messung v = Programm(argumente(vergleich));
                if (v.gut) {
                    vergleiche.push_back(v.sekunden / kopie);
                }
            }
        }
        std::printf("%-26s %7.2fs %7.2fs %7.2f %7.1f", vorgang.name, Median(zeiten), Median(kopien),
                    Median(verhaeltnisse), double(spitze) / 1024.0);
        if (vergleich && vergleiche.size() == zeiten.size()) {
            std::printf("  %7.2f", Median(vergleiche));
        } else if (vergleich) {
            std::printf("  %7s", "-");
        }
        std::printf("%s\n", gut ? "" : "  (FEHLGESCHLAGEN)");
    }
    std::error_code fehler;
    fs::remove_all(ordner, fehler);
    return 0;
}
