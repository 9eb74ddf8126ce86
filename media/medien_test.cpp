// The timing rules of the player, the recorder's files and the editing of a medium, on the
// test driver: its clock runs only while a command waits or the test lets time pass, and it
// keeps every frame the mixer wrote, so what the listener heard can be read back exactly.
#include "media/medien.h"
#include "media/medienschicht.h"
#include "media/wartesignal.h"
#include "tests/fixtures.h"
#include "wav/wav.h"

#include <gtest/gtest.h>

namespace sonabel {
namespace {

// Frame i carries its own number: left = low 16 bits of i+1, right = 1 + the high bits.
std::vector<std::int16_t> Muster(int frames) {
    std::vector<std::int16_t> s;
    for (int i = 0; i < frames; ++i) {
        int v = i + 1;
        s.push_back(static_cast<std::int16_t>(static_cast<std::uint16_t>(v & 0xFFFF)));
        s.push_back(static_cast<std::int16_t>(1 + (v >> 16)));
    }
    return s;
}

// The frame numbers heard, silence left out.
std::vector<int> Gehoert(const std::vector<std::int16_t>& ausgabe, std::size_t abFrame = 0) {
    std::vector<int> nummern;
    for (std::size_t f = abFrame; f * 2 + 1 < ausgabe.size(); ++f) {
        if (ausgabe[f * 2 + 1] != 0) {
            int v = static_cast<std::uint16_t>(ausgabe[f * 2]) | (ausgabe[f * 2 + 1] - 1) << 16;
            nummern.push_back(v - 1);
        }
    }
    return nummern;
}

bool Lueckenlos(const std::vector<int>& n, int von, int bis) {
    if (n.size() != static_cast<std::size_t>(bis - von)) {
        return false;
    }
    for (std::size_t i = 0; i < n.size(); ++i) {
        if (n[i] != von + static_cast<int>(i)) {
            return false;
        }
    }
    return true;
}

class Zeitregeln : public ::testing::Test {
  protected:
    void SetUp() override {
        auto t = std::make_unique<TestKlangtreiber>(kLatenz, 512);
        treiber = t.get();
        MedienschichtSetzen(std::make_unique<Medienschicht>(std::move(t)));
        wav = ordner.Pfad("muster.wav").string();
        WavSchreiben(wav, Muster(3 * 44100));
        MedienOeffnen(wav);
    }
    void TearDown() override { TestklangEinsetzen(); }

