#include "fenster/textfeldzugang.h"
#include "media/medienschicht.h"
#include "tests/fixtures.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// One QApplication for every test program, offscreen, so that window tests run without a
// display. The platform must be set before the application exists, also when ctest lists the
// tests. Playback and recording go to the silent test driver unless a test puts the real
// sound layer in place itself: window tests must neither depend on nor disturb a sound device.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Deleted tracks go to the desktop's Trash: a private one, never the tester's own.
    QTemporaryDir daten;
    qputenv("XDG_DATA_HOME", daten.path().toUtf8());
    QApplication app(argc, argv);
    // As in the program: its text fields as the screen reader reads them.
    sonabel::TextfelderGanzLesbar();
    sonabel::MedienschichtSetzen(
        std::make_unique<sonabel::Medienschicht>(std::make_unique<sonabel::TestKlangtreiber>()));
    ::testing::InitGoogleTest(&argc, argv);
    int status = RUN_ALL_TESTS();
    sonabel::MedienschichtSetzen(nullptr);
    return status;
}
