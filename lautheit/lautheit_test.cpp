#include "lautheit/lautheit.h"

#include "lautheit/lautheit_testhilfen.h"
#include "processing/blockmaschine.h"
#include "tests/fixtures.h"
#include "wav/spur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace sonabel {
namespace {

using lautheitstest::Abschnitt;
using lautheitstest::MitFfmpegMessen;
using lautheitstest::Schreiben;
using lautheitstest::Signal;

struct Pegelfall {
    const char* name;
    std::vector<Abschnitt> abschnitte;
    int subformat;
    double integriert;
    double bereich; // NAN: not checked
    double toleranzLra;
};

// The reference signals of the broadcast loudness standard that a test can synthesise: sines of
// 1 kHz in both channels at 48 kHz, their integrated loudness and loudness range.
TEST(Lautheit, ReferenzsignaleMessenSichWieVorgeschrieben) {
    const std::vector<Pegelfall> faelle = {
        {"sinus -23 16 Bit", {{20, -23}}, SF_FORMAT_PCM_16, -23.0, NAN, 0},
        {"sinus -33 16 Bit", {{20, -33}}, SF_FORMAT_PCM_16, -33.0, NAN, 0},
        {"sinus -23 24 Bit", {{20, -23}}, SF_FORMAT_PCM_24, -23.0, NAN, 0},
        {"sinus -33 float", {{20, -33}}, SF_FORMAT_FLOAT, -33.0, NAN, 0},
        {"-36/-23/-36", {{10, -36}, {60, -23}, {10, -36}}, SF_FORMAT_PCM_16, -23.0, NAN, 0},
        {"-72/-36/-23/-36/-72",
         {{10, -72}, {10, -36}, {60, -23}, {10, -36}, {10, -72}},
         SF_FORMAT_PCM_16,
         -23.0,
         NAN,
         0},
        {"-26/-20/-26", {{20, -26}, {20.1, -20}, {20, -26}}, SF_FORMAT_PCM_16, -23.0, NAN, 0},
        // Loudness range: the standard allows 1 LU.
        {"-20/-30", {{20, -20}, {20, -30}}, SF_FORMAT_PCM_16, NAN, 10, 1},
        {"-20/-15", {{20, -20}, {20, -15}}, SF_FORMAT_PCM_16, NAN, 5, 1},
        {"-40/-20", {{20, -40}, {20, -20}}, SF_FORMAT_PCM_16, NAN, 20, 1},
        {"-50/-35/-20/-35/-50",
         {{20, -50}, {20, -35}, {20, -20}, {20, -35}, {20, -50}},
         SF_FORMAT_PCM_16,
         NAN,
         15,
         1},
    };
    TestOrdner ordner;
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        const auto pfad = ordner.Pfad("fall.wav");
        Schreiben(pfad, Signal(fall.abschnitte, 48000, 2), 48000, 2, fall.subformat);
        const auto befund = LautheitMessen(pfad);
        ASSERT_EQ(befund.ergebnis.status, Status::Fertig) << befund.ergebnis.meldung;
        if (!std::isnan(fall.integriert)) {
            EXPECT_NEAR(befund.werte.integriert, fall.integriert, 0.1);
        }
        if (!std::isnan(fall.bereich)) {
            EXPECT_NEAR(befund.werte.bereich, fall.bereich, fall.toleranzLra);
        }
    }
}

// A sine of a quarter of the sample rate, 45 degrees off the samples: every sample is at
// 0.707 of the peak, which lies between them. The standard allows -0.4 to +0.2 dB.
TEST(Lautheit, EchteSpitzeLiegtZwischenDenSamples) {
    TestOrdner ordner;
    std::vector<double> werte;
    for (int i = 0; i < 48000 * 2; ++i) {
        const double wert = 0.5 * std::sin(std::numbers::pi / 2 * i + std::numbers::pi / 4);
        werte.insert(werte.end(), {wert, wert});
    }
    Schreiben(ordner.Pfad("tp.wav"), werte, 48000, 2, SF_FORMAT_FLOAT);
    const auto befund = LautheitMessen(ordner.Pfad("tp.wav"));
    ASSERT_EQ(befund.ergebnis.status, Status::Fertig);
    const double spitze = 20 * std::log10(0.5);
    EXPECT_NEAR(befund.werte.spitze, spitze - 3.01, 0.01);
    EXPECT_GE(befund.werte.echteSpitze, spitze - 0.4);
    EXPECT_LE(befund.werte.echteSpitze, spitze + 0.2);
}

