#include "core/dateien.h"
#include "core/verlauf.h"
#include "fenster/meldungen.h"
#include "fenster/tasten.h"
#include "media/prozess.h"
#include "mp3/mp3fenster.h"
#include "processing/verarbeitung.h"
#include "shell/form1.h"
#include "tests/dialoge.h"
#include "tests/fixtures.h"
#include "tests/umgebungswert.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QtGui/private/qguiapplication_p.h>
#include <gtest/gtest.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <fstream>
#include <set>

using namespace sonabel;
namespace fs = std::filesystem;

namespace {

// The window over a track folder with the given tracks, started and active.
struct Fenstertest : ::testing::Test {
    TestOrdner ordner;
    std::string spuren = ordner.OrdnerText() + "spuren/";
    std::unique_ptr<Umgebungswert> konfig, heim, laufzeit;
    std::unique_ptr<form1> fenster;
    std::vector<std::string> protokoll;
    std::vector<std::string> alleBefehle; // with "stop"

    void SetUp() override {
        konfig = std::make_unique<Umgebungswert>("XDG_CONFIG_HOME", ordner.OrdnerText() + "konfig");
        heim = std::make_unique<Umgebungswert>("HOME", ordner.OrdnerText() + "heim");
        laufzeit = std::make_unique<Umgebungswert>("XDG_RUNTIME_DIR", ordner.OrdnerText());
        fs::create_directories(ordner.Pfad("heim"));
        fs::create_directories(ordner.Pfad("programm"));
        fs::create_directories(spuren);
        DateiSchreiben(ordner.Pfad("programm/pegelwart"), "");
        DateiSchreiben(ordner.Pfad("programm/warten.sbw"), "ton");
    }
    void TearDown() override { fenster.reset(); }

    Startvorgaben Vorgaben(std::vector<std::string> argumente = {}) {
        Startvorgaben v = StandardStartvorgaben(argumente);
        v.programmordner = ordner.OrdnerText() + "programm/";
        v.pegelwart = v.programmordner + "pegelwart";
        v.wartesignalQuelle = v.programmordner + "warten.sbw";
        return v;
    }
    void Track(const std::string& name, std::uint32_t bytes = 44100 * 4) {
        WavRohSchreiben(spuren + name, std::string(bytes, '\0'));
    }
    void Oeffnen(std::vector<std::string> argumente = {}) {
        fs::create_directories(ordner.Pfad("konfig/sonabel"));
        DateiSchreiben(ordner.Pfad("konfig/sonabel/sonabel.dat"), spuren + " , 13 , 100 , 0 , 1");
        fenster = std::make_unique<form1>();
        fenster->medienProtokoll = [this](const std::string& befehl) {
            alleBefehle.push_back(befehl);
            if (befehl != "stop") {
                protokoll.push_back(befehl);
            }
        };
        ASSERT_TRUE(fenster->Starten(Vorgaben(std::move(argumente))));
        fenster->show();
        fenster->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(fenster.get()));
    }
    void ListeWaehlen(int zeile) {
        fenster->LstDateien->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return fenster->LstDateien->hasFocus(); }));
        fenster->LstDateien->setCurrentRow(zeile);
    }
    // A key as the user presses it: to the focused control.
    void Taste(Qt::Key taste, Qt::KeyboardModifiers mod = Qt::NoModifier) {
        QWidget* fokus = QApplication::focusWidget();
        ASSERT_TRUE(fokus);
        QTest::keyClick(fokus, taste, mod);
    }
    // After a dialog has closed, the window becomes active again.
    void Reaktivieren() {
        fenster->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(fenster.get()));
    }
};

} // namespace

TEST(Tasten, QtTastenAufVirtuelleTasten) {
    const std::pair<int, int> faelle[] = {
        {Qt::Key_Return, 13}, {Qt::Key_Enter, 13},   {Qt::Key_Space, 32}, {Qt::Key_Delete, 46},
        {Qt::Key_F1, 112},    {Qt::Key_F4, 115},     {Qt::Key_F9, 120},   {Qt::Key_F12, 123},
        {Qt::Key_A, 65},      {Qt::Key_Z, 90},       {Qt::Key_1, 49},     {Qt::Key_Minus, 189},
        {Qt::Key_Escape, 27}, {Qt::Key_VolumeUp, 0},
    };
    for (auto [qt, vk] : faelle) {
        EXPECT_EQ(VirtuelleTaste(qt), vk) << qt;
    }
    // The names the key maps are written in stand for the keys they say.
    const std::pair<int, int> namen[] = {
        {Qt::Key_Backspace, TasteRueck},  {Qt::Key_PageUp, TasteBildAuf},
        {Qt::Key_PageDown, TasteBildAb},  {Qt::Key_End, TasteEnde},
        {Qt::Key_Home, TastePos1},        {Qt::Key_Minus, TasteMinus},
        {Qt::Key_L, TasteBuchstabe('L')}, {Qt::Key_Z, TasteBuchstabe('Z')},
        {Qt::Key_F1, TasteF(1)},          {Qt::Key_F11, TasteF(11)},
    };
    for (auto [qt, vk] : namen) {
        EXPECT_EQ(VirtuelleTaste(qt), vk) << qt;
    }
    EXPECT_EQ(Umschaltmaske(Qt::ShiftModifier | Qt::AltModifier), 5);
    EXPECT_EQ(Umschaltmaske(Qt::ControlModifier), 2);
}

TEST_F(Fenstertest, StartInLeererKonfigurationUndEscapeRaeumtAuf) {
    fenster = std::make_unique<form1>();
    Dialogbediener startinfo({Bestaetigen});
    bool gestartet = false;
    startinfo.Waehrend([&] { gestartet = fenster->Starten(Vorgaben()); });
    ASSERT_TRUE(gestartet);
    EXPECT_EQ(startinfo.Anzahl(), 1);
    EXPECT_FALSE(startinfo.ZeitUeberschritten());
    EXPECT_EQ(startinfo.Titel(0), "Sonabel");
    std::string heimordner = ordner.OrdnerText() + "heim/";
    EXPECT_EQ(DateiLesen(ordner.Pfad("konfig/sonabel/sonabel.dat")),
              heimordner + "Aufnahmen/ , 13 , 100 , 1 , 1\r\n");
    EXPECT_TRUE(fs::is_directory(heimordner + "Aufnahmen"));
    EXPECT_EQ(fenster->Zustand().aufnahmeordner, heimordner + "Aufnahmen/");
    auto warten = ordner.Pfad("sonabel/warten.mp3");
    EXPECT_EQ(DateiLesen(warten), "ton");
    EXPECT_EQ(fenster->Label1->text(), "0Mb 0:00");
    EXPECT_EQ(fenster->LblDateiname->text(), "Track001.wav");
    EXPECT_TRUE(fenster->LstDateien->isHidden());
    for (QPushButton* knopf :
         {fenster->CmdMoment, fenster->CmdPause, fenster->CmdFortsetzen, fenster->CmdRecstop}) {
        EXPECT_TRUE(knopf->isHidden()) << knopf->objectName().toStdString();
    }

    fenster->show();
    fenster->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fenster.get()));
    EXPECT_EQ(QApplication::focusWidget(), fenster->CmdRec);
    Taste(Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fenster->isVisible(); }));
    EXPECT_FALSE(fs::exists(warten));
}

