// The command-line program, run as a user's script runs it.
#include "cli/befehle.h"
#include "core/dateien.h"
#include "processing/verarbeitung.h"
#include "sitzung/trackliste.h"
#include "tests/cli_lauf.h"
#include "tests/fixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace sonabel {
namespace {

namespace fs = std::filesystem;

// Each call in the list is badly formed and must be refused before any file is touched. The
// refusal must end with Aufruffehler (2) rather than Fehlschlag (1), and stderr must carry the
// help hint that Aufruf appends.
TEST(SonabelCli, FalscherAufrufEndetMitZwei) {
    TestOrdner ordner;
    WavSchreiben(ordner.Pfad("t.wav"), {1, 2});
    const QString t = Q(ordner.Pfad("t.wav"));
    // The first case is an empty argument list, with no command word at all.
    const QStringList faelle[] = {{},
                                  {"umdrehen", t},
                                  {"volumen"},
                                  {"niveau", t, "155"},
                                  {"niveau", t, "210"},
                                  {"balance", t, "mitte", "50"},
                                  {"balance", t, "links", "310"},
                                  {"pausenschnitt", t, "400", "2"},
                                  {"pausenschnitt", t, "500", "6"}};
    // Starten runs the built program and returns its exit status, stdout and stderr, so each case
    // is checked as a script would see it.
    for (const auto& argumente : faelle) {
        auto lauf = Starten(argumente);
        // The joined arguments name the failing case in the test output.
        EXPECT_EQ(lauf.status, 2) << argumente.join(' ').toStdString();
        // Checks only that the hint appears, because the text before it differs from case to case.
        EXPECT_NE(lauf.fehler.find("sonabel-cli --help"), std::string::npos);
    }
    // The help text is built from the command table, so the pausenschnitt row's usage line must
    // appear in it word for word.
    auto hilfe = Starten({"--help"});
    EXPECT_EQ(hilfe.status, 0);
    EXPECT_NE(hilfe.ausgabe.find("pausenschnitt DATEI SCHWELLE LAENGE"), std::string::npos);
    EXPECT_NE(hilfe.ausgabe.find("Rückgabewert"), std::string::npos);
}

// Every row of the table: its counts agree with its usage line (words in brackets are
// optional, "..." allows any number), --help shows it, and too few arguments give the row's
// usage as the error.
TEST(SonabelCli, JedeZeileDerTabelleIstAufrufUndHilfe) {
    // The help text is fetched once and searched for every row below.
    const auto hilfe = Starten({"--help"});
    ASSERT_EQ(hilfe.status, 0);
    for (const auto& befehl : Befehle()) {
        const std::string wort(befehl.wort);
        // pflicht counts the mandatory words of the usage line and alle counts every word that
        // names one argument.
        std::size_t pflicht = 0, alle = 0;
        bool beliebig = false;
        std::istringstream woerter(befehl.argumente);
        // Traced on "DATEI MS [MS ...]". DATEI and MS count toward pflicht and alle, giving 2 and
        // 2. "[MS" only raises alle to 3. "...]" sets beliebig. The row must therefore say
        // mindestens 2 and hoechstens Beliebig.
        for (std::string teil; woerter >> teil;) {
            beliebig = beliebig || teil.find("...") != std::string::npos;
            // The condition alle == pflicht stops the count at the first optional word, so a word
            // without brackets after "[X" still counts as optional.
            pflicht += teil.front() != '[' && alle == pflicht;
            // A word containing "..." repeats the one before it, so it adds no fixed argument to
            // the count.
            alle += teil.find("...") == std::string::npos;
        }
        EXPECT_EQ(befehl.mindestens, pflicht) << wort;
        EXPECT_EQ(befehl.hoechstens, beliebig ? Beliebig : alle) << wort;
        // Help lists each row indented by two spaces as "wort argumente", which is what the manual
        // section below relies on.
        EXPECT_NE(hilfe.ausgabe.find("\n  " + wort + " " + befehl.argumente), std::string::npos)
            << wort;

        // The call is the word followed by mindestens − 1 arguments of "1", one fewer than the row
        // needs.
        QStringList zuWenig{QString::fromStdString(wort)};
        for (std::size_t i = 1; i < befehl.mindestens; ++i) {
            zuWenig << "1";
        }
        // The arguments are placeholders and no file named "1" exists. Status 2 and the exact text
        // therefore show that the count is checked before any argument is read.
        const auto lauf = Starten(zuWenig);
        EXPECT_EQ(lauf.status, 2) << wort;
        // The whole stderr must be the row's Aufrufzeile behind "Aufruf: " plus the help hint,
        // nothing more.
        EXPECT_EQ(lauf.fehler, "Aufruf: " + Aufrufzeile(befehl) + "\nHilfe: sonabel-cli --help\n");
    }
}

// --help and --version as a manual page generator reads them: the usage first, sections
// introduced by a line of their own ending in ':', the version after the program's name.
TEST(SonabelCli, HilfeUndVersionFuerDieHandbuchseite) {
    // A manual page generator needs a usage line at the very start and section headings that stand
    // alone on their lines.
    const auto hilfe = Starten({"--help"});
    EXPECT_EQ(hilfe.status, 0);
    // Help must begin with the general usage line, before any section.
    EXPECT_TRUE(hilfe.ausgabe.starts_with("Aufruf: sonabel-cli BEFEHL")) << hilfe.ausgabe;
    for (const char* abschnitt :
         {"\nBefehle:\n", "\nOptionen:\n", "\nRückgabewert:\n", "\nBeispiele:\n"}) {
        EXPECT_NE(hilfe.ausgabe.find(abschnitt), std::string::npos) << abschnitt;
    }
    // Each exit code (Erfolg, Fehlschlag, Aufruffehler) must appear as its own line, indented two
    // spaces, in the Rückgabewert section.
    for (const char* code : {"\n  0 ", "\n  1 ", "\n  2 "}) {
        EXPECT_NE(hilfe.ausgabe.find(code), std::string::npos) << code;
    }
    const auto version = Starten({"--version"});
    EXPECT_EQ(version.status, 0);
    // The expected version text is "sonabel-cli" followed by the SONABEL_VERSION build macro and a
    // newline.
    EXPECT_EQ(version.ausgabe, std::string("sonabel-cli ") + SONABEL_VERSION + "\n");
    // The short option -h must print exactly the same text as --help.
    EXPECT_EQ(Starten({"-h"}).ausgabe, hilfe.ausgabe);
}

// "--help" after a command is the question for help, never a file of that name.
TEST(SonabelCli, HilfeHinterEinemBefehlLaesstDateiInRuhe) {
    // A real WAV file named "--help" lies in the working directory, so a command that took
    // "--help" as its file argument would edit it.
    TestOrdner ordner;
    const auto datei = ordner.Pfad("--help");
    WavSchreiben(datei, {1000, 2000, -3000, 0});
    // The file's bytes are kept to prove afterwards that nothing touched them.
    const auto vorher = DateiLesen(datei);
    // The cases cover "--help" as a command's only argument, as the file of a converting command,
    // and in front of a number.
    for (const QStringList& argumente :
         {QStringList{"volumen", "--help"}, QStringList{"wav", "--help"},
          QStringList{"niveau", "--help", "50"}}) {
        // QProcess is used directly instead of Starten because the relative name "--help" must
        // resolve inside the test folder.
        QProcess prozess;
        prozess.setWorkingDirectory(Q(ordner.Wurzel()));
        prozess.start(QCoreApplication::applicationDirPath() + "/sonabel-cli", argumente);
        ASSERT_TRUE(prozess.waitForFinished(60000));
        // Help after a command counts as success, exit 0, and prints usage on stdout, not a usage
        // error on stderr.
        EXPECT_EQ(prozess.exitCode(), 0) << argumente.join(' ').toStdString();
        EXPECT_TRUE(prozess.readAllStandardOutput().startsWith("Aufruf: sonabel-cli"));
    }
    // The file must be unchanged byte for byte, and no other file may have been created beside it.
    EXPECT_EQ(DateiLesen(datei), vorher);
    EXPECT_EQ(ordner.Dateien(), std::vector<std::string>{"--help"});
}

// Each command must print the same message text that the windows show and change the samples
// exactly as the in-process operations do.
TEST(SonabelCli, BearbeitetUndMeldetWieDieFenster) {
    TestOrdner ordner;
    auto spur = ordner.Pfad("Track001.wav");
    WavSchreiben(spur, {10000, 5000, -12000, 0});
    // The first maximisation scales the track, and the success message keeps its trailing space.
    auto lauf = Starten({"volumen", Q(spur)});
    EXPECT_EQ(lauf.status, 0);
    EXPECT_EQ(lauf.ausgabe, "Die Optimierung ist fertig! \n");
    EXPECT_EQ(WavSamplesLesen(spur), (std::vector<std::int16_t>{32000, 16000, -32766, 0}));

    // A second maximisation finds nothing left to gain; it reports that and still exits 0.
    lauf = Starten({"volumen", Q(spur)});
    EXPECT_EQ(lauf.status, 0);
    EXPECT_EQ(lauf.ausgabe, "Die Datei war bereits maximal ausgesteuert.\n");

    // With a level of 50, every sample is halved; −32766 becomes −16383.
    lauf = Starten({"niveau", Q(spur), "50"});
    EXPECT_EQ(lauf.status, 0);
    EXPECT_EQ(WavSamplesLesen(spur), (std::vector<std::int16_t>{16000, 8000, -16383, 0}));

    // Only the second value of each pair changes (8000 becomes 16000), which shows that "rechts
    // 200" doubles one channel of interleaved stereo data.
    lauf = Starten({"balance", Q(spur), "rechts", "200"});
    EXPECT_EQ(lauf.status, 0);
    EXPECT_EQ(WavSamplesLesen(spur), (std::vector<std::int16_t>{16000, 16000, -16383, 0}));

    // A fade-in on a file this small is refused with the window's two-line message and exit 1.
    lauf = Starten({"einblenden", Q(spur)});
    EXPECT_EQ(lauf.status, 1);
    EXPECT_EQ(lauf.fehler,
              "Die Datei ist kleiner als 700KB und kann daher\nnicht bearbeitet werden.\n");

    // 200000 raw bytes are written as 8-bit mono at 11025 Hz, so there is no second channel to
    // swap.
    WavRohSchreiben(ordner.Pfad("acht.wav"), std::string(200000, 'x'), WavFormat{8, 11025, 1});
    lauf = Starten({"kanaltausch", Q(ordner.Pfad("acht.wav"))});
    EXPECT_EQ(lauf.status, 1);
    EXPECT_EQ(lauf.fehler,
              "Die Datei acht.wav ist mono: sie hat keine zwei Kanäle zum Tauschen.\n");
    // The refused swap must not leave a result file behind.
    EXPECT_FALSE(fs::exists(ordner.Pfad("gedreht.wav")));

    // A missing file is a failed operation (1), not a malformed call (2).
    lauf = Starten({"volumen", Q(ordner.Pfad("fehlt.wav"))});
    EXPECT_EQ(lauf.status, 1);
}

// New files go next to the track they came from, and folder commands write into the folder they
// are given.
TEST(SonabelCli, SchreibtNeueDateienInDenOrdnerDerSpur) {
    TestOrdner ordner;
    std::vector<std::int16_t> werte;
    // The samples run 0, 1, 2, … 999 and repeat, so the first two values of the track are 0 and 1.
    for (int i = 0; i < 100000; ++i) {
        werte.push_back(static_cast<std::int16_t>(i % 1000));
    }
    WavSchreiben(ordner.Pfad("Track002.wav"), werte);
    WavSchreiben(ordner.Pfad("block.wav"), {7, 8});
    // Swapping the channels writes gedreht.wav and leaves the track itself unchanged.
    auto lauf = Starten({"kanaltausch", Q(ordner.Pfad("Track002.wav"))});
    EXPECT_EQ(lauf.status, 0);
    EXPECT_EQ(lauf.ausgabe, "Die beiden Kanäle der Datei wurden herumgedreht!\n"
                            "Die Ergebnisdatei hat den Namen: gedreht.wav\n");
    // After the swap, the first value is the former second value, 1.
    EXPECT_EQ(WavSamplesLesen(ordner.Pfad("gedreht.wav"))[0], 1);
    // gedreht.wav is removed so that the merge below joins only block.wav and Track002.wav.
    fs::remove(ordner.Pfad("gedreht.wav"));

    // block.wav comes before Track002.wav in the track list.
    lauf = Starten({"zusammenfassen", Q(ordner.Wurzel())});
    EXPECT_EQ(lauf.status, 0);
    EXPECT_EQ(lauf.ausgabe, "Alle Tracks wurden zusammengefasst.\n");
    auto sample = WavSamplesLesen(ordner.Pfad("sample.wav"));
    // The merged file is block.wav's two values followed by all of Track002's values.
    ASSERT_EQ(sample.size(), 2u + werte.size());
    EXPECT_EQ(sample[0], 7);
    // Index 2 is the first value of Track002, 0, right after block.wav's 7 and 8.
    EXPECT_EQ(sample[2], 0);
    EXPECT_EQ(sample.back(), werte.back());

    // The folder now holds three WAV files, Track002.wav, block.wav and sample.wav, and the report
    // counts each of them.
    lauf = Starten({"optimieren", Q(ordner.Wurzel())});
    EXPECT_EQ(lauf.status, 0);
    EXPECT_NE(lauf.ausgabe.find("Alle 3 Dateien wurden bearbeitet."), std::string::npos);
}

TEST(SonabelCli, BerichtNenntDieDatenmengeWieDasHauptfenster) {
    TestOrdner ordner;
    // 1000117 bytes in all: in single precision 1,000117 MB, whose shortest decimal form would
    // have one digit more than the totals line shows.
    WavSchreiben(ordner.Pfad("Track001.wav"), Sinus(125000, 2, 440, 3000));
    // Track002 is written as 500029 raw bytes of 0x10, which brings the total size to 1000117
    // bytes.
    WavRohSchreiben(ordner.Pfad("Track002.wav"), std::string(500029, '\x10'));
    const auto liste = TracklisteLesen(ordner.OrdnerText());
    // The assertion fixes the main window's totals text before the CLI report is compared with it.
    ASSERT_EQ(GesamtText(GesamtMenge(liste.gesamtBytes), 0), "1,000117MB  0:00");
    auto lauf = Starten({"optimieren", Q(ordner.Wurzel())});
    EXPECT_EQ(lauf.status, 0) << lauf.fehler;
    EXPECT_NE(lauf.ausgabe.find("Alle 2 Dateien wurden bearbeitet."), std::string::npos);
    // The report must print the same rounded figure as the window, not the longer decimal form of
    // the float.
    EXPECT_NE(lauf.ausgabe.find("Sek - Datenmenge: 1,000117MB  \n"), std::string::npos)
        << lauf.ausgabe;
}

// A read-only file that a command would write is refused alike by the operations, the editor,
// the effects and the mixer: named in the message, left as it was.
TEST(SonabelCli, SchreibgeschuetztesZielWirdBenanntUndBleibt) {
    // Each case names the file that its command would write.
    struct Fall {
        QStringList argumente; // "%" stands for the track, "&" for the second track
        std::string ziel;
    };
    // The cases cover an edit in place, an editor command, an effect preview and a mix, each with
    // its own target file.
    const Fall faelle[] = {
        {{"volumen", "%"}, "Track001.wav"},
        {{"block-loeschen", "%", "0", "10"}, "Track001.wav"},
        {{"effekt", "%", "0"}, "vorhören.wav"},
        {{"mischen", "%", "&", "0", "0", "keine"}, "gemischt.wav"},
    };
    for (const auto& fall : faelle) {
        TestOrdner ordner;
        WavSchreiben(ordner.Pfad("Track001.wav"), Sinus(200000, 2, 440, 8000));
        WavSchreiben(ordner.Pfad("Track002.wav"), Sinus(100000, 2, 330, 8000));
        // Commands that write a new file (vorhören.wav, gemischt.wav) get a placeholder there
        // first, so that a read-only file already stands in their way.
        if (!fs::exists(ordner.Pfad(fall.ziel))) {
            WavSchreiben(ordner.Pfad(fall.ziel), {1, 2});
        }
        // Only read permission is left for owner and group, so the command can read the file but
        // not write it.
        fs::permissions(ordner.Pfad(fall.ziel), fs::perms::owner_read | fs::perms::group_read);
        const auto vorher = DateiLesen(ordner.Pfad(fall.ziel));
        QStringList argumente;
        for (const auto& arg : fall.argumente) {
            // The placeholders are replaced by the paths of this case's fresh folder.
            argumente << (arg == "%"   ? Q(ordner.Pfad("Track001.wav"))
                          : arg == "&" ? Q(ordner.Pfad("Track002.wav"))
                                       : arg);
        }
        const auto lauf = Starten(argumente);
        EXPECT_EQ(lauf.status, 1) << fall.argumente[0].toStdString();
        // The refusal names the blocked file and says it stays unchanged; the exit code is 1.
        EXPECT_EQ(lauf.fehler,
                  "Die Datei " + fall.ziel + " ist schreibgeschützt und wird nicht verändert.\n");
        // The protected file must still have its exact former bytes.
        EXPECT_EQ(DateiLesen(ordner.Pfad(fall.ziel)), vorher);
    }
}

TEST(SonabelCli, PausenschnittOhneRueckfrage) {
    TestOrdner ordner;
    // Loud, a pause of 20 detection steps, loud.
    std::vector<std::int16_t> werte(32000 * 3, 9000);
    werte.resize(werte.size() + 32000 * 20, 0);
    werte.resize(werte.size() + 32000 * 3, 9000);
    auto spur = ordner.Pfad("Track001.wav");
    WavSchreiben(spur, werte);
    // Unlike the window, the CLI splits at once without asking first. One pause yields two parts,
    // numbered t0000001 and t0000002.
    auto lauf = Starten({"pausenschnitt", Q(spur), "500", "1"});
    EXPECT_EQ(lauf.status, 0);
    EXPECT_EQ(lauf.ausgabe, "Die Wave-Datei wurde in 2 einzelne Dateien zerlegt!\n");
    EXPECT_EQ(ordner.Dateien(),
              (std::vector<std::string>{"Track001.wav", "t0000001.wav", "t0000002.wav"}));

    // A constant loud signal with no silence leaves nothing to split at.
    WavSchreiben(spur, std::vector<std::int16_t>(200000, 9000));
    lauf = Starten({"pausenschnitt", Q(spur), "3500", "5"});
    // Finding no pause counts as a failure, exit 1, with the window's message on stderr.
    EXPECT_EQ(lauf.status, 1);
    EXPECT_EQ(lauf.fehler, "Es wurden keine Pausen in der Audiodatei gefunden!\n");
}

TEST(SonabelCli, OptimierenZaehltNurWasGetanWurdeUndBalanceMeldetSich) {
    TestOrdner ordner;
    WavSchreiben(ordner.Pfad("Track001.wav"), {1000, 2000});
    WavSchreiben(ordner.Pfad("Track002.wav"), {1000, 2000});
    // This builds a header for 4 bytes of 8-bit mono data, followed by those 4 bytes.
    std::string mulaw = WavKopfBytes({8, 11025, 1}, 4) + "abcd";
    // Byte 20 holds the format tag of the standard WAV header. The expected message shows that 7
    // is read as μ-law.
    mulaw[20] = 7;
    DateiSchreiben(ordner.Pfad("Track003.wav"), mulaw);
    // One file of the folder cannot be processed, so the exit code is 1. The two good files are
    // still processed and counted on stdout.
    auto lauf = Starten({"optimieren", Q(ordner.Wurzel())});
    EXPECT_EQ(lauf.status, 1);
    EXPECT_NE(lauf.ausgabe.find("Alle 2 Dateien wurden bearbeitet."), std::string::npos)
        << lauf.ausgabe;
    // The failure is reported on stderr with the file's name in front of the message.
    EXPECT_NE(lauf.fehler.find("Track003.wav: Die Datei ist im Format μ-law gespeichert."),
              std::string::npos);

    // balance reports its own success message instead of printing nothing.
    lauf = Starten({"balance", Q(ordner.Pfad("Track001.wav")), "links", "50"});
    EXPECT_EQ(lauf.status, 0);
    EXPECT_EQ(lauf.ausgabe, "Die Datei wurde erfolgreich bearbeitet.\n");
}

TEST(SonabelCli, GesperrteSpurWirdAbgewiesenUndBleibtUnveraendert) {
    TestOrdner ordner;
    auto spur = ordner.Pfad("Track001.wav");
    WavSchreiben(spur, Sinus(50000, 2, 440, 8000));
    WavSchreiben(ordner.Pfad("Track002.wav"), Sinus(50000, 2, 440, 8000));
    const auto vorher = DateiLesen(spur);
    {
        // This test process holds the track as the window would during an operation.
        Spursperre sperre(spur);
        // If the lock could not be taken, the refusals below would prove nothing.
        ASSERT_TRUE(sperre.Gehalten());
        // Both edits of the track and the folder commands zusammenfassen and kopf must respect the
        // lock.
        for (const QStringList& argumente :
             {QStringList{"volumen", Q(spur)}, QStringList{"niveau", Q(spur), "50"},
              QStringList{"zusammenfassen", Q(ordner.Wurzel())},
              QStringList{"kopf", Q(spur), "22050", "16", "2"}}) {
            auto lauf = Starten(argumente);
            EXPECT_EQ(lauf.status, 1) << argumente.join(' ').toStdString();
            // Each refusal exits 1 with the same message about another operation.
            EXPECT_EQ(lauf.fehler, "Die Datei wird gerade von einem anderen Vorgang bearbeitet.\n");
        }
    }
    // After the lock is released, the track is unchanged and no result file such as sample.wav has
    // been made.
    EXPECT_EQ(DateiLesen(spur), vorher);
    EXPECT_EQ(ordner.Dateien(), (std::vector<std::string>{"Track001.wav", "Track002.wav"}));
}

// Hidden files that a killed run left in the folder (a split writes its parts under such
// names first) are cleared by every command that writes there; those of a running process stay.
TEST(SonabelCli, JederSchreiberRaeumtVerwaisteDateienWeg) {
    TestOrdner ordner;
    const auto spur = ordner.Pfad("Track001.wav");
    WavSchreiben(spur, Sinus(50000, 2, 440, 8000));
    WavSchreiben(ordner.Pfad("Track002.wav"), Sinus(50000, 2, 330, 8000));
    // This name belongs to no running process, so any writer may remove it.
    const std::string verwaist = VerwaisterTemporaername();
    // The name carries this test's own process ID, which is alive during the run, so it must
    // survive every command.
    const std::string lebend = ".sonabel-" + std::to_string(::getpid()) + "-fedcba9876543210.tmp";
    const auto mp3 = ordner.Pfad("Track001.mp3");
    // The list runs in order. Undo needs the preceding volumen, redo needs the undo, and "wav
    // --ersetzen" needs the Track001.mp3 that the mp3 command made.
    for (const QStringList& argumente :
         {QStringList{"volumen", Q(spur)}, QStringList{"rueckgaengig", Q(spur)},
          QStringList{"wiederholen", Q(spur)}, QStringList{"effekt", Q(spur), "1"},
          QStringList{"echo", Q(spur), "300"},
          QStringList{"mischen", Q(spur), Q(ordner.Pfad("Track002.wav")), "0", "0", "keine"},
          QStringList{"kopf", Q(spur), "22050", "16", "2"}, QStringList{"mp3", Q(spur), "128"},
          QStringList{"wav", Q(mp3), "--ersetzen"}}) {
        const std::string wo = argumente.join(' ').toStdString();
        // Both hidden files are rewritten before each command, because the previous command
        // removed the orphaned one.
        DateiSchreiben(ordner.Pfad(verwaist), "halb");
        DateiSchreiben(ordner.Pfad(lebend), "im Gang");
        const auto lauf = Starten(argumente);
        // stderr is shown with a failure, since each command here must succeed.
        EXPECT_EQ(lauf.status, 0) << wo << ": " << lauf.fehler;
        EXPECT_FALSE(fs::exists(ordner.Pfad(verwaist))) << wo;
        EXPECT_TRUE(fs::exists(ordner.Pfad(lebend))) << wo;
    }
}

TEST(SonabelCli, ZweiVorgaengeZugleichMischenNie) {
    // volumen and niveau started together on one track, several times: the track is the
    // result of one of them or of both one after the other, never a splice; a refused one says
    // so.
    TestOrdner vorlage;
    auto quelle = vorlage.Pfad("quelle.wav");
    WavSchreiben(quelle, Sinus(2000000, 2, 440, 12000));
    // This runs the given operations in this process on a fresh copy of the source and returns the
    // resulting bytes.
    auto ergebnis = [&](const std::vector<std::function<void(const fs::path&)>>& schritte) {
        TestOrdner o;
        fs::copy_file(quelle, o.Pfad("Track001.wav"));
        for (const auto& schritt : schritte) {
            schritt(o.Pfad("Track001.wav"));
        }
        return DateiLesen(o.Pfad("Track001.wav"));
    };
    auto volumen = [](const fs::path& p) { VolumenMaximieren(p); };
    auto niveau = [](const fs::path& p) { NiveauAendern(p, ProzentFaktor(50)); };
    // These are the four outcomes accepted for the track: either operation alone, or both in
    // either order.
    const std::string erlaubt[] = {ergebnis({volumen}), ergebnis({niveau}),
                                   ergebnis({volumen, niveau}), ergebnis({niveau, volumen})};
    const QString programm = QCoreApplication::applicationDirPath() + "/sonabel-cli";
    // Four runs with two processes started back to back, so their work overlaps in different ways.
    for (int lauf = 0; lauf < 4; ++lauf) {
        TestOrdner ordner;
        auto spur = ordner.Pfad("Track001.wav");
        fs::copy_file(quelle, spur);
        QProcess a, b;
        a.start(programm, {"volumen", Q(spur)});
        b.start(programm, {"niveau", Q(spur), "50"});
        // Both processes must finish before the track is compared.
        ASSERT_TRUE(a.waitForFinished(60000) && b.waitForFinished(60000));
        const auto spurJetzt = DateiLesen(spur);
        // A splice of both writes would match none of the four accepted byte strings.
        EXPECT_TRUE(std::find(std::begin(erlaubt), std::end(erlaubt), spurJetzt) !=
                    std::end(erlaubt))
            << lauf;
        for (QProcess* p : {&a, &b}) {
            // A process that did not succeed may only have been refused by the lock, and must say
            // exactly that.
            if (p->exitCode() != 0) {
                EXPECT_EQ(p->readAllStandardError().toStdString(),
                          "Die Datei wird gerade von einem anderen Vorgang bearbeitet.\n");
            }
        }
        // Neither process may leave a result or temporary file behind.
        EXPECT_EQ(ordner.Dateien(), std::vector<std::string>{"Track001.wav"});
    }
}

// A split refuses, before it writes anything, when an older part it would delete is read-only
// or a folder holds the name of one of its parts: no mixed set of old and new parts.
TEST(SonabelCli, ZerlegenLaesstUnersetzbareTeileUnberuehrt) {
    std::vector<std::int16_t> werte;
    // Three tones, each followed by 8 × 32000 zero values of silence, so both split commands find
    // the same cut points.
    for (int stueck = 0; stueck < 3; ++stueck) {
        auto ton = Sinus(100000, 2, 300 + 100 * stueck, 9000);
        werte.insert(werte.end(), ton.begin(), ton.end());
        werte.resize(werte.size() + 32000 * 8, 0);
    }
    struct Fall {
        const char* was;
        std::vector<int> alteTeile;
        int schreibgeschuetzt; // the number of a read-only old part, or 0
        int ordnerTeil;        // the number of a part whose name a folder holds, or 0
        std::string fehler;
    };
    // The old parts leave out number 3. In the first case the last old part is read-only; in the
    // second a folder takes the name of part 3.
    const Fall faelle[] = {
        {"schreibgeschützt",
         {1, 2, 4, 5},
         5,
         0,
         "Die Datei t0000005.wav ist schreibgeschützt und wird nicht verändert.\n"},
        {"Ordner",
         {1, 2, 4, 5},
         0,
         3,
         "Die Datei t0000003.wav konnte nicht gelesen oder geschrieben werden.\nEs wurde nichts "
         "verändert.\n"},
    };
    for (const auto& fall : faelle) {
        // Both zerlegen and pausenschnitt must check every name before writing.
        for (const QString befehl : {"zerlegen", "pausenschnitt"}) {
            SCOPED_TRACE(std::string(fall.was) + " " + befehl.toStdString());
            TestOrdner ordner;
            const auto spur = ordner.Pfad("Track001.wav");
            WavSchreiben(spur, werte);
            for (int teil : fall.alteTeile) {
                WavSchreiben(Teildateiname(ordner.Wurzel(), teil),
                             std::vector<std::int16_t>(10, static_cast<std::int16_t>(teil)));
            }
            // The chosen old part is made readable by everyone but writable by no one.
            if (fall.schreibgeschuetzt) {
                fs::permissions(Teildateiname(ordner.Wurzel(), fall.schreibgeschuetzt),
                                fs::perms::owner_read | fs::perms::group_read |
                                    fs::perms::others_read);
            }
            if (fall.ordnerTeil) {
                fs::create_directory(Teildateiname(ordner.Wurzel(), fall.ordnerTeil));
            }
            // Only regular files are recorded, since a folder has no content to compare.
            std::map<std::string, std::string> vorher;
            for (const auto& name : ordner.Dateien()) {
                if (!fs::is_directory(ordner.Pfad(name))) {
                    vorher[name] = DateiLesen(ordner.Pfad(name));
                }
            }
            const auto dateien = ordner.Dateien();
            // Each command gets arguments under which it would split this track.
            auto lauf = befehl == "zerlegen" ? Starten({befehl, Q(spur), "2000", "4000"})
                                             : Starten({befehl, Q(spur), "500", "1"});
            EXPECT_EQ(lauf.status, 1);
            EXPECT_EQ(lauf.fehler, fall.fehler);
            // Not a single name may be added or removed, and every recorded file keeps its exact
            // content.
            EXPECT_EQ(ordner.Dateien(), dateien);
            for (const auto& [name, inhalt] : vorher) {
                EXPECT_EQ(DateiLesen(ordner.Pfad(name)), inhalt) << name;
            }
        }
    }
}

// A write past the file-size limit fails like one on a full disk: the command reports it and
// changes nothing, instead of being ended by the system without a word.
TEST(SonabelCli, DateigroessengrenzeWieVolleFestplatte) {
    TestOrdner ordner;
    const auto spur = ordner.Pfad("Track001.wav");
    WavSchreiben(spur, Sinus(200000, 2, 440, 9000));
    const std::string vorher = DateiLesen(spur);
    const QStringList aufrufe[] = {
        {"volumen", Q(spur)}, {"block-loeschen", Q(spur), "0", "100"}, {"effekt", Q(spur), "6"}};
    for (const auto& aufruf : aufrufe) {
        QProcess prozess;
        // This runs in the child before sonabel-cli starts. It resets SIGXFSZ to its default
        // action, which ends the process, so a normal exit can only come from sonabel-cli handling
        // that signal itself.
        prozess.setChildProcessModifier([] {
            struct sigaction standard {};
            standard.sa_handler = SIG_DFL;
            ::sigaction(SIGXFSZ, &standard, nullptr);
            // The limit is 100000 bytes per file, smaller than the 200000-value track, so every
            // full rewrite goes past it.
            rlimit grenze{100000, 100000};
            ::setrlimit(RLIMIT_FSIZE, &grenze);
        });
        prozess.start(QCoreApplication::applicationDirPath() + "/sonabel-cli", aufruf);
        ASSERT_TRUE(prozess.waitForFinished(60000));
        const std::string fehler = prozess.readAllStandardError().toStdString();
        // NormalExit rules out a process ended by the signal; exit code 1 shows the failure was
        // reported.
        EXPECT_EQ(prozess.exitStatus(), QProcess::NormalExit) << aufruf[0].toStdString();
        EXPECT_EQ(prozess.exitCode(), 1) << aufruf[0].toStdString();
        EXPECT_NE(fehler.find("konnte nicht gelesen oder geschrieben werden.\nEs wurde nichts "
                              "verändert.\n"),
                  std::string::npos)
            << aufruf[0].toStdString() << ": " << fehler;
    }
    // The track is unchanged, and no partial or temporary file stays in the folder.
    EXPECT_EQ(DateiLesen(spur), vorher);
    EXPECT_EQ(ordner.Dateien(), std::vector<std::string>{"Track001.wav"});
}

// Kills sonabel-cli at random moments of each operation on a generated track: every file is
// always byte for byte its old or its new version once the next operation has taken the track's
// lock (which rolls back an edit in place cut off in its write), and no temporary file is left
// once the next operation on the folder has cleaned up (an unnamed file leaves nothing; only a kill
// between naming and renaming can leave a hidden one). SONABEL_ABSTURZLAEUFE sets the runs
// per operation.
TEST(SonabelCli, AbsturzLaesstImmerAltOderNeu) {
    const char* laeufeText = std::getenv("SONABEL_ABSTURZLAEUFE");
    // An unset variable gives 4 runs; any value below 1, or text that is not a number, still gives
    // 1 run.
    const int laeufe = laeufeText ? std::max(1, std::atoi(laeufeText)) : 4;
    struct Befehl {
        QStringList argumente;                // "%" stands for the track, "&" for the folder
        std::vector<std::string> ausgaben;    // the files it changes or makes
        std::vector<QStringList> vorher = {}; // run to the end first (the steps undo acts on)
    };
    // Commands with vorher act on a history that was recorded beforehand. The "#" undo takes back
    // a split that turned the four old parts into three new ones.
    const Befehl befehle[] = {
        {{"rueckgaengig", "%"}, {"Track001.wav"}, {{"volumen", "%"}}},
        {{"wiederholen", "%"}, {"Track001.wav"}, {{"volumen", "%"}, {"rueckgaengig", "%"}}},
        {{"rueckgaengig", "#"},
         {"t0000001.wav", "t0000002.wav", "t0000003.wav", "t0000004.wav"},
         {{"pausenschnitt", "%", "500", "1"}}},
        {{"volumen", "%"}, {"Track001.wav"}},
        {{"einblenden", "%"}, {"Track001.wav"}},
        {{"ausblenden", "%"}, {"Track001.wav"}},
        {{"niveau", "%", "70"}, {"Track001.wav"}},
        {{"balance", "%", "rechts", "50"}, {"Track001.wav"}},
        {{"kanaltausch", "%"}, {"gedreht.wav"}},
        {{"zusammenfassen", "&"}, {"sample.wav"}},
        {{"pausenschnitt", "%", "500", "1"},
         {"t0000001.wav", "t0000002.wav", "t0000003.wav", "t0000004.wav"}},
        {{"block-loeschen", "%", "100", "900"}, {"Track001.wav"}},
        {{"stille", "%", "500", "1"}, {"Track001.wav"}},
        {{"entknacken", "%", "2000"}, {"Track001.wav"}},
        {{"block-tauschen", "%", "3000"}, {"Track001.wav"}},
        {{"kopf", "%", "22050", "16", "2"}, {"Track001.wav"}},
        {{"effekt", "%", "6"}, {"vorhören.wav"}},
        {{"echo", "%", "100"}, {"vorhören.wav"}},
        {{"angleichen", "%", "-16"}, {"Track001.wav"}},
    };
    // Loud and quiet stretches for the split; the old parts number four, the new ones three.
    std::vector<std::int16_t> werte;
    for (int stueck = 0; stueck < 3; ++stueck) {
        auto ton = Sinus(400000, 2, 300 + 100 * stueck, 9000);
        werte.insert(werte.end(), ton.begin(), ton.end());
        if (stueck < 2) {
            werte.resize(werte.size() + 32000 * 8, 0);
        }
    }
    auto vorbereiten = [&](const TestOrdner& o) {
        WavSchreiben(o.Pfad("Track001.wav"), werte);
        WavSchreiben(o.Pfad("Track002.wav"), Sinus(100000, 2, 500, 3000));
        WavSchreiben(o.Pfad("block.wav"), Sinus(50000, 2, 700, 5000));
        for (int teil = 1; teil <= 4; ++teil) {
            WavSchreiben(Teildateiname(o.Wurzel(), teil),
                         std::vector<std::int16_t>(10, static_cast<std::int16_t>(teil)));
        }
    };
    // "#" stands for t0000004.wav, the part that the split's undo brings back.
    auto einsetzen = [](const QStringList& woerter, const TestOrdner& o) {
        QStringList a;
        for (const auto& arg : woerter) {
            a << (arg == "%"   ? Q(o.Pfad("Track001.wav"))
                  : arg == "#" ? Q(o.Pfad("t0000004.wav"))
                  : arg == "&" ? Q(o.Wurzel())
                               : arg);
        }
        return a;
    };
    auto argumente = [&](const Befehl& b, const TestOrdner& o) {
        return einsetzen(b.argumente, o);
    };
    // The preceding steps must all succeed, or the folder would not be the state under test.
    auto vorbereitenMitSchritten = [&](const Befehl& b, const TestOrdner& o) {
        vorbereiten(o);
        for (const auto& schritt : b.vorher) {
            ASSERT_EQ(Starten(einsetzen(schritt, o)).status, 0) << schritt[0].toStdString();
        }
    };
    const QString programm = QCoreApplication::applicationDirPath() + "/sonabel-cli";
    std::mt19937 zufall(std::random_device{}());
    int direktUebrig = 0;
    int altGeblieben = 0, neuGeworden = 0, gemischtVorDerSperre = 0, naechsterSchritt = 0;
    for (const auto& befehl : befehle) {
        // The old and new version of every file, and how long a whole run takes.
        TestOrdner alt, neu;
        vorbereitenMitSchritten(befehl, alt);
        vorbereitenMitSchritten(befehl, neu);
        const auto beginn = std::chrono::steady_clock::now();
        // The time of one complete run sets the range of kill moments below.
        ASSERT_EQ(Starten(argumente(befehl, neu)).status, 0) << befehl.argumente[0].toStdString();
        const auto dauer = std::chrono::steady_clock::now() - beginn;
        const auto mikro = std::chrono::duration_cast<std::chrono::microseconds>(dauer).count();
        for (int lauf = 0; lauf < laeufe; ++lauf) {
            TestOrdner ordner;
            // Each run starts from a folder prepared exactly like alt.
            vorbereitenMitSchritten(befehl, ordner);
            QProcess prozess;
            prozess.start(programm, argumente(befehl, ordner));
            ASSERT_TRUE(prozess.waitForStarted());
            // The kill comes at a random moment from 0 to 110% of a full run. For a run of 200000
            // µs that is up to 220000 µs, so some kills land after the end.
            std::this_thread::sleep_for(std::chrono::microseconds(
                std::uniform_int_distribution<long>(0, mikro * 11 / 10)(zufall)));
            prozess.kill();
            ASSERT_TRUE(prozess.waitForFinished(60000));
            const std::string wo =
                befehl.argumente[0].toStdString() + " Lauf " + std::to_string(lauf);
            // Hidden files right after the kill are only counted for the summary; the check on
            // them comes later.
            for (const auto& name : ordner.Dateien()) {
                if (name.starts_with(".")) {
                    ++direktUebrig;
                }
            }
            const auto erste = befehl.ausgaben.front();
            if (fs::exists(ordner.Pfad(erste)) && fs::exists(alt.Pfad(erste))) {
                const auto jetzt = DateiLesen(ordner.Pfad(erste));
                // A half-written first output is only counted here, because the next lock is what
                // is expected to restore it.
                gemischtVorDerSperre +=
                    jetzt != DateiLesen(alt.Pfad(erste)) && jetzt != DateiLesen(neu.Pfad(erste));
            }
            // The next operation on the track.
            { Spursperre naechste(ordner.Pfad(erste)); }
            if (fs::exists(ordner.Pfad(erste)) && fs::exists(alt.Pfad(erste))) {
                const auto jetzt = DateiLesen(ordner.Pfad(erste));
                // These counts only show in the summary whether the kills hit before or after the
                // commit.
                altGeblieben += jetzt == DateiLesen(alt.Pfad(erste));
                neuGeworden += jetzt == DateiLesen(neu.Pfad(erste));
            }
            // Each output must now be its old or its new version. It may be missing only where one
            // of the two versions lacks it.
            for (const auto& name : befehl.ausgaben) {
                const bool vorhanden = fs::exists(ordner.Pfad(name));
                const std::string jetzt = vorhanden ? DateiLesen(ordner.Pfad(name)) : "";
                const std::string vorher =
                    fs::exists(alt.Pfad(name)) ? DateiLesen(alt.Pfad(name)) : "";
                const std::string nachher =
                    fs::exists(neu.Pfad(name)) ? DateiLesen(neu.Pfad(name)) : "";
                EXPECT_TRUE(
                    (vorhanden && (jetzt == vorher || jetzt == nachher)) ||
                    (!vorhanden && (!fs::exists(alt.Pfad(name)) || !fs::exists(neu.Pfad(name)))))
                    << wo << " " << name;
            }
            const auto erwartet = alt.Dateien();
            auto dateien = ordner.Dateien();
            // Cleanup as the next command on the folder would do it. After it, any name found in
            // neither alt nor neu is a leftover.
            VerwaisteTemporaerdateienEntfernen(ordner.Wurzel());
            dateien = ordner.Dateien();
            const auto neueDateien = neu.Dateien();
            std::erase_if(dateien, [&](const std::string& name) {
                return std::find(neueDateien.begin(), neueDateien.end(), name) !=
                           neueDateien.end() ||
                       std::find(erwartet.begin(), erwartet.end(), name) != erwartet.end();
            });
            EXPECT_TRUE(dateien.empty()) << wo << " " << (dateien.empty() ? "" : dateien[0]);
            // Whatever the kill left, the next step is recorded and can be undone.
            const auto zwei = DateiLesen(ordner.Pfad("Track002.wav"));
            ASSERT_EQ(Starten({"volumen", Q(ordner.Pfad("Track002.wav"))}).status, 0) << wo;
            const auto rueck = Starten({"rueckgaengig", Q(ordner.Pfad("Track002.wav"))});
            EXPECT_EQ(rueck.ausgabe, "Rückgängig: Maximieren von Track002.wav\n") << wo;
            const bool zurueck = DateiLesen(ordner.Pfad("Track002.wav")) == zwei;
            EXPECT_TRUE(zurueck) << wo;
            naechsterSchritt += zurueck;
        }
    }
    // The summary goes to stdout so that the kill timing can be judged across runs.
    std::printf("Absturztest: %d Läufe je Befehl, %d alt geblieben, %d neu geworden, %d versteckte "
                "Dateien direkt nach dem Abbruch, %d halb geschrieben vor der nächsten Sperre, "
                "%d Mal danach ein Schritt aufgezeichnet und zurückgenommen\n",
                laeufe, altGeblieben, neuGeworden, direktUebrig, gemischtVorDerSperre,
                naechsterSchritt);
}

} // namespace
} // namespace sonabel