// Full scale is the largest and smallest value of each encoding; a run of frames at it is one
// place however long, in either channel.
TEST(Lautheit, UebersteuerteStellenZaehlenZusammenhaengendeLaeufe) {
    struct Fall {
        int subformat;
        double voll;
        double fastVoll;
    };
    const Fall faelle[] = {
        {SF_FORMAT_PCM_16, 32767.0 / 32768.0, 32766.0 / 32768.0},
        {SF_FORMAT_PCM_24, 8388607.0 / 8388608.0, 8388606.0 / 8388608.0},
        {SF_FORMAT_FLOAT, 1.0, 0.9999},
    };
    TestOrdner ordner;
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.subformat);
        auto werte = Signal({{1, -20}}, 44100, 2);
        auto setzen = [&](int rahmen, int kanal, double wert) { werte[rahmen * 2 + kanal] = wert; };
        for (int r = 1000; r < 1010; ++r) {
            setzen(r, 0, fall.voll); // one run of ten frames, left
        }
        setzen(1005, 1, -1.0);      // inside that run, right: still the same place
        setzen(5000, 1, -1.0);      // a single negative sample
        setzen(9000, 0, fall.voll); // two frames, one in each channel
        setzen(9001, 1, fall.voll);
        setzen(20000, 0, fall.fastVoll); // one step below full scale: no place
        const auto pfad = ordner.Pfad("voll.wav");
        Schreiben(pfad, werte, 44100, 2, fall.subformat);
        const auto befund = LautheitMessen(pfad);
        ASSERT_EQ(befund.ergebnis.status, Status::Fertig) << befund.ergebnis.meldung;
        EXPECT_EQ(befund.werte.uebersteuert, 3);
    }
}

TEST(Lautheit, BereichMisstNurSeineRahmen) {
    TestOrdner ordner;
    const auto pfad = ordner.Pfad("teile.wav");
    // 10 s quiet noise, 10 s of a sine at -23 dBFS, 10 s loud noise.
    Schreiben(pfad, Signal({{10, -50, 0}, {10, -23}, {10, -3, 0}}, 44100, 2), 44100, 2);
    const auto mitte = LautheitMessen(pfad, Rahmenbereich{441000, 882000});
    ASSERT_EQ(mitte.ergebnis.status, Status::Fertig);
    EXPECT_NEAR(mitte.werte.integriert, -23.0, 0.1);
    EXPECT_EQ(mitte.werte.rahmen, 441000);
    const auto block = BlockLautheitMessen(pfad, 10000, 20000);
    EXPECT_NEAR(block.werte.integriert, -23.0, 0.1);
    EXPECT_EQ(block.werte.rahmen, 441000);
    EXPECT_EQ(BlockLautheitMessen(pfad, 5000, 5000).ergebnis.status, Status::Abgelehnt);
    // A range beyond the end is cut to the track.
    EXPECT_EQ(LautheitMessen(pfad, Rahmenbereich{1300000, 9000000}).werte.rahmen, 23000);
}

TEST(Lautheit, FremdeDateienUndAbbruch) {
    TestOrdner ordner;
    EXPECT_EQ(LautheitMessen(ordner.Pfad("fehlt.wav")).ergebnis.status, Status::Dateifehler);
    DateiSchreiben(ordner.Pfad("text.wav"), "kein RIFF, nur Text");
    const auto text = LautheitMessen(ordner.Pfad("text.wav"));
    EXPECT_EQ(text.ergebnis.status, Status::NichtUnterstuetzt);
    EXPECT_EQ(text.ergebnis.meldung, FormatMeldung);

    Schreiben(ordner.Pfad("lang.wav"), Signal({{5, -20}}, 44100, 2), 44100, 2);
    int aufrufe = 0;
    const auto gestoppt = LautheitMessen(ordner.Pfad("lang.wav"),
                                         [&](std::int64_t, std::int64_t) { return ++aufrufe < 2; });
    EXPECT_EQ(gestoppt.ergebnis.status, Status::Abgebrochen);
    EXPECT_EQ(aufrufe, 2);
}

