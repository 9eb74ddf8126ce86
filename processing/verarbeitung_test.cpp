/*
 * Tests the whole-track operations and the editor's byte operations by writing small WAV tracks
 * into a TestOrdner, running one operation and comparing status, message text, the resulting bytes
 * or samples and the folder listing. Helpers build 16-bit tracks from value vectors: flat tracks
 * of a given byte length, and region patterns whose quiet stretches drive the pause search.
 * AlleOperationen and OperationenAmOrt let one test drive every operation through the same
 * trouble: a refused format, a cancelling progress callback, a file size limit, planted symlinks,
 * read-only or locked files, a trailing chunk and other bit depths. Tests that set the rewrite
 * hook or NurBenannteTemporaerdateien reset them before they end.
 */
#include "editor/bearbeitung.h"
#include "processing/verarbeitung.h"

#include "processing/blockmaschine.h"
#include "sitzung/trackliste.h"
#include "tests/fixtures.h"
#include "wav/samplekodierung.h"
#include "wav/wav.h"

#include <gtest/gtest.h>

#include "core/dateien.h"

#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace sonabel {
namespace {

namespace fs = std::filesystem;
using Werte = std::vector<std::int16_t>;

// A flat run: `anzahl` copies of `wert`; an `anzahl` of 0 gives an empty vector, which the volume
// test uses for a track without samples.
Werte Gleich(std::size_t anzahl, std::int16_t wert) {
    return Werte(anzahl, wert);
}

// Joins the parts in the order they are listed, so a test can write a peak, a block's worth of
// values and a remainder as one vector.
Werte Verbinden(std::initializer_list<Werte> teile) {
    Werte alle;
    for (const auto& teil : teile) {
        alle.insert(alle.end(), teil.begin(), teil.end());
    }
    return alle;
}

// A track of `werte` with `extra` raw bytes appended (an odd length when 1).
fs::path Spur(const TestOrdner& ordner, const std::string& name, const Werte& werte,
              const std::string& extra = {}) {
    // The extra bytes are appended only after WavSchreiben has written the file from `werte`, so
    // they lie past the samples it wrote.
    auto pfad = ordner.Pfad(name);
    WavSchreiben(pfad, werte);
    if (!extra.empty()) {
        DateiSchreiben(pfad, DateiLesen(pfad) + extra);
    }
    return pfad;
}

// A track of exactly `laenge` bytes, every sample `wert`.
fs::path SpurDerLaenge(const TestOrdner& ordner, std::int64_t laenge, std::int16_t wert) {
    // Takes a 44-byte header: 699999 bytes leave 699955 data bytes, which is 349977 values of
    // `wert` and one odd byte '\x7'; an even remainder adds no extra byte.
    const auto daten = static_cast<std::size_t>(laenge - 44);
    return Spur(ordner, "Track001.wav", Gleich(daten / 2, wert), std::string(daten % 2, '\x7'));
}

// ---- Volume -------------------------------------------------------------------------------

struct VolumenFall {
    // The first sample written, and the largest positive value of the track as long as it is at
    // least `wert`.
    std::int16_t spitze;
    // The second sample, the only one whose new value is checked.
    std::int16_t wert;
    // What the second sample must read after the volume operation.
    std::int16_t erwartet;
};

TEST(VolumenMaximieren, FaktorIstAufEineStelleAbgeschnittenUndRundetZurGeradenZahl) {
    const VolumenFall faelle[] = {
        {20000, 1000, 1600},     // f = 1.6, not 1.6383
        {16383, 1000, 2000},     // f = 2.0
        {3, 3, 32766},           // f = 10922
        {3, -3, -32766},         //
        {29787, 1001, 1101},     // f = 1.1: 1101.1
        {10000, -12000, -32766}, // f = 3.2, clipped to -32766
        {10000, 5000, 16000},    //
        {21844, 3, 4},           // f = 1.5: 4.5 to the even 4
        {21844, 5, 8},           // 7.5 to the even 8
    };
    // Each case gets its own folder and the track {spitze, wert, -100, 0}, so the peak is `spitze`
    // and the negative and zero values only show that they are scaled too.
    for (const auto& fall : faelle) {
        TestOrdner ordner;
        auto pfad = Spur(ordner, "t.wav", {fall.spitze, fall.wert, -100, 0});
        auto ergebnis = VolumenMaximieren(pfad);
        EXPECT_EQ(ergebnis.status, Status::Fertig) << fall.spitze;
        EXPECT_EQ(ergebnis.meldung, "Die Optimierung ist fertig! ");
        // Only index 1 is compared; the streamed message tells which case failed.
        EXPECT_EQ(WavSamplesLesen(pfad)[1], fall.erwartet) << "Spitze " << fall.spitze;
    }
}

// Tracks that are not raised: 32766 / 29788 = 1.09996 cuts to 1.0; the negative-only track's
// largest positive value is 0, the empty track has none, and 32767 lies above the target 32766.
// Each must give BereitsMaximal with bytes untouched.
TEST(VolumenMaximieren, VollAusgesteuerteOderStilleSpurBleibtUnveraendert) {
    const Werte faelle[] = {{29788, 5, -7}, {-32768, -5, 0}, {}, {32767, 1}};
    for (const auto& werte : faelle) {
        TestOrdner ordner;
        auto pfad = Spur(ordner, "t.wav", werte);
        const auto vorher = DateiLesen(pfad);
        auto ergebnis = VolumenMaximieren(pfad);
        EXPECT_EQ(ergebnis.status, Status::BereitsMaximal);
        EXPECT_EQ(ergebnis.meldung, "Die Datei war bereits maximal ausgesteuert.");
        EXPECT_EQ(DateiLesen(pfad), vorher);
        // A single file afterwards: nothing temporary is left behind when the operation decides
        // there is nothing to do.
        EXPECT_EQ(ordner.Dateien().size(), 1u);
    }
}

TEST(VolumenMaximieren, RestNachDemLetztenGanzenBlockBehaeltSeineWerteUndDieLaengeBleibt) {
    TestOrdner ordner;
    // One block of 64001 values, then 25000 values (50000 bytes) that the loop leaves over,
    // then an odd last byte.
    auto pfad =
        Spur(ordner, "t.wav", Verbinden({{10000}, Gleich(64000, 100), Gleich(25000, 100)}), "\x05");
    const auto laenge = fs::file_size(pfad);
    ASSERT_EQ(VolumenMaximieren(pfad).status, Status::Fertig);
    // The length must not change, odd byte included; the rewrite only replaces values.
    EXPECT_EQ(fs::file_size(pfad), laenge);
    auto werte = WavSamplesLesen(pfad);
    // 10000 x 3.2 = 32000.
    EXPECT_EQ(werte[0], 32000);
    // Index 64000 is the last value of the whole block, so it is scaled: 100 x 3.2 = 320.
    EXPECT_EQ(werte[64000], 320);
    // Index 64001 is the first value after the last whole block and keeps its old 100.
    EXPECT_EQ(werte[64001], 100);
    EXPECT_EQ(werte.back(), 100);
    EXPECT_EQ(DateiLesen(pfad).back(), '\x05');
    EXPECT_EQ(ordner.Dateien(), std::vector<std::string>{"t.wav"});
}

// A track shorter than one block is scaled in full: the peak 8000 gives 32766 / 8000 = 4.09 cut to
// 4.0, so 1 and 2 become 4 and 8, and the file stays 52 bytes without any padding.
TEST(VolumenMaximieren, KurzeSpurWirdGanzSkaliertOhneAngehaengteStille) {
    TestOrdner ordner;
    auto pfad = Spur(ordner, "t.wav", {8000, -8000, 1, 2});
    ASSERT_EQ(VolumenMaximieren(pfad).status, Status::Fertig);
    EXPECT_EQ(WavSamplesLesen(pfad), (Werte{32000, -32000, 4, 8}));
    EXPECT_EQ(fs::file_size(pfad), 44u + 8u);
}

// Another process renames another version over the track (an undo) after the peak was
// measured and before the writing: the factor of one version is never written over the other.
fs::path tauschVon;
// The hook lambda below captures nothing, so the two paths it renames between are held in these
// globals: tauschVon holds the other version, tauschNach is the track's own path.
fs::path tauschNach;

TEST(VolumenMaximieren, EineVersionZwischenMessenUndSchreibenGetauscht) {
    TestOrdner ordner;
    // The measured version peaks at 1000 (factor 32.7), the other at 16000 (factor 2.0), so a
    // factor applied to the wrong version is plain in the samples.
    const Werte gemessen = Verbinden({{1000, -1000}, Gleich(70000, 500)});
    const Werte andere = Verbinden({{16000, -16000}, Gleich(70000, 8000)});
    // The reference: what the operation makes of the measured version when nothing interferes.
    auto erwartet = Spur(ordner, "erwartet.wav", gemessen);
    ASSERT_EQ(VolumenMaximieren(erwartet).status, Status::Fertig);
    const auto pfad = Spur(ordner, "Track001.wav", gemessen);
    tauschVon = Spur(ordner, "andere.wav", andere);
    tauschNach = pfad;
    // The hook runs between measuring and writing and renames the other version over the track; it
    // must be cleared right after the call so that later tests do not rename anything.
    UmschreibenTesthaken([](const sonabel::Spur&) { fs::rename(tauschVon, tauschNach); });
    const auto ergebnis = VolumenMaximieren(pfad);
    UmschreibenTesthaken(nullptr);
    // Two outcomes are accepted: the operation finished on the file it measured, giving exactly
    // the reference samples, or it noticed the swap and gave Gesperrt, leaving the swapped-in
    // version untouched. The factor of one version is never found on the other.
    if (Erfolgreich(ergebnis)) {
        EXPECT_EQ(WavSamplesLesen(pfad), WavSamplesLesen(erwartet));
    } else {
        EXPECT_EQ(ergebnis.status, Status::Gesperrt);
        EXPECT_EQ(WavSamplesLesen(pfad), andere);
    }
    // andere.wav was renamed away, so only these two names remain and no temporary file is left.
    EXPECT_EQ(ordner.Dateien(), (std::vector<std::string>{"Track001.wav", "erwartet.wav"}));
}

// The same while the result is being written: it is not renamed over the version that came in.
TEST(NiveauAendern, EineVersionWaehrendDesSchreibensGetauscht) {
    TestOrdner ordner;
    // 200000 values of 1000 make a track long enough for the progress callback to be called while
    // the result is still being written.
    const auto pfad = Spur(ordner, "Track001.wav", Gleich(200000, 1000));
    const Werte andere = Gleich(200000, 3000);
    const auto andererPfad = Spur(ordner, "andere.wav", andere);
    bool getauscht = false;
    // The callback renames the other version over the track on its first call only and always
    // returns true, so the operation is not cancelled but finds its track replaced.
    const auto ergebnis = NiveauAendern(pfad, 1.5, [&](std::int64_t, std::int64_t) {
        if (!getauscht) {
            fs::rename(andererPfad, pfad);
            getauscht = true;
        }
        return true;
    });
    // Guards the test itself: without a call of the callback nothing was swapped and the checks
    // below would prove nothing.
    ASSERT_TRUE(getauscht);
    EXPECT_EQ(ergebnis.status, Status::Gesperrt);
    // The scaled result (1500 everywhere) must not be renamed over the version that came in; the
    // track keeps the other version's 3000.
    EXPECT_EQ(WavSamplesLesen(pfad), andere);
    EXPECT_EQ(ordner.Dateien(), std::vector<std::string>{"Track001.wav"});
}

// ---- Fades --------------------------------------------------------------------------------

// The sample of every fade block (32001 values) of a faded track.
Werte Blockwerte(const fs::path& pfad) {
    // The first value of each fade block of 32001 values; a 1000000-byte track holds 499978 values
    // and so gives 16 blocks, the last one short.
    auto werte = WavSamplesLesen(pfad);
    Werte je;
    for (std::size_t i = 0; i < werte.size(); i += 32001) {
        je.push_back(werte[i]);
    }
    return je;
}

std::int16_t Mal(double faktor, std::int16_t wert) {
    // nearbyint rounds in the current rounding mode, by default half to even, which the expected
    // values of the fades and the level change rely on.
    return static_cast<std::int16_t>(std::nearbyint(wert * faktor));
}

TEST(Blenden, SpurUnter700000BytesWirdAbgelehnt) {
    // Both directions refuse a track one byte under 700000 with ZuKlein and the same message,
    // before anything is written.
    for (auto richtung : {Blende::Ein, Blende::Aus}) {
        TestOrdner ordner;
        auto pfad = SpurDerLaenge(ordner, 699999, 15);
        const auto vorher = DateiLesen(pfad);
        auto ergebnis = Blenden(pfad, richtung);
        EXPECT_EQ(ergebnis.status, Status::ZuKlein);
        EXPECT_EQ(ergebnis.meldung,
                  "Die Datei ist kleiner als 700KB und kann daher\nnicht bearbeitet werden.");
        EXPECT_EQ(DateiLesen(pfad), vorher);
    }
    TestOrdner ordner;
    auto pfad = SpurDerLaenge(ordner, 700000, 15);
    // Exactly 700000 bytes is accepted, and the fade keeps the file length.
    EXPECT_EQ(Blenden(pfad, Blende::Ein).status, Status::Fertig);
    EXPECT_EQ(fs::file_size(pfad), 700000u);
}

TEST(Blenden, EinblendenFolgtDenFaktorenDerWiederholtenAddition) {
    // Every sample is 15, so each block's factor shows directly in its value.
    TestOrdner ordner;
    auto pfad = SpurDerLaenge(ordner, 1000000, 15);
    auto ergebnis = Blenden(pfad, Blende::Ein);
    ASSERT_EQ(ergebnis.status, Status::Fertig);
    EXPECT_EQ(ergebnis.meldung, "Die Datei wurde weich eingeblendet.");
    // The factors are those of adding 0.1 again and again in doubles, not k / 10: three additions
    // give 0.30000000000000004, ten give 0.9999999999999999.
    const double faktoren[] = {0,
                               0.1,
                               0.2,
                               0.30000000000000004,
                               0.4,
                               0.5,
                               0.6,
                               0.7,
                               0.7999999999999999,
                               0.8999999999999999,
                               0.9999999999999999};
    auto je = Blockwerte(pfad);
    ASSERT_EQ(je.size(), 16u);
    for (std::size_t k = 0; k < je.size(); ++k) {
        // Blocks 11 to 15 lie past the fade and keep 15.
        const std::int16_t erwartet = k < std::size(faktoren) ? Mal(faktoren[k], 15) : 15;
        EXPECT_EQ(je[k], erwartet) << "Block " << k;
    }
    // 15 x 0.30000000000000004 rounds up to 5, 15 x 0.8999999999999999 down to 13.
    EXPECT_EQ(je[3], 5);
    EXPECT_EQ(je[9], 13);
    auto werte = WavSamplesLesen(pfad);
    // Index 32000 is the last value of block 0, which is silent.
    EXPECT_EQ(werte[32000], 0); // bytes 45 to 64046 are silent
    // 15 x 0.1 = 1.5, which rounds to the even 2.
    EXPECT_EQ(werte[32001], 2); // the block at 64047: 1.5 rounds to 2
    // Index 320009 is the last value of block 9: 15 x 0.8999999999999999 gives 13.
    EXPECT_EQ(werte[320009], 13);
    // Block 10 starts at index 320010: 15 x 0.9999999999999999 rounds to 15, the same as
    // untouched.
    EXPECT_EQ(werte[320010], 15); // from byte 640065 on unchanged
    EXPECT_EQ(werte.back(), 15);
    EXPECT_EQ(fs::file_size(pfad), 1000000u);
}

TEST(Blenden, AusblendenHaelt90ProzentBisZurZoneUndFaelltDannInZehnteln) {
    TestOrdner ordner;
    // The same 1000000-byte track of 15s, faded out.
    auto pfad = SpurDerLaenge(ordner, 1000000, 15);
    auto ergebnis = Blenden(pfad, Blende::Aus);
    ASSERT_EQ(ergebnis.status, Status::Fertig);
    EXPECT_EQ(ergebnis.meldung, "Die Datei wurde weich ausgeblendet.");
    // Blocks at 45 ... 320055 before the zone (Z = 360000), the block at 384057 at 0.8.
    const double faktoren[] = {0.9,
                               0.9,
                               0.9,
                               0.9,
                               0.9,
                               0.9,
                               0.8,
                               0.7000000000000001,
                               0.6000000000000001,
                               0.5000000000000001,
                               0.40000000000000013,
                               0.30000000000000016,
                               0.20000000000000015,
                               0.10000000000000014,
                               0,
                               0};
    // The fade out gives exactly as many blocks as listed factors, 16 here, and each block's first
    // value is checked.
    auto je = Blockwerte(pfad);
    ASSERT_EQ(je.size(), std::size(faktoren));
    for (std::size_t k = 0; k < je.size(); ++k) {
        EXPECT_EQ(je[k], Mal(faktoren[k], 15)) << "Block " << k;
    }
    // 15 x 0.9 = 13.5 goes to the even 14.
    EXPECT_EQ(je[0], 14); // 13.5 to the even 14
    // 15 x 0.7000000000000001 = 10.500000000000002 lies just above the half, so it rounds up to
    // 11.
    EXPECT_EQ(je[7], 11); // 10.500000000000002
    // The last block ends in silence.
    EXPECT_EQ(WavSamplesLesen(pfad).back(), 0);
    EXPECT_EQ(fs::file_size(pfad), 1000000u);
}

TEST(Runden, HalbeZurGeradenZahlWieNearbyint) {
    // Halves of both signs, values a hair above or below a half, the edges near 32767 and -32768,
    // a tiny value and -0.0: Runden must agree with nearbyint in each case.
    const double faelle[] = {0.5,
                             1.5,
                             2.5,
                             -0.5,
                             -1.5,
                             -2.5,
                             4.5,
                             7.5,
                             10.5,
                             10.500000000000002,
                             2.4999999999999996,
                             32765.5,
                             -32766.5,
                             0.49999999999999994,
                             5 * 0.5000000000000001,
                             15 * 0.8999999999999999,
                             1e-300,
                             -0.0};
    for (double wert : faelle) {
        EXPECT_EQ(Runden(wert), static_cast<std::int16_t>(std::nearbyint(wert))) << wert;
    }
    // 5 x 0.5000000000000001 is the double 2.5000000000000004, above the half, so it gives 3 and
    // not the even 2.
    EXPECT_EQ(Runden(5 * 0.5000000000000001), 3);
}

// ---- Level --------------------------------------------------------------------------------

TEST(NiveauAendern, FaktorAusDemProzentEintrag) {
    // Compared with EXPECT_EQ, so the factor must equal the double literal bit for bit: 110 must
    // give exactly 1.1.
    const std::pair<int, double> faelle[] = {{10, 0.1},  {50, 0.5},  {100, 1.0},
                                             {110, 1.1}, {200, 2.0}, {300, 3.0}};
    for (auto [prozent, faktor] : faelle) {
        EXPECT_EQ(ProzentFaktor(prozent), faktor) << prozent;
    }
}

TEST(NiveauAendern, BehaeltWerteAmRandUndRundetZurGeradenZahl) {
    // One case of the level change: the percentage from the list and the first values before and
    // after.
    struct Fall {
        int prozent;
        Werte vorher;
        Werte nachher;
    };
    // At 150 %: 3 x 1.5 = 4.5 goes to 4, 5 x 1.5 = 7.5 to 8, 21844 x 1.5 = 32766 is written, while
    // 21845 x 1.5 = 32767.5 would reach 32767 and so keeps 21845. At 200 %, 20000 keeps its value,
    // 10000 becomes 20000 and -16383 becomes -32766.
    const Fall faelle[] = {
        {150, {3, 5, -3, 21844, 21845}, {4, 8, -4, 32766, 21845}},
        {200, {20000, 10000, -20000, -16383}, {20000, 20000, -20000, -32766}},
        {100, {1, -1, 32767, -32768}, {1, -1, 32767, -32768}},
    };
    for (const auto& fall : faelle) {
        TestOrdner ordner;
        // Longer than one block, so that the last block is cut at the old end.
        auto werte = Verbinden({fall.vorher, Gleich(40000, 7)});
        // Each case gets its own folder and track; 40000 sevens follow the values under test.
        auto pfad = Spur(ordner, "t.wav", werte);
        const auto laenge = fs::file_size(pfad);
        auto ergebnis = NiveauAendern(pfad, ProzentFaktor(fall.prozent));
        ASSERT_EQ(ergebnis.status, Status::Fertig);
        EXPECT_EQ(ergebnis.meldung, "Die Datei wurde erfolgreich bearbeitet.");
        auto danach = WavSamplesLesen(pfad);
        // The first values of the result are compared with `nachher`; the cast gives the iterator
        // offset a signed type.
        EXPECT_EQ(Werte(danach.begin(), danach.begin() + static_cast<long>(fall.vorher.size())),
                  fall.nachher)
            << fall.prozent;
        // The last value is scaled too, so the level change covers the values after its last whole
        // block.
        EXPECT_EQ(danach.back(), Mal(ProzentFaktor(fall.prozent), 7));
        // The length does not change; the result only replaces values.
        EXPECT_EQ(fs::file_size(pfad), laenge);
    }
}

// ---- Balance ------------------------------------------------------------------------------

TEST(BalanceAendern, TrifftNurDenGewaehltenKanalUeberBlockgrenzenHinweg) {
    // Frames left 100, right 200: two blocks of 64001 values, then 20000 values (40000 bytes)
    // that stay as they are.
    Werte werte;
    // Even indexes are the left channel (100), odd ones the right (200); 148002 values in all,
    // whose last 20000 lie after the second whole block.
    for (int i = 0; i < 2 * 64001 + 20000; ++i) {
        werte.push_back(i % 2 == 0 ? 100 : 200);
    }
    for (auto kanal : {Kanal::Links, Kanal::Rechts}) {
        TestOrdner ordner;
        auto pfad = Spur(ordner, "t.wav", werte);
        // 300 % gives the factor 3.0, so the chosen channel's 100 becomes 300 or its 200 becomes
        // 600, nothing near the 32767 bound.
        ASSERT_EQ(BalanceAendern(pfad, kanal, ProzentFaktor(300)).status, Status::Fertig);
        auto danach = WavSamplesLesen(pfad);
        ASSERT_EQ(danach.size(), werte.size());
        const std::size_t gewaehlt = kanal == Kanal::Links ? 0 : 1;
        for (std::size_t i = 0; i < danach.size(); ++i) {
            // A value changes only when it belongs to the chosen channel and lies within the two
            // whole blocks; the frame count runs on across the block border, so the channel is the
            // same in both blocks.
            const bool veraendert = i % 2 == gewaehlt && i < 2 * 64001;
            ASSERT_EQ(danach[i], veraendert ? werte[i] * 3 : werte[i]) << "Wert " << i;
        }
        EXPECT_EQ(ordner.Dateien(), std::vector<std::string>{"t.wav"});
    }
}

TEST(BalanceAendern, GrenzwerteUndRundung) {
    TestOrdner ordner;
    // Three frames, well under one block, which are still scaled: at 300 % the right values 12000
    // and -12000 would reach 32767 and keep theirs, while 5000 becomes 15000.
    auto pfad = Spur(ordner, "t.wav", {0, 12000, 0, -12000, 0, 5000});
    ASSERT_EQ(BalanceAendern(pfad, Kanal::Rechts, ProzentFaktor(300)).status, Status::Fertig);
    EXPECT_EQ(WavSamplesLesen(pfad), (Werte{0, 12000, 0, -12000, 0, 15000}));
    auto leise = Spur(ordner, "l.wav", {5, 0, 15, 0, -15, 0});
    // At 10 %, 5 x 0.1 rounds to 0, and 15 x 0.1 = 1.5 rounds to the even 2, or -2 for -15; the
    // right channel stays 0.
    ASSERT_EQ(BalanceAendern(leise, Kanal::Links, ProzentFaktor(10)).status, Status::Fertig);
    EXPECT_EQ(WavSamplesLesen(leise), (Werte{0, 0, 2, 0, -2, 0}));
}

// ---- Channel swap -------------------------------------------------------------------------

TEST(Kanaltausch, TauschtJedesPaarAuchUeberBlockgrenzenInGedrehtWav) {
    TestOrdner ordner;
    Werte werte;
    // 192015 values: three whole blocks and 12 more, an odd count, so the last value has no
    // partner. The values i % 30000 make each pair's two values differ.
    for (int i = 0; i < 3 * 64001 + 12; ++i) { // the last frame is incomplete
        werte.push_back(static_cast<std::int16_t>(i % 30000));
    }
    auto pfad = Spur(ordner, "Track001.wav", werte);
    const auto vorher = DateiLesen(pfad);
    // The result goes into the given folder as gedreht.wav; the track itself must stay byte for
    // byte as it was.
    auto ergebnis = Kanaltausch(pfad, ordner.Wurzel());
    ASSERT_EQ(ergebnis.status, Status::Fertig);
    EXPECT_EQ(ergebnis.meldung, "Die beiden Kanäle der Datei wurden herumgedreht!\n"
                                "Die Ergebnisdatei hat den Namen: gedreht.wav");
    EXPECT_EQ(DateiLesen(pfad), vorher);
    auto gedreht = ordner.Pfad("gedreht.wav");
    const auto inhalt = DateiLesen(gedreht);
    EXPECT_EQ(inhalt.size(), vorher.size());
    // The 44 header bytes are copied as they are.
    EXPECT_EQ(inhalt.substr(0, 44), vorher.substr(0, 44));
    auto danach = WavSamplesLesen(gedreht);
    for (std::size_t i = 0; i + 1 < werte.size(); i += 2) {
        ASSERT_EQ(danach[i], werte[i + 1]) << i;
        ASSERT_EQ(danach[i + 1], werte[i]) << i;
    }
    // The unpaired last value stays where it was.
    EXPECT_EQ(danach.back(), werte.back());
    // Twice gives the track again.
    fs::rename(gedreht, ordner.Pfad("zwischen.wav"));
    ASSERT_EQ(Kanaltausch(ordner.Pfad("zwischen.wav"), ordner.Wurzel()).status, Status::Fertig);
    EXPECT_EQ(DateiLesen(gedreht), vorher);
}

TEST(Kanaltausch, SpurUnter176000BytesWirdAbgelehnt) {
    TestOrdner ordner;
    // One byte under 176000 is refused with ZuKlein and no gedreht.wav appears; 176000 bytes is
    // accepted.
    auto pfad = SpurDerLaenge(ordner, 175999, 1);
    auto ergebnis = Kanaltausch(pfad, ordner.Wurzel());
    EXPECT_EQ(ergebnis.status, Status::ZuKlein);
    EXPECT_EQ(ergebnis.meldung, "Die Datei ist zu klein für die Bearbeitung!");
    EXPECT_FALSE(fs::exists(ordner.Pfad("gedreht.wav")));
    auto gross = SpurDerLaenge(ordner, 176000, 1);
    EXPECT_EQ(Kanaltausch(gross, ordner.Wurzel()).status, Status::Fertig);
}

// ---- Merge --------------------------------------------------------------------------------

TEST(Zusammenfassen, HaeltDieDatenJedesTracksGenauInListenfolge) {
    TestOrdner ordner;
    // Exactly 64000 data bytes, a block and 64000 bytes more, and a few bytes.
    Spur(ordner, "Track001.wav", Gleich(32000, 1));
    // 96001 values: a whole block of 64001 and 64000 bytes more, so the merge copies across a
    // block border.
    Spur(ordner, "Track002.wav", Gleich(64001 + 32000, 2));
    // A mono track at 22050 with three values; as the first name in the list its header becomes
    // the result's.
    WavSchreiben(ordner.Pfad("block.wav"), Gleich(3, 3), WavFormat{16, 22050, 1});
    // An earlier result in the same folder: it is in the listing but must be skipped as a source
    // and replaced.
    Spur(ordner, "sample.wav", Gleich(10, 9)); // an old result: replaced, never a source
    // The expected order puts block.wav before Track001.wav, so the listing sorts without regard
    // to letter case.
    auto namen = TracksImOrdner(ordner.Wurzel());
    ASSERT_EQ(namen, (std::vector<std::string>{"block.wav", "sample.wav", "Track001.wav",
                                               "Track002.wav"}));
    std::vector<std::string> gehoert;
    auto ergebnis = Zusammenfassen(ordner.Wurzel(), namen, {},
                                   [&](const std::string& name) { gehoert.push_back(name); });
    ASSERT_EQ(ergebnis.status, Status::Fertig);
    EXPECT_EQ(ergebnis.meldung, "Alle Tracks wurden zusammengefasst.");
    EXPECT_EQ(gehoert, (std::vector<std::string>{"block.wav", "Track001.wav", "Track002.wav"}));
    const auto ergebnisDatei = DateiLesen(ordner.Pfad("sample.wav"));
    const auto block = DateiLesen(ordner.Pfad("block.wav"));
    // The result's data must be the sources' data sections in list order, each taken from byte 44
    // on.
    const std::string daten = block.substr(44) +
                              DateiLesen(ordner.Pfad("Track001.wav")).substr(44) +
                              DateiLesen(ordner.Pfad("Track002.wav")).substr(44);
    ASSERT_EQ(ergebnisDatei.size(), 44 + daten.size());
    EXPECT_EQ(ergebnisDatei.substr(44), daten);
    auto kopf = KopfLesen(ordner.Pfad("sample.wav"));
    // The header comes from the first source, here block.wav at 22050 Hz.
    EXPECT_EQ(kopf->samplesProSekunde, 22050); // the first track's header
    // RIFF size is the file size less 8 and the data size counts all joined bytes.
    EXPECT_EQ(kopf->riffGroesse, ergebnisDatei.size() - 8);
    EXPECT_EQ(kopf->datenGroesse, daten.size());
}

TEST(Zusammenfassen, BrauchtZweiTracksUndLehntFremdeFormateAb) {
    TestOrdner ordner;
    // An empty list is refused with its own message before any file is touched.
    EXPECT_EQ(Zusammenfassen(ordner.Wurzel(), {}).meldung,
              "Es sind keine Dateien zum Zusammenfassen vorhanden!");
    Spur(ordner, "Track001.wav", Gleich(10, 1));
    // "Sample.WAV" is left out whatever its letter case, leaving one track, which is refused as
    // the only WAVE file.
    EXPECT_EQ(Zusammenfassen(ordner.Wurzel(), {"Track001.wav", "Sample.WAV"}).meldung,
              "Es gibt nur eine einzige WAVE-Datei!");
    // Four raw bytes as an 8-bit mono track.
    WavRohSchreiben(ordner.Pfad("acht.wav"), "abcd", WavFormat{8, 11025, 1});
    // A 16-bit and an 8-bit track are refused with NichtUnterstuetzt; the message names both
    // depths and the file that differs, and no sample.wav is written.
    auto ergebnis = Zusammenfassen(ordner.Wurzel(), {"Track001.wav", "acht.wav"});
    EXPECT_EQ(ergebnis.status, Status::NichtUnterstuetzt);
    EXPECT_EQ(ergebnis.meldung,
              "Die Tracks haben verschiedene Sampleformate (16 Bit und 8 Bit) und "
              "können nicht zusammengefasst werden.\nacht.wav");
    EXPECT_EQ(ordner.Dateien(), (std::vector<std::string>{"Track001.wav", "acht.wav"}));
}

// ---- Pauses -------------------------------------------------------------------------------

// A track of regions of 32000 values (64000 bytes, one detection step) each: 'L' loud
// (10000), 'S' silent, 'u' just under the threshold 500, 'g' at it.
Werte RegionenWerte(const std::string& muster) {
    // The track as values: 32000 per region, which is 64000 bytes or one detection step.
    Werte werte;
    for (std::size_t r = 0; r < muster.size(); ++r) {
        // 'L' peaks at 10000, 'u' at 499, 'g' at 500; every other letter, 'S' in the tests, gives
        // 0 and below.
        const std::int16_t wert = muster[r] == 'L'   ? 10000
                                  : muster[r] == 'u' ? 499
                                  : muster[r] == 'g' ? 500
                                                     : 0;
        for (int i = 0; i < 32000; ++i) {
            // A tag in the low values keeps the regions apart byte for byte.
            werte.push_back(static_cast<std::int16_t>(wert == 0 ? -(i % 50) : wert - i % 50));
        }
    }
    return werte;
}

fs::path Regionen(const TestOrdner& ordner, const std::string& muster,
                  const std::string& name = "Track001.wav") {
    return Spur(ordner, name, RegionenWerte(muster));
}

std::int64_t Blockanfang(int block) {
    // The byte position, counted from 1, of region `block`: the data starts at byte 45 and each
    // region takes 64000 bytes, so region 7 begins at 448045.
    return 45 + 64000 * static_cast<std::int64_t>(block);
}

TEST(PausenSuchen, ZaehltPausenNachDerBlockregel) {
    // A block j reads regions j, j + 1 and the first value of j + 2: a silent run of k regions
    // after region 0 gives k - 2 quiet blocks; "Schnitt bei zwei Sekunden" needs six.
    struct Fall {
        // The region pattern of the track.
        std::string muster;
        // The quiet threshold in 16-bit units.
        int schwelle;
        // The byte positions where the second, third, ... parts must begin; empty when no pause is
        // found.
        std::vector<std::int64_t> schnitte;
    };
    const Fall faelle[] = {
        {"L" + std::string(8, 'S') + "LLL", 500, {Blockanfang(7)}},
        {"L" + std::string(7, 'S') + "LLL", 500, {}},               // five quiet blocks
        {"L" + std::string(12, 'S'), 500, {}},                      // ends in silence
        {"L" + std::string(8, 'u') + "LLL", 500, {Blockanfang(7)}}, // 499 is quiet
        {"L" + std::string(8, 'g') + "LLL", 500, {}},               // 500 is not
        {"L" + std::string(8, 'g') + "LLL", 1000, {Blockanfang(7)}},
        // Four quiet blocks, a short loud stretch, two more: they add up to six.
        {"L" + std::string(6, 'S') + "L" + std::string(4, 'S') + "LLL", 500, {Blockanfang(10)}},
        {"L" + std::string(8, 'S') + "LLL" + std::string(8, 'S') + "LL" + std::string(8, 'S') +
             "LL",
         500,
         {Blockanfang(7), Blockanfang(18), Blockanfang(28)}},
    };
    for (const auto& fall : faelle) {
        TestOrdner ordner;
        auto pfad = Regionen(ordner, fall.muster);
        // A `laenge` of 2 asks for six quiet blocks, the count the cases above are built around.
        auto befund = PausenSuchen(pfad, {fall.schwelle, 2});
        EXPECT_EQ(befund.schnitte, fall.schnitte) << fall.muster << " " << fall.schwelle;
        // No cuts must come with KeinePausen, any cut with Fertig.
        EXPECT_EQ(befund.ergebnis.status,
                  fall.schnitte.empty() ? Status::KeinePausen : Status::Fertig);
    }
}

TEST(PausenSuchen, FrageNenntDieAnzahlDerPausenUndTeile) {
    // One pause takes its own singular wording; three pauses give the count and four parts.
    EXPECT_EQ(PausenFrage(1), "Es wurde eine Pause gefunden!\n"
                              "Soll Die Datei nun in zwei einzelne Wavedateien geteilt werden?\n"
                              "Achtung: Alle bisherigen Teildateien werden gelöscht!\n"
                              "Wollen Sie die Datei jetzt teilen?");
    EXPECT_EQ(PausenFrage(3), "Insgesamt wurden 3 Pausen gefunden!\n"
                              "Soll Die Datei nun in 4 einzelne Wavedateien geteilt werden?\n"
                              "Achtung: Alle bisherigen Teildateien werden gelöscht!\n"
                              "Wollen Sie die Datei jetzt teilen?");
}

TEST(PausenschnittSchreiben, TeileHaltenDieDatenGenauEinmalUndAlteTeileVerschwinden) {
    TestOrdner ordner;
    // Two pauses, so three parts; three odd bytes are appended below so that the last part must
    // end at the file's end and not at the last whole value.
    auto pfad = Regionen(ordner, "L" + std::string(8, 'S') + "LLL" + std::string(8, 'S') + "LL");
    DateiSchreiben(pfad, DateiLesen(pfad) + "\x01\x02\x03"); // an odd end
    // Five old parts of two values each: the split must overwrite t0000001 to t0000003 and delete
    // t0000004 and t0000005.
    for (int nummer = 1; nummer <= 5; ++nummer) {
        Spur(ordner, Teildateiname(ordner.Wurzel(), nummer).filename().string(), {1, 2});
    }
    auto befund = PausenSuchen(pfad, {500, 2});
    ASSERT_EQ(befund.schnitte.size(), 2u);
    auto ergebnis = PausenschnittSchreiben(pfad, ordner.Wurzel(), befund);
    ASSERT_EQ(ergebnis.status, Status::Fertig);
    EXPECT_EQ(ergebnis.meldung, "Die Wave-Datei wurde in 3 einzelne Dateien zerlegt!");
    EXPECT_EQ(ordner.Dateien(), (std::vector<std::string>{"Track001.wav", "t0000001.wav",
                                                          "t0000002.wav", "t0000003.wav"}));
    const auto spur = DateiLesen(pfad);
    std::string zusammen;
    // The data start (byte 45), the two cuts and one past the last byte: part k holds the bytes
    // from grenzen[k - 1] up to grenzen[k] - 1, the odd end included in the last.
    const std::int64_t grenzen[] = {45, befund.schnitte[0], befund.schnitte[1],
                                    static_cast<std::int64_t>(spur.size()) + 1};
    for (int nummer = 1; nummer <= 3; ++nummer) {
        const auto teil = DateiLesen(Teildateiname(ordner.Wurzel(), nummer));
        EXPECT_EQ(teil.size(),
                  44u + static_cast<std::size_t>(grenzen[nummer] - grenzen[nummer - 1]))
            << nummer;
        auto kopf = KopfLesen(Teildateiname(ordner.Wurzel(), nummer));
        // Each part's header sizes count that part alone.
        EXPECT_EQ(kopf->datenGroesse, teil.size() - 44);
        EXPECT_EQ(kopf->riffGroesse, teil.size() - 8);
        // Bytes 8 to 35, the WAVE tag and the format chunk, are copied from the track.
        EXPECT_EQ(teil.substr(8, 28), spur.substr(8, 28));
        zusammen += teil.substr(44);
    }
    // Joined in order, the parts hold the track's data exactly once, with no byte lost or doubled.
    EXPECT_EQ(zusammen, spur.substr(44));
}

// The pauses were found in one version; another process then renames another version over
// the track (an undo) before the split: its pauses lie elsewhere, so nothing is cut.
TEST(PausenschnittSchreiben, EineAndereVersionSeitDerSucheWirdNichtGeteilt) {
    TestOrdner ordner;
    const auto pfad =
        Regionen(ordner, "L" + std::string(8, 'S') + "LLL" + std::string(8, 'S') + "LL");
    // The pauses of the first version: two cuts.
    const auto befund = PausenSuchen(pfad, {500, 2});
    ASSERT_EQ(befund.schnitte.size(), 2u);
    // The other version has twelve loud regions first, so its pause begins where the first version
    // is loud.
    const auto andere =
        Regionen(ordner, std::string(12, 'L') + std::string(8, 'S') + "LL", "andere.wav");
    const std::string andereBytes = DateiLesen(andere);
    // After the rename the track's name leads to another file, whose device and inode differ from
    // those kept in the findings.
    fs::rename(andere, pfad);
    const auto ergebnis = PausenschnittSchreiben(pfad, ordner.Wurzel(), befund);
    // The split refuses with Gesperrt, writes no part and leaves the renamed version as it is.
    EXPECT_EQ(ergebnis.status, Status::Gesperrt);
    EXPECT_EQ(ordner.Dateien(), std::vector<std::string>{"Track001.wav"});
    EXPECT_EQ(DateiLesen(pfad), andereBytes);
}

// ---- Refusals and the atomic replacement ----------------------------------------------------

using Operation = std::function<Ergebnis(const fs::path&, const Fortschritt&)>;

std::vector<std::pair<std::string, Operation>> AlleOperationen() {
    // Each operation under a name for the failure messages, with fixed arguments. The channel swap
    // and the split write into the track's own folder; the split returns the search result when it
    // is not a success, so a track without pauses ends there.
    return {
        {"Volumen",
         [](const fs::path& p, const Fortschritt& f) { return VolumenMaximieren(p, f); }},
        {"Einblenden",
         [](const fs::path& p, const Fortschritt& f) { return Blenden(p, Blende::Ein, f); }},
        {"Ausblenden",
         [](const fs::path& p, const Fortschritt& f) { return Blenden(p, Blende::Aus, f); }},
        {"Niveau",
         [](const fs::path& p, const Fortschritt& f) { return NiveauAendern(p, 0.5, f); }},
        {"Balance", [](const fs::path& p,
                       const Fortschritt& f) { return BalanceAendern(p, Kanal::Links, 0.5, f); }},
        {"Kanaltausch", [](const fs::path& p,
                           const Fortschritt& f) { return Kanaltausch(p, p.parent_path(), f); }},
        {"Pausen",
         [](const fs::path& p, const Fortschritt& f) {
             // Threshold 500 and six quiet blocks, as in the pause tests above.
             auto befund = PausenSuchen(p, {500, 2});
             if (!Erfolgreich(befund.ergebnis)) {
                 return befund.ergebnis;
             }
             return PausenschnittSchreiben(p, p.parent_path(), befund, f);
         }},
        // The editor's byte operations meet the same failures.
        {"Block löschen",
         [](const fs::path& p, const Fortschritt& f) { return BlockLoeschen(p, 100, 600, f); }},
        {"Stille",
         [](const fs::path& p, const Fortschritt& f) { return StilleEinfuegen(p, 300, 1, f); }},
        {"Entknacken",
         [](const fs::path& p, const Fortschritt& f) { return Entknacken(p, 1500, f); }},
    };
}

TEST(Verarbeitung, LehntAllesAbWasKeinPcm16WavIst) {
    // 800000 data bytes of one value, large enough for the operations' minimum sizes, so any
    // refusal comes from the format.
    const std::string daten(800000, '\x10');
    struct Art {
        std::string name;
        std::function<void(const fs::path&)> schreiben;
        std::string meldung;
    };
    const Art arten[] = {{"μ-law",
                          [&](const fs::path& p) {
                              // Byte 20 is the low byte of the header's format code; 7 gives a
                              // μ-law track, which is refused with a message naming it.
                              auto kopf = WavKopfBytes(WavFormat{8, 44100, 2}, 800000);
                              kopf[20] = 7;
                              DateiSchreiben(p, kopf + daten);
                          },
                          "Die Datei ist im Format μ-law gespeichert. Sonabel bearbeitet nur PCM- "
                          "und Gleitkomma-WAVs."},
                         {"Fliesskomma mit 16 Bit",
                          [&](const fs::path& p) {
                              // Format code 3 is IEEE float; with 16 bits per sample it is no
                              // coding the codec reads, so the general FormatMeldung is expected.
                              auto kopf = WavKopfBytes(WavFormat{}, 800000);
                              kopf[20] = 3;
                              DateiSchreiben(p, kopf + daten);
                          },
                          FormatMeldung}};
    // Every format kind against every operation, each pair in a fresh folder.
    for (const auto& art : arten) {
        for (const auto& [name, operation] : AlleOperationen()) {
            TestOrdner ordner;
            auto pfad = ordner.Pfad("Track001.wav");
            art.schreiben(pfad);
            const auto vorher = DateiLesen(pfad);
            auto ergebnis = operation(pfad, {});
            // Each must refuse with NichtUnterstuetzt and the kind's message, and leave the track
            // and the folder as they were.
            EXPECT_EQ(ergebnis.status, Status::NichtUnterstuetzt) << art.name << " " << name;
            EXPECT_EQ(ergebnis.meldung, art.meldung);
            EXPECT_EQ(DateiLesen(pfad), vorher);
            EXPECT_EQ(ordner.Dateien(), std::vector<std::string>{"Track001.wav"});
        }
    }
}

// Four loud regions, a pause, six loud regions: every operation has work to do.
const std::string Pruefmuster = "LLLL" + std::string(8, 'S') + "LLLLLL";

TEST(Verarbeitung, AbbruchInDerMitteLaesstDieSpurUnveraendert) {
    // Each operation works on the 1152044-byte pattern track, 18 regions of 64000 bytes behind the
    // header.
    for (const auto& [name, operation] : AlleOperationen()) {
        TestOrdner ordner;
        auto pfad = Regionen(ordner, Pruefmuster);
        const auto vorher = DateiLesen(pfad);
        int bloecke = 0;
        auto ergebnis =
            operation(pfad, [&bloecke](std::int64_t, std::int64_t) { return ++bloecke < 3; });
        EXPECT_EQ(ergebnis.status, Status::Abgebrochen) << name;
        // After the false the operation must not ask again: three calls, no more.
        EXPECT_EQ(bloecke, 3) << name;
        // A cancel leaves neither a changed track nor a temporary file.
        EXPECT_EQ(DateiLesen(pfad), vorher) << name;
        EXPECT_EQ(ordner.Dateien(), std::vector<std::string>{"Track001.wav"}) << name;
    }
}

// Lets writes beyond `bytes` fail inside this process (the disk is "full").
class Schreibgrenze {
  public:
    // SIGXFSZ is ignored so that a write past RLIMIT_FSIZE fails with an error instead of ending
    // the process; the limit binds every file this process writes, in every thread.
    explicit Schreibgrenze(rlim_t bytes) {
        alterHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &alt_);
        // Only the soft limit is lowered; the hard limit is kept from the old values.
        rlimit neu = alt_;
        neu.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &neu);
    }
    // Restores the old limit first, then the old signal handler.
    ~Schreibgrenze() {
        setrlimit(RLIMIT_FSIZE, &alt_);
        std::signal(SIGXFSZ, alterHandler_);
    }

  private:
    // The limits in force before, restored by the destructor.
    rlimit alt_{};
    // The SIGXFSZ handler in force before.
    void (*alterHandler_)(int);
};

