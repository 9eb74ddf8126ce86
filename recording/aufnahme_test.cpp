// Recording on the test driver, whose input hears exactly what the mixer plays: every quality
// mode's file, saving onto the track, the peak file, the level formula, the timer's answers
// and the measuring loop of pegelwart.
#include "media/medien.h"
#include "media/medienschicht.h"
#include "recording/aufnahme.h"
#include "recording/pegelwart.h"
#include "tests/fixtures.h"
#include "tests/umgebungswert.h"
#include "wav/spur.h"
#include "wav/wav.h"

#include <gtest/gtest.h>

namespace sonabel {
namespace {

namespace fs = std::filesystem;

// A constant level on each channel: every recorded frame must carry exactly these values. A
// mono frame holds their mean -3827.5: rounded to the even -3828 at 8 and 16 bits, exact in
// the wider samples (the input delivers them in 32 bits, the half lands in the low bits).
constexpr std::int16_t kLinks = 12345, kRechts = -20000, kMono = -3828;
constexpr std::int32_t kMonoBreit = -3828 * 65536 + 32768;

std::vector<std::int16_t> Gleichpegel(int frames) {
    std::vector<std::int16_t> s;
    for (int i = 0; i < frames; ++i) {
        s.push_back(kLinks);
        s.push_back(kRechts);
    }
    return s;
}

// The bytes of one sample of `wert` (32-bit scale) at `bits` as a recording stores it.
std::string SampleBytes(std::int32_t wert, int bits) {
    if (bits == 8) {
        return std::string(1, static_cast<char>((wert >> 24) + 128));
    }
    std::string bytes;
    for (int b = 32 - bits; b < 32; b += 8) {
        bytes += static_cast<char>(static_cast<std::uint32_t>(wert) >> b & 0xFF);
    }
    return bytes;
}

std::string SampleBytes(std::int16_t wert, int bits) {
    return SampleBytes(static_cast<std::int32_t>(wert) * 65536, bits);
}

class Aufnahme : public ::testing::Test {
  protected:
    void SetUp() override {
        auto t = std::make_unique<TestKlangtreiber>(2048, 512);
        treiber = t.get();
        MedienschichtSetzen(std::make_unique<Medienschicht>(std::move(t)));
        quelle = ordner.Pfad("gleich.wav").string();
        WavSchreiben(quelle, Gleichpegel(3 * 44100));
    }
    void TearDown() override {
        MedienBefehl("close all");
        MedienschichtSetzen(nullptr);
    }
    void Spielen() {
        MedienOeffnen(quelle);
        MedienAbspielen(0);
    }

    // Records `modus` with a pause in between and checks the file, sample for sample.
    void ModusPruefen(int modus) {
        const Aufnahmemodus& m = Aufnahmemodi()[static_cast<std::size_t>(modus)];
        SCOPED_TRACE(m.name);
        std::string ziel = ordner.Pfad("Track" + std::to_string(modus) + ".wav").string();
        AufnahmeStarten(modus);
        Spielen();
        treiber->Warten(600);
        ASSERT_EQ(MedienBefehl("pause capture").fehler, 0);
        treiber->Warten(300);
        ASSERT_EQ(MedienBefehl("resume capture").fehler, 0);
        treiber->Warten(400);
        ASSERT_TRUE(AufnahmeSpeichern(ziel).gespeichert);
        MedienStop();

        KanonischerKopfErwartet(ziel, m.bits, m.samplesProSekunde, m.kanaele);
        const int align = m.bits / 8 * m.kanaele;

        std::string frame = m.kanaele == 2
                                ? SampleBytes(kLinks, m.bits) + SampleBytes(kRechts, m.bits)
                            : m.bits > 16 ? SampleBytes(kMonoBreit, m.bits)
                                          : SampleBytes(kMono, m.bits);
        const std::string stille(static_cast<std::size_t>(align), m.bits == 8 ? '\x80' : '\0');
        std::string daten = DateiLesen(ziel).substr(44);
        ASSERT_EQ(daten.size() % static_cast<std::size_t>(align), 0U);
        std::size_t pos = 0, still = 0, klang = 0;
        for (; pos < daten.size() && daten.compare(pos, stille.size(), stille) == 0;
             pos += stille.size()) {
            ++still; // the first period before the player delivers
        }
        for (; pos < daten.size(); pos += frame.size()) {
            ASSERT_EQ(daten.substr(pos, frame.size()), frame) << "Frame " << pos / frame.size();
            ++klang;
        }
        // One second taken: 600 + 400 ms, the 300 paused left out (a period either way).
        double sekunden = static_cast<double>(still + klang) / m.samplesProSekunde;
        EXPECT_NEAR(sekunden, 1.0, 0.025);
        EXPECT_GT(klang, still);
    }

