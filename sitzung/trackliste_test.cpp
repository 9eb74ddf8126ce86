/*
 * Tests the track-list texts with gtest. It covers size rounding, entries and durations for files
 * written into a TestOrdner, the true format of non-canonical WAV files, German case-insensitive
 * order, names recovered from entries, the totals line and free track names. Most tests write
 * files with WavRohSchreiben, or raw RIFF bytes from the muster helpers, then read the folder back
 * through TracklisteLesen.
 */
#include "sitzung/trackliste.h"
#include "tests/fixtures.h"
#include "tests/wavmuster.h"

#include <gtest/gtest.h>

using namespace sonabel;

TEST(Trackliste, GroesseRundetHalbeAufGerade) {
    // 1000 stays in bytes because a division needs more than 1000. 1500 and 2500 both give 2KB by
    // half to even. 1764044 gives 1764, then 2. 5.3e9 gives 5GB. 7e15 reaches the four-division
    // limit at 7000 with the unit KGB.
    const std::pair<std::int64_t, const char*> faelle[] = {
        {0, "0Byt "},          {999, "999Byt "},         {1000, "1000Byt "},
        {1001, "1KB  "},       {1500, "2KB  "},          {2500, "2KB  "},
        {3500, "4KB  "},       {2501, "3KB  "},          {1764044, "2MB  "},
        {1000500, "1000KB  "}, {5'300'000'000, "5GB  "}, {7'000'000'000'000'000, "7000KGB "},
    };
    for (auto [bytes, text] : faelle) {
        EXPECT_EQ(GroesseText(bytes), text) << bytes;
    }
}

TEST(Trackliste, EintragMitDauerNachEigenerByterate) {
    TestOrdner ordner;
    struct Fall {
        const char* name;
        WavFormat format;
        std::uint32_t datenBytes;
        const char* text;
    };
    // Each duration follows from its own byte rate. 441000 bytes at 16 bits, 22050 Hz mono (44100
    // bytes per second) give 10 seconds. 1764000 bytes at 176400 per second give 10. 11025 * 75
    // one-byte mono samples give 75.
    const Fall faelle[] = {
        {"Track001.wav",
         {16, 22050, 1},
         441000,
         "Track001.wav * 441KB    0:10  16Bit 22,05Khz Mono"},
        {"Track002.wav",
         {16, 44100, 2},
         1764000,
         "Track002.wav * 2MB    0:10  16Bit 44,1Khz Stereo"},
        {"Track003.wav",
         {8, 11025, 1},
         11025 * 75,
         "Track003.wav * 827KB    1:15  8Bit 11,025Khz Mono"},
        // Not a format of the recording table: no duration, not the previous entry's.
        {"Track004.wav", {16, 12345, 2}, 1000, "Track004.wav * 1KB      16Bit 12,345Khz Stereo"},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        auto pfad = ordner.Pfad(fall.name);
        WavRohSchreiben(pfad, std::string(fall.datenBytes, '\0'), fall.format);
        auto laenge = static_cast<std::int64_t>(std::filesystem::file_size(pfad));
        EXPECT_EQ(EintragText(fall.name, laenge, KopfLesen(pfad)), fall.text);
    }
    // The folder walk must produce the same entry texts as the direct EintragText calls above.
    auto liste = TracklisteLesen(ordner.OrdnerText());
    ASSERT_EQ(liste.eintraege.size(), 4u);
    EXPECT_EQ(liste.eintraege[3], faelle[3].text);
    EXPECT_EQ(liste.gesamtSekunden, 10 + 10 + 75);
    // 10 + 10 + 75 = 95 seconds show as 1:35. The four file sizes add up to about 3.03 million
    // bytes, divided twice into MB.
    EXPECT_EQ(GesamtText(GesamtMenge(liste.gesamtBytes), liste.gesamtSekunden), "3,033051MB  1:35");
    EXPECT_EQ(DateinameAusEintrag(liste.eintraege[0]), "Track001.wav");
}

