// Undo and redo of a whole-file step, by hand:
//
//   bench_verlauf [MEGABYTES=1024] [ROUNDS=5] [FOLDER=$TMPDIR]
//
// A 16-bit stereo track of MEGABYTES is maximised once as one step of the folder's history, as
// `sonabel-cli volumen` does it. Then, ROUNDS times, that step is undone and redone through the
// public calls `Rueckgaengig(ordner, datei)` and `Wiederholen(ordner, datei)`, each timed on its
// own, and beside them in the same round the durable copy of the track (copy, fsync, rename,
// folder fsync): what writing the track anew would at least cost. Before every timed call the
// disk is synced and the background closes and history clearing of the call before are waited
// for, so that no call pays for another. Prints the medians in ms, their ratios to the copy,
// and the goal beside them: under 50 ms each, whatever the size of the track. Not a test.
#include "bench/messhilfen.h"
#include "bench/spurerzeugung.h"
#include "core/dateien.h"
#include "core/verlauf.h"
#include "processing/verarbeitung.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace sonabel;

namespace {

using Uhr = std::chrono::steady_clock;

// A quiet tone of 440 Hz, so that the maximisation changes every sample.
std::int16_t LeiserTon(std::int64_t frame) {
    return static_cast<std::int16_t>(
        std::lround(4000 * std::sin(2 * M_PI * 440.0 * double(frame) / 44100)));
}

// Waits for what the call before left to the background, then syncs the disk.
void Ruhe() {
    VerlaufAbwarten();
    HintergrundSchliessenAbwarten();
    ::sync();
}

// Seconds of one call; false in `gut` when it did not do what it should.
double Zeit(const std::function<Verlaufsantwort()>& tun, bool& gut) {
    Ruhe();
    const auto beginn = Uhr::now();
    const auto antwort = tun();
    const double sekunden = std::chrono::duration<double>(Uhr::now() - beginn).count();
    if (!antwort.erledigt) {
        std::fprintf(stderr, "%s\n", antwort.meldung.c_str());
        gut = false;
    }
    return sekunden;
}

} // namespace

int main(int argc, char** argv) {
    const std::int64_t megabytes = argc > 1 ? std::atoll(argv[1]) : 1024;
    const int runden = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const fs::path basis = argc > 3 ? fs::path(argv[3]) : fs::temp_directory_path();
    std::string muster = (basis / "sonabel-bench-XXXXXX").string();
    if (!::mkdtemp(muster.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path ordner = muster;
    const fs::path spur = ordner / "Track001.wav";
    const std::string name = spur.filename().string();

    std::printf("Erzeuge %lld MB 16 Bit Stereo in %s ...\n", static_cast<long long>(megabytes),
                ordner.c_str());
    SpurErzeugen(spur, megabytes * 1024 * 1024, LeiserTon);
    ::sync();
    Ergebnis schritt;
    {
        Schritt scope(ordner, "Maximieren von " + name);
        schritt = VolumenMaximieren(spur);
    }
    if (schritt.status != Status::Fertig) {
        std::fprintf(stderr, "Maximieren: %s\n", schritt.meldung.c_str());
        fs::remove_all(ordner);
        return 1;
    }

    bool gut = true;
    std::vector<double> zurueck, wieder, kopien;
    for (int r = 0; r < runden && gut; ++r) {
        Ruhe();
        kopien.push_back(DauerhaftKopieren({spur}, ordner / "kopie.wav"));
        fs::remove(ordner / "kopie.wav");
        zurueck.push_back(Zeit([&] { return Rueckgaengig(ordner, name); }, gut));
        wieder.push_back(Zeit([&] { return Wiederholen(ordner, name); }, gut));
    }
    Ruhe();
    fs::remove_all(ordner);
    if (!gut) {
        return 1;
    }

    const double kopie = Median(kopien);
    std::printf("%lld MB, Median von %d Runden\n", static_cast<long long>(megabytes), runden);
    // The names last: a width counts bytes, and "Rückgängig" has more bytes than letters.
    std::printf("%10s %10s %8s %10s\n", "ms", "Kopie ms", "Anteil", "Ziel");
    std::printf("%10.1f %10s %8s %10s dauerhafte Kopie\n", kopie * 1000, "", "1.0000", "");
    for (const auto& [titel, zeiten] :
         {std::pair<const char*, const std::vector<double>&>{"Rückgängig", zurueck},
          {"Wiederholen", wieder}}) {
        const double median = Median(zeiten);
        std::printf("%10.1f %10.1f %8.4f %10s %s (%s)\n", median * 1000, kopie * 1000,
                    median / kopie, "< 50 ms", titel, median < 0.05 ? "erreicht" : "verfehlt");
    }
    return 0;
}