TEST(Verarbeitung, SchreibfehlerInDerMitteLaesstDieSpurByteFuerByteStehen) {
    for (const auto& [name, operation] : AlleOperationen()) {
        TestOrdner ordner;
        // The same 1152044-byte pattern track for every operation.
        auto pfad = Regionen(ordner, Pruefmuster);
        const auto vorher = DateiLesen(pfad);
        Ergebnis ergebnis;
        {
            // 300000 bytes, far less than the track, so any result file of the whole track hits
            // the limit partway through.
            Schreibgrenze grenze(300000);
            // The limit is lifted when `grenze` leaves its block, before the file checks below
            // read or compare anything.
            ergebnis = operation(pfad, {});
        }
        // The failure is reported as Dateifehler with the sentence that nothing was changed, and
        // the track stays byte for byte with no partial file left.
        EXPECT_EQ(ergebnis.status, Status::Dateifehler) << name;
        EXPECT_NE(ergebnis.meldung.find("Es wurde nichts verändert."), std::string::npos);
        EXPECT_EQ(DateiLesen(pfad), vorher) << name;
        EXPECT_EQ(ordner.Dateien(), std::vector<std::string>{"Track001.wav"}) << name;
    }
}

// ---- Safe files: links, modes, locks, sizes -------------------------------------------------

