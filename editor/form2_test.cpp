// The editor window driven by keys offscreen: every key of its key map once, the refusals of
// its operations, the file choice, and its opening from the main window.
#include "core/verlauf.h"
#include "editor/dateiwahl.h"
#include "editor/form2.h"
#include "fenster/hauptfenster.h"
#include "lautheit/lautheit.h"
#include "sitzung/trackliste.h"
#include "tests/dialoge.h"
#include "tests/editor_testhilfen.h"
#include "tests/fixtures.h"
#include "tests/wavmuster.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <set>

namespace sonabel {
namespace {

namespace fs = std::filesystem;

// Returns the bytes after the fixed 44-byte header, which are the sample data of a file written
// with that header. At 16-bit stereo and 44100 Hz, one second is 176400 bytes (44100 × 2 × 2);
// this is the unit of every offset below. substr throws std::out_of_range on a file shorter than
// 44 bytes.
std::string Daten(const fs::path& pfad) {
    return DateiLesen(pfad).substr(44);
}

// One editor on a 10 s track of 16-bit stereo, shown and active.
struct Aufbau {
    // Members are built in declaration order: the folder first, then the main window and player
    // that use it, and the track path taken from the folder.
    TestOrdner ordner;
    FalschesHauptfenster fenster{ordner};
    FalscherSpieler spieler;
    // Declared after fenster and spieler, which its constructor receives, so it is destroyed
    // before them.
    std::unique_ptr<Form2> form;
    fs::path spur = ordner.Pfad("Track001.wav");

