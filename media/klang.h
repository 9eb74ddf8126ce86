#pragma once
// The sound path below the media commands: ring buffers between threads, the mixer that the
// output callback runs, and the driver interface with its real (PortAudio) and test versions.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace sonabel {

// Every playing device is mixed into one stream of 16-bit stereo frames at this rate.
inline constexpr int kAusgaberate = 44100;

// Single producer, single consumer ring of values; neither side ever blocks or allocates.
template <typename T> class Ring {
  public:
    explicit Ring(std::size_t kapazitaetZweierpotenz)
        : daten_(kapazitaetZweierpotenz), maske_(kapazitaetZweierpotenz - 1) {}
    std::size_t Belegt() const {
        return schreib_.load(std::memory_order_acquire) - lese_.load(std::memory_order_acquire);
    }
    std::size_t Frei() const { return daten_.size() - Belegt(); }
    std::size_t Schreiben(const T* quelle, std::size_t n) {
        std::size_t s = schreib_.load(std::memory_order_relaxed);
        n = std::min(n, daten_.size() - (s - lese_.load(std::memory_order_acquire)));
        for (std::size_t i = 0; i < n; ++i) {
            daten_[(s + i) & maske_] = quelle[i];
        }
        schreib_.store(s + n, std::memory_order_release);
        return n;
    }
    std::size_t Lesen(T* ziel, std::size_t n) {
        std::size_t l = lese_.load(std::memory_order_relaxed);
        n = std::min(n, schreib_.load(std::memory_order_acquire) - l);
        for (std::size_t i = 0; i < n; ++i) {
            ziel[i] = daten_[(l + i) & maske_];
        }
        lese_.store(l + n, std::memory_order_release);
        return n;
    }
    // Only while neither side works on the ring.
    void Leeren() { lese_.store(schreib_.load()); }

  private:
    std::vector<T> daten_;
    std::size_t maske_;
    std::atomic<std::size_t> schreib_{0};
    std::atomic<std::size_t> lese_{0};
};

// A lock that the audio callback only tries: when another thread holds it (for a few
// instructions), the callback leaves this source silent for one period instead of waiting.
class Kurzsperre {
  public:
    void lock() {
        while (flag_.test_and_set(std::memory_order_acquire)) {
            std::this_thread::yield();
        }
    }
    bool try_lock() { return !flag_.test_and_set(std::memory_order_acquire); }
    void unlock() { flag_.clear(std::memory_order_release); }

  private:
    std::atomic_flag flag_ = ATOMIC_FLAG_INIT;
};

// One playing device as the mixer sees it. A segment maps output frames onto the medium:
// output frame `start + k` (k < verbraucht) sounds medium frame `anfang + k * verhaeltnis`.
struct Klangstrom {
    Kurzsperre sperre;
    Ring<std::int16_t> ring{1 << 16}; // stereo frames, about 0.7 s
    // Guarded by `sperre`:
    bool laeuft = false;           // the callback takes frames
    bool dekodiertBisEnde = false; // no more frames will come for this segment
    bool fertig = false;           // the segment has been taken to its end
    double anfang = 0;             // medium frame of the segment's first output frame
    double verhaeltnis = 1;        // medium frames per output frame
    std::int64_t start = -1;       // output frame of the segment's first frame, -1 before
    std::int64_t verbraucht = 0;   // output frames taken in this segment
    std::int64_t grenze = std::numeric_limits<std::int64_t>::max(); // at most this many
};

// Mixes every registered Klangstrom into the output. Fuellen runs in the audio callback.
class Ausgabemischer {
  public:
    static constexpr int kPlaetze = 16;
    bool Anmelden(Klangstrom* strom);
    // After the call the callback no longer touches `strom`.
    void Abmelden(Klangstrom* strom);
    void Fuellen(std::int16_t* aus, unsigned long frames);
    std::int64_t Geschrieben() const { return geschrieben_.load(std::memory_order_acquire); }
    // Pieces of a period in which a playing stream had no frames ready (before its end), and
    // periods a stream was skipped because another thread held its lock: each is a gap.
    std::int64_t Leerlaeufe() const { return leer_.load(std::memory_order_relaxed); }
    std::int64_t Sperrlaeufe() const { return gesperrt_.load(std::memory_order_relaxed); }

  private:
    std::array<std::atomic<Klangstrom*>, kPlaetze> plaetze_{};
    std::atomic<bool> imFuellen_{false};
    std::atomic<std::int64_t> geschrieben_{0};
    std::atomic<std::int64_t> leer_{0}, gesperrt_{0};
    std::mutex anmeldung_;
};

