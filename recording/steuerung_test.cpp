// The recording in the main window on the test driver: keys, buttons, focus, clock, level
// display and beep, silence take, timed recording, and the cases where a take could be lost.
#include "media/medien.h"
#include "media/medienschicht.h"
#include "shell/form1.h"
#include "sitzung/trackliste.h"
#include "tests/dialoge.h"
#include "tests/fixtures.h"
#include "tests/umgebungswert.h"
#include "wav/spur.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace sonabel;
namespace fs = std::filesystem;

namespace {

// Each test gets its own config, home and runtime folders through environment variables, a
// TestKlangtreiber inside the media layer, and a 4 s 440 Hz stereo sine at ton.wav to play.
struct Aufnahmefenster : ::testing::Test {
    TestOrdner ordner;
    std::string spuren = ordner.OrdnerText() + "spuren/";
    std::unique_ptr<Umgebungswert> konfig, heim, laufzeit;
    std::unique_ptr<form1> fenster;
    TestKlangtreiber* treiber = nullptr;
    std::vector<std::string> gestartet;
    std::string quelle;

    void SetUp() override {
        konfig = std::make_unique<Umgebungswert>("XDG_CONFIG_HOME", ordner.OrdnerText() + "konfig");
        heim = std::make_unique<Umgebungswert>("HOME", ordner.OrdnerText() + "heim");
        // The runtime folder is set through this variable; Laufzeit() then names where the run
        // flag and the peak file are read.
        laufzeit = std::make_unique<Umgebungswert>("XDG_RUNTIME_DIR", ordner.OrdnerText());
        for (const char* o : {"heim", "programm", "spuren", "konfig/sonabel"}) {
            fs::create_directories(ordner.Pfad(o));
        }
        // An empty pegelwart file is enough: Oeffnen replaces versteckterStart, so the file is
        // never run and only its name is logged in gestartet.
        DateiSchreiben(ordner.Pfad("programm/pegelwart"), "");
        DateiSchreiben(ordner.Pfad("programm/warten.sbw"), "ton");
        auto t = std::make_unique<TestKlangtreiber>(2048, 512);
        // treiber is a plain pointer; the media layer owns the driver, and the pointer stays
        // usable until TearDown sets the layer to null.
        treiber = t.get();
        MedienschichtSetzen(std::make_unique<Medienschicht>(std::move(t)));
        quelle = ordner.Pfad("ton.wav").string();
        WavSchreiben(quelle, Sinus(44100 * 4, 2, 440, 8000));
    }
    void TearDown() override {
        fenster.reset();
        MedienBefehl("close all");
        MedienschichtSetzen(nullptr);
    }
    void Oeffnen(int piepser = 1) {
        // The last field of the settings line is piepser. With 0, neither pegelwart nor the level
        // display is used, as OhnePiepserKeinPegelwartUndKeineAnzeige checks.
        DateiSchreiben(ordner.Pfad("konfig/sonabel/sonabel.dat"),
                       spuren + " , 13 , 100 , 0 , " + std::to_string(piepser));
        fenster = std::make_unique<form1>();
        Startvorgaben v = StandardStartvorgaben({});
        v.programmordner = ordner.OrdnerText() + "programm/";
        v.pegelwart = v.programmordner + "pegelwart";
        v.wartesignalQuelle = v.programmordner + "warten.sbw";
        ASSERT_TRUE(fenster->Starten(v));
        // Replaced after Starten, so only starts made by the recording are logged, and only by
        // file name (pegelwart, SBbeep).
        fenster->Aufnahme().versteckterStart = [this](const std::vector<std::string>& a) {
            gestartet.push_back(fs::path(a.at(0)).filename().string());
            return true;
        };
        fenster->show();
        // The window must be active because Taste sends keys to the focused widget and fails when
        // there is none.
        fenster->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(fenster.get()));
    }
    void Track(const std::string& name) {
        // 176400 zero bytes: at 44100 frames of 4 bytes each, that is one second, as
        // UhrUndSummenzeileZaehlenMit counts it.
        WavRohSchreiben(spuren + name, std::string(44100 * 4, '\0'));
    }
    void Taste(Qt::Key taste, Qt::KeyboardModifiers mod = Qt::NoModifier) {
        // Keys go to whichever widget holds focus, as a user's key would; with no focus the test
        // fails instead of sending the key nowhere.
        QWidget* fokus = QApplication::focusWidget();
        ASSERT_TRUE(fokus);
        QTest::keyClick(fokus, taste, mod);
    }
    // Alt+A as the user presses it; the access key clicks a little later.
    void AltA() {
        Taste(Qt::Key_A, Qt::AltModifier);
        // Focus on CmdRecstop is the sign that the recording has started.
        ASSERT_TRUE(QTest::qWaitFor([&] { return fenster->CmdRecstop->hasFocus(); }));
    }
    void Spielen() { MedienBefehl("play " + PfadImBefehl(quelle)); }
    std::string Laufzeit() const { return fenster->Zustand().laufzeitordner; }
};

} // namespace