    // 441000 frames at 44100 Hz make the 10 s track. Callers can pass other samples, as the
    // loudness test does.
    explicit Aufbau(const std::vector<std::int16_t>& samples = Sinus(441000, 2, 440.0, 12000)) {
        // The file is written and chosen in the main window before the form is built, because the
        // form opens the session's current file in its constructor.
        WavSchreiben(spur, samples);
        fenster.Waehlen("Track001.wav");
        form = std::make_unique<Form2>(fenster, spieler);
        form->show();
        // Waiting for activation lets key clicks reach a live window. The focus on CmdWiedergabe
        // gives every key a target inside the form.
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        form->CmdWiedergabe->setFocus();
    }
    // A key as the user presses it, on the control that has the focus; the messages and input
    // boxes it opens are answered in turn.
    Dialogbediener Taste(Qt::Key taste, std::vector<Dialogbediener::Handler> antworten = {},
                         Qt::KeyboardModifiers umschalter = Qt::NoModifier) {
        // The handlers answer, in order, each message or input box that opens while the key is
        // processed. Texte() afterwards lists what those boxes said.
        Dialogbediener bediener(std::move(antworten));
        bediener.Waehrend([&] {
            // The key goes wherever the focus is, as a real key press would, and falls back to the
            // form when nothing has the focus.
            QWidget* ziel = QApplication::focusWidget() ? QApplication::focusWidget() : form.get();
            QTest::keyClick(ziel, taste, umschalter);
        });
        // A dialog took the activation, so the form is activated again for the next key. This is
        // skipped when the key closed the form (Escape), since waiting for a hidden window would
        // fail.
        if (form->isVisible()) {
            form->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        }
        return bediener;
    }
    void Bei(std::int64_t ms, Qt::Key taste) {
        // The test player reports this position when the editor asks, so the key acts at `ms`.
        spieler.position = ms;
        Taste(taste);
    }
    // Plays and pauses at `ms`.
    void Pausieren(std::int64_t ms) {
        // W starts playback with "play 0", and P at `ms` pauses there. As the P case shows, this
        // pause also sets the insertion point and the block end to `ms`.
        Taste(Qt::Key_W);
        Bei(ms, Qt::Key_P);
    }
    void Markieren(std::int64_t von, std::int64_t bis) {
        // F1 takes the player position as the block start and F5 as the block end. F5 also sends
        // "stop".
        Bei(von, Qt::Key_F1);
        Bei(bis, Qt::Key_F5);
    }
};

// A factory rather than one handler, so each case list gets its own handler that presses the Ok
// button of a message box.
auto Ok = [] { return Druecken(QMessageBox::Ok); };

TEST(Form2, OeffnetMitAllenKnoepfenUndDerStatuszeile) {
    Aufbau a;
    auto& f = *a.form;
    EXPECT_EQ(f.windowTitle(), "Bearbeitung");
    // While the editor is open the main window's title is empty. The Escape case checks that it
    // returns as Programmtitel.
    EXPECT_EQ(a.fenster.Fenster()->windowTitle(), "");
    EXPECT_EQ(f.LblDateiname->text().toStdString(), "aktuelle Datei: " + a.spur.string());
    // The status line names the format the reader finds, as the track list does.
    EXPECT_EQ(f.LblStatus->text(), "Dauer: 0:10  16Bit 44,1Khz Stereo  Position:");
    // The status text doubles as the accessible name of the position field, so duration and format
    // are announced together with the position.
    EXPECT_EQ(f.TxtStatus->text(), "0:00");
    EXPECT_EQ(f.TxtStatus->accessibleName(), "Dauer: 0:10  16Bit 44,1Khz Stereo  Position:");
    // Opening only opens the file in the player: nothing is played or sought.
    EXPECT_EQ(a.spieler.befehle, (std::vector<std::string>{"open Track001.wav"}));
    const std::pair<QPushButton*, const char*> knoepfe[] = {
        {f.CmdBlockAnfang, "F1 = Blockanfang"},
        {f.CmdBlockEnde, "F5 = BlockEnde"},
        {f.CmdBlockLoeschen, "&lösche Block"},
        {f.CmdStilleRein, "&Stille/Sek."},
        {f.CmdBlockAnfangRueck, "F2 = Anfang zurück"},
        {f.CmdBlockAnfangVor, "F3 = Anfang vor"},
        {f.CmdBlockEndeRueck, "F6 = Ende zurück"},
        {f.CmdBlockEndeVor, "F7 = Ende vor"},
        {f.CmdSchnellReview, "F9 = schnell rev"},
        {f.CmdlangsamReview, "F10 = langsam rev"},
        {f.CmdLangsamCue, "F11 = langsam Cue"},
        {f.CmdSchnellCue, "F12 = schnell cue"},
        {f.CmdBlockAnhoeren, "F4 = Block anhören"},
        {f.CmdDateiAnfang, "a = Zum Datei&anfang "},
        {f.CmdDateiEnde, "e = zum Dat&eiEnde"},
        {f.CmdAbbruch, "ESC = abbrechen"},
        {f.CmdWiedergabe, "w = &Wiedergabe "},
        {f.CmdPause, "p = &Pausenfunktion"},
        {f.CmdResume, "r = Resumefunktion"},
        {f.CmdOhneBlockvorhoeren, "F8 = v&orhören"},
        {f.CmdBlockSpeichern, "b = &Block Speichern"},
        {f.CmdBlockEinfuegen, "Date&i einfügen"},
        {f.CmdBlockNiveau, "Block&Niveau"},
        {f.CmdBlockaustauschen, "Block&tausch"},
        {f.CmdKnack, "Entkna&cken"},
        {f.CmdHilfe, "&Hilfe"},
        {f.CmdZeitsprung, "Zeitspr&ung"},
        {f.CmdMarkeSetzen, "&Markieren"},
        {f.CmdZerlegen, "&Zerlegen"},
        {f.CmdGehzuMarke, "&Gehe zur Marke"},
        {f.CmdBlockLautheit, "k = Bloc&k-Lautheit"},
        {f.CmdMoment, "Moment bitte."}};
    // Compared as UTF-8 because several labels hold umlauts. '&' marks the Alt mnemonic, and
    // trailing spaces count.
    for (auto [knopf, text] : knoepfe) {
        EXPECT_EQ(knopf->text(), QString::fromUtf8(text));
    }
    // Resume shows only while paused, and Moment only while a byte operation runs.
    EXPECT_FALSE(f.CmdResume->isVisible());
    EXPECT_FALSE(f.CmdMoment->isVisible());
    EXPECT_EQ(f.TimerStatus->interval(), 500);
    // The status timer runs only during playback: W and R start it, P stops it.
    EXPECT_FALSE(f.TimerStatus->isActive());
    EXPECT_EQ(f.TimerVh->interval(), 900);
    // Unlike the two other timers, Timer1 is already running at opening.
    EXPECT_TRUE(f.Timer1->isActive());
    // The focus gives each button its help topic.
    f.CmdKnack->setFocus();
    // Setting the focus alone updates the main window's help topic; no key press is needed.
    EXPECT_EQ(a.fenster.Zustand().hilfethema, "*$$*Entknacken");
    f.CmdZeitsprung->setFocus();
    EXPECT_EQ(a.fenster.Zustand().hilfethema, "*$$*Finde Sound");
    f.CmdBlockLautheit->setFocus();
    EXPECT_EQ(a.fenster.Zustand().hilfethema, "*$$*Blocklautheit");
}

// Every key of the key map once: what the player is told, what the user is told, what the
// editor holds afterwards. W = 100, the track is 10 s long.
TEST(Form2, JedeTasteDerTastenbelegung) {
    // One case per key. `befehle` holds only what the key itself sends, because the loop clears
    // the log after `vorher`. The block keys move a mark by 1 s and stop at the edges: F2 from a
    // start at 50 gives 1, F3 from 3000 gives 4000, F6 plays from 4000 for an end at 5000, and F7
    // from an end at 9500 stops at 10000.
    struct Fall {
        const char* name;
        std::function<void(Aufbau&)> vorher;
        Qt::Key taste;
        std::vector<Dialogbediener::Handler> antworten;
        std::vector<std::string> befehle; // after `vorher`
        QStringList meldungen;
        std::function<void(Aufbau&)> pruefen;
    };
    // Setup or check that does nothing, for keys that need no state before or no check after.
    auto nichts = [](Aufbau&) {};
    // The jump keys move from the player position. PageUp and F9 go back 50 s (60000 → 10000,
    // 52000 → 2000), and F10 goes back 10 s (30000 → 20000). F11 goes forward 10 s, while PageDown
    // and F12 go forward 50 s (0 → 50000, 1000 → 51000). End and E play the last 700 ms (10000 −
    // 700 = 9300). Home and A play the first 700 ms, seek back to 0 and set the block end to 700.
    const Fall faelle[] = {
        {"Backspace ohne Block",
         nichts,
         Qt::Key_Backspace,
         {Ok()},
         {},
         {"kein Block zum löschen markiert"},
         nichts},
        {"Entf löscht den Block",
         [](Aufbau& a) { a.Markieren(1000, 3000); },
         Qt::Key_Delete,
         {Ok()},
         {"stop", "close", "open Track001.wav"},
         {"Der Block wurde gelöscht!"},
         [](Aufbau& a) {
             // Deleting the block from 1000 to 3000 takes 2 s out of 10 s, leaving 44 + 8 × 176400
             // bytes.
             EXPECT_EQ(fs::file_size(a.spur), 44u + 8 * 176400);
             // Both marks return to 0 after the deletion, so the next edit needs a new block.
             EXPECT_EQ(a.form->Steuerung().Blockanfang(), 0);
             EXPECT_EQ(a.form->Steuerung().Blockende(), 0);
             // After the edit the focus sits on Resume. On failure, the streamed object name shows
             // where the focus went instead.
             EXPECT_TRUE(a.form->CmdResume->hasFocus())
                 << (QApplication::focusWidget()
                         ? QApplication::focusWidget()->objectName().toStdString()
                         : "-");
         }},
        {"L löscht wie block-loeschen",
         [](Aufbau& a) {
             // The reference is a byte copy of the track with BlockLoeschen applied directly over
             // 1234..5678 ms; L must produce the same file.
             WavSchreiben(a.ordner.Pfad("vergleich.wav"), WavSamplesLesen(a.spur));
             BlockLoeschen(a.ordner.Pfad("vergleich.wav"), 1234, 5678);
             a.Markieren(1234, 5678);
         },
         Qt::Key_L,
         {Ok()},
         {"stop", "close", "open Track001.wav"},
         {"Der Block wurde gelöscht!"},
         [](Aufbau& a) {
             EXPECT_EQ(DateiLesen(a.spur), DateiLesen(a.ordner.Pfad("vergleich.wav")));
         }},
        {"Leertaste setzt fort",
         [](Aufbau& a) { a.Pausieren(4000); },
         Qt::Key_Space,
         {},
         {"play 4000"},
         {},
         [](Aufbau& a) { EXPECT_TRUE(a.form->CmdPause->isVisible()); }},
        {"Bild auf",
         [](Aufbau& a) { a.spieler.position = 60000; },
         Qt::Key_PageUp,
         {},
         {"play 10000"},
         {},
         nichts},
        {"F9",
         [](Aufbau& a) { a.spieler.position = 52000; },
         Qt::Key_F9,
         {},
         {"play 2000"},
         {},
         nichts},
        {"Bild ab",
         [](Aufbau& a) { a.spieler.position = 1000; },
         Qt::Key_PageDown,
         {},
         {"play 51000"},
         {},
         nichts},
        {"F12", nichts, Qt::Key_F12, {}, {"play 50000"}, {}, nichts},
        {"Ende", nichts, Qt::Key_End, {}, {"play 9300"}, {}, nichts},
        {"E", nichts, Qt::Key_E, {}, {"play 9300"}, {}, nichts},
        {"Pos1",
         nichts,
         Qt::Key_Home,
         {},
         {"stop", "play 0 to 700 wait", "seek 0"},
         {},
         [](Aufbau& a) { EXPECT_EQ(a.form->Steuerung().Blockende(), 700); }},
        {"A", nichts, Qt::Key_A, {}, {"stop", "play 0 to 700 wait", "seek 0"}, {}, nichts},
        {"B speichert den Block",
         [](Aufbau& a) { a.Markieren(1000, 2000); },
         Qt::Key_B,
         {Ok()},
         {},
         {"Der Block wurde gespeichert!"},
         [](Aufbau& a) {
             // The block from 1000 to 2000 is one second starting one second in: 176400 data bytes
             // from byte 176400 must equal block.wav's data.
             EXPECT_EQ(Daten(a.ordner.Pfad("block.wav")), Daten(a.spur).substr(176400, 176400));
         }},
        {"C entknackt",
         [](Aufbau& a) { a.Markieren(1000, 1100); },
         Qt::Key_C,
         {},
         {"stop", "close", "open Track001.wav"},
         {},
         [](Aufbau& a) {
             // C covers the marked spot with the audio just before it. The 32000 bytes (8000
             // stereo frames) from 1 s on equal the 32000 bytes ending at 1 s.
             const std::string d = Daten(a.spur);
             EXPECT_EQ(d.substr(176400, 32000), d.substr(176400 - 32000, 32000));
         }},
        {"G geht zur Marke",
         [](Aufbau& a) {
             // One marker at 3000. With a single marker, the input box's text is just "1".
             a.Pausieren(3000);
             a.Taste(Qt::Key_M, {Ok()});
         },
         Qt::Key_G,
         {Antworten("1")},
         {"stop", "play 3000"},
         {"1"},
         [](Aufbau& a) {
             // Going to a marker stops playback, plays from the marker and sets the block end
             // there. TimerVh is running, so the short preview will end on its own.
             EXPECT_EQ(a.form->Steuerung().Blockende(), 3000);
             EXPECT_TRUE(a.form->TimerVh->isActive());
         }},
        {"I ohne Einfügepunkt",
         nichts,
         Qt::Key_I,
         {Ok()},
         {"stop"},
         {"Der nötige Einfügepunkt ist nicht gesetzt. \nNutzen Sie hierfür bitte die "
          "Pausenfunktion"},
         nichts},
        {"M setzt eine Marke",
         [](Aufbau& a) { a.Pausieren(2500); },
         Qt::Key_M,
         {Ok()},
         {},
         {"Marke 1 gesetzt!"},
         [](Aufbau& a) {
             // Marker 1 is the pause position.
             EXPECT_EQ(a.form->Steuerung().Marken().Marken(), (std::vector<std::int64_t>{2500}));
         }},
        {"N ohne Block",
         nichts,
         Qt::Key_N,
         {Ok()},
         {},
         {"Es ist kein Block zum Speichern markiert."},
         nichts},
        {"P pausiert",
         [](Aufbau& a) {
             // W starts playback so P has something to pause. The position is set afterwards, so P
             // reads 4321.
             a.Taste(Qt::Key_W);
             a.spieler.position = 4321;
         },
         Qt::Key_P,
         {},
         {"pause"},
         {},
         [](Aufbau& a) {
             // P records one position three ways: as the pause, as the insertion point and as the
             // block end.
             auto& s = a.form->Steuerung();
             EXPECT_TRUE(s.Pausiert());
             EXPECT_EQ(s.Einfuegepunkt(), 4321);
             EXPECT_EQ(s.Blockende(), 4321);
             EXPECT_TRUE(a.form->CmdResume->isVisible());
             EXPECT_FALSE(a.form->CmdPause->isVisible());
             EXPECT_FALSE(a.form->TimerStatus->isActive());
         }},
        {"R setzt fort",
         [](Aufbau& a) { a.Pausieren(1500); },
         Qt::Key_R,
         {},
         {"play 1500"},
         {},
         [](Aufbau& a) { EXPECT_TRUE(a.form->TimerStatus->isActive()); }},
        {"S fügt Stille ein",
         [](Aufbau& a) { a.Pausieren(1000); },
         Qt::Key_S,
         {Antworten("2"), Ok()},
         {"stop", "stop", "close", "open Track001.wav"},
         {"", "Stille von etwa 2 Sekunden wurde eingefügt."},
         [](Aufbau& a) {
             // 10 s plus 2 s of silence gives 12 s. The silence is zero bytes at the insertion
             // point 1 s in (352800 = 2 × 176400). The insertion point is used up (-1) afterwards.
             // The input box contributes the empty first text.
             EXPECT_EQ(fs::file_size(a.spur), 44u + 12 * 176400);
             EXPECT_EQ(Daten(a.spur).substr(176400, 352800), std::string(352800, '\0'));
             EXPECT_EQ(a.form->Steuerung().Einfuegepunkt(), -1);
         }},
        {"T ohne block.wav",
         nichts,
         Qt::Key_T,
         {Ok()},
         {},
         {"Es ist kein Block zum Austauschen markiert."},
         nichts},
        {"U springt zur Zeit",
         nichts,
         Qt::Key_U,
         {Antworten("0:05")},
         {"stop", "play 5000"},
         {"0:00 bis 0:10"},
         [](Aufbau& a) {
             // U stops, starts the player at 5000 and leaves the editor paused with 5000 as its
             // resume position.
             EXPECT_EQ(a.form->Steuerung().Fortsetzposition(), 5000);
             EXPECT_TRUE(a.form->Steuerung().Pausiert());
         }},
        {"W spielt von vorn",
         nichts,
         Qt::Key_W,
         {},
         {"play 0"},
         {},
         [](Aufbau& a) { EXPECT_TRUE(a.form->TimerStatus->isActive()); }},
        {"Z zerlegt",
         [](Aufbau& a) {
             // One marker at 4000 splits the track into two files, and t0000001.wav holds 4 s (44
             // + 4 × 176400 bytes). The player closes and reopens the track itself.
             a.Pausieren(4000);
             a.Taste(Qt::Key_M, {Ok()});
         },
         Qt::Key_Z,
         {Ok()},
         {"stop", "close", "open Track001.wav"},
         {"Die Wave-Datei wurde in 2 einzelne Dateien zerlegt!"},
         [](Aufbau& a) {
             EXPECT_EQ(fs::file_size(a.ordner.Pfad("t0000001.wav")), 44u + 4 * 176400);
         }},
        {"F1",
         [](Aufbau& a) { a.spieler.position = 2222; },
         Qt::Key_F1,
         {},
         {},
         {},
         [](Aufbau& a) { EXPECT_EQ(a.form->Steuerung().Blockanfang(), 2222); }},
        {"F2 am Dateianfang",
         [](Aufbau& a) { a.Bei(50, Qt::Key_F1); },
         Qt::Key_F2,
         {Ok()},
         {"stop", "play 1"},
         {"Der Blockanfang liegt am Dateianfang"},
         [](Aufbau& a) { EXPECT_EQ(a.form->Steuerung().Blockanfang(), 1); }},
        {"F3",
         [](Aufbau& a) { a.Bei(3000, Qt::Key_F1); },
         Qt::Key_F3,
         {},
         {"stop", "play 3000"},
         {},
         [](Aufbau& a) { EXPECT_EQ(a.form->Steuerung().Blockanfang(), 4000); }},
        {"F4 spielt den Block",
         [](Aufbau& a) { a.Markieren(1000, 3000); },
         Qt::Key_F4,
         {},
         {"stop", "play 1000 to 3000"},
         {},
         [](Aufbau& a) { EXPECT_TRUE(a.form->CmdResume->isVisible()); }},
        {"F5",
         [](Aufbau& a) {
             // W plays so that F5 lands during playback. F5 stops the player, takes the position
             // as both block end and resume position, and shows Resume.
             a.Taste(Qt::Key_W);
             a.spieler.position = 3456;
         },
         Qt::Key_F5,
         {},
         {"stop"},
         {},
         [](Aufbau& a) {
             EXPECT_EQ(a.form->Steuerung().Blockende(), 3456);
             EXPECT_EQ(a.form->Steuerung().Fortsetzposition(), 3456);
             EXPECT_TRUE(a.form->CmdResume->isVisible());
         }},
        {"F6",
         [](Aufbau& a) { a.Markieren(1000, 5000); },
         Qt::Key_F6,
         {},
         {"stop", "play 4000"},
         {},
         nichts},
        {"F7 am Dateiende",
         [](Aufbau& a) { a.Markieren(1000, 9500); },
         Qt::Key_F7,
         {Ok()},
         {},
         {"Das Blockende liegt am DateiEnde!"},
         [](Aufbau& a) { EXPECT_EQ(a.form->Steuerung().Blockende(), 10000); }},
        {"F8 ohne den Block",
         [](Aufbau& a) { a.Markieren(3000, 4000); },
         Qt::Key_F8,
         {},
         {"stop", "play 0 to 3000 wait", "play 4000 to 10000 wait"},
         {},
         nichts},
        {"F10",
         [](Aufbau& a) { a.spieler.position = 30000; },
         Qt::Key_F10,
         {},
         {"play 20000"},
         {},
         nichts},
        {"F11", nichts, Qt::Key_F11, {}, {"play 10000"}, {}, nichts},
        {"Minus",
         nichts,
         Qt::Key_Minus,
         {},
         {},
         {},
         [](Aufbau& a) { EXPECT_TRUE(a.form->TxtStatus->hasFocus()); }},
        {"Escape schließt",
         nichts,
         Qt::Key_Escape,
         {},
         {"stop", "close"},
         {},
         [](Aufbau& a) {
             // Escape stops the player, closes the file and hides the form; the main window gets
             // its title back.
             EXPECT_FALSE(a.form->isVisible());
             EXPECT_EQ(a.fenster.Fenster()->windowTitle(), Programmtitel);
         }},
    };
    // Each case must use a different key, so the table covers each key of the map once; a repeated
    // key fails the test.
    std::set<int> gesehen;
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        EXPECT_TRUE(gesehen.insert(fall.taste).second) << "Taste doppelt";
        // A fresh folder, track and editor per case, so no case sees the marks, markers or files
        // of another.
        Aufbau a;
        fall.vorher(a);
        // Clears the opening and setup commands, so only the key's own commands are compared.
        a.spieler.befehle.clear();
        auto bediener = a.Taste(fall.taste, fall.antworten);
        EXPECT_EQ(a.spieler.befehle, fall.befehle);
        EXPECT_EQ(bediener.Texte(), fall.meldungen);
        fall.pruefen(a);
    }
}

// The refusals of the operations, each with its message; the track stays as it was.
TEST(Form2, AblehnungenMitIhrenMeldungen) {
    struct Fall {
        const char* name;
        std::function<void(Aufbau&)> vorher;
        Qt::Key taste;
        std::vector<Dialogbediener::Handler> antworten;
        QStringList meldungen;
    };
    auto nichts = [](Aufbau&) {};
    // Bounds behind these refusals: silence accepts 1..32000 s, so 32001 fails. U's 11 s lies past
    // the 0:10 track. F3 from 9500 would pass 10000, and F6 from an end at 500 would go below 0.
    // An end before the start counts as no block for K and F8.
    const Fall faelle[] = {
        {"Speichern ohne Block",
         nichts,
         Qt::Key_B,
         {Ok()},
         {"Es ist kein Block zum Speichern markiert."}},
        {"Stille außerhalb",
         [](Aufbau& a) { a.Pausieren(1000); },
         Qt::Key_S,
         {Antworten("32001"), Ok()},
         {"", "Es sind nur Werte zwischen 1 und 32000 Sekunden zulässig!"}},
        {"Stille ohne Einfügepunkt",
         nichts,
         Qt::Key_S,
         {Antworten("3"), Ok()},
         {"", "Der nötige Einfügepunkt ist nicht gesetzt. \nNutzen Sie hierfür bitte die "
              "Pausenfunktion"}},
        {"Einfügen ohne andere Datei",
         [](Aufbau& a) { a.Pausieren(1000); },
         Qt::Key_I,
         {Ok()},
         {"Keine Wave-Datei zum Einfügen vorhanden und \nkein Blockzum einfügen markiert!"}},
        {"Einfügen in anderem Format",
         [](Aufbau& a) {
             // A mono file is the only other wav in the folder. The file choice offers it and
             // Bestaetigen accepts the default; only then is the insert refused for the differing
             // format.
             WavSchreiben(a.ordner.Pfad("mono.wav"), Stille(1000, 1), {16, 44100, 1});
             a.Pausieren(1000);
         },
         Qt::Key_I,
         {Bestaetigen, Ok()},
         {"", "Die Datei kann nicht eingefügt werden,\nweil das Aufnahmeformat beider Tracks "
              "nicht übereinstimmt!"}},
        {"Entknacken ohne Block",
         nichts,
         Qt::Key_C,
         {Ok()},
         {"Der Knackpunkt muss zuerst mit F1 und F5 markiert werden."}},
        {"Marke ohne Pause",
         nichts,
         Qt::Key_M,
         {Ok()},
         {"Zuerst muss P für Pause gedrückt werden!"}},
        {"Gehe zur Marke ohne Marke",
         nichts,
         Qt::Key_G,
         {Ok()},
         {"Sie haben noch keine Marke mit ALT-M gesetzt!"}},
        {"Gehe zu Marke 2 von 1",
         [](Aufbau& a) {
             // A single marker at 3000, so marker 2 does not exist.
             a.Pausieren(3000);
             a.Taste(Qt::Key_M, {Ok()});
         },
         Qt::Key_G,
         {Antworten("2"), Ok()},
         {"1", "Ungültige Eingabe!"}},
        {"Zerlegen ohne Marken",
         nichts,
         Qt::Key_Z,
         {Ok()},
         {"Es sind keine Marken für das Zerlegen gesetzt!"}},
        {"Zeit außerhalb",
         nichts,
         Qt::Key_U,
         {Antworten("11"), Ok()},
         {"0:00 bis 0:10", "Diese Zeitangabe liegt außerhalb der Audiodatei!"}},
        {"F3 am Dateiende",
         [](Aufbau& a) { a.Bei(9500, Qt::Key_F1); },
         Qt::Key_F3,
         {Ok()},
         {"Der Blockanfang liegt am Dateiende"}},
        {"F6 am Dateianfang",
         [](Aufbau& a) { a.Markieren(100, 500); },
         Qt::Key_F6,
         {Ok()},
         {"Das Blockende liegt am Dateianfang!"}},
        {"F4 ohne Block", nichts, Qt::Key_F4, {Ok()}, {"kein Block markiert!"}},
        {"Lautheit ohne Block", nichts, Qt::Key_K, {Ok()}, {"kein Block markiert!"}},
        {"Lautheit mit dem Ende vor dem Anfang",
         [](Aufbau& a) { a.Markieren(5000, 4000); },
         Qt::Key_K,
         {Ok()},
         {"kein Block markiert!"}},
        {"F8 ohne Block",
         [](Aufbau& a) { a.Markieren(5000, 4000); },
         Qt::Key_F8,
         {Ok()},
         {"kein Block markiert!"}},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        Aufbau a;
        // Read before `vorher`. Pauses and marks do not write the track, so any difference would
        // come from the refused key.
        const std::string vorher = DateiLesen(a.spur);
        fall.vorher(a);
        auto bediener = a.Taste(fall.taste, fall.antworten);
        EXPECT_EQ(bediener.Texte(), fall.meldungen);
        EXPECT_EQ(DateiLesen(a.spur), vorher);
        // Moment hidden after a refusal means no busy guard was left active.
        EXPECT_FALSE(a.form->CmdMoment->isVisible());
    }
}

// K says the loudness of the marked block, measured over the block's frames only: a quiet
// first half and a loud second half, the block across the change. The track stays as it was and
// the player keeps it open.
TEST(Form2, KSagtDieLautheitDesBlocks) {
    // 220500 frames of quiet 440 Hz at amplitude 6000, then as many of 1000 Hz at 30000. The
    // change lies at 5000 ms.
    auto samples = Sinus(220500, 2, 440.0, 6000);
    const auto laut = Sinus(220500, 2, 1000.0, 30000);
    samples.insert(samples.end(), laut.begin(), laut.end());
    Aufbau a(samples);
    const std::string vorher = DateiLesen(a.spur);
    struct Fall {
        std::int64_t von, bis; // ms
        Rahmenbereich rahmen;
    };
    // Milliseconds convert to frames at 44.1 per ms: 1000 → 44100, 7500 → 330750, 10000 → 441000.
    // The block from 4000 to 7500 spans the change; the others lie wholly within one half.
    for (const Fall& fall : {Fall{1000, 3000, {44100, 132300}}, Fall{4000, 7500, {176400, 330750}},
                             Fall{9000, 10000, {396900, 441000}}}) {
        SCOPED_TRACE(fall.von);
        a.Markieren(fall.von, fall.bis);
        a.spieler.befehle.clear();
        auto bediener = a.Taste(Qt::Key_K, {Ok()});
        // The expected sentence comes from measuring the file over exactly those frames. The frame
        // count confirms the measured range.
        const auto block = LautheitMessen(a.spur, fall.rahmen);
        ASSERT_EQ(block.werte.rahmen, fall.rahmen.bis - fall.rahmen.von);
        const auto ganz = LautheitMessen(a.spur);
        const std::string satz = LautheitSatz("Block", block.werte);
        EXPECT_EQ(bediener.Texte(), QStringList{QString::fromStdString(satz)});
        EXPECT_TRUE(satz.starts_with("Block: Lautheit minus ")) << satz;
        // The whole-track sentence differs, so the editor's answer can only match if it measured
        // the block alone.
        EXPECT_NE(satz, LautheitSatz("Block", ganz.werte));
        // Only "stop" is sent, with no close or open: the file stays open in the player.
        EXPECT_EQ(a.spieler.befehle, std::vector<std::string>{"stop"});
        EXPECT_EQ(DateiLesen(a.spur), vorher);
        EXPECT_FALSE(a.form->CmdMoment->isVisible());
        // The focus has moved on from Moment once the measurement is done.
        EXPECT_NE(QApplication::focusWidget(), a.form->CmdMoment);
    }
}

// The default texts of the input boxes, accepted as they stand, and answers with words after
// the number: each reads as its first number.
TEST(Form2, VorgabetexteUndZahlenMitWortenGelten) {
    struct Fall {
        const char* name;
        std::function<void(Aufbau&)> vorher;
        Qt::Key taste;
        std::vector<Dialogbediener::Handler> antworten;
        std::vector<std::string> befehle; // after `vorher`
        QStringList meldungen;
        std::function<void(Aufbau&)> pruefen;
    };
    // Markers are set at 6000 first, then at 3000, and the box shows the range "1 bis 2". The G
    // cases show numbering by position: the default "1" goes to 3000, and "2. Marke" goes to 6000.
    auto zweiMarken = [](Aufbau& a) {
        a.Pausieren(6000);
        a.Taste(Qt::Key_M, {Ok()});
        a.Pausieren(3000);
        a.Taste(Qt::Key_M, {Ok()});
    };
    // Answers read as their first number: "7 Sekunden" gives 7000 ms and "0:08 Minuten" gives 8000
    // ms. A run of 400 nines gets the out-of-track message, with only "stop" sent.
    const Fall faelle[] = {
        {"G mit der Vorgabe",
         zweiMarken,
         Qt::Key_G,
         {Bestaetigen},
         {"stop", "play 3000"},
         {"1 bis 2"},
         [](Aufbau& a) {
             // G's default answer is marker 1, the earlier position, and the editor is left paused
             // there.
             EXPECT_EQ(a.form->Steuerung().Blockende(), 3000);
             EXPECT_TRUE(a.form->Steuerung().Pausiert());
         }},
        {"G mit Worten",
         zweiMarken,
         Qt::Key_G,
         {Antworten("2. Marke")},
         {"stop", "play 6000"},
         {"1 bis 2"},
         [](Aufbau&) {}},
        {"U mit der Vorgabe",
         [](Aufbau& a) { a.spieler.position = 4000; },
         Qt::Key_U,
         {Bestaetigen},
         {"stop", "play 0"},
         {"0:00 bis 0:10"},
         [](Aufbau& a) {
             // U's default 0:00 pauses at 0 and makes 0 the insertion point too.
             EXPECT_EQ(a.form->Steuerung().Fortsetzposition(), 0);
             EXPECT_EQ(a.form->Steuerung().Einfuegepunkt(), 0);
             EXPECT_TRUE(a.form->Steuerung().Pausiert());
         }},
        {"U mit Worten",
         [](Aufbau&) {},
         Qt::Key_U,
         {Antworten("7 Sekunden")},
         {"stop", "play 7000"},
         {"0:00 bis 0:10"},
         [](Aufbau& a) { EXPECT_EQ(a.form->Steuerung().Fortsetzposition(), 7000); }},
        {"U mit Minuten und Worten",
         [](Aufbau&) {},
         Qt::Key_U,
         {Antworten("0:08 Minuten")},
         {"stop", "play 8000"},
         {"0:00 bis 0:10"},
         [](Aufbau&) {}},
        {"U mit unendlich vielen Ziffern",
         [](Aufbau&) {},
         Qt::Key_U,
         {Antworten(QString(400, '9')), Ok()},
         {"stop"},
         {"0:00 bis 0:10", "Diese Zeitangabe liegt außerhalb der Audiodatei!"},
         [](Aufbau&) {}},
        {"S mit Worten",
         [](Aufbau& a) { a.Pausieren(1000); },
         Qt::Key_S,
         {Antworten("2 Sekunden"), Ok()},
         {"stop", "stop", "close", "open Track001.wav"},
         {"", "Stille von etwa 2 Sekunden wurde eingefügt."},
         [](Aufbau& a) { EXPECT_EQ(fs::file_size(a.spur), 44u + 12 * 176400); }},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        Aufbau a;
        fall.vorher(a);
        // Clears the marker and pause setup, so only the key's own commands are compared.
        a.spieler.befehle.clear();
        auto bediener = a.Taste(fall.taste, fall.antworten);
        EXPECT_EQ(a.spieler.befehle, fall.befehle);
        EXPECT_EQ(bediener.Texte(), fall.meldungen);
        fall.pruefen(a);
    }
}

// A marker at the start of the track would cut off nothing: the window says why none is set.
TEST(Form2, MarkeAmAnfangWirdMitGrundAbgelehnt) {
    // M is only accepted while paused, so the test first pauses at the track's edges.
    Aufbau a;
    // The default text of U goes to 0:00 and pauses there.
    a.Taste(Qt::Key_U, {Bestaetigen});
    ASSERT_TRUE(a.form->Steuerung().Pausiert());
    auto bediener = a.Taste(Qt::Key_M, {Ok()});
    EXPECT_EQ(bediener.Texte(),
              QStringList{"Am Anfang des Tracks kann keine Marke gesetzt werden."});
    // Refused markers are not counted.
    EXPECT_EQ(a.form->Steuerung().Marken().Anzahl(), 0u);
    // At the end neither.
    a.Pausieren(10000);
    bediener = a.Taste(Qt::Key_M, {Ok()});
    EXPECT_EQ(bediener.Texte(), QStringList{"Am Ende des Tracks kann keine Marke gesetzt werden."});
    EXPECT_EQ(a.form->Steuerung().Marken().Anzahl(), 0u);
}

// A track the player plays but the editor cannot change is said at opening, not only at the
// first edit; a key that would change it then says the same and leaves it as it was.
// The message names the format the reader found, also of a layout the fixed 44-byte header
// misreads (an extensible format chunk of float samples).
TEST(Form2, NichtUnterstuetztesFormatWirdBeimOeffnenGesagt) {
    TestOrdner ordner;
    FalschesHauptfenster fenster{ordner};
    FalscherSpieler spieler;
    // A canonical 44-byte header declaring 32-bit stereo at 44100 Hz, followed by zero bytes.
    std::string fliess = WavKopfBytes({32, 44100, 2}, 352800) + std::string(352800, '\0');
    // Byte 20 of the canonical header is the format tag; 3 is the WAV tag for IEEE float.
    fliess[20] = 3; // floating point samples
    const auto spur = ordner.Pfad("Track001.wav");
    {
        using namespace muster;
        // The first file uses the extensible fmt chunk: stereo, 96000 Hz, 32 bits, float
        // subformat.
        DateiSchreiben(spur, Riff(Chunk("fmt ", FmtErweitert(2, 96000, 32, 3)) +
                                  Chunk("data", Samples(576000))));
        fenster.Waehlen("Track001.wav");
        Dialogbediener bediener({Ok()});
        QString status;
        bediener.Waehrend([&] {
            // The form is built inside Waehrend because the message box opens in its constructor.
            // It is destroyed when the lambda ends, after its accessible name is read.
            Form2 erweitert(fenster, spieler);
            status = erweitert.TxtStatus->accessibleName();
        });
        EXPECT_EQ(bediener.Texte(), QStringList{"Die Datei hat ein nicht unterstütztes Format!\n"
                                                "Format: 32Bit Float 96Khz Stereo"});
        // The status line says it too, whenever the user asks for it.
        EXPECT_EQ(status, "Dauer: 0:10  32Bit Float 96Khz Stereo  Position:");
    }
    DateiSchreiben(spur, fliess);
    fenster.Waehlen("Track001.wav");
    std::unique_ptr<Form2> form;
    Dialogbediener bediener({Ok()});
    // Same as above, but the form is kept so keys can be pressed on it afterwards.
    bediener.Waehrend([&] { form = std::make_unique<Form2>(fenster, spieler); });
    EXPECT_EQ(bediener.Texte(), QStringList{"Die Datei hat ein nicht unterstütztes Format!\n"
                                            "Format: 32Bit Float 44,1Khz Stereo"});
    EXPECT_EQ(form->LblStatus->text(), "Dauer: 0:10  32Bit Float 44,1Khz Stereo  Position:");
    Zeigen(*form);
    form->CmdWiedergabe->setFocus();
    spieler.position = 1000;
    // F1 at 1000 and F5 at 1500 mark a block, so L has something to delete and reaches the format
    // check.
    QTest::keyClick(form->CmdWiedergabe, Qt::Key_F1);
    spieler.position = 1500;
    QTest::keyClick(form->CmdWiedergabe, Qt::Key_F5);
    Dialogbediener loeschen({Ok()});
    // After F5 the focus may have moved, so L goes to the focused control.
    loeschen.Waehrend([&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_L); });
    EXPECT_EQ(loeschen.Texte(), QStringList{"Die Datei hat ein nicht unterstütztes Format!"});
    // Byte equality shows the refused L wrote nothing.
    EXPECT_EQ(DateiLesen(spur), fliess);
}

