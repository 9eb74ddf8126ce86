// The effects window and the main window's "Kl&änge", driven by keys offscreen against a small
// stand-in for the main window.
#include "effects/frmklang.h"

#include "effects/klangeffekte.h"
#include "tests/dialoge.h"
#include "tests/falsches_hauptfenster.h"
#include "tests/fixtures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace sonabel {
namespace {

namespace fs = std::filesystem;
using Werte = std::vector<std::int16_t>;

struct Klangfenster : ::testing::Test {
    void SetUp() override {
        // Six 16-bit values, short enough that each expected preview below can be traced by hand
        // from the effect table.
        WavSchreiben(ordner.Pfad("Track001.wav"), {20000, -20000, 100, -100, 7, 8});
        fenster.Waehlen("Track001.wav");
    }
    // Reads back the samples of vorhören.wav, the file a preview writes into the test folder.
    Werte Vorschau() const { return WavSamplesLesen(ordner.Pfad("vorhören.wav")); }

    TestOrdner ordner;
    FalschesHauptfenster fenster{ordner};
};

TEST_F(Klangfenster, OeffnetMitDenVierzehnKlaengenUndEintragNull) {
    FrmKlang klang(fenster);
    EXPECT_EQ(klang.windowTitle(), "Klangfenster");
    // While the effects window is open the main window's title is empty; Escape restores the
    // program title, which is checked at the end.
    EXPECT_EQ(fenster.Fenster()->windowTitle(), "");
    ASSERT_EQ(klang.LstKlang->count(), AnzahlKlangeffekte);
    EXPECT_EQ(klang.LstKlang->item(8)->text(), "Linken Kanal über beide Lausprecher wiedergeben");
    EXPECT_EQ(klang.LstKlang->currentRow(), 0);
    EXPECT_TRUE(klang.CmdMoment->isHidden());
    Zeigen(klang);
    klang.LstKlang->setFocus();
    // Focus on a control sets the main window's help topic, and moving on with Tab changes it to
    // the button's topic.
    EXPECT_EQ(fenster.Zustand().hilfethema, "*$$*Das Listenfeld der Klänge");
    QTest::keyClick(klang.LstKlang, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), klang.CmdVorhoeren);
    EXPECT_EQ(fenster.Zustand().hilfethema, "*$$*Vorhören");
    QTest::keyClick(&klang, Qt::Key_Escape);
    EXPECT_EQ(klang.result(), QDialog::Rejected);
    EXPECT_EQ(fenster.Fenster()->windowTitle(), Programmtitel);
}

// Enter in the list previews the chosen effect; the distortion question comes for entries 10
// and 11, every time, and a cancelled answer counts as 1; the echo asks for its length.
TEST_F(Klangfenster, EnterHoertDenGewaehltenKlangVor) {
    struct Fall {
        int eintrag;
        std::vector<Dialogbediener::Handler> antworten;
        Werte erwartet;
    };
    // Traced from the table: entry 6 silences the odd values. Entry 10 with factor 2 turns both
    // 20000 and -20000 into +32766, as each exceeds 32760 in magnitude once doubled; cancelled,
    // factor 1 leaves every value below the limit. Entry 11 silences every value above the factor:
    // the first case matches a limit of 1, and the second a limit of 50, so 7 and 8 stay.
    const Fall faelle[] = {
        {6, {}, {20000, 0, 100, 0, 7, 0}},
        {10, {Antworten("2")}, {32766, 32766, 100, -100, 7, 8}},
        {10,
         {[](QWidget* box) { QTest::keyClick(box, Qt::Key_Escape); }},
         {20000, -20000, 100, -100, 7, 8}},
        {11, {Antworten("")}, {0, -20000, 0, -100, 0, 0}},
        {11, {Antworten("50 und mehr")}, {0, -20000, 0, -100, 7, 8}},
    };
    FrmKlang klang(fenster);
    Zeigen(klang);
    klang.LstKlang->setFocus();
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.eintrag);
        klang.LstKlang->setCurrentRow(fall.eintrag);
        // Answers each dialog that opens during the key press, in order, and counts them.
        Dialogbediener bediener(fall.antworten);
        bediener.Waehrend([&] { QTest::keyClick(klang.LstKlang, Qt::Key_Return); });
        EXPECT_EQ(bediener.Anzahl(), static_cast<int>(fall.antworten.size()));
        if (!fall.antworten.empty()) {
            // The distortion question is shown with an empty text.
            EXPECT_EQ(bediener.Text(0), "");
        }
        EXPECT_EQ(Vorschau(), fall.erwartet);
        EXPECT_TRUE(klang.CmdMoment->isHidden());
        // After each preview the waiting button is hidden again and focus is back on the list, so
        // the next Enter reaches it.
        EXPECT_EQ(klang.focusWidget(), klang.LstKlang);
    }
    // The five previews started the wait signal at least five times in all.
    EXPECT_GE(std::count(fenster.aufrufe.begin(), fenster.aufrufe.end(), "WartesignalStarten"), 5);
}

