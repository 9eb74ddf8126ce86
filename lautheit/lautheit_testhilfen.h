#pragma once
// What the loudness tests share: tracks of generated signals written by libsndfile in any
// sample format, and the measurement of the same file by ffmpeg's ebur128 filter.
#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>

#include <sndfile.h>

#include "tests/fixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace sonabel::lautheitstest {

// A piece of signal: `sekunden` of a sine of `frequenz` Hz at a peak of `dbfs` in every
// channel, or (frequenz 0) noise below that peak, its highs damped as in recorded sound (a
// moving mean of eight values), so that true peaks stay where every meter agrees on them.
struct Abschnitt {
    double sekunden;
    double dbfs;
    double frequenz = 1000.0;
};

inline std::vector<double> Signal(const std::vector<Abschnitt>& abschnitte, int rate, int kanaele,
                                  unsigned saat = 1) {
    std::vector<double> werte;
    std::mt19937 zufall(saat);
    std::uniform_real_distribution<double> gleich(-1.0, 1.0);
    double letzte[8] = {};
    std::size_t stelle = 0;
    auto rauschen = [&] {
        letzte[stelle++ % 8] = gleich(zufall);
        double summe = 0;
        for (double wert : letzte) {
            summe += wert;
        }
        return summe / 8;
    };
    for (const auto& a : abschnitte) {
        const double amplitude = std::pow(10.0, a.dbfs / 20.0);
        const auto rahmen = static_cast<std::int64_t>(std::llround(a.sekunden * rate));
        for (std::int64_t i = 0; i < rahmen; ++i) {
            const double wert =
                a.frequenz > 0
                    ? amplitude * std::sin(2 * std::numbers::pi * a.frequenz * double(i) / rate)
                    : amplitude * rauschen();
            for (int k = 0; k < kanaele; ++k) {
                werte.push_back(wert);
            }
        }
    }
    return werte;
}

// Writes `werte` (interleaved, full scale 1.0) as a WAV of `subformat` (SF_FORMAT_PCM_16, ...).
inline void Schreiben(const std::filesystem::path& pfad, const std::vector<double>& werte, int rate,
                      int kanaele, int subformat = SF_FORMAT_PCM_16) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = kanaele;
    info.format = SF_FORMAT_WAV | subformat;
    SNDFILE* datei = sf_open(pfad.c_str(), SFM_WRITE, &info);
    ASSERT_NE(datei, nullptr) << sf_strerror(nullptr);
    // Values are rounded, never clipped or dithered by the library.
    sf_command(datei, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    ASSERT_EQ(sf_writef_double(datei, werte.data(), sf_count_t(werte.size() / kanaele)),
              sf_count_t(werte.size() / kanaele));
    sf_close(datei);
}

// What ffmpeg's ebur128 filter says of a file.
struct Fremdmessung {
    double integriert = NAN;
    double bereich = NAN;
    double spitze = NAN;
    double echteSpitze = NAN;
};

inline std::optional<Fremdmessung> MitFfmpegMessen(const std::filesystem::path& pfad) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-hide_banner", "-nostats", "-i", QString::fromStdString(pfad),
                            "-filter_complex", "ebur128=peak=sample+true", "-f", "null", "-"});
    if (!ffmpeg.waitForFinished(300000) || ffmpeg.exitCode() != 0) {
        ADD_FAILURE() << "ffmpeg: " << ffmpeg.readAllStandardError().toStdString();
        return std::nullopt;
    }
    const std::string ausgabe = ffmpeg.readAllStandardError().toStdString();
    const auto summe = ausgabe.rfind("Summary:");
    if (summe == std::string::npos) {
        ADD_FAILURE() << ausgabe;
        return std::nullopt;
    }
    // "I:  -23.0 LUFS", "LRA:  0.0 LU", then "Sample peak:" and "True peak:" each followed by
    // "Peak:  -23.0 dBFS".
    std::istringstream zeilen(ausgabe.substr(summe));
    Fremdmessung m;
    std::string zeile;
    double* naechsteSpitze = nullptr;
    auto wert = [](const std::string& z) {
        const std::string text = z.substr(z.find(':') + 1);
        return text.find("-inf") != std::string::npos ? -INFINITY : std::stod(text);
    };
    while (std::getline(zeilen, zeile)) {
        const auto anfang = zeile.find_first_not_of(' ');
        if (anfang == std::string::npos) {
            continue;
        }
        const std::string z = zeile.substr(anfang);
        if (z.starts_with("I:")) {
            m.integriert = wert(z);
        } else if (z.starts_with("LRA:")) {
            m.bereich = wert(z);
        } else if (z.starts_with("Sample peak:")) {
            naechsteSpitze = &m.spitze;
        } else if (z.starts_with("True peak:")) {
            naechsteSpitze = &m.echteSpitze;
        } else if (z.starts_with("Peak:") && naechsteSpitze) {
            *naechsteSpitze = wert(z);
        }
    }
    return m;
}

} // namespace sonabel::lautheitstest

namespace sonabel::lautheitstest {

// A canonical 16-bit track of `werte`, followed by a LIST chunk after the samples when
// `liste` is given; the RIFF size counts it.
inline void Spur16Schreiben(const std::filesystem::path& pfad, const std::vector<double>& werte,
                            int rate, int kanaele, const std::string& liste = {}) {
    std::string daten;
    for (double wert : werte) {
        const auto s =
            static_cast<std::int16_t>(std::lround(std::clamp(wert * 32768.0, -32768.0, 32767.0)));
        daten.push_back(static_cast<char>(s & 0xff));
        daten.push_back(static_cast<char>((s >> 8) & 0xff));
    }
    std::string kopf = WavKopfBytes({16, rate, kanaele}, std::uint32_t(daten.size()));
    std::string rest;
    if (!liste.empty()) {
        const auto groesse = std::uint32_t(liste.size());
        rest = "LIST" +
               std::string{char(groesse & 0xff), char((groesse >> 8) & 0xff),
                           char((groesse >> 16) & 0xff), char(groesse >> 24)} +
               liste;
        const auto riff = std::uint32_t(kopf.size() + daten.size() + rest.size() - 8);
        for (int i = 0; i < 4; ++i) {
            kopf[4 + i] = char((riff >> (8 * i)) & 0xff);
        }
    }
    DateiSchreiben(pfad, kopf + daten + rest);
}

} // namespace sonabel::lautheitstest
