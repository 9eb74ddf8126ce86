// The real sound device: PortAudio with the ALSA host API on the device "default", which on a
// desktop leads to PipeWire or PulseAudio.
#include "media/klang.h"

#include <alsa/asoundlib.h>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <fcntl.h>
#include <functional>
#include <pa_linux_alsa.h>
#include <portaudio.h>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <unistd.h>

namespace sonabel {

namespace {

// ALSA reports every missing card on the terminal; the user hears about it once from us.
void AlsaStill(const char*, int, const char*, int, const char*, ...) {}

// Runs `tun` on a thread of its own with real-time priority where the system grants it, so
// that the threads the sound library starts meanwhile (the stream's callback and the thread
// of the sound server connection that carries its samples) inherit it: with small buffers
// on a busy machine a thread of normal priority comes too late now and then, and the server
// plays a gap. Without the right everything runs at normal priority, as before.
void InEchtzeit(const std::function<void()>& tun) {
    std::thread([&tun] {
        sched_param prioritaet{};
        prioritaet.sched_priority = 1;
        pthread_setschedparam(pthread_self(), SCHED_FIFO, &prioritaet);
        tun();
    }).join();
}

// A play command is heard after about what the output buffer holds ahead, so it is small:
// 10 ms in periods of 256 frames (5.8 ms), which the real-time threads keep filled. (Above
// 50 ms PipeWire also under-reports the latency.) Recording keeps a roomier buffer: its
// delay is nobody's wait.
constexpr double kLatenz = 0.01;
constexpr unsigned long kPeriode = 256;
constexpr double kEingabeLatenz = 0.04;

class PaEingabe : public Eingabestrom {
  public:
    PaEingabe(PaStream* strom, int kanaele) : strom_(strom), kanaele_(kanaele) {}
    ~PaEingabe() override {
        Anhalten();
        Pa_CloseStream(strom_);
    }
    bool Starten() override { return Pa_StartStream(strom_) == paNoError; }
    void Anhalten() override {
        if (Pa_IsStreamActive(strom_) == 1) {
            Pa_StopStream(strom_);
        }
    }
    int Kanaele() const override { return kanaele_; }

  private:
    PaStream* strom_;
    int kanaele_;
};

class PaTreiber : public Klangtreiber {
  public:
    PaTreiber() {
        snd_lib_error_set_handler(AlsaStill);
        // JACK and ALSA print their probing on stderr while PortAudio starts: keep it quiet.
        int gesichert = ::dup(2);
        int leer = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (gesichert >= 0 && leer >= 0) {
            ::dup2(leer, 2);
        }
        bereit_ = Pa_Initialize() == paNoError;
        if (gesichert >= 0 && leer >= 0) {
            ::dup2(gesichert, 2);
        }
        if (leer >= 0) {
            ::close(leer);
        }
        if (gesichert >= 0) {
            ::close(gesichert);
        }
        if (bereit_) {
            ausgabe_ = Suchen(true);
            eingabe_ = Suchen(false);
        }
    }
    ~PaTreiber() override {
        if (strom_ != nullptr) {
            Pa_StopStream(strom_);
            Pa_CloseStream(strom_);
        }
        if (bereit_) {
            Pa_Terminate();
        }
    }

    std::optional<std::string> Hinweis() override {
        if (bereit_ && ausgabe_ != paNoDevice) {
            return std::nullopt;
        }
        return std::string("Es wurde kein Klanggerät gefunden. Wiedergabe und Aufnahme sind "
                           "nicht möglich; alle Dateifunktionen arbeiten weiter.");
    }

    bool AusgabeBereit(Ausgabemischer& ausgabemischer) override {
        if (strom_ != nullptr) {
            return true;
        }
        if (!bereit_ || ausgabe_ == paNoDevice) {
            return false;
        }
        ausgabemischer_ = &ausgabemischer;
        PaStreamParameters p{};
        p.device = ausgabe_;
        p.channelCount = 2;
        p.sampleFormat = paInt16;
        p.suggestedLatency = kLatenz;
        bool gut = false;
        InEchtzeit([&] {
            if (Pa_OpenStream(&strom_, nullptr, &p, kAusgaberate, kPeriode, paClipOff, &Rueckruf,
                              this) != paNoError) {
                strom_ = nullptr;
                return;
            }
            // The callback thread at real-time priority too (where granted).
            PaAlsa_EnableRealtimeScheduling(strom_, 1);
            if (Pa_StartStream(strom_) != paNoError) {
                Pa_CloseStream(strom_);
                strom_ = nullptr;
                return;
            }
            gut = true;
        });
        return gut;
    }

