// Times every whole-track operation of the real program (sonabel-cli, as a script runs it) on a
// generated 16-bit stereo track (the folder's undo history kept, as for a user), each run paired
// with a durable copy of the same file (copy, fsync, rename: what a safe rewrite must at least
// cost) and with sox -D doing the same job, many rounds in one run; prints medians and their
// ratios. Memory is the peak resident size of the program itself, read at its exit. Before every
// timed run the disk is synced, so that no run pays for the write-back of the one before. Not a
// test: run it by hand.
//
//   bench_verarbeitung [MEGABYTES=256] [ROUNDS=5] [FOLDER=$TMPDIR]
//
// SONABEL_CLI_VERGLEICH=/path/to/another/sonabel-cli adds a column for that build (for
// example the one before a change), paired in the same rounds. SONABEL_BENCH_NUR=TEXT runs only
// the operations whose name holds TEXT (or one of TEXT|TEXT...). After the 16-bit table the volume
// maximisation and the level change run on the same sound at 24 bits (written by sox) and as 32-bit
// float (sox's float rewritten by sndfile-convert, which adds its PEAK chunk; from integers it
// would not scale the values to 1.0), against the durable copy and sox -D of those files.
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
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace sonabel;

namespace {

using Uhr = std::chrono::steady_clock;

double Sekunden(Uhr::time_point beginn) {
    return std::chrono::duration<double>(Uhr::now() - beginn).count();
}

struct Messung {
    double sekunden = 0;
    long spitzeKb = 0; // VmHWM of the program itself
    bool gut = false;
};

long VmHwm(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string zeile;
    while (std::getline(status, zeile)) {
        if (zeile.rfind("VmHWM:", 0) == 0) {
            return std::atol(zeile.c_str() + 6);
        }
    }
    return 0;
}

// Runs a program and stops it at its exit (ptrace), where its own high-water mark of resident
// memory can still be read; the fork before exec does not count, unlike wait4's ru_maxrss.
Messung Programm(const std::vector<std::string>& argumente) {
    std::fflush(nullptr);
    const auto beginn = Uhr::now();
    pid_t kind = ::fork();
    if (kind == 0) {
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        const int leer = ::open("/dev/null", O_WRONLY);
        ::dup2(leer, 1);
        ::dup2(leer, 2);
        std::vector<char*> argv;
        for (const auto& a : argumente) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    Messung m;
    int status = 0;
    ::waitpid(kind, &status, 0); // stopped at exec
    ::ptrace(PTRACE_SETOPTIONS, kind, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL);
    ::ptrace(PTRACE_CONT, kind, nullptr, nullptr);
    while (::waitpid(kind, &status, 0) == kind) {
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            break;
        }
        if (WIFSTOPPED(status) && (status >> 8) == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
            m.spitzeKb = VmHwm(kind);
            ::ptrace(PTRACE_CONT, kind, nullptr, nullptr);
            continue;
        }
        // Pass other signals on.
        ::ptrace(
            PTRACE_CONT, kind, nullptr,
            reinterpret_cast<void*>(static_cast<long>(WIFSTOPPED(status) ? WSTOPSIG(status) : 0)));
    }
    m.sekunden = Sekunden(beginn);
    m.gut = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return m;
}

// 50 seconds of a 440 Hz tone at 10000 on the left (and half of it on the right), then 3
// seconds of silence, over and over.
std::int16_t TonMitPausen(std::int64_t frame) {
    const bool ton = frame % (53 * 44100) < 50 * 44100;
    return static_cast<std::int16_t>(
        ton ? std::lround(10000 * std::sin(2 * M_PI * 440.0 * double(frame) / 44100)) : 0);
}

void Frisch(const fs::path& quelle, const fs::path& spur) {
    fs::copy_file(quelle, spur, fs::copy_options::overwrite_existing);
    ::sync();
}

void Aufraeumen(const fs::path& ordner, const std::vector<std::string>& behalten) {
    std::error_code fehler;
    std::vector<fs::path> weg;
    for (const auto& e : fs::directory_iterator(ordner)) {
        const auto name = e.path().filename().string();
        if (std::find(behalten.begin(), behalten.end(), name) == behalten.end()) {
            weg.push_back(e.path());
        }
    }
    // The folder's history too: every round starts as a folder the program has not seen.
    for (const auto& p : weg) {
        fs::remove_all(p, fehler);
    }
}

struct Vorgang {
    std::string name;
    std::vector<std::string> cli; // arguments after the program; "%" the track, "&" folder
    std::vector<std::string> sox; // effect after the output; empty: no sox counterpart
    bool zweiSpuren = false;      // merge: both tracks are read and written once
};

// Measuring the loudness (integrated, range, sample and true peak) of the track, paired with
// ffmpeg's ebur128 filter measuring the same with its true peak, in the same rounds.
void LautheitMessen(const fs::path& cli, const fs::path& ordner, const fs::path& quelle,
                    int runden) {
    const bool ffmpeg = std::system("ffmpeg -version >/dev/null 2>&1") == 0;
    const fs::path spur = ordner / "Track001.wav";
    Frisch(quelle, spur);
    std::vector<double> sonabel, vergleich, verhaeltnisse;
    bool gut = true;
    for (int r = 0; r < runden; ++r) {
        const Messung m = Programm({cli.string(), "lautheit", spur.string()});
        gut = gut && m.gut;
        sonabel.push_back(m.sekunden);
        if (ffmpeg) {
            const Messung f = Programm({"ffmpeg", "-nostdin", "-hide_banner", "-i", spur.string(),
                                        "-af", "ebur128=peak=true+sample", "-f", "null", "-"});
            vergleich.push_back(f.sekunden);
            verhaeltnisse.push_back(m.sekunden / f.sekunden);
        }
    }
    fs::remove(spur);
    std::printf("\nLautheit messen (Median aus %d): Sonabel %.2f s", runden, Median(sonabel));
    if (ffmpeg) {
        std::printf(", ffmpeg ebur128 %.2f s (%.2f)", Median(vergleich), Median(verhaeltnisse));
    }
    std::printf("%s\n", gut ? "" : "  (FEHLGESCHLAGEN)");
}

// Point of the rename over a large old track: how long it takes when the rename frees the old
// file's blocks, and when an open descriptor keeps them until later.
void UmbenennenMessen(const fs::path& ordner, const fs::path& quelle, int runden) {
    std::vector<double> frei, offen, schliessen;
    const fs::path spur = ordner / "umbenennen.wav";
    const fs::path neu = ordner / "umbenennen.neu";
    for (int r = 0; r < runden; ++r) {
        for (bool halten : {false, true}) {
            fs::copy_file(quelle, spur, fs::copy_options::overwrite_existing);
            fs::copy_file(quelle, neu, fs::copy_options::overwrite_existing);
            ::sync();
            const int alt = halten ? ::open(spur.c_str(), O_RDONLY | O_CLOEXEC) : -1;
            auto beginn = Uhr::now();
            ::rename(neu.c_str(), spur.c_str());
            (halten ? offen : frei).push_back(Sekunden(beginn));
            if (alt >= 0) {
                beginn = Uhr::now();
                ::close(alt);
                schliessen.push_back(Sekunden(beginn));
            }
        }
    }
    fs::remove(spur);
    std::printf("\nUmbenennen über die alte Spur (Median aus %d): %.1f ms; wenn ein offener "
                "Deskriptor die alte Spur hält: %.1f ms, ihr Schließen danach %.1f ms\n",
                runden, Median(frei) * 1000, Median(offen) * 1000, Median(schliessen) * 1000);
}

// Point of the background write-back: the same bytes written with and without starting
// write-back every 8 MB, each followed by the fsync a replacement needs.
void RueckschreibenMessen(const fs::path& ordner, std::int64_t bytes, int runden) {
    std::vector<double> mit, ohne;
    std::vector<char> puffer(128002, 7);
    for (int r = 0; r < runden; ++r) {
        for (bool rueckschreiben : {false, true}) {
            ::sync();
            const auto beginn = Uhr::now();
            SichereErsetzung ersetzung(ordner / "rueckschreiben.wav");
            BinaerDatei datei = rueckschreiben ? BinaerDatei(ersetzung)
                                               : BinaerDatei(ersetzung.TemporaererPfad(),
                                                             BinaerDatei::Modus::LesenUndSchreiben);
            for (std::int64_t p = 0; p < bytes; p += static_cast<std::int64_t>(puffer.size())) {
                datei.Schreiben(1 + p, puffer.data(), static_cast<std::int64_t>(puffer.size()));
            }
            datei.Schliessen();
            ersetzung.Uebernehmen();
            (rueckschreiben ? mit : ohne).push_back(Sekunden(beginn));
        }
    }
    fs::remove(ordner / "rueckschreiben.wav");
    std::printf("Schreiben + fsync + Umbenennen von %.0f MB (Median aus %d): ohne "
                "Hintergrund-Rückschreiben %.2f s, mit %.2f s (%.2f)\n",
                double(bytes) / 1e6, runden, Median(ohne), Median(mit), Median(mit) / Median(ohne));
}

} // namespace