// The operations that change the track in place.
std::vector<std::pair<std::string, Operation>> OperationenAmOrt() {
    // Every operation of AlleOperationen except the two that write their results into files of
    // their own.
    auto alle = AlleOperationen();
    std::vector<std::pair<std::string, Operation>> amOrt;
    for (auto& [name, operation] : alle) {
        if (name != "Kanaltausch" && name != "Pausen") {
            amOrt.emplace_back(name, operation);
        }
    }
    return amOrt;
}

mode_t Modus(const fs::path& pfad) {
    // Zero-initialised, so a path that cannot be read gives mode 0.
    struct stat st {};
    ::stat(pfad.c_str(), &st);
    // The permission bits together with setuid, setgid and sticky.
    return st.st_mode & 07777;
}

TEST(SichereDateien, GelegteLinksWerdenNieVerfolgt) {
    // Each case runs with NurBenannteTemporaerdateien off and then on; it is switched off again at
    // the end so that later tests see the default.
    for (bool benannt : {false, true}) {
        NurBenannteTemporaerdateien(benannt);
        for (const auto& [name, operation] : AlleOperationen()) {
            // A reference run of the same operation in a clean folder gives the files to expect.
            TestOrdner vergleich;
            auto erwartet = Regionen(vergleich, Pruefmuster);
            ASSERT_TRUE(Erfolgreich(operation(erwartet, {}))) << name;

            TestOrdner ordner;
            auto pfad = Regionen(ordner, Pruefmuster);
            // The file the planted links point at; its content must survive every operation.
            DateiSchreiben(ordner.Pfad("opfer.txt"), "geheim");
            // Every name an older version wrote to, and the outputs of the operations.
            for (const char* link :
                 {"Track001.wavtmp", "Track001.wav.tmp", ".Track001.wav.1.0.tmp"}) {
                // Relative links, so each resolves to opfer.txt in the same folder.
                fs::create_symlink("opfer.txt", ordner.Pfad(link));
            }
            // The operation must still succeed, write none of its data through a link, leave the
            // track a plain file and produce exactly the files of the reference run.
            ASSERT_TRUE(Erfolgreich(operation(pfad, {}))) << name;
            EXPECT_EQ(DateiLesen(ordner.Pfad("opfer.txt")), "geheim") << name;
            EXPECT_FALSE(fs::is_symlink(pfad)) << name;
            for (const auto& datei : vergleich.Dateien()) {
                EXPECT_EQ(DateiLesen(ordner.Pfad(datei)), DateiLesen(vergleich.Pfad(datei)))
                    << name << " " << datei;
            }
        }
    }
    NurBenannteTemporaerdateien(false);
}