TEST_F(Fenstertest, KnoepfeBeschriftungenZugriffstastenUndTabfolge) {
    Oeffnen();
    const std::pair<const char*, const char*> knoepfe[] = {
        {"CmdRec", "&Aufnehmen"},
        {"CmdBearbeiten", "&Bearbeiten"},
        {"CmdLöschen", "&Löschen"},
        {"CmdUmbenennen", "&Umbenennen"},
        {"CmdOptionen", "&Optionen"},
        {"CmdHilfe", "&Hilfe"},
        {"CmdVolumen", "&Volumen"},
        {"CmdWeicherStart", "Weicher &Start"},
        {"CmdWeichesEnde", "Weiches En&de"},
        {"CmdNiveau", "&Niveau"},
        {"CmdTrackOpti", "&Tracks optimieren"},
        {"CmdZusammenfassen", "&Zusammenfassen"},
        {"CmdPSchnitt", "&PausenSchnitt"},
        {"CmdKlang", "Kl&änge"},
        {"CmdMP3", "MP&3 Fenster"},
        {"CmdNachMp3", "&Konvert nach Mp3"},
        {"CmdKanalTausch", "&2 Kanäle umkehren"},
        {"CmdWiedergabe", "&Wiedergabe"},
        {"CmdCopy", "&Copy"},
        {"CmdMixer", "&Mixer"},
        {"CmdLstSprung", "&1 = Liste "},
        {"CmdKopfdaten", "Kop&fdaten"},
        {"CmdTimer", "Aufnahmet&imer"},
        {"CmdBalance", "Balanc&e"},
        {"CmdEnde", "&X Programmende"},
        {"CmdLautheit", "&4 Lautheit"},
        {"CmdAngleichen", "Lautheit an&gleichen"},
    };
    // Tab walks the buttons in TabIndex order, then reaches the list; no access letter twice.
    QWidget* fokus = fenster->CmdRec;
    std::set<QChar> buchstaben;
    for (auto [name, beschriftung] : knoepfe) {
        SCOPED_TRACE(name);
        auto* knopf = fenster->findChild<QPushButton*>(QString::fromUtf8(name));
        ASSERT_TRUE(knopf);
        EXPECT_EQ(knopf->text(), QString::fromUtf8(beschriftung));
        EXPECT_TRUE(knopf->autoDefault());
        EXPECT_TRUE(knopf->isVisible());
        EXPECT_EQ(fokus, knopf);
        fokus = fokus->nextInFocusChain();
        QString text = knopf->text();
        EXPECT_TRUE(buchstaben.insert(text.at(text.indexOf('&') + 1).toLower()).second);
    }
    EXPECT_EQ(fokus, fenster->LstDateien);
    for (const char* name : {"Label1", "LblDateiname", "LblPeek", "LblLaufband", "CmdMoment",
                             "CmdPause", "CmdFortsetzen", "CmdRecstop", "Timer1", "Timer3"}) {
        EXPECT_TRUE(fenster->findChild<QObject*>(name)) << name;
    }
    EXPECT_EQ(fenster->CmdMoment->text(), "Moment bitte...");
    EXPECT_NE(fenster->CmdMoment->focusPolicy(), Qt::NoFocus);

    fenster->KnoepfeVerbergen();
    EXPECT_TRUE(fenster->CmdEnde->isHidden());
    fenster->BusyanzeigeZeigen();
    EXPECT_TRUE(fenster->CmdMoment->hasFocus());
    fenster->BusyanzeigeVerbergen();
    fenster->KnoepfeZeigen();
    EXPECT_TRUE(fenster->CmdEnde->isVisible());
}

// Keys pressed while Alt+V rewrites the track do nothing: no fade over the half-written track,
// no recording, and one message only.
TEST_F(Fenstertest, TastenWaehrendEinerOperationTunNichts) {
    WavSchreiben(spuren + "Track001.wav", Sinus(44100 * 3, 2, 440, 8000));
    const auto erwartet = ordner.Pfad("erwartet.wav");
    fs::copy_file(spuren + "Track001.wav", erwartet);
    ASSERT_EQ(VolumenMaximieren(erwartet).status, Status::Fertig);
    Oeffnen();
    ListeWaehlen(0);
    int gedrueckt = 0;
    QTimer waehrend;
    waehrend.setInterval(0);
    QObject::connect(&waehrend, &QTimer::timeout, [&] {
        if (fenster->CmdMoment->isVisible() && gedrueckt == 0) {
            for (Qt::Key taste : {Qt::Key_D, Qt::Key_A, Qt::Key_T}) {
                QTest::keyClick(QApplication::focusWidget(), taste, Qt::AltModifier);
                ++gedrueckt;
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        }
    });
    waehrend.start();
    Dialogbediener dialoge({Bestaetigen});
    dialoge.Waehrend([&] {
        Taste(Qt::Key_V, Qt::AltModifier);
        // A button an access key reached is clicked when its press animation ends.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return gedrueckt == 3 && !fenster->CmdWeichesEnde->isDown() &&
                   !fenster->CmdRec->isDown() && !fenster->CmdTrackOpti->isDown();
        }));
    });
    waehrend.stop();
    EXPECT_EQ(gedrueckt, 3);
    EXPECT_EQ(dialoge.Anzahl(), 1);
    EXPECT_TRUE(fenster->isVisible());
    EXPECT_EQ(DateiLesen(spuren + "Track001.wav"), DateiLesen(erwartet));
    EXPECT_EQ(fenster->Aufnahme().Zustand(), Aufnahmezustand::Ruht);
    EXPECT_TRUE(fenster->CmdRecstop->isHidden());
    EXPECT_TRUE(fenster->CmdMoment->isHidden());
    // The operation is one step of the folder's history, named as the user will hear its undo.
    const auto verlauf = VerlaufLesen(spuren);
    ASSERT_EQ(verlauf.size(), 1u);
    EXPECT_EQ(verlauf[0].beschreibung, "Maximieren von Track001.wav");
}

