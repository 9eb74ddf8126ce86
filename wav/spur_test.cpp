/*
 * Tests of the track reader and writer on WAV files built byte by byte from the pattern helpers.
 * The first two tests write each case over one path, open it with SpurOeffnen and check the
 * offsets, the chunk lists, the coding and the predicates. The last two copy a track around new
 * samples: VorspannKopieren, then the samples written at datenAnfang + 1, then NachspannSchreiben.
 * The result is compared byte for byte with a file built directly around those samples.
 */
#include "wav/spur.h"

#include "tests/fixtures.h"
#include "tests/wavmuster.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace sonabel {
namespace {

using namespace muster;

// Reduces a chunk list to its ids in file order, so that EXPECT_EQ can compare it with a plain
// list of strings.
std::vector<std::string> Kennungen(const std::vector<WavChunk>& chunks) {
    std::vector<std::string> kennungen;
    for (const auto& chunk : chunks) {
        kennungen.push_back(chunk.Kennung());
    }
    return kennungen;
}

// A LIST chunk with a 17-byte payload, an odd length, so it takes 26 bytes with its head and pad
// byte: the 26 that shifts the offsets when it stands before the data.
const std::string Info = Chunk("LIST", "INFOISFT" + Le(5, 4) + std::string("abcd\0", 5));
// With its 8-byte head this is 24 bytes after the 12-byte RIFF head, so a data chunk right after
// it puts the first sample at 12 + 24 + 8 = 44.
const std::string Fmt16 = Chunk("fmt ", Fmt(2, 44100, 16));

TEST(SpurOeffnen, SamplesUndChunksDavorUndDanach) {
    struct Fall {
        const char* name;
        std::string bytes;
        std::int64_t anfang, ende;
        std::vector<std::string> davor, danach;
        Probenart art;
        bool kanonisch;
    };
    // 400 sample bytes, so a canonical file ends its samples at 44 + 400 = 444; the extensible
    // float case starts them at 68.
    const std::string daten = Samples(400);
    // A LIST after the samples keeps the file canonical, while one before it does not. With a data
    // size of 0 the samples run to the end of the file, LIST included. With a stale size of 300
    // the 100 bytes after it are still samples.
    const Fall faelle[] = {
        {"kanonisch",
         Riff(Fmt16 + Chunk("data", daten)),
         44,
         444,
         {"fmt ", "data"},
         {},
         Probenart::Pcm,
         true},
        {"LIST davor",
         Riff(Fmt16 + Info + Chunk("data", daten)),
         44 + 26,
         444 + 26,
         {"fmt ", "LIST", "data"},
         {},
         Probenart::Pcm,
         false},
        {"LIST danach",
         Riff(Fmt16 + Chunk("data", daten) + Info),
         44,
         444,
         {"fmt ", "data"},
         {"LIST"},
         Probenart::Pcm,
         true},
        // The pad byte after odd samples is neither sample nor chunk.
        {"ungerade mit LIST danach",
         Riff(Fmt16 + Chunk("data", Samples(401)) + Info + Info),
         44,
         445,
         {"fmt ", "data"},
         {"LIST", "LIST"},
         Probenart::Pcm,
         true},
        {"erweitert Gleitkomma",
         Riff(Chunk("fmt ", FmtErweitert(2, 48000, 32, 3)) + Chunk("data", daten)),
         68,
         468,
         {"fmt ", "data"},
         {},
         Probenart::Gleitkomma,
         false},
        {"mu-law",
         Riff(Chunk("fmt ", Fmt(1, 8000, 8, 7)) + Chunk("data", daten)),
         44,
         444,
         {"fmt ", "data"},
         {},
         Probenart::Andere,
         true},
        // An unfinished recording: the samples run to the end, a LIST there included.
        {"Datengroesse 0",
         Riff(Fmt16 + Chunk("data", daten, 0u) + Info),
         44,
         444 + 26,
         {"fmt ", "data"},
         {},
         Probenart::Pcm,
         true},
        // Stray bytes after a stale data size are samples, as they always were.
        {"Streubytes",
         Riff(Fmt16 + Chunk("data", daten, 300u)),
         44,
         444,
         {"fmt ", "data"},
         {},
         Probenart::Pcm,
         true},
    };
    TestOrdner ordner;
    const auto pfad = ordner.Pfad("a.wav");
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        DateiSchreiben(pfad, fall.bytes);
        const auto spur = SpurOeffnen(pfad);
        ASSERT_TRUE(spur);
        EXPECT_EQ(spur->datenAnfang, fall.anfang);
        EXPECT_EQ(spur->datenEnde, fall.ende);
        // Datenende, which opens the file on its own, must agree with the opened track's
        // datenEnde.
        EXPECT_EQ(Datenende(pfad), fall.ende);
        EXPECT_EQ(Kennungen(spur->davor), fall.davor);
        EXPECT_EQ(Kennungen(spur->danach), fall.danach);
        EXPECT_EQ(spur->Art(), fall.art);
        EXPECT_EQ(spur->kanonisch, fall.kanonisch);
    }
    // Cut off inside the fmt chunk's head, the file fails to open, and Datenende falls back to the
    // file's length of 16.
    DateiSchreiben(pfad, "RIFF....WAVEfmt ");
    WavLesefehler fehler;
    EXPECT_FALSE(SpurOeffnen(pfad, &fehler));
    EXPECT_EQ(fehler.art, WavFehlerart::ChunkAbgeschnitten);
    EXPECT_EQ(Datenende(pfad), 16);
}