TEST_F(Aufnahmefenster, AltAPauseFortsetzenStopUndDerNeueTrack) {
    Track("Track001.wav");
    Track("Track002.wav");
    Oeffnen();
    AltA();
    EXPECT_TRUE(fenster->CmdPause->isVisible());
    EXPECT_TRUE(fenster->LblPeek->isVisible());
    EXPECT_FALSE(fenster->LstDateien->isVisible());
    EXPECT_FALSE(fenster->CmdRec->isVisible());
    EXPECT_FALSE(fenster->CmdEnde->isVisible());
    // The run flag holds 1, and the peak file starts at 1 before any reading arrives.
    EXPECT_EQ(DateiLesen(Laufflag(Laufzeit())), "1\r\n");
    EXPECT_EQ(DateiLesen(Peekdatei(Laufzeit())), " 1 \r\n");
    EXPECT_EQ(gestartet, std::vector<std::string>{"pegelwart"});
    // Track001 and Track002 exist, so the take goes to the first free name, Track003.
    EXPECT_EQ(fenster->Aufnahme().Aufnahmeziel(), spuren + "Track003.wav");
    Spielen();
    treiber->Warten(500);

    Taste(Qt::Key_P);
    EXPECT_TRUE(fenster->CmdFortsetzen->hasFocus());
    EXPECT_FALSE(fenster->CmdRecstop->isVisible());
    EXPECT_FALSE(fenster->CmdRec->isVisible());
    EXPECT_FALSE(fenster->Aufnahme().Laeuft());
    Taste(Qt::Key_S); // hidden stop: nothing happens while paused
    EXPECT_EQ(fenster->Aufnahme().Zustand(), Aufnahmezustand::Pausiert);
    fenster->Aufnahme().Timer1Tick(); // the clock stands while paused
    EXPECT_EQ(fenster->Zustand().laufendeSekunden, 0);
    treiber->Warten(700);

    Taste(Qt::Key_F);
    EXPECT_TRUE(fenster->CmdRecstop->hasFocus());
    EXPECT_TRUE(fenster->Aufnahme().Laeuft());
    treiber->Warten(500);
    Taste(Qt::Key_S);
    // The new track is selected in the list, which says its name.
    EXPECT_TRUE(fenster->LstDateien->hasFocus());
    ASSERT_TRUE(fenster->LstDateien->currentItem());
    EXPECT_TRUE(fenster->LstDateien->currentItem()->text().startsWith("Track003.wav * "));
    EXPECT_EQ(fenster->Zustand().aktuelleDatei, spuren + "Track003.wav");
    EXPECT_TRUE(fenster->LstDateien->isVisible());
    EXPECT_FALSE(fenster->LblPeek->isVisible());
    EXPECT_FALSE(fs::exists(Laufflag(Laufzeit())));
    // The name label already shows the next free track, Track004.wav, without a clock.
    EXPECT_EQ(fenster->LblDateiname->text(), "Track004.wav");
    QStringList eintraege = fenster->ListenEintraege();
    ASSERT_EQ(eintraege.size(), 3);
    EXPECT_TRUE(eintraege[2].startsWith("Track003.wav * "));
    // Worked number: 1000 ms at 176400 bytes per second is 176400 bytes. The tolerance of 4096
    // bytes could never cover the 700 paused ms, which would add 123480 bytes.
    auto kopf = KopfLesen(spuren + "Track003.wav");
    ASSERT_TRUE(kopf);
    // 500 + 500 ms recorded; the 700 ms paused are not in it.
    EXPECT_NEAR(kopf->datenGroesse, 176400, 4 * 1024);
}