// While lame runs on the worker the window answers: the screen reader reads "Moment bitte...",
// and the keys of a second conversion, of another operation or of undo start nothing.
TEST_F(Fenstertest, WaehrendDerArbeitLiestDerBildschirmleserUndNichtsZweitesStartet) {
    WavSchreiben(spuren + "Track001.wav", Sinus(44100, 2, 440, 8000));
    const std::string vorher = DateiLesen(spuren + "Track001.wav");
    // A step that Ctrl+Z would undo.
    Track("Track002.wav");
    ASSERT_TRUE(InDenPapierkorb(spuren + "Track002.wav"));
    // A coder that notes each start and, writing nothing, waits until the test lets it end.
    const fs::path laeufe = ordner.Pfad("laeufe");
    const fs::path frei = ordner.Pfad("frei");
    DateiSchreiben(ordner.Pfad("programm/lame"), "#!/bin/sh\necho lauf >> '" + laeufe.string() +
                                                     "'\nwhile [ ! -e '" + frei.string() +
                                                     "' ]; do sleep 0.02; done\n");
    fs::permissions(ordner.Pfad("programm/lame"), fs::perms::owner_all, fs::perm_options::add);
    Oeffnen();
    ListeWaehlen(0);
    QString vorgelesen;
    bool gedrueckt = false;
    QTimer waehrend;
    waehrend.setInterval(10);
    QObject::connect(&waehrend, &QTimer::timeout, [&] {
        if (gedrueckt || !fs::exists(laeufe)) {
            return;
        }
        // After the questions the window manager makes the window active again.
        if (!fenster->isActiveWindow()) {
            fenster->activateWindow();
            return;
        }
        gedrueckt = true;
        QWidget* fokus = QApplication::focusWidget();
        QAccessibleInterface* zugang = QAccessible::queryAccessibleInterface(fokus);
        vorgelesen = zugang ? zugang->text(QAccessible::Name) : QString();
        for (Qt::Key taste : {Qt::Key_K, Qt::Key_V}) {
            QTest::keyClick(QApplication::focusWidget(), taste, Qt::AltModifier);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
        DateiSchreiben(frei, "");
    });
    waehrend.start();
    Dialogbediener dialoge({Bestaetigen, Druecken(QMessageBox::No), Bestaetigen});
    dialoge.Waehrend([&] { Taste(Qt::Key_K, Qt::AltModifier); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return fenster->CmdMoment->isHidden(); }));
    // The buttons the refused access keys reached would be clicked after their animation.
    QTest::qWait(300);
    waehrend.stop();
    EXPECT_TRUE(gedrueckt);
    EXPECT_EQ(vorgelesen, "Moment bitte...");
    EXPECT_EQ(DateiLesen(laeufe), "lauf\n");
    EXPECT_EQ(dialoge.Anzahl(), 3);
    EXPECT_EQ(DateiLesen(spuren + "Track001.wav"), vorher);
    EXPECT_FALSE(fs::exists(spuren + "Track002.wav"));
}

// Alt+Ä opens the effects window for the selected track, Alt+M the mixer; Escape comes back to
// the track list with the program title.
TEST_F(Fenstertest, KlaengeUndMixerUeberZugriffstasten) {
    WavSchreiben(spuren + "Track001.wav", std::vector<std::int16_t>(1000, 5));
    Oeffnen();
    ListeWaehlen(0);
    const std::pair<Qt::Key, const char*> faelle[] = {{Qt::Key_Adiaeresis, "Klangfenster"},
                                                      {Qt::Key_M, "Mixer"}};
    for (const auto& [taste, titel] : faelle) {
        SCOPED_TRACE(titel);
        Dialogbediener bediener({[](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }});
        bediener.Waehrend([&] { Taste(taste, Qt::AltModifier); });
        ASSERT_EQ(bediener.Anzahl(), 1);
        EXPECT_EQ(bediener.Titel(0), titel);
        fenster->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(fenster.get()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return fenster->LstDateien->hasFocus(); }));
        EXPECT_EQ(fenster->windowTitle(), Programmtitel);
    }
}

// The editor may add block.wav, which is listed before the tracks: coming back, the list keeps
// the track that was edited selected, by its name.
TEST_F(Fenstertest, NachDemEditorBleibtDieBearbeiteteSpurGewaehlt) {
    Track("Track001.wav");
    Track("Track002.wav");
    Oeffnen();
    ListeWaehlen(1);
    Dialogbediener bediener({[&](QWidget* dialog) {
        WavSchreiben(spuren + "block.wav", std::vector<std::int16_t>(100, 5));
        QTest::keyClick(dialog, Qt::Key_Escape);
    }});
    bediener.Waehrend([&] { Taste(Qt::Key_B, Qt::AltModifier); });
    ASSERT_EQ(bediener.Anzahl(), 1);
    EXPECT_EQ(bediener.Titel(0), "Bearbeitung");
    ASSERT_EQ(fenster->LstDateien->count(), 3);
    ASSERT_TRUE(fenster->LstDateien->currentItem());
    EXPECT_TRUE(fenster->LstDateien->currentItem()->text().startsWith("Track002.wav * "));
    EXPECT_EQ(fenster->Zustand().aktuelleDatei, spuren + "Track002.wav");
}

// B and Z in the editor, pressed there, add block.wav and the parts t0000001.wav and
// t0000002.wav, all listed before the tracks: the list still selects the edited track.
TEST_F(Fenstertest, NachBUndZImEditorBleibtDieBearbeiteteSpurGewaehlt) {
    Track("Track001.wav");
    Track("Track002.wav", 44100 * 4 * 3);
    Oeffnen();
    ListeWaehlen(1);
    QStringList imEditor;
    Dialogbediener bediener({[&](QWidget* editor) {
        QTest::keyClick(editor, Qt::Key_F1); // the block from 0:00
        // The editor's own dialogs come while this one is answered: a bediener of their own.
        Dialogbediener innen({Antworten("2"), Druecken(QMessageBox::Ok), Antworten("1"),
                              Druecken(QMessageBox::Ok), Druecken(QMessageBox::Ok)});
        innen.Waehrend([&] {
            for (Qt::Key k : {Qt::Key_U, Qt::Key_B, Qt::Key_U, Qt::Key_M, Qt::Key_Z}) {
                // U to 0:02, B saves the block, U to 0:01, M a marker there, Z splits.
                QTest::keyClick(editor, k);
            }
        });
        imEditor = innen.Texte();
        QTest::keyClick(editor, Qt::Key_Escape);
    }});
    bediener.Waehrend([&] { Taste(Qt::Key_B, Qt::AltModifier); });
    ASSERT_EQ(bediener.Anzahl(), 1);
    EXPECT_EQ(bediener.Titel(0), "Bearbeitung");
    EXPECT_EQ(imEditor, (QStringList{"0:00 bis 0:03", "Der Block wurde gespeichert!",
                                     "0:00 bis 0:03", "Marke 1 gesetzt!",
                                     "Die Wave-Datei wurde in 2 einzelne Dateien zerlegt!"}));
    ASSERT_EQ(fenster->LstDateien->count(), 5);
    EXPECT_TRUE(fenster->LstDateien->item(2)->text().startsWith("t0000002.wav * "));
    ASSERT_TRUE(fenster->LstDateien->currentItem());
    EXPECT_TRUE(fenster->LstDateien->currentItem()->text().startsWith("Track002.wav * "));
    EXPECT_EQ(fenster->Zustand().aktuelleDatei, spuren + "Track002.wav");
}