TEST(Lautheit, SatzInDeutscherSchreibweise) {
    EXPECT_EQ(Pegelzahl(-18.44), "minus 18,4");
    EXPECT_EQ(Pegelzahl(-0.04), "0,0");
    EXPECT_EQ(Pegelzahl(0.26), "plus 0,3");
    EXPECT_EQ(Pegelzahl(6.2, false), "6,2");

    Lautheitswerte werte{-18.4, 6.2, -0.3, -0.1, 3, 1000};
    EXPECT_EQ(LautheitSatz("Track003.wav", werte),
              "Track003.wav: Lautheit minus 18,4 LUFS, Lautheitsbereich 6,2 LU, höchste Spitze "
              "minus 0,3 dBFS, echte Spitze minus 0,1 dBTP, 3 übersteuerte Stellen.");
    werte.uebersteuert = 1;
    werte.echteSpitze = 0.4;
    EXPECT_EQ(LautheitSatz("a.wav", werte),
              "a.wav: Lautheit minus 18,4 LUFS, Lautheitsbereich 6,2 LU, höchste Spitze "
              "minus 0,3 dBFS, echte Spitze plus 0,4 dBTP, 1 übersteuerte Stelle.");

    TestOrdner ordner;
    Schreiben(ordner.Pfad("still.wav"), std::vector<double>(88200, 0.0), 44100, 2);
    EXPECT_EQ(LautheitMessen(ordner.Pfad("still.wav")).ergebnis.meldung,
              "still.wav: nur Stille, keine Lautheit messbar.");
    Schreiben(ordner.Pfad("leise.wav"), Signal({{3, -80}}, 44100, 2), 44100, 2, SF_FORMAT_FLOAT);
    const auto leise = LautheitMessen(ordner.Pfad("leise.wav")).ergebnis.meldung;
    EXPECT_TRUE(leise.starts_with("leise.wav: Lautheit zu leise zum Messen, Lautheitsbereich 0,0 "
                                  "LU, höchste Spitze minus 80,0 dBFS"))
        << leise;
    EXPECT_TRUE(leise.ends_with("keine übersteuerte Stelle.")) << leise;
}

// Program material of varied loudness, measured by this program and by ffmpeg.
TEST(Lautheit, StimmtMitFfmpegUeberein) {
    struct Fall {
        const char* name;
        int rate;
        int kanaele;
        int subformat;
    };
    const Fall faelle[] = {
        {"stereo 44,1 kHz 16 Bit", 44100, 2, SF_FORMAT_PCM_16},
        {"mono 48 kHz 24 Bit", 48000, 1, SF_FORMAT_PCM_24},
        {"stereo 96 kHz float", 96000, 2, SF_FORMAT_FLOAT},
    };
    // A minute that changes its loudness every few seconds, as speech and music do.
    std::vector<Abschnitt> programm;
    for (int i = 0; i < 12; ++i) {
        programm.push_back({2.5 + i % 3, -6.0 - (i * 7) % 25, i % 4 == 0 ? 220.0 * (i + 1) : 0});
    }
    TestOrdner ordner;
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        const auto pfad = ordner.Pfad("programm.wav");
        Schreiben(pfad, Signal(programm, fall.rate, fall.kanaele), fall.rate, fall.kanaele,
                  fall.subformat);
        const auto eigen = LautheitMessen(pfad);
        const auto fremd = MitFfmpegMessen(pfad);
        ASSERT_TRUE(fremd);
        EXPECT_NEAR(eigen.werte.integriert, fremd->integriert, 0.1);
        // ffmpeg counts the short-term values of the first three seconds, before their window is
        // full; its range comes out a little wider. The standard allows 1 LU.
        EXPECT_NEAR(eigen.werte.bereich, fremd->bereich, 1.0);
        EXPECT_NEAR(eigen.werte.spitze, fremd->spitze, 0.1);
        EXPECT_NEAR(eigen.werte.echteSpitze, fremd->echteSpitze, 0.2);
    }
}

} // namespace
} // namespace sonabel

