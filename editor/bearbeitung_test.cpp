// The editor's byte operations on generated tracks of several formats, each compared with the
// same edit done on a plain string of the data.
#include "editor/bearbeitung.h"

#include "tests/fixtures.h"
#include "tests/wavmuster.h"
#include "wav/wav.h"

#include <gtest/gtest.h>

#include <limits>

#include <functional>
#include <future>

namespace sonabel {
namespace {

namespace fs = std::filesystem;

// Data bytes that differ from their neighbours, so that any shift shows.
std::string Muster(std::int64_t bytes) {
    std::string daten(static_cast<std::size_t>(bytes), '\0');
    for (std::size_t i = 0; i < daten.size(); ++i) {
        daten[i] = static_cast<char>((i * 7 + i / 251) % 253);
    }
    return daten;
}

std::string Daten(const fs::path& pfad) {
    return DateiLesen(pfad).substr(44);
}

Spurformat Format(const WavFormat& f, std::int64_t bytes) {
    return Spurformat{f.bits, f.rate, f.kanaele, bytes};
}

TEST(Editorpositionen, ZeitWirdZuGanzenRahmenNachDemKopf) {
    struct Fall {
        WavFormat format;
        std::int64_t ms;
        std::int64_t offset;
    };
    const std::int64_t gross = std::int64_t{1} << 40;
    const Fall faelle[] = {
        // 10:00 of 44,1 kHz stereo is 26460000 frames; 176 bytes per ms would give 1.36 s less.
        {{16, 44100, 2}, 600000, 105840000},
        {{16, 44100, 2}, 1000, 176400},
        {{16, 44100, 2}, 1, 176},     // 44.1 frames, rounded down
        {{16, 22050, 1}, 1, 44},      // 22.05 frames
        {{8, 11025, 1}, 1000, 11025}, // one byte per frame
        {{8, 11025, 2}, 3, 66},
        {{24, 48000, 2}, 1, 288},
        {{32, 96000, 1}, 10, 3840},
        {{16, 44100, 2}, 0, 0},
        {{16, 44100, 2}, -5, 0},
    };
    for (const auto& fall : faelle) {
        EXPECT_EQ(DatenOffset(Format(fall.format, gross), fall.ms), fall.offset)
            << fall.format.bits << " " << fall.format.rate << " " << fall.ms;
    }
    // Limited to the data length.
    EXPECT_EQ(DatenOffset(Format({16, 44100, 2}, 1000), 1000), 1000);
    // Times far past the end never wrap around into the track.
    for (std::int64_t ms : {std::int64_t{418293516420648}, std::int64_t{92233720368547758},
                            std::numeric_limits<std::int64_t>::max()}) {
        EXPECT_EQ(DatenOffset(Format({32, 96000, 2}, 1000002), ms), 1000002) << ms;
        EXPECT_EQ(DatenOffset(Format({16, 44100, 2}, gross), ms), gross) << ms;
    }
    // Around the end, the shortcut for late times agrees with the plain rule, also for data
    // that ends inside a frame.
    for (const WavFormat f : {WavFormat{16, 44100, 2}, WavFormat{24, 48000, 2},
                              WavFormat{8, 11025, 1}, WavFormat{32, 96000, 1}}) {
        for (std::int64_t laenge : {0, 1, 4410, 176402, 1000003}) {
            const auto format = Format(f, laenge);
            for (std::int64_t ms = 0; ms < laenge * 1000 / format.BytesProSekunde() + 40; ++ms) {
                const std::int64_t einfach = std::min(ms * f.rate / 1000 * format.Rahmen(), laenge);
                ASSERT_EQ(DatenOffset(format, ms), einfach) << f.rate << " " << laenge << " " << ms;
            }
        }
    }
}

// PCM of a recording format, in the 44-byte layout, extensible, or with chunks before the
// samples; no float, no other bit depth or rate.
TEST(Editorpositionen, NurPcmDateienDerAufnahmeformate) {
    TestOrdner ordner;
    WavRohSchreiben(ordner.Pfad("a.wav"), Muster(1200), {24, 48000, 2});
    {
        using namespace muster;
        DateiSchreiben(
            ordner.Pfad("erweitert.wav"),
            Riff(Chunk("fmt ", FmtErweitert(2, 48000, 24, 1)) + Chunk("data", Muster(1200))));
        DateiSchreiben(ordner.Pfad("liste.wav"),
                       Riff(Chunk("fmt ", Fmt(2, 48000, 24)) + Chunk("LIST", "INFOisft") +
                            Chunk("data", Muster(1200)) + Chunk("id3 ", "x")));
    }
    for (const char* name : {"a.wav", "erweitert.wav", "liste.wav"}) {
        SCOPED_TRACE(name);
        auto format = BearbeitbaresFormat(SpurOeffnen(ordner.Pfad(name)));
        ASSERT_TRUE(format);
        EXPECT_EQ(format->Rahmen(), 6);
        EXPECT_EQ(format->datenLaenge, 1200);
        EXPECT_EQ(format->LaengeMs(), 4);
    }

    // 12 bits and a rate that is no recording format.
    WavRohSchreiben(ordner.Pfad("b.wav"), Muster(1200), {12, 44100, 2});
    WavRohSchreiben(ordner.Pfad("c.wav"), Muster(1200), {16, 44000, 2});
    std::string fremd = WavKopfBytes({16, 44100, 2}, 1200) + Muster(1200);
    fremd[20] = 3; // floating point
    DateiSchreiben(ordner.Pfad("d.wav"), fremd);
    DateiSchreiben(ordner.Pfad("e.wav"), "RIFF");
    for (const char* name : {"b.wav", "c.wav", "d.wav", "e.wav", "fehlt.wav"}) {
        EXPECT_FALSE(BearbeitbaresFormat(SpurOeffnen(ordner.Pfad(name)))) << name;
    }
}

// Every operation on a track of each sample width, against the same edit of a string.
TEST(Editoroperationen, JedeOperationInJedemFormat) {
    const WavFormat formate[] = {
        {8, 11025, 1}, {16, 44100, 2}, {24, 48000, 2}, {32, 32000, 1}, {16, 22050, 1}};
    for (const auto& f : formate) {
        SCOPED_TRACE(std::to_string(f.bits) + " Bit " + std::to_string(f.rate) + " Hz " +
                     std::to_string(f.kanaele));
        TestOrdner ordner;
        const std::int64_t rahmen = f.bits / 8 * f.kanaele;
        const std::int64_t bytesProSekunde = rahmen * f.rate;
        const std::string original = Muster(bytesProSekunde * 8 + rahmen * 7); // about 8 s
        const Spurformat format = Format(f, static_cast<std::int64_t>(original.size()));
        const auto spur = ordner.Pfad("Track001.wav");
        const auto block = ordner.Pfad("block.wav");
        auto o = [&](std::int64_t ms) { return static_cast<std::size_t>(DatenOffset(format, ms)); };
        auto neu = [&] { WavRohSchreiben(spur, original, f); };

        // Save: exactly the data from offset(A) to offset(B), size fields from its length.
        neu();
        auto ergebnis = BlockSpeichern(spur, block, 1003, 2501);
        EXPECT_EQ(ergebnis.status, Status::Fertig);
        EXPECT_EQ(ergebnis.meldung, "Der Block wurde gespeichert!");
        EXPECT_EQ(Daten(block), original.substr(o(1003), o(2501) - o(1003)));
        KanonischerKopfErwartet(block, f.bits, f.rate, f.kanaele);

        // Delete: exactly that data is gone.
        ergebnis = BlockLoeschen(spur, 1003, 2501);
        EXPECT_EQ(ergebnis.meldung, "Der Block wurde gelöscht!");
        EXPECT_EQ(Daten(spur), original.substr(0, o(1003)) + original.substr(o(2501)));
        KanonischerKopfErwartet(spur, f.bits, f.rate, f.kanaele);

        // Exchange puts the block back where it was taken; the length stays.
        neu();
        const std::string anders = Muster(bytesProSekunde).substr(17 * rahmen, o(2501) - o(1003));
        WavRohSchreiben(block, anders, f);
        ergebnis = BlockTauschen(spur, block, 1003);
        EXPECT_EQ(ergebnis.meldung, "Block wurde ausgetauscht!");
        std::string erwartet = original;
        erwartet.replace(o(1003), anders.size(), anders);
        EXPECT_EQ(Daten(spur), erwartet);
        // Near the end it stops at the end of the track.
        neu();
        BlockTauschen(spur, block, 7600);
        erwartet = original;
        erwartet.replace(o(7600), original.size() - o(7600),
                         anders.substr(0, original.size() - o(7600)));
        EXPECT_EQ(Daten(spur), erwartet);

        // Insertion at the point itself.
        neu();
        const std::string quelle = Muster(rahmen * 333).substr(rahmen);
        WavRohSchreiben(ordner.Pfad("Track002.wav"), quelle, f);
        ergebnis = DateiEinfuegen(spur, 1234, ordner.Pfad("Track002.wav"));
        EXPECT_EQ(ergebnis.meldung, "Der Block wurde eingefügt.");
        EXPECT_EQ(Daten(spur), original.substr(0, o(1234)) + quelle + original.substr(o(1234)));
        KanonischerKopfErwartet(spur, f.bits, f.rate, f.kanaele);

        // Silence of exactly n seconds in the track's own format.
        neu();
        ergebnis = StilleEinfuegen(spur, 777, 2);
        EXPECT_EQ(ergebnis.meldung, "Stille von etwa 2 Sekunden wurde eingefügt.");
        const char still = f.bits == 8 ? static_cast<char>(128) : '\0';
        EXPECT_EQ(Daten(spur),
                  original.substr(0, o(777)) +
                      std::string(static_cast<std::size_t>(2 * bytesProSekunde), still) +
                      original.substr(o(777)));
        KanonischerKopfErwartet(spur, f.bits, f.rate, f.kanaele);

        // Declick: the whole frames before the mark cover as many from it.
        neu();
        const auto k = static_cast<std::size_t>(KnackBytes(format));
        EXPECT_EQ(k % rahmen, 0u);
        EXPECT_EQ(Entknacken(spur, 5000).status, Status::Fertig);
        erwartet = original;
        erwartet.replace(o(5000), k, original.substr(o(5000) - k, k));
        EXPECT_EQ(Daten(spur), erwartet);
        // A mark within the first piece: the second piece covers the first.
        neu();
        Entknacken(spur, 10);
        erwartet = original;
        erwartet.replace(0, k, original.substr(k, k));
        EXPECT_EQ(Daten(spur), erwartet);

        // Split at markers: each part its own data, the last to the end.
        neu();
        ergebnis = AnMarkenZerlegen(spur, ordner.Wurzel(), {500, 1500, 7999});
        EXPECT_EQ(ergebnis.meldung, "Die Wave-Datei wurde in 4 einzelne Dateien zerlegt!");
        const std::size_t grenzen[] = {0, o(500), o(1500), o(7999), original.size()};
        for (int teil = 1; teil <= 4; ++teil) {
            const auto pfad = ordner.Pfad("t000000" + std::to_string(teil) + ".wav");
            EXPECT_EQ(Daten(pfad),
                      original.substr(grenzen[teil - 1], grenzen[teil] - grenzen[teil - 1]))
                << teil;
            KanonischerKopfErwartet(pfad, f.bits, f.rate, f.kanaele);
        }
        // Nothing else is left behind in the folder.
        EXPECT_EQ(ordner.Dateien(), (std::vector<std::string>{
                                        "Track001.wav", "Track002.wav", "block.wav", "t0000001.wav",
                                        "t0000002.wav", "t0000003.wav", "t0000004.wav"}));
    }
}

// Chunks after the samples (tags a recorder or another program appended) stay byte for byte
// behind the new samples, with the sizes counting them, whatever the operation did in between.
TEST(Editoroperationen, ChunkNachDenSamplesBleibt) {
    const WavFormat f{16, 44100, 2};
    const std::string liste =
        std::string("LIST") + std::string("\x0b\0\0\0", 4) + "INFOISFTab" + std::string("c\0", 2);
    const std::string original = Muster(44100 * 4 * 8);
    const std::string quelle = Muster(4 * 333).substr(4);
    const std::pair<const char*, std::function<Ergebnis(const fs::path&, TestOrdner&)>> faelle[] = {
        {"block-loeschen",
         [](const fs::path& p, TestOrdner&) { return BlockLoeschen(p, 1003, 2501); }},
        {"stille", [](const fs::path& p, TestOrdner&) { return StilleEinfuegen(p, 777, 1); }},
        {"entknacken", [](const fs::path& p, TestOrdner&) { return Entknacken(p, 5000); }},
        {"block-tauschen",
         [&](const fs::path& p, TestOrdner& o) {
             WavRohSchreiben(o.Pfad("block.wav"), quelle, f);
             return BlockTauschen(p, o.Pfad("block.wav"), 1003);
         }},
        {"einfuegen",
         [&](const fs::path& p, TestOrdner& o) {
             WavRohSchreiben(o.Pfad("Track002.wav"), quelle, f);
             return DateiEinfuegen(p, 1234, o.Pfad("Track002.wav"));
         }},
    };
    for (const auto& [name, operation] : faelle) {
        TestOrdner ohne;
        WavRohSchreiben(ohne.Pfad("Track001.wav"), original, f);
        ASSERT_EQ(operation(ohne.Pfad("Track001.wav"), ohne).status, Status::Fertig) << name;
        TestOrdner mit;
        WavRohSchreiben(mit.Pfad("Track001.wav"), original, f);
        std::string datei = DateiLesen(mit.Pfad("Track001.wav")) + liste;
        const auto riff = static_cast<std::uint32_t>(datei.size() - 8);
        for (int i = 0; i < 4; ++i) {
            datei[static_cast<std::size_t>(4 + i)] = static_cast<char>((riff >> (8 * i)) & 0xff);
        }
        DateiSchreiben(mit.Pfad("Track001.wav"), datei);
        ASSERT_EQ(operation(mit.Pfad("Track001.wav"), mit).status, Status::Fertig) << name;
        std::string erwartet = DateiLesen(ohne.Pfad("Track001.wav")) + liste;
        const auto groesse = static_cast<std::uint32_t>(erwartet.size() - 8);
        for (int i = 0; i < 4; ++i) {
            erwartet[static_cast<std::size_t>(4 + i)] =
                static_cast<char>((groesse >> (8 * i)) & 0xff);
        }
        EXPECT_EQ(DateiLesen(mit.Pfad("Track001.wav")), erwartet) << name;
    }
}

// A declick covers the same time at every format, the time 32000 bytes last in CD quality, in
// whole frames; CD quality itself stays as it always was, 32000 bytes.
TEST(Editoroperationen, EntknackenUeberdecktInJedemFormatGleichVielZeit) {
    struct Fall {
        WavFormat format;
        std::int64_t bytes; // covered
    };
    const Fall faelle[] = {
        {{8, 11025, 1}, 2000},   // 2000 frames of one byte
        {{16, 44100, 1}, 16000}, // 8000 frames of two bytes
        {{16, 44100, 2}, 32000}, // 8000 frames of four bytes
        {{24, 48000, 2}, 52242}, // 8707 frames (8707.48) of six bytes
    };
    for (const auto& fall : faelle) {
        const auto& f = fall.format;
        SCOPED_TRACE(std::to_string(f.bits) + " Bit " + std::to_string(f.rate) + " Hz " +
                     std::to_string(f.kanaele));
        TestOrdner ordner;
        const auto spur = ordner.Pfad("Track001.wav");
        const std::int64_t rahmen = f.bits / 8 * f.kanaele;
        const std::string original = Muster(rahmen * f.rate * 3);
        const Spurformat format = Format(f, static_cast<std::int64_t>(original.size()));
        EXPECT_EQ(KnackBytes(format), fall.bytes);
        const auto k = static_cast<std::size_t>(fall.bytes);

        // The bytes just before the mark cover as many from it.
        WavRohSchreiben(spur, original, f);
        const auto bei = static_cast<std::size_t>(rahmen * f.rate); // 1000 ms
        ASSERT_EQ(Entknacken(spur, 1000).status, Status::Fertig);
        std::string erwartet = original;
        erwartet.replace(bei, k, original.substr(bei - k, k));
        EXPECT_EQ(Daten(spur), erwartet);
        KanonischerKopfErwartet(spur, f.bits, f.rate, f.kanaele);

        // Twice the covered bytes are enough; a frame less is too small.
        WavRohSchreiben(spur, original.substr(0, 2 * k), f);
        EXPECT_EQ(Entknacken(spur, 10).status, Status::Fertig);
        WavRohSchreiben(spur, original.substr(0, 2 * k - rahmen), f);
        const auto klein = Entknacken(spur, 10);
        EXPECT_EQ(klein.status, Status::ZuKlein);
        EXPECT_EQ(klein.meldung, "Die Datei ist zu klein.");
    }
}

// A time past the end of the track is refused by every operation, however large, naming the
// track's length; nothing is edited at the end instead or at a place the time wrapped around to.
TEST(Editoroperationen, ZeitenHinterDemEndeWerdenAbgelehnt) {
    TestOrdner ordner;
    const auto spur = ordner.Pfad("Track001.wav");
    const auto block = ordner.Pfad("block.wav");
    const std::string original = Muster(176400 * 10 + 4 * 2205); // 10.05 s
    WavRohSchreiben(spur, original);
    WavRohSchreiben(block, Muster(40000));
    const std::string laenge = "Die Zeit liegt hinter dem Ende des Tracks (0:10).";
    for (const std::int64_t spaet :
         {std::int64_t{10051}, std::int64_t{418293516420648}, std::int64_t{92233720368547758},
          std::numeric_limits<std::int64_t>::max()}) {
        SCOPED_TRACE(spaet);
        const std::pair<const char*, Ergebnis> faelle[] = {
            {"speichern", BlockSpeichern(spur, ordner.Pfad("neu.wav"), 0, spaet)},
            {"löschen", BlockLoeschen(spur, 0, spaet)},
            {"löschen ab", BlockLoeschen(spur, spaet, spaet)},
            {"tauschen", BlockTauschen(spur, block, spaet)},
            {"einfügen", DateiEinfuegen(spur, spaet, block)},
            {"Stille", StilleEinfuegen(spur, spaet, 1)},
            {"entknacken", Entknacken(spur, spaet)},
            {"zerlegen", AnMarkenZerlegen(spur, ordner.Wurzel(), {500, spaet})},
        };
        for (const auto& [name, ergebnis] : faelle) {
            EXPECT_EQ(ergebnis.status, Status::Abgelehnt) << name;
            EXPECT_EQ(ergebnis.meldung, laenge) << name;
        }
    }
    // At the very end there is no click left to cover: refused, not done with nothing changed.
    const auto amEnde = Entknacken(spur, 10050);
    EXPECT_EQ(amEnde.status, Status::Abgelehnt);
    EXPECT_EQ(amEnde.meldung, laenge);
    EXPECT_EQ(Daten(spur), original);
    EXPECT_EQ(ordner.Dateien(), (std::vector<std::string>{"Track001.wav", "block.wav"}));
    // The end itself is a time of the track: a block up to it, silence behind the last sample.
    EXPECT_EQ(BlockSpeichern(spur, ordner.Pfad("neu.wav"), 10000, 10050).status, Status::Fertig);
    EXPECT_EQ(Daten(ordner.Pfad("neu.wav")), original.substr(1764000));
    EXPECT_EQ(StilleEinfuegen(spur, 10050, 1).status, Status::Fertig);
    EXPECT_EQ(Daten(spur), original + std::string(176400, '\0'));
}

// The block is saved, made quieter by the level change and put back: exactly where it was
// taken, the rest of the track untouched.
TEST(Editoroperationen, SpeichernNiveauUndTauschenTreffenDieStelle) {
    TestOrdner ordner;
    const auto spur = ordner.Pfad("Track001.wav");
    const auto block = ordner.Pfad("block.wav");
    const auto original = Sinus(44100 * 4, 2, 440.0, 20000);
    WavSchreiben(spur, original);
    ASSERT_EQ(BlockSpeichern(spur, block, 1500, 2750).status, Status::Fertig);
    ASSERT_EQ(NiveauAendern(block, 0.5).status, Status::Fertig);
    const auto leiser = WavSamplesLesen(block);
    ASSERT_EQ(leiser.size(), static_cast<std::size_t>((121275 - 66150) * 2));
    ASSERT_EQ(BlockTauschen(spur, block, 1500).status, Status::Fertig);
    auto erwartet = original;
    std::copy(leiser.begin(), leiser.end(), erwartet.begin() + 66150 * 2);
    EXPECT_EQ(WavSamplesLesen(spur), erwartet);
}

TEST(Editoroperationen, AblehnungenLassenAllesWieEsWar) {
    TestOrdner ordner;
    const auto spur = ordner.Pfad("Track001.wav");
    const auto block = ordner.Pfad("block.wav");
    const std::string original = Muster(176400);
    WavRohSchreiben(spur, original);
    WavRohSchreiben(ordner.Pfad("mono.wav"), Muster(40000), {16, 44100, 1});
    WavRohSchreiben(ordner.Pfad("klein.wav"), Muster(31955));
    WavRohSchreiben(ordner.Pfad("zwoelf.wav"), Muster(40000), {12, 44100, 2});
    const auto zwoelf = ordner.Pfad("zwoelf.wav");
    const auto klein = ordner.Pfad("klein.wav");
    const std::string Format = "Die Datei hat ein nicht unterstütztes Format!";
    struct Fall {
        const char* name;
        Ergebnis ergebnis;
        Status status;
        std::string meldung;
    };
    const Fall faelle[] = {
        {"Löschen ohne Block", BlockLoeschen(spur, 500, 500), Status::Abgelehnt,
         "kein Block zum löschen markiert"},
        {"Löschen rückwärts", BlockLoeschen(spur, 600, 500), Status::Abgelehnt,
         "kein Block zum löschen markiert"},
        {"Löschen hinter dem Ende", BlockLoeschen(spur, 1500, 2000), Status::Abgelehnt,
         "Die Zeit liegt hinter dem Ende des Tracks (0:01)."},
        {"Speichern ohne Block", BlockSpeichern(spur, block, 700, 100), Status::Abgelehnt,
         "Es ist kein Block zum Speichern markiert."},
        {"Tauschen ohne block.wav", BlockTauschen(spur, block, 100), Status::Abgelehnt,
         "Es ist kein Block zum Austauschen markiert."},
        {"Mono in Stereo", DateiEinfuegen(spur, 100, ordner.Pfad("mono.wav")), Status::Abgelehnt,
         "Die Datei kann nicht eingefügt werden,\nweil das Aufnahmeformat beider Tracks nicht "
         "übereinstimmt!"},
        {"Tauschen mit Mono", BlockTauschen(spur, ordner.Pfad("mono.wav"), 100), Status::Abgelehnt,
         "Die Datei kann nicht eingefügt werden,\nweil das Aufnahmeformat beider Tracks nicht "
         "übereinstimmt!"},
        {"Stille 0", StilleEinfuegen(spur, 100, 0), Status::Abgelehnt,
         "Es sind nur Werte zwischen 1 und 32000 Sekunden zulässig!"},
        {"Stille 32001", StilleEinfuegen(spur, 100, 32001), Status::Abgelehnt,
         "Es sind nur Werte zwischen 1 und 32000 Sekunden zulässig!"},
        {"Einfügen in 31999 Bytes", DateiEinfuegen(klein, 10, spur), Status::ZuKlein,
         "Die Datei ist zu klein."},
        {"Stille in 31999 Bytes", StilleEinfuegen(klein, 10, 1), Status::ZuKlein,
         "Die Datei ist zu klein."},
        {"Entknacken zu kurz", Entknacken(klein, 10), Status::ZuKlein, "Die Datei ist zu klein."},
        {"Zerlegen ohne Marken", AnMarkenZerlegen(spur, ordner.Wurzel(), {0, 1000}),
         Status::Abgelehnt, "Es sind keine Marken für das Zerlegen gesetzt!"},
        {"12 Bit speichern", BlockSpeichern(zwoelf, block, 0, 100), Status::NichtUnterstuetzt,
         Format},
        {"12 Bit löschen", BlockLoeschen(zwoelf, 0, 100), Status::NichtUnterstuetzt, Format},
        {"12 Bit einfügen", DateiEinfuegen(zwoelf, 0, zwoelf), Status::NichtUnterstuetzt, Format},
        {"12 Bit Stille", StilleEinfuegen(zwoelf, 0, 1), Status::NichtUnterstuetzt, Format},
        {"12 Bit entknacken", Entknacken(zwoelf, 0), Status::NichtUnterstuetzt, Format},
        {"12 Bit zerlegen", AnMarkenZerlegen(zwoelf, ordner.Wurzel(), {10}),
         Status::NichtUnterstuetzt, Format},
        {"12 Bit einfügen in Stereo", DateiEinfuegen(spur, 0, zwoelf), Status::Abgelehnt,
         "Die Datei kann nicht eingefügt werden,\nweil das Aufnahmeformat beider Tracks nicht "
         "übereinstimmt!"},
    };
    for (const auto& fall : faelle) {
        EXPECT_EQ(fall.ergebnis.status, fall.status) << fall.name;
        EXPECT_EQ(fall.ergebnis.meldung, fall.meldung) << fall.name;
    }
    EXPECT_EQ(Daten(spur), original);
    EXPECT_EQ(ordner.Dateien(),
              (std::vector<std::string>{"Track001.wav", "klein.wav", "mono.wav", "zwoelf.wav"}));
    // Exactly 32000 bytes are enough for an insertion.
    WavRohSchreiben(klein, Muster(31956));
    EXPECT_EQ(StilleEinfuegen(klein, 0, 1).status, Status::Fertig);
}

// While another operation holds the track, every editor operation refuses it and changes
// nothing: not the track, not the folder.
TEST(Editoroperationen, GehalteneSpurWirdAbgelehnt) {
    TestOrdner ordner;
    const auto spur = ordner.Pfad("Track001.wav");
    const auto block = ordner.Pfad("block.wav");
    const std::string original = Muster(176400);
    WavRohSchreiben(spur, original);
    WavRohSchreiben(block, Muster(40000));
    Spursperre sperre(spur);
    ASSERT_TRUE(sperre.Gehalten());
    // The operations run in another thread, as a second operation would.
    const auto faelle = std::async(std::launch::async, [&] {
                            return std::vector<std::pair<const char*, Ergebnis>>{
                                {"speichern", BlockSpeichern(spur, ordner.Pfad("neu.wav"), 0, 100)},
                                {"löschen", BlockLoeschen(spur, 0, 100)},
                                {"tauschen", BlockTauschen(spur, block, 0)},
                                {"einfügen", DateiEinfuegen(spur, 0, block)},
                                {"Stille", StilleEinfuegen(spur, 0, 1)},
                                {"entknacken", Entknacken(spur, 0)},
                                {"zerlegen", AnMarkenZerlegen(spur, ordner.Wurzel(), {500})},
                            };
                        }).get();
    for (const auto& [name, ergebnis] : faelle) {
        EXPECT_EQ(ergebnis.status, Status::Gesperrt) << name;
        EXPECT_EQ(ergebnis.meldung, GesperrtMeldung) << name;
    }
    EXPECT_EQ(Daten(spur), original);
    EXPECT_EQ(ordner.Dateien(), (std::vector<std::string>{"Track001.wav", "block.wav"}));
}

TEST(Editormarken, SortiertOhneDoppelteUndHoechstens128) {
    const Spurformat format{16, 44100, 2, 176400 * 600};
    Markenliste marken;
    struct Schritt {
        std::int64_t ms;
        Markenliste::Ausgang ausgang;
        const char* meldung;
    };
    const Schritt schritte[] = {
        {30000, Markenliste::Ausgang::Gesetzt, "Marke 1 gesetzt!"},
        {10000, Markenliste::Ausgang::Gesetzt, "Marke 2 gesetzt!"},
        {20000, Markenliste::Ausgang::Gesetzt, "Marke 3 gesetzt!"},
        {20000, Markenliste::Ausgang::Ignoriert, ""},
        {0, Markenliste::Ausgang::Abgelehnt,
         "Am Anfang des Tracks kann keine Marke gesetzt werden."},
        {599999, Markenliste::Ausgang::Gesetzt, "Marke 4 gesetzt!"},
        {600000, Markenliste::Ausgang::Abgelehnt, // the end
         "Am Ende des Tracks kann keine Marke gesetzt werden."},
        {700000, Markenliste::Ausgang::Abgelehnt,
         "Am Ende des Tracks kann keine Marke gesetzt werden."},
    };
    for (const auto& s : schritte) {
        auto ergebnis = marken.Setzen(s.ms, format);
        EXPECT_EQ(ergebnis.ausgang, s.ausgang) << s.ms;
        EXPECT_EQ(ergebnis.meldung, s.meldung) << s.ms;
    }
    EXPECT_EQ(marken.Marken(), (std::vector<std::int64_t>{10000, 20000, 30000, 599999}));
    for (std::int64_t ms = 1; marken.Anzahl() < 128; ++ms) {
        EXPECT_EQ(marken.Setzen(ms * 100 + 1, format).ausgang, Markenliste::Ausgang::Gesetzt);
    }
    auto voll = marken.Setzen(599000, format);
    EXPECT_EQ(voll.ausgang, Markenliste::Ausgang::Voll);
    EXPECT_EQ(voll.meldung,
              "Es können höchstens 128 Marken gesetzt werden!\nDiese Marke wurde nicht gesetzt.");
    EXPECT_EQ(marken.Anzahl(), 128u);
    EXPECT_TRUE(std::is_sorted(marken.Marken().begin(), marken.Marken().end()));
}

TEST(Editormarken, ZerlegenLoeschtAeltereTeileAberNieDieSpur) {
    TestOrdner ordner;
    // The track itself bears the name of a part beyond the new ones.
    const auto spur = ordner.Pfad("t0000009.wav");
    const std::string original = Muster(176400 * 2);
    WavRohSchreiben(spur, original);
    DateiSchreiben(ordner.Pfad("t0000005.wav"), "alt");
    auto ergebnis = AnMarkenZerlegen(spur, ordner.Wurzel(), {1000});
    EXPECT_EQ(ergebnis.meldung, "Die Wave-Datei wurde in 2 einzelne Dateien zerlegt!");
    EXPECT_EQ(ordner.Dateien(),
              (std::vector<std::string>{"t0000001.wav", "t0000002.wav", "t0000009.wav"}));
    EXPECT_EQ(Daten(spur), original);
    EXPECT_EQ(Daten(ordner.Pfad("t0000002.wav")), original.substr(176400));
}

} // namespace
} // namespace sonabel
