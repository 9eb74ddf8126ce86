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
    EXPECT_EQ(lauf.status, 0) << lauf.fehler;
    EXPECT_EQ(lauf.ausgabe, "Lautheit: -23.0 LUFS\nLautheitsbereich: 0.0 LU\n"
                            "Höchste Spitze: -23.0 dBFS\nEchte Spitze: -23.0 dBTP\n"
                            "Übersteuerte Stellen: 0\n");
    DateiSchreiben(ordner.Pfad("b.wav"), "kein RIFF");
    const auto fremd = Starten({"lautheit", Q(ordner.Pfad("b.wav"))});
    EXPECT_EQ(fremd.status, 1);
    EXPECT_EQ(fremd.fehler, std::string(FormatMeldung) + "\n");
}

TEST(LautheitCli, AngleichenEinerDateiUndEinesOrdners) {
    TestOrdner ordner;
    Spur16Schreiben(ordner.Pfad("Track001.wav"), Signal({{6, -30, 0}}, 44100, 2), 44100, 2);
    Spur16Schreiben(ordner.Pfad("Track002.wav"), Signal({{6, -10, 500}}, 44100, 2), 44100, 2);
    const auto datei = Starten({"angleichen", Q(ordner.Pfad("Track001.wav")), "-16", "-1.5"});
    EXPECT_EQ(datei.status, 0) << datei.fehler;
    EXPECT_EQ(datei.ausgabe, "Die Datei Track001.wav wurde auf minus 16,0 LUFS gebracht.\n");
    EXPECT_NEAR(LautheitMessen(ordner.Pfad("Track001.wav")).werte.integriert, -16.0, 0.1);

    const auto alle = Starten({"angleichen", Q(ordner.Wurzel()), "-23"});
    EXPECT_EQ(alle.status, 0) << alle.fehler;
    for (const char* name : {"Track001.wav", "Track002.wav"}) {
        EXPECT_NEAR(LautheitMessen(ordner.Pfad(name)).werte.integriert, -23.0, 0.1) << name;
    }
}

TEST(LautheitCli, FalscheZieleSindFalscheAufrufe) {
    TestOrdner ordner;
    Spur16Schreiben(ordner.Pfad("a.wav"), Signal({{2, -30}}, 44100, 2), 44100, 2);
    const std::string vorher = DateiLesen(ordner.Pfad("a.wav"));
    const QStringList falsch[] = {{"-16x"},       {"-80"},         {"0"}, {"-16", "1"},
                                  {"-16", "-10"}, {"-16", "laut"}, {}};
    for (const auto& rest : falsch) {
        SCOPED_TRACE(rest.join(' ').toStdString());
        const auto lauf = Starten(QStringList{"angleichen", Q(ordner.Pfad("a.wav"))} + rest);
        EXPECT_EQ(lauf.status, 2);
        EXPECT_FALSE(lauf.fehler.empty());
    }
    EXPECT_EQ(DateiLesen(ordner.Pfad("a.wav")), vorher);
    // A track of a format the operations do not rewrite.
    lautheitstest::Schreiben(ordner.Pfad("f.wav"), Signal({{2, -30}}, 44100, 2), 44100, 2,
                             SF_FORMAT_ULAW);
    const auto fremd = Starten({"angleichen", Q(ordner.Pfad("f.wav")), "-16"});
    EXPECT_EQ(fremd.status, 1);
    EXPECT_EQ(fremd.fehler, "Die Datei ist im Format μ-law gespeichert. Sonabel bearbeitet nur "
                            "PCM- und Gleitkomma-WAVs.\n");
}

} // namespace
} // namespace sonabel
