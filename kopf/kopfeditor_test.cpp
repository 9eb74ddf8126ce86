#include "kopf/kopfeditor.h"
#include "tests/fixtures.h"
#include "tests/wavmuster.h"
#include "wav/spur.h"
#include "wav/wav.h"

#include <gtest/gtest.h>

namespace sonabel {
namespace {

namespace fs = std::filesystem;

TEST(Kopfeditor, FrequenzNurVon1000Bis99999) {
    struct Fall {
        const char* text;
        std::optional<int> frequenz;
    };
    const Fall faelle[] = {{"999", {}},       {"1000", 1000},  {"99999", 99999}, {"100000", {}},
                           {" 22050", 22050}, {"999.5", 1000}, {"99999.5", {}},  {"", {}},
                           {"abc", {}},       {"-44100", {}}};
    for (const auto& fall : faelle) {
        EXPECT_EQ(FrequenzAusText(fall.text), fall.frequenz) << '"' << fall.text << '"';
    }

    TestOrdner ordner;
    const auto spur = ordner.Pfad("t.wav");
    WavSchreiben(spur, Sinus(100, 2, 440, 8000));
    const std::string vorher = DateiLesen(spur);
    const Kopfangaben abgelehnt[] = {
        {999, 16, 2}, {100000, 16, 2}, {44100, 12, 2}, {44100, 64, 2}, {44100, 16, 3}};
    for (const auto& angaben : abgelehnt) {
        auto ergebnis = NeuenKopfSchreiben(spur, angaben);
        EXPECT_EQ(ergebnis.status, Kopfstatus::Unzulaessig) << angaben.samplesProSekunde;
        EXPECT_EQ(DateiLesen(spur), vorher);
    }
    EXPECT_EQ(NeuenKopfSchreiben(spur, {999, 16, 2}).meldung, FrequenzMeldung);
    for (int rate : {1000, 99999}) {
        ASSERT_EQ(NeuenKopfSchreiben(spur, {rate, 8, 1}).status, Kopfstatus::Fertig);
        KanonischerKopfErwartet(spur, 8, rate, 1);
    }
}

// Every bit depth the program records, both ways: read as the header says it (not as 8 or 16),
// and written.
TEST(Kopfeditor, JedeAufgenommeneBittiefe) {
    EXPECT_EQ(KopfBittiefen(), (std::vector<int>{8, 16, 24, 32}));
    TestOrdner ordner;
    const auto spur = ordner.Pfad("t.wav");
    for (const WavFormat format :
         {WavFormat{24, 48000, 2}, WavFormat{32, 96000, 1}, WavFormat{8, 16000, 1}}) {
        WavRohSchreiben(spur, std::string(4800, '\x20'), format);
        const auto angaben = KopfangabenLesen(spur);
        ASSERT_TRUE(angaben);
        EXPECT_EQ(angaben->bits, format.bits);
        EXPECT_EQ(angaben->samplesProSekunde, format.rate);
        EXPECT_EQ(angaben->kanaele, format.kanaele);
        const int andere = format.bits == 32 ? 24 : 32;
        ASSERT_EQ(NeuenKopfSchreiben(spur, {22050, andere, 2}).status, Kopfstatus::Fertig);
        KanonischerKopfErwartet(spur, andere, 22050, 2);
    }
}

// A chunk after the samples stays a chunk: the data size counts the samples only, and every
// byte after the header stays where it was (with an odd number of samples and its pad byte).
TEST(Kopfeditor, ChunkNachDenSamplesBleibtStehen) {
    TestOrdner ordner;
    const auto spur = ordner.Pfad("t.wav");
    const std::string liste =
        std::string("LIST", 4) + std::string("\x0a\0\0\0", 4) + std::string("INFOISFT\2\0", 10);
    for (const std::size_t samples : {std::size_t{1000}, std::size_t{1001}}) {
        const std::string daten =
            std::string(samples, '\x33') + std::string(samples % 2, '\0') + liste;
        DateiSchreiben(spur,
                       WavKopfBytes({8, 8000, 1}, static_cast<std::uint32_t>(samples)) + daten);
        ASSERT_EQ(NeuenKopfSchreiben(spur, {11025, 16, 1}).status, Kopfstatus::Fertig);
        const std::string nachher = DateiLesen(spur);
        EXPECT_EQ(nachher.substr(44), daten);
        const auto kopf = KopfLesen(spur);
        EXPECT_EQ(kopf->datenGroesse, samples);
        EXPECT_EQ(kopf->riffGroesse, nachher.size() - 8);
        EXPECT_EQ(kopf->samplesProSekunde, 11025);
        const auto geoeffnet = SpurOeffnen(spur);
        ASSERT_TRUE(geoeffnet);
        ASSERT_EQ(geoeffnet->danach.size(), 1u);
        EXPECT_EQ(geoeffnet->DatenLaenge(), static_cast<std::int64_t>(samples));
    }
}

// A track whose size fields were wrong: the new header takes them from the length, only the 44
// header bytes change, and the undo gives back every byte as it was.
TEST(Kopfeditor, AnwendenUndVerwerfenByteGenau) {
    TestOrdner ordner;
    TestOrdner laufzeit;
    const auto spur = ordner.Pfad("Track001.wav");
    WavRohSchreiben(spur, std::string(1001, '\x55'), {16, 44100, 2});
    {
        BinaerDatei datei(spur, BinaerDatei::Modus::LesenUndSchreiben);
        const char falsch[4] = {1, 2, 3, 4};
        ASSERT_TRUE(datei.Schreiben(41, falsch, 4));
    }
    const std::string vorher = DateiLesen(spur);
    const auto altkopf = AltkopfPfad(laufzeit.OrdnerText(), spur);
    EXPECT_TRUE(altkopf.starts_with(laufzeit.OrdnerText() + "altkopf-")) << altkopf;
    auto angaben = KopfangabenLesen(spur);
    ASSERT_TRUE(angaben);
    EXPECT_EQ(angaben->samplesProSekunde, 44100);
    EXPECT_EQ(angaben->bits, 16);
    EXPECT_EQ(angaben->kanaele, 2);
    ASSERT_EQ(AltkopfSichern(spur, altkopf).status, Kopfstatus::Fertig);
    EXPECT_EQ(DateiLesen(altkopf).substr(0, 44), vorher.substr(0, 44));

    ASSERT_EQ(NeuenKopfSchreiben(spur, {22050, 16, 1}).status, Kopfstatus::Fertig);
    const std::string nachher = DateiLesen(spur);
    ASSERT_EQ(nachher.size(), vorher.size());
    EXPECT_EQ(nachher.substr(44), vorher.substr(44));
    const auto kopf = WavKopf::Neu(16, 22050, 1, 1001).Bytes();
    EXPECT_EQ(nachher.substr(0, 44), std::string(kopf.data(), 44));
    EXPECT_EQ(Formatbeschreibung(spur), "16Bit 22,05Khz Mono");
    EXPECT_EQ(KopfLesen(spur)->riffGroesse, 1001 + 36);

    ASSERT_EQ(AltkopfZurueckschreiben(spur, altkopf).status, Kopfstatus::Fertig);
    EXPECT_EQ(DateiLesen(spur), vorher);
    EXPECT_EQ(ordner.Dateien(), (std::vector<std::string>{"Track001.wav"}));
    EXPECT_EQ(laufzeit.Dateien(), (std::vector<std::string>{fs::path(altkopf).filename()}));
}

// Two programs, each with the header editor open on a track of its own, share the runtime
// folder: the undo of each gives back its own track's header. A header saved before the track
// changed its length, or saved for another track, is refused and nothing is written.
TEST(Kopfeditor, AlterKopfGehoertZuSeinerSpur) {
    TestOrdner ordner;
    TestOrdner laufzeit;
    const auto a = ordner.Pfad("a.wav");
    const auto b = ordner.Pfad("b.wav");
    WavSchreiben(a, Sinus(1000, 2, 440, 8000));
    WavSchreiben(b, Sinus(3000, 1, 440, 8000), {16, 22050, 1});
    const std::string altA = DateiLesen(a);
    const auto kopfA = AltkopfPfad(laufzeit.OrdnerText(), a);
    const auto kopfB = AltkopfPfad(laufzeit.OrdnerText(), b);
    EXPECT_NE(kopfA, kopfB);
    EXPECT_EQ(AltkopfPfad(laufzeit.OrdnerText(), ordner.Pfad(".") / "a.wav"), kopfA);
    ASSERT_EQ(AltkopfSichern(a, kopfA).status, Kopfstatus::Fertig);
    ASSERT_EQ(AltkopfSichern(b, kopfB).status, Kopfstatus::Fertig);
    ASSERT_EQ(NeuenKopfSchreiben(a, {8000, 8, 1}).status, Kopfstatus::Fertig);
    ASSERT_EQ(NeuenKopfSchreiben(b, {8000, 8, 1}).status, Kopfstatus::Fertig);
    ASSERT_EQ(AltkopfZurueckschreiben(a, kopfA).status, Kopfstatus::Fertig);
    EXPECT_EQ(DateiLesen(a), altA);

    // b.wav's saved header is no header of a.wav.
    ASSERT_EQ(NeuenKopfSchreiben(a, {8000, 8, 1}).status, Kopfstatus::Fertig);
    const std::string neuA = DateiLesen(a);
    auto fremd = AltkopfZurueckschreiben(a, kopfB);
    EXPECT_EQ(fremd.status, Kopfstatus::Veraltet);
    EXPECT_EQ(fremd.meldung, "Die Datei a.wav wurde verändert, seit ihr alter Kopf gesichert "
                             "wurde.\r\nEr passt nicht mehr zu ihr und wird nicht "
                             "zurückgeschrieben.");
    EXPECT_EQ(DateiLesen(a), neuA);

    // An operation between the saving and the undo made b.wav shorter: its old sizes are stale.
    {
        BinaerDatei datei(b, BinaerDatei::Modus::LesenUndSchreiben);
        ASSERT_TRUE(datei.LaengeSetzen(datei.Laenge() - 400));
    }
    ASSERT_EQ(NeuenKopfSchreiben(b, {8000, 8, 1}).status, Kopfstatus::Fertig);
    const std::string kuerzerB = DateiLesen(b);
    EXPECT_EQ(AltkopfZurueckschreiben(b, kopfB).status, Kopfstatus::Veraltet);
    EXPECT_EQ(DateiLesen(b), kuerzerB);
}

// A track with chunks before its samples and an extensible format chunk: the new fields go
// into that chunk and every other byte stays; discarding brings the file back byte for byte.
TEST(Kopfeditor, AnwendenUndVerwerfenMitChunksVorDenSamples) {
    using namespace muster;
    TestOrdner ordner;
    TestOrdner laufzeit;
    const auto spur = ordner.Pfad("Track001.wav");
    const std::string samples = std::string(4000, '\x31');
    const std::string liste = Chunk("LIST", "INFOisft");
    const std::string vorher = Riff(Chunk("fmt ", FmtErweitert(2, 44100, 16, 1)) + liste +
                                    Chunk("data", samples) + Chunk("id3 ", "x"));
    DateiSchreiben(spur, vorher);
    const auto altkopf = AltkopfPfad(laufzeit.OrdnerText(), spur);
    ASSERT_EQ(AltkopfSichern(spur, altkopf).status, Kopfstatus::Fertig);

    ASSERT_EQ(NeuenKopfSchreiben(spur, {22050, 24, 1}).status, Kopfstatus::Fertig);
    EXPECT_EQ(DateiLesen(spur),
              Riff(Chunk("fmt ", Fmt(1, 22050, 24, 0xFFFE) + Le(22, 2) + Le(24, 2) + Le(4, 4) +
                                     FmtErweitert(2, 44100, 16, 1).substr(24)) +
                   liste + Chunk("data", samples) + Chunk("id3 ", "x")));
    auto angaben = KopfangabenLesen(spur);
    ASSERT_TRUE(angaben);
    EXPECT_EQ(angaben->samplesProSekunde, 22050);
    EXPECT_EQ(angaben->bits, 24);
    EXPECT_EQ(angaben->kanaele, 1);

    ASSERT_EQ(AltkopfZurueckschreiben(spur, altkopf).status, Kopfstatus::Fertig);
    EXPECT_EQ(DateiLesen(spur), vorher);
}

TEST(Kopfeditor, FremdeDateienBleibenUnberuehrt) {
    TestOrdner ordner;
    // A WAV with a LIST chunk before its data: a canonical header would turn that chunk
    // into samples.
    const auto liste = ordner.Pfad("liste.wav");
    std::string inhalt = WavKopfBytes({}, 8);
    inhalt.replace(36, 4, "LIST");
    DateiSchreiben(liste, inhalt + std::string(8, '\0'));
    EXPECT_EQ(NeuenKopfSchreiben(liste, {22050, 16, 2}).status, Kopfstatus::NichtUnterstuetzt);
    EXPECT_EQ(DateiLesen(liste), inhalt + std::string(8, '\0'));

    const auto kurz = ordner.Pfad("kurz.wav");
    DateiSchreiben(kurz, "RIFF");
    EXPECT_EQ(AltkopfSichern(kurz, ordner.Pfad("altkopf")).status, Kopfstatus::NichtUnterstuetzt);
    EXPECT_EQ(AltkopfSichern(ordner.Pfad("fehlt.wav"), ordner.Pfad("altkopf")).status,
              Kopfstatus::Dateifehler);
    EXPECT_EQ(AltkopfZurueckschreiben(liste, ordner.Pfad("altkopf")).status,
              Kopfstatus::Dateifehler);
    EXPECT_EQ(DateiLesen(liste), inhalt + std::string(8, '\0'));
}

} // namespace
} // namespace sonabel