// Pause and resume move the focus once, straight to the button that acts now; it never passes
// through another control while the old buttons go.
TEST_F(Aufnahmefenster, PauseUndFortsetzenBewegenDenFokusEinmal) {
    Track("Track001.wav");
    Oeffnen();
    AltA();
    QStringList wege;
    // Every focus change is logged by object name, or as empty when focus goes nowhere, so a
    // detour or a null focus would show as an extra entry.
    auto verbindung =
        QObject::connect(qApp, &QApplication::focusChanged, [&](QWidget*, QWidget* neu) {
            wege << (neu ? neu->objectName() : QString());
        });
    Taste(Qt::Key_P);
    EXPECT_EQ(wege, QStringList{"CmdFortsetzen"});
    wege.clear();
    Taste(Qt::Key_F);
    EXPECT_EQ(wege, QStringList{"CmdRecstop"});
    // Disconnected before the stop, so the focus move to the list is not logged into wege.
    QObject::disconnect(verbindung);
    Taste(Qt::Key_S);
    EXPECT_EQ(fenster->Aufnahme().Zustand(), Aufnahmezustand::Ruht);
}

TEST_F(Aufnahmefenster, UhrUndSummenzeileZaehlenMit) {
    Track("Track001.wav"); // one second
    Oeffnen();
    AltA();
    // 125 ticks make 2:05 (2 * 60 + 5) on the running clock.
    for (int i = 0; i < 125; ++i) {
        fenster->Aufnahme().Timer1Tick();
    }
    EXPECT_EQ(fenster->LblDateiname->text(), "Track002.wav 2:05");
    const Sitzung& s = fenster->Zustand();
    // The total counts the one-second Track001 plus the 125 recorded seconds: 126.
    EXPECT_EQ(fenster->Label1->text().toStdString(),
              GesamtText({s.gesamtMengeText, s.gesamtEinheit}, 126));
    Taste(Qt::Key_S);
    EXPECT_EQ(s.laufendeSekunden, 0);
}

TEST_F(Aufnahmefenster, PegelanzeigeUndWarnton) {
    Oeffnen();
    AltA();
    // No reading yet: the label says what it is, no placeholder.
    EXPECT_EQ(fenster->LblPeek->text(), "Pegel");
    EXPECT_EQ(fenster->LblPeek->accessibleName(), "Pegel");
    // Reachable by Tab from the recording's buttons.
    Taste(Qt::Key_Tab);
    EXPECT_TRUE(fenster->CmdPause->hasFocus());
    Taste(Qt::Key_Tab);
    EXPECT_TRUE(fenster->LblPeek->hasFocus());
    // Clears pegelwart's start, so below only SBbeep starts are seen.
    gestartet.clear();
    // The table pins the display: one-digit readings padded to two, a beep at 96 but not at 95,
    // and an empty peak file leaving the last reading without a beep.
    const struct {
        const char* inhalt;
        const char* text;
        bool piep;
    } faelle[] = {
        {" 5 \r\n", "05 %", false},   {" 95 \r\n", "95 %", false}, {" 96 \r\n", "96 %", true},
        {" 100 \r\n", "100 %", true}, {"", "100 %", false},
    };
    for (const auto& f : faelle) {
        DateiSchreiben(Peekdatei(Laufzeit()), f.inhalt);
        fenster->Aufnahme().Timer3Tick();
        EXPECT_EQ(fenster->LblPeek->text(), f.text) << f.inhalt;
        // The screen reader reads the name of the focused label: it carries the reading.
        EXPECT_EQ(fenster->LblPeek->accessibleName(), QStringLiteral("Pegel ") + f.text);
        // The beep counts only if SBbeep alone was started on that tick.
        EXPECT_EQ(gestartet == std::vector<std::string>{"SBbeep"}, f.piep) << f.inhalt;
        gestartet.clear();
    }
    fs::remove(Peekdatei(Laufzeit()));
    fenster->Aufnahme().Timer3Tick(); // missing file: unchanged
    EXPECT_EQ(fenster->LblPeek->text(), "100 %");
    // P and S still act from the level label.
    Taste(Qt::Key_S);
    EXPECT_EQ(fenster->Aufnahme().Zustand(), Aufnahmezustand::Ruht);
    EXPECT_TRUE(fenster->LstDateien->hasFocus());
}

