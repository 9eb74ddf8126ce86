/*
 * Checks the files the build puts beside the programs. The help file must hold a short section for
 * every topic of every window's help table, and the start info must be UTF-8 and name the main
 * keys. The two made sounds must have the expected format, length and loudness. Every path comes
 * from SONABEL_BUILD when it is set and not empty, otherwise from the program folder. The wait
 * sound is first decoded by lame into a test folder and only then measured.
 */
#include "core/pfade.h"
#include "fenster/hilfetext.h"
#include "tests/fixtures.h"
#include "wav/spur.h"
#include "wav/wav.h"

#include <QProcess>
#include <QStringDecoder>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

namespace sonabel {
namespace {

namespace fs = std::filesystem;

// The build folder holds the programs, this test among them, and the files shipped beside them.
fs::path Gebaut(const std::string& name) {
    const char* ordner = std::getenv("SONABEL_BUILD");
    return fs::path(ordner && *ordner ? std::string(ordner) + "/" : Programmordner()) / name;
}

// The decoded text is not used; decoding only sets the decoder's error state, which is true after
// any invalid byte sequence.
bool IstUtf8(const std::string& text) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString ergebnis = decoder(QByteArray::fromStdString(text));
    return !decoder.hasError();
}

TEST(Hilfedatei, HatFuerJedesThemaEinenAbschnittMitText) {
    const fs::path pfad = Gebaut("sonabel.hilfe");
    ASSERT_TRUE(fs::exists(pfad)) << pfad;
    const std::string inhalt = DateiLesen(pfad);
    EXPECT_TRUE(IstUtf8(inhalt));

    std::set<std::string> themen;
    for (auto fenster :
         {Hilfefenster::form1, Hilfefenster::Form2, Hilfefenster::MP3Fenster, Hilfefenster::mixer,
          Hilfefenster::FrmKlang, Hilfefenster::Optionen, Hilfefenster::Pausenfilter,
          Hilfefenster::FrmNiveau, Hilfefenster::Balance}) {
        for (const auto& zeile : Hilfethementabelle(fenster)) {
            themen.insert(zeile.thema);
        }
    }
    // The set counts a topic shared by several windows once, so more than 80 distinct topics are
    // required.
    EXPECT_GT(themen.size(), 80u);
    for (const std::string& thema : themen) {
        auto text = HilfetextLesen(pfad.string(), thema);
        ASSERT_TRUE(text);
        // A section's first line is the topic without its first four characters, ended by CRLF.
        const std::string titel = thema.substr(4) + "\r\n";
        ASSERT_TRUE(text->starts_with(titel)) << "Kein Abschnitt für " << thema;
        const std::string rumpf = text->substr(titel.size());
        // The body after that title must have 1 to 8 line ends and no empty line, that is, no CRLF
        // twice in a row.
        const auto zeilen = std::count(rumpf.begin(), rumpf.end(), '\n');
        EXPECT_GE(zeilen, 1) << thema;
        EXPECT_LE(zeilen, 8) << thema;
        EXPECT_EQ(rumpf.find("\r\n\r\n"), std::string::npos) << "Leerzeile in " << thema;
    }
}

TEST(Startinfodatei, IstUtf8UndNenntDieWichtigstenTasten) {
    auto text = StartinfoLesen(Gebaut("Sb2011.sti").string());
    ASSERT_TRUE(text);
    EXPECT_TRUE(IstUtf8(*text));
    for (const char* taste :
         {"Alt+A", "Alt+H", "Tab", "Enter", "Leertaste", "F9", "F12", "Entf", "Escape"}) {
        EXPECT_NE(text->find(taste), std::string::npos) << taste;
    }
}

// Largest absolute sample and the share of samples at full scale.
int Spitze(const std::vector<std::int16_t>& samples) {
    int spitze = 0;
    for (std::int16_t s : samples) {
        // The sample is widened to int before abs, so -32768 gives 32768 instead of overflowing
        // int16.
        spitze = std::max(spitze, std::abs(static_cast<int>(s)));
    }
    return spitze;
}

TEST(Klaenge, WartesignalIstEinRuhigesMp3) {
    const fs::path mp3 = Gebaut("warten.sbw");
    ASSERT_TRUE(fs::exists(mp3)) << mp3;
    const std::string anfang = DateiLesen(mp3).substr(0, 3);
    const bool id3 = anfang == "ID3";
    // Without an ID3 tag, the file must start directly with a frame, whose sync is 0xFF followed
    // by a byte with its top three bits set.
    const bool rahmen = static_cast<unsigned char>(anfang[0]) == 0xff &&
                        (static_cast<unsigned char>(anfang[1]) & 0xe0) == 0xe0;
    EXPECT_TRUE(id3 || rahmen);

    TestOrdner ordner;
    const fs::path wav = ordner.Pfad("warten.wav");
    QProcess lame;
    lame.start(SONABEL_LAME, {"--decode", "--quiet", QString::fromStdString(mp3.string()),
                              QString::fromStdString(wav.string())});
    ASSERT_TRUE(lame.waitForFinished(60000));
    ASSERT_TRUE(KanonischesPcm16(SpurOeffnen(wav)));
    auto kopf = KopfLesen(wav);
    ASSERT_TRUE(kopf);
    const auto samples = WavSamplesLesen(wav);
    // Seconds are the sample count divided by channels and by rate; for example, 1058400 mono
    // samples at 44100 give 24 seconds.
    const double sekunden =
        static_cast<double>(samples.size()) / kopf->kanaele / kopf->samplesProSekunde;
    EXPECT_GE(sekunden, 20.0);
    EXPECT_LE(sekunden, 30.0);
    // Audible, but well below full scale: it plays under the user's work.
    const int spitze = Spitze(samples);
    EXPECT_GT(spitze, 3000);
    EXPECT_LT(spitze, 20000);
}

TEST(Klaenge, DoppeltonIstEinKurzesKanonisches16BitWav) {
    const fs::path wav = Gebaut("doppel.wav");
    ASSERT_TRUE(KanonischesPcm16(SpurOeffnen(wav))) << wav;
    auto kopf = KopfLesen(wav);
    ASSERT_TRUE(kopf);
    EXPECT_EQ(kopf->samplesProSekunde, 44100);
    EXPECT_EQ(kopf->kanaele, 2);
    EXPECT_EQ(kopf->bitsProSample, 16);
    // A canonical header is 44 bytes, so the file must hold nothing but header and data.
    EXPECT_EQ(static_cast<std::uintmax_t>(kopf->datenGroesse) + 44, fs::file_size(wav));
    const auto samples = WavSamplesLesen(wav);
    const double sekunden = static_cast<double>(samples.size()) / 2 / 44100;
    EXPECT_GT(sekunden, 0.1);
    EXPECT_LT(sekunden, 1.0);
    const int spitze = Spitze(samples);
    EXPECT_GT(spitze, 3000);
    EXPECT_LT(spitze, 20000);
    // It starts and ends softly, without a click.
    EXPECT_LT(std::abs(samples.front()), 100);
    EXPECT_LT(std::abs(samples.back()), 100);
}

} // namespace
} // namespace sonabel
