// The playback model on the test driver, whose clock moves only when the test lets time pass.
#include "media/medien.h"
#include "media/medienschicht.h"
#include "media/wiedergabemodell.h"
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
    Wiedergabemodell modell{haken};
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

} // namespace
} // namespace sonabel