TEST_F(Aufnahmefenster, OhnePiepserKeinPegelwartUndKeineAnzeige) {
    // piepser 0: no pegelwart is started, and a reading of 99 in the peak file is neither shown
    // nor beeped.
    Oeffnen(0);
    AltA();
    EXPECT_TRUE(gestartet.empty());
    DateiSchreiben(Peekdatei(Laufzeit()), " 99 \r\n");
    fenster->Aufnahme().Timer3Tick();
    EXPECT_EQ(fenster->LblPeek->text(), "Pegel aus");
    EXPECT_EQ(fenster->LblPeek->accessibleName(), "Pegel aus");
    EXPECT_TRUE(gestartet.empty());
    Taste(Qt::Key_S);
}

TEST_F(Aufnahmefenster, AlleNamenVergebenStartetNicht) {
    // Numbers 1 to 999 are all taken, so no track name is free. The click must end in one
    // Information message with nothing started: state Ruht, CmdRec still shown and no run flag.
    for (int i = 1; i <= 999; ++i) {
        DateiSchreiben(spuren + TracknameNummer(i), "");
    }
    Oeffnen();
    Dialogbediener d({Annehmen});
    d.Waehrend([&] { fenster->CmdRec->click(); });
    ASSERT_EQ(d.Anzahl(), 1);
    EXPECT_EQ(d.Titel(0), "Information");
    EXPECT_EQ(d.Text(0).toStdString(), KeinTracknameFrei);
    EXPECT_EQ(fenster->Aufnahme().Zustand(), Aufnahmezustand::Ruht);
    EXPECT_TRUE(fenster->CmdRec->isVisible());
    EXPECT_FALSE(fs::exists(Laufflag(Laufzeit())));
}

TEST_F(Aufnahmefenster, SchliessenSpeichertDieLaufendeAufnahme) {
    Oeffnen();
    AltA();
    Spielen();
    treiber->Warten(300);
    Taste(Qt::Key_P); // paused takes are saved too
    fenster->close();
    EXPECT_TRUE(KanonischesPcm16(SpurOeffnen(spuren + "Track001.wav")));
    // 176400 / 5 bytes is 200 ms at 44100 Hz 16-bit stereo. That is less than the 300 ms played,
    // so the saved take holds more than a header.
    EXPECT_GT(fs::file_size(spuren + "Track001.wav"), 44U + 176400 / 5);
    EXPECT_FALSE(fs::exists(Laufflag(Laufzeit())));
}

TEST_F(Aufnahmefenster, SpeicherfehlerNenntDieErsatzdatei) {
    Oeffnen();
    AltA();
    Spielen();
    treiber->Warten(300);
    // Removing the track folder makes the save fail. The message must name the intended path and
    // the rescue file, which is the only entry in heim.
    fs::remove_all(spuren);
    Dialogbediener d({Annehmen});
    d.Waehrend([&] { Taste(Qt::Key_S); });
    ASSERT_EQ(d.Anzahl(), 1);
    EXPECT_EQ(d.Titel(0), "Fehlermeldung");
    EXPECT_TRUE(d.Text(0).startsWith("Die Aufnahme konnte nicht als " +
                                     QString::fromStdString(spuren) + "Track001.wav"));
    std::vector<std::string> imHeim;
    for (const auto& e : fs::directory_iterator(ordner.Pfad("heim"))) {
        imHeim.push_back(e.path().string());
    }
    ASSERT_EQ(imHeim.size(), 1U);
    EXPECT_TRUE(d.Text(0).contains(QString::fromStdString(imHeim[0])));
    EXPECT_TRUE(KanonischesPcm16(SpurOeffnen(imHeim[0])));
}

// Without a usable home folder the take is kept in the track folder, not in the runtime folder
// that is emptied at logout, and the message names the place.
TEST_F(Aufnahmefenster, ErsatzdateiOhneHeimordnerImAufnahmeordner) {
    Oeffnen();
    AltA();
    Spielen();
    treiber->Warten(300);
    fs::create_directories(spuren + "Track001.wav"); // the track cannot be written
    // keinheim is a plain file, so HOME then points at something that is no folder.
    DateiSchreiben(ordner.Pfad("keinheim"), "");
    heim.reset(); // restores HOME before the new value is set, not after
    heim = std::make_unique<Umgebungswert>("HOME", ordner.Pfad("keinheim").string());
    Dialogbediener d({Annehmen});
    d.Waehrend([&] { Taste(Qt::Key_S); });
    ASSERT_EQ(d.Anzahl(), 1);
    std::vector<std::string> gerettet;
    // The rescue file is found by its prefix, which also skips the directory named Track001.wav.
    for (const auto& e : fs::directory_iterator(spuren)) {
        if (e.path().filename().string().starts_with("Sonabel-Aufnahme-gerettet-")) {
            gerettet.push_back(e.path().string());
        }
    }
    ASSERT_EQ(gerettet.size(), 1U) << d.Text(0).toStdString();
    EXPECT_TRUE(KanonischesPcm16(SpurOeffnen(gerettet[0])));
    EXPECT_TRUE(d.Text(0).contains("im Aufnahmeordner in der Datei " +
                                   QString::fromStdString(gerettet[0])));
}

