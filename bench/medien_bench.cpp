// Timing of the real media layer, by hand with the private sound server up:
//   scripts/klangserver.sh start build/klangserver; . build/klangserver/umgebung
//   build/bench_medien [LAEUFE [SEKUNDEN]]
// LAEUFE play commands (default 15) give the medians of
//  1. the play latency: from the play command to the moment its first sample reaches the
//     virtual device (the null sink, seen on its monitor);
//  2. the position error: the position the layer reports minus the position heard then;
// and one play of SEKUNDEN seconds of noise (default 10; 60 for the dropout run) is compared
// frame by frame with what reached the monitor: every frame in order, no silence inside, no
// frame lost. The same noise is then played by the sound server's own client (pacat) at the
// same 10 ms buffer and at a roomy 100 ms, and checked the same way: what these lose, the way
// to the monitor loses by itself.
// The monitor is recorded here with an input stream of its own; the time each frame reached
// the device follows from the times its buffers arrived (see Mithoerer::Zeit), on the same
// clock as the command times, so the recording's own delay is not part of the numbers.
#include "media/medien.h"
#include "media/medienschicht.h"
#include "tests/fixtures.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <pa_linux_alsa.h>
#include <portaudio.h>
#include <string>
#include <thread>
#include <vector>

using namespace sonabel;