TEST_F(Fenstertest, ListeMitEintraegenSummenUndNaechstemNamen) {
    Track("Track003.wav", 441000);
    Track("block.wav", 1764000);
    Oeffnen();
    EXPECT_EQ(fenster->ListenEintraege(),
              QStringList({"block.wav * 2MB    0:10  16Bit 44,1Khz Stereo",
                           "Track003.wav * 441KB    0:02  16Bit 44,1Khz Stereo"}));
    EXPECT_EQ(fenster->Label1->text(), "2,205088MB  0:12");
    EXPECT_EQ(fenster->LblDateiname->text(), "Track001.wav");
    EXPECT_EQ(fenster->Zustand().naechsterTrackpfad, spuren + "Track001.wav");
}

TEST_F(Fenstertest, EnterSpieltLeertasteSchaltetF9SpringtZurueck) {
    Track("Track001.wav");
    Track("Track002.wav");
    Oeffnen();
    ListeWaehlen(1);
    EXPECT_EQ(fenster->Zustand().aktuelleDatei, spuren + "Track002.wav");
    Taste(Qt::Key_Return);
    Taste(Qt::Key_Enter);
    EXPECT_EQ(protokoll, (std::vector<std::string>{"open " + spuren + "Track002.wav", "play 0",
                                                   "open " + spuren + "Track002.wav", "play 0"}));
    EXPECT_EQ(fenster->Wiedergabe().Zustand(), Wiedergabezustand::Spielt);
    protokoll.clear();
    Taste(Qt::Key_Space);
    EXPECT_EQ(fenster->Wiedergabe().Zustand(), Wiedergabezustand::Pausiert);
    Taste(Qt::Key_Space);
    Taste(Qt::Key_F9, Qt::ShiftModifier); // nothing
    Taste(Qt::Key_F9);
    EXPECT_EQ(protokoll, (std::vector<std::string>{"pause", "resume", "play -20000"}));
    EXPECT_EQ(fenster->Zustand().gemerkterListenindex, 1);

    // Space toggles only in the list.
    protokoll.clear();
    fenster->CmdKopfdaten->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fenster->CmdKopfdaten->hasFocus(); }));
    QTest::keyRelease(fenster->CmdKopfdaten, Qt::Key_Space);
    EXPECT_TRUE(protokoll.empty());
}

TEST_F(Fenstertest, LeertasteVorDemErstenAbspielenSpielt) {
    Track("Track001.wav");
    Oeffnen();
    ListeWaehlen(0);
    Taste(Qt::Key_Space);
    EXPECT_EQ(protokoll, (std::vector<std::string>{"open " + spuren + "Track001.wav", "play 0"}));
}

TEST_F(Fenstertest, LoeschenFragtUndUeberspringtDieNaechsteWiedergabe) {
    Track("Track001.wav");
    Track("Track002.wav");
    Track("Track003.wav");
    Oeffnen();
    ListeWaehlen(2);
    {
        Dialogbediener dialoge({Bestaetigen});
        dialoge.Waehrend([&] { Taste(Qt::Key_Delete); });
        EXPECT_EQ(dialoge.Anzahl(), 1);
        EXPECT_FALSE(dialoge.ZeitUeberschritten());
        EXPECT_EQ(dialoge.Titel(0), "Sicherheitsabfrage");
        EXPECT_EQ(dialoge.Text(0), "Soll Track003.wav gelöscht werden?");
    }
    Reaktivieren();
    EXPECT_FALSE(fs::exists(spuren + "Track003.wav"));
    EXPECT_EQ(fenster->ListenEintraege().size(), 2);
    EXPECT_EQ(fenster->LblDateiname->text(), "Track003.wav");
    EXPECT_EQ(fenster->LstDateien->currentRow(), 1);
    EXPECT_TRUE(fenster->LstDateien->hasFocus());
    EXPECT_TRUE(fenster->CmdEnde->isVisible());
    EXPECT_TRUE(fenster->Wiedergabe().Ueberspringen());

    // Space does nothing while the flag is set; the first Enter only clears it.
    Taste(Qt::Key_Space);
    Taste(Qt::Key_Return);
    EXPECT_TRUE(protokoll.empty());
    EXPECT_FALSE(fenster->Wiedergabe().Ueberspringen());
    Taste(Qt::Key_Return);
    EXPECT_EQ(protokoll, (std::vector<std::string>{"open " + spuren + "Track002.wav", "play 0"}));
}

// Ctrl+Z brings a deleted track back from the Trash, says so and selects it; Ctrl+Y deletes it
// again.
TEST_F(Fenstertest, StrgZHoltGeloeschtenTrackZurueckUndStrgYLoeschtIhnWieder) {
    Track("Track001.wav");
    Track("Track002.wav");
    Track("Track003.wav");
    Oeffnen();
    ListeWaehlen(2);
    {
        Dialogbediener dialoge({Bestaetigen});
        dialoge.Waehrend([&] { Taste(Qt::Key_Delete); });
    }
    Reaktivieren();
    ASSERT_FALSE(fs::exists(spuren + "Track003.wav"));
    ListeWaehlen(0);
    {
        Dialogbediener dialoge({Bestaetigen});
        dialoge.Waehrend([&] { Taste(Qt::Key_Z, Qt::ControlModifier); });
        ASSERT_EQ(dialoge.Anzahl(), 1);
        EXPECT_EQ(dialoge.Text(0), "Rückgängig: Löschen von Track003.wav");
    }
    Reaktivieren();
    EXPECT_TRUE(fs::exists(spuren + "Track003.wav"));
    EXPECT_EQ(fenster->ListenEintraege().size(), 3);
    EXPECT_EQ(fenster->LstDateien->currentRow(), 2);
    {
        Dialogbediener dialoge({Bestaetigen});
        dialoge.Waehrend([&] { Taste(Qt::Key_Y, Qt::ControlModifier); });
        ASSERT_EQ(dialoge.Anzahl(), 1);
        EXPECT_EQ(dialoge.Text(0), "Wiederholt: Löschen von Track003.wav");
    }
    EXPECT_FALSE(fs::exists(spuren + "Track003.wav"));
}

