/*
 * Mixes the streams in the slots of plaetze_ into one interleaved stereo 16-bit output, and
 * provides a test driver that clocks this mixer on a virtual time. Anmelden and Abmelden change
 * slots under the anmeldung_ mutex. Fuellen reads slots only through atomic loads, and only
 * try_locks each stream, counting the skipped busy ones in gesperrt_ and underruns in leer_.
 * imFuellen_ lets Abmelden wait out a Fuellen already running. geschrieben_ counts the frames
 * written so far and fixes each stream's start frame. TestKlangtreiber advances jetzt_ period by
 * period; each period fills the mixer and feeds the output back to every active TestEingabe.
 */
#include "media/klang.h"

#include <cmath>

namespace sonabel {

// A stream already present returns true without taking a second slot; false comes only when every
// slot is taken.
bool Ausgabemischer::Anmelden(Klangstrom* strom) {
    std::lock_guard<std::mutex> lock(anmeldung_);
    for (auto& platz : plaetze_) {
        if (platz.load() == strom) {
            return true;
        }
    }
    for (auto& platz : plaetze_) {
        if (platz.load() == nullptr) {
            platz.store(strom);
            return true;
        }
    }
    return false;
}

// Every slot holding the stream is cleared, not just the first.
void Ausgabemischer::Abmelden(Klangstrom* strom) {
    std::lock_guard<std::mutex> lock(anmeldung_);
    for (auto& platz : plaetze_) {
        if (platz.load() == strom) {
            platz.store(nullptr);
        }
    }
    // A callback that began before the slot was cleared may still hold the pointer.
    while (imFuellen_.load()) {
        std::this_thread::yield();
    }
}

void Ausgabemischer::Fuellen(std::int16_t* aus, unsigned long frames) {
    imFuellen_.store(true);
    // Frames are mixed in chunks of 1024, so fixed arrays suffice; for example, 2500 frames run as
    // 1024, 1024 and 452.
    constexpr unsigned long kStueck = 1024;
    std::array<std::int32_t, kStueck * 2> summe;
    std::array<std::int16_t, kStueck * 2> teil;
    // erstes is the output frame index of aus[0].
    std::int64_t erstes = geschrieben_.load(std::memory_order_relaxed);
    for (unsigned long fertigFrames = 0; fertigFrames < frames;) {
        unsigned long n = std::min(kStueck, frames - fertigFrames);
        summe.fill(0);
        for (auto& platz : plaetze_) {
            Klangstrom* strom = platz.load();
            if (strom == nullptr) {
                continue;
            }
            if (!strom->sperre.try_lock()) {
                gesperrt_.fetch_add(1, std::memory_order_relaxed);
                continue;
            }
            if (strom->laeuft && !strom->fertig) {
                // A negative start means the stream has not yet sounded; it gets the frame where
                // its first sample lands, so with erstes 4800 in the second chunk, start is 5824.
                if (strom->start < 0) {
                    strom->start = erstes + static_cast<std::int64_t>(fertigFrames);
                }
                // The read is capped at what remains before grenze; for example, grenze 1500,
                // verbraucht 1000 and n 1024 give 500.
                auto gewollt = static_cast<std::size_t>(
                    std::min<std::int64_t>(n, strom->grenze - strom->verbraucht));
                // The ring holds interleaved stereo samples, so the request doubles frames into
                // samples and the result is halved back into frames.
                std::size_t bekommen = strom->ring.Lesen(teil.data(), gewollt * 2) / 2;
                for (std::size_t i = 0; i < bekommen * 2; ++i) {
                    // Samples are summed in 32 bits, so several loud streams cannot wrap before
                    // the clamp below.
                    summe[i] += teil[i];
                }
                strom->verbraucht += static_cast<std::int64_t>(bekommen);
                // A stream is finished at grenze, or when a short read finds the ring empty after
                // decoding reached the end; a short read before that is an underrun.
                if (strom->verbraucht >= strom->grenze ||
                    (bekommen < gewollt && strom->dekodiertBisEnde && strom->ring.Belegt() == 0)) {
                    strom->fertig = true;
                } else if (bekommen < n) {
                    // Underrun: the gap is silence; later frames sound that much later.
                    strom->start += static_cast<std::int64_t>(n - bekommen);
                    leer_.fetch_add(1, std::memory_order_relaxed);
                }
            }
            strom->sperre.unlock();
        }
        // The sum is saturated, so two streams at 20000 give 32767 rather than a wrapped value.
        for (unsigned long i = 0; i < n * 2; ++i) {
            aus[fertigFrames * 2 + i] =
                static_cast<std::int16_t>(std::clamp(summe[i], -32768, 32767));
        }
        fertigFrames += n;
    }
    // The frame count is published with release ordering, only after every chunk has been written.
    geschrieben_.store(erstes + static_cast<std::int64_t>(frames), std::memory_order_release);
    imFuellen_.store(false);
}

// The test driver.

class TestEingabe : public Eingabestrom {
  public:
    TestEingabe(TestKlangtreiber& treiber, TestKlangtreiber::Eingang eingang)
        : treiber_(treiber), eingang_(eingang) {
        // The input registers a pointer to its own copy of the Eingang, and the destructor removes
        // it, so Periode sees only live inputs.
        treiber_.eingaenge_.push_back(&eingang_);
    }
    ~TestEingabe() override {
        auto& liste = treiber_.eingaenge_;
        liste.erase(std::remove(liste.begin(), liste.end(), &eingang_), liste.end());
    }
    bool Starten() override {
        eingang_.aktiv = true;
        return true;
    }
    void Anhalten() override { eingang_.aktiv = false; }
    int Kanaele() const override { return eingang_.kanaele; }