namespace sonabel {
namespace {

using lautheitstest::Spur16Schreiben;

constexpr const char* Liste = "INFOISFTsonabel\0";

TEST(Angleichen, BringtDieSpurAufDasZielUndBehaeltDieChunks) {
    TestOrdner ordner;
    const auto pfad = ordner.Pfad("leise.wav");
    Spur16Schreiben(pfad, Signal({{10, -30, 440}, {10, -40, 0}}, 44100, 2), 44100, 2,
                    std::string(Liste, 16));
    const std::string vorher = DateiLesen(pfad);
    const auto ergebnis = LautheitAngleichen(pfad, -16.0);
    ASSERT_EQ(ergebnis.status, Status::Fertig) << ergebnis.meldung;
    EXPECT_EQ(ergebnis.meldung, "Die Datei leise.wav wurde auf minus 16,0 LUFS gebracht.");

    const std::string nachher = DateiLesen(pfad);
    ASSERT_EQ(nachher.size(), vorher.size());
    EXPECT_EQ(nachher.substr(0, 44), vorher.substr(0, 44));
    EXPECT_EQ(nachher.substr(nachher.size() - 24), vorher.substr(vorher.size() - 24));
    const auto eigen = LautheitMessen(pfad);
    EXPECT_NEAR(eigen.werte.integriert, -16.0, 0.1);
    EXPECT_LE(eigen.werte.echteSpitze, -1.0);
    const auto fremd = MitFfmpegMessen(pfad);
    ASSERT_TRUE(fremd);
    EXPECT_NEAR(fremd->integriert, -16.0, 0.1);
}

// The format libsndfile finds in a file, and its frames.
std::pair<int, std::int64_t> SndfileFormat(const std::filesystem::path& pfad) {
    SF_INFO info{};
    SNDFILE* datei = sf_open(pfad.c_str(), SFM_READ, &info);
    if (datei == nullptr) {
        return {0, 0};
    }
    sf_close(datei);
    return {info.format, info.frames};
}

// The bytes of a file with the time stamp and the peaks of its "PEAK" chunks blanked: what
// changes with the samples.
std::string OhneSpitzen(std::string bytes, const Spur& spur) {
    for (const auto& chunk : spur.davor) {
        if (chunk.Kennung() == "PEAK") {
            const auto von = static_cast<std::size_t>(chunk.anfang + 12);
            const auto bis = static_cast<std::size_t>(chunk.anfang + 8 + chunk.groesse);
            std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(von),
                      bytes.begin() + static_cast<std::ptrdiff_t>(bis), '\0');
        }
    }
    return bytes;
}

// The peaks a "PEAK" chunk names, as libsndfile reads them, against those libsndfile finds in
// the samples; nothing without such a chunk.
void SpitzenPruefen(const std::filesystem::path& pfad) {
    SF_INFO info{};
    SNDFILE* datei = sf_open(pfad.c_str(), SFM_READ, &info);
    ASSERT_NE(datei, nullptr);
    std::vector<double> genannt(static_cast<std::size_t>(info.channels));
    std::vector<double> gemessen(genannt.size());
    const auto groesse = static_cast<int>(genannt.size() * sizeof(double));
    if (sf_command(datei, SFC_GET_MAX_ALL_CHANNELS, genannt.data(), groesse) == SF_TRUE) {
        sf_command(datei, SFC_CALC_NORM_MAX_ALL_CHANNELS, gemessen.data(), groesse);
        EXPECT_EQ(genannt, gemessen);
    }
    sf_close(datei);
}

// Every coding the operations take gets the gain in its own format: the same target, the
// ceiling, the format and every byte outside the samples as they were, but for the peaks of a
// "PEAK" chunk, which are those of the new samples.
TEST(Angleichen, JedeBittiefeInIhremEigenenFormat) {
    struct Fall {
        const char* name;
        int subformat;
    };
    const Fall faelle[] = {{"8 Bit", SF_FORMAT_PCM_U8},
                           {"24 Bit", SF_FORMAT_PCM_24},
                           {"32 Bit", SF_FORMAT_PCM_32},
                           {"Float", SF_FORMAT_FLOAT}};
    TestOrdner ordner;
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        const auto pfad = ordner.Pfad("leise.wav");
        Schreiben(pfad, Signal({{6, -22, 440}, {6, -28, 0}}, 44100, 2), 44100, 2, fall.subformat);
        const auto format = SndfileFormat(pfad);
        const auto vorher = SpurOeffnen(pfad);
        ASSERT_TRUE(vorher);
        const std::string bytesVorher = DateiLesen(pfad);
        const auto ergebnis = LautheitAngleichen(pfad, -16.0);
        ASSERT_EQ(ergebnis.status, Status::Fertig) << ergebnis.meldung;
        EXPECT_EQ(ergebnis.meldung, "Die Datei leise.wav wurde auf minus 16,0 LUFS gebracht.");
        EXPECT_EQ(SndfileFormat(pfad), format);
        const std::string bytesNachher = DateiLesen(pfad);
        ASSERT_EQ(bytesNachher.size(), bytesVorher.size());
        const auto anfang = static_cast<std::size_t>(vorher->datenAnfang);
        const auto ende = static_cast<std::size_t>(vorher->datenEnde);
        EXPECT_EQ(OhneSpitzen(bytesNachher, *vorher).substr(0, anfang),
                  OhneSpitzen(bytesVorher, *vorher).substr(0, anfang));
        EXPECT_EQ(bytesNachher.substr(ende), bytesVorher.substr(ende));
        EXPECT_NE(bytesNachher, bytesVorher);
        SpitzenPruefen(pfad);
        const auto eigen = LautheitMessen(pfad).werte;
        EXPECT_NEAR(eigen.integriert, -16.0, 0.1);
        EXPECT_LE(eigen.echteSpitze, -1.0);
        const auto fremd = MitFfmpegMessen(pfad);
        ASSERT_TRUE(fremd);
        EXPECT_NEAR(fremd->integriert, -16.0, 0.1);
        EXPECT_LE(fremd->echteSpitze, -1.0 + 0.05);
    }
}