// Receives captured frames inside the input callback (must not block).
class Eingabeziel {
  public:
    virtual ~Eingabeziel() = default;
    virtual void Empfangen(const void* daten, unsigned long frames) = 0;
};

class Eingabestrom {
  public:
    virtual ~Eingabestrom() = default;
    virtual bool Starten() = 0;
    virtual void Anhalten() = 0;
    // Channels of each frame handed to the Eingabeziel; may exceed the channels asked for.
    virtual int Kanaele() const = 0;
};

// One mono sample of a stereo frame: (l + r) / 2, an exact half rounded to the even value.
// A sound server mixes down at -3 dB per channel instead, which lifts a source with equal
// channels by 3 dB and lets loud input clip; the media layer therefore takes both channels.
inline std::int64_t MonoMittel(std::int64_t l, std::int64_t r) {
    std::int64_t summe = l + r;
    std::int64_t mittel = summe >> 1; // rounds down
    if ((summe & 1) != 0 && (mittel & 1) != 0) {
        ++mittel;
    }
    return mittel;
}

// The sound device as the media layer needs it.
class Klangtreiber {
  public:
    virtual ~Klangtreiber() = default;
    // A German message when there is no sound device; nullopt when there is one.
    virtual std::optional<std::string> Hinweis() = 0;
    // Starts the output stream that runs `ausgabemischer` (once; later calls only report).
    virtual bool AusgabeBereit(Ausgabemischer& ausgabemischer) = 0;
    // Output frames that have reached the listener by now.
    virtual std::int64_t GehoerteFrames() = 0;
    // Periods the sound device reported as not filled in time (underruns).
    virtual std::int64_t Unterlaeufe() const { return 0; }
    // Lets time pass while a command waits.
    virtual void Warten(int ms) = 0;
    // Real time drivers need a worker thread that decodes and writes files; the test driver
    // calls `bedienen` itself before each period instead.
    virtual bool Echtzeit() const { return true; }
    virtual void BedienungSetzen(std::function<void()> bedienen) { (void)bedienen; }
    // An input stream for `kanaele` channels at `rate`, 16-bit samples or, with `breit`,
    // 32-bit samples. For mono a device with two channels delivers both (see
    // Eingabestrom::Kanaele); the receiver mixes them down with MonoMittel.
    virtual std::unique_ptr<Eingabestrom> EingabeOeffnen(int rate, int kanaele, bool breit,
                                                         Eingabeziel& ziel) = 0;
};

// The real driver: PortAudio with the ALSA host API on the device "default".
std::unique_ptr<Klangtreiber> PortAudioTreiber();

// A driver without sound for tests: its clock runs only in Warten, by whole periods; what
// the mixer writes is kept (Ausgabe) and looped back to every open input.
class TestKlangtreiber : public Klangtreiber {
  public:
    explicit TestKlangtreiber(int latenzFrames = 2048, int periodeFrames = 512)
        : latenz_(latenzFrames), periode_(periodeFrames) {}
    std::optional<std::string> Hinweis() override { return std::nullopt; }
    bool AusgabeBereit(Ausgabemischer& ausgabemischer) override;
    std::int64_t GehoerteFrames() override {
        return std::max<std::int64_t>(0, jetzt_ - versatz_ - latenz_);
    }
    void Warten(int ms) override;
    bool Echtzeit() const override { return false; }
    void BedienungSetzen(std::function<void()> bedienen) override {
        bedienen_ = std::move(bedienen);
    }
    std::unique_ptr<Eingabestrom> EingabeOeffnen(int rate, int kanaele, bool breit,
                                                 Eingabeziel& ziel) override;

    // The input channels the device offers: with 1 a mono input gets the device's own mix.
    void EingangsKanaeleSetzen(int kanaele) { eingangsKanaele_ = kanaele; }
    // Everything the mixer has written, interleaved stereo.
    const std::vector<std::int16_t>& Ausgabe() const { return ausgabe_; }
    std::int64_t JetztMs() const { return jetzt_ * 1000 / kAusgaberate; }
    // Frame k of the output is handed over at clock k and heard at clock k + latency.

    struct Eingang {
        int rate, kanaele;
        bool breit, aktiv = false;
        Eingabeziel* ziel;
    };

  private:
    void Periode();
    Ausgabemischer* ausgabemischer_ = nullptr;
    int latenz_, periode_;
    int eingangsKanaele_ = 2;
    std::int64_t jetzt_ = 0;
    std::int64_t versatz_ = 0; // frames written before the mixer was attached
    std::vector<std::int16_t> ausgabe_;
    std::function<void()> bedienen_;
    std::vector<Eingang*> eingaenge_;
    friend class TestEingabe;
};

} // namespace sonabel
