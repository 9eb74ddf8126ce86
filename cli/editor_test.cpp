// The editor's commands of sonabel-cli, run as a script runs them.
#include "editor/bearbeitung.h"
#include "tests/cli_lauf.h"
#include "tests/fixtures.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace sonabel {
namespace {

namespace fs = std::filesystem;

// Returns everything after the first 44 bytes, which for a file with a 44-byte header is its
// sample data. This lets the samples of the split parts be joined and compared with the samples of
// the whole track.
std::string Daten(const fs::path& pfad) {
    return DateiLesen(pfad).substr(44);
}

// Every call that is wrong in its words, numbers or ranges must exit with status 2 and point to
// the help. The cases are a missing second time, a non-number, a negative time, a missing time or
// source file, silence seconds outside 1..32000, an extra argument, and zerlegen with no mark.
TEST(EditorCli, FalscheAufrufeEndenMitZwei) {
    TestOrdner ordner;
    WavSchreiben(ordner.Pfad("t.wav"), Stille(50000, 2));
    const QString t = Q(ordner.Pfad("t.wav"));
    const QStringList faelle[] = {{"block-speichern", t, "10"},
                                  {"block-loeschen", t, "10", "x"},
                                  {"block-loeschen", t, "-10", "20"},
                                  {"block-tauschen", t},
                                  {"einfuegen", t, "10"},
                                  {"stille", t, "10", "0"},
                                  {"stille", t, "10", "32001"},
                                  {"entknacken", t, "1", "2"},
                                  {"zerlegen", t}};
    for (const auto& argumente : faelle) {
        auto lauf = Starten(argumente);
        EXPECT_EQ(lauf.status, 2) << argumente.join(' ').toStdString();
        EXPECT_NE(lauf.fehler.find("sonabel-cli --help"), std::string::npos);
    }
    // A number beyond every time is called too large, not "no whole number".
    const QString riesig = "99999999999999999999";
    for (const QStringList& argumente :
         {QStringList{"block-loeschen", t, "0", riesig},
          QStringList{"block-speichern", t, riesig, "1"}, QStringList{"block-tauschen", t, riesig},
          QStringList{"einfuegen", t, riesig, t}, QStringList{"stille", t, riesig, "1"},
          QStringList{"stille", t, "0", riesig}, QStringList{"entknacken", t, riesig},
          QStringList{"zerlegen", t, "10", riesig}}) {
        auto lauf = Starten(argumente);
        EXPECT_EQ(lauf.status, 2) << argumente.join(' ').toStdString();
        // rfind with position 0 holds only when the message is the very first thing written to
        // stderr.
        EXPECT_EQ(lauf.fehler.rfind("Die Zahl ist zu groß: " + riesig.toStdString() + "\n", 0), 0u)
            << lauf.fehler;
    }
    // The help must show each command's usage line and explain the return values.
    auto hilfe = Starten({"--help"});
    EXPECT_EQ(hilfe.status, 0);
    for (const char* zeile :
         {"block-speichern DATEI VON_MS BIS_MS", "block-loeschen DATEI VON_MS BIS_MS",
          "block-tauschen DATEI VON_MS", "einfuegen DATEI BEI_MS QUELLDATEI",
          "stille DATEI BEI_MS SEKUNDEN", "entknacken DATEI BEI_MS", "zerlegen DATEI MS [MS ...]",
          "Rückgabewert"}) {
        EXPECT_NE(hilfe.ausgabe.find(zeile), std::string::npos) << zeile;
    }
}

// The commands write what the core functions write, into the folder of the track.
TEST(EditorCli, BearbeitetWieDerEditor) {
    // Each step builds on the track that the step before it left. So the command's folder and the
    // comparison folder must stay byte-equal after every step, or the later comparisons mean
    // nothing.
    TestOrdner ordner;
    TestOrdner vergleich;
    const auto samples = Sinus(44100 * 3, 2, 330.0, 12000);
    const auto spur = ordner.Pfad("Track001.wav");
    const auto gleich = vergleich.Pfad("Track001.wav");
    WavSchreiben(spur, samples);
    WavSchreiben(gleich, samples);

    auto lauf = Starten({"block-speichern", Q(spur), "500", "900"});
    EXPECT_EQ(lauf.status, 0);
    EXPECT_EQ(lauf.ausgabe, "Der Block wurde gespeichert!\n");
    // The core call writes its block into the comparison folder. The command writes block.wav into
    // the track's own folder, as Spur derives it.
    BlockSpeichern(gleich, vergleich.Pfad("block.wav"), 500, 900);
    EXPECT_EQ(DateiLesen(ordner.Pfad("block.wav")), DateiLesen(vergleich.Pfad("block.wav")));

    lauf = Starten({"block-loeschen", Q(spur), "1000", "1500"});
    EXPECT_EQ(lauf.status, 0);
    EXPECT_EQ(lauf.ausgabe, "Der Block wurde gelöscht!\n");
    BlockLoeschen(gleich, 1000, 1500);
    EXPECT_EQ(DateiLesen(spur), DateiLesen(gleich));

    lauf = Starten({"block-tauschen", Q(spur), "2000"});
    EXPECT_EQ(lauf.ausgabe, "Block wurde ausgetauscht!\n");
    // block-tauschen reads block.wav from the track's folder, so it depends on the block saved in
    // the first step of each folder.
    BlockTauschen(gleich, vergleich.Pfad("block.wav"), 2000);
    EXPECT_EQ(DateiLesen(spur), DateiLesen(gleich));

    lauf = Starten({"einfuegen", Q(spur), "100", Q(ordner.Pfad("block.wav"))});
    EXPECT_EQ(lauf.ausgabe, "Der Block wurde eingefügt.\n");
    DateiEinfuegen(gleich, 100, vergleich.Pfad("block.wav"));
    EXPECT_EQ(DateiLesen(spur), DateiLesen(gleich));

    lauf = Starten({"stille", Q(spur), "1200", "2"});
    EXPECT_EQ(lauf.ausgabe, "Stille von etwa 2 Sekunden wurde eingefügt.\n");
    StilleEinfuegen(gleich, 1200, 2);
    EXPECT_EQ(DateiLesen(spur), DateiLesen(gleich));

    lauf = Starten({"entknacken", Q(spur), "1700"});
    EXPECT_EQ(lauf.status, 0);
    Entknacken(gleich, 1700);
    EXPECT_EQ(DateiLesen(spur), DateiLesen(gleich));

    // Unsorted and a duplicate: three parts.
    lauf = Starten({"zerlegen", Q(spur), "3000", "1000", "3000"});
    EXPECT_EQ(lauf.status, 0);
    // After sorting and dropping the duplicate, the marks 1000 and 3000 leave three parts, named
    // t0000001 to t0000003.
    EXPECT_EQ(lauf.ausgabe, "Die Wave-Datei wurde in 3 einzelne Dateien zerlegt!\n");
    EXPECT_EQ(Daten(ordner.Pfad("t0000001.wav")) + Daten(ordner.Pfad("t0000002.wav")) +
                  Daten(ordner.Pfad("t0000003.wav")),
              Daten(spur));
    // The first part covers 0 to 1000 ms: 44100 frames of 4 bytes each (two 16-bit channels) give
    // 176400 bytes.
    EXPECT_EQ(Daten(ordner.Pfad("t0000001.wav")).size(), 176400u);
}

// Each command is one step of the folder's history, named as the editor's key names the same
// edit, so that undo says what it takes back.
TEST(EditorCli, SchritteHeissenWieImEditor) {
    // Each case holds the arguments that follow the command word and the track, plus the step name
    // the history must show for them.
    struct Fall {
        QStringList argumente; // after the command word and the track
        std::string schritt;
    };
    const std::pair<const char*, Fall> faelle[] = {
        {"block-speichern", {{"500", "900"}, "Block speichern aus Track001.wav"}},
        {"block-loeschen", {{"500", "900"}, "Block löschen in Track001.wav"}},
        {"block-tauschen", {{"1500"}, "Block austauschen in Track001.wav"}},
        {"einfuegen", {{"100", "block.wav"}, "Datei einfügen in Track001.wav"}},
        {"stille", {{"1200", "1"}, "Stille einfügen in Track001.wav"}},
        {"entknacken", {{"1700"}, "Knackser überdecken in Track001.wav"}},
        {"zerlegen", {{"1000"}, "Zerlegen an den Marken von Track001.wav"}},
    };
    for (const auto& [befehl, fall] : faelle) {
        SCOPED_TRACE(befehl);
        TestOrdner ordner;
        const auto spur = ordner.Pfad("Track001.wav");
        WavSchreiben(spur, Sinus(44100 * 3, 2, 330.0, 12000));
        WavSchreiben(ordner.Pfad("block.wav"), Sinus(20000, 2, 700.0, 5000));
        QStringList argumente{befehl, Q(spur)};
        for (const auto& a : fall.argumente) {
            // "block.wav" stands for the block in this test's folder, because einfuegen needs the
            // full path of an existing source file.
            argumente << (a == "block.wav" ? Q(ordner.Pfad("block.wav")) : a);
        }
        ASSERT_EQ(Starten(argumente).status, 0);
        // The listing's first line: the step; then what the history holds.
        auto verlauf = Starten({"verlauf", Q(ordner.Wurzel())});
        // The expected text is the first line of the listing, newline included.
        EXPECT_EQ(verlauf.ausgabe.substr(0, verlauf.ausgabe.find('\n') + 1),
                  "1  " + fall.schritt + "\n");
    }
    TestOrdner ordner;
    const auto spur = ordner.Pfad("Track001.wav");
    WavSchreiben(spur, Sinus(44100 * 3, 2, 330.0, 12000));
    ASSERT_EQ(Starten({"block-loeschen", Q(spur), "500", "900"}).status, 0);
    // Undo repeats the step's own name behind "Rückgängig: ", so the name chosen for the step is
    // what the user sees when taking it back.
    auto rueck = Starten({"rueckgaengig", Q(spur)});
    EXPECT_EQ(rueck.ausgabe, "Rückgängig: Block löschen in Track001.wav\n");
}

// Calls that are well formed but refused by a check or by the core must exit with status 1, write
// the refusal to stderr, and leave both files unchanged.
TEST(EditorCli, AblehnungenEndenMitEins) {
    TestOrdner ordner;
    const auto spur = ordner.Pfad("Track001.wav");
    WavSchreiben(spur, Stille(44100, 2));
    // A file whose header format the editor refuses, used for the unsupported-format cases.
    WavRohSchreiben(ordner.Pfad("zwoelf.wav"), std::string(40000, 'x'), {12, 44100, 2});
    QStringList marken{"zerlegen", Q(spur)};
    // 129 marks at 5, 10, … 645 ms all lie inside the 1000 ms track, so ImTrack passes them.
    // Markenliste::Setzen then reports Voll on the 129th mark.
    for (int i = 1; i <= 129; ++i) {
        marken << QString::number(i * 5);
    }
    struct Fall {
        QStringList argumente;
        std::string fehler;
    };
    const Fall faelle[] = {
        {{"block-loeschen", Q(spur), "500", "400"}, "kein Block zum löschen markiert\n"},
        {{"block-tauschen", Q(spur), "0"}, "Es ist kein Block zum Austauschen markiert.\n"},
        {{"entknacken", Q(ordner.Pfad("zwoelf.wav")), "0"},
         "Die Datei hat ein nicht unterstütztes Format!\n"},
        {{"zerlegen", Q(ordner.Pfad("zwoelf.wav")), "10"},
         "Die Datei hat ein nicht unterstütztes Format!\n"},
        {marken,
         "Es können höchstens 128 Marken gesetzt werden!\nDiese Marke wurde nicht gesetzt.\n"},
    };
    // A time past the end, however large, is refused naming the track's length: no edit at a
    // place the time wrapped around to.
    const std::string ende = " ms liegt hinter dem Ende von Track001.wav; der Track ist 1000 ms "
                             "lang.\n";
    // ImTrack refuses any time greater than EndeMs, here 1000, before a step is begun. In the last
    // case 1000 is not greater than the end, so it passes ImTrack, and the refusal comes from the
    // core Entknacken instead.
    const Fall spaet[] = {
        {{"block-loeschen", Q(spur), "0", "418293516420648"}, "Die Zeit 418293516420648" + ende},
        {{"block-speichern", Q(spur), "0", "1001"}, "Die Zeit 1001" + ende},
        {{"block-tauschen", Q(spur), "9223372036854775807"}, "Die Zeit 9223372036854775807" + ende},
        {{"einfuegen", Q(spur), "1001", Q(spur)}, "Die Zeit 1001" + ende},
        {{"stille", Q(spur), "92233720368547758", "1"}, "Die Zeit 92233720368547758" + ende},
        {{"entknacken", Q(spur), "1500"}, "Die Zeit 1500" + ende},
        {{"zerlegen", Q(spur), "500", "99000"}, "Die Zeit 99000" + ende},
        // At the end itself there is nothing left to cover.
        {{"entknacken", Q(spur), "1000"}, "Die Zeit liegt hinter dem Ende des Tracks (0:01).\n"},
    };
    // These bytes are kept to show that no refused call changed the track.
    const std::string vorher = DateiLesen(spur);
    for (const auto& fall : faelle) {
        auto lauf = Starten(fall.argumente);
        EXPECT_EQ(lauf.status, 1) << fall.argumente.join(' ').toStdString();
        EXPECT_EQ(lauf.fehler, fall.fehler);
    }
    for (const auto& fall : spaet) {
        auto lauf = Starten(fall.argumente);
        EXPECT_EQ(lauf.status, 1) << fall.argumente.join(' ').toStdString();
        EXPECT_EQ(lauf.fehler, fall.fehler);
    }
    EXPECT_EQ(DateiLesen(spur), vorher);
    // After all the refusals the folder still holds just the two tracks: no block, no parts.
    EXPECT_EQ(ordner.Dateien(), (std::vector<std::string>{"Track001.wav", "zwoelf.wav"}));
    // The end itself is a time of the track: silence goes behind the last sample.
    auto lauf = Starten({"stille", Q(spur), "1000", "1"});
    EXPECT_EQ(lauf.status, 0) << lauf.fehler;
    // The old samples stay at the front of the file, which means the silence was appended after
    // the last sample.
    EXPECT_EQ(DateiLesen(spur).substr(0, vorher.size()).substr(44), vorher.substr(44));
    // The file grows by 176400 bytes, the size of one second at 44100 frames of 4 bytes.
    EXPECT_EQ(DateiLesen(spur).size(), vorher.size() + 176400);
}

} // namespace
} // namespace sonabel