TEST(SpurOeffnen, WasDieSampleoperationenNehmen) {
    TestOrdner ordner;
    const auto pfad = ordner.Pfad("a.wav");
    struct Fall {
        const char* name;
        std::string bytes;
        bool pcm, pcm16, verarbeitbar;
    };
    const std::string daten = Samples(40);
    std::string falscheRate = Fmt(2, 44100, 16);
    // Byte 8 of the fmt payload starts the bytes-per-second field. Spoiling it leaves both
    // canonical predicates true but makes Verarbeitbar false, since it asks for agreeing format
    // fields.
    falscheRate[8] = 1; // bytes per second
    // Verarbeitbar also takes a LIST before the samples and the extensible format, which the
    // canonical predicates refuse; 8 bits and float are refused by it.
    const Fall faelle[] = {
        {"16 Bit", Riff(Fmt16 + Chunk("data", daten)), true, true, true},
        {"8 Bit", Riff(Chunk("fmt ", Fmt(1, 22050, 8)) + Chunk("data", daten)), true, false, false},
        {"Byterate falsch", Riff(Chunk("fmt ", falscheRate) + Chunk("data", daten)), true, true,
         false},
        {"LIST davor", Riff(Fmt16 + Info + Chunk("data", daten)), false, false, true},
        {"erweitert", Riff(Chunk("fmt ", FmtErweitert(2, 44100, 16, 1)) + Chunk("data", daten)),
         false, false, true},
        {"Gleitkomma", Riff(Chunk("fmt ", Fmt(2, 44100, 32, 3)) + Chunk("data", daten)), false,
         false, false},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        DateiSchreiben(pfad, fall.bytes);
        const auto spur = SpurOeffnen(pfad);
        ASSERT_TRUE(spur);
        EXPECT_EQ(spur->KanonischesPcm(), fall.pcm);
        EXPECT_EQ(spur->KanonischesPcm16(), fall.pcm16);
        EXPECT_EQ(spur->Verarbeitbar(), fall.verarbeitbar);
    }
}

// New samples of another length between the chunks of a track: the chunks come back byte for
// byte, a pad byte where the samples are odd, and the RIFF and data sizes fit.
TEST(Spurschreiber, ChunksUmNeueSamples) {
    TestOrdner ordner;
    const std::string vorn = Fmt16 + Info;
    const std::string hinten = Chunk("id3 ", "ID3xyz") + Info;
    // Old lengths of both parities and new lengths of zero, even and odd, so that a pad byte must
    // be dropped, kept or added.
    for (const std::size_t alt : {400u, 401u}) {
        for (const std::size_t neu : {0u, 252u, 253u}) {
            SCOPED_TRACE(std::to_string(alt) + " -> " + std::to_string(neu));
            const auto pfad = ordner.Pfad("quelle.wav");
            DateiSchreiben(pfad, Riff(vorn + Chunk("data", Samples(alt)) + hinten));
            const auto spur = SpurOeffnen(pfad);
            ASSERT_TRUE(spur);
            const std::string samples = std::string(neu, 'x');
            {
                BinaerDatei quelle(pfad, BinaerDatei::Modus::Lesen);
                BinaerDatei ziel(ordner.Pfad("ziel.wav"), BinaerDatei::Modus::Neu);
                ASSERT_TRUE(VorspannKopieren(quelle, *spur, ziel));
                // Plus one because BinaerDatei counts positions from 1.
                ASSERT_TRUE(ziel.Schreiben(spur->datenAnfang + 1, samples.data(),
                                           static_cast<std::int64_t>(neu)));
                ASSERT_TRUE(NachspannSchreiben(quelle, *spur, ziel));
            }
            // The expected file is built around the new samples, so Chunk gives it the pad byte
            // and the sizes that the writer has to match.
            EXPECT_EQ(DateiLesen(ordner.Pfad("ziel.wav")),
                      Riff(vorn + Chunk("data", samples) + hinten));
        }
    }
}