TEST_F(Aufnahmefenster, StilleaufnahmeImFormatDesGewaehltenTracks) {
    // Track001 holds one second at 22050 Hz mono 16-bit (44100 bytes); Track002 has 12 bits per
    // sample, which the silence take refuses.
    WavRohSchreiben(spuren + "Track001.wav", std::string(22050 * 2, '\0'), {16, 22050, 1});
    WavRohSchreiben(spuren + "Track002.wav", std::string(600, '\0'), {12, 44100, 2});
    Oeffnen();
    // The format comes from the entry the list shows for the track.
    auto eintrag = [&] { return fenster->LstDateien->currentItem()->text().toStdString(); };
    fenster->LstDateien->setCurrentRow(0);
    ASSERT_TRUE(fenster->Aufnahme().Stilleaufnahme(eintrag()));
    EXPECT_TRUE(fenster->Aufnahme().Timer2->isActive());
    // The driver lets 1190 ms pass, the real Timer2 interval, and then the tick is called by hand.
    treiber->Warten(1190);
    fenster->Aufnahme().Timer2Tick();
    EXPECT_FALSE(fenster->Aufnahme().Timer2->isActive());
    auto kopf = KopfLesen(spuren + "stille.wav");
    ASSERT_TRUE(kopf);
    EXPECT_EQ(kopf->samplesProSekunde, 22050);
    EXPECT_EQ(kopf->kanaele, 1);
    EXPECT_EQ(kopf->bitsProSample, 16);
    // 22050 Hz * 2 bytes * 1.19 s is about 52479 bytes, allowed to differ by up to 1024; the take
    // is saved as stille.wav in the track folder.
    EXPECT_NEAR(kopf->datenGroesse, 22050 * 2 * 1.19, 2 * 512);

    fenster->LstDateien->setCurrentRow(1);
    Dialogbediener d({Annehmen});
    d.Waehrend([&] { EXPECT_FALSE(fenster->Aufnahme().Stilleaufnahme(eintrag())); });
    ASSERT_EQ(d.Anzahl(), 1);
    EXPECT_EQ(d.Text(0), "Die Datei hat ein nicht unterstütztes Format!");
}

TEST_F(Aufnahmefenster, ZeitgesteuerteAufnahmeMitTestuhr) {
    Oeffnen();
    Aufnahmemodell& a = fenster->Aufnahme();
    // Zero removes the pause between the stop time and the stop, so Timer5RecStopTick saves at
    // once.
    a.stopVerzoegerungMs = 0;
    QTime jetzt(9, 2, 30);
    // The clock returns jetzt, so each tick sees exactly the time set before it.
    a.uhr = [&] { return jetzt; };
    // Four dialogs in order: the input answered with 9:03 11:00, a refusal naming the example
    // format, the input again with 09:03 11:00 padded by spaces, which is accepted, and the
    // confirmation.
    Dialogbediener d({Antworten("9:03 11:00"), Annehmen, Antworten(" 09:03 11:00 "), Annehmen});
    d.Waehrend([&] { fenster->CmdTimer->click(); });
    ASSERT_EQ(d.Anzahl(), 4);
    EXPECT_TRUE(d.Text(1).contains("Beispiel: 09:03 11:00 oder 23:30 00:10"));
    // The user hears that the timer is set, and when it acts.
    EXPECT_EQ(d.Text(3), "Der Aufnahmetimer ist gestellt: die Aufnahme beginnt um 09:03 Uhr und "
                         "endet um 11:00 Uhr.");
    EXPECT_TRUE(a.Timer5RecStart->isActive());
    EXPECT_EQ(a.zeitfenster.start, "09:03");

    // At 9:02:30 the start tick does nothing. At 9:03:00 it starts recording, stops its own timer
    // and arms the stop timer.
    a.Timer5RecStartTick();
    EXPECT_EQ(a.Zustand(), Aufnahmezustand::Ruht);
    jetzt = QTime(9, 3, 0);
    a.Timer5RecStartTick();
    EXPECT_EQ(a.Zustand(), Aufnahmezustand::Nimmt);
    EXPECT_FALSE(a.Timer5RecStart->isActive());
    EXPECT_TRUE(a.Timer5RecStop->isActive());
    Spielen();
    treiber->Warten(400);
    jetzt = QTime(10, 59, 59);
    // 10:59:59 is still before 11:00, so the take goes on. At 11:00:20 the stop tick saves
    // Track001 and announces the end in one dialog.
    a.Timer5RecStopTick();
    EXPECT_EQ(a.Zustand(), Aufnahmezustand::Nimmt);
    jetzt = QTime(11, 0, 20);
    Dialogbediener ende({Annehmen});
    ende.Waehrend([&] { a.Timer5RecStopTick(); });
    ASSERT_EQ(ende.Anzahl(), 1);
    EXPECT_EQ(ende.Titel(0), "Sonabel 2013 pro");
    EXPECT_EQ(ende.Text(0), "Die zeitgesteuerte Aufnahme ist beendet!");
    EXPECT_FALSE(a.Timer5RecStop->isActive());
    EXPECT_TRUE(KanonischesPcm16(SpurOeffnen(spuren + "Track001.wav")));
    EXPECT_EQ(fenster->LblDateiname->text(), "Track002.wav");
}

