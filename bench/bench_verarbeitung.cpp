// Times every whole-track operation on a generated 16-bit stereo track against a plain copy of
// the same file and, where installed, sox doing the same job, all in one run; prints the ratios
// and the peak memory of each run. Not a test: run it by hand.
//
//   bench_verarbeitung [MEGABYTES=1024] [FOLDER=$TMPDIR]
#include "processing/verarbeitung.h"
#include "wav/wav.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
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
    long spitzeKb = 0; // peak resident memory of the run
    bool gut = false;
};

// Runs `arbeit` in a child process, so that its peak memory is its own.
Messung Messen(const std::function<bool()>& arbeit) {
    std::fflush(nullptr);
    const auto beginn = std::chrono::steady_clock::now();
    pid_t kind = fork();
    if (kind == 0) {
        _exit(arbeit() ? 0 : 1);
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

Messung Programm(const std::vector<std::string>& argumente) {
    return Messen([&] {
        std::vector<char*> argv;
        for (const auto& a : argumente) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        execvp(argv[0], argv.data());
        return false;
    });
}

bool SoxVorhanden() {
    return std::system("sox --version >/dev/null 2>&1") == 0;
}

// 16-bit stereo at 44100 Hz: 50 seconds of a 440 Hz tone at 10000, then 3 seconds of silence,
// over and over.
void SpurErzeugen(const fs::path& pfad, std::int64_t datenBytes) {
    datenBytes -= datenBytes % 4;
    BinaerDatei datei(pfad, BinaerDatei::Modus::Neu);
    const auto kopf = WavKopf::Neu(16, 44100, 2, static_cast<std::uint32_t>(datenBytes)).Bytes();
    datei.Schreiben(1, kopf.data(), 44);
    std::vector<std::int16_t> puffer(1 << 20);
    std::int64_t frame = 0;
    for (std::int64_t p = 0; p < datenBytes;) {
        const std::int64_t n =
            std::min<std::int64_t>(static_cast<std::int64_t>(puffer.size()) * 2, datenBytes - p);
        for (std::int64_t i = 0; i < n / 2; i += 2, ++frame) {
            const bool ton = frame % (53 * 44100) < 50 * 44100;
            const auto wert = static_cast<std::int16_t>(
                ton ? std::lround(10000 * std::sin(2 * M_PI * 440.0 * double(frame) / 44100)) : 0);
            puffer[static_cast<std::size_t>(i)] = wert;
            puffer[static_cast<std::size_t>(i + 1)] = static_cast<std::int16_t>(wert / 2);
        }
        datei.Schreiben(45 + p, puffer.data(), n);
        p += n;
    }
}

bool Kopieren(const fs::path& von, const fs::path& nach, bool aufPlatte) {
    std::error_code fehler;
    fs::copy_file(von, nach, fs::copy_options::overwrite_existing, fehler);
    if (fehler) {
        return false;
    }
    if (!aufPlatte) {
        return true;
    }
    const int fd = ::open(nach.c_str(), O_RDONLY | O_CLOEXEC);
    const bool gut = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    return gut;
}

struct Zeile {
    std::string name;
    Messung sonabel;
    std::optional<Messung> sox;
    double datenFaktor = 1; // how much more data than one copy of the track it moves
};

} // namespace

int main(int argc, char** argv) {
    const std::int64_t megabytes = argc > 1 ? std::atoll(argv[1]) : 1024;
    fs::path basis = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path();
    std::string muster = (basis / "sonabel-bench-XXXXXX").string();
    if (!mkdtemp(muster.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path ordner = muster;
    const fs::path quelle = ordner / "quelle.wav";
    const fs::path spur = ordner / "Track001.wav";
    const bool sox = SoxVorhanden();

    std::printf("Erzeuge %lld MB 16 Bit Stereo in %s ...\n", static_cast<long long>(megabytes),
                ordner.c_str());
    SpurErzeugen(quelle, megabytes * 1024 * 1024);
    const std::int64_t laenge = static_cast<std::int64_t>(fs::file_size(quelle));
    const double sekundenAudio = double(laenge - 44) / 176400.0;
    const std::string ende = std::to_string(sekundenAudio);
    Kopieren(quelle, ordner / "aufwaermen.wav", false);
    fs::remove(ordner / "aufwaermen.wav");

    const auto kopie = Messen([&] { return Kopieren(quelle, ordner / "kopie.wav", false); });
    fs::remove(ordner / "kopie.wav");
    const auto kopieSync = Messen([&] { return Kopieren(quelle, ordner / "kopie.wav", true); });
    fs::remove(ordner / "kopie.wav");

    auto frisch = [&] { Kopieren(quelle, spur, false); };
    auto soxLauf = [&](std::vector<std::string> effekt,
                       std::vector<std::string> eingaben = {}) -> std::optional<Messung> {
        if (!sox) {
            return std::nullopt;
        }
        std::vector<std::string> argumente{"sox", "-D"};
        if (eingaben.empty()) {
            eingaben.push_back(quelle.string());
        }
        argumente.insert(argumente.end(), eingaben.begin(), eingaben.end());
        argumente.push_back((ordner / "sox.wav").string());
        argumente.insert(argumente.end(), effekt.begin(), effekt.end());
        auto m = Programm(argumente);
        std::error_code fehler;
        for (const auto& e : fs::directory_iterator(ordner)) {
            if (e.path().filename().string().rfind("sox", 0) == 0) {
                fs::remove(e.path(), fehler);
            }
        }
        return m;
    };
    auto gelungen = [](const Ergebnis& e) { return Erfolgreich(e); };

    std::vector<Zeile> zeilen;
    frisch();
    zeilen.push_back({"Volumen maximieren",
                      Messen([&] { return gelungen(VolumenMaximieren(spur)); }),
                      soxLauf({"gain", "-n"})});
    frisch();
    zeilen.push_back({"Einblenden", Messen([&] { return gelungen(Blenden(spur, Blende::Ein)); }),
                      soxLauf({"fade", "t", "3.63"})});
    frisch();
    zeilen.push_back({"Ausblenden", Messen([&] { return gelungen(Blenden(spur, Blende::Aus)); }),
                      soxLauf({"fade", "t", "0", ende, "3.63"})});
    frisch();
    zeilen.push_back({"Niveau 150 %",
                      Messen([&] { return gelungen(NiveauAendern(spur, ProzentFaktor(150))); }),
                      soxLauf({"vol", "1.5"})});
    frisch();
    zeilen.push_back({"Balance links 110 %", Messen([&] {
                          return gelungen(BalanceAendern(spur, Kanal::Links, ProzentFaktor(110)));
                      }),
                      soxLauf({"remix", "1v1.1", "2"})});
    frisch();
    zeilen.push_back({"Kanaltausch", Messen([&] { return gelungen(Kanaltausch(spur, ordner)); }),
                      soxLauf({"remix", "2", "1"})});
    fs::remove(ordner / "gedreht.wav");
    zeilen.push_back(
        {"Pausenschnitt (1500, 1)", Messen([&] {
             auto befund = PausenSuchen(spur, {1500, 1});
             return gelungen(befund.ergebnis) &&
                    gelungen(PausenschnittSchreiben(spur, ordner, befund));
         }),
         soxLauf({"silence", "1", "0.1", "1%", "1", "1.0", "1%", ":", "newfile", ":", "restart"})});
    for (int n = 1; n <= HoechsteTeilnummer && fs::exists(Teildateiname(ordner, n)); ++n) {
        fs::remove(Teildateiname(ordner, n));
    }
    // Two tracks, so twice the data of one copy.
    fs::create_hard_link(quelle, ordner / "Track002.wav");
    zeilen.push_back({"Zusammenfassen (2 Tracks)", Messen([&] {
                          return gelungen(Zusammenfassen(ordner, {"Track001.wav", "Track002.wav"}));
                      }),
                      soxLauf({}, {spur.string(), (ordner / "Track002.wav").string()}), 2});

    std::printf(
        "\nSpur: %.1f MB (%.0f s Audio), Kopie %.2f s (%ld MB), Kopie+sync %.2f s, sox: %s\n",
        double(laenge) / 1e6, sekundenAudio, kopie.sekunden, kopie.spitzeKb / 1024,
        kopieSync.sekunden, sox ? "ja" : "nicht installiert");
    std::printf("Die Vorgänge schreiben über eine temporäre Datei mit fsync und Umbenennen; "
                "Kopie+sync ist ihr gerechter Maßstab.\n\n");
    std::printf("%-26s %9s %9s %9s %9s %9s %9s %9s\n", "Vorgang", "Sonabel", "/Kopie", "/Kopie+s",
                "sox", "/sox", "RSS MB", "sox MB");
    for (const auto& z : zeilen) {
        const double kopieZeit = kopie.sekunden * z.datenFaktor;
        const double kopieSyncZeit = kopieSync.sekunden * z.datenFaktor;
        std::printf("%-26s %8.2fs %9.2f %9.2f ", z.name.c_str(), z.sonabel.sekunden,
                    z.sonabel.sekunden / kopieZeit, z.sonabel.sekunden / kopieSyncZeit);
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