  private:
    TestKlangtreiber& treiber_;
    TestKlangtreiber::Eingang eingang_;
};

bool TestKlangtreiber::AusgabeBereit(Ausgabemischer& ausgabemischer) {
    if (ausgabemischer_ == nullptr) {
        // On the first attachment only, versatz_ records how many output frames already exist;
        // later calls keep it.
        versatz_ = static_cast<std::int64_t>(ausgabe_.size() / 2);
    }
    ausgabemischer_ = &ausgabemischer;
    return true;
}

std::unique_ptr<Eingabestrom> TestKlangtreiber::EingabeOeffnen(int rate, int kanaele, bool breit,
                                                               Eingabeziel& ziel) {
    // Like the real driver: mono from a stereo device comes as both channels.
    int geliefert = kanaele == 1 ? std::min(2, eingangsKanaele_) : kanaele;
    return std::make_unique<TestEingabe>(*this, Eingang{rate, geliefert, breit, false, &ziel});
}

void TestKlangtreiber::Periode() {
    // bedienen_ runs before each period is mixed.
    if (bedienen_) {
        bedienen_();
    }
    // The buffer starts zeroed, so a period with no mixer attached is silence.
    std::vector<std::int16_t> puffer(static_cast<std::size_t>(periode_) * 2, 0);
    if (ausgabemischer_ != nullptr) {
        ausgabemischer_->Fuellen(puffer.data(), static_cast<unsigned long>(periode_));
    }
    ausgabe_.insert(ausgabe_.end(), puffer.begin(), puffer.end());
    // Loopback: each input hears the output, taken at its own rate by nearest frame.
    for (Eingang* e : eingaenge_) {
        if (!e->aktiv) {
            continue;
        }
        auto frames = static_cast<unsigned long>(
            std::llround(static_cast<double>(periode_) * e->rate / kAusgaberate));
        std::vector<std::int32_t> breit(frames * static_cast<unsigned long>(e->kanaele));
        std::vector<std::int16_t> schmal(breit.size());
        for (unsigned long f = 0; f < frames; ++f) {
            // The source frame is f scaled by the rate ratio and floored into the output frame of
            // this period.
            auto quelle =
                static_cast<std::size_t>(f * kAusgaberate / static_cast<unsigned long>(e->rate));
            auto breiter = [](std::int16_t w) {
                // The 16-bit value moves into the upper half, so 1 becomes 65536 and -1 becomes
                // 0xFFFF0000.
                return static_cast<std::int32_t>(static_cast<std::uint32_t>(w) << 16);
            };
            for (int k = 0; k < e->kanaele; ++k) {
                std::size_t ziel =
                    f * static_cast<unsigned long>(e->kanaele) + static_cast<std::size_t>(k);
                std::int16_t l = puffer[quelle * 2], r = puffer[quelle * 2 + 1];
                if (e->kanaele == 1) {
                    // A mono device mixes its channels itself, the same way the layer does.
                    schmal[ziel] = static_cast<std::int16_t>(MonoMittel(l, r));
                    breit[ziel] = static_cast<std::int32_t>(MonoMittel(breiter(l), breiter(r)));
                } else {
                    schmal[ziel] = k == 0 ? l : r;
                    breit[ziel] = breiter(schmal[ziel]);
                }
            }
        }
        // The input receives the 32-bit or the 16-bit buffer, according to its breit flag.
        e->ziel->Empfangen(e->breit ? static_cast<const void*>(breit.data()) : schmal.data(),
                           frames);
    }
}

void TestKlangtreiber::Warten(int ms) {
    // ms becomes output frames, with at least one frame; the clock steps by whole periods capped
    // at ziel, and periods run until the output covers jetzt_.
    std::int64_t ziel = jetzt_ + std::max<std::int64_t>(1, std::int64_t{ms} * kAusgaberate / 1000);
    while (jetzt_ < ziel) {
        jetzt_ = std::min(ziel, jetzt_ + periode_);
        while (static_cast<std::int64_t>(ausgabe_.size() / 2) < jetzt_) {
            Periode();
        }
    }
}

} // namespace sonabel
