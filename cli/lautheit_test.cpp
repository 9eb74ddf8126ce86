// sonabel-cli lautheit and angleichen, run as a script runs them.
#include "lautheit/lautheit.h"
#include "lautheit/lautheit_testhilfen.h"
#include "tests/cli_lauf.h"
#include "tests/fixtures.h"

#include <gtest/gtest.h>

namespace sonabel {
namespace {

using lautheitstest::Signal;
using lautheitstest::Spur16Schreiben;

TEST(LautheitCli, MisstJedeWavDatei) {
    TestOrdner ordner;
    lautheitstest::Schreiben(ordner.Pfad("a.wav"), Signal({{20, -23}}, 48000, 2), 48000, 2,
                             SF_FORMAT_PCM_24);
    const auto lauf = Starten({"lautheit", Q(ordner.Pfad("a.wav"))});
    // Status 0 is success; on failure the child's stderr is shown.
    EXPECT_EQ(lauf.status, 0) << lauf.fehler;
    // The signal written at -23 measures -23.0 LUFS, with equal sample peak and true peak, a range
    // of 0.0 LU and no clipped samples.
    EXPECT_EQ(lauf.ausgabe, "Lautheit: -23.0 LUFS\nLautheitsbereich: 0.0 LU\n"
                            "Höchste Spitze: -23.0 dBFS\nEchte Spitze: -23.0 dBTP\n"
                            "Übersteuerte Stellen: 0\n");
    // A file without a RIFF header is no WAV: status 1, and the shared FormatMeldung on stderr.
    DateiSchreiben(ordner.Pfad("b.wav"), "kein RIFF");
    const auto fremd = Starten({"lautheit", Q(ordner.Pfad("b.wav"))});
    EXPECT_EQ(fremd.status, 1);
    EXPECT_EQ(fremd.fehler, std::string(FormatMeldung) + "\n");
}

TEST(LautheitCli, AngleichenEinerDateiUndEinesOrdners) {
    TestOrdner ordner;
    Spur16Schreiben(ordner.Pfad("Track001.wav"), Signal({{6, -30, 0}}, 44100, 2), 44100, 2);
    Spur16Schreiben(ordner.Pfad("Track002.wav"), Signal({{6, -10, 500}}, 44100, 2), 44100, 2);
    // One file, target -16 and ceiling -1.5; the message writes the target in words with a decimal
    // comma.
    const auto datei = Starten({"angleichen", Q(ordner.Pfad("Track001.wav")), "-16", "-1.5"});
    EXPECT_EQ(datei.status, 0) << datei.fehler;
    EXPECT_EQ(datei.ausgabe, "Die Datei Track001.wav wurde auf minus 16,0 LUFS gebracht.\n");
    // The rewritten file is measured again and must lie within 0.1 LU of the target.
    EXPECT_NEAR(LautheitMessen(ordner.Pfad("Track001.wav")).werte.integriert, -16.0, 0.1);

    // With the folder as the path and no ceiling given, every track is brought to -23, whatever
    // its own level was.
    const auto alle = Starten({"angleichen", Q(ordner.Wurzel()), "-23"});
    EXPECT_EQ(alle.status, 0) << alle.fehler;
    for (const char* name : {"Track001.wav", "Track002.wav"}) {
        EXPECT_NEAR(LautheitMessen(ordner.Pfad(name)).werte.integriert, -23.0, 0.1) << name;
    }
}

// A track too quiet to measure has no loudness to bring anywhere: it is named and skipped, the
// others are matched, and the run counts as done. Only a folder with nothing measurable fails.
TEST(LautheitCli, OrdnerUeberspringtWasZuLeiseZumMessenIst) {
    TestOrdner ordner;
    Spur16Schreiben(ordner.Pfad("Track001.wav"), Signal({{6, -30, 0}}, 44100, 2), 44100, 2);
    // A file of zeros only, which has no measurable loudness.
    Spur16Schreiben(ordner.Pfad("stille.wav"), std::vector<double>(88200, 0.0), 44100, 2);
    Spur16Schreiben(ordner.Pfad("Track002.wav"), Signal({{6, -10, 500}}, 44100, 2), 44100, 2);
    // Its bytes are kept to prove later that skipping it leaves it untouched.
    const std::string still = DateiLesen(ordner.Pfad("stille.wav"));
    const auto lauf = Starten({"angleichen", Q(ordner.Wurzel()), "-23"});
    EXPECT_EQ(lauf.status, 0) << lauf.fehler;
    // When the run succeeds, the skip notice goes to stdout with the other lines. stille.wav comes
    // first, so the order is not plain byte order, where the uppercase T of Track would sort
    // first.
    EXPECT_EQ(lauf.ausgabe, "Die Datei stille.wav wurde übersprungen: Sie enthält nur Stille.\n"
                            "Die Datei Track001.wav wurde auf minus 23,0 LUFS gebracht.\n"
                            "Die Datei Track002.wav wurde auf minus 23,0 LUFS gebracht.\n");
    for (const char* name : {"Track001.wav", "Track002.wav"}) {
        EXPECT_NEAR(LautheitMessen(ordner.Pfad(name)).werte.integriert, -23.0, 0.1) << name;
    }
    // The skipped file is byte for byte as before.
    EXPECT_EQ(DateiLesen(ordner.Pfad("stille.wav")), still);

    TestOrdner leise;
    Spur16Schreiben(leise.Pfad("stille.wav"), std::vector<double>(88200, 0.0), 44100, 2);
    // A track at -80 lies below the -70 limit and is skipped just like silence.
    Spur16Schreiben(leise.Pfad("fast.wav"), Signal({{3, -80, 0}}, 44100, 2), 44100, 2);
    const auto nichts = Starten({"angleichen", Q(leise.Wurzel()), "-23"});
    // With no measurable track the run fails with status 1, and every skip line moves to stderr,
    // followed by the line saying nothing was changed.
    EXPECT_EQ(nichts.status, 1);
    EXPECT_EQ(nichts.fehler,
              "Die Datei fast.wav wurde übersprungen: Sie ist leiser als minus 70 LUFS und damit "
              "zu leise zum Messen.\n"
              "Die Datei stille.wav wurde übersprungen: Sie enthält nur Stille.\n"
              "Keine Datei des Ordners ließ sich messen; es wurde nichts verändert.\n");
}

// A folder is no track: a wrong call, said as such.
TEST(LautheitCli, LautheitEinesOrdnersIstEinFalscherAufruf) {
    TestOrdner ordner;
    Spur16Schreiben(ordner.Pfad("Track001.wav"), Signal({{2, -30}}, 44100, 2), 44100, 2);
    const auto lauf = Starten({"lautheit", Q(ordner.Wurzel())});
    // Status 2 marks a wrong call; stderr carries the message plus the help hint, and stdout stays
    // empty.
    EXPECT_EQ(lauf.status, 2);
    EXPECT_EQ(lauf.fehler, ordner.Wurzel().string() +
                               " ist ein Ordner; lautheit misst eine Datei.\n"
                               "Hilfe: sonabel-cli --help\n");
    EXPECT_EQ(lauf.ausgabe, "");
}

TEST(LautheitCli, FalscheZieleSindFalscheAufrufe) {
    TestOrdner ordner;
    Spur16Schreiben(ordner.Pfad("a.wav"), Signal({{2, -30}}, 44100, 2), 44100, 2);
    // Kept to prove that no refused call touches the file.
    const std::string vorher = DateiLesen(ordner.Pfad("a.wav"));
    const std::string ziel = "ZIEL_LUFS muss eine Zahl von -70 bis -5 sein, etwa -16.\n"
                             "Hilfe: sonabel-cli --help\n";
    const std::string obergrenze = "OBERGRENZE_DBTP muss eine Zahl von -9 bis 0 sein, etwa -1.\n"
                                   "Hilfe: sonabel-cli --help\n";
    // Each case pairs the arguments after the file with the message expected. The cases cover
    // trailing letters, values beyond either end of each range, and every non-finite spelling.
    const std::pair<QStringList, std::string> falsch[] = {
        {{"-16x"}, ziel},
        {{"-80"}, ziel},
        {{"0"}, ziel},
        {{"nan"}, ziel},
        {{"-nan"}, ziel},
        {{"inf"}, ziel},
        {{"-inf"}, ziel},
        {{"-16", "1"}, obergrenze},
        {{"-16", "-10"}, obergrenze},
        {{"-16", "laut"}, obergrenze},
        {{"-16", "nan"}, obergrenze},
        {{"-16", "inf"}, obergrenze},
        {{"-16", "-inf"}, obergrenze},
    };
    for (const auto& [rest, meldung] : falsch) {
        // Names the failing case in the test output.
        SCOPED_TRACE(rest.join(' ').toStdString());
        const auto lauf = Starten(QStringList{"angleichen", Q(ordner.Pfad("a.wav"))} + rest);
        EXPECT_EQ(lauf.status, 2);
        EXPECT_EQ(lauf.fehler, meldung);
    }
    // A missing target also counts as a wrong call; only the status is fixed, not the text.
    const auto ohneZiel = Starten({"angleichen", Q(ordner.Pfad("a.wav"))});
    EXPECT_EQ(ohneZiel.status, 2);
    EXPECT_FALSE(ohneZiel.fehler.empty());
    // After all the refusals the file is unchanged.
    EXPECT_EQ(DateiLesen(ordner.Pfad("a.wav")), vorher);
    // A track of a format the operations do not rewrite.
    lautheitstest::Schreiben(ordner.Pfad("f.wav"), Signal({{2, -30}}, 44100, 2), 44100, 2,
                             SF_FORMAT_ULAW);
    const auto fremd = Starten({"angleichen", Q(ordner.Pfad("f.wav")), "-16"});
    // Status 1, not 2: the call itself is right, but the file's format is one the operations do
    // not rewrite.
    EXPECT_EQ(fremd.status, 1);
    EXPECT_EQ(fremd.fehler, "Die Datei ist im Format μ-law gespeichert. Sonabel bearbeitet nur "
                            "PCM- und Gleitkomma-WAVs.\n");
}

} // namespace
} // namespace sonabel