// N changes the level of the marked block into block.wav; T writes block.wav back over the block.
TEST(Form2, BlockNiveauUndTauschSetzenDenGeaendertenBlockZurueck) {
    Aufbau a;
    // The block from 2000 to 3000 is data bytes 352800..529200 (2 × and 3 × 176400).
    const std::string vorher = Daten(a.spur);
    a.Markieren(2000, 3000);
    // N saves the block quietly and opens the level window on it: 50 percent.
    auto bediener = a.Taste(Qt::Key_N, {[](QWidget* dialog) {
                                            auto* liste =
                                                dialog->findChild<QListWidget*>("LstNiveau");
                                            liste->setCurrentRow(4);
                                            dialog->findChild<QPushButton*>("CmdOk")->click();
                                        },
                                        Ok()});
    EXPECT_EQ(bediener.Titel(0), "Niveau festlegen");
    EXPECT_EQ(bediener.Text(1), "Blockniveau wurde angepast!");
    // The session's current file stays the track, even though block.wav was written.
    EXPECT_EQ(a.fenster.Zustand().aktuelleDatei, a.spur.string());
    bediener = a.Taste(Qt::Key_T, {Ok()});
    EXPECT_EQ(bediener.Texte(), QStringList{"Block wurde ausgetauscht!"});
    const std::string nachher = Daten(a.spur);
    ASSERT_EQ(nachher.size(), vorher.size());
    EXPECT_EQ(nachher.substr(0, 352800), vorher.substr(0, 352800));
    // Bytes outside the block are unchanged. The block now equals block.wav and differs from
    // before, so the level change reached the track.
    EXPECT_EQ(nachher.substr(529200), vorher.substr(529200));
    EXPECT_EQ(nachher.substr(352800, 176400), Daten(a.ordner.Pfad("block.wav")));
    EXPECT_NE(nachher.substr(352800, 176400), vorher.substr(352800, 176400));
    // F4 now plays the saved block; F5 deletes it.
    a.spieler.befehle.clear();
    // With block.wav present, F4 plays it instead of the marked range.
    a.Taste(Qt::Key_F4);
    EXPECT_EQ(a.spieler.befehle, (std::vector<std::string>{"stop", "play block.wav"}));
    a.Taste(Qt::Key_F5);
    EXPECT_FALSE(fs::exists(a.ordner.Pfad("block.wav")));
}