TEST(SichereDateien, PrivateSpurBleibtPrivatSchreibgeschuetzteWirdAbgelehnt) {
    for (const auto& [name, operation] : OperationenAmOrt()) {
        TestOrdner ordner;
        auto pfad = Regionen(ordner, Pruefmuster);
        ::chmod(pfad.c_str(), 0600);
        const auto vorher = DateiLesen(pfad);
        ASSERT_EQ(operation(pfad, {}).status, Status::Fertig) << name;
        EXPECT_NE(DateiLesen(pfad), vorher) << name;
        EXPECT_EQ(Modus(pfad), 0600u) << name;

        // The same name is written anew, with the owner's write bit set by the 0600 above, then
        // made read-only.
        pfad = Regionen(ordner, Pruefmuster);
        ::chmod(pfad.c_str(), 0444);
        const auto geschuetzt = DateiLesen(pfad);
        // A read-only track is refused with Schreibgeschuetzt and a message naming the file, with
        // bytes, mode and folder unchanged.
        auto ergebnis = operation(pfad, {});
        EXPECT_EQ(ergebnis.status, Status::Schreibgeschuetzt) << name;
        EXPECT_EQ(ergebnis.meldung,
                  "Die Datei Track001.wav ist schreibgeschützt und wird nicht verändert.");
        EXPECT_EQ(DateiLesen(pfad), geschuetzt) << name;
        EXPECT_EQ(Modus(pfad), 0444u) << name;
        EXPECT_EQ(ordner.Dateien(), std::vector<std::string>{"Track001.wav"}) << name;
    }
    // Results in files of their own: a read-only result file is refused the same way, and
    // a split whose first part is read-only changes none of the parts.
    TestOrdner ordner;
    auto pfad = Regionen(ordner, Pruefmuster);
    // Read-only result files for the swap, the merge and the split's first part, each holding
    // "alt".
    for (const char* ergebnisname : {"gedreht.wav", "sample.wav", "t0000001.wav"}) {
        DateiSchreiben(ordner.Pfad(ergebnisname), "alt");
        ::chmod(ordner.Pfad(ergebnisname).c_str(), 0444);
    }
    // The swap refuses to replace a read-only gedreht.wav.
    EXPECT_EQ(Kanaltausch(pfad, ordner.Wurzel()).status, Status::Schreibgeschuetzt);
    Spur(ordner, "Track002.wav", {1, 2});
    // The merge refuses to replace a read-only sample.wav.
    EXPECT_EQ(Zusammenfassen(ordner.Wurzel(), {"Track001.wav", "Track002.wav"}).status,
              Status::Schreibgeschuetzt);
    auto befund = PausenSuchen(pfad, {500, 2});
    // The pattern track has one pause, so the split writes t0000001 and t0000002.
    ASSERT_EQ(befund.schnitte.size(), 1u);
    // A writable second part: it must still read "alt" afterwards, since the refusal comes before
    // any part is renamed into place.
    DateiSchreiben(ordner.Pfad("t0000002.wav"), "alt");
    auto ergebnis = PausenschnittSchreiben(pfad, ordner.Wurzel(), befund);
    EXPECT_EQ(ergebnis.status, Status::Schreibgeschuetzt);
    EXPECT_EQ(ergebnis.meldung,
              "Die Datei t0000001.wav ist schreibgeschützt und wird nicht verändert.");
    // Every result file keeps its old content.
    for (const char* ergebnisname : {"gedreht.wav", "sample.wav", "t0000001.wav", "t0000002.wav"}) {
        EXPECT_EQ(DateiLesen(ordner.Pfad(ergebnisname)), "alt") << ergebnisname;
    }
}