// Undo and redo are operations: they run on the worker (a lock the window's thread holds
// refuses them as any other operation's would), and what they say, done or refused, comes
// under the name of what was asked.
TEST_F(Fenstertest, StrgZUndStrgYLaufenAlsOperationUndSagenAuchDieAblehnung) {
    WavSchreiben(spuren + "Track001.wav", Sinus(44100, 2, 440, 8000));
    Oeffnen();
    ListeWaehlen(0);
    {
        Dialogbediener dialoge({Bestaetigen});
        dialoge.Waehrend([&] { Taste(Qt::Key_V, Qt::AltModifier); });
    }
    Reaktivieren();
    const std::string maximiert = DateiLesen(spuren + "Track001.wav");
    auto strg = [&](Qt::Key taste) {
        Dialogbediener dialoge({Bestaetigen});
        dialoge.Waehrend([&] {
            Reaktivieren();
            Taste(taste, Qt::ControlModifier);
        });
        EXPECT_EQ(dialoge.Anzahl(), 1);
        Reaktivieren();
        EXPECT_TRUE(QTest::qWaitFor([&] { return fenster->LstDateien->hasFocus(); }));
        EXPECT_TRUE(fenster->CmdMoment->isHidden());
        return dialoge.Anzahl() == 1 ? std::pair{dialoge.Titel(0), dialoge.Text(0)}
                                     : std::pair<QString, QString>{};
    };
    {
        // Another operation holds the track.
        Spursperre sperre(spuren + "Track001.wav");
        ASSERT_TRUE(sperre.Gehalten());
        EXPECT_EQ(strg(Qt::Key_Z), (std::pair<QString, QString>{"Rückgängig", GesperrtMeldung}));
        EXPECT_EQ(DateiLesen(spuren + "Track001.wav"), maximiert);
    }
    // Another program writes into the track in place: the step is not undone over it.
    {
        std::fstream datei(spuren + "Track001.wav",
                           std::ios::in | std::ios::out | std::ios::binary);
        datei.seekp(100);
        datei.write("anders", 6);
    }
    const std::string veraendert = DateiLesen(spuren + "Track001.wav");
    const auto [titel, text] = strg(Qt::Key_Z);
    EXPECT_EQ(titel, "Rückgängig");
    EXPECT_TRUE(text.contains("von einem anderen Programm verändert")) << text.toStdString();
    EXPECT_EQ(DateiLesen(spuren + "Track001.wav"), veraendert);
    EXPECT_EQ(strg(Qt::Key_Y).first, "Wiederholen");
    EXPECT_EQ(DateiLesen(spuren + "Track001.wav"), veraendert);
}

// A track the Trash cannot take stays, selected, and the user hears why.
TEST_F(Fenstertest, LoeschenOhnePapierkorbSagtEsUndBleibtStehen) {
    // Qt's refused move may leave its note in the working folder: kept inside the test's own.
    struct Arbeitsordner {
        fs::path vorher = fs::current_path();
        explicit Arbeitsordner(const fs::path& ordner) { fs::current_path(ordner); }
        ~Arbeitsordner() { fs::current_path(vorher); }
    } arbeitsordner(ordner.Wurzel());
    Umgebungswert daten("XDG_DATA_HOME", ordner.OrdnerText() + "daten");
    fs::create_directories(ordner.Pfad("daten"));
    DateiSchreiben(ordner.Pfad("daten/Trash"), "kein Ordner");
    Track("Track001.wav");
    Track("Track002.wav");
    Track("Track003.wav");
    Oeffnen();
    ListeWaehlen(1);
    Dialogbediener dialoge({Bestaetigen, Bestaetigen});
    dialoge.Waehrend([&] { Taste(Qt::Key_Delete); });
    ASSERT_EQ(dialoge.Anzahl(), 2);
    EXPECT_EQ(dialoge.Text(1), Q(PapierkorbFehlerMeldung("Track002.wav")));
    Reaktivieren();
    EXPECT_TRUE(fs::exists(spuren + "Track002.wav"));
    EXPECT_EQ(fenster->ListenEintraege().size(), 3);
    EXPECT_EQ(fenster->LstDateien->currentRow(), 1);
    EXPECT_EQ(fenster->Zustand().aktuelleDatei, spuren + "Track002.wav");
    EXPECT_TRUE(QTest::qWaitFor([&] { return fenster->LstDateien->hasFocus(); }));
    // Nothing happened, so there is nothing to undo.
    EXPECT_TRUE(VerlaufLesen(spuren).empty());
}

// Where the old state cannot be kept (a history folder that others may write is not used), a
// change is asked first: No changes nothing and the focus goes back to the list; Yes makes
// it without a step. Each operation's result is said as ever.
TEST_F(Fenstertest, AenderungOhneWegZurueckNurNachJa) {
    WavSchreiben(spuren + "Track001.wav", Sinus(44100, 2, 440, 8000));
    const std::string vorher = DateiLesen(spuren + "Track001.wav");
    fs::create_directory(spuren + VerlaufOrdnername);
    fs::permissions(spuren + VerlaufOrdnername, fs::perms::all);
    const QString frage =
        QString::fromUtf8(OhneRueckgaengigFrage) + "\n" + Q(VerlaufBereit(spuren).grund);
    Oeffnen();
    ListeWaehlen(0);
    {
        Dialogbediener dialoge({Druecken(QMessageBox::No)});
        dialoge.Waehrend([&] { Taste(Qt::Key_V, Qt::AltModifier); });
        ASSERT_EQ(dialoge.Anzahl(), 1);
        EXPECT_EQ(dialoge.Titel(0), "Sicherheitsabfrage");
        EXPECT_EQ(dialoge.Text(0), frage);
    }
    Reaktivieren();
    EXPECT_TRUE(QTest::qWaitFor([&] { return fenster->LstDateien->hasFocus(); }));
    EXPECT_EQ(DateiLesen(spuren + "Track001.wav"), vorher);
    {
        Dialogbediener dialoge({Druecken(QMessageBox::Yes), Bestaetigen});
        dialoge.Waehrend([&] { Taste(Qt::Key_V, Qt::AltModifier); });
        ASSERT_EQ(dialoge.Anzahl(), 2);
        EXPECT_EQ(dialoge.Text(0), frage);
        EXPECT_FALSE(dialoge.Text(1).contains("nicht verändert")) << dialoge.Text(1).toStdString();
    }
    EXPECT_NE(DateiLesen(spuren + "Track001.wav"), vorher);
    EXPECT_TRUE(VerlaufLesen(spuren).empty());
    // The Yes held only for that click: the next change is asked again.
    EXPECT_FALSE(VerlaufBereit(spuren).bereit);
}