// A float track beyond full scale is brought down with nothing held at 1.0 on the way: every
// sample is the old one times the same factor.
TEST(Angleichen, GleitkommaUeberVollausschlagWirdNurSkaliert) {
    TestOrdner ordner;
    const auto pfad = ordner.Pfad("laut.wav");
    auto werte = Signal({{6, 6, 440}}, 44100, 1);
    Schreiben(pfad, werte, 44100, 1, SF_FORMAT_FLOAT);
    const double vorher = LautheitMessen(pfad).werte.integriert;
    const auto ergebnis = LautheitAngleichen(pfad, -23.0);
    ASSERT_EQ(ergebnis.status, Status::Fertig) << ergebnis.meldung;
    SF_INFO info{};
    SNDFILE* datei = sf_open(pfad.c_str(), SFM_READ, &info);
    ASSERT_NE(datei, nullptr);
    std::vector<float> nachher(werte.size());
    ASSERT_EQ(sf_read_float(datei, nachher.data(), sf_count_t(nachher.size())),
              sf_count_t(nachher.size()));
    sf_close(datei);
    const double faktor = std::pow(10.0, (-23.0 - vorher) / 20.0);
    for (std::size_t i = 0; i < werte.size(); i += 997) {
        EXPECT_FLOAT_EQ(nachher[i], static_cast<float>(static_cast<float>(werte[i]) * faktor)) << i;
    }
}

