// sonabel-cli's mp3, wav and kopf, run as a user's script runs them.
#include "tests/cli_lauf.h"
#include "tests/fixtures.h"
#include "wav/wav.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include <cstdlib>

namespace sonabel {
namespace {

namespace fs = std::filesystem;

TEST(SonabelCliMp3, FalscherAufrufEndetMitZwei) {
    TestOrdner ordner;
    WavSchreiben(ordner.Pfad("t.wav"), {1, 2});
    const QString t = Q(ordner.Pfad("t.wav"));
    const QStringList faelle[] = {{"mp3", t},
                                  {"mp3", t, "100"},
                                  {"mp3", t, "128k"},
                                  {"wav"},
                                  {"kopf", t, "999", "16", "2"},
                                  {"kopf", t, "100000", "16", "2"},
                                  {"kopf", t, "44100", "24", "2"},
                                  {"kopf", t, "44100", "16", "3"},
                                  {"kopf", t, "44100", "16"}};
    for (const auto& argumente : faelle) {
        auto lauf = Starten(argumente);
        EXPECT_EQ(lauf.status, 2) << argumente.join(' ').toStdString();
        EXPECT_NE(lauf.fehler.find("sonabel-cli --help"), std::string::npos);
    }
    EXPECT_EQ(DateiLesen(ordner.Pfad("t.wav")), WavKopfBytes({}, 4) + std::string("\1\0\2\0", 4));
    auto hilfe = Starten({"--help"});
    EXPECT_NE(hilfe.ausgabe.find("mp3 DATEI KBPS"), std::string::npos);
    EXPECT_NE(hilfe.ausgabe.find("wav DATEI.mp3"), std::string::npos);
    EXPECT_NE(hilfe.ausgabe.find("kopf DATEI RATE BITS KANAELE"), std::string::npos);
}

TEST(SonabelCliMp3, HinUndZurueckUndKopf) {
    if (std::system("command -v lame >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "lame fehlt";
    }
    TestOrdner ordner;
    const auto spur = ordner.Pfad("Track001.wav");
    WavSchreiben(spur, Sinus(22050, 2, 440, 8000));
    auto lauf = Starten({"mp3", Q(spur), "192"});
    EXPECT_EQ(lauf.status, 0) << lauf.fehler;
    EXPECT_EQ(lauf.ausgabe, "Konvertierung erledigt!\n");
    fs::remove(spur);
    lauf = Starten({"wav", Q(ordner.Pfad("Track001.mp3"))});
    EXPECT_EQ(lauf.status, 0) << lauf.fehler;
    KanonischerKopfErwartet(spur, 16, 44100, 2);

    DateiSchreiben(ordner.Pfad("kaputt.mp3"), std::string(3000, 'x'));
    lauf = Starten({"wav", Q(ordner.Pfad("kaputt.mp3"))});
    EXPECT_EQ(lauf.status, 1);
    EXPECT_NE(lauf.fehler.find("kaputt.mp3 konnte nicht"), std::string::npos) << lauf.fehler;
    EXPECT_FALSE(fs::exists(ordner.Pfad("kaputt.wav")));

    const std::string vorher = DateiLesen(spur);
    lauf = Starten({"kopf", Q(spur), "22050", "16", "2"});
    EXPECT_EQ(lauf.status, 0) << lauf.fehler;
    EXPECT_EQ(lauf.ausgabe, "16Bit 22,05Khz Stereo\n");
    EXPECT_EQ(DateiLesen(spur).substr(44), vorher.substr(44));
    KanonischerKopfErwartet(spur, 16, 22050, 2);
}

} // namespace
} // namespace sonabel