// The MP3 the program writes and the MP3 window deletes are no steps of the history: Ctrl+Z
// afterwards undoes the change to the track before them.
TEST_F(Fenstertest, Mp3SchreibenUndLoeschenHaltenStrgZNichtAuf) {
    WavSchreiben(spuren + "Track001.wav", Sinus(44100, 2, 440, 8000));
    const std::string vorher = DateiLesen(spuren + "Track001.wav");
    Oeffnen();
    ListeWaehlen(0);
    {
        Dialogbediener dialoge({Bestaetigen});
        dialoge.Waehrend([&] { Taste(Qt::Key_V, Qt::AltModifier); });
    }
    Reaktivieren();
    ListeWaehlen(0);
    {
        // The quality as offered, one track, the result.
        Dialogbediener dialoge({Bestaetigen, Bestaetigen, Bestaetigen});
        dialoge.Waehrend([&] { Taste(Qt::Key_K, Qt::AltModifier); });
        ASSERT_EQ(dialoge.Anzahl(), 3);
    }
    ASSERT_TRUE(fs::exists(spuren + "Track001.mp3"));
    Reaktivieren();
    {
        Dialogbediener dialoge({[](QWidget* mp3) {
            // Alt+E deletes the MP3 after a question; it was the last one, so the window closes.
            Dialogbediener innen({Druecken(QMessageBox::Yes), Bestaetigen});
            innen.Waehrend([&] {
                mp3->activateWindow();
                ASSERT_TRUE(QTest::qWaitFor([&] {
                    QWidget* fokus = QApplication::focusWidget();
                    return mp3->isActiveWindow() && fokus && fokus->window() == mp3;
                }));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::AltModifier);
            });
            EXPECT_EQ(innen.Anzahl(), 2);
        }});
        dialoge.Waehrend([&] { Taste(Qt::Key_3, Qt::AltModifier); });
        ASSERT_EQ(dialoge.Anzahl(), 1);
    }
    ASSERT_FALSE(fs::exists(spuren + "Track001.mp3"));
    Reaktivieren();
    {
        Dialogbediener dialoge({Bestaetigen});
        dialoge.Waehrend([&] { Taste(Qt::Key_Z, Qt::ControlModifier); });
        ASSERT_EQ(dialoge.Anzahl(), 1);
        EXPECT_EQ(dialoge.Text(0), "Rückgängig: Maximieren von Track001.wav");
    }
    EXPECT_EQ(DateiLesen(spuren + "Track001.wav"), vorher);
}

TEST_F(Fenstertest, LoeschenVerneintRueckt) {
    Track("Track001.wav");
    Track("Track002.wav");
    Oeffnen();
    ListeWaehlen(1);
    {
        Dialogbediener dialoge({Druecken(QMessageBox::No)});
        dialoge.Waehrend([&] { Taste(Qt::Key_Delete, Qt::ShiftModifier); });
        EXPECT_EQ(dialoge.Anzahl(), 1);
    }
    Reaktivieren();
    EXPECT_TRUE(fs::exists(spuren + "Track002.wav"));
    EXPECT_EQ(fenster->LstDateien->currentRow(), 0);
    // On the first entry, No and Yes keep the first entry selected: the list never stands on
    // nothing, and Delete asks about a file that exists.
    {
        Dialogbediener dialoge({Druecken(QMessageBox::No)});
        dialoge.Waehrend([&] { Taste(Qt::Key_Delete); });
        EXPECT_EQ(dialoge.Anzahl(), 1);
    }
    Reaktivieren();
    EXPECT_EQ(fenster->LstDateien->currentRow(), 0);
    EXPECT_EQ(fenster->LstDateien->selectedItems().size(), 1);
    EXPECT_EQ(fenster->Zustand().aktuelleDatei, spuren + "Track001.wav");
    {
        Dialogbediener dialoge({Druecken(QMessageBox::Yes)});
        dialoge.Waehrend([&] { Taste(Qt::Key_Delete); });
        EXPECT_EQ(dialoge.Text(0), "Soll Track001.wav gelöscht werden?");
    }
    Reaktivieren();
    EXPECT_EQ(fenster->LstDateien->currentRow(), 0);
    EXPECT_EQ(fenster->Zustand().aktuelleDatei, spuren + "Track002.wav");
    EXPECT_TRUE(fenster->LstDateien->hasFocus());
}

TEST_F(Fenstertest, LetztenTrackLoeschenLeertDieListe) {
    Track("Track004.wav");
    Oeffnen();
    ListeWaehlen(0);
    Dialogbediener dialoge({Bestaetigen});
    // The access key clicks a little later; the helper waits for the question.
    dialoge.Waehrend([&] { Taste(Qt::Key_L, Qt::AltModifier); });
    ASSERT_EQ(dialoge.Anzahl(), 1);
    Reaktivieren();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fenster->CmdRec->hasFocus(); }));
    EXPECT_EQ(fenster->ListenEintraege().size(), 0);
    EXPECT_EQ(fenster->LblDateiname->text(), "Track001.wav");
    EXPECT_EQ(fenster->Label1->text(), "0Mb 0:00");
    EXPECT_TRUE(fenster->Zustand().aktuelleDatei.empty());
}

TEST_F(Fenstertest, KopierenInOrdnerUnterNamenUndFehler) {
    Track("Track001.wav", 1000);
    fs::create_directories(ordner.Pfad("ziel"));
    Oeffnen();
    ListeWaehlen(0);
    {
        Dialogbediener dialoge({Antworten(QString::fromStdString(ordner.OrdnerText() + "ziel/"))});
        dialoge.Waehrend([&] { Taste(Qt::Key_C, Qt::AltModifier); });
        ASSERT_EQ(dialoge.Anzahl(), 1);
        EXPECT_EQ(dialoge.Titel(0), "Datei wohin kopieren?");
        EXPECT_EQ(dialoge.Text(0), QString::fromStdString(spuren));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(ordner.Pfad("ziel/Track001.wav")); }));
    Reaktivieren();
    EXPECT_EQ(DateiLesen(ordner.Pfad("ziel/Track001.wav")), DateiLesen(spuren + "Track001.wav"));

    // A name in the track folder: listed at once.
    ListeWaehlen(0);
    {
        Dialogbediener dialoge({Antworten("Kopie.wav")});
        dialoge.Waehrend([&] { fenster->CmdCopy->click(); });
        EXPECT_EQ(dialoge.Anzahl(), 1);
    }
    EXPECT_EQ(fenster->ListenEintraege().size(), 2);
    Reaktivieren();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fenster->LstDateien->hasFocus(); }));
    // The copy is selected, so that the list names it.
    EXPECT_EQ(fenster->Zustand().aktuelleDatei, spuren + "Kopie.wav");
    // The Enter that confirmed the input box is swallowed; the next one plays.
    EXPECT_TRUE(fenster->Zustand().tastenSchlucken);
    Taste(Qt::Key_Return);
    EXPECT_TRUE(protokoll.empty());
    Taste(Qt::Key_Return);
    EXPECT_EQ(protokoll.size(), 2u);

    // A folder that does not exist.
    int meldungen = 0;
    Dialogbediener dialoge({Antworten(QString::fromStdString(ordner.OrdnerText() + "fehlt/x.wav")),
                            [&](QWidget* dialog) {
                                ++meldungen;
                                Bestaetigen(dialog);
                            }});
    dialoge.Waehrend([&] { fenster->CmdCopy->click(); });
    EXPECT_EQ(dialoge.Text(1), "Allgemeiner Kopierfehler!");
    EXPECT_EQ(meldungen, 1);
    EXPECT_TRUE(fenster->CmdMoment->isHidden());
}