TEST(SichereDateien, ZweiterVorgangAufDerSelbenSpurWirdAbgewiesen) {
    auto alle = AlleOperationen();
    // The merge is added here since it reads Track001.wav as its first source and so must find the
    // lock too.
    alle.emplace_back("Zusammenfassen", [](const fs::path& p, const Fortschritt& f) {
        return Zusammenfassen(p.parent_path(), {"Track001.wav", "Track002.wav"}, f);
    });
    for (const auto& [name, operation] : alle) {
        TestOrdner ordner;
        auto pfad = Regionen(ordner, Pruefmuster);
        // A second short track for the merge.
        Spur(ordner, "Track002.wav", {1, 2});
        const auto vorher = DateiLesen(pfad);
        // The first operation runs in another thread and waits inside its first block until
        // the second one has been refused.
        std::atomic<int> schritt{0};
        // Written by the thread and read only after join, which orders the two.
        Ergebnis erstes;
        std::thread erster([&] {
            // The first operation halves the level and waits inside its first progress call, with
            // the track's lock held, until the main thread sets 2.
            erstes = NiveauAendern(pfad, 0.5, [&](std::int64_t, std::int64_t) {
                if (schritt == 0) {
                    schritt = 1;
                    while (schritt != 2) {
                        std::this_thread::yield();
                    }
                }
                return true;
            });
        });
        // The main thread waits until the first operation holds the lock and waits.
        while (schritt != 1) {
            std::this_thread::yield();
        }
        // Tried while the first still holds the lock; it must be refused at once, or the first
        // would never be released.
        auto zweites = operation(pfad, {});
        schritt = 2;
        erster.join();
        // The second must be turned away with Gesperrt and its message, and the first must finish.
        EXPECT_EQ(zweites.status, Status::Gesperrt) << name;
        EXPECT_EQ(zweites.meldung, "Die Datei wird gerade von einem anderen Vorgang bearbeitet.");
        EXPECT_EQ(erstes.status, Status::Fertig) << name;
        // Exactly the first operation's result.
        TestOrdner vergleich;
        // A fresh 50 % level change on the same pattern gives the bytes the track must hold: the
        // second operation left nothing of its own.
        auto erwartet = Regionen(vergleich, Pruefmuster);
        NiveauAendern(erwartet, 0.5);
        EXPECT_EQ(DateiLesen(pfad), DateiLesen(erwartet)) << name;
        EXPECT_EQ(ordner.Dateien(), (std::vector<std::string>{"Track001.wav", "Track002.wav"}))
            << name;
        EXPECT_NE(DateiLesen(pfad), vorher);
    }
}