    TestOrdner ordner;
    std::string quelle;
    TestKlangtreiber* treiber = nullptr;
};

TEST(AufnahmeBefehl, FormatUndAusrichtung) {
    EXPECT_EQ(AufnahmeSetBefehl(13), "set capture time format milliseconds bitspersample 16 "
                                     "samplespersec 44100 channels 2 bytespersec 176400 "
                                     "alignment 4");
    const auto& m0 = Aufnahmemodi()[0];
    EXPECT_EQ(AufnahmeSetBefehl(0),
              "set capture time format milliseconds bitspersample " + std::to_string(m0.bits) +
                  " samplespersec " + std::to_string(m0.samplesProSekunde) + " channels " +
                  std::to_string(m0.kanaele) + " bytespersec " +
                  std::to_string(m0.bits * m0.kanaele * m0.samplesProSekunde / 8) + " alignment 4");
}

// Every mode: header fields, sizes, the samples in the mode's encoding (8-bit unsigned,
// 16/24/32-bit signed, mono the mean of both channels), the paused stretch left out.
TEST_F(Aufnahme, JederModusSchreibtKopfUndDatenImModus) {
    for (int modus = 0; modus < AnzahlAufnahmemodi; ++modus) {
        ModusPruefen(modus);
    }
}

// A device with a single input channel is opened with one, and its samples are taken as they
// come: neither mixed with the next frame nor split in two.
TEST_F(Aufnahme, MonoGeraetLiefertEinenKanal) {
    treiber->EingangsKanaeleSetzen(1);
    for (int modus = 0; modus < AnzahlAufnahmemodi; ++modus) {
        if (Aufnahmemodi()[static_cast<std::size_t>(modus)].kanaele == 1) {
            ModusPruefen(modus);
        }
    }
}

TEST_F(Aufnahme, SpeichernErsetztDenTrackOhneReste) {
    std::string ziel = ordner.Pfad("Track001.wav").string();
    DateiSchreiben(ziel, "alt");
    DateiSchreiben(ordner.Pfad("Temp.wav"), "eigene Datei");
    AufnahmeStarten(13);
    Spielen();
    treiber->Warten(200);
    ASSERT_TRUE(AufnahmeSpeichern(ziel).gespeichert);
    EXPECT_TRUE(KanonischesPcm16(SpurOeffnen(ziel)));
    EXPECT_EQ(DateiLesen(ordner.Pfad("Temp.wav")), "eigene Datei");
    EXPECT_EQ(ordner.Dateien(),
              (std::vector<std::string>{"Temp.wav", "Track001.wav", "gleich.wav"}));
    EXPECT_EQ(MedienBefehl("status capture mode").fehler != 0, true); // closed
}

TEST_F(Aufnahme, SpeicherfehlerBehaeltDieAufnahmeImHeimordner) {
    fs::create_directories(ordner.Pfad("heim"));
    Umgebungswert heim("HOME", ordner.OrdnerText() + "heim");
    std::string ziel = ordner.Pfad("weg/Track001.wav").string();
    AufnahmeStarten(13);
    Spielen();
    treiber->Warten(300);
    Speicherergebnis e = AufnahmeSpeichern(ziel);
    EXPECT_FALSE(e.gespeichert);
    ASSERT_FALSE(e.gerettet.empty());
    EXPECT_EQ(fs::path(e.gerettet).parent_path(), ordner.Pfad("heim"));
    EXPECT_NE(e.gerettet.find("Sonabel-Aufnahme-gerettet-"), std::string::npos);
    auto kopf = KopfLesen(e.gerettet);
    ASSERT_TRUE(kopf);
    EXPECT_NEAR(kopf->datenGroesse, 176400 * 3 / 10, 4 * 1024);
    std::string text = SpeicherfehlerText(ziel, e);
    EXPECT_NE(text.find(ziel), std::string::npos);
    EXPECT_NE(text.find(e.gerettet), std::string::npos);
}

// Without a usable home folder the take goes to the track folder, which lasts beyond the
// session (the runtime folder is emptied at logout), and the message says where it is.
TEST_F(Aufnahme, SpeicherfehlerOhneHeimordnerRettetInDenAufnahmeordner) {
    DateiSchreiben(ordner.Pfad("keinordner"), "");
    Umgebungswert heim("HOME", ordner.Pfad("keinordner").string());
    fs::create_directories(ordner.Pfad("spuren"));
    std::string ziel = ordner.Pfad("weg/Track001.wav").string();
    AufnahmeStarten(13);
    Spielen();
    treiber->Warten(300);
    Speicherergebnis e = AufnahmeSpeichern(ziel, ordner.OrdnerText() + "spuren/");
    EXPECT_FALSE(e.gespeichert);
    ASSERT_FALSE(e.gerettet.empty());
    EXPECT_EQ(fs::path(e.gerettet).parent_path(), ordner.Pfad("spuren"));
    EXPECT_TRUE(KanonischesPcm16(SpurOeffnen(e.gerettet)));
    std::string text = SpeicherfehlerText(ziel, e);
    EXPECT_NE(text.find("im Aufnahmeordner in der Datei " + e.gerettet), std::string::npos);
}

TEST(Aufnahmeuhr, ZaehltNurBeiLaufenderAufnahme) {
    Sitzung s;
    s.uhrSekunden = 58;
    EXPECT_TRUE(UhrWeiterzaehlen(s, true));
    EXPECT_EQ(s.uhrSekunden, 59);
    EXPECT_TRUE(UhrWeiterzaehlen(s, true));
    EXPECT_EQ(s.uhrMinuten, 1);
    EXPECT_EQ(s.uhrSekunden, 0);
    EXPECT_FALSE(UhrWeiterzaehlen(s, false));
    EXPECT_EQ(s.laufendeSekunden, 2);
    EXPECT_EQ(UhrText("Track004.wav", 2, 5), "Track004.wav 2:05");
    EXPECT_EQ(UhrText("Track004.wav", 12, 10), "Track004.wav 12:10");
}

TEST(Peekdatei, SchreibenUndAnzeigen) {
    TestOrdner ordner;
    std::string pfad = Peekdatei(ordner.OrdnerText());
    EXPECT_EQ(Laufflag(ordner.OrdnerText()), pfad + ".tmp");
    ASSERT_TRUE(PeekdateiSchreiben(pfad, 57));
    EXPECT_EQ(DateiLesen(pfad), " 57 \r\n");
    EXPECT_EQ(ordner.Dateien(), std::vector<std::string>{"peekdatei"});
    const std::pair<const char*, const char*> faelle[] = {
        {" 5 \r\n", "05 %"},
        {" 100 \r\n", "100 %"},
        {"7", "07 %"},
        {" 96 ", "96 %"},
    };
    for (auto [inhalt, text] : faelle) {
        DateiSchreiben(pfad, inhalt);
        auto anzeige = PeekdateiLesen(pfad);
        ASSERT_TRUE(anzeige) << inhalt;
        EXPECT_EQ(anzeige->text, text);
    }
    for (const char* kaputt : {"", " \r\n", "x1"}) {
        DateiSchreiben(pfad, kaputt);
        EXPECT_FALSE(PeekdateiLesen(pfad)) << kaputt;
    }
    fs::remove(pfad);
    EXPECT_FALSE(PeekdateiLesen(pfad));
}

TEST(Pegel, ProzentUndGroessterWert) {
    const std::pair<int, int> faelle[] = {{32767, 100}, {16384, 50}, {327, 0},
                                          {328, 1},     {0, 0},      {-32768, 0}};
    for (auto [wert, prozent] : faelle) {
        EXPECT_EQ(PegelProzent(static_cast<std::int16_t>(wert)), prozent) << wert;
    }
    TestOrdner ordner;
    auto pfad = ordner.Pfad("peek.wav");
    // Negative values never raise the level; a take longer than one read block is scanned whole.
    std::vector<std::int16_t> s(100000, -30000);
    s[99999] = 20000;
    s[5] = 19999;
    WavSchreiben(pfad, s);
    EXPECT_EQ(GroessterWert(pfad), 20000);
    // An odd last byte is the low half of a sample whose high half is beyond the end.
    WavRohSchreiben(pfad, std::string("\x10\x00\x7F", 3));
    EXPECT_EQ(GroessterWert(pfad), 127);
    DateiSchreiben(pfad, std::string(45, '\x7F'));
    EXPECT_EQ(GroessterWert(pfad), 0);
}

TEST(Timerantwort, AngenommenUndAbgelehnt) {
    const std::pair<const char*, bool> faelle[] = {
        {"09:03 11:00", true},
        {"  23:30 00:10  ", true},
        {"00:00 24:00", true},
        {"9:03 11:00", false},
        {"09:03 09:03", false},
        {"24:00 01:00", false},
        {"23:59 24:01", false},
        {"09:60 10:00", false},
        {"09:03 10:60", false},
        {"09-03 11:00", false},
        {"09:0a 11:00", false},
        {"09:03 1+:00", false},
        {"", false},
        {"09:03  11:00", false},
    };
    for (auto [antwort, gut] : faelle) {
        EXPECT_EQ(TimerAntwortPruefen(antwort).has_value(), gut) << antwort;
    }
    auto z = TimerAntwortPruefen(" 23:30 00:10");
    ASSERT_TRUE(z);
    EXPECT_EQ(z->start, "23:30");
    EXPECT_EQ(z->stop, "00:10");
    EXPECT_NE(TimerHinweis().find("Beispiel: 09:03 11:00 oder 23:30 00:10\r\n"), std::string::npos);
}

// pegelwart's loop on the test driver: it hears a fixture whose largest value is 16384.
TEST_F(Aufnahme, PegelwartMisstUndEndetNachDemLaufflag) {
    std::vector<std::int16_t> s;
    for (int i = 0; i < 44100 * 4; ++i) {
        s.push_back(i % 2 ? std::int16_t{16384} : std::int16_t{-30000});
        s.push_back(100);
    }
    quelle = ordner.Pfad("spitze.wav").string();
    WavSchreiben(quelle, s);
    Spielen();
    std::string laufzeit = ordner.OrdnerText();
    DateiSchreiben(Laufflag(laufzeit), "1\r\n");
    int messungen = 0;
    std::vector<std::string> meldungen;
    Pegelwartumgebung u{laufzeit,
                        [&](int ms) {
                            treiber->Warten(ms);
                            if (ms == 1000 && ++messungen == 2) {
                                // Deleted while the second measurement runs.
                                DateiSchreiben(Peekdatei(laufzeit), "alt");
                                fs::remove(Laufflag(laufzeit));
                            }
                        },
                        [&](const std::string& text) { meldungen.push_back(text); }};
    EXPECT_EQ(PegelwartLaufen(u), 0);
    EXPECT_EQ(messungen, 2);
    EXPECT_TRUE(meldungen.empty());
    EXPECT_EQ(DateiLesen(Peekdatei(laufzeit)), " 50 \r\n");
    EXPECT_TRUE(KanonischesPcm16(SpurOeffnen(laufzeit + "peek.wav")));

    // Without the run flag it ends before recording anything.
    messungen = 0;
    EXPECT_EQ(PegelwartLaufen(u), 0);
    EXPECT_EQ(messungen, 0);
}

class OhneGeraet : public TestKlangtreiber {
  public:
    std::optional<std::string> Hinweis() override { return "kein Gerät"; }
    std::unique_ptr<Eingabestrom> EingabeOeffnen(int, int, bool, Eingabeziel&) override {
        return nullptr;
    }
};

TEST(PegelwartOhneGeraet, MeldetUndEndet) {
    MedienschichtSetzen(std::make_unique<Medienschicht>(std::make_unique<OhneGeraet>()));
    TestOrdner ordner;
    DateiSchreiben(Laufflag(ordner.OrdnerText()), "1\r\n");
    std::vector<std::string> meldungen;
    Pegelwartumgebung u{ordner.OrdnerText(), [](int) {},
                        [&](const std::string& text) { meldungen.push_back(text); }};
    EXPECT_EQ(PegelwartLaufen(u), 1);
    EXPECT_EQ(meldungen, std::vector<std::string>{"Fehler beim Aufnehmen der Pegelwartdatei!"});
    MedienschichtSetzen(nullptr);
}

} // namespace
} // namespace sonabel