TEST_F(Fenstertest, UmbenennenLeerVorhandenUndGelungen) {
    Track("Track001.wav");
    Track("Track002.wav", 1000);
    Oeffnen();
    ListeWaehlen(0);
    {
        Dialogbediener dialoge({Antworten("  "), Bestaetigen});
        dialoge.Waehrend([&] { fenster->CmdUmbenennen->click(); });
        EXPECT_EQ(dialoge.Titel(0), "Umbenennen");
        EXPECT_EQ(dialoge.Text(0), "Track001.wav");
        EXPECT_EQ(dialoge.Titel(1), "Information");
        EXPECT_EQ(dialoge.Text(1), "Die Datei kann nicht umbenannt werden.");
    }
    Reaktivieren();
    ListeWaehlen(0);
    {
        // An existing name: nothing changes, no message.
        Dialogbediener dialoge({Antworten("Track002.wav")});
        dialoge.Waehrend([&] { fenster->CmdUmbenennen->click(); });
        EXPECT_EQ(dialoge.Anzahl(), 1);
        EXPECT_EQ(fs::file_size(spuren + "Track002.wav"), 1044u);
        EXPECT_EQ(fs::file_size(spuren + "Track001.wav"), 44u + 44100 * 4);
    }
    {
        Dialogbediener dialoge({Antworten(" Anfang.wav ")});
        dialoge.Waehrend([&] { fenster->CmdUmbenennen->click(); });
        EXPECT_EQ(dialoge.Anzahl(), 1);
    }
    EXPECT_TRUE(fs::exists(spuren + "Anfang.wav"));
    EXPECT_FALSE(fs::exists(spuren + "Track001.wav"));
    // The renamed file is selected under its new name: the list says it, and the next
    // operation finds it.
    ASSERT_TRUE(fenster->LstDateien->currentItem());
    EXPECT_TRUE(fenster->LstDateien->currentItem()->text().startsWith("Anfang.wav * "));
    EXPECT_EQ(fenster->Zustand().aktuelleDatei, spuren + "Anfang.wav");
    EXPECT_EQ(fenster->LblDateiname->text(), "Track001.wav");
    EXPECT_TRUE(fenster->Zustand().tastenSchlucken);
}

TEST_F(Fenstertest, ShiftF4ZeigtDieKopfdaten) {
    Track("Track001.wav");
    Oeffnen();
    ListeWaehlen(0);
    Dialogbediener dialoge({Bestaetigen});
    dialoge.Waehrend([&] { Taste(Qt::Key_F4, Qt::ShiftModifier); });
    EXPECT_TRUE(dialoge.Text(0).startsWith("Bits: 16\nSwaveName: WAVE"));
}

TEST_F(Fenstertest, KommandozeilendateiWirdGewaehltUndGespielt) {
    Track("Track001.wav");
    Track("Track002.wav");
    Oeffnen({spuren + "TRACK002.WAV"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return protokoll.size() == 2; }));
    EXPECT_EQ(protokoll[0], "open " + spuren + "Track002.wav");
    EXPECT_TRUE(fenster->LstDateien->hasFocus());
    EXPECT_TRUE(fenster->Zustand().kommandozeilendatei.empty());
    // It is heard: nothing stops it once it plays.
    QCoreApplication::processEvents();
    ASSERT_FALSE(alleBefehle.empty());
    EXPECT_EQ(alleBefehle.back(), "play 0");
    EXPECT_EQ(fenster->Wiedergabe().Zustand(), Wiedergabezustand::Spielt);
}

// The Enter that closed a message box is released in the main window: it must not play.
TEST_F(Fenstertest, EnterDasEineMeldungSchlossSpieltNicht) {
    Track("Track001.wav");
    Oeffnen();
    ListeWaehlen(0);
    Dialogbediener dialoge({[](QWidget* dialog) { QTest::keyPress(dialog, Qt::Key_Return); }});
    dialoge.Waehrend([&] { Taste(Qt::Key_F4, Qt::ShiftModifier); });
    ASSERT_EQ(dialoge.Anzahl(), 1);
    Reaktivieren();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fenster->LstDateien->hasFocus(); }));
    QTest::keyRelease(fenster->LstDateien, Qt::Key_Return);
    EXPECT_TRUE(protokoll.empty());
    Taste(Qt::Key_Return); // a whole key press in the list still plays
    EXPECT_EQ(protokoll.size(), 2u);
}

// A question after an access key: the focus moves once, to the list, before the buttons are
// hidden, never through the hidden buttons (the screen reader would drop the question).
TEST_F(Fenstertest, FrageNachZugriffstasteOhneFokuslaufDurchDieKnoepfe) {
    Track("Track001.wav");
    Track("Track002.wav");
    Oeffnen();
    ASSERT_TRUE(fenster->CmdRec->hasFocus());
    int knopffokus = 0;
    struct Zaehler : QObject {
        int& zahl;
        QList<QPushButton*> ausser;
        Zaehler(int& z, QList<QPushButton*> a) : zahl(z), ausser(std::move(a)) {}
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::FocusIn && qobject_cast<QPushButton*>(o) &&
                !ausser.contains(static_cast<QPushButton*>(o))) {
                ++zahl;
            }
            return false;
        }
    } zaehler(knopffokus, {fenster->CmdRec, fenster->CmdTrackOpti});
    for (auto* knopf : fenster->findChildren<QPushButton*>()) {
        knopf->installEventFilter(&zaehler);
    }
    QWidget* fokusBeiFrage = nullptr;
    Dialogbediener dialoge({[&](QWidget* dialog) {
        fokusBeiFrage = fenster->focusWidget();
        Druecken(QMessageBox::No)(dialog);
    }});
    dialoge.Waehrend([&] { Taste(Qt::Key_T, Qt::AltModifier); });
    ASSERT_EQ(dialoge.Anzahl(), 1);
    EXPECT_EQ(fokusBeiFrage, fenster->LstDateien);
    EXPECT_EQ(knopffokus, 0);
    // Answered No, the focus stays in the list, not on "Aufnehmen".
    Reaktivieren();
    EXPECT_TRUE(fenster->LstDateien->hasFocus());
    EXPECT_FALSE(fenster->LstDateien->selectedItems().isEmpty());
}