// Sparse loud knocks in quiet sound: the gain to -16 LUFS would drive them far past full scale.
TEST(Angleichen, DieObergrenzeDerEchtenSpitzeBegrenztDieVerstaerkung) {
    TestOrdner ordner;
    const auto pfad = ordner.Pfad("knackt.wav");
    auto werte = Signal({{15, -30, 300}}, 48000, 2);
    // Every second a knock: 1 ms of 2 kHz at -3 dBFS.
    for (std::size_t rahmen = 10000; rahmen + 48 < werte.size() / 2; rahmen += 48000) {
        for (std::size_t k = 0; k < 48; ++k) {
            const double wert = 0.7 * std::sin(2 * std::numbers::pi * 2000.0 * double(k) / 48000);
            werte[2 * (rahmen + k)] = werte[2 * (rahmen + k) + 1] = wert;
        }
    }
    Spur16Schreiben(pfad, werte, 48000, 2);
    for (double obergrenze : {-1.0, -3.0}) {
        SCOPED_TRACE(obergrenze);
        const auto ergebnis = LautheitAngleichen(pfad, -16.0, obergrenze);
        ASSERT_EQ(ergebnis.status, Status::Fertig) << ergebnis.meldung;
        const auto nachher = LautheitMessen(pfad).werte;
        EXPECT_LE(nachher.echteSpitze, obergrenze);
        EXPECT_GT(nachher.echteSpitze, obergrenze - 0.05);
        EXPECT_LT(nachher.integriert, -17.0);
        EXPECT_EQ(ergebnis.meldung, "Die Datei knackt.wav konnte nur auf " +
                                        Pegelzahl(nachher.integriert) +
                                        " LUFS gebracht werden, sonst würde sie übersteuern.");
        const auto fremd = MitFfmpegMessen(pfad);
        ASSERT_TRUE(fremd);
        EXPECT_LE(fremd->echteSpitze, obergrenze + 0.05);
    }
}

TEST(Angleichen, LehntAbOhneZuSchreiben) {
    TestOrdner ordner;
    Schreiben(ordner.Pfad("ulaw.wav"), Signal({{2, -30}}, 44100, 2), 44100, 2, SF_FORMAT_ULAW);
    Spur16Schreiben(ordner.Pfad("still.wav"), std::vector<double>(88200, 0.0), 44100, 2);
    Spur16Schreiben(ordner.Pfad("gut.wav"), Signal({{2, -30}}, 44100, 2), 44100, 2);
    struct Fall {
        const char* datei;
        double ziel;
        double obergrenze;
        Status status;
        std::string meldung;
    };
    const Fall faelle[] = {
        {"ulaw.wav", -16, -1, Status::NichtUnterstuetzt,
         "Die Datei ist im Format μ-law gespeichert. Sonabel bearbeitet nur PCM- und "
         "Gleitkomma-WAVs."},
        {"still.wav", -16, -1, Status::Abgelehnt,
         "Die Datei still.wav ist zu leise zum Messen; ihre Lautheit wurde nicht verändert."},
        {"gut.wav", -80, -1, Status::Abgelehnt,
         "Die Ziellautheit muss zwischen minus 70 und minus 5 LUFS liegen."},
        {"gut.wav", -4, -1, Status::Abgelehnt,
         "Die Ziellautheit muss zwischen minus 70 und minus 5 LUFS liegen."},
        {"gut.wav", -16, 0.5, Status::Abgelehnt,
         "Die Obergrenze der echten Spitze muss zwischen minus 9 und 0 dBTP liegen."},
        {"gut.wav", -16, -10, Status::Abgelehnt,
         "Die Obergrenze der echten Spitze muss zwischen minus 9 und 0 dBTP liegen."},
        {"fehlt.wav", -16, -1, Status::Dateifehler, ""},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.datei);
        const auto pfad = ordner.Pfad(fall.datei);
        const std::string vorher = std::filesystem::exists(pfad) ? DateiLesen(pfad) : "";
        const auto ergebnis = LautheitAngleichen(pfad, fall.ziel, fall.obergrenze);
        EXPECT_EQ(ergebnis.status, fall.status);
        if (!fall.meldung.empty()) {
            EXPECT_EQ(ergebnis.meldung, fall.meldung);
        }
        if (!vorher.empty()) {
            EXPECT_EQ(DateiLesen(pfad), vorher);
        }
    }
    // Stopped while measuring: nothing written.
    const std::string vorher = DateiLesen(ordner.Pfad("gut.wav"));
    EXPECT_EQ(LautheitAngleichen(ordner.Pfad("gut.wav"), -16, -1,
                                 [](std::int64_t, std::int64_t) { return false; })
                  .status,
              Status::Abgebrochen);
    EXPECT_EQ(DateiLesen(ordner.Pfad("gut.wav")), vorher);
}