// T puts the saved block where a block is marked. Marks that L reset (and that an undo leaves
// reset) mark none: T is refused as K is, and the track stays; marked again, T writes there.
TEST(Form2, BlocktauschNurAnEinenMarkiertenBlock) {
    Aufbau a;
    a.Markieren(2000, 3000);
    a.Taste(Qt::Key_B, {Ok()});
    a.Taste(Qt::Key_L, {Ok()});
    // After L both marks are equal, which counts as no block.
    ASSERT_EQ(a.form->Steuerung().Blockanfang(), a.form->Steuerung().Blockende());
    const std::string block = Daten(a.ordner.Pfad("block.wav"));
    for (const bool rueckgaengig : {false, true}) {
        SCOPED_TRACE(rueckgaengig ? "nach Strg+Z" : "nach L");
        if (rueckgaengig) {
            // Ctrl+Z brings the deleted audio back; the marks stay as L left them.
            a.Taste(Qt::Key_Z, {Ok()}, Qt::ControlModifier);
        }
        const std::string vorher = DateiLesen(a.spur);
        auto bediener = a.Taste(Qt::Key_T, {Ok()});
        EXPECT_EQ(bediener.Texte(), QStringList{"kein Block markiert!"});
        // EXPECT_TRUE on a comparison reports a bare failure rather than printing both files.
        EXPECT_TRUE(DateiLesen(a.spur) == vorher);
        EXPECT_FALSE(a.form->CmdMoment->isVisible());
    }
    // F5 would start a new block and drop the saved one: the pause ends the block instead.
    a.Bei(5000, Qt::Key_F1);
    a.Pausieren(6000);
    auto bediener = a.Taste(Qt::Key_T, {Ok()});
    EXPECT_EQ(bediener.Texte(), QStringList{"Block wurde ausgetauscht!"});
    // The saved block lands at 5 × 176400, over its own length.
    EXPECT_EQ(Daten(a.spur).substr(5 * 176400, block.size()), block);
}

