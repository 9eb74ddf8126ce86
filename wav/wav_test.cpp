/*
 * Checks the header layer against files the fixtures write into a temporary TestOrdner. It covers
 * the three format texts and the mode lookup, the mode table against FormatText, the size-field
 * rewrite including sparse files above 2 GB, zero-filled reads past the end, the header listing,
 * and which layouts SpurOeffnen accepts as canonical PCM.
 */
#include "tests/fixtures.h"
#include "wav/spur.h"
#include "wav/wav.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace sonabel;

// One header format with its expected list, editor and header-editor texts, and whether the list
// text names a row of the mode table.
struct FormatFall {
    WavFormat format;
    const char* liste;
    const char* editor;
    const char* kopfeditor;
    bool istModus;
};

// The last two rows are not modes: 8 kHz is missing from the table, and 4 channels reads as Mono
// in the editor texts but not in the list text, which comes through SpurOeffnen.
TEST(Formatbeschreibung, TabelleGenerierterKoepfe) {
    const FormatFall faelle[] = {
        {{16, 44100, 2}, "16Bit 44,1Khz Stereo", "44Khz 16Bit Stereo", "44100Khz 16Stereo", true},
        {{16, 22050, 1}, "16Bit 22,05Khz Mono", "22Khz 16Bit Mono", "22050Khz 16Mono", true},
        {{8, 11025, 1}, "8Bit 11,025Khz Mono", "11Khz 8Bit Mono", "11025Khz 8Mono", true},
        {{24, 176400, 2},
         "24Bit 176,4Khz Stereo",
         "176Khz 24Bit Stereo",
         "176400Khz 24Stereo",
         true},
        {{32, 48000, 1}, "32Bit 48Khz Mono", "48Khz 32Bit Mono", "48000Khz 32Mono", true},
        {{16, 8000, 1}, "16Bit 8Khz Mono", "8Khz 16Bit Mono", "8000Khz 16Mono", false},
        {{16, 44100, 4}, "16Bit 44,1Khz 4 Kanäle", "44Khz 16Bit Mono", "44100Khz 16Mono", false},
    };
    TestOrdner ordner;
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.liste);
        auto pfad = ordner.Pfad("t.wav");
        // Eight zero bytes of samples are enough for the header to be read back as a track.
        WavRohSchreiben(pfad, std::string(8, '\0'), fall.format);
        EXPECT_EQ(Formatbeschreibung(pfad), fall.liste);
        auto kopf = KopfLesen(pfad);
        ASSERT_TRUE(kopf);
        EXPECT_EQ(EditorFormatText(*kopf), fall.editor);
        EXPECT_EQ(KopfeditorFormatText(*kopf), fall.kopfeditor);
        EXPECT_EQ(ModusZuName(fall.liste).has_value(), fall.istModus);
    }
}

TEST(Aufnahmemodi, NamenFolgenDenFormatfeldern) {
    const auto& modi = Aufnahmemodi();
    EXPECT_STREQ(modi[0].name, "8Bit 11,025Khz Mono");
    EXPECT_STREQ(modi[13].name, "16Bit 44,1Khz Stereo");
    EXPECT_STREQ(modi[55].name, "32Bit 192Khz Stereo");
    for (const auto& modus : modi) {
        WavKopf kopf = WavKopf::Neu(modus.bits, modus.samplesProSekunde, modus.kanaele, 0);
        EXPECT_EQ(FormatText(kopf), modus.name);
    }
}

// The header first claims 999 data bytes with no data after it, so both fields must come from the
// real 44-byte length: 36 and 0.
TEST(KopfGroessenSetzen, SchreibtBeideFelderAuchBeiLeererDatei) {
    TestOrdner ordner;
    auto pfad = ordner.Pfad("t.wav");
    DateiSchreiben(pfad, WavKopfBytes({}, 999));
    ASSERT_TRUE(KopfGroessenSetzen(pfad));
    auto kopf = KopfLesen(pfad);
    EXPECT_EQ(kopf->riffGroesse, 36);
    EXPECT_EQ(kopf->datenGroesse, 0);
    WavSchreiben(pfad, Stille(10, 2));
    DateiSchreiben(pfad, DateiLesen(pfad) + "xy");
    ASSERT_TRUE(KopfGroessenSetzen(pfad));
    // The two appended bytes count: length - 44 is 42 even though they are not whole samples.
    EXPECT_EQ(KopfLesen(pfad)->datenGroesse, 42);
    EXPECT_FALSE(KopfGroessenSetzen(ordner.Pfad("fehlt.wav")));
}

