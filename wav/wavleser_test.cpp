/*
 * Tests the WAV reader on generated byte patterns, read both from memory and from files written
 * into a TestOrdner. The tests check offsets, sizes, chunk lists, error kinds and error offsets,
 * and what FormatfelderStimmig accepts. They also check two things built on the reader's result:
 * the player's layout (WavAufbauVon over SpurOeffnen) and the header listing (KopfListe).
 */
#include "wav/wavleser.h"

#include "media/dekodierer.h"
#include "tests/fixtures.h"
#include "tests/wavmuster.h"
#include "wav/spur.h"
#include "wav/wav.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace sonabel;

namespace {

WavBefund AusText(const std::string& bytes) {
    // The string's characters are viewed as bytes without a copy; the span is only used inside
    // WavLesen, while the string is still alive.
    return WavLesen(std::as_bytes(std::span(bytes.data(), bytes.size())));
}

// Every generated layout, read from memory and from a file: both must give the same answer.
TEST(WavLeser, TabelleGenerierterKoepfe) {
    TestOrdner ordner;
    for (const auto& fall : muster::WavMusterTabelle()) {
        SCOPED_TRACE(fall.name);
        auto pfad = ordner.Pfad("muster.wav");
        DateiSchreiben(pfad, fall.bytes);
        // Both results, from memory and from the file just written, must meet the same
        // expectations, so the two overloads cannot drift apart.
        for (const auto& befund : {AusText(fall.bytes), WavLesen(pfad)}) {
            // A case with an expected error must yield no layout, and the reader must name the
            // same byte offset as the table.
            if (fall.fehler) {
                ASSERT_FALSE(befund);
                EXPECT_EQ(befund.fehler.art, *fall.fehler);
                EXPECT_EQ(befund.fehler.stelle, fall.fehlerstelle);
                continue;
            }
            ASSERT_TRUE(befund) << WavFehlerText(befund.fehler);
            const auto& g = *befund.gliederung;
            EXPECT_EQ(g.datenAnfang, fall.datenAnfang);
            EXPECT_EQ(g.datenLaenge, fall.datenLaenge);
            EXPECT_EQ(g.kanonisch, fall.kanonisch);
            EXPECT_EQ(g.datenBisDateiende, fall.bisDateiende);
            EXPECT_EQ(g.chunks.size(), fall.chunks);
            EXPECT_EQ(g.format.kodierung, fall.kodierung);
            EXPECT_EQ(g.format.bitsProSample, fall.bits);
            EXPECT_EQ(g.dateiLaenge, static_cast<std::int64_t>(fall.bytes.size()));
            // This must hold even for the cases whose size field reaches past the end of the file.
            EXPECT_LE(g.datenAnfang + g.datenLaenge, g.dateiLaenge);
            EXPECT_TRUE(FormatfelderStimmig(g.format));
        }
    }
}

TEST(WavLeser, ChunklisteMitStellenUndGroessen) {
    // The test picks the case by its index in the table; the name check stops it if the table
    // order changes.
    auto fall = muster::WavMusterTabelle()[1]; // LIST before data
    ASSERT_EQ(fall.name, "LIST vor data");
    auto befund = AusText(fall.bytes);
    ASSERT_TRUE(befund);
    const auto& c = befund.gliederung->chunks;
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].Kennung(), "fmt ");
    // The fmt chunk's head at 12 plus 8 plus 16 bytes puts LIST at 36. LIST's 36 + 8 + 26 puts
    // data at 70, so its samples begin at 78.
    EXPECT_EQ(c[0].anfang, 12);
    EXPECT_EQ(c[0].groesse, 16u);
    EXPECT_EQ(c[1].Kennung(), "LIST");
    EXPECT_EQ(c[1].anfang, 36);
    EXPECT_EQ(c[1].groesse, 26u);
    EXPECT_EQ(c[2].Kennung(), "data");
    EXPECT_EQ(c[2].anfang, 70);
    const auto& f = befund.gliederung->format;
    EXPECT_EQ(f.formatTag, 1);
    EXPECT_EQ(f.kanaele, 2);
    EXPECT_EQ(f.samplesProSekunde, 44100u);
    EXPECT_EQ(f.bytesProSekunde, 176400u);
    EXPECT_EQ(f.blockAlign, 4);
    // The RIFF size counts everything after the 8 bytes of the "RIFF" id and its size field.
    EXPECT_EQ(befund.gliederung->riffGroesse, fall.bytes.size() - 8);
}