// Ctrl+Z and Ctrl+Y take back and redo the last change of the edited track, not a later change
// of another track of the folder, and say what it was: each key's step is named by what it did.
// Saving a block and splitting write other files and leave the track as it was: nothing of the
// track to undo.
TEST(Form2, StrgZNimmtDieLetzteAenderungDesTracksZurueckUndNenntSie) {
    // Return on the file list accepts the preselected first entry.
    auto waehlen = [](QWidget* dialog) {
        QTest::keyClick(static_cast<Dateiwahl*>(dialog)->LstDateien, Qt::Key_Return);
    };
    struct Fall {
        std::function<void(Aufbau&)> tun;
        std::string schritt;
        bool track; // the step changed the track
    };
    const Fall faelle[] = {
        {[](Aufbau& a) {
             a.Markieren(1000, 3000);
             a.Taste(Qt::Key_L, {Ok()});
         },
         "Block löschen in Track001.wav", true},
        {[](Aufbau& a) {
             a.Markieren(1000, 1100);
             a.Taste(Qt::Key_C);
         },
         "Knackser überdecken in Track001.wav", true},
        {[](Aufbau& a) {
             a.Pausieren(1000);
             a.Taste(Qt::Key_S, {Antworten("2"), Ok()});
         },
         "Stille einfügen in Track001.wav", true},
        {[](Aufbau& a) {
             a.Markieren(2000, 3000);
             a.Taste(Qt::Key_B, {Ok()});
             // Not whole seconds away: the tone would be the same there.
             a.Bei(5123, Qt::Key_F1);
             a.Pausieren(6000);
             a.Taste(Qt::Key_T, {Ok()});
         },
         "Block austauschen in Track001.wav", true},
        {[&waehlen](Aufbau& a) {
             WavSchreiben(a.ordner.Pfad("block.wav"), std::vector<std::int16_t>(88200, 7));
             a.Pausieren(1000);
             a.Taste(Qt::Key_I, {waehlen, Ok()});
         },
         "Datei einfügen in Track001.wav", true},
        {[](Aufbau& a) {
             a.Markieren(1000, 2000);
             a.Taste(Qt::Key_B, {Ok()});
         },
         "Block speichern aus Track001.wav", false},
        {[](Aufbau& a) {
             a.Pausieren(4000);
             a.Taste(Qt::Key_M, {Ok()});
             a.Taste(Qt::Key_Z, {Ok()});
         },
         "Zerlegen an den Marken von Track001.wav", false},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.schritt);
        Aufbau a;
        // A second track in the same folder, so the folder's history holds steps of both tracks.
        const auto andere = a.ordner.Pfad("Track002.wav");
        WavSchreiben(andere, Sinus(44100, 2, 330.0, 9000));
        const std::string vorher = DateiLesen(a.spur);
        fall.tun(a);
        const std::string nachher = DateiLesen(a.spur);
        // Whether the bytes changed must match the case's flag, since save and split write other
        // files.
        EXPECT_EQ(nachher != vorher, fall.track);
        // Compared whole, but reported short.
        auto gleich = [](const fs::path& pfad, const std::string& soll) {
            return DateiLesen(pfad) == soll;
        };
        // Another track changes afterwards, as a step of its own.
        ASSERT_EQ(BlockLoeschen(andere, 0, 500).status, Status::Fertig);
        const std::string andereNachher = DateiLesen(andere);
        const auto schritte = VerlaufLesen(a.ordner.Wurzel());
        ASSERT_GE(schritte.size(), 2u);
        // The case's step is second to last, behind Track002's. Save and split are recorded too,
        // under their own descriptions.
        EXPECT_EQ(schritte[schritte.size() - 2].beschreibung, fall.schritt);

        // Ctrl+Z undoes the track's own last step and passes over Track002's later one. For steps
        // that left the track alone, there is nothing to undo.
        auto bediener = a.Taste(Qt::Key_Z, {Ok()}, Qt::ControlModifier);
        EXPECT_EQ(bediener.Texte(),
                  QStringList{QString::fromStdString(
                      fall.track ? "Rückgängig: " + fall.schritt
                                 : std::string("Es gibt nichts rückgängig zu machen."))});
        EXPECT_TRUE(gleich(a.spur, vorher));
        EXPECT_TRUE(gleich(andere, andereNachher));
        // Redo is checked only where the undo did something.
        if (!fall.track) {
            continue;
        }
        bediener = a.Taste(Qt::Key_Y, {Ok()}, Qt::ControlModifier);
        EXPECT_EQ(bediener.Texte(),
                  QStringList{QString::fromStdString("Wiederholt: " + fall.schritt)});
        // Redo restores the bytes right after the step, and Track002 keeps its own change
        // throughout.
        EXPECT_TRUE(gleich(a.spur, nachher));
        EXPECT_TRUE(gleich(andere, andereNachher));
    }
}

