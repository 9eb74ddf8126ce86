// The editor's file choice as the screen reader meets it.
#include "editor/dateiwahl.h"
#include "media/wiedergabemodell.h"
#include "tests/dialoge.h"
#include "tests/falscher_spieler.h"
#include "tests/fixtures.h"
#include "tests/zugangsereignisse.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QTest>

namespace sonabel {
namespace {

// Opened with the focus in the list, the choice says the file it would take, not only the
// list with its count; so it does when the focus comes back from a button.
TEST(Dateiwahl, SagtDieGewaehlteDateiWennDieListeDenFokusBekommt) {
    TestOrdner ordner;
    for (const char* name : {"Track001.wav", "Track002.wav", "block.wav"}) {
        DateiSchreiben(ordner.Pfad(name), "x");
    }
    FalscherSpieler spieler;
    Wiedergabemodell wiedergabe(spieler);
    Zugangsereignisse zugang;
    Dateiwahl wahl(nullptr, wiedergabe, ordner.Wurzel(), "Track001.wav");
    Zeigen(wahl);
    ASSERT_TRUE(QTest::qWaitFor([&] { return wahl.LstDateien->hasFocus(); }));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return zugang.ZuletztFokussiert(wahl.LstDateien, 0); }, 1000));

    QTest::keyClick(wahl.LstDateien, Qt::Key_Down);
    QTest::keyClick(wahl.LstDateien, Qt::Key_Tab);
    ASSERT_FALSE(wahl.LstDateien->hasFocus());
    zugang.Vergessen();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_TRUE(wahl.LstDateien->hasFocus());
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return zugang.ZuletztFokussiert(wahl.LstDateien, 1); }, 1000));
}

} // namespace
} // namespace sonabel