TEST(WavLeser, FehlerFuerNichtLesbareDateienUndDeutscherText) {
    TestOrdner ordner;
    EXPECT_EQ(WavLesen(ordner.Pfad("fehlt.wav")).fehler.art, WavFehlerart::NichtLesbar);
    // A directory cannot be read as a file either, so it too gives NichtLesbar.
    EXPECT_EQ(WavLesen(ordner.Wurzel()).fehler.art, WavFehlerart::NichtLesbar);
    EXPECT_EQ(WavFehlerText({WavFehlerart::FormatZuKurz, 12}),
              "Die Formatangaben (fmt) sind zu kurz (bei Byte 12, ab 0 gezählt).");
}

TEST(WavLeser, VieleKleineChunksVorDenDatenWerdenAbgelehnt) {
    std::string chunks = muster::Chunk("fmt ", muster::Fmt(2, 44100, 16));
    for (int i = 0; i < 5000; ++i) {
        chunks += muster::Chunk("junk", "");
    }
    // Each empty junk chunk is an 8-byte head. The fmt chunk ends at 12 + 8 + 16 = 36, so junk
    // chunk i starts at 36 + 8i.
    auto befund = AusText(muster::Riff(chunks + muster::Chunk("data", "abcd")));
    ASSERT_FALSE(befund);
    EXPECT_EQ(befund.fehler.art, WavFehlerart::ZuVieleChunks);
    // The offset is that of junk chunk 4095, which is the 4097th chunk counting fmt. The reader
    // gives up there, long before the data chunk.
    EXPECT_EQ(befund.fehler.stelle, 36 + 8 * 4095);
}

TEST(FormatfelderStimmig, NurWasJederSpielerLiest) {
    // Builds a minimal file with empty data and returns its format fields; it takes for granted
    // that the reader accepts every such file.
    auto felder = [](int kanaele, int rate, int bits) {
        auto befund = AusText(muster::Riff(muster::Chunk("fmt ", muster::Fmt(kanaele, rate, bits)) +
                                           muster::Chunk("data", "")));
        return befund.gliederung->format;
    };
    EXPECT_TRUE(FormatfelderStimmig(felder(1, 8000, 8)));
    EXPECT_TRUE(FormatfelderStimmig(felder(2, 192000, 32)));
    // Three channels, no channels, 12 bits and rate 0 each fall outside the accepted ranges.
    EXPECT_FALSE(FormatfelderStimmig(felder(3, 44100, 16)));
    EXPECT_FALSE(FormatfelderStimmig(felder(0, 44100, 16)));
    EXPECT_FALSE(FormatfelderStimmig(felder(2, 44100, 12)));
    EXPECT_FALSE(FormatfelderStimmig(felder(2, 0, 16)));
    auto format = felder(2, 44100, 16);
    // Two channels of 16 bits need a block align of 4, not 2.
    format.blockAlign = 2;
    EXPECT_FALSE(FormatfelderStimmig(format));
    format = felder(2, 44100, 16);
    // At 44100 samples per second with a block align of 4, bytes per second must be 176400; 88200
    // is half of that.
    format.bytesProSekunde = 88200;
    EXPECT_FALSE(FormatfelderStimmig(format));
}

// The player's layout of a WAV medium comes from the reader, cut to whole frames.
TEST(WavLeser, AufbauDesSpielersGanzeFrames) {
    TestOrdner ordner;
    auto pfad = ordner.Pfad("muster.wav");
    // Each pair is (first sample byte, sample bytes). With a block align of 4, every byte count is
    // a whole number of frames.
    const std::pair<const char*, std::pair<std::int64_t, std::int64_t>> faelle[] = {
        {"LIST vor data", {78, 8}},
        {"Datengroesse 0", {44, 100}},
        {"Datengroesse ueber Dateiende", {44, 8}},
        {"ungerader Chunk mit Fuellbyte", {56, 4}},
    };
    const auto tabelle = muster::WavMusterTabelle();
    for (const auto& [name, erwartet] : faelle) {
        SCOPED_TRACE(name);
        auto fall = std::find_if(tabelle.begin(), tabelle.end(),
                                 [&](const auto& f) { return f.name == name; });
        ASSERT_NE(fall, tabelle.end());
        DateiSchreiben(pfad, fall->bytes);
        const auto aufbau = WavAufbauVon(SpurOeffnen(pfad));
        EXPECT_EQ(aufbau.formatTag, 1);
        EXPECT_EQ(aufbau.blockAlign, 4);
        EXPECT_EQ(aufbau.datenStart, erwartet.first);
        EXPECT_EQ(aufbau.datenBytes, erwartet.second);
    }
    // A file cut to 30 bytes gives the reader no layout; formatTag 0 is how the player's layout
    // shows that.
    DateiSchreiben(pfad, tabelle[0].bytes.substr(0, 30));
    EXPECT_EQ(WavAufbauVon(SpurOeffnen(pfad)).formatTag, 0);
}