// A "PEAK" chunk, before or after the samples, names the peaks of the new samples and the
// time it was changed; one whose peaks stay and one too short for the channels are left byte
// for byte, and so is every other chunk.
TEST(Spurschreiber, PeakFolgtDenNeuenSamples) {
    TestOrdner ordner;
    // A one-channel PEAK payload: version, time stamp, peak value as float bits, frame of the
    // peak.
    auto peak = [](std::uint32_t zeit, float wert, std::uint32_t rahmen) {
        return Chunk("PEAK", Le(1, 4) + Le(zeit, 4) + Le(std::bit_cast<std::uint32_t>(wert), 4) +
                                 Le(rahmen, 4));
    };
    // Holds only version and time, too short for one channel's peak, so the writer must leave it
    // untouched.
    const std::string kurz = Chunk("PEAK", Le(1, 4) + Le(7, 4));
    // 8-bit mono: 128 is silence, 6 and 250 are 122 steps of 128 below and above it.
    const std::string fmt = Chunk("fmt ", Fmt(1, 8000, 8));
    const std::string alt = "\x80\x81\x82";
    // A PEAK both before and after the data checks that each side is rewritten.
    auto datei = [&](const std::string& samples, const std::string& spitze) {
        return Riff(fmt + spitze + kurz + Chunk("data", samples) + spitze + Info);
    };
    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions
    // returning void.
    auto schreiben = [&](const std::string& vorher, const std::string& samples) {
        const auto pfad = ordner.Pfad("quelle.wav");
        DateiSchreiben(pfad, vorher);
        const auto spur = SpurOeffnen(pfad);
        EXPECT_TRUE(spur);
        BinaerDatei quelle(pfad, BinaerDatei::Modus::Lesen);
        BinaerDatei ziel(ordner.Pfad("ziel.wav"), BinaerDatei::Modus::Neu);
        EXPECT_TRUE(VorspannKopieren(quelle, *spur, ziel));
        EXPECT_TRUE(ziel.Schreiben(spur->datenAnfang + 1, samples.data(),
                                   static_cast<std::int64_t>(samples.size())));
        EXPECT_TRUE(NachspannSchreiben(quelle, *spur, ziel));
        // Closes the target before it is read back.
        ziel.Schliessen();
        return DateiLesen(ordner.Pfad("ziel.wav"));
    };
    // The peak magnitude 122 is first reached at frame 3, so the expected chunk holds 122/128 at
    // frame 3.
    const std::string neu = "\x80\xc8\x0a\xfa\x06"; // 0, +72, -118, +122, -122: odd, padded
    // The written time stamp must lie between these two readings of the clock.
    const auto vorher = static_cast<std::uint32_t>(std::time(nullptr));
    const std::string ergebnis = schreiben(datei(alt, peak(7, 0.5f, 0)), neu);
    const auto jetzt = static_cast<std::uint32_t>(std::time(nullptr));
    // The time stamp of the first chunk, the same in both.
    const std::uint32_t zeit = [&] {
        // Skips the id, the size and the version field to reach the time stamp of the first PEAK
        // chunk, the one before the data.
        const auto stelle = ergebnis.find("PEAK") + 12;
        std::uint32_t wert = 0;
        std::memcpy(&wert, ergebnis.data() + stelle, 4);
        return wert;
    }();
    EXPECT_GE(zeit, vorher);
    EXPECT_LE(zeit, jetzt);
    // The old chunk claimed 0.5 at frame 0, which differs from the new peak, so both chunks carry
    // the new peak and time stamp.
    EXPECT_EQ(ergebnis, datei(neu, peak(zeit, 122.0f / 128, 3)));
    // Peaks that stay: nothing changes, not even the time stamp.
    EXPECT_EQ(schreiben(ergebnis, neu), ergebnis);
}

} // namespace
} // namespace sonabel
