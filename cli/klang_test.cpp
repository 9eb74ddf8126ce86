// The commands effekt, echo and mischen of sonabel-cli, run as a user's script runs them.
#include "tests/cli_lauf.h"
#include "tests/fixtures.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <sys/resource.h>

namespace sonabel {
namespace {

namespace fs = std::filesystem;

// Every case here is a malformed call: each must end with status 2 and point to sonabel-cli
// --help, and none may leave a file behind. For effekt, 5 is refused because it is the echo entry,
// 14 and -1 fall outside 0 to 13, and a FAKTOR of nan, inf, ±1e308 or 32769 lies outside the
// closed range -32768 to 32768. For echo, 1.5 is not an integer and -500 is below 0.
TEST(KlangCli, FalscherAufrufEndetMitZwei) {
    TestOrdner ordner;
    WavSchreiben(ordner.Pfad("t.wav"), {1, 2});
    const QString t = Q(ordner.Pfad("t.wav"));
    const QStringList faelle[] = {{"effekt", t},
                                  {"effekt", t, "5"},
                                  {"effekt", t, "14"},
                                  {"effekt", t, "-1"},
                                  {"effekt", t, "zwei"},
                                  {"effekt", t, "10", "stark"},
                                  {"effekt", t, "10", "2", "3"},
                                  {"effekt", t, "10", "nan"},
                                  {"effekt", t, "11", "inf"},
                                  {"effekt", t, "10", "1e308"},
                                  {"effekt", t, "11", "-1e308"},
                                  {"effekt", t, "10", "32769"},
                                  {"echo", t},
                                  {"echo", t, "1.5"},
                                  {"echo", t, "-500"},
                                  {"mischen", t, t, "0", "0"},
                                  {"mischen", t, t, "0", "30001", "keine"},
                                  {"mischen", t, t, "-1", "0", "keine"},
                                  {"mischen", t, t, "0", "0", "15"},
                                  {"mischen", t, t, "0", "0", "100"},
                                  {"mischen", t, t, "0", "0", "alle"}};
    for (const auto& argumente : faelle) {
        auto lauf = Starten(argumente);
        EXPECT_EQ(lauf.status, 2) << argumente.join(' ').toStdString();
        EXPECT_NE(lauf.fehler.find("sonabel-cli --help"), std::string::npos);
    }
    // Only the track itself may remain, so a refused call must not create vorhören.wav or
    // gemischt.wav.
    EXPECT_EQ(ordner.Dateien(), (std::vector<std::string>{"t.wav"}));
    // The help text must name the syntax of all three commands and describe the exit status.
    auto hilfe = Starten({"--help"});
    EXPECT_EQ(hilfe.status, 0);
    for (const char* zeile :
         {"effekt DATEI NUMMER [FAKTOR]", "echo DATEI MS",
          "mischen DATEI1 DATEI2 VERZOEGERUNG1 VERZOEGERUNG2 ABSENKUNG", "Rückgabewert"}) {
        EXPECT_NE(hilfe.ausgabe.find(zeile), std::string::npos) << zeile;
    }
}

// Every result is written beside the first file given, even when the second file of a mix lives in
// another folder.
TEST(KlangCli, SchreibtVorhoerdateiUndMischungInDenOrdnerDerErstenDatei) {
    TestOrdner ordner;
    const auto spur = ordner.Pfad("Track001.wav");
    WavSchreiben(spur, {20000, -20000, 100, -100});
    // With effect 10 and factor 2, the ±20000 samples come out as 32766, while 100 and -100 stay
    // as they were.
    auto lauf = Starten({"effekt", Q(spur), "10", "2"});
    EXPECT_EQ(lauf.status, 0) << lauf.fehler;
    EXPECT_EQ(WavSamplesLesen(ordner.Pfad("vorhören.wav")),
              (std::vector<std::int16_t>{32766, 32766, 100, -100}));
    // No factor counts as 1.
    lauf = Starten({"effekt", Q(spur), "11"});
    // The same track under effect 11 with the default factor 1 turns both positive samples into 0
    // and keeps both negative ones.
    EXPECT_EQ(lauf.status, 0);
    EXPECT_EQ(WavSamplesLesen(ordner.Pfad("vorhören.wav")),
              (std::vector<std::int16_t>{0, -20000, 0, -100}));

    // A 0 ms echo lays the track onto itself, so sample -100 becomes -200.
    lauf = Starten({"echo", Q(spur), "0"});
    EXPECT_EQ(lauf.status, 0);
    EXPECT_EQ(WavSamplesLesen(ordner.Pfad("vorhören.wav"))[3], -200);
    // A delay whose bytes overflow a 64-bit product is refused like any too long one.
    const std::string vorschau = DateiLesen(ordner.Pfad("vorhören.wav"));
    // The first value is one past the limit of 12173943 ms for this track, and the other two are
    // large enough to overflow the byte count. All three must give the same refusal with status 1.
    for (const char* ms : {"12173944", "99999999999999999", "9223372036854775807"}) {
        lauf = Starten({"echo", Q(spur), ms});
        EXPECT_EQ(lauf.status, 1) << ms;
        EXPECT_EQ(lauf.fehler, "Das Echo darf höchstens 12173943 Millisekunden lang sein!\n");
    }
    EXPECT_EQ(DateiLesen(ordner.Pfad("vorhören.wav")), vorschau);

    TestOrdner anderer;
    const auto zweite = anderer.Pfad("b.wav");
    WavSchreiben(zweite, {1, 2, 3, 4});
    lauf = Starten({"mischen", Q(spur), Q(zweite), "0", "0", "keine"});
    EXPECT_EQ(lauf.status, 0) << lauf.fehler;
    // With both delays 0 and no lowering, sample 100 of the track and sample 3 of b.wav add up to
    // 103.
    EXPECT_EQ(WavSamplesLesen(ordner.Pfad("gemischt.wav"))[2], 103);
    EXPECT_EQ(ordner.Dateien(),
              (std::vector<std::string>{"Track001.wav", "gemischt.wav", "vorhören.wav"}));

    // The mixer's own output file is refused as an input, even when the lowering value is valid.
    lauf = Starten({"mischen", Q(spur), Q(ordner.Pfad("gemischt.wav")), "0", "0", "50"});
    EXPECT_EQ(lauf.status, 1);
    EXPECT_EQ(lauf.fehler, "Die Audiodatei gemischt.wav kann nicht zum Mischen verwendet werden!\n"
                           "Bitte umbenennen und den vorgang wiederholen!\n");
}

// A 6-channel WAV is refused with status 1 by effekt, echo and mischen alike. 8-bit mono tracks
// are accepted by all three.
TEST(KlangCli, UnpassendeDateiWirdAbgelehnt) {
    TestOrdner ordner;
    WavRohSchreiben(ordner.Pfad("sechs.wav"), std::string(2400, 'x'), WavFormat{16, 44100, 6});
    WavSchreiben(ordner.Pfad("t.wav"), {1, 2});
    const QStringList faelle[] = {
        {"effekt", Q(ordner.Pfad("sechs.wav")), "6"},
        {"echo", Q(ordner.Pfad("sechs.wav")), "100"},
        {"mischen", Q(ordner.Pfad("t.wav")), Q(ordner.Pfad("sechs.wav")), "0", "100", "0"}};
    for (const auto& argumente : faelle) {
        auto lauf = Starten(argumente);
        EXPECT_EQ(lauf.status, 1) << argumente.join(' ').toStdString();
        EXPECT_EQ(lauf.fehler,
                  "Die Datei hat 6 Kanäle. Sonabel bearbeitet nur Mono- und Stereo-WAVs.\n");
    }
    // An 8-bit track is processed: its preview, its echo, its mix with another 8-bit track.
    WavRohSchreiben(ordner.Pfad("acht.wav"), std::string(2000, 'x'), WavFormat{8, 11025, 1});
    // Both 8-bit tracks are 11025 Hz mono but differ in length, 2000 against 1000 bytes, so the
    // mix combines tracks of unequal size.
    WavRohSchreiben(ordner.Pfad("acht2.wav"), std::string(1000, 'y'), WavFormat{8, 11025, 1});
    const QStringList gute[] = {
        {"effekt", Q(ordner.Pfad("acht.wav")), "6"},
        {"echo", Q(ordner.Pfad("acht.wav")), "100"},
        {"mischen", Q(ordner.Pfad("acht2.wav")), Q(ordner.Pfad("acht.wav")), "0", "100", "0"}};
    for (const auto& argumente : gute) {
        EXPECT_EQ(Starten(argumente).status, 0) << argumente.join(' ').toStdString();
    }
    // The successful runs add only gemischt.wav and vorhören.wav. The refused 6-channel runs add
    // nothing.
    EXPECT_EQ(ordner.Dateien(), (std::vector<std::string>{"acht.wav", "acht2.wav", "gemischt.wav",
                                                          "sechs.wav", "t.wav", "vorhören.wav"}));
}

// A track of 5 GB (a recording whose header was never finished: data size 0, the samples to
// the end of the file) gives a preview no WAV header can describe: refused before a byte is
// written. The track is sparse; the file-size limit keeps a run that writes anyway short.
// An unfinished recording of 5 GB (data size 0): no result could be described by a WAV, so the
// preview and the whole-track operations refuse before writing (the file-size limit would
// otherwise end them after 10 MB with a write error).
TEST(KlangCli, ZuGrossesErgebnisWirdVorherAbgelehnt) {
    TestOrdner ordner;
    const auto spur = ordner.Pfad("Track001.wav");
    // The header comes from an empty sample list with data size 0. resize_file then stretches the
    // file to 5 GB without writing the samples.
    DateiSchreiben(spur, WavKopfBytes({}, 0));
    fs::resize_file(spur, 5'000'000'000);
    const QStringList faelle[] = {{"effekt", Q(spur), "1"},
                                  {"echo", Q(spur), "100"},
                                  {"niveau", Q(spur), "50"},
                                  {"kanaltausch", Q(spur)},
                                  {"balance", Q(spur), "links", "50"}};
    for (const auto& argumente : faelle) {
        QProcess prozess;
        // The child process may write at most 10 MB, so a run that wrongly starts writing is cut
        // off early instead of filling the disk.
        prozess.setChildProcessModifier([] {
            rlimit grenze{10'000'000, 10'000'000};
            ::setrlimit(RLIMIT_FSIZE, &grenze);
        });
        prozess.start(QCoreApplication::applicationDirPath() + "/sonabel-cli", argumente);
        // Each run gets 60 seconds, because reaching the refusal must not require reading through
        // all 5 GB.
        ASSERT_TRUE(prozess.waitForFinished(60000));
        EXPECT_EQ(prozess.exitCode(), 1) << argumente.join(' ').toStdString();
        // Here the error text is read straight from the process's standard error, since this case
        // starts the process itself.
        EXPECT_EQ(prozess.readAllStandardError().toStdString(),
                  "Das Ergebnis wäre größer als 4 GB; so große Dateien kann eine WAV-Datei nicht "
                  "beschreiben.\nEs wurde nichts verändert.\n")
            << argumente.join(' ').toStdString();
    }
    // The 5 GB track must still be the only file in the folder: no run wrote a preview or changed
    // the track.
    EXPECT_EQ(ordner.Dateien(), std::vector<std::string>{"Track001.wav"});
}

} // namespace
} // namespace sonabel