TEST(Form2, DateiEinfuegenUeberDieDateiwahl) {
    Aufbau a;
    // Two candidates besides the edited track.
    WavSchreiben(a.ordner.Pfad("Track002.wav"), Stille(44100, 2));
    WavSchreiben(a.ordner.Pfad("block.wav"), std::vector<std::int16_t>(88200 * 2, 7));
    // The pause at 1000 puts the insertion point at data byte 176400.
    a.Pausieren(1000);
    const std::string vorher = Daten(a.spur);
    QStringList liste;
    auto bediener = a.Taste(Qt::Key_I, {[&liste](QWidget* dialog) {
                                            auto* wahl = static_cast<Dateiwahl*>(dialog);
                                            for (int i = 0; i < wahl->LstDateien->count(); ++i) {
                                                liste << wahl->LstDateien->item(i)->text();
                                            }
                                            EXPECT_EQ(wahl->windowTitle(), "Sonabel");
                                            // Return accepts the first entry, block.wav.
                                            QTest::keyClick(wahl->LstDateien, Qt::Key_Return);
                                        },
                                        Ok()});
    // The track itself is not offered; block.wav comes first.
    EXPECT_EQ(liste, (QStringList{"block.wav", "Track002.wav"}));
    EXPECT_EQ(bediener.Text(1), "Der Block wurde eingefügt.");
    // Expected data: the first second, then block.wav's data, then the rest of the track.
    EXPECT_EQ(Daten(a.spur),
              vorher.substr(0, 176400) + Daten(a.ordner.Pfad("block.wav")) + vorher.substr(176400));
    // The insertion point is used up by the insert.
    EXPECT_EQ(a.form->Steuerung().Einfuegepunkt(), -1);
}