TEST(Sampleblock, LiestHinterDemEndeNullen) {
    TestOrdner ordner;
    auto pfad = ordner.Pfad("t.wav");
    WavSchreiben(pfad, {1, -2, 3}, {16, 44100, 1});
    BinaerDatei datei(pfad, BinaerDatei::Modus::Lesen);
    Sampleblock block(4);
    for (int i = 0; i <= 4; ++i) {
        block[i] = 77;
    }
    // Five values need 10 bytes, but only 6 follow byte 44, so values 3 and 4 are overwritten with
    // zeros rather than keeping 77.
    EXPECT_EQ(block.Lesen(datei, 45), 6);
    EXPECT_EQ(block[0], 1);
    EXPECT_EQ(block[1], -2);
    EXPECT_EQ(block[2], 3);
    EXPECT_EQ(block[3], 0);
    EXPECT_EQ(block[4], 0);
    // An odd position reads across sample boundaries.
    block.Lesen(datei, 46);
    // Bytes 46 and 47 are the high byte 00 of the value 1 and the low byte fe of -2, which read
    // together as 0xfe00.
    EXPECT_EQ(block[0], static_cast<std::int16_t>(0xfe00));
}

// The header still claims 52 bytes and 16 data bytes while the file has 62; the listing shows
// both.
TEST(KopfListe, ZeigtBeideGroessenNebeneinander) {
    TestOrdner ordner;
    auto pfad = ordner.Pfad("t.wav");
    WavSchreiben(pfad, Stille(4, 2));
    DateiSchreiben(pfad, DateiLesen(pfad) + "zz");
    auto liste = KopfListe(pfad);
    ASSERT_TRUE(liste);
    EXPECT_EQ(*liste, "Bits: 16\r\nSwaveName: WAVE\r\nSwavesize: 16\r\nSwaveType: fmt \r\n"
                      "Iblock: 4\r\nChanel: 2\r\nITag: 1\r\nByte per Sekunden: 176400\r\n"
                      "Sample per Sekunden: 44100\r\nFilesize Ofset 5-8: 52  Lof-Funktion: 62\r\n"
                      "Sriff: RIFF\r\nFormat: 16Bit 44,1Khz Stereo\r\n"
                      "Datengröße im Kopf: 16  Samples bis zum Dateiende: 18 Bytes");
}

TEST(SpurOeffnen, ErkenntWasNichtUmgeschriebenWerdenDarf) {
    TestOrdner ordner;
    auto pfad = ordner.Pfad("t.wav");
    WavSchreiben(pfad, Stille(4, 2));
    EXPECT_TRUE(KanonischesPcm(SpurOeffnen(pfad)));
    EXPECT_TRUE(KanonischesPcm16(SpurOeffnen(pfad)));
    // 24-bit stereo keeps the canonical layout but is not 16-bit.
    WavRohSchreiben(pfad, std::string(12, '\0'), {24, 44100, 2});
    EXPECT_TRUE(KanonischesPcm(SpurOeffnen(pfad)));
    EXPECT_FALSE(KanonischesPcm16(SpurOeffnen(pfad)));
    // A LIST chunk before "data" moves the samples away from byte 45.
    std::string kopf = WavKopfBytes({}, 8);
    // Inserts an empty 8-byte LIST chunk after the fmt chunk, so data starts at offset 44 instead
    // of 36.
    std::string mitListe = kopf.substr(0, 36) + "LIST" + std::string(4, '\0') + kopf.substr(36);
    DateiSchreiben(pfad, mitListe + std::string(8, '\0'));
    EXPECT_FALSE(KanonischesPcm(SpurOeffnen(pfad)));
    // Four bytes are shorter than a RIFF header, so there is no track at all.
    DateiSchreiben(pfad, "RIFF");
    EXPECT_FALSE(KanonischesPcm(SpurOeffnen(pfad)));
}

// truncate creates sparse files, so lengths of gigabytes cost no disk space.
TEST(KopfGroessenSetzen, ZwischenZweiUndVierGigabyteOhneVorzeichenDarueberAbgelehnt) {
    TestOrdner ordner;
    auto pfad = ordner.Pfad("gross.wav");
    // Sparse files: the lengths without the data on the disk.
    WavSchreiben(pfad, {});
    // 3000000044 bytes is above 2^31, so the fields are only right if they are written and read as
    // unsigned.
    ASSERT_EQ(::truncate(pfad.c_str(), 3000000044LL), 0);
    ASSERT_TRUE(KopfGroessenSetzen(pfad));
    auto kopf = KopfLesen(pfad);
    EXPECT_EQ(kopf->datenGroesse, 3000000000u);
    EXPECT_EQ(kopf->riffGroesse, 3000000036u);
    EXPECT_NE(KopfListe(pfad)->find("Filesize Ofset 5-8: 3000000036  Lof-Funktion: 3000000044"),
              std::string::npos);

    // One byte past GroessteWavLaenge makes length - 8 need 33 bits.
    ASSERT_EQ(::truncate(pfad.c_str(), GroessteWavLaenge + 1), 0);
    EXPECT_FALSE(KopfGroessenSetzen(pfad));
    EXPECT_EQ(KopfLesen(pfad)->datenGroesse, 3000000000u); // left as it was
}