// Files of other programs say their true format, read by the one WAV reader: wherever the
// format chunk stands, however many channels, whatever the coding.
TEST(Trackliste, WahresFormatJederDatei) {
    using namespace muster;
    TestOrdner ordner;
    // Places a LIST chunk before fmt, so the format chunk is not in the canonical header position.
    const std::string liste = Chunk("LIST", "INFOISFT" + Le(4, 4) + "Test");
    // Each data chunk holds exactly one second. 2 channels * 2 bytes * 44100 = 176400; 2 * 3 *
    // 96000 = 576000; 6 * 2 * 48000 = 576000; 4 * 2 * 44100 = 352800; 2 * 4 * 48000 = 384000; and
    // 8000 one-byte mono samples. So every entry shows 0:01 and the total is 6.
    const std::pair<std::string, const char*> faelle[] = {
        {Riff(liste + Chunk("fmt ", Fmt(2, 44100, 16)) + Chunk("data", std::string(176400, 0))),
         "16Bit 44,1Khz Stereo"},
        {Riff(Chunk("fmt ", FmtErweitert(2, 96000, 24, 1)) + Chunk("data", std::string(576000, 0))),
         "24Bit 96Khz Stereo"},
        {Riff(Chunk("fmt ", FmtErweitert(6, 48000, 16, 1)) + Chunk("data", std::string(576000, 0))),
         "16Bit 48Khz 6 Kanäle"},
        {Riff(Chunk("fmt ", Fmt(4, 44100, 16)) + Chunk("data", std::string(352800, 0))),
         "16Bit 44,1Khz 4 Kanäle"},
        {Riff(Chunk("fmt ", Fmt(2, 48000, 32, 3) + Le(0, 2)) + Chunk("fact", Le(48000, 4)) +
              Chunk("data", std::string(384000, 0))),
         "32Bit Float 48Khz Stereo"},
        {Riff(Chunk("fmt ", Fmt(1, 8000, 8, 7) + Le(0, 2)) + Chunk("data", std::string(8000, 0))),
         "μ-law 8Khz Mono"},
    };
    for (std::size_t i = 0; i < std::size(faelle); ++i) {
        // The names Track001 to Track006 make the sorted entries keep the order of faelle.
        DateiSchreiben(ordner.Pfad("Track00" + std::to_string(i + 1) + ".wav"), faelle[i].first);
    }
    const auto gelesen = TracklisteLesen(ordner.OrdnerText());
    ASSERT_EQ(gelesen.eintraege.size(), std::size(faelle));
    for (std::size_t i = 0; i < std::size(faelle); ++i) {
        const std::string& eintrag = gelesen.eintraege[i];
        // Compares only the tail of each entry, because the size before it depends on each file's
        // chunk layout.
        EXPECT_TRUE(eintrag.ends_with(std::string("  0:01  ") + faelle[i].second)) << eintrag;
    }
    EXPECT_EQ(gelesen.gesamtSekunden, 6);
}

TEST(Trackliste, SortiertOhneGrossKleinNachDeutscherOrdnungUndNurWav) {
    TestOrdner ordner;
    for (const char* name : {"Zebra.wav", "Track002.wav", "block.wav", "Ärger.WAV", "apfel.wav"}) {
        WavRohSchreiben(ordner.Pfad(name), std::string(100, '\0'));
    }
    // A text file and a folder named "ordner.wav" must both stay out of the list.
    DateiSchreiben(ordner.Pfad("notiz.txt"), "x");
    std::filesystem::create_directories(ordner.Pfad("ordner.wav"));
    auto liste = TracklisteLesen(ordner.OrdnerText());
    std::vector<std::string> namen;
    for (const auto& eintrag : liste.eintraege) {
        namen.push_back(DateinameAusEintrag(eintrag).value());
    }
    // Case is ignored and Ä sorts with A: apfel, Ärger, block, Track002, Zebra.
    EXPECT_EQ(namen, (std::vector<std::string>{"apfel.wav", "Ärger.WAV", "block.wav",
                                               "Track002.wav", "Zebra.wav"}));
}

