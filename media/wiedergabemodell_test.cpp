// The playback model on the test driver, whose clock moves only when the test lets time pass.
#include "media/medien.h"
#include "media/medienschicht.h"
#include "media/wiedergabemodell.h"
#include "tests/falscher_spieler.h"
#include "tests/fixtures.h"

#include <gtest/gtest.h>

#include <QTest>

namespace sonabel {
namespace {

struct Mitschrift : Wiedergabehaken {
    void Spielerbefehl(const std::string& befehl) override { befehle.push_back(befehl); }
    void ZustandGeaendert(Wiedergabezustand z) override { zustaende.push_back(z); }
    void PositionGeaendert(std::int32_t ms) override { positionen.push_back(ms); }
    std::vector<std::string> befehle;
    std::vector<Wiedergabezustand> zustaende;
    std::vector<std::int32_t> positionen;
};

struct Wiedergabe : ::testing::Test {
    void SetUp() override {
        auto t = std::make_unique<TestKlangtreiber>(0, 512);
        treiber = t.get();
        MedienschichtSetzen(std::make_unique<Medienschicht>(std::move(t)));
        WavSchreiben(wav, Sinus(3 * 44100, 2, 440, 1000));
    }
    void TearDown() override { TestklangEinsetzen(); }
    TestOrdner ordner;
    std::string wav = ordner.Pfad("t.wav").string();
    TestKlangtreiber* treiber = nullptr;
    Mitschrift haken;
    Wiedergabemodell modell{StandardSpieler(), haken};
};

TEST_F(Wiedergabe, PauseMerktDieStelleFortsetzenSpieltDortWeiterStopRaeumtAuf) {
    EXPECT_FALSE(modell.Umschalten()); // nothing started: the window chooses what to play
    modell.Abspielen(wav);
    treiber->Warten(700);
    EXPECT_TRUE(modell.Umschalten());
    EXPECT_EQ(modell.Zustand(), Wiedergabezustand::Pausiert);
    EXPECT_NEAR(modell.Fortsetzposition(), 700, 15);
    treiber->Warten(500);
    // What was handed to the device before the pause is still heard: one period at most.
    EXPECT_NEAR(modell.Position(), modell.Fortsetzposition(), 15);
    EXPECT_TRUE(modell.Umschalten());
    treiber->Warten(200);
    EXPECT_NEAR(modell.Position(), 900, 15);
    modell.Springen(-400);
    ASSERT_EQ(haken.befehle.size(), 5u);
    EXPECT_NEAR(std::stoi(haken.befehle[4].substr(5)), 500, 15);
    modell.Stoppen();
    EXPECT_EQ(modell.Zustand(), Wiedergabezustand::Nichts);
    haken.befehle.erase(haken.befehle.begin() + 4);
    EXPECT_EQ(haken.befehle,
              (std::vector<std::string>{"open " + wav, "play 0", "pause", "resume", "stop"}));
    EXPECT_EQ(haken.zustaende, (std::vector<Wiedergabezustand>{
                                   Wiedergabezustand::Spielt, Wiedergabezustand::Pausiert,
                                   Wiedergabezustand::Spielt, Wiedergabezustand::Nichts}));
}

TEST_F(Wiedergabe, PositionstaktNurWaehrendEsSpielt) {
    modell.PositionstaktSetzen(10);
    modell.Abspielen(wav, 1500);
    ASSERT_TRUE(QTest::qWaitFor([&] { return haken.positionen.size() >= 2; }));
    EXPECT_GE(haken.positionen.front(), 1500);
    modell.Pausieren();
    const auto bisher = haken.positionen.size();
    QTest::qWait(50); // ticks of the clock while paused must not report
    EXPECT_EQ(haken.positionen.size(), bisher);
    modell.PositionstaktSetzen(0);
}

TEST_F(Wiedergabe, UeberspringenGiltGenauEinmal) {
    modell.UeberspringenSetzen();
    EXPECT_TRUE(modell.Ueberspringen());
    EXPECT_TRUE(modell.UeberspringenVerbrauchen());
    EXPECT_FALSE(modell.UeberspringenVerbrauchen());
}

// Another file while one plays is no change the window hears of; a jump far past either end
// stops at what the media layer can count; a stop with the file open ends the playing.
TEST(WiedergabeSchritte, ZustandUndGrenzen) {
    FalscherSpieler spieler;
    Mitschrift haken;
    Wiedergabemodell modell{spieler, haken};
    modell.Abspielen("/s/a.wav");
    modell.Abspielen("/s/b.wav", 300);
    spieler.position = 2'000'000'000;
    modell.Springen(600'000'000);
    spieler.position = -2'000'000'000;
    modell.Springen(-600'000'000);
    modell.Anhalten();
    modell.Spielen(5, 9);
    modell.Unterbrechen();
    EXPECT_EQ(spieler.befehle,
              (std::vector<std::string>{"open a.wav", "play 0", "open b.wav", "play 300",
                                        "play 2147483647", "play -2147483648", "stop",
                                        "play 5 to 9", "pause"}));
    EXPECT_EQ(haken.zustaende, (std::vector<Wiedergabezustand>{
                                   Wiedergabezustand::Spielt, Wiedergabezustand::Nichts,
                                   Wiedergabezustand::Spielt, Wiedergabezustand::Pausiert}));
}

} // namespace
} // namespace sonabel
