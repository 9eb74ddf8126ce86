// Real sound on the private sound server (scripts/klangserver.sh): what the layer plays is
// recorded again from the sink's monitor through the layer's own capture devices.
#include "media/klang.h"
#include "media/medien.h"
#include "media/medienschicht.h"
#include "media/prozess.h"
#include "tests/echter_klang.h"
#include "tests/fixtures.h"
#include "wav/wav.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <iostream>
#include <thread>

// The ALSA plugin that PortAudio loads leaves a few allocations behind when it is unloaded at
// the end; the sanitizer build's leak check cannot tell them from ours, so this program runs
// without it (test_medien runs the same layer on the test driver with the check on).
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}

namespace sonabel {
namespace {

using Uhr = std::chrono::steady_clock;

void Schlafen(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Noise that never has a silent frame, so that silence in a recording is a gap.
std::vector<std::int16_t> Rauschen(int frames, unsigned saat = 1) {
    std::vector<std::int16_t> s;
    unsigned x = saat;
    for (int i = 0; i < frames * 2; ++i) {
        x = x * 1103515245U + 12345U;
        auto wert = static_cast<std::int16_t>(static_cast<int>((x >> 16) % 24001) - 12000);
        s.push_back(wert == 0 ? std::int16_t{1} : wert);
    }
    return s;
}

// The frames of `aufnahme` that are not silent.
std::vector<std::int16_t> OhneStille(const std::vector<std::int16_t>& aufnahme) {
    std::vector<std::int16_t> s;
    for (std::size_t i = 0; i + 1 < aufnahme.size(); i += 2) {
        if (aufnahme[i] != 0 || aufnahme[i + 1] != 0) {
            s.push_back(aufnahme[i]);
            s.push_back(aufnahme[i + 1]);
        }
    }
    return s;
}

// Where the fixture begins in the recording (by its content), or -1.
long Fundstelle(const std::vector<std::int16_t>& aufnahme,
                const std::vector<std::int16_t>& muster) {
    const std::size_t probe = std::min<std::size_t>(256, muster.size());
    for (std::size_t i = 0; i + probe <= aufnahme.size(); i += 2) {
        if (std::equal(muster.begin(), muster.begin() + static_cast<long>(probe),
                       aufnahme.begin() + static_cast<long>(i))) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

// Compares the non-silent frames of a recording with frames [0, bis) of the fixture. Every
// frame must be bit-exact and in order, with no repeat. A loaded test machine makes the sound
// server drop whole server periods (multiples of 256 frames) now and then; such gaps are
// counted, any other gap fails.
struct Vergleich {
    bool exakt = true;
    int luecken = 0;
    long fehlend = 0;
};
Vergleich Vergleichen(const std::vector<std::int16_t>& aufnahme,
                      const std::vector<std::int16_t>& muster, long bis) {
    auto gehoert = OhneStille(aufnahme);
    Vergleich v;
    long erwartet = 0;
    auto gleich = [&](std::size_t g, long m) {
        return m < bis && gehoert[g] == muster[static_cast<std::size_t>(m) * 2] &&
               gehoert[g + 1] == muster[static_cast<std::size_t>(m) * 2 + 1];
    };
    for (std::size_t g = 0; g + 1 < gehoert.size(); g += 2) {
        if (gleich(g, erwartet)) {
            ++erwartet;
            continue;
        }
        long sprung = 256;
        while (sprung <= 4096 && !gleich(g, erwartet + sprung)) {
            sprung += 256;
        }
        if (sprung > 4096) {
            v.exakt = false;
            return v;
        }
        ++v.luecken;
        v.fehlend += sprung;
        erwartet += sprung + 1;
    }
    v.fehlend += bis - erwartet;
    return v;
}

void ErwarteVollstaendig(const std::vector<std::int16_t>& aufnahme,
                         const std::vector<std::int16_t>& muster, long bis) {
    Vergleich v = Vergleichen(aufnahme, muster, bis);
    EXPECT_TRUE(v.exakt) << "Die Aufnahme weicht vom gespielten Muster ab.";
    EXPECT_LE(v.luecken, 3);
    EXPECT_EQ(v.fehlend % 256, 0) << v.fehlend;
    if (v.luecken > 0) {
        std::cerr << "Hinweis: der Klangserver verlor " << v.fehlend << " Frames in " << v.luecken
                  << " Lücken (Last auf dem Rechner)." << std::endl;
    }
}

class Klang : public EchterKlangTest {
  protected:
    // Records the monitor in `geraet` while `tun` runs; 16-bit stereo at 44100 Hz.
    void AufnahmeStarten(const std::string& geraet) {
        ASSERT_EQ(MedienBefehl("open new type waveaudio alias " + geraet).fehler, 0);
        ASSERT_EQ(MedienBefehl("set " + geraet +
                               " time format milliseconds bitspersample 16 samplespersec 44100 "
                               "channels 2 bytespersec 176400 alignment 4")
                      .fehler,
                  0);
        ASSERT_EQ(MedienBefehl("record " + geraet).fehler, 0);
    }
    std::vector<std::int16_t> AufnahmeBeenden(const std::string& geraet) {
        std::string ziel = ordner.Pfad(geraet + ".wav").string();
        EXPECT_EQ(MedienBefehl("stop " + geraet).fehler, 0);
        EXPECT_EQ(MedienBefehl("save " + geraet + " " + ziel).fehler, 0);
        EXPECT_EQ(MedienBefehl("close " + geraet).fehler, 0);
        return WavSamplesLesen(ziel);
    }
    std::string Wav(const std::string& name, const std::vector<std::int16_t>& samples) {
        std::string pfad = ordner.Pfad(name).string();
        WavSchreiben(pfad, samples);
        return pfad;
    }

    TestOrdner ordner;
};

TEST_F(Klang, WiedergabeKommtSampleGenauAn) {
    auto muster = Rauschen(22050);
    std::string pfad = Wav("rauschen eins.wav", muster);
    AufnahmeStarten("capture");
    Schlafen(200);
    ASSERT_EQ(MedienBefehl("play " + PfadImBefehl(pfad) + " wait").fehler, 0);
    Schlafen(200);
    auto aufnahme = AufnahmeBeenden("capture");
    ASSERT_GE(Fundstelle(aufnahme, muster), 0) << "Das gespielte Rauschen fehlt in der Aufnahme.";
    ErwarteVollstaendig(aufnahme, muster, 22050);
}

TEST_F(Klang, BisMitWartenKehrtNachDemGehoertenEndeZurueck) {
    auto muster = Rauschen(88200, 2);
    MedienOeffnen(Wav("lang.wav", muster));
    AufnahmeStarten("capture");
    Schlafen(200);
    auto start = Uhr::now();
    ASSERT_EQ(MedienBefehl("play TempMCI from 0 to 1000 wait").fehler, 0);
    auto dauer = std::chrono::duration_cast<std::chrono::milliseconds>(Uhr::now() - start);
    EXPECT_EQ(MedienPosition(), 1000);
    Schlafen(300);
    auto aufnahme = AufnahmeBeenden("capture");
    EXPECT_GE(dauer.count(), 1000);
    EXPECT_LT(dauer.count(), 1400);
    // Exactly the first second arrived, the tail included, and nothing after it.
    ErwarteVollstaendig(aufnahme, muster, 44100);
}

TEST_F(Klang, PauseUndFortsetzenMachenDortWeiter) {
    auto muster = Rauschen(88200, 3);
    MedienOeffnen(Wav("pause.wav", muster));
    AufnahmeStarten("capture");
    Schlafen(200);
    MedienAbspielen(0);
    Schlafen(400);
    MedienPause();
    Schlafen(300);
    std::int32_t angehalten = MedienPosition();
    MedienFortsetzen();
    MedienBefehl("play TempMCI to 1500 wait");
    Schlafen(200);
    auto aufnahme = AufnahmeBeenden("capture");
    EXPECT_GT(angehalten, 300);
    EXPECT_LT(angehalten, 600);
    // Every frame once and in order: nothing repeated or skipped at the pause.
    ErwarteVollstaendig(aufnahme, muster, 66150);
}

TEST_F(Klang, ZweiAufnahmenHoerenDasGleiche) {
    auto muster = Rauschen(11025, 4);
    std::string pfad = Wav("zwei.wav", muster);
    AufnahmeStarten("capture");
    AufnahmeStarten("recwave");
    Schlafen(200);
    MedienBefehl("play " + PfadImBefehl(pfad) + " wait");
    Schlafen(200);
    for (const char* geraet : {"capture", "recwave"}) {
        auto aufnahme = AufnahmeBeenden(geraet);
        SCOPED_TRACE(geraet);
        ASSERT_GE(Fundstelle(aufnahme, muster), 0);
        ErwarteVollstaendig(aufnahme, muster, 11025);
    }
}

TEST_F(Klang, Mp3VonLameSpieltMitGenauerLaenge) {
    std::string wav = Wav("ton.wav", Sinus(44100, 2, 440, 12000));
    std::string mp3 = ordner.Pfad("ton.mp3").string();
    ASSERT_EQ(StartenUndWarten({"lame", "--quiet", "-b", "128", wav, mp3}), 0);
    MedienOeffnen(mp3);
    EXPECT_EQ(MedienLaenge(), 1000); // gapless: the encoder's padding is not counted
    AufnahmeStarten("capture");
    Schlafen(200);
    auto start = Uhr::now();
    ASSERT_EQ(MedienBefehl("play TempMCI from 0 wait").fehler, 0);
    auto dauer = std::chrono::duration_cast<std::chrono::milliseconds>(Uhr::now() - start);
    Schlafen(200);
    auto gehoert = OhneStille(AufnahmeBeenden("capture"));
    EXPECT_GE(dauer.count(), 1000);
    EXPECT_NEAR(static_cast<double>(gehoert.size()) / 2, 44100, 1500);
}

TEST_F(Klang, TempoZweitausendSpieltDoppeltSoSchnell) {
    std::string pfad = Wav("tempo.wav", Sinus(88200, 2, 440, 12000));
    MedienBefehl("open " + PfadImBefehl(pfad));
    MedienBefehl("set " + PfadImBefehl(pfad) + " speed 2000");
    auto start = Uhr::now();
    ASSERT_EQ(MedienBefehl("play " + PfadImBefehl(pfad) + " wait").fehler, 0);
    auto dauer = std::chrono::duration_cast<std::chrono::milliseconds>(Uhr::now() - start);
    EXPECT_GE(dauer.count(), 950);
    EXPECT_LT(dauer.count(), 1400);
    EXPECT_EQ(MedienBefehl("status " + PfadImBefehl(pfad) + " position").antwort, "2000");
}

TEST_F(Klang, AufnahmeSpeichertKopfUndDatenInJedemFormat) {
    std::string ton = Wav("dauerton.wav", Sinus(44100 * 3, 2, 440, 12000));
    MedienAbspielen(0);
    MedienOeffnen(ton);
    MedienAbspielen(0);
    struct Fall {
        int bits, rate, kanaele;
    };
    for (Fall f : {Fall{8, 11025, 1}, Fall{24, 48000, 2}, Fall{32, 22050, 1}}) {
        SCOPED_TRACE(f.bits);
        ASSERT_EQ(MedienBefehl("open new type waveaudio alias recwave").fehler, 0);
        MedienBefehl("seek recwave to start");
        MedienBefehl("set recwave samplespersec " + std::to_string(f.rate));
        MedienBefehl("set recwave bitspersample " + std::to_string(f.bits));
        MedienBefehl("set recwave channels " + std::to_string(f.kanaele));
        ASSERT_EQ(MedienBefehl("record recwave").fehler, 0);
        Schlafen(400);
        ASSERT_EQ(MedienBefehl("stop recwave").fehler, 0);
        std::string ziel = ordner.Pfad("peek.wav").string();
        ASSERT_EQ(MedienBefehl("save recwave " + ziel).fehler, 0);
        ASSERT_EQ(MedienBefehl("close recwave").fehler, 0);
        KanonischerKopfErwartet(ziel, f.bits, f.rate, f.kanaele);
        const int align = f.bits / 8 * f.kanaele;
        auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(ziel)) - 44;
        EXPECT_GT(bytes, f.rate * align / 5);
        // The tone is in it: some sample far from silence.
        std::string daten = DateiLesen(ziel).substr(44);
        int groesste = 0;
        for (std::size_t i = 0; i + static_cast<std::size_t>(f.bits / 8) <= daten.size();
             i += static_cast<std::size_t>(f.bits / 8)) {
            auto oben =
                static_cast<signed char>(daten[i + static_cast<std::size_t>(f.bits / 8) - 1]);
            int wert = f.bits == 8 ? static_cast<unsigned char>(daten[i]) - 128 : oben;
            groesste = std::max(groesste, std::abs(wert));
        }
        EXPECT_GT(groesste, 20);
    }
}

} // namespace
} // namespace sonabel