    std::int64_t GehoerteFrames() override {
        if (strom_ == nullptr) {
            return 0;
        }
        for (;;) {
            unsigned folge = folge_.load(std::memory_order_acquire);
            if (folge & 1U) {
                continue;
            }
            std::int64_t erstes = erstesFrame_.load(std::memory_order_relaxed);
            double dac = dacZeit_.load(std::memory_order_relaxed);
            std::int64_t geschrieben = geschrieben_.load(std::memory_order_relaxed);
            if (folge_.load(std::memory_order_acquire) != folge) {
                continue;
            }
            if (folge == 0) {
                return 0;
            }
            double jetzt = Pa_GetStreamTime(strom_);
            auto gehoert =
                erstes + static_cast<std::int64_t>(std::floor((jetzt - dac) * kAusgaberate));
            return std::clamp<std::int64_t>(gehoert, 0, geschrieben);
        }
    }

    void Warten(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    std::int64_t Unterlaeufe() const override {
        return unterlaeufe_.load(std::memory_order_relaxed);
    }

    std::unique_ptr<Eingabestrom> EingabeOeffnen(int rate, int kanaele, bool breit,
                                                 Eingabeziel& ziel) override {
        if (!bereit_ || eingabe_ == paNoDevice) {
            return nullptr;
        }
        // Mono is taken as both channels and mixed down by the receiver: the server's own
        // mixdown adds the channels at -3 dB each, 3 dB too loud for a source with equal
        // channels. Only a device with a single input channel is opened with one.
        const PaDeviceInfo* info = Pa_GetDeviceInfo(eingabe_);
        int geraet = info != nullptr ? info->maxInputChannels : kanaele;
        for (int offen : {kanaele == 1 && geraet >= 2 ? 2 : kanaele, kanaele}) {
            PaStreamParameters p{};
            p.device = eingabe_;
            p.channelCount = offen;
            p.sampleFormat = breit ? paInt32 : paInt16;
            p.suggestedLatency = kEingabeLatenz;
            PaStream* strom = nullptr;
            InEchtzeit([&] {
                if (Pa_OpenStream(&strom, &p, nullptr, rate, paFramesPerBufferUnspecified,
                                  paClipOff, &EingabeRueckruf, &ziel) != paNoError) {
                    strom = nullptr;
                    return;
                }
                PaAlsa_EnableRealtimeScheduling(strom, 1);
            });
            if (strom != nullptr) {
                return std::make_unique<PaEingabe>(strom, offen);
            }
        }
        return nullptr;
    }

  private:
    static PaDeviceIndex Suchen(bool ausgabe) {
        PaHostApiIndex alsa = Pa_HostApiTypeIdToHostApiIndex(paALSA);
        for (PaDeviceIndex i = 0; i < Pa_GetDeviceCount(); ++i) {
            const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
            if (info != nullptr && info->hostApi == alsa && std::string(info->name) == "default" &&
                (ausgabe ? info->maxOutputChannels : info->maxInputChannels) > 0) {
                return i;
            }
        }
        return ausgabe ? Pa_GetDefaultOutputDevice() : Pa_GetDefaultInputDevice();
    }

    static int Rueckruf(const void*, void* aus, unsigned long frames,
                        const PaStreamCallbackTimeInfo* zeit, PaStreamCallbackFlags flags,
                        void* selbst) {
        auto* t = static_cast<PaTreiber*>(selbst);
        if ((flags & paOutputUnderflow) != 0) {
            t->unterlaeufe_.fetch_add(1, std::memory_order_relaxed);
        }
        std::int64_t erstes = t->ausgabemischer_->Geschrieben();
        t->ausgabemischer_->Fuellen(static_cast<std::int16_t*>(aus), frames);
        // When the first frame of this buffer will be heard: the reference of every position.
        double dac =
            zeit->outputBufferDacTime > 0 ? zeit->outputBufferDacTime : zeit->currentTime + kLatenz;
        t->folge_.fetch_add(1, std::memory_order_acq_rel);
        t->erstesFrame_.store(erstes, std::memory_order_relaxed);
        t->dacZeit_.store(dac, std::memory_order_relaxed);
        t->geschrieben_.store(erstes + static_cast<std::int64_t>(frames),
                              std::memory_order_relaxed);
        t->folge_.fetch_add(1, std::memory_order_acq_rel);
        return paContinue;
    }

    static int EingabeRueckruf(const void* ein, void*, unsigned long frames,
                               const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void* ziel) {
        if (ein != nullptr) {
            static_cast<Eingabeziel*>(ziel)->Empfangen(ein, frames);
        }
        return paContinue;
    }

    bool bereit_ = false;
    PaDeviceIndex ausgabe_ = paNoDevice, eingabe_ = paNoDevice;
    PaStream* strom_ = nullptr;
    Ausgabemischer* ausgabemischer_ = nullptr;
    std::atomic<unsigned> folge_{0};
    std::atomic<std::int64_t> erstesFrame_{0};
    std::atomic<double> dacZeit_{0};
    std::atomic<std::int64_t> geschrieben_{0};
    std::atomic<std::int64_t> unterlaeufe_{0};
};

} // namespace

std::unique_ptr<Klangtreiber> PortAudioTreiber() {
    return std::make_unique<PaTreiber>();
}

} // namespace sonabel