TEST(Form2, DateiwahlHoertVorUndGibtBeiAbbruchNichts) {
    TestOrdner ordner;
    // The contents don't matter to the list. Only .wav names other than the current track are
    // offered: 2 of the 4 files.
    for (const char* name : {"Track001.wav", "Track002.wav", "block.wav", "notiz.txt"}) {
        DateiSchreiben(ordner.Pfad(name), "x");
    }
    FalscherSpieler spieler;
    Wiedergabemodell wiedergabe(spieler);
    Dateiwahl wahl(nullptr, wiedergabe, ordner.Wurzel(), "Track001.wav");
    ASSERT_EQ(wahl.LstDateien->count(), 2);
    // The first entry is preselected.
    EXPECT_EQ(wahl.GewaehlteDatei(), ordner.Pfad("block.wav").string());
    wahl.CmdWiedergabe->click();
    // The play button previews the selected file in the player.
    EXPECT_EQ(spieler.befehle, (std::vector<std::string>{"play block.wav"}));
    wahl.LstDateien->setCurrentRow(1);
    // Changing the row closes the previously previewed file in the player.
    EXPECT_EQ(spieler.geschlosseneDateien, (std::vector<std::string>{"block.wav"}));
    EXPECT_EQ(wahl.GewaehlteDatei(), ordner.Pfad("Track002.wav").string());
    wahl.CmdAbbruch->click();
    // Cancel leaves no choice and closes the file last selected.
    EXPECT_EQ(wahl.GewaehlteDatei(), "");
    EXPECT_EQ(spieler.geschlosseneDateien.back(), "Track002.wav");
}