int main(int argc, char** argv) {
    const std::int64_t megabytes = argc > 1 ? std::atoll(argv[1]) : 256;
    const int runden = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const fs::path basis = argc > 3 ? fs::path(argv[3]) : fs::temp_directory_path();
    std::string muster = (basis / "sonabel-bench-XXXXXX").string();
    if (!::mkdtemp(muster.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path ordner = muster;
    const fs::path quelle = ordner / "quelle.wav";
    const fs::path spur = ordner / "Track001.wav";
    const fs::path cli = fs::path(argv[0]).parent_path() / "sonabel-cli";
    const char* vergleich = std::getenv("SONABEL_CLI_VERGLEICH");
    const bool sox = std::system("sox --version >/dev/null 2>&1") == 0;

    std::printf("Erzeuge %lld MB 16 Bit Stereo in %s ...\n", static_cast<long long>(megabytes),
                ordner.c_str());
    SpurErzeugen(quelle, megabytes * 1024 * 1024, TonMitPausen);
    ::sync();
    const std::int64_t laenge = static_cast<std::int64_t>(fs::file_size(quelle));
    const double sekundenAudio = double(laenge - 44) / 176400.0;
    char ende[32];
    std::snprintf(ende, sizeof ende, "%.3f", sekundenAudio);

    const Vorgang vorgaenge[] = {
        {"Volumen maximieren", {"volumen", "%"}, {"gain", "-n"}},
        {"Einblenden", {"einblenden", "%"}, {"fade", "t", "3.63"}},
        {"Ausblenden", {"ausblenden", "%"}, {"fade", "t", "0", ende, "3.63"}},
        {"Niveau 150 %", {"niveau", "%", "150"}, {"vol", "1.5"}},
        {"Balance links 110 %", {"balance", "%", "links", "110"}, {"remix", "1v1.1", "2"}},
        {"Kanaltausch", {"kanaltausch", "%"}, {"remix", "2", "1"}},
        {"Pausenschnitt (1500, 1)",
         {"pausenschnitt", "%", "1500", "1"},
         {"silence", "1", "0.1", "1%", "1", "1.0", "1%", ":", "newfile", ":", "restart"}},
        {"Zusammenfassen (2 Tracks)", {"zusammenfassen", "&"}, {}, true},
        // Reads the track twice (measure, then the gain): the goal is at most twice the copy.
        {"Lautheit angleichen (-16)", {"angleichen", "%", "-16"}, {}},
    };

    // One operation on the track made from `herkunft`, paired round by round with the durable
    // copy of the same bytes and with sox -D doing the same job; one line of the table.
    auto VorgangMessen = [&](const Vorgang& vorgang, const fs::path& herkunft) {
        auto argumente = [&](const fs::path& programm) {
            std::vector<std::string> a{programm.string()};
            for (const auto& arg : vorgang.cli) {
                a.push_back(arg == "%" ? spur.string() : arg == "&" ? ordner.string() : arg);
            }
            return a;
        };
        std::vector<fs::path> eingaben{spur};
        if (vorgang.zweiSpuren) {
            eingaben.push_back(ordner / "Track002.wav");
        }
        std::vector<double> zeiten, kopien, verhaeltnisse, soxZeiten, soxVerhaeltnisse,
            vergleichVerhaeltnisse;
        long spitze = 0, soxSpitze = 0;
        bool gut = true;
        for (int r = 0; r < runden; ++r) {
            Aufraeumen(ordner, {"quelle.wav", herkunft.filename().string()});
            Frisch(herkunft, spur);
            if (vorgang.zweiSpuren) {
                Frisch(herkunft, ordner / "Track002.wav");
            }
            ::sync(); // no copy pays for the write-back of the files before it
            const double kopie = DauerhaftKopieren(eingaben, ordner / "kopie.wav");
            fs::remove(ordner / "kopie.wav");
            ::sync();
            const Messung m = Programm(argumente(cli));
            gut = gut && m.gut;
            spitze = std::max(spitze, m.spitzeKb);
            zeiten.push_back(m.sekunden);
            kopien.push_back(kopie);
            verhaeltnisse.push_back(m.sekunden / kopie);
            if (vergleich) {
                Aufraeumen(ordner, {"quelle.wav", herkunft.filename().string(), "Track002.wav"});
                Frisch(herkunft, spur);
                const Messung v = Programm(argumente(vergleich));
                vergleichVerhaeltnisse.push_back(v.sekunden / kopie);
            }
            if (sox && !vorgang.sox.empty()) {
                Aufraeumen(ordner, {"quelle.wav", herkunft.filename().string(), "Track002.wav"});
                Frisch(herkunft, spur);
                std::vector<std::string> s{"sox", "-D"};
                for (const auto& e : eingaben) {
                    s.push_back(e.string());
                }
                s.push_back((ordner / "sox.wav").string());
                s.insert(s.end(), vorgang.sox.begin(), vorgang.sox.end());
                const Messung sm = Programm(s);
                soxZeiten.push_back(sm.sekunden);
                soxVerhaeltnisse.push_back(m.sekunden / sm.sekunden);
                soxSpitze = std::max(soxSpitze, sm.spitzeKb);
            } else if (sox && vorgang.zweiSpuren) {
                Aufraeumen(ordner, {"quelle.wav", herkunft.filename().string(), "Track002.wav"});
                Frisch(herkunft, spur);
                const Messung sm =
                    Programm({"sox", "-D", spur.string(), (ordner / "Track002.wav").string(),
                              (ordner / "sox.wav").string()});
                soxZeiten.push_back(sm.sekunden);
                soxVerhaeltnisse.push_back(m.sekunden / sm.sekunden);
                soxSpitze = std::max(soxSpitze, sm.spitzeKb);
            }
        }
        std::printf("%-26s %7.2fs %7.2fs %7.2f ", vorgang.name.c_str(), Median(zeiten),
                    Median(kopien), Median(verhaeltnisse));
        if (!soxZeiten.empty()) {
            std::printf("%7.2fs %7.2f ", Median(soxZeiten), Median(soxVerhaeltnisse));
        } else {
            std::printf("%8s %7s ", "-", "-");
        }
        std::printf("%7.1f %7s", double(spitze) / 1024,
                    soxSpitze ? std::to_string(soxSpitze / 1024).c_str() : "-");
        if (vergleich) {
            std::printf("  %7.2f", Median(vergleichVerhaeltnisse));
        }
        std::printf("%s\n", gut ? "" : "  (FEHLGESCHLAGEN)");
    };
    const char* nur = std::getenv("SONABEL_BENCH_NUR");
    auto gewaehlt = [nur](const Vorgang& vorgang) {
        if (!nur) {
            return true;
        }
        // Alternatives separated by '|'.
        const std::string alle = nur;
        for (std::size_t von = 0; von <= alle.size();) {
            const std::size_t bis = std::min(alle.find('|', von), alle.size());
            if (vorgang.name.find(alle.substr(von, bis - von)) != std::string::npos) {
                return true;
            }
            von = bis + 1;
        }
        return false;
    };
    std::printf("\n%d Runden je Vorgang, Mediane. Referenz: dauerhafte Kopie derselben Daten "
                "(Kopie, fsync, Umbenennen).\n\n",
                runden);
    auto tabellenkopf = [&](const char* titel) {
        std::printf("%-26s %8s %8s %7s %8s %7s %7s %7s%s\n", titel, "Sonabel", "Kopie", "/Kopie",
                    "sox -D", "/sox", "RSS MB", "sox MB", vergleich ? "  Vergleich /Kopie" : "");
    };
    tabellenkopf("Vorgang (16 Bit)");
    for (const auto& vorgang : vorgaenge) {
        if (gewaehlt(vorgang)) {
            VorgangMessen(vorgang, quelle);
        }
    }
    // The same sound at the other depths the operations take, as other programs write it.
    const Vorgang tiefenvorgaenge[] = {
        {"Volumen maximieren", {"volumen", "%"}, {"gain", "-n"}},
        {"Niveau 150 %", {"niveau", "%", "150"}, {"vol", "1.5"}},
    };
    struct Tiefe {
        const char* titel;
        int bytes;          // per sample
        std::string befehl; // makes "%2" of the first "%3" frames of "%1"
    };
    const Tiefe tiefen[] = {
        {"Vorgang (24 Bit, sox)", 3, "sox '%1' -b 24 '%2' trim 0 %3s"},
        {"Vorgang (Float, PEAK)", 4,
         "sox '%1' -e floating-point -b 32 '%2.f.wav' trim 0 %3s && sndfile-convert -float32 "
         "'%2.f.wav' '%2' >/dev/null && rm '%2.f.wav'"},
    };
    const bool tiefenGewaehlt =
        std::any_of(std::begin(tiefenvorgaenge), std::end(tiefenvorgaenge), gewaehlt);
    for (const auto& tiefe : tiefen) {
        if (!tiefenGewaehlt) {
            break;
        }
        // As many bytes of samples as the 16-bit track has.
        const fs::path andere = ordner / "quelle-tiefe.wav";
        std::string befehl = tiefe.befehl;
        auto ersetzen = [&befehl](const std::string& was, const std::string& wodurch) {
            for (auto stelle = befehl.find(was); stelle != std::string::npos;
                 stelle = befehl.find(was, stelle + wodurch.size())) {
                befehl.replace(stelle, was.size(), wodurch);
            }
        };
        ersetzen("%1", quelle.string());
        ersetzen("%2", andere.string());
        ersetzen("%3", std::to_string((laenge - 44) / (2 * tiefe.bytes)));
        std::printf("\n");
        if (std::system(befehl.c_str()) != 0) {
            std::printf("%s: nicht erzeugt (%s)\n", tiefe.titel, befehl.c_str());
            continue;
        }
        ::sync();
        tabellenkopf(tiefe.titel);
        for (const auto& vorgang : tiefenvorgaenge) {
            if (gewaehlt(vorgang)) {
                VorgangMessen(vorgang, andere);
            }
        }
        fs::remove(andere);
    }
    Aufraeumen(ordner, {"quelle.wav"});
    if (!nur) {
        LautheitMessen(cli, ordner, quelle, runden);
        UmbenennenMessen(ordner, quelle, runden);
        RueckschreibenMessen(ordner, laenge, runden);
    }
    std::error_code fehler;
    fs::remove_all(ordner, fehler);
    return 0;
}