// However the options close, the list keeps the selected track and says it.
TEST_F(Fenstertest, NachDenOptionenBleibtDerEintragGewaehlt) {
    Track("Track001.wav");
    Track("Track002.wav");
    Oeffnen();
    ListeWaehlen(1);
    Dialogbediener dialoge({[](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }});
    dialoge.Waehrend([&] { Taste(Qt::Key_O, Qt::AltModifier); });
    ASSERT_EQ(dialoge.Anzahl(), 1);
    Reaktivieren();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fenster->LstDateien->hasFocus(); }));
    EXPECT_EQ(fenster->LstDateien->currentRow(), 1);
    EXPECT_EQ(fenster->LstDateien->selectedItems().size(), 1);
    EXPECT_EQ(fenster->Zustand().aktuelleDatei, spuren + "Track002.wav");
}

// Started with an MP3 file: the MP3 window opens with that file selected and playing.
TEST_F(Fenstertest, KommandozeilenMp3OeffnetDasMp3Fenster) {
    Track("Track001.wav");
    WavSchreiben(spuren + "Lied.wav", Sinus(4410, 2, 440, 8000));
    ASSERT_EQ(StartenUndWarten({"lame", "--quiet", spuren + "Lied.wav", spuren + "Lied.mp3"}), 0);
    fs::remove(spuren + "Lied.wav");
    std::string geraet;
    Dialogbediener dialoge({[&](QWidget* dialog) {
        auto* mp3 = qobject_cast<MP3Fenster*>(dialog);
        ASSERT_NE(mp3, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !mp3->Wiedergabe().Geraet().empty(); }));
        geraet = mp3->Wiedergabe().Geraet();
        mp3->reject();
    }});
    // As Oeffnen, but the window's first focus opens the MP3 window before it is active.
    fs::create_directories(ordner.Pfad("konfig/sonabel"));
    DateiSchreiben(ordner.Pfad("konfig/sonabel/sonabel.dat"), spuren + " , 13 , 100 , 0 , 1");
    fenster = std::make_unique<form1>();
    ASSERT_TRUE(fenster->Starten(Vorgaben({spuren + "LIED.MP3"})));
    dialoge.Waehrend([&] {
        fenster->show();
        fenster->activateWindow();
    });
    EXPECT_EQ(geraet, "\"" + spuren + "Lied.mp3\"");
    EXPECT_TRUE(fenster->Zustand().kommandozeilendatei.empty());
    EXPECT_EQ(fenster->windowTitle(), Programmtitel);
}

namespace {
// Qt's accessibility is off offscreen; the platform's switch turns it on in this process.
void Barrierefreiheit(bool an) {
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(an);
}
std::vector<std::pair<QObject*, int>> fokusmeldungen;
void FokusMerken(QAccessibleEvent* ereignis) {
    if (ereignis->type() == QAccessible::Focus) {
        fokusmeldungen.emplace_back(ereignis->object(), ereignis->child());
    }
}
} // namespace

TEST_F(Fenstertest, BildschirmleserHoertNamenUndDenAktuellenEintrag) {
    Track("Track001.wav");
    Track("Track002.wav");
    Oeffnen();
    Barrierefreiheit(true);
    ASSERT_TRUE(QAccessible::isActive());
    auto alterHandler = QAccessible::installUpdateHandler(FokusMerken);
    for (QPushButton* knopf : fenster->findChildren<QPushButton*>()) {
        QAccessibleInterface* schnittstelle = QAccessible::queryAccessibleInterface(knopf);
        ASSERT_TRUE(schnittstelle);
        EXPECT_EQ(schnittstelle->text(QAccessible::Name), QString(knopf->text()).remove('&'));
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(fenster->LstDateien)->text(QAccessible::Name),
              "Aufnahmen");

    ListeWaehlen(1);
    fenster->CmdRec->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fenster->CmdRec->hasFocus(); }));
    fokusmeldungen.clear();
    Taste(Qt::Key_1, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return !fokusmeldungen.empty() && fokusmeldungen.back().first == fenster->LstDateien &&
               fokusmeldungen.back().second == 1;
    }));
    QAccessible::installUpdateHandler(alterHandler);
    Barrierefreiheit(false);
}

TEST_F(Fenstertest, HilfeUeberZugriffstasteBehaeltDenFokusindexDerListe) {
    Track("Track001.wav");
    Oeffnen();
    ListeWaehlen(0);
    Taste(Qt::Key_Down);
    EXPECT_EQ(fenster->Fokusindex(), 25);
    // The access key moves the focus to the help button; the index stays the list's, the help
    // tells about the list from its first line on, and the list gets the focus back.
    QString gezeigt;
    Dialogbediener hilfe({[&](QWidget* modal) {
        if (auto* text = modal->findChild<QPlainTextEdit*>("TxtHlp")) {
            gezeigt = text->toPlainText();
        }
        QTest::keyClick(modal, Qt::Key_Escape);
    }});
    hilfe.Waehrend([&] { Taste(Qt::Key_H, Qt::AltModifier); });
    EXPECT_EQ(hilfe.Anzahl(), 1);
    EXPECT_TRUE(gezeigt.startsWith("Listenfeld\n")) << gezeigt.toStdString();
    Reaktivieren();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fenster->LstDateien->hasFocus(); }));
    EXPECT_EQ(fenster->Fokusindex(), 25);
    fenster->CmdOptionen->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(fenster->Fokusindex(), 4);
}

TEST_F(Fenstertest, EinstellungenWederSchreibbarNochLesbarBeendenDenStart) {
    // The configuration folder is a plain file: not even a privileged user can write into it.
    DateiSchreiben(ordner.Pfad("konfig"), "");
    Startvorgaben vorgaben = Vorgaben();
    vorgaben.konfigurationsordner = ordner.OrdnerText() + "konfig/";
    fenster = std::make_unique<form1>();
    Dialogbediener dialoge({Bestaetigen});
    dialoge.Waehrend([&] { EXPECT_FALSE(fenster->Starten(vorgaben)); });
    EXPECT_FALSE(dialoge.ZeitUeberschritten());
    EXPECT_EQ(dialoge.Titel(0), "Fehlermeldung");
    EXPECT_TRUE(dialoge.Text(0).contains("kann weder geschrieben noch gelesen werden"));
    EXPECT_TRUE(dialoge.Text(0).endsWith("Sonabel muss daher beendet werden."));
    EXPECT_FALSE(fs::exists(ordner.Pfad("sonabel/warten.mp3")));
}
