// The recording model without any window: what it tells its hooks and in which order, what a
// refused start or resume leaves behind, and the take it saves, on the test driver whose input
// hears what the mixer plays.
#include "media/medien.h"
#include "media/medienschicht.h"
#include "recording/aufnahmemodell.h"
#include "tests/fixtures.h"
#include "wav/wav.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace sonabel {
namespace {

namespace fs = std::filesystem;

// Hooks that write down what they are told.
struct Mitschrift : Aufnahmehaken {
    Sitzung& sitzung;
    std::vector<std::string> ereignisse;
    bool nameFrei = true;

    explicit Mitschrift(Sitzung& s) : sitzung(s) {}
    void AufnahmeVorbereiten() override {
        ereignisse.push_back("vorbereiten");
        sitzung.naechsterTrackname = nameFrei ? "Track001.wav" : "";
        sitzung.naechsterTrackpfad = nameFrei ? sitzung.aufnahmeordner + "Track001.wav" : "";
    }
    void ZustandGeaendert(Aufnahmezustand zustand) override {
        const char* namen[] = {"ruht", "nimmt", "pausiert"};
        ereignisse.push_back(namen[static_cast<int>(zustand)]);
    }
    void AufnahmeBeendet(const std::string& pfad) override {
        ereignisse.push_back("beendet " + fs::path(pfad).filename().string());
    }
    void PegelGeaendert(const std::string& text) override { ereignisse.push_back(text); }
    void Melden(const std::string& text, const std::string&) override {
        ereignisse.push_back("meldung " + text);
    }
};

struct Modelltest : ::testing::Test {
    TestOrdner ordner;
    Sitzung sitzung;
    Mitschrift haken{sitzung};
    TestKlangtreiber* treiber = nullptr;
    std::unique_ptr<Aufnahmemodell> modell;
    std::vector<std::string> gestartet;

    void SetUp() override {
        sitzung.aufnahmeordner = ordner.OrdnerText();
        sitzung.laufzeitordner = ordner.OrdnerText();
        sitzung.programmordner = ordner.OrdnerText();
        auto t = std::make_unique<TestKlangtreiber>(2048, 512);
        treiber = t.get();
        MedienschichtSetzen(std::make_unique<Medienschicht>(std::move(t)));
        modell = std::make_unique<Aufnahmemodell>(sitzung, haken);
        modell->versteckterStart = [this](const std::vector<std::string>& a) {
            gestartet.push_back(fs::path(a.at(0)).filename().string());
            return true;
        };
    }
    void TearDown() override {
        modell.reset();
        MedienBefehl("close all");
        MedienschichtSetzen(nullptr);
    }
};

TEST_F(Modelltest, StartPauseFortsetzenStopInDieserFolge) {
    modell->Starten();
    EXPECT_EQ(modell->Zustand(), Aufnahmezustand::Nimmt);
    EXPECT_TRUE(modell->Laeuft());
    EXPECT_EQ(gestartet, std::vector<std::string>{"pegelwart"});
    modell->Starten(); // a second start leaves the running take alone
    treiber->Warten(300);
    modell->Pausieren();
    EXPECT_FALSE(modell->Laeuft());
    treiber->Warten(300);
    modell->Fortsetzen();
    treiber->Warten(300);
    modell->Stoppen();
    modell->Stoppen(); // a second stop does not touch the saved track
    EXPECT_EQ(haken.ereignisse,
              (std::vector<std::string>{"vorbereiten", "Pegel", "nimmt", "pausiert", "nimmt",
                                        "ruht", "beendet Track001.wav"}));
    auto kopf = KopfLesen(ordner.Pfad("Track001.wav"));
    ASSERT_TRUE(kopf);
    // 300 + 300 ms recorded at 44.1 kHz 16-bit stereo; the pause is not in it.
    EXPECT_NEAR(kopf->datenGroesse, 105840, 4 * 1024);
    EXPECT_FALSE(fs::exists(Laufflag(sitzung.laufzeitordner)));
}

TEST_F(Modelltest, OhneFreienNamenStartetNichts) {
    haken.nameFrei = false;
    modell->Starten();
    EXPECT_EQ(modell->Zustand(), Aufnahmezustand::Ruht);
    EXPECT_EQ(haken.ereignisse, (std::vector<std::string>{"vorbereiten", std::string("meldung ") +
                                                                             KeinTracknameFrei}));
    EXPECT_TRUE(gestartet.empty());
    EXPECT_FALSE(modell->Timer1->isActive());
}

// A resume the device refuses leaves the take paused: the clock must not count on.
TEST_F(Modelltest, AbgelehntesFortsetzenBleibtPausiert) {
    sitzung.einstellungen.piepser = 0;
    modell->Starten();
    modell->Pausieren();
    MedienBefehl("close capture"); // the capture is gone; its resume fails
    modell->Fortsetzen();
    EXPECT_EQ(modell->Zustand(), Aufnahmezustand::Pausiert);
    EXPECT_FALSE(modell->Laeuft());
    ASSERT_FALSE(haken.ereignisse.empty());
    EXPECT_EQ(haken.ereignisse.back(), "meldung Die Fortsetzen-Funktion ist nicht möglich.");
    modell->Timer1Tick();
    EXPECT_EQ(sitzung.laufendeSekunden, 0);
    EXPECT_TRUE(gestartet.empty()); // without the beep no level is measured
}

} // namespace
} // namespace sonabel