// One main window across the cases. Each case resets the current file and the call log.
TEST(Form2, BearbeitenLehntSystemdateienAb) {
    TestOrdner ordner;
    FalschesHauptfenster fenster(ordner);
    struct Fall {
        std::string name;
        QString meldung;
        std::string fokus;
    };
    const Fall faelle[] = {
        {"", "Sie haben keine Datei zum Bearbeiten markiert!", "AufnahmeknopfFokussieren"},
        {"Block.WAV",
         "Die Datei Block.wav kann nicht bearbeitet werden,\nweil sie im Bearbeitenfenster selbst "
         "erzeugt wird.\nBitte die Datei mit dem Befehl ALT-U umbenennen",
         "ListeFokussieren"},
        {"STILLE.wav", "Stille.wav ist eine Systemdatei und kann nicht bearbeitet werden,",
         "ListeFokussieren"},
    };
    for (const auto& fall : faelle) {
        // No current file gives an "Information" box and sends the focus to the recording button.
        if (fall.name.empty()) {
            fenster.Zustand().aktuelleDatei.clear();
        } else {
            // The names match regardless of case: Block.WAV and STILLE.wav are refused, with
            // canonical spelling in the message.
            fenster.Waehlen(fall.name);
        }
        fenster.aufrufe.clear();
        Dialogbediener bediener({Ok()});
        bediener.Waehrend([&] { CmdBearbeitenClick(fenster); });
        EXPECT_EQ(bediener.Texte(), QStringList{fall.meldung}) << fall.name;
        EXPECT_EQ(bediener.Titel(0), fall.name.empty() ? "Information" : Programmtitel);
        // The main window's last call is the focus move that follows the refusal.
        EXPECT_EQ(fenster.aufrufe.back(), fall.fokus);
    }
}

// Through the media layer (the silent test driver): opens, Escape closes, the list is rebuilt.
TEST(Form2, BearbeitenOeffnetDenEditorUndBautDieListeNeu) {
    TestOrdner ordner;
    FalschesHauptfenster fenster(ordner);
    // 44100 frames make the 0:01 shown in the status line.
    WavSchreiben(ordner.Pfad("Track001.wav"), Sinus(44100, 2, 440.0, 9000));
    fenster.Waehlen("Track001.wav");
    QString status;
    // The editor runs modally inside CmdBearbeitenClick, so the handler meets it like a dialog: it
    // reads the status, checks that the window is maximized and closes it with Escape.
    Dialogbediener bediener({[&status](QWidget* dialog) {
        status = dialog->findChild<QLabel*>("LblStatus")->text();
        EXPECT_TRUE(dialog->isMaximized());
        QTest::keyClick(dialog, Qt::Key_Escape);
    }});
    bediener.Waehrend([&] { CmdBearbeitenClick(fenster); });
    EXPECT_EQ(bediener.Titel(0), "Bearbeitung");
    EXPECT_EQ(status, "Dauer: 0:01  16Bit 44,1Khz Stereo  Position:");
    // After the editor closes, the main window stops playback, rebuilds the list, takes the next
    // track name and focuses the list, in that order.
    EXPECT_EQ(fenster.aufrufe,
              (std::vector<std::string>{"WiedergabeStoppen", "ListeAktualisieren",
                                        "NaechsterTrackname", "ListeFokussieren"}));
    EXPECT_EQ(fenster.Fenster()->windowTitle(), Programmtitel);
}

} // namespace
} // namespace sonabel
