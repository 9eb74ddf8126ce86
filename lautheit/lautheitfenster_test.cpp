// The loudness button and the window "Lautheit angleichen", driven offscreen with keys.
#include "lautheit/lautheitfenster.h"

#include "lautheit/lautheit_testhilfen.h"
#include "tests/dialoge.h"
#include "tests/falsches_hauptfenster.h"
#include "tests/fixtures.h"

#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace sonabel {
namespace {

using lautheitstest::Signal;
using lautheitstest::Spur16Schreiben;

// A 20-second, 1000 Hz stereo sine at -23 dBFS peak must produce exactly one report box, and must
// start the wait signal through the busy guard.
TEST(LautheitFenster, KnopfSagtDieMessungUnterDemBeschaeftigtWaechter) {
    TestOrdner ordner;
    Spur16Schreiben(ordner.Pfad("Track001.wav"), Signal({{20, -23}}, 48000, 2), 48000, 2);
    FalschesHauptfenster fenster(ordner);
    fenster.Waehlen("Track001.wav");
    Dialogbediener dialoge({Druecken(QMessageBox::Ok)});
    dialoge.Waehrend([&] { CmdLautheitClick(fenster); });
    ASSERT_EQ(dialoge.Anzahl(), 1);
    EXPECT_EQ(dialoge.Text(0).toStdString(),
              "Track001.wav: Lautheit minus 23,0 LUFS, Lautheitsbereich 0,0 LU, höchste Spitze "
              "minus 23,0 dBFS, echte Spitze minus 23,0 dBTP, keine übersteuerte Stelle.");
    EXPECT_TRUE(fenster.Aufgerufen("WartesignalStarten"));
    EXPECT_TRUE(fenster.Aufgerufen("ListeFokussieren"));
}

// Two 5-second noise tracks, one at -35 and one at -20 dBFS, must both end at -23 LUFS when all
// tracks are chosen.
TEST(LautheitFenster, AngleichenAllerTracksMitDerTastatur) {
    TestOrdner ordner;
    Spur16Schreiben(ordner.Pfad("Track001.wav"), Signal({{5, -35, 0}}, 44100, 2), 44100, 2);
    Spur16Schreiben(ordner.Pfad("Track002.wav"), Signal({{5, -20, 0}}, 44100, 2), 44100, 2);
    FalschesHauptfenster fenster(ordner);
    fenster.Waehlen("Track001.wav");
    Dialogbediener dialoge({
        [](QWidget* modal) {
            auto* frm = qobject_cast<FrmLautheit*>(modal);
            ASSERT_TRUE(frm);
            EXPECT_EQ(frm->LstZiel->currentItem()->text().toStdString(),
                      "minus 16,0 LUFS, Podcast");
            // Key_Up moves from row 1 (Podcast, -16 LUFS) to row 0, which the report then shows as
            // -23 LUFS.
            QTest::keyClick(frm->LstZiel, Qt::Key_Up);
            frm->OptAlleTracks->setFocus();
            // Space checks the all-tracks option even though a track is selected, so the folder
            // path runs.
            QTest::keyClick(frm->OptAlleTracks, Qt::Key_Space);
            EXPECT_TRUE(frm->OptAlleTracks->isChecked());
            // The report comes while OK is handled: the key goes after this handler.
            QTimer::singleShot(0, frm, [frm] { QTest::keyClick(frm->CmdOk, Qt::Key_Return); });
        },
        Druecken(QMessageBox::Ok),
    });
    dialoge.Waehrend([&] { CmdAngleichenClick(fenster); });
    ASSERT_EQ(dialoge.Anzahl(), 2);
    EXPECT_EQ(dialoge.Titel(0).toStdString(), "Lautheit angleichen");
    EXPECT_EQ(dialoge.Text(1).toStdString(),
              "Die Datei Track001.wav wurde auf minus 23,0 LUFS gebracht.\n"
              "Die Datei Track002.wav wurde auf minus 23,0 LUFS gebracht.");
    // Each file is measured again independently, and must land within 0.1 LU of the target.
    for (const char* name : {"Track001.wav", "Track002.wav"}) {
        EXPECT_NEAR(LautheitMessen(ordner.Pfad(name)).werte.integriert, -23.0, 0.1) << name;
    }
}

} // namespace
} // namespace sonabel
