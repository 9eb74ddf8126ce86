#pragma once
// The same sound at every coding the sample operations take, for the tests that run one
// operation at every bit depth: the codings, the track of given values with a chunk after its
// samples, and the check of a result against the values a rule gives (its samples in the track's
// own coding, the chunk after them as it was, read by libsndfile in the same format).
#include "tests/fixtures.h"
#include "tests/wavmuster.h"
#include "wav/samplekodierung.h"
#include "wav/spur.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace sonabel::bittiefe {

struct Kodierung {
    const char* name;
    int bits;
    bool gleitkomma;

    Samplekodierung Art() const {
        return {gleitkomma ? Probenart::Gleitkomma : Probenart::Pcm, bits / 8};
    }
    // 2^(bits - 1): the steps of half the scale of an integer coding.
    double Stufen() const { return std::ldexp(1.0, bits - 1); }
    int Sndfile() const {
        if (gleitkomma) {
            return SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        }
        switch (bits) {
        case 8:
            return SF_FORMAT_WAV | SF_FORMAT_PCM_U8;
        case 24:
            return SF_FORMAT_WAV | SF_FORMAT_PCM_24;
        case 32:
            return SF_FORMAT_WAV | SF_FORMAT_PCM_32;
        default:
            return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        }
    }
};

inline const std::vector<Kodierung>& Kodierungen() {
    static const std::vector<Kodierung> alle = {
        {"8 Bit", 8, false},   {"16 Bit", 16, false}, {"24 Bit", 24, false},
        {"32 Bit", 32, false}, {"Float", 32, true},
    };
    return alle;
}

inline std::string Bytes(const Kodierung& kodierung, const std::vector<double>& werte) {
    const Samplekodierung art = kodierung.Art();
    std::string bytes(werte.size() * static_cast<std::size_t>(art.bytes), '\0');
    SamplesSchreiben(art, werte,
                     std::span(reinterpret_cast<std::byte*>(bytes.data()), bytes.size()));
    return bytes;
}

inline std::vector<double> Werte(const Kodierung& kodierung, const std::string& bytes) {
    const Samplekodierung art = kodierung.Art();
    std::vector<double> werte(bytes.size() / static_cast<std::size_t>(art.bytes));
    SamplesLesen(art, std::span(reinterpret_cast<const std::byte*>(bytes.data()), bytes.size()),
                 werte);
    return werte;
}

// `werte` as the coding holds them.
inline std::vector<double> Gespeichert(const Kodierung& kodierung,
                                       const std::vector<double>& werte) {
    return Werte(kodierung, Bytes(kodierung, werte));
}

// The chunk every track of these tests carries after its samples.
inline std::string Nachspann() {
    return muster::Chunk("LIST", std::string("INFOINAM\x04\x00\x00\x00Ton\x00", 16));
}

// A track of `werte` in `kodierung`, stereo at 44100 Hz, the LIST chunk after its samples.
inline void SpurSchreiben(const std::filesystem::path& pfad, const Kodierung& kodierung,
                          const std::vector<double>& werte) {
    using namespace muster;
    DateiSchreiben(pfad, Riff(Chunk("fmt ", Fmt(2, 44100, kodierung.bits,
                                                kodierung.gleitkomma ? FormatTagGleitkomma : 1)) +
                              Chunk("data", Bytes(kodierung, werte)) + Nachspann()));
}

// The result at `pfad`: the samples `erwartet` in `kodierung`, the LIST chunk after them, size
// fields that say what the file holds, and libsndfile reads it in the same format.
inline void ErgebnisPruefen(const std::filesystem::path& pfad, const Kodierung& kodierung,
                            const std::vector<double>& erwartet) {
    const auto spur = SpurOeffnen(pfad);
    ASSERT_TRUE(spur);
    const std::string datei = DateiLesen(pfad);
    const std::string samples = datei.substr(static_cast<std::size_t>(spur->datenAnfang),
                                             static_cast<std::size_t>(spur->DatenLaenge()));
    const std::string soll = Bytes(kodierung, erwartet);
    ASSERT_EQ(samples.size(), soll.size());
    const auto probe = static_cast<std::size_t>(kodierung.bits / 8);
    for (std::size_t i = 0; i < soll.size(); i += probe) {
        ASSERT_EQ(samples.substr(i, probe), soll.substr(i, probe)) << "Wert " << i / probe;
    }
    EXPECT_EQ(datei.substr(static_cast<std::size_t>(spur->datenEnde)), Nachspann());
    EXPECT_EQ(spur->riffGroesse, datei.size() - 8);
    EXPECT_EQ(spur->datenChunkEnde, spur->datenEnde);
    SF_INFO info{};
    SNDFILE* gelesen = sf_open(pfad.c_str(), SFM_READ, &info);
    ASSERT_NE(gelesen, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.format, kodierung.Sndfile());
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.samplerate, 44100);
    EXPECT_EQ(info.frames, static_cast<sf_count_t>(erwartet.size() / 2));
    sf_close(gelesen);
}

} // namespace sonabel::bittiefe