namespace {

constexpr int kRate = 44100;

void Schlafen(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    if (v.empty()) {
        return 0;
    }
    return v.size() % 2 == 1 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Noise without a silent frame: silence in the recording is a gap.
std::vector<std::int16_t> Rauschen(int frames, unsigned saat) {
    std::vector<std::int16_t> s;
    s.reserve(static_cast<std::size_t>(frames) * 2);
    unsigned x = saat;
    for (int i = 0; i < frames * 2; ++i) {
        x = x * 1103515245U + 12345U;
        auto w = static_cast<std::int16_t>(static_cast<int>((x >> 16) % 24001) - 12000);
        s.push_back(w == 0 ? std::int16_t{1} : w);
    }
    return s;
}

// The monitor, recorded into memory that is reserved before the stream starts. For every
// buffer the callback keeps its first frame and the time that frame was at the device.
class Mithoerer {
  public:
    explicit Mithoerer(double sekunden)
        : frames_(static_cast<std::size_t>(sekunden * kRate) * 2),
          marken_(static_cast<std::size_t>(sekunden * kRate) / 16 + 16) {}
    ~Mithoerer() {
        if (strom_ != nullptr) {
            Pa_StopStream(strom_);
            Pa_CloseStream(strom_);
        }
    }
    bool Starten() {
        PaStreamParameters p{};
        p.device = Pa_GetDefaultInputDevice();
        for (PaDeviceIndex i = 0; i < Pa_GetDeviceCount(); ++i) {
            const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
            if (info != nullptr && std::string(info->name) == "default" &&
                info->maxInputChannels > 0) {
                p.device = i;
            }
        }
        p.channelCount = 2;
        p.sampleFormat = paInt16;
        // A roomy buffer and a real-time thread: a recording that loses frames would count
        // as a dropout of the player. The buffer's size does not enter the times.
        p.suggestedLatency = 0.1;
        if (Pa_OpenStream(&strom_, &p, nullptr, kRate, paFramesPerBufferUnspecified, paClipOff,
                          &Rueckruf, this) != paNoError) {
            return false;
        }
        PaAlsa_EnableRealtimeScheduling(strom_, 1);
        return Pa_StartStream(strom_) == paNoError;
    }
    double Jetzt() const { return Pa_GetStreamTime(strom_); }
    std::size_t Frames() const { return anzahl_.load(std::memory_order_acquire); }
    const std::vector<std::int16_t>& Samples() const { return frames_; }
    // The time frame `f` reached the device. Frame k of the recording was at the device at
    // t0 + k / rate and is handed to the callback no earlier than that, so t0 is the least of
    // (callback time - frames handed over so far / rate) over the callbacks around `f`
    // (within `fenster` frames, so that a lost buffer far away does not count): a clock that
    // no reported latency can skew.
    double Zeit(std::size_t f, std::size_t fenster = kRate / 4) const {
        std::size_t n = marken_anzahl_.load(std::memory_order_acquire);
        double t0 = 1e300;
        for (std::size_t i = 0; i < n; ++i) {
            const Marke& m = marken_[i];
            if (m.frame + fenster >= f && m.frame <= f + fenster) {
                t0 = std::min(t0, m.zeit - static_cast<double>(m.frame) / kRate);
            }
        }
        return t0 + static_cast<double>(f) / kRate;
    }
    // Buffers the recording itself lost: the clock above then no longer holds.
    int Ueberlaeufe() const { return ueberlaeufe_.load(); }

  private:
    struct Marke {
        std::size_t frame = 0;
        double zeit = 0;
    };
    static int Rueckruf(const void* ein, void*, unsigned long frames,
                        const PaStreamCallbackTimeInfo* zeit, PaStreamCallbackFlags flags,
                        void* selbst) {
        auto* m = static_cast<Mithoerer*>(selbst);
        std::size_t da = m->anzahl_.load(std::memory_order_relaxed);
        std::size_t n = std::min<std::size_t>(frames, m->frames_.size() / 2 - da);
        if (ein == nullptr || n == 0) {
            return paContinue;
        }
        const auto* s = static_cast<const std::int16_t*>(ein);
        std::copy(s, s + n * 2, m->frames_.begin() + static_cast<long>(da * 2));
        m->anzahl_.store(da + n, std::memory_order_release);
        if ((flags & paInputOverflow) != 0) {
            m->ueberlaeufe_.fetch_add(1);
        }
        std::size_t k = m->marken_anzahl_.load(std::memory_order_relaxed);
        if (k < m->marken_.size()) {
            m->marken_[k] = {da + n, zeit->currentTime};
            m->marken_anzahl_.store(k + 1, std::memory_order_release);
        }
        return paContinue;
    }

    PaStream* strom_ = nullptr;
    std::vector<std::int16_t> frames_;
    std::vector<Marke> marken_;
    std::atomic<std::size_t> anzahl_{0}, marken_anzahl_{0};
    std::atomic<int> ueberlaeufe_{0};
};

// The first frame at or after `ab` that is not silent, or -1.
long ErsterKlang(const std::vector<std::int16_t>& a, std::size_t ab, std::size_t bis) {
    for (std::size_t f = ab; f < bis; ++f) {
        if (a[f * 2] != 0 || a[f * 2 + 1] != 0) {
            return static_cast<long>(f);
        }
    }
    return -1;
}

struct Befund {
    long gehoert = 0;     // frames of the fixture that arrived
    long stilleInnen = 0; // silent frames between the first and the last sound
    long luecken = 0;     // places where frames went missing or silence came in between
    long fehlend = 0;     // fixture frames that never arrived
    bool exakt = true;    // every frame that arrived is the fixture's next or a later one
};

// Compares the recording from frame `ab` with the fixture: one gap per run of silence inside
// the sound or per jump over lost frames.
Befund Vergleichen(const std::vector<std::int16_t>& a, std::size_t ab, std::size_t bis,
                   const std::vector<std::int16_t>& muster) {
    Befund b;
    const long musterFrames = static_cast<long>(muster.size() / 2);
    long erster = ErsterKlang(a, ab, bis);
    if (erster < 0) {
        b.exakt = false;
        return b;
    }
    long letzter = erster;
    for (auto f = static_cast<std::size_t>(erster); f < bis; ++f) {
        if (a[f * 2] != 0 || a[f * 2 + 1] != 0) {
            letzter = static_cast<long>(f);
        }
    }
    long erwartet = 0;
    bool stille = false;
    for (auto f = static_cast<std::size_t>(erster); f <= static_cast<std::size_t>(letzter); ++f) {
        std::int16_t l = a[f * 2], r = a[f * 2 + 1];
        if (l == 0 && r == 0) {
            b.stilleInnen++;
            if (!stille) {
                b.luecken++;
            }
            stille = true;
            continue;
        }
        stille = false;
        // The fixture's next frame, or the first later one that matches this frame and the
        // next (a lost stretch of any length; two frames make a chance match unlikely).
        auto passt = [&](long m) {
            auto i = static_cast<std::size_t>(m) * 2;
            bool naechster = f + 1 > static_cast<std::size_t>(letzter) || m + 1 >= musterFrames ||
                             (a[f * 2 + 2] == 0 && a[f * 2 + 3] == 0) ||
                             (a[f * 2 + 2] == muster[i + 2] && a[f * 2 + 3] == muster[i + 3]);
            return muster[i] == l && muster[i + 1] == r && (m == erwartet || naechster);
        };
        long m = erwartet;
        while (m < musterFrames && !passt(m)) {
            ++m;
        }
        if (m >= musterFrames) {
            std::fprintf(stderr, "Frame %zu der Aufnahme folgt nicht auf Frame %ld des Musters\n",
                         f, erwartet);
            b.exakt = false;
            return b;
        }
        if (m != erwartet) {
            b.luecken++;
        }
        b.fehlend += m - erwartet;
        b.gehoert++;
        erwartet = m + 1;
    }
    b.fehlend += musterFrames - erwartet;
    return b;
}

} // namespace

int main(int argc, char** argv) {
    const int laeufe = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const int sekunden = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    if (auto hinweis = MedienHinweis()) {
        std::fprintf(stderr, "%s\n", hinweis->c_str());
        return 1;
    }
    TestOrdner ordner;
    const std::string kurz = ordner.Pfad("kurz.wav").string();
    WavSchreiben(kurz, Rauschen(kRate * 2, 7));
    const auto lang = Rauschen(kRate * sekunden, 11);
    const std::string langPfad = ordner.Pfad("lang.wav").string();
    WavSchreiben(langPfad, lang);

    // The layer's output stream is opened by its first play: a short one, not measured.
    MedienOeffnen(kurz);
    MedienBefehl("play TempMCI from 0 to 50 wait");

    Mithoerer mithoerer(laeufe * 3.0 + sekunden * 3 + 12);
    if (!mithoerer.Starten()) {
        std::fprintf(stderr, "Der Monitor lässt sich nicht aufnehmen.\n");
        return 1;
    }
    Schlafen(300);

    std::vector<double> start, fehler;
    for (int lauf = 0; lauf < laeufe; ++lauf) {
        const std::size_t ab = mithoerer.Frames();
        const double befehl = mithoerer.Jetzt();
        MedienAbspielen(0);
        std::vector<std::pair<double, long>> proben; // (time, reported ms)
        for (int i = 0; i < 8; ++i) {
            Schlafen(100);
            double vorher = mithoerer.Jetzt();
            long gemeldet = MedienPosition();
            proben.push_back({(vorher + mithoerer.Jetzt()) / 2, gemeldet});
        }
        MedienStop();
        Schlafen(300); // the tail reaches the monitor; then silence between the runs
        long erster = ErsterKlang(mithoerer.Samples(), ab, mithoerer.Frames());
        if (erster < 0) {
            std::fprintf(stderr, "Lauf %d: nichts gehört\n", lauf);
            continue;
        }
        const double klang = mithoerer.Zeit(static_cast<std::size_t>(erster));
        start.push_back((klang - befehl) * 1000);
        for (auto [zeit, gemeldet] : proben) {
            fehler.push_back(static_cast<double>(gemeldet) - (zeit - klang) * 1000);
        }
    }

    // Dropouts: one long play, every frame checked.
    MedienSchliessen();
    MedienOeffnen(langPfad);
    const std::size_t ab = mithoerer.Frames();
    MedienBefehl("play TempMCI from 0 wait");
    Schlafen(300);
    Befund befund = Vergleichen(mithoerer.Samples(), ab, mithoerer.Frames(), lang);
    const auto& mischer = GlobaleMedienschicht().Mischer();
    std::printf("Ganzer Lauf: Mischer %lld Stücke ohne Daten, %lld gesperrt; PortAudio %lld "
                "Unterläufe\n",
                static_cast<long long>(mischer.Leerlaeufe()),
                static_cast<long long>(mischer.Sperrlaeufe()),
                static_cast<long long>(GlobaleMedienschicht().Treiber().Unterlaeufe()));
    MedienBefehl("close all");

    // The reference, in the same run: the same noise played by the sound server's own client
    // at the same buffer, and once with a roomy one. What these lose, the way to the monitor
    // loses, not the player.
    const std::string roh = ordner.Pfad("lang.raw").string();
    {
        std::FILE* f = std::fopen(roh.c_str(), "wb");
        std::fwrite(lang.data(), sizeof(std::int16_t), lang.size(), f);
        std::fclose(f);
    }
    struct Referenz {
        int ms;
        Befund befund;
    };
    std::vector<Referenz> referenzen;
    for (int ms : {10, 100}) {
        const std::size_t vorher = mithoerer.Frames();
        std::string befehl = "pacat --raw --format=s16le --rate=44100 --channels=2 "
                             "--latency-msec=" +
                             std::to_string(ms) + " '" + roh + "'";
        if (std::system(befehl.c_str()) != 0) {
            std::fprintf(stderr, "pacat lief nicht: %s\n", befehl.c_str());
            continue;
        }
        Schlafen(300);
        referenzen.push_back(
            {ms, Vergleichen(mithoerer.Samples(), vorher, mithoerer.Frames(), lang)});
    }

    std::vector<double> betrag;
    for (double f : fehler) {
        betrag.push_back(std::abs(f));
    }
    std::printf("Befehl bis erster Klang am Gerät: Median %.1f ms (%zu Läufe, min %.1f, max "
                "%.1f)\n",
                Median(start), start.size(),
                start.empty() ? 0 : *std::min_element(start.begin(), start.end()),
                start.empty() ? 0 : *std::max_element(start.begin(), start.end()));
    std::printf("Gemeldete minus gehörte Position: Median %.1f ms, Median |Fehler| %.1f ms\n",
                Median(fehler), Median(betrag));
    std::printf("Aussetzer in %d s Rauschen: %ld Lücken (%ld Frames Stille darin, %ld Frames "
                "fehlen), %s\n",
                sekunden, befund.luecken, befund.stilleInnen, befund.fehlend,
                befund.exakt ? "alle Frames in Ordnung" : "FALSCHE FRAMES");
    for (const auto& r : referenzen) {
        std::printf("Referenz pacat %d ms, gleiches Rauschen: %ld Lücken (%ld Frames Stille darin, "
                    "%ld Frames fehlen), %s\n",
                    r.ms, r.befund.luecken, r.befund.stilleInnen, r.befund.fehlend,
                    r.befund.exakt ? "alle Frames in Ordnung" : "FALSCHE FRAMES");
    }
    if (mithoerer.Ueberlaeufe() > 0) {
        std::printf("Hinweis: die Aufnahme des Monitors verlor %d Puffer; Zeiten ungenau.\n",
                    mithoerer.Ueberlaeufe());
    }
    double last[3] = {0, 0, 0};
    if (getloadavg(last, 3) > 0) {
        std::printf("Last des Rechners (1 min): %.1f\n", last[0]);
    }
    return befund.exakt && befund.luecken == 0 && befund.fehlend == 0 ? 0 : 2;
}