// The fixed 44-byte positions misread these files; the listing says their true format from the
// reader, and where the samples of an unfinished recording end.
TEST(KopfListe, NenntDasWahreFormat) {
    using namespace muster;
    struct Fall {
        const char* name;
        std::string bytes;
        const char* zeilen; // what follows "Sriff: RIFF"
    };
    // The extensible fmt chunk of 40 bytes puts data at 12 + 8 + 40 = 60. For the float case, fmt
    // ends at 36 and fact takes 8 + 4 bytes, putting data at 48.
    const Fall faelle[] = {
        {"24 Bit erweitert",
         Riff(Chunk("fmt ", FmtErweitert(2, 96000, 24, 1)) + Chunk("data", Samples(12))),
         "\r\nFormat: 24Bit 96Khz Stereo\r\nAbschnitte: fmt  40 Bytes bei Byte 12, data 12 "
         "Bytes bei Byte 60 (ab 0 gezählt)"},
        {"Float mit fact",
         Riff(Chunk("fmt ", Fmt(2, 48000, 32, 3)) + Chunk("fact", Le(1, 4)) +
              Chunk("data", Samples(8))),
         "\r\nFormat: 32Bit Float 48Khz Stereo\r\nAbschnitte: fmt  16 Bytes bei Byte 12, fact 4 "
         "Bytes bei Byte 36, data 8 Bytes bei Byte 48 (ab 0 gezählt)"},
        {"Datengroesse 0", Riff(Chunk("fmt ", Fmt(1, 22050, 16)) + Chunk("data", Samples(100), 0u)),
         "\r\nFormat: 16Bit 22,05Khz Mono\r\nDatengröße im Kopf: 0  Samples bis zum "
         "Dateiende: 100 Bytes"},
    };
    TestOrdner ordner;
    const auto pfad = ordner.Pfad("t.wav");
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        DateiSchreiben(pfad, fall.bytes);
        const auto liste = KopfListe(pfad);
        ASSERT_TRUE(liste);
        // "Sriff: RIFF" is 11 characters long, so rest + 11 is where the compared text begins.
        const auto rest = liste->find("Sriff: RIFF");
        ASSERT_NE(rest, std::string::npos) << *liste;
        EXPECT_EQ(liste->substr(rest + 11), fall.zeilen);
    }
}

TEST(KopfListe, NenntDenWahrenAufbauEinerAnderenDatei) {
    TestOrdner ordner;
    auto pfad = ordner.Pfad("t.wav");
    DateiSchreiben(pfad, muster::WavMusterTabelle()[1].bytes); // LIST before data
    auto liste = KopfListe(pfad);
    ASSERT_TRUE(liste);
    EXPECT_NE(liste->find("\r\nSriff: RIFF\r\nFormat: 16Bit 44,1Khz Stereo\r\nAbschnitte: fmt  "
                          "16 Bytes bei Byte 12, LIST 26 "
                          "Bytes bei Byte 36, data 8 Bytes bei Byte 70 (ab 0 gezählt)"),
              std::string::npos)
        << *liste;
    // "RIFX" followed by zero bytes still gets a listing, but it carries the reader's error
    // sentence for byte 0 instead of a layout.
    DateiSchreiben(pfad, "RIFX" + std::string(40, '\0'));
    liste = KopfListe(pfad);
    ASSERT_TRUE(liste);
    EXPECT_NE(liste->find("\r\nDie Datei beginnt nicht mit RIFF (bei Byte 0, ab 0 gezählt)."),
              std::string::npos)
        << *liste;
    EXPECT_FALSE(KanonischesPcm(SpurOeffnen(pfad)));
}

} // namespace