TEST(SichereDateien, ZusammenfassungUeberVierGigabyteWirdVorDemSchreibenAbgelehnt) {
    TestOrdner ordner;
    // Two sparse tracks of 2.2 GB each: no real data on the disk.
    for (const char* name : {"Track001.wav", "Track002.wav"}) {
        // Each file is a header with data size 0, then grown sparsely to 2.2 GB; a data size of 0
        // makes the samples run to the end of the file.
        DateiSchreiben(ordner.Pfad(name), WavKopfBytes({}, 0));
        ASSERT_EQ(::truncate(ordner.Pfad(name).c_str(), 2200000000LL), 0);
    }
    // Together the data is about 4.4 GB, more than a WAV's 32-bit size fields can hold, so the
    // merge is refused with ZuGross before any output is written.
    auto ergebnis = Zusammenfassen(ordner.Wurzel(), {"Track001.wav", "Track002.wav"});
    EXPECT_EQ(ergebnis.status, Status::ZuGross);
    EXPECT_EQ(ergebnis.meldung, ZuGrossMeldung);
    // No sample.wav was created.
    EXPECT_EQ(ordner.Dateien(), (std::vector<std::string>{"Track001.wav", "Track002.wav"}));
}

TEST(VolumenMaximieren, JederSampleWertWieZuvor) {
    // Every 16-bit value up to the peak, so that the factor is that of the peak; the rewrite
    // must give exactly what bounding before rounding gave.
    for (std::int16_t spitze :
         {std::int16_t{100}, std::int16_t{16383}, std::int16_t{20000}, std::int16_t{25000}}) {
        TestOrdner ordner;
        Werte werte;
        // Every value from -32768 up to the peak, so the peak is the largest positive value and
        // every input the factor meets is checked.
        for (int wert = -32768; wert <= spitze; ++wert) {
            werte.push_back(static_cast<std::int16_t>(wert));
        }
        // Whole blocks only: the bytes after the last whole block keep their values.
        werte.resize((werte.size() / 64001 + 1) * 64001 + 64000, 0);
        auto pfad = Spur(ordner, "Track001.wav", werte);
        ASSERT_EQ(VolumenMaximieren(pfad).status, Status::Fertig) << spitze;
        // Integer division cuts the factor to one decimal: 327660 / 20000 = 16 gives 1.6.
        const double faktor = (327660 / spitze) / 10.0;
        const auto neu = WavSamplesLesen(pfad);
        ASSERT_EQ(neu.size(), werte.size());
        // Only the values of the whole blocks are checked; the remainder of 64000 keeps its
        // values.
        for (std::size_t i = 0; i + 64000 < werte.size(); ++i) {
            // Bounding before rounding: -32768 x 1.6 is clamped to -32766 and then rounded.
            const auto erwartet = Runden(std::clamp(werte[i] * faktor, -32766.0, 32766.0));
            ASSERT_EQ(neu[i], erwartet) << spitze << " " << werte[i];
        }
    }
}

TEST(PausenschnittSchreiben, LoeschtNurVorhandeneTeileMitHoeherenNummern) {
    TestOrdner ordner;
    // One pause, so the split writes t0000001 and t0000002.
    auto pfad = Regionen(ordner, "L" + std::string(8, 'S') + "LLL");
    // t0000005 and t0020000 fit the part naming up to HoechsteTeilnummer and must go; t0020001
    // lies above 20000, t000003 has six digits, and the upper-case T and .WAV do not match, so
    // these stay.
    for (const char* name : {"t0000005.wav", "t0020000.wav", "t0020001.wav", "t000003.wav",
                             "T0000004.wav", "t0000004.WAV"}) {
        DateiSchreiben(ordner.Pfad(name), "x");
    }
    auto befund = PausenSuchen(pfad, {500, 2});
    ASSERT_EQ(PausenschnittSchreiben(pfad, ordner.Wurzel(), befund).status, Status::Fertig);
    EXPECT_EQ(ordner.Dateien(), (std::vector<std::string>{
                                    "T0000004.wav", "Track001.wav", "t0000001.wav", "t0000002.wav",
                                    "t0000004.WAV", "t000003.wav", "t0020001.wav"}));
}