TEST(Trackliste, DateinameVorDemLetztenStern) {
    // The last " * " separates the name. A text without " * ", even one with a lone '*', gives
    // nullopt.
    const std::pair<const char*, std::optional<std::string>> faelle[] = {
        {"Track001.wav * 5MB    0:35  16Bit 44,1Khz Stereo", "Track001.wav"},
        // On Linux a file name may hold '*' and even " * ".
        {"a*b.wav * 1KB    0:00  16Bit 44,1Khz Stereo", "a*b.wav"},
        {"a * b.wav * 1KB      16Bit 8Khz Mono", "a * b.wav"},
        {"*.wav * 1KB      ", "*.wav"},
        {"ohne Stern", std::nullopt},
        {"a*b.wav", std::nullopt},
    };
    for (const auto& [eintrag, name] : faelle) {
        EXPECT_EQ(DateinameAusEintrag(eintrag), name) << eintrag;
    }
}

TEST(Trackliste, EintraegeUndNamenInDerselbenReihenfolge) {
    TestOrdner ordner;
    // Sorting names alone and sorting whole entries must agree, also for a name that begins
    // another one and for a name with " * ".
    for (const char* name : {"a.wav", "a b.wav", "a * b.wav", "A.WAV.wav", "Zebra.wav"}) {
        WavRohSchreiben(ordner.Pfad(name), std::string(100, '\0'));
    }
    auto namen = TracksImOrdner(ordner.Wurzel());
    auto sortiert = namen;
    WieTracklisteSortieren(sortiert);
    // Sorting the recovered names again must change nothing, so ordering whole entries matches
    // ordering bare names. This also holds for "a" beside "a b" and "a * b".
    EXPECT_EQ(namen, sortiert);
    EXPECT_EQ(namen.size(), 5u);
    EXPECT_EQ(namen.back(), "Zebra.wav");
}

TEST(Trackliste, GesamtmengeOhneRundungMitKomma) {
    // Single precision with seven significant digits, as the totals line has always shown it;
    // sonabel-cli's batch report prints the same.
    EXPECT_EQ(GesamtText(GesamtMenge(123456789.0f), 0), "123,4568MB  0:00");
    // Amounts of 1000 or less are not divided: 999 stays in bytes, and 0 prints "0".
    EXPECT_EQ(GesamtText(GesamtMenge(0), 0), "0Byt 0:00");
    EXPECT_EQ(GesamtText(GesamtMenge(999), 9), "999Byt 0:09");
    EXPECT_EQ(GesamtText(GesamtMenge(1500), 60), "1,5KB  1:00");
    // 2000000 divides twice to exactly 2 and prints without a decimal part. 3599 seconds show as
    // 59:59.
    EXPECT_EQ(GesamtText(GesamtMenge(2000000), 3599), "2MB  59:59");
}

TEST(Trackliste, NaechsterNameFuelltLueckenZuerst) {
    TestOrdner ordner;
    EXPECT_EQ(FreierTrackname(ordner.OrdnerText()), "Track001.wav");
    // Fills numbers 1 to 4. Removing Track002 afterwards shows that the lowest gap wins over 5.
    for (int i : {1, 2, 3, 4}) {
        DateiSchreiben(ordner.Pfad(TracknameNummer(i)), "");
    }
    EXPECT_EQ(FreierTrackname(ordner.OrdnerText()), "Track005.wav");
    std::filesystem::remove(ordner.Pfad("Track002.wav"));
    EXPECT_EQ(FreierTrackname(ordner.OrdnerText()), "Track002.wav");
    EXPECT_EQ(TracknameNummer(42), "Track042.wav");
    EXPECT_EQ(TracknameNummer(999), "Track999.wav");
}

TEST(Trackliste, AlleNeunhundertneunundneunzigBelegt) {
    TestOrdner ordner;
    for (int i = 1; i <= 999; ++i) {
        DateiSchreiben(ordner.Pfad(TracknameNummer(i)), "");
    }
    // With all 999 names present, the probe runs to its end and yields nullopt.
    EXPECT_EQ(FreierTrackname(ordner.OrdnerText()), std::nullopt);
}
