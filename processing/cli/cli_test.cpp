// The command-line program, run as a user's script runs it.
#include "shell/trackliste.h"
#include "tests/fixtures.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace sonabel {
namespace {

namespace fs = std::filesystem;

// Outcome of one run of the program; `status` stays -1 unless the process exited normally, so a
// crash or kill never looks like an exit code of 0, 1 or 2.
struct Lauf {
    int status = -1;
    std::string ausgabe; // stdout
    std::string fehler;  // stderr
};

// Starts the built program with `argumente` and waits up to 60 seconds; a run that does not finish
// fails the test through EXPECT_TRUE but still returns what was captured, so the caller's own
// checks report too.
Lauf Starten(const QStringList& argumente) {
    // Programs are built into one folder, this test's own.
    const QString programm = QCoreApplication::applicationDirPath() + "/sonabel-cli";
    QProcess prozess;
    prozess.start(programm, argumente);
    EXPECT_TRUE(prozess.waitForFinished(60000)) << programm.toStdString();
    return {prozess.exitStatus() == QProcess::NormalExit ? prozess.exitCode() : -1,
            prozess.readAllStandardOutput().toStdString(),
            prozess.readAllStandardError().toStdString()};
}

// Turns a path into the QString that QProcess takes as an argument, by way of its std::string
// form.
QString Q(const fs::path& pfad) {
    return QString::fromStdString(pfad.string());
}

// Every case is a wrong call and must end with 2 and the help hint on stderr: no command,
// `volumen` without its file, a level of 155 (not a step of 10) or 210 (above 200), the channel
// "mitte", a balance of 310 (above 300), a threshold of 400 (below 500) and a length of 6 (above
// 5).
TEST(SonabelCli, FalscherAufrufEndetMitZwei) {
    TestOrdner ordner;
    WavSchreiben(ordner.Pfad("t.wav"), {1, 2});
    const QString t = Q(ordner.Pfad("t.wav"));
    const QStringList faelle[] = {{},
                                  {"umdrehen", t},
                                  {"volumen"},
                                  {"niveau", t, "155"},
                                  {"niveau", t, "210"},
                                  {"balance", t, "mitte", "50"},
                                  {"balance", t, "links", "310"},
                                  {"pausenschnitt", t, "400", "2"},
                                  {"pausenschnitt", t, "500", "6"}};
    for (const auto& argumente : faelle) {
        auto lauf = Starten(argumente);
        EXPECT_EQ(lauf.status, 2) << argumente.join(' ').toStdString();
        EXPECT_NE(lauf.fehler.find("sonabel-cli --help"), std::string::npos);
    }
    // Help is not a fault: it ends with 0 and prints on stdout, including the pausenschnitt usage
    // line and the exit code section.
    auto hilfe = Starten({"--help"});
    EXPECT_EQ(hilfe.status, 0);
    EXPECT_NE(hilfe.ausgabe.find("pausenschnitt DATEI SCHWELLE LAENGE"), std::string::npos);
    EXPECT_NE(hilfe.ausgabe.find("Rückgabewert"), std::string::npos);
}

TEST(SonabelCli, BearbeitetUndMeldetWieDieFenster) {
    TestOrdner ordner;
    auto spur = ordner.Pfad("Track001.wav");
    WavSchreiben(spur, {10000, 5000, -12000, 0});
    auto lauf = Starten({"volumen", Q(spur)});
    EXPECT_EQ(lauf.status, 0);
    EXPECT_EQ(lauf.ausgabe, "Die Optimierung ist fertig! \n");
    EXPECT_EQ(WavSamplesLesen(spur), (std::vector<std::int16_t>{32000, 16000, -32766, 0}));

    // A second `volumen` on a file already at full scale still succeeds, with its own message.
    lauf = Starten({"volumen", Q(spur)});
    EXPECT_EQ(lauf.status, 0);
    EXPECT_EQ(lauf.ausgabe, "Die Datei war bereits maximal ausgesteuert.\n");

    // Half the level halves each value: 32000 to 16000, -32766 to -16383.
    lauf = Starten({"niveau", Q(spur), "50"});
    EXPECT_EQ(lauf.status, 0);
    EXPECT_EQ(WavSamplesLesen(spur), (std::vector<std::int16_t>{16000, 8000, -16383, 0}));

    // Only the second value of each pair doubles at 200 percent on the right: 8000 becomes 16000,
    // while 0 stays 0 and the first values keep their level.
    lauf = Starten({"balance", Q(spur), "rechts", "200"});
    EXPECT_EQ(lauf.status, 0);
    EXPECT_EQ(WavSamplesLesen(spur), (std::vector<std::int16_t>{16000, 16000, -16383, 0}));

    // A refused operation ends with 1 and prints the window's message, line break included, on
    // stderr and nothing else.
    lauf = Starten({"einblenden", Q(spur)});
    EXPECT_EQ(lauf.status, 1);
    EXPECT_EQ(lauf.fehler,
              "Die Datei ist kleiner als 700KB und kann daher\nnicht bearbeitet werden.\n");

    // An 8-bit mono file is refused before anything is written, so no gedreht.wav appears.
    WavRohSchreiben(ordner.Pfad("acht.wav"), std::string(200000, 'x'), WavFormat{8, 11025, 1});
    lauf = Starten({"kanaltausch", Q(ordner.Pfad("acht.wav"))});
    EXPECT_EQ(lauf.status, 1);
    EXPECT_EQ(lauf.fehler, "Die Datei hat ein nicht unterstütztes Format!\n");
    EXPECT_FALSE(fs::exists(ordner.Pfad("gedreht.wav")));

    lauf = Starten({"volumen", Q(ordner.Pfad("fehlt.wav"))});
    EXPECT_EQ(lauf.status, 1);
}

// 100000 values of i % 1000 make the track long enough for the swap; block.wav is a second,
// two-value track for the merge below.
TEST(SonabelCli, SchreibtNeueDateienInDenOrdnerDerSpur) {
    TestOrdner ordner;
    std::vector<std::int16_t> werte;
    for (int i = 0; i < 100000; ++i) {
        werte.push_back(static_cast<std::int16_t>(i % 1000));
    }
    WavSchreiben(ordner.Pfad("Track002.wav"), werte);
    WavSchreiben(ordner.Pfad("block.wav"), {7, 8});
    auto lauf = Starten({"kanaltausch", Q(ordner.Pfad("Track002.wav"))});
    EXPECT_EQ(lauf.status, 0);
    EXPECT_EQ(lauf.ausgabe, "Die beiden Kanäle der Datei wurden herumgedreht!\n"
                            "Die Ergebnisdatei hat den Namen: Gedreht.wav\n");
    // The first pair was (0, 1), so after the swap the first value is 1.
    EXPECT_EQ(WavSamplesLesen(ordner.Pfad("gedreht.wav"))[0], 1);
    // Removed so that the merge below sees only block.wav and Track002.wav, which the expected
    // length of 2 + 100000 values counts.
    fs::remove(ordner.Pfad("gedreht.wav"));

    // block.wav comes before Track002.wav in the track list.
    lauf = Starten({"zusammenfassen", Q(ordner.Wurzel())});
    EXPECT_EQ(lauf.status, 0);
    EXPECT_EQ(lauf.ausgabe, "Alle Tracks wurden zusammengefasst.\n");
    auto sample = WavSamplesLesen(ordner.Pfad("sample.wav"));
    ASSERT_EQ(sample.size(), 2u + werte.size());
    EXPECT_EQ(sample[0], 7);
    // Value 2 is the first of Track002.wav (0), right after the two of block.wav.
    EXPECT_EQ(sample[2], 0);
    EXPECT_EQ(sample.back(), werte.back());

    // The folder now holds block.wav, Track002.wav and sample.wav, so three files are optimized.
    lauf = Starten({"optimieren", Q(ordner.Wurzel())});
    EXPECT_EQ(lauf.status, 0);
    EXPECT_NE(lauf.ausgabe.find("Alle 3 Dateien wurden bearbeitet."), std::string::npos);
}

TEST(SonabelCli, BerichtNenntDieDatenmengeWieDasHauptfenster) {
    TestOrdner ordner;
    // 1000117 bytes in all: in single precision 1,000117 MB, whose shortest decimal form would
    // have one digit more than the totals line shows.
    WavSchreiben(ordner.Pfad("Track001.wav"), Sinus(125000, 2, 440, 3000));
    WavRohSchreiben(ordner.Pfad("Track002.wav"), std::string(500029, '\x10'));
    const auto liste = TracklisteLesen(ordner.OrdnerText());
    ASSERT_EQ(GesamtText(GesamtMenge(liste.gesamtBytes), 0), "1,000117MB  0:00");
    auto lauf = Starten({"optimieren", Q(ordner.Wurzel())});
    EXPECT_EQ(lauf.status, 0) << lauf.fehler;
    EXPECT_NE(lauf.ausgabe.find("Alle 2 Dateien wurden bearbeitet."), std::string::npos);
    EXPECT_NE(lauf.ausgabe.find("Sek - Datenmenge: 1,000117MB  \n"), std::string::npos)
        << lauf.ausgabe;
}

// 3 loud steps, 20 silent ones, then 3 loud ones give two pieces at threshold 500 and length 1; a
// constant 9000 with no silence finds no pause even at the highest threshold and ends with 1.
TEST(SonabelCli, PausenschnittOhneRueckfrage) {
    TestOrdner ordner;
    // Loud, a pause of 20 detection steps, loud.
    std::vector<std::int16_t> werte(32000 * 3, 9000);
    werte.resize(werte.size() + 32000 * 20, 0);
    werte.resize(werte.size() + 32000 * 3, 9000);
    auto spur = ordner.Pfad("Track001.wav");
    WavSchreiben(spur, werte);
    auto lauf = Starten({"pausenschnitt", Q(spur), "500", "1"});
    EXPECT_EQ(lauf.status, 0);
    EXPECT_EQ(lauf.ausgabe, "Die Wave-Datei wurde in 2 einzelne Dateien zerlegt!\n");
    EXPECT_EQ(ordner.Dateien(),
              (std::vector<std::string>{"Track001.wav", "t0000001.wav", "t0000002.wav"}));

    WavSchreiben(spur, std::vector<std::int16_t>(200000, 9000));
    lauf = Starten({"pausenschnitt", Q(spur), "3500", "5"});
    EXPECT_EQ(lauf.status, 1);
    EXPECT_EQ(lauf.fehler, "Es wurden keine Pausen in der Audiodatei gefunden!\n");
}

} // namespace
} // namespace sonabel
