// The program sonabel as a whole, started as a user's desktop starts it.
#include "tests/fixtures.h"

#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace sonabel;
namespace fs = std::filesystem;

// Logging out sends SIGTERM: the program must end as if its window were closed, leaving no
// scratch files behind.
TEST(Programm, EndetAufSigtermWieBeimSchliessen) {
    const char* build = std::getenv("SONABEL_BUILD");
    ASSERT_TRUE(build);
    TestOrdner ordner;
    fs::create_directories(ordner.Pfad("konfig/sonabel"));
    fs::create_directories(ordner.Pfad("spuren"));
    DateiSchreiben(ordner.Pfad("konfig/sonabel/sonabel.dat"),
                   ordner.OrdnerText() + "spuren/ , 13 , 100 , 0 , 1\r\n");
    WavSchreiben(ordner.Pfad("spuren/Track001.wav"), Stille(100, 2));

    QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
    umgebung.insert("HOME", QString::fromStdString(ordner.OrdnerText()));
    umgebung.insert("XDG_CONFIG_HOME", QString::fromStdString(ordner.OrdnerText() + "konfig"));
    umgebung.insert("XDG_RUNTIME_DIR", QString::fromStdString(ordner.OrdnerText()));
    umgebung.insert("QT_QPA_PLATFORM", "offscreen");
    // The ALSA plugin that PortAudio loads leaves allocations behind when it is unloaded; in
    // the sanitizer build the leak check would turn them into the exit status.
    umgebung.insert("ASAN_OPTIONS", "detect_leaks=0");
    QProcess sonabel;
    sonabel.setProcessEnvironment(umgebung);
    sonabel.start(QString::fromStdString(std::string(build) + "/sonabel"), {});
    ASSERT_TRUE(sonabel.waitForStarted());

    const fs::path warten = ordner.Pfad("sonabel/warten.mp3");
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(warten); }, 20000));
    sonabel.terminate();
    ASSERT_TRUE(sonabel.waitForFinished(20000)) << sonabel.readAllStandardError().toStdString();
    EXPECT_EQ(sonabel.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sonabel.exitCode(), 0) << sonabel.readAllStandardError().toStdString();
    EXPECT_FALSE(fs::exists(warten));
    EXPECT_FALSE(fs::exists(ordner.Pfad("spuren/sonabel.tmp")));
    EXPECT_TRUE(fs::exists(ordner.Pfad("spuren/Track001.wav")));
}
