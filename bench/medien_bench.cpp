// Timing of the real media layer, by hand with the private sound server up:
//   scripts/klangserver.sh start build/klangserver; . build/klangserver/umgebung
//   build/bench_medien
// 1. From the play command (the end of MedienAbspielen) to the first sample on the monitor.
// 2. Reported play position against the position heard on the loopback.
// Both are measured through the layer's own capture of the monitor, whose position clock is
// the reference; the capture's own delay is part of both numbers.
#include "media/medien.h"
#include "tests/fixtures.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

using namespace sonabel;

namespace {

void Schlafen(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

std::vector<std::int16_t> Rauschen(int frames) {
    std::vector<std::int16_t> s;
    unsigned x = 7;
    for (int i = 0; i < frames * 2; ++i) {
        x = x * 1103515245U + 12345U;
        auto w = static_cast<std::int16_t>(static_cast<int>((x >> 16) % 24001) - 12000);
        s.push_back(w == 0 ? std::int16_t{1} : w);
    }
    return s;
}

long Position(const char* geraet) {
    return std::stol("0" + MedienBefehl(std::string("status ") + geraet + " position").antwort);
}

void AufnahmeStarten() {
    MedienBefehl("open new type waveaudio alias capture");
    MedienBefehl("set capture time format milliseconds bitspersample 16 samplespersec 44100 "
                 "channels 2 bytespersec 176400 alignment 4");
    MedienBefehl("record capture");
}

std::vector<std::int16_t> AufnahmeBeenden(const TestOrdner& ordner) {
    std::string ziel = ordner.Pfad("aufnahme.wav").string();
    MedienBefehl("save capture " + ziel);
    MedienBefehl("close capture");
    return WavSamplesLesen(ziel);
}

long ErsterKlang(const std::vector<std::int16_t>& a) {
    for (std::size_t i = 0; i + 1 < a.size(); i += 2) {
        if (a[i] != 0 || a[i + 1] != 0) {
            return static_cast<long>(i / 2);
        }
    }
    return -1;
}

} // namespace

int main() {
    if (auto hinweis = MedienHinweis()) {
        std::fprintf(stderr, "%s\n", hinweis->c_str());
        return 1;
    }
    TestOrdner ordner;
    std::string pfad = ordner.Pfad("rauschen.wav").string();
    auto muster = Rauschen(44100 * 2);
    WavSchreiben(pfad, muster);
    MedienOeffnen(pfad);
    constexpr int kLaeufe = 9;

    std::vector<double> start, fehler;
    for (int lauf = 0; lauf < kLaeufe; ++lauf) {
        AufnahmeStarten();
        Schlafen(300);
        long vorher = Position("capture");
        MedienAbspielen(0);
        long nachher = Position("capture");
        // Positions during play: reported against what the monitor received at that moment.
        std::vector<std::pair<long, long>> proben; // (reported ms, capture ms)
        for (int i = 0; i < 8; ++i) {
            Schlafen(100);
            long gemeldet = MedienPosition();
            proben.push_back({gemeldet, Position("capture")});
        }
        MedienStop();
        Schlafen(200);
        auto aufnahme = AufnahmeBeenden(ordner);
        long erster = ErsterKlang(aufnahme);
        if (erster < 0) {
            std::fprintf(stderr, "Lauf %d: nichts gehört\n", lauf);
            continue;
        }
        double befehlMs = static_cast<double>(vorher + nachher) / 2.0;
        start.push_back(static_cast<double>(erster) * 1000.0 / 44100 - befehlMs);
        for (auto [gemeldet, aufnahmeMs] : proben) {
            double gehoert =
                static_cast<double>(aufnahmeMs) - static_cast<double>(erster) * 1000.0 / 44100;
            fehler.push_back(static_cast<double>(gemeldet) - gehoert);
        }
    }
    MedienBefehl("close all");
    std::printf("Befehl bis erster Klang am Monitor: Median %.1f ms (%zu Läufe)\n", Median(start),
                start.size());
    std::printf("Gemeldete minus gehörte Position: Median %.1f ms, Median |Fehler| %.1f ms\n",
                Median(fehler), [&] {
                    std::vector<double> b;
                    for (double f : fehler)
                        b.push_back(std::abs(f));
                    return Median(b);
                }());
    std::printf("Verhältnis Startzeit / Ausgabepuffer (40 ms): %.2f\n", Median(start) / 40.0);
    return 0;
}
