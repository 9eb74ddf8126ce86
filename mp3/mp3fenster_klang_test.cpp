// The MP3 window's speed keys on the private sound server: what is played really takes twice
// as long at half speed and half as long at double speed.
#include "media/medien.h"
#include "media/prozess.h"
#include "mp3/mp3fenster.h"
#include "tests/echter_klang.h"
#include "tests/falsches_hauptfenster.h"
#include "tests/fixtures.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QTest>

#include <chrono>

// The ALSA plugin that PortAudio loads leaves a few allocations behind when it is unloaded at
// the end; the sanitizer build's leak check cannot tell them from ours, so this program runs
// without it (test_mp3_fenster runs the same window on the test driver with the check on).
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}

namespace sonabel {
namespace {

using Mp3Klang = EchterKlangTest;

// Milliseconds from Space in the list until the file is heard to its end.
double Spieldauer(MP3Fenster& mp3) {
    const auto start = std::chrono::steady_clock::now();
    QTest::keyClick(mp3.LstDateien, Qt::Key_Space);
    const std::string status = "status " + mp3.Wiedergabe().Geraet() + " mode";
    EXPECT_EQ(MedienBefehl(status).antwort, "playing");
    EXPECT_TRUE(QTest::qWaitFor([&] { return MedienBefehl(status).antwort != "playing"; }, 10000));
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

TEST_F(Mp3Klang, TempoVerdoppeltUndHalbiertDieSpieldauer) {
    TestOrdner ordner;
    const auto wav = ordner.Pfad("ton.wav").string();
    WavSchreiben(wav, Sinus(44100, 2, 440, 8000));
    ASSERT_EQ(StartenUndWarten({"lame", "--quiet", "-b", "128", wav, ordner.Pfad("ton.mp3")}), 0);
    FalschesHauptfenster fenster(ordner);
    MP3Fenster mp3(fenster);
    mp3.show();
    mp3.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mp3));

    // The first playback also opens the output stream; it is not measured.
    Spieldauer(mp3);
    for (int i = 0; i < 50; ++i) {
        QTest::keyClick(mp3.LstDateien, Qt::Key_Minus);
    }
    ASSERT_EQ(mp3.Wiedergabe().Tempo(), 500);
    const double halb = Spieldauer(mp3);
    QTest::keyClick(mp3.LstDateien, Qt::Key_Period);
    for (int i = 0; i < 100; ++i) {
        QTest::keyClick(mp3.LstDateien, Qt::Key_Plus);
    }
    ASSERT_EQ(mp3.Wiedergabe().Tempo(), 2000);
    const double doppelt = Spieldauer(mp3);
    QTest::keyClick(mp3.LstDateien, Qt::Key_Period);
    const double normal = Spieldauer(mp3);
    std::cerr << "Spieldauer in ms: normal " << normal << ", Tempo 500 " << halb << ", Tempo 2000 "
              << doppelt << std::endl;
    // The output's latency comes once with every playback; the ratios allow for it.
    EXPECT_GE(halb, 1950);
    EXPECT_NEAR(halb / normal, 2.0, 0.3);
    EXPECT_GE(doppelt, 450);
    EXPECT_NEAR(doppelt / normal, 0.5, 0.15);
}

} // namespace
} // namespace sonabel