TEST_F(Aufnahmefenster, ZweiterStopDesTimersLaesstDenTrackInRuhe) {
    Oeffnen();
    Aufnahmemodell& a = fenster->Aufnahme();
    a.stopVerzoegerungMs = 0;
    QTime jetzt(23, 30);
    a.uhr = [&] { return jetzt; };
    // 24:00 stands for midnight; the stop tick at 00:00:10 must treat it as passed.
    a.zeitfenster = {"23:30", "24:00"};
    a.Timer5RecStartTick();
    Spielen();
    treiber->Warten(300);
    Taste(Qt::Key_S); // stopped by hand before the stop time
    auto groesse = fs::file_size(spuren + "Track001.wav");
    jetzt = QTime(0, 0, 10); // midnight typed as 24:00
    Dialogbediener ende({Annehmen});
    // The end message still comes once, but the hand-stopped Track001 keeps its size and no
    // Track002 is begun.
    ende.Waehrend([&] { a.Timer5RecStopTick(); });
    EXPECT_EQ(ende.Anzahl(), 1);
    EXPECT_EQ(fs::file_size(spuren + "Track001.wav"), groesse);
    EXPECT_FALSE(fs::exists(spuren + "Track002.wav"));
}

// A timed start that did not happen leaves no stop behind: neither one refused for want of a
// track name, nor one that found the user recording by hand (whose take the stop time must not
// end).
TEST_F(Aufnahmefenster, TimerstopNurNachEinemTimerstart) {
    Oeffnen();
    Aufnahmemodell& a = fenster->Aufnahme();
    a.stopVerzoegerungMs = 0;
    QTime jetzt(8, 0);
    a.uhr = [&] { return jetzt; };
    a.zeitfenster = {"08:00", "08:05"};

    AltA(); // by hand, before the start time
    // The start timer is started by hand, so the check can see whether the tick stops it.
    a.Timer5RecStart->start();
    // With a hand-made take running, the start tick disarms itself, arms no stop timer and leaves
    // the target at Track001.
    a.Timer5RecStartTick();
    EXPECT_FALSE(a.Timer5RecStart->isActive());
    EXPECT_FALSE(a.Timer5RecStop->isActive());
    EXPECT_EQ(a.Aufnahmeziel(), spuren + "Track001.wav");

    // Track002 to Track999 are filled, and the stop below saves Track001, so the next timed start
    // finds no free name.
    for (int i = 2; i <= 999; ++i) {
        DateiSchreiben(spuren + TracknameNummer(i), "");
    }
    Taste(Qt::Key_S);
    ASSERT_EQ(a.Zustand(), Aufnahmezustand::Ruht);
    a.Timer5RecStart->start();
    Dialogbediener d({Annehmen});
    // The refused start reports KeinTracknameFrei and must leave no stop timer behind.
    d.Waehrend([&] { a.Timer5RecStartTick(); });
    EXPECT_EQ(d.Text(0).toStdString(), KeinTracknameFrei);
    EXPECT_FALSE(a.Timer5RecStop->isActive());
}