// `wav` with `chunk` appended after its samples and a RIFF size that counts it.
std::string MitChunk(std::string wav, const std::string& chunk) {
    // The chunk is appended and the RIFF size at bytes 4 to 7 is rewritten little-endian to count
    // it.
    wav += chunk;
    const auto riff = static_cast<std::uint32_t>(wav.size() - 8);
    for (int i = 0; i < 4; ++i) {
        wav[static_cast<std::size_t>(4 + i)] = static_cast<char>((riff >> (8 * i)) & 0xff);
    }
    return wav;
}

TEST(FremdeWavs, AngehaengterListChunkBleibtByteFuerByte) {
    // A LIST chunk of odd size (with its pad byte) after the samples, as recorders append it.
    const std::string liste =
        std::string("LIST") + std::string("\x0b\0\0\0", 4) + "INFOISFTab" + std::string("c\0", 2);
    for (const auto& [name, operation] : AlleOperationen()) {
        // The same operation on the track without the chunk gives the expected files.
        TestOrdner vergleich;
        auto ohne = Regionen(vergleich, Pruefmuster);
        const auto ohneVorher = DateiLesen(ohne);
        // Kept to learn whether the operation rewrote its track or only read it.
        ASSERT_TRUE(Erfolgreich(operation(ohne, {}))) << name;

        TestOrdner ordner;
        auto pfad = Regionen(ordner, Pruefmuster);
        DateiSchreiben(pfad, DateiLesen(pfad) + liste);
        const auto vorher = DateiLesen(pfad);
        // The track with the chunk appended must be processed as well.
        ASSERT_TRUE(Erfolgreich(operation(pfad, {}))) << name;
        // A track the operation only reads stays as it was.
        if (DateiLesen(ohne) == ohneVorher) {
            EXPECT_EQ(DateiLesen(pfad), vorher) << name;
        }
        // Every result keeps the chunk, the parts of a split too, and its RIFF size counts it.
        for (const auto& datei : vergleich.Dateien()) {
            // The read-only track was checked above; only changed tracks and result files are
            // compared here.
            if (datei == "Track001.wav" && DateiLesen(ohne) == ohneVorher) {
                continue;
            }
            EXPECT_EQ(DateiLesen(ordner.Pfad(datei)),
                      MitChunk(DateiLesen(vergleich.Pfad(datei)), liste))
                << name << " " << datei;
        }
    }
    // Merged, the samples of each track follow one another, then the first track's chunk.
    TestOrdner ordner;
    // Two short tracks, each with the same chunk after its samples.
    Spur(ordner, "Track001.wav", {1, 2}, liste);
    Spur(ordner, "Track002.wav", {3, 4}, liste);
    ASSERT_EQ(Zusammenfassen(ordner.Wurzel(), {"Track001.wav", "Track002.wav"}).status,
              Status::Fertig);
    TestOrdner erwartet;
    // The expected merge: the four values in order, then one copy of the chunk.
    Spur(erwartet, "sample.wav", {1, 2, 3, 4});
    EXPECT_EQ(DateiLesen(ordner.Pfad("sample.wav")),
              MitChunk(DateiLesen(erwartet.Pfad("sample.wav")), liste));
}

TEST(FremdeWavs, WiderspruechlicheFormatfelderWerdenAbgelehnt) {
    struct Fall {
        std::string name;
        // Offsets in the canonical 44-byte header: 22 channels, 24 sample rate, 28 byte rate, 32
        // block align.
        int stelle; // 0-based offset of the field
        int bytes;
        std::uint32_t wert;
        // Most cases expect the general FormatMeldung; the channel cases give their own sentence
        // with the count.
        std::string meldung = FormatMeldung;
    };
    const Fall faelle[] = {
        {"3 Kanäle", 22, 2, 3,
         "Die Datei hat 3 Kanäle. Sonabel bearbeitet nur Mono- und Stereo-WAVs."},
        {"300 Kanäle", 22, 2, 300,
         "Die Datei hat 300 Kanäle. Sonabel bearbeitet nur Mono- und Stereo-WAVs."},
        {"Rate 0", 24, 4, 0},
        {"Blockausrichtung 0", 32, 2, 0},
        {"Blockausrichtung 2", 32, 2, 2},
        {"Byterate falsch", 28, 4, 1000},
    };
    for (const auto& fall : faelle) {
        TestOrdner ordner;
        auto pfad = Regionen(ordner, Pruefmuster);
        auto bytes = DateiLesen(pfad);
        // Writes the field little-endian, `bytes` bytes wide.
        for (int i = 0; i < fall.bytes; ++i) {
            bytes[static_cast<std::size_t>(fall.stelle + i)] =
                static_cast<char>((fall.wert >> (8 * i)) & 0xff);
        }
        DateiSchreiben(pfad, bytes);
        // Every operation on the same altered track must refuse it with the case's message.
        for (const auto& [name, operation] : AlleOperationen()) {
            auto ergebnis = operation(pfad, {});
            EXPECT_EQ(ergebnis.status, Status::NichtUnterstuetzt) << fall.name << " " << name;
            EXPECT_EQ(ergebnis.meldung, fall.meldung);
        }
        // After all of them the track is still the altered version byte for byte, and no other
        // file appeared.
        EXPECT_EQ(DateiLesen(pfad), bytes) << fall.name;
        EXPECT_EQ(ordner.Dateien(), std::vector<std::string>{"Track001.wav"});
    }
}

TEST(FremdeWavs, UnfertigeAufnahmeGiltBisZumDateiende) {
    // Data size 0, or larger than the file: the samples run to the end, as before.
    for (std::uint32_t feld : {0u, 0x7fffffffu}) {
        TestOrdner vergleich;
        auto erwartet = Regionen(vergleich, Pruefmuster);
        // The reference: the same pattern with a correct data size, halved.
        ASSERT_EQ(NiveauAendern(erwartet, 0.5).status, Status::Fertig);
        TestOrdner ordner;
        auto pfad = Regionen(ordner, Pruefmuster);
        auto bytes = DateiLesen(pfad);
        for (int i = 0; i < 4; ++i) {
            bytes[static_cast<std::size_t>(40 + i)] = static_cast<char>((feld >> (8 * i)) & 0xff);
        }
        DateiSchreiben(pfad, bytes);
        ASSERT_EQ(NiveauAendern(pfad, 0.5).status, Status::Fertig) << feld;
        // Only the data is compared, since the headers differ in the altered field.
        EXPECT_EQ(DateiLesen(pfad).substr(44), DateiLesen(erwartet).substr(44)) << feld;
    }
}

// ---- Every bit depth ----------------------------------------------------------------------

// The same sound at every coding the codec reads, through the operations that take them all:
// each rule at the track's own full scale, written back in the track's own coding.
TEST(JedeBittiefe, RegelnAmEigenenVollausschlag) {
    // One sample coding: its bit count and whether its values are floats.
    struct Kodierung {
        const char* name;
        int bits;
        bool gleitkomma;
    };
    // Every coding the codec reads: unsigned 8-bit, signed 16, 24 and 32-bit PCM, and 32-bit
    // float.
    const Kodierung kodierungen[] = {
        {"8 Bit", 8, false},   {"16 Bit", 16, false}, {"24 Bit", 24, false},
        {"32 Bit", 32, false}, {"Float", 32, true},
    };
    // Stereo frames of values at full scale, long enough for the swap; peak 0.4.
    std::vector<double> klang;
    // 50000 stereo frames as values of full scale: left a sine up to 0.4, right a cosine up to
    // 0.3.
    for (int i = 0; i < 50000; ++i) {
        klang.push_back(0.4 * std::sin(i * 0.01));
        klang.push_back(-0.3 * std::cos(i * 0.013));
    }
    struct Regel {
        // The rule's name for the trace.
        const char* name;
        // Runs the operation on the track's path.
        std::function<Ergebnis(const fs::path&)> operation;
        // The expected values, computed from the values as the track holds them and the coding.
        std::function<std::vector<double>(std::vector<double>, const Kodierung&)> erwartet;
        // The file that holds the result: the track itself unless the rule writes its own.
        const char* datei = "Track001.wav";
    };
    const Regel regeln[] = {
        {"Niveau 50 %", [](const fs::path& p) { return NiveauAendern(p, 0.5); },
         [](std::vector<double> w, const Kodierung&) {
             for (auto& v : w) {
                 v *= 0.5;
             }
             return w;
         }},
        // Values that would reach the largest step keep theirs; float is never held.
        {"Niveau 300 %", [](const fs::path& p) { return NiveauAendern(p, 3.0); },
         [](std::vector<double> w, const Kodierung& k) {
             // Steps to full scale: 2^(bits - 1), so 128 at 8 bits and 32768 at 16; a value is
             // kept when its tripled magnitude would reach stufen - 1, which is 32767 at 16 bits.
             const double stufen = std::ldexp(1.0, k.bits - 1);
             for (auto& v : w) {
                 if (k.gleitkomma || std::fabs(v * 3.0) * stufen < stufen - 1) {
                     v *= 3.0;
                 }
             }
             return w;
         }},
        {"Balance rechts 50 %",
         [](const fs::path& p) { return BalanceAendern(p, Kanal::Rechts, 0.5); },
         [](std::vector<double> w, const Kodierung&) {
             // Odd indexes are the right channel.
             for (std::size_t i = 1; i < w.size(); i += 2) {
                 w[i] *= 0.5;
             }
             return w;
         }},
        // The peak as the track holds it, in 16-bit units; 327660 / peak cut to one decimal
        // (2.4 for 0.4, 2.5 at 8 bits, where 0.4 is stored as 51/128).
        {"Maximieren", [](const fs::path& p) { return VolumenMaximieren(p); },
         [](std::vector<double> w, const Kodierung& k) {
             // The peak in 16-bit units: 0.4 x 32768 = 13107.2 gives 327660 / 13107.2 = 24.99, cut
             // to 2.4; at 8 bits the stored 51/128 gives 13056 and 2.5.
             const double spitze = *std::max_element(w.begin(), w.end()) * 32768.0;
             const double faktor = std::floor(327660.0 / spitze) / 10.0;
             for (auto& v : w) {
                 v *= faktor;
                 if (!k.gleitkomma) {
                     // Integer codings are held to 32766 of 32768, as in the 16-bit volume rule;
                     // float is not bounded.
                     v = std::clamp(v, -32766.0 / 32768.0, 32766.0 / 32768.0);
                 }
             }
             return w;
         }},
        {"Kanaltausch", [](const fs::path& p) { return Kanaltausch(p, p.parent_path()); },
         [](std::vector<double> w, const Kodierung&) {
             // Swaps each stereo pair.
             for (std::size_t i = 0; i + 1 < w.size(); i += 2) {
                 std::swap(w[i], w[i + 1]);
             }
             return w;
         },
         "gedreht.wav"},
    };
    for (const auto& kodierung : kodierungen) {
        // The coding's kind and its bytes per value.
        const Samplekodierung art{kodierung.gleitkomma ? Probenart::Gleitkomma : Probenart::Pcm,
                                  kodierung.bits / 8};
        // Encodes values in the coding, one slot of `art.bytes` per value.
        auto bytesVon = [&art](const std::vector<double>& werte) {
            std::string bytes(werte.size() * static_cast<std::size_t>(art.bytes), '\0');
            SamplesSchreiben(art, werte,
                             std::span(reinterpret_cast<std::byte*>(bytes.data()), bytes.size()));
            return bytes;
        };
        // Decodes bytes back into values; the count is the byte count divided by the bytes per
        // value.
        auto werteVon = [&art](const std::string& bytes) {
            std::vector<double> werte(bytes.size() / static_cast<std::size_t>(art.bytes));
            SamplesLesen(art,
                         std::span(reinterpret_cast<const std::byte*>(bytes.data()), bytes.size()),
                         werte);
            return werte;
        };
        const std::string daten = bytesVon(klang);
        // A stereo 44100 Hz header for the coding's bit count and data size.
        std::string kopf = WavKopfBytes(WavFormat{kodierung.bits, 44100, 2},
                                        static_cast<std::uint32_t>(daten.size()));
        // Format code 3 for float, 1 for PCM, in the low byte at offset 20.
        kopf[20] = kodierung.gleitkomma ? 3 : 1;
        // Expectations start from the values read back from the coded bytes, so the coding's own
        // rounding of `klang` does not count as a difference.
        const auto gelesen = werteVon(daten); // the sound as the track holds it
        for (const auto& regel : regeln) {
            SCOPED_TRACE(std::string(kodierung.name) + " " + regel.name);
            TestOrdner ordner;
            const auto pfad = ordner.Pfad("Track001.wav");
            // A fresh folder and track for each rule, so no rule sees another's result.
            DateiSchreiben(pfad, kopf + daten);
            ASSERT_EQ(regel.operation(pfad).status, Status::Fertig);
            const auto ergebnis = DateiLesen(ordner.Pfad(regel.datei));
            // The header must come out unchanged.
            EXPECT_EQ(ergebnis.substr(0, 44), kopf);
            // The data must equal the expected values encoded in the track's own coding.
            EXPECT_EQ(ergebnis.substr(44), bytesVon(regel.erwartet(gelesen, kodierung)));
        }
    }
}

