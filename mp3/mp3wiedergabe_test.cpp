#include "media/medien.h"
#include "mp3/mp3wiedergabe.h"
#include "tests/fixtures.h"

#include <gtest/gtest.h>

namespace sonabel {
namespace {

TEST(Mp3Wiedergabe, TempoInProzentschrittenBisZuDenGrenzen) {
    Mp3Wiedergabe wiedergabe;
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
}

// Each file is its own device, addressed by its quoted path; the next playback closes the
// previous one, and the speed stays for it.
TEST(Mp3Wiedergabe, SpieltUeberDenGequotetenPfad) {
    TestOrdner ordner;
    const std::string a = ordner.Pfad("a b.wav").string();
    const std::string b = ordner.Pfad("c.wav").string();
    WavSchreiben(a, Sinus(44100, 2, 440, 8000));
    WavSchreiben(b, Sinus(44100, 2, 440, 8000));
    Mp3Wiedergabe wiedergabe;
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