// Another process renames another version over the track (an undo) after the measuring and
// before the writing. The gain measured on one version must never be written over the other:
// either nothing is written and the other version stays, or what is written is the measured
// version brought to the target.
std::filesystem::path tauschVon;
std::filesystem::path tauschNach;

TEST(Angleichen, EineVersionZwischenMessenUndSchreibenGetauscht) {
    TestOrdner ordner;
    const auto gemessen = Signal({{8, -30, 440}}, 44100, 2);
    const auto andere = Signal({{8, -6, 300}}, 44100, 2);
    // What the measured version gives on its own.
    Spur16Schreiben(ordner.Pfad("erwartet.wav"), gemessen, 44100, 2);
    ASSERT_EQ(LautheitAngleichen(ordner.Pfad("erwartet.wav"), -20.0, -1.0).status, Status::Fertig);
    const std::string erwartet = DateiLesen(ordner.Pfad("erwartet.wav"));

    const auto pfad = ordner.Pfad("Track001.wav");
    Spur16Schreiben(pfad, gemessen, 44100, 2);
    Spur16Schreiben(ordner.Pfad("andere.wav"), andere, 44100, 2);
    const std::string andereBytes = DateiLesen(ordner.Pfad("andere.wav"));
    tauschVon = ordner.Pfad("andere.wav");
    tauschNach = pfad;
    UmschreibenTesthaken(
        [](const sonabel::Spur&) { std::filesystem::rename(tauschVon, tauschNach); });
    const auto ergebnis = LautheitAngleichen(pfad, -20.0, -1.0);
    UmschreibenTesthaken(nullptr);
    if (Erfolgreich(ergebnis)) {
        EXPECT_EQ(ergebnis.meldung, "Die Datei Track001.wav wurde auf minus 20,0 LUFS gebracht.");
        EXPECT_TRUE(DateiLesen(pfad) == erwartet);
    } else {
        EXPECT_EQ(ergebnis.status, Status::Gesperrt);
        EXPECT_EQ(ergebnis.meldung, "Die Datei Track001.wav wurde während des Vorgangs von einem "
                                    "anderen Vorgang ersetzt.\nEs wurde nichts verändert.");
        EXPECT_TRUE(DateiLesen(pfad) == andereBytes);
    }
    const auto nachher = LautheitMessen(pfad).werte;
    EXPECT_LE(nachher.echteSpitze, -1.0);
    EXPECT_EQ(ordner.Dateien(), (std::vector<std::string>{"Track001.wav", "erwartet.wav"}));
}

TEST(Angleichen, AlleTracksDesOrdners) {
    TestOrdner ordner;
    Spur16Schreiben(ordner.Pfad("Track001.wav"), Signal({{5, -35, 0}}, 44100, 2), 44100, 2);
    Spur16Schreiben(ordner.Pfad("Track002.wav"), Signal({{5, -12, 300}}, 44100, 1), 44100, 1);
    const auto ergebnis = OrdnerAngleichen(ordner.Wurzel(), -23.0);
    ASSERT_EQ(ergebnis.status, Status::Fertig) << ergebnis.meldung;
    EXPECT_EQ(ergebnis.meldung, "Die Datei Track001.wav wurde auf minus 23,0 LUFS gebracht.\n"
                                "Die Datei Track002.wav wurde auf minus 23,0 LUFS gebracht.");
    for (const char* name : {"Track001.wav", "Track002.wav"}) {
        EXPECT_NEAR(LautheitMessen(ordner.Pfad(name)).werte.integriert, -23.0, 0.1) << name;
    }
    TestOrdner leer;
    EXPECT_EQ(OrdnerAngleichen(leer.Wurzel(), -23.0).status, Status::KeineTracks);
}

} // namespace
} // namespace sonabel