    static constexpr int kLatenz = 4410; // 100 ms between handing over and hearing
    TestOrdner ordner;
    std::string wav;
    TestKlangtreiber* treiber = nullptr;
};

TEST_F(Zeitregeln, LaengeUndGehoertePosition) {
    EXPECT_EQ(MedienLaenge(), 3000);
    EXPECT_EQ(MedienPosition(), 0);
    MedienAbspielen(1000);
    treiber->Warten(500);
    // What is heard now: 100 ms of the 500 are still on their way to the listener.
    EXPECT_NEAR(MedienPosition(), 1400, 12);
    EXPECT_EQ(MedienBefehl("status TempMCI mode").antwort, "playing");
}

TEST_F(Zeitregeln, BisMitWartenKehrtErstNachDemHoerenZurueck) {
    std::int64_t vorher = treiber->JetztMs();
    ASSERT_EQ(MedienBefehl("play TempMCI from 1000 to 2000 wait").fehler, 0);
    // One second of sound plus the way to the listener.
    EXPECT_GE(treiber->JetztMs() - vorher, 1000 + kLatenz * 1000 / 44100);
    EXPECT_LE(treiber->JetztMs() - vorher, 1000 + kLatenz * 1000 / 44100 + 20);
    EXPECT_EQ(MedienPosition(), 2000);
    EXPECT_TRUE(Lueckenlos(Gehoert(treiber->Ausgabe()), 44100, 88200));
    EXPECT_EQ(MedienBefehl("status TempMCI mode").antwort, "stopped");
}

// The editor's way of playing a range: from, then "to ... wait" on the running play.
TEST_F(Zeitregeln, BisAufLaufenderWiedergabe) {
    MedienBefehl("play TempMCI from 500");
    treiber->Warten(100);
    MedienBefehl("play TempMCI to 1200 wait");
    EXPECT_EQ(MedienPosition(), 1200);
    EXPECT_TRUE(Lueckenlos(Gehoert(treiber->Ausgabe()), 22050, 52920));
    // Then on from the block end to a later point, joined without a gap.
    MedienBefehl("play TempMCI from 2000");
    MedienBefehl("play TempMCI to 2500 wait");
    auto n = Gehoert(treiber->Ausgabe());
    std::vector<int> zweiter(n.begin() + (52920 - 22050), n.end());
    EXPECT_TRUE(Lueckenlos(zweiter, 88200, 110250));
}

TEST_F(Zeitregeln, PauseUndFortsetzenMachenDortWeiter) {
    MedienAbspielen(0);
    treiber->Warten(700);
    MedienPause();
    treiber->Warten(300);
    std::int32_t angehalten = MedienPosition();
    treiber->Warten(500);
    EXPECT_EQ(MedienPosition(), angehalten); // stands while paused
    EXPECT_EQ(MedienBefehl("status TempMCI mode").antwort, "paused");
    MedienFortsetzen();
    MedienBefehl("play TempMCI to 2000 wait");
    // Every frame once, in order: nothing lost or repeated at the pause.
    EXPECT_TRUE(Lueckenlos(Gehoert(treiber->Ausgabe()), 0, 88200));
    EXPECT_GT(angehalten, 700);
    EXPECT_LT(angehalten, 900);
}

TEST_F(Zeitregeln, StopUndPlayOhneAnfangSpieltAbDerPosition) {
    MedienAbspielen(0);
    treiber->Warten(400);
    MedienStop();
    treiber->Warten(300);
    std::int32_t p = MedienPosition();
    MedienBefehl("play TempMCI to 1500 wait");
    EXPECT_TRUE(Lueckenlos(Gehoert(treiber->Ausgabe()), 0, 66150));
    EXPECT_GT(p, 400);
    // At the end a play without a start begins anew.
    MedienBefehl("play TempMCI from 2900 wait");
    MedienBefehl("play TempMCI to 100 wait");
    EXPECT_EQ(MedienPosition(), 100);
}

TEST_F(Zeitregeln, TempoZweitausendSpieltDoppeltSoSchnell) {
    MedienBefehl("set " + PfadImBefehl(wav) + " speed 2000");
    MedienBefehl("set TempMCI speed 2000");
    MedienAbspielen(0);
    treiber->Warten(500);
    EXPECT_NEAR(MedienPosition(), 800, 30); // 400 ms heard at twice the speed
    std::int64_t vorher = treiber->JetztMs();
    MedienBefehl("play TempMCI wait");
    EXPECT_NEAR(static_cast<double>(treiber->JetztMs() - vorher), 1100, 60);
    EXPECT_EQ(MedienPosition(), 3000);
}

TEST_F(Zeitregeln, LoeschenUndSpeichernStreamtInDieDatei) {
    // 3 s of 44100 Hz stereo: delete 1000 to 1500 ms, then the first 100 ms.
    EXPECT_EQ(MedienBefehl("delete TempMCI from 1000 to 1500").fehler, 0);
    EXPECT_EQ(MedienLaenge(), 2500);
    MedienBefehl("delete TempMCI from 0 to 100");
    EXPECT_EQ(MedienLaenge(), 2400);
    // Playback already follows the edit.
    MedienBefehl("play TempMCI from 850 to 950 wait");
    auto n = Gehoert(treiber->Ausgabe());
    ASSERT_EQ(n.size(), 4410U);
    EXPECT_EQ(n[0], 41895);
    EXPECT_EQ(n.back(), 66149 + 2205);
    DateiSchreiben(ordner.Pfad(VerwaisterTemporaername()), "halb"); // goes with the save
    ASSERT_EQ(MedienBefehl("save TempMCI").fehler, 0);
    MedienSchliessen();
    auto samples = WavSamplesLesen(wav);
    auto erwartet = Muster(3 * 44100);
    erwartet.erase(erwartet.begin() + 44100 * 2, erwartet.begin() + 66150 * 2);
    erwartet.erase(erwartet.begin(), erwartet.begin() + 4410 * 2);
    EXPECT_EQ(samples, erwartet);
    auto kopf = KopfLesen(wav);
    ASSERT_TRUE(kopf);
    EXPECT_EQ(kopf->datenGroesse, static_cast<std::int32_t>(erwartet.size() * 2));
    EXPECT_EQ(kopf->riffGroesse, kopf->datenGroesse + 36);
    EXPECT_EQ(ordner.Dateien(), std::vector<std::string>{"muster.wav"}); // no leftovers
}

// An unfinished recording (a data size of 0 after a crash, or one beyond the file) plays to the
// end of the file: its length, its last frames, and a save after a cut keep every sample.
TEST_F(Zeitregeln, UnfertigeAufnahmeSpieltBisZumDateiende) {
    const std::string ganz = DateiLesen(wav);
    for (std::uint32_t groesse : {0u, 0xFFFFFF00u}) {
        SCOPED_TRACE(groesse);
        MedienSchliessen();
        std::string bytes = ganz;
        for (int i = 0; i < 4; ++i) {
            bytes[static_cast<std::size_t>(40 + i)] =
                static_cast<char>((groesse >> (8 * i)) & 0xff);
        }
        DateiSchreiben(wav, bytes);
        MedienOeffnen(wav);
        EXPECT_EQ(MedienLaenge(), 3000);
        const std::size_t schonGehoert = treiber->Ausgabe().size() / 2;
        ASSERT_EQ(MedienBefehl("play TempMCI from 2900 to 3000 wait").fehler, 0);
        EXPECT_TRUE(Lueckenlos(Gehoert(treiber->Ausgabe(), schonGehoert), 127890, 132300));
    }
    EXPECT_EQ(MedienBefehl("delete TempMCI from 0 to 1000").fehler, 0);
    ASSERT_EQ(MedienBefehl("save TempMCI").fehler, 0);
    MedienSchliessen();
    auto erwartet = Muster(3 * 44100);
    erwartet.erase(erwartet.begin(), erwartet.begin() + 44100 * 2);
    EXPECT_EQ(WavSamplesLesen(wav), erwartet);
}

// Headers no recorder writes, as fuzzing made them: rates of a billion frames per second and
// more. A twelve-digit position and the saved header's byte rate are computed in 64 bits;
// what does not fit is refused with an error number and the file stays as it was.
TEST_F(Zeitregeln, RiesigeRatenLaufenNichtUeber) {
    struct Fall {
        int rate;
        int speichern; // error number of "save"
    };
    for (Fall f : {Fall{2'000'000'000, FehlerFormat}, Fall{1'000'000'000, MedienOk}}) {
        SCOPED_TRACE(f.rate);
        std::string pfad = ordner.Pfad("riesig.wav").string();
        WavRohSchreiben(pfad, std::string(4000, '\x11'), {16, f.rate, 1});
        const std::string vorher = DateiLesen(pfad);
        ASSERT_EQ(
            MedienBefehl("open " + PfadImBefehl(pfad) + " type waveaudio alias riesig").fehler, 0);
        EXPECT_EQ(MedienBefehl("seek riesig to 999999999999").fehler, FehlerBereich);
        EXPECT_EQ(MedienBefehl("play riesig from 999999999999").fehler, FehlerBereich);
        EXPECT_EQ(MedienBefehl("delete riesig from 999999999999").fehler, FehlerBereich);
        EXPECT_EQ(MedienBefehl("seek riesig to 0").fehler, MedienOk);
        EXPECT_EQ(MedienBefehl("save riesig").fehler, f.speichern);
        EXPECT_EQ(MedienBefehl("close riesig").fehler, MedienOk);
        if (f.speichern != MedienOk) {
            EXPECT_EQ(DateiLesen(pfad), vorher);
        } else {
            auto kopf = KopfLesen(pfad);
            ASSERT_TRUE(kopf);
            EXPECT_EQ(kopf->samplesProSekunde, f.rate);
            EXPECT_EQ(kopf->bytesProSekunde, 2 * f.rate);
            EXPECT_EQ(DateiLesen(pfad).substr(44), vorher.substr(44));
        }
        std::filesystem::remove(pfad);
    }
    EXPECT_EQ(ordner.Dateien(), std::vector<std::string>{"muster.wav"}); // no leftovers
}

TEST_F(Zeitregeln, OhneMediumLiefernDieStatusoperationenNull) {
    MedienSchliessen();
    EXPECT_EQ(MedienLaenge(), 0);
    EXPECT_EQ(MedienPosition(), 0);
    // Capitals in the extension still give waveaudio; a path without '.' does not open.
    std::string gross = ordner.Pfad("GROSS.WAV").string();
    WavSchreiben(gross, Sinus(44100, 1, 440, 1000, 22050), {16, 22050, 1});
    MedienOeffnen(gross);
    EXPECT_EQ(MedienLaenge(), 2000);
    EXPECT_EQ(MedienBefehl("delete TempMCI from 0 to 1000").fehler, 0);
    MedienSchliessen();
    std::string ohne = ordner.Pfad("ohnepunkt").string();
    WavSchreiben(ohne, Sinus(44100, 1, 440, 1000));
    MedienOeffnen(ohne);
    EXPECT_EQ(MedienLaenge(), 0);
}

// Mono is the mean of both channels; an exact half goes to the even neighbour, so that
// rounding neither lifts nor lowers a signal on average. Full scale stays in range.
TEST(MonoMittel, MittelGeradeGerundetOhneUeberlauf) {
    struct Fall {
        std::int64_t l, r, mono;
    };
    for (Fall f :
         {Fall{1000, 1000, 1000}, Fall{3, 0, 2}, Fall{1, 0, 0}, Fall{-1, 0, 0}, Fall{-3, 0, -2},
          Fall{12345, -20000, -3828}, Fall{32767, 32767, 32767}, Fall{-32768, -32768, -32768},
          Fall{32767, -32768, 0}, Fall{2147483647, 2147483647, 2147483647},
          Fall{2147483647, 2147483646, 2147483646},
          Fall{-2147483648LL, -2147483647, -2147483648LL}}) {
        EXPECT_EQ(MonoMittel(f.l, f.r), f.mono) << f.l << " " << f.r;
    }
}

// Capture on the test driver hears the output; every format gets its header and samples.
TEST_F(Zeitregeln, AufnahmeSpeichertKopfImVerlangtenFormat) {
    struct Fall {
        int bits, rate, kanaele;
    };
    for (Fall f : {Fall{8, 11025, 1}, Fall{16, 44100, 2}, Fall{24, 48000, 2}, Fall{32, 22050, 1}}) {
        SCOPED_TRACE(f.bits);
        ASSERT_EQ(MedienBefehl("open new type waveaudio alias capture").fehler, 0);
        std::string set = "set capture time format milliseconds bitspersample " +
                          std::to_string(f.bits) + " samplespersec " + std::to_string(f.rate) +
                          " channels " + std::to_string(f.kanaele) + " bytespersec 1 alignment 4";
        ASSERT_EQ(MedienBefehl(set).fehler, 0);
        ASSERT_EQ(MedienBefehl("record capture").fehler, 0);
        MedienAbspielen(0);
        treiber->Warten(500);
        EXPECT_EQ(MedienBefehl("pause capture").fehler, 0);
        treiber->Warten(500);
        EXPECT_EQ(MedienBefehl("resume capture").fehler, 0);
        treiber->Warten(500);
        std::string ziel = ordner.Pfad("Temp.wav").string();
        const auto verwaist = ordner.Pfad(VerwaisterTemporaername());
        DateiSchreiben(verwaist, "halb");
        ASSERT_EQ(MedienBefehl("save capture " + ziel).fehler, 0);
        EXPECT_FALSE(std::filesystem::exists(verwaist));
        EXPECT_EQ(MedienBefehl("close capture").fehler, 0);
        MedienStop();
        KanonischerKopfErwartet(ziel, f.bits, f.rate, f.kanaele);
        const int align = f.bits / 8 * f.kanaele;
        auto laenge = static_cast<std::int64_t>(std::filesystem::file_size(ziel));
        // About one second was taken: the paused half second is left out.
        EXPECT_NEAR(static_cast<double>(laenge - 44) / (f.rate * align), 1.0, 0.05);
        // The first sample heard: frame 1 of the pattern, left channel low byte first.
        std::string daten = DateiLesen(ziel).substr(44);
        std::string nichtNull = daten;
        nichtNull.erase(std::remove(nichtNull.begin(), nichtNull.end(),
                                    f.bits == 8 ? static_cast<char>(0x80) : '\0'),
                        nichtNull.end());
        EXPECT_FALSE(nichtNull.empty());
        if (f.bits == 16) {
            // At the output rate the take is bit-exact: the pattern from its first frame.
            auto n = Gehoert(WavSamplesLesen(ziel));
            n.resize(20000);
            EXPECT_TRUE(Lueckenlos(n, 0, 20000));
        }
    }
}

TEST_F(Zeitregeln, WartesignalBeginntNachZwanzigSekundenVonVorn) {
    std::string warten = ordner.Pfad("warten.wav").string();
    WavSchreiben(warten, Sinus(8000 * 25, 1, 300, 3000, 8000), {16, 8000, 1});
    Wartesignal signal(warten);
    signal.Starten();
    treiber->Warten(10000);
    signal.Erneuern();
    std::string status = "status " + PfadImBefehl(warten) + " position";
    EXPECT_NEAR(std::stoi(MedienBefehl(status).antwort), 9900, 30); // heard, after the latency
    treiber->Warten(10300);
    signal.Erneuern(); // past 20 s: from the beginning again
    EXPECT_LT(std::stoi(MedienBefehl(status).antwort), 200);
    signal.Stoppen();
    EXPECT_EQ(MedienBefehl("status " + PfadImBefehl(warten) + " mode").antwort, "stopped");
}

// Without a sound device the layer says so once, and file work goes on.
class OhneGeraet : public TestKlangtreiber {
  public:
    std::optional<std::string> Hinweis() override { return "kein Gerät"; }
    bool AusgabeBereit(Ausgabemischer&) override { return false; }
    std::unique_ptr<Eingabestrom> EingabeOeffnen(int, int, bool, Eingabeziel&) override {
        return nullptr;
    }
};

TEST(OhneKlanggeraet, DateiarbeitGehtWeiter) {
    MedienschichtSetzen(std::make_unique<Medienschicht>(std::make_unique<OhneGeraet>()));
    TestOrdner ordner;
    std::string wav = ordner.Pfad("t.wav").string();
    WavSchreiben(wav, Muster(44100));
    EXPECT_EQ(MedienHinweis(), "kein Gerät");
    MedienOeffnen(wav);
    EXPECT_EQ(MedienLaenge(), 1000);
    EXPECT_EQ(MedienBefehl("play TempMCI from 0 wait").fehler, FehlerKeinKlanggeraet);
    EXPECT_EQ(MedienBefehl("delete TempMCI from 0 to 500").fehler, 0);
    EXPECT_EQ(MedienBefehl("save TempMCI").fehler, 0);
    EXPECT_EQ(std::filesystem::file_size(wav), 44U + 22050 * 4);
    MedienBefehl("open new type waveaudio alias recwave");
    EXPECT_EQ(MedienBefehl("record recwave").fehler, FehlerKeinKlanggeraet);
    TestklangEinsetzen();
}

} // namespace
} // namespace sonabel
