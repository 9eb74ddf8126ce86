#include "kopf/kopfeditor.h"
#include "tests/fixtures.h"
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
    const Kopfangaben abgelehnt[] = {{999, 16, 2}, {100000, 16, 2}, {44100, 24, 2}, {44100, 16, 3}};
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
    const auto altkopf = AltkopfPfad(laufzeit.OrdnerText());
    EXPECT_EQ(altkopf, laufzeit.OrdnerText() + "altkopf");
    auto angaben = KopfangabenLesen(spur);
    ASSERT_TRUE(angaben);
    EXPECT_EQ(angaben->samplesProSekunde, 44100);
    EXPECT_EQ(angaben->bits, 16);
    EXPECT_EQ(angaben->kanaele, 2);
    ASSERT_EQ(AltkopfSichern(spur, altkopf).status, Kopfstatus::Fertig);
    EXPECT_EQ(DateiLesen(altkopf), vorher.substr(0, 44));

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
    EXPECT_EQ(laufzeit.Dateien(), (std::vector<std::string>{"altkopf"}));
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
