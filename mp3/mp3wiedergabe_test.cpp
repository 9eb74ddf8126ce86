#include "media/medien.h"
#include "media/wiedergabemodell.h"
#include "mp3/mp3wiedergabe.h"
#include "tests/falscher_spieler.h"
#include "tests/fixtures.h"

#include <gtest/gtest.h>

namespace sonabel {
namespace {

TEST(Mp3Wiedergabe, TempoInProzentschrittenBisZuDenGrenzen) {
    FalscherSpieler spieler;
    Wiedergabemodell modell{spieler};
    Mp3Wiedergabe wiedergabe{modell};
    EXPECT_EQ(wiedergabe.Tempo(), 1000);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(wiedergabe.Schneller(), std::nullopt);
    }
    EXPECT_EQ(wiedergabe.Tempo(), 1030);
    while (!wiedergabe.Schneller()) {
    }
    EXPECT_EQ(wiedergabe.Tempo(), 32000);
    EXPECT_EQ(wiedergabe.Schneller(), "Schneller geht es nicht!");
    EXPECT_EQ(wiedergabe.Tempo(), 32000);
    wiedergabe.TempoNormal();
    EXPECT_EQ(wiedergabe.Tempo(), 1000);
    while (!wiedergabe.Langsamer()) {
    }
    EXPECT_EQ(wiedergabe.Tempo(), 100);
    EXPECT_EQ(wiedergabe.Langsamer(), "Langsamer geht es nicht!");
    EXPECT_EQ(wiedergabe.Geraet(), ""); // nothing played yet, nothing sent
    EXPECT_TRUE(spieler.befehle.empty());
}

// The speed reaches a file before its first sample, follows each key while it plays, and
// stays for the next file; a name that cannot be quoted plays nothing.
TEST(Mp3Wiedergabe, TempoVorDemErstenKlang) {
    FalscherSpieler spieler;
    Wiedergabemodell modell{spieler};
    Mp3Wiedergabe wiedergabe{modell};
    wiedergabe.Langsamer();
    wiedergabe.Abspielen("/m/a.mp3");
    wiedergabe.Schneller();
    wiedergabe.Abspielen("/m/b.mp3");
    EXPECT_EQ(
        spieler.befehle,
        (std::vector<std::string>{"open a.mp3", "speed a.mp3 990", "play a.mp3", "speed a.mp3 1000",
                                  "open b.mp3", "speed b.mp3 1000", "play b.mp3"}));
    EXPECT_EQ(spieler.geschlosseneDateien, std::vector<std::string>{"a.mp3"});
    spieler.befehle.clear();
    wiedergabe.Abspielen("/m/x\"y.mp3");
    EXPECT_EQ(wiedergabe.Geraet(), "");
    EXPECT_TRUE(spieler.befehle.empty());
    EXPECT_EQ(spieler.geschlosseneDateien, (std::vector<std::string>{"a.mp3", "b.mp3"}));
}

// Each file is its own device, addressed by its quoted path; the next playback closes the
// previous one, and the speed stays for it.
TEST(Mp3Wiedergabe, SpieltUeberDenGequotetenPfad) {
    TestOrdner ordner;
    const std::string a = ordner.Pfad("a b.wav").string();
    const std::string b = ordner.Pfad("c.wav").string();
    WavSchreiben(a, Sinus(44100, 2, 440, 8000));
    WavSchreiben(b, Sinus(44100, 2, 440, 8000));
    Wiedergabemodell modell{StandardSpieler()};
    Mp3Wiedergabe wiedergabe{modell};
    wiedergabe.Langsamer();
    wiedergabe.Abspielen(a);
    EXPECT_EQ(wiedergabe.Geraet(), "\"" + a + "\"");
    EXPECT_EQ(MedienBefehl("status " + wiedergabe.Geraet() + " mode").antwort, "playing");
    wiedergabe.Abspielen(b);
    EXPECT_NE(MedienBefehl("status \"" + a + "\" mode").fehler, 0);
    EXPECT_EQ(MedienBefehl("status \"" + b + "\" mode").antwort, "playing");
    EXPECT_EQ(wiedergabe.Tempo(), 990);
    wiedergabe.Schliessen();
    EXPECT_NE(MedienBefehl("status \"" + b + "\" mode").fehler, 0);
}

} // namespace
} // namespace sonabel
