// sonabel-cli's mp3, wav and kopf, run as a user's script runs them.
#include "tests/cli_lauf.h"
#include "tests/fixtures.h"
#include "wav/wav.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <thread>

namespace sonabel {
namespace {

namespace fs = std::filesystem;

TEST(SonabelCliMp3, FalscherAufrufEndetMitZwei) {
    TestOrdner ordner;
    WavSchreiben(ordner.Pfad("t.wav"), {1, 2});
    const QString t = Q(ordner.Pfad("t.wav"));
    // A missing bitrate, an unlisted one, one with a suffix, wav without a file, wav given a .wav,
    // and kopf with a rate below 1000 or above 99999, a depth of 12, 3 channels, or no channel
    // count.
    const QStringList faelle[] = {{"mp3", t},
                                  {"mp3", t, "100"},
                                  {"mp3", t, "128k"},
                                  {"wav"},
                                  {"wav", t},
                                  {"kopf", t, "999", "16", "2"},
                                  {"kopf", t, "100000", "16", "2"},
                                  {"kopf", t, "44100", "12", "2"},
                                  {"kopf", t, "44100", "16", "3"},
                                  {"kopf", t, "44100", "16"}};
    for (const auto& argumente : faelle) {
        auto lauf = Starten(argumente);
        // Every case ends with status 2 and points to the help.
        EXPECT_EQ(lauf.status, 2) << argumente.join(' ').toStdString();
        EXPECT_NE(lauf.fehler.find("sonabel-cli --help"), std::string::npos);
    }
    // None of the refused calls changed t.wav or created another file.
    EXPECT_EQ(DateiLesen(ordner.Pfad("t.wav")), WavKopfBytes({}, 4) + std::string("\1\0\2\0", 4));
    EXPECT_EQ(ordner.Dateien(), std::vector<std::string>{"t.wav"});
    auto hilfe = Starten({"--help"});
    EXPECT_NE(hilfe.ausgabe.find("mp3 DATEI KBPS"), std::string::npos);
    // The wav line must begin a line with two spaces of indent.
    EXPECT_NE(hilfe.ausgabe.find("\n  wav DATEI.mp3 [--ersetzen]"), std::string::npos);
    EXPECT_NE(hilfe.ausgabe.find("kopf DATEI RATE BITS KANAELE"), std::string::npos);
}

TEST(SonabelCliMp3, HinUndZurueckUndKopf) {
    // The test is skipped when lame is not on PATH; `command -v` exits nonzero when the name is
    // not found.
    if (std::system("command -v lame >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "lame fehlt";
    }
    TestOrdner ordner;
    const auto spur = ordner.Pfad("Track001.wav");
    WavSchreiben(spur, Sinus(22050, 2, 440, 8000));
    auto lauf = Starten({"mp3", Q(spur), "192"});
    EXPECT_EQ(lauf.status, 0) << lauf.fehler;
    EXPECT_EQ(lauf.ausgabe, "Konvertierung erledigt!\n");
    // The source is removed, so the decode must create Track001.wav anew with a canonical 16-bit,
    // 44100 Hz stereo header.
    fs::remove(spur);
    lauf = Starten({"wav", Q(ordner.Pfad("Track001.mp3"))});
    EXPECT_EQ(lauf.status, 0) << lauf.fehler;
    KanonischerKopfErwartet(spur, 16, 44100, 2);

    // A WAV that is there already is replaced only with --ersetzen, wherever it stands.
    WavSchreiben(spur, {1, 2});
    // Kept to show that the refused decode left the worked-on track as it was.
    const std::string bearbeitet = DateiLesen(spur);
    lauf = Starten({"wav", Q(ordner.Pfad("Track001.mp3"))});
    EXPECT_EQ(lauf.status, 1);
    EXPECT_EQ(lauf.fehler, "Die Datei Track001.wav gibt es schon und wurde nicht ersetzt.\n"
                           "Mit --ersetzen wird sie ersetzt.\n");
    EXPECT_EQ(DateiLesen(spur), bearbeitet);
    // --ersetzen is accepted before or after the file name.
    for (const QStringList& aufruf :
         {QStringList{"wav", "--ersetzen", Q(ordner.Pfad("Track001.mp3"))},
          QStringList{"wav", Q(ordner.Pfad("Track001.mp3")), "--ersetzen"}}) {
        WavSchreiben(spur, {1, 2});
        lauf = Starten(aufruf);
        EXPECT_EQ(lauf.status, 0) << lauf.fehler;
        KanonischerKopfErwartet(spur, 16, 44100, 2);
        // More than 10000 bytes shows that the decoded audio replaced the tiny file.
        EXPECT_GT(fs::file_size(spur), 10000u);
    }

    // 3000 bytes of text, which lame cannot decode.
    DateiSchreiben(ordner.Pfad("kaputt.mp3"), std::string(3000, 'x'));
    lauf = Starten({"wav", Q(ordner.Pfad("kaputt.mp3"))});
    EXPECT_EQ(lauf.status, 1);
    // Only the German line: lame's own English words do not reach the user.
    EXPECT_EQ(lauf.fehler,
              "Die Datei kaputt.mp3 konnte nicht ins WAVE-Format konvertiert werden.\n");
    // A failed decode leaves no kaputt.wav behind.
    EXPECT_FALSE(fs::exists(ordner.Pfad("kaputt.wav")));

    const std::string vorher = DateiLesen(spur);
    lauf = Starten({"kopf", Q(spur), "22050", "16", "2"});
    EXPECT_EQ(lauf.status, 0) << lauf.fehler;
    // The message is the new format description, with a decimal comma in the rate.
    EXPECT_EQ(lauf.ausgabe, "16Bit 22,05Khz Stereo\n");
    // Everything after the 44-byte canonical header is unchanged: only the header is rewritten.
    EXPECT_EQ(DateiLesen(spur).substr(44), vorher.substr(44));
    KanonischerKopfErwartet(spur, 16, 22050, 2);
}

// kopf takes every bit depth the program records, and a chunk after the samples stays a chunk:
// the data size counts the samples, every byte after the header stays.
TEST(SonabelCliMp3, KopfJedeBittiefeUndChunkDanach) {
    TestOrdner ordner;
    const auto spur = ordner.Pfad("t.wav");
    // 4800 sample bytes, then a LIST chunk of size 4 holding its INFO word.
    const std::string daten =
        std::string(4800, '\x11') + "LIST" + std::string("\4\0\0\0", 4) + "INFO";
    DateiSchreiben(spur, WavKopfBytes({16, 44100, 2}, 4800) + daten);
    // The file is rewritten twice in a row, and each time the bytes after the header must stay.
    for (const char* bits : {"24", "32"}) {
        auto lauf = Starten({"kopf", Q(spur), "48000", bits, "2"});
        EXPECT_EQ(lauf.status, 0) << bits << ": " << lauf.fehler;
        EXPECT_EQ(lauf.ausgabe, std::string(bits) + "Bit 48Khz Stereo\n");
        EXPECT_EQ(DateiLesen(spur).substr(44), daten);
        const auto kopf = KopfLesen(spur);
        ASSERT_TRUE(kopf);
        EXPECT_EQ(kopf->bitsProSample, std::atoi(bits));
        EXPECT_EQ(kopf->datenGroesse, 4800u);
        // The RIFF size counts the whole file minus its 8-byte RIFF id and size field: 44 + 4812 -
        // 8 = 4848.
        EXPECT_EQ(kopf->riffGroesse, 44u + daten.size() - 8u);
    }
}

// Nothing hangs and nothing runs for minutes: a FIFO under a track's name is no file to read,
// and a rate the program never records is refused before lame starts.
TEST(SonabelCliMp3, FifoUndUnsinnigeRateWerdenAbgelehnt) {
    TestOrdner ordner;
    const auto fifo = ordner.Pfad("fifo.wav");
    // Reading a FIFO would block without a writer, so each command must instead end with status 1.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    for (const QStringList& aufruf :
         {QStringList{"kopf", Q(fifo), "44100", "16", "2"}, QStringList{"mp3", Q(fifo), "128"},
          QStringList{"volumen", Q(fifo)}}) {
        auto lauf = Starten(aufruf);
        EXPECT_EQ(lauf.status, 1) << aufruf[0].toStdString() << ": " << lauf.fehler;
    }
    const auto langsam = ordner.Pfad("langsam.wav");
    // The expected message shows that this header declares a rate of 1 Hz.
    WavRohSchreiben(langsam, std::string(4000, '\x10'), {16, 1, 2});
    auto lauf = Starten({"mp3", Q(langsam), "128"});
    EXPECT_EQ(lauf.status, 1);
    EXPECT_EQ(lauf.fehler,
              "Die Datei langsam.wav hat eine nicht unterstützte Abtastrate (1 Hz) und "
              "wurde nicht nach MP3 konvertiert.\n");
    // Neither refused call left an MP3 or any other new file.
    EXPECT_EQ(ordner.Dateien(), (std::vector<std::string>{"fifo.wav", "langsam.wav"}));
}

// Whether process `pid` still runs (a zombie has ended).
bool Laeuft(pid_t pid) {
    // A missing stat file means the process is gone, so this returns false.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string zeile;
    if (!std::getline(stat, zeile)) {
        return false;
    }
    // The command name sits in parentheses and may itself contain ')' or spaces, so the last ')'
    // is searched. The state letter stands two characters after it, and Z marks a zombie.
    const auto klammer = zeile.rfind(')');
    return klammer != std::string::npos && klammer + 2 < zeile.size() && zeile[klammer + 2] != 'Z';
}

// A killed sonabel-cli takes lame with it, both ways: no coder writes on for nobody.
TEST(SonabelCliMp3, LameEndetMitDemGetoetetenAufruf) {
    TestOrdner werkzeug;
    TestOrdner ordner;
    const auto pidDatei = werkzeug.Pfad("lame.pid");
    // A coder that says who it is and then takes its time.
    DateiSchreiben(werkzeug.Pfad("lame"),
                   "#!/bin/sh\necho $$ > '" + pidDatei.string() + "'\nexec sleep 60\n");
    // owner_all makes the script executable.
    fs::permissions(werkzeug.Pfad("lame"), fs::perms::owner_all);
    const auto spur = ordner.Pfad("Track001.wav");
    WavSchreiben(spur, Sinus(4410, 2, 440, 8000));
    DateiSchreiben(ordner.Pfad("Lied.mp3"), std::string(3000, 'x'));
    auto umgebung = QProcessEnvironment::systemEnvironment();
    // The tool folder is put ahead of PATH in the child's environment, so a lookup on PATH meets
    // this script first.
    umgebung.insert("PATH", Q(werkzeug.Wurzel()) + ":" + umgebung.value("PATH"));
    const QStringList aufrufe[] = {{"mp3", Q(spur), "128"}, {"wav", Q(ordner.Pfad("Lied.mp3"))}};
    for (const auto& aufruf : aufrufe) {
        SCOPED_TRACE(aufruf[0].toStdString());
        fs::remove(pidDatei);
        QProcess prozess;
        prozess.setProcessEnvironment(umgebung);
        prozess.start(QCoreApplication::applicationDirPath() + "/sonabel-cli", aufruf);
        ASSERT_TRUE(prozess.waitForStarted());
        pid_t lame = 0;
        // This waits up to 500 × 10 ms = 5 s for the pid file; a read before the script writes it
        // leaves lame at 0.
        for (int i = 0; i < 500 && lame == 0; ++i) {
            std::ifstream(pidDatei) >> lame;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_GT(lame, 0) << "lame wurde nicht gestartet";
        ASSERT_TRUE(Laeuft(lame));
        // QProcess::kill sends SIGKILL, so sonabel-cli itself gets no chance to clean up.
        prozess.kill();
        ASSERT_TRUE(prozess.waitForFinished(10000));
        // The process gets up to another 5 s to end.
        for (int i = 0; i < 500 && Laeuft(lame); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_FALSE(Laeuft(lame));
        // Ends a leftover process so a failing run does not keep a sleep running for 60 s.
        if (Laeuft(lame)) {
            ::kill(lame, SIGKILL); // the test's own stand-in
        }
    }
    // Neither killed call left an output or partial file; only the two sources remain.
    EXPECT_EQ(ordner.Dateien(), (std::vector<std::string>{"Lied.mp3", "Track001.wav"}));
}

} // namespace
} // namespace sonabel