// The same sound split at pauses at every coding: the threshold at the track's own full
// scale, the blocks counted in samples, so that the cuts and the parts' lengths are those of the
// 16-bit track and each part holds the same samples in the track's own coding, the chunk after
// the samples with it.
TEST(JedeBittiefe, PausenschnittAnDenSelbenSamples) {
    // One sample coding: its bit count and whether its values are floats.
    struct Kodierung {
        const char* name;
        int bits;
        bool gleitkomma;
    };
    // 16 bits is the reference below, so only the other codings are listed.
    const Kodierung kodierungen[] = {
        {"8 Bit", 8, false}, {"24 Bit", 24, false}, {"32 Bit", 32, false}, {"Float", 32, true}};
    struct Fall {
        std::string muster;
        int schwelle;
        // The number of loud 10000 values added after the regions.
        std::int64_t rest; // loud values after the regions: the shrinking bound of the last blocks
        // True when the case tells 499 from 500 or 500 from 501, steps the 8-bit grid cannot keep
        // apart, so 8 bits is skipped.
        bool genau;        // values only the 16-bit grid holds (not at 8 bits)
    };
    const Fall faelle[] = {
        {"L" + std::string(8, 'S') + "LLL" + std::string(8, 'S') + "LL", 500, 0, false},
        {"L" + std::string(6, 'S') + "L" + std::string(4, 'S') + "LLL", 500, 0, false},
        // A block reads the first value of the region after its two: five quiet blocks, no cut.
        {"L" + std::string(7, 'S') + "LLL", 500, 0, false},
        {"L" + std::string(9, 'S'), 500, 20000, false},
        {"L" + std::string(9, 'S'), 500, 40002, false},
        {"L" + std::string(8, 'u') + "LLL" + std::string(8, 'g') + "LL", 500, 0, true},
        {"L" + std::string(8, 'g') + "LLL", 501, 0, true},
    };
    // A LIST chunk placed after the samples of every coded track.
    const std::string liste = std::string("LIST\x08\0\0\0INFOabcd", 16);
    for (const auto& fall : faelle) {
        Werte werte16 = RegionenWerte(fall.muster);
        // The loud values after the regions are appended here.
        werte16.insert(werte16.end(), static_cast<std::size_t>(fall.rest), 10000);
        TestOrdner bezug;
        const auto pfad16 = Spur(bezug, "Track001.wav", werte16);
        // The 16-bit track's own search and split are the reference for every other coding.
        const auto befund16 = PausenSuchen(pfad16, {fall.schwelle, 2});
        ASSERT_EQ(PausenschnittSchreiben(pfad16, bezug.Wurzel(), befund16).status, Status::Fertig)
            << fall.muster;
        std::vector<std::int64_t> schnitte16;
        for (auto schnitt : befund16.schnitte) {
            // 16-bit cuts turned into value indexes: (schnitt - 45) / 2.
            schnitte16.push_back((schnitt - 45) / 2);
        }
        std::vector<double> klang;
        for (auto wert : werte16) {
            // The same sound at full scale, 32768 for 16 bits.
            klang.push_back(wert / 32768.0);
        }
        for (const auto& kodierung : kodierungen) {
            if (fall.genau && kodierung.bits == 8) {
                continue;
            }
            SCOPED_TRACE(std::string(kodierung.name) + " " + fall.muster + " " +
                         std::to_string(fall.rest));
            const Samplekodierung art{kodierung.gleitkomma ? Probenart::Gleitkomma : Probenart::Pcm,
                                      kodierung.bits / 8};
            std::string daten(klang.size() * static_cast<std::size_t>(art.bytes), '\0');
            SamplesSchreiben(art, klang,
                             std::span(reinterpret_cast<std::byte*>(daten.data()), daten.size()));
            std::string kopf = WavKopfBytes(WavFormat{kodierung.bits, 44100, 2},
                                            static_cast<std::uint32_t>(daten.size()));
            kopf[20] = kodierung.gleitkomma ? 3 : 1;
            // The RIFF size counts header, data and chunk, so the chunk belongs to the file.
            const auto riff =
                static_cast<std::uint32_t>(kopf.size() + daten.size() + liste.size() - 8);
            kopf.replace(4, 4, std::string(reinterpret_cast<const char*>(&riff), 4));
            TestOrdner ordner;
            const auto pfad = ordner.Pfad("Track001.wav");
            DateiSchreiben(pfad, kopf + daten + liste);
            // The search must reach the same status as at 16 bits.
            const auto befund = PausenSuchen(pfad, {fall.schwelle, 2});
            ASSERT_EQ(befund.ergebnis.status, befund16.ergebnis.status);
            std::vector<std::int64_t> schnitte;
            for (auto schnitt : befund.schnitte) {
                // Cuts turned into value indexes by the coding's bytes per value, so they compare
                // with the 16-bit ones.
                schnitte.push_back((schnitt - 45) / art.bytes);
            }
            EXPECT_EQ(schnitte, schnitte16);
            ASSERT_EQ(PausenschnittSchreiben(pfad, ordner.Wurzel(), befund).status, Status::Fertig);
            // As many files as in the reference folder: the track and the same number of parts.
            EXPECT_EQ(ordner.Dateien().size(), bezug.Dateien().size());
            for (std::size_t k = 1; k <= befund16.schnitte.size() + 1; ++k) {
                // An empty folder gives only the part's file name, used in both folders.
                const auto name = Teildateiname({}, static_cast<int>(k));
                const auto teil16 = SpurOeffnen(bezug.Pfad(name));
                const auto teil = SpurOeffnen(ordner.Pfad(name));
                ASSERT_TRUE(teil16 && teil) << name;
                EXPECT_EQ(teil->format.bitsProSample, kodierung.bits);
                EXPECT_EQ(teil->Art(),
                          kodierung.gleitkomma ? Probenart::Gleitkomma : Probenart::Pcm);
                // Each part holds as many frames as its 16-bit counterpart.
                EXPECT_EQ(teil->DatenLaenge() / teil->format.blockAlign,
                          teil16->DatenLaenge() / teil16->format.blockAlign)
                    << name;
                const std::string bytes = DateiLesen(ordner.Pfad(name));
                // From datenEnde on, each part ends with the chunk.
                EXPECT_EQ(bytes.substr(static_cast<std::size_t>(teil->datenEnde)), liste) << name;
            }
        }
    }
}

// ---- Batch texts and the track order ------------------------------------------------------

TEST(Optimierung, BerichtMitZeitUndDatenmenge) {
    // 5300000 bytes read as "5,3MB" with a decimal comma; a short unit is padded with spaces.
    EXPECT_EQ(OptimierungsBericht(3, 42, GesamtMenge(5300000)),
              "Alle 3 Dateien wurden bearbeitet.\nund auf Vollaussteuerung gebracht.\n"
              "Zeit: 42Sek - Datenmenge: 5,3MB  ");
    // 125 seconds give 2Min 5Sek; 999 bytes stay in bytes as "999Byt ".
    EXPECT_EQ(OptimierungsBericht(1, 125, GesamtMenge(999)),
              "Alle 1 Dateien wurden bearbeitet.\nund auf Vollaussteuerung gebracht.\n"
              "Zeit: 2Min 5Sek - Datenmenge: 999Byt ");
    // Two billion bytes take the unit "GB  ", padded like the others.
    EXPECT_EQ(GesamtMenge(2000000000).einheit, "GB  ");
}

} // namespace
} // namespace sonabel