TEST_F(Klangfenster, EchtesEchoFragtNachDerLaenge) {
    FrmKlang klang(fenster);
    Zeigen(klang);
    klang.LstKlang->setFocus();
    klang.LstKlang->setCurrentRow(EchoEintrag);
    Dialogbediener bediener({Antworten("0")});
    bediener.Waehrend([&] { QTest::keyClick(klang.LstKlang, Qt::Key_Return); });
    ASSERT_EQ(bediener.Anzahl(), 1);
    const Werte vorschau = Vorschau();
    // A delay of 0 adds the track to itself: 100 + 100 = 200 and 7 + 7 = 14, while 20000 + 20000
    // passes the 16-bit range, so that value keeps the track's 20000.
    EXPECT_EQ(vorschau, (Werte{20000, -20000, 200, -200, 14, 16}));
}

TEST_F(Klangfenster, UnpassendeSpurGibtEineMeldungUndKeineVorschau) {
    // An 8-bit mono header with 1000 data bytes; byte 20 is the header's format tag, and 7 marks
    // the data as μ-law, which the effects refuse.
    std::string mulaw = WavKopfBytes(WavFormat{8, 8000, 1}, 1000) + std::string(1000, 'x');
    mulaw[20] = 7;
    DateiSchreiben(ordner.Pfad("mulaw.wav"), mulaw);
    fenster.Waehlen("mulaw.wav");
    FrmKlang klang(fenster);
    Zeigen(klang);
    klang.LstKlang->setFocus();
    Dialogbediener bediener({Bestaetigen});
    bediener.Waehrend([&] { QTest::keyClick(klang.LstKlang, Qt::Key_Return); });
    ASSERT_EQ(bediener.Anzahl(), 1);
    EXPECT_EQ(bediener.Text(0), "Die Datei ist im Format μ-law gespeichert. Sonabel bearbeitet "
                                "nur PCM- und Gleitkomma-WAVs.");
    // The refusal leaves no preview file behind and hands focus back to the list.
    EXPECT_FALSE(fs::exists(ordner.Pfad("vorhören.wav")));
    EXPECT_EQ(klang.focusWidget(), klang.LstKlang);
}

TEST_F(Klangfenster, KlangknopfOhneDateiMeldetUndOeffnetNichts) {
    // With no selected track the window is never built: one message, focus to the record button,
    // and no list rebuild.
    fenster.Zustand().aktuelleDatei.clear();
    Dialogbediener bediener({Bestaetigen});
    bediener.Waehrend([&] { CmdKlangClick(fenster); });
    ASSERT_EQ(bediener.Anzahl(), 1);
    EXPECT_EQ(bediener.Text(0), "Sie haben keine Datei gewählt.");
    EXPECT_TRUE(fenster.Aufgerufen("AufnahmeknopfFokussieren"));
    EXPECT_FALSE(fenster.Aufgerufen("ListeAktualisieren"));
}

// Through the main window's button: Enter previews, Escape closes, and the rebuilt list holds
// the preview.
TEST_F(Klangfenster, KlangknopfOeffnetDasFensterUndDieListeZeigtDieVorschau) {
    // Runs inside the modal effects window: Down chooses entry 1, Enter previews it, and Escape
    // closes the window.
    Dialogbediener bediener({[](QWidget* dialog) {
        auto* klang = qobject_cast<FrmKlang*>(dialog);
        ASSERT_TRUE(klang);
        klang->LstKlang->setFocus();
        QTest::keyClick(klang->LstKlang, Qt::Key_Down);
        QTest::keyClick(klang->LstKlang, Qt::Key_Return);
        QTest::keyClick(klang->LstKlang, Qt::Key_Escape);
    }});
    bediener.Waehrend([&] { CmdKlangClick(fenster); });
    EXPECT_EQ(bediener.Titel(0), "Klangfenster");
    // After the window closes, playback is stopped and the track list is rebuilt and focused, so
    // the new preview appears among its entries.
    EXPECT_TRUE(fenster.Aufgerufen("WiedergabeStoppen"));
    EXPECT_TRUE(fenster.Aufgerufen("ListeAktualisieren"));
    EXPECT_TRUE(fenster.Aufgerufen("NaechsterTrackname"));
    EXPECT_TRUE(fenster.Aufgerufen("ListeFokussieren"));
    EXPECT_EQ(fenster.Fenster()->windowTitle(), Programmtitel);
    EXPECT_TRUE(fenster.ListenEintraege().join("\n").contains("vorhören.wav"));
    // Effect 1: the first 8001 values are A, unchanged.
    EXPECT_EQ(Vorschau()[0], 20000);
}

} // namespace
} // namespace sonabel
