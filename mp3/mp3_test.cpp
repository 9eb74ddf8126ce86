#include "mp3/mp3.h"
#include "tests/fixtures.h"
#include "tests/wavmuster.h"
#include "wav/wav.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>

namespace sonabel {
namespace {

namespace fs = std::filesystem;

TEST(Mp3Bitrate, AntwortWieDieEingabeboxSieLiest) {
    struct Fall {
        const char* antwort;
        std::optional<int> kbps;
    };
    const Fall faelle[] = {
        {"3", 128},
        {"6", 320},
        {BitratenVorgabe, 32},
        {" 4", 192},
        {"2.5", 64},
        {"3.5", 192},
        {"6.4", 320},
        {"1x", 32},
        {"0", {}},
        {"7", {}},
        {"-2", {}},
        {"", {}},
        {"abc", {}},
        {"0.5", {}},
        {"6.5", 320},
        {"6.6", {}},
        {"99999999999999999999", {}},
    };
    for (const auto& fall : faelle) {
        EXPECT_EQ(BitrateZurAntwort(fall.antwort), fall.kbps) << '"' << fall.antwort << '"';
    }
}

TEST(Mp3Namen, EndungWirdErsetztOderAngehaengt) {
    EXPECT_EQ(Mp3Name("/a/Track001.wav"), fs::path("/a/Track001.mp3"));
    EXPECT_EQ(Mp3Name("/a/Aufnahme.WAV"), fs::path("/a/Aufnahme.mp3"));
    // A source that is not named .wav never gets its own name as the target.
    EXPECT_EQ(Mp3Name("/a/lied.mp3"), fs::path("/a/lied.mp3.mp3"));
    EXPECT_EQ(WavName("/a/Lied.MP3"), fs::path("/a/Lied.wav"));
    EXPECT_EQ(WavName("/a/lied.wav"), fs::path("/a/lied.wav.wav"));
}

TEST(Mp3Argumente, ArgumentvektorOhneShellUndOhneRohausgabe) {
    EXPECT_EQ(KodierArgumente("/p/lame", 128, "/a/T 1.wav", "/a/T 1.mp3"),
              (std::vector<std::string>{"/p/lame", "-h", "-b", "128", "-m", "j", "-Y", "--quiet",
                                        "/a/T 1.wav", "/a/T 1.mp3"}));
    EXPECT_EQ(DekodierArgumente("lame", "/a/x.mp3", "/a/x.wav"),
              (std::vector<std::string>{"lame", "--decode", "--resample", "44.1", "--quiet", "-p",
                                        "/a/x.mp3", "/a/x.wav"}));
    // A relative name that begins with '-' reaches lame as a path, never as an option.
    auto argumente = KodierArgumente("lame", 32, "-h.wav", "-h.mp3");
    EXPECT_EQ(argumente[8], (fs::current_path() / "-h.wav").string());
    EXPECT_EQ(argumente[9].front(), '/');
}

TEST(Mp3Liste, MarkeZaehlerUndLeereWavDateien) {
    TestOrdner ordner;
    DateiSchreiben(ordner.Pfad("b.mp3"), "x");
    DateiSchreiben(ordner.Pfad("a.MP3"), "x");
    DateiSchreiben(ordner.Pfad("c.mp3"), "x");
    DateiSchreiben(ordner.Pfad(".b.mp3.123.0.tmp"), "x");
    DateiSchreiben(ordner.Pfad(".versteckt.mp3"), "x");
    DateiSchreiben(ordner.Pfad("notiz.txt"), "x");
    WavSchreiben(ordner.Pfad("a.wav"), {1, 2});
    DateiSchreiben(ordner.Pfad("b.wav"), "");
    fs::create_directory(ordner.Pfad("ordner.mp3"));

    auto liste = Mp3ListeLesen(ordner.Wurzel());
    EXPECT_EQ(liste.eintraege,
              (std::vector<std::string>{"a.MP3 * schon konvertiert", "b.mp3", "c.mp3"}));
    EXPECT_EQ(Mp3Infozeile(liste), "3 Dateien. Davon 1 im WAVE-Format.");
    EXPECT_FALSE(fs::exists(ordner.Pfad("b.wav"))); // the empty one is gone
    EXPECT_TRUE(fs::exists(ordner.Pfad("a.wav")));
    EXPECT_EQ(Mp3DateinameAusEintrag(liste.eintraege[0]), "a.MP3");
    EXPECT_EQ(Mp3DateinameAusEintrag(" b.mp3 "), "b.mp3");
    EXPECT_EQ(Mp3DateinameAusEintrag("a * b.mp3 * schon konvertiert"), "a * b.mp3");

    EXPECT_TRUE(Mp3Vorhanden(ordner.Wurzel()));
    for (const char* name : {"a.MP3", "b.mp3", "c.mp3"}) {
        fs::remove(ordner.Pfad(name));
    }
    EXPECT_FALSE(Mp3Vorhanden(ordner.Wurzel()));
    EXPECT_EQ(Mp3Infozeile(Mp3ListeLesen(ordner.Wurzel())), "0 Dateien. Davon 0 im WAVE-Format.");
}

// A coder in the program folder is taken before the one in PATH; one that ends with 0 after
// writing garbage is caught by the check of its output, and nothing is left behind.
TEST(Mp3Lame, ProgrammordnerZuerstUndAusgabeWirdGeprueft) {
    TestOrdner programm;
    TestOrdner ordner;
    EXPECT_EQ(LameProgramm(programm.OrdnerText()), "lame");
    DateiSchreiben(programm.Pfad("lame"), "#!/bin/sh\n");
    EXPECT_EQ(LameProgramm(programm.OrdnerText()), "lame"); // not executable
    DateiSchreiben(programm.Pfad("lame"), "#!/bin/sh\nsleep 0.3\nfor a; do ziel=\"$a\"; done\n"
                                          "printf 'RIFF kaputt' > \"$ziel\"\nexit 0\n");
    fs::permissions(programm.Pfad("lame"), fs::perms::owner_all);
    const std::string lame = LameProgramm(programm.OrdnerText());
    EXPECT_EQ(lame, programm.Pfad("lame").string());

    const auto spur = ordner.Pfad("Track001.wav");
    WavSchreiben(spur, Sinus(4410, 2, 440, 8000));
    DateiSchreiben(ordner.Pfad("Track001.mp3"), "altes mp3");
    int meldungen = 0;
    auto ergebnis = Mp3Kodieren(spur, 128, lame, [&](std::int64_t, std::int64_t) {
        ++meldungen;
        return true;
    });
    EXPECT_EQ(ergebnis.status, Mp3Status::Fehlgeschlagen);
    EXPECT_EQ(ergebnis.meldung, "Die Datei Track001.wav konnte nicht nach MP3 konvertiert werden.");
    EXPECT_GT(meldungen, 0); // the window stayed alive while the coder ran
    EXPECT_EQ(DateiLesen(ordner.Pfad("Track001.mp3")), "altes mp3");

    fs::remove(ordner.Pfad("Track001.mp3"));
    ergebnis = Mp3Dekodieren(ordner.Pfad("Lied.mp3"), lame);
    EXPECT_EQ(ergebnis.meldung, "Die Datei Lied.mp3 wurde nicht gefunden.");
    DateiSchreiben(ordner.Pfad("Lied.mp3"), "x");
    ergebnis = Mp3Dekodieren(ordner.Pfad("Lied.mp3"), lame);
    EXPECT_EQ(ergebnis.status, Mp3Status::Fehlgeschlagen);
    EXPECT_EQ(ergebnis.meldung,
              "Die Datei Lied.mp3 konnte nicht ins WAVE-Format konvertiert werden.");
    EXPECT_EQ(ordner.Dateien(), (std::vector<std::string>{"Lied.mp3", "Track001.wav"}));

    ergebnis = Mp3Kodieren(spur, 128, programm.Pfad("fehlt").string());
    EXPECT_EQ(ergebnis.status, Mp3Status::LameFehlt);
    EXPECT_EQ(ergebnis.meldung, LameFehltMeldung);
    EXPECT_EQ(ordner.Dateien(), (std::vector<std::string>{"Lied.mp3", "Track001.wav"}));
}

bool LameImPfad() {
    return std::system("command -v lame >/dev/null 2>&1") == 0;
}

// Frames of a canonical WAV.
std::int64_t Frames(const fs::path& pfad) {
    auto kopf = KopfLesen(pfad);
    return (static_cast<std::int64_t>(fs::file_size(pfad)) - 44) / kopf->blockAlign;
}

// The real coder, both ways, at every bit rate: the decoded track is a canonical WAV with the
// source's channels and bits and its playing time within the coder's padding (two frames of
// 1152 samples). From 128 kbit/s on the rate is the source's too; below, lame may choose a
// lower rate for a 44,1 kHz stereo source, and the track keeps the MP3's rate.
TEST(Mp3Lame, JedeBitrateHinUndZurueck) {
    if (!LameImPfad()) {
        GTEST_SKIP() << "lame fehlt";
    }
    const WavFormat formate[] = {{16, 44100, 2}, {16, 22050, 1}};
    for (const auto& format : formate) {
        for (int kbps : Mp3Bitraten) {
            SCOPED_TRACE(std::to_string(format.rate) + " Hz, " + std::to_string(kbps) + " kbit/s");
            TestOrdner ordner;
            const auto spur = ordner.Pfad("Track001.wav");
            const int frames = format.rate / 2;
            WavSchreiben(spur, Sinus(frames, format.kanaele, 440, 8000, format.rate), format);
            auto hin = Mp3Kodieren(spur, kbps, "lame");
            ASSERT_EQ(hin.status, Mp3Status::Fertig) << hin.meldung;
            EXPECT_EQ(hin.ziel, ordner.Pfad("Track001.mp3"));
            EXPECT_TRUE(IstMp3MitTon(hin.ziel));
            fs::rename(spur, ordner.Pfad("Quelle.wav"));

            auto zurueck = Mp3Dekodieren(hin.ziel, "lame");
            ASSERT_EQ(zurueck.status, Mp3Status::Fertig) << zurueck.meldung;
            EXPECT_EQ(ordner.Dateien(),
                      (std::vector<std::string>{"Quelle.wav", "Track001.mp3", "Track001.wav"}));
            auto kopf = KopfLesen(spur);
            ASSERT_TRUE(kopf);
            const int rate = kopf->samplesProSekunde;
            KanonischerKopfErwartet(spur, 16, rate, format.kanaele);
            if (kbps >= 128) {
                EXPECT_EQ(rate, format.rate);
            }
            const double sekunden = static_cast<double>(Frames(spur)) / rate;
            EXPECT_NEAR(sekunden, 0.5, 2.0 * 1152 / rate);
        }
    }
}

// An unfinished recording (after a crash) has a data size of 0, or one beyond the file: lame
// would take that field and write an MP3 of silence. The MP3 holds the sound to the end of the
// file, and the track is not touched.
TEST(Mp3Lame, UnfertigeAufnahmeWirdBisZumDateiendeKodiert) {
    if (!LameImPfad()) {
        GTEST_SKIP() << "lame fehlt";
    }
    using namespace muster;
    constexpr int rate = 44100;
    constexpr int frames = rate; // one second, stereo
    std::string pcm16, gleitkomma;
    for (int i = 0; i < frames * 2; ++i) {
        const double wert = 0.3 * std::sin(i * 0.03);
        pcm16 += Le(static_cast<std::uint32_t>(static_cast<std::int16_t>(wert * 32767)), 2);
        float f = static_cast<float>(wert);
        std::uint32_t bits = 0;
        std::memcpy(&bits, &f, 4);
        gleitkomma += Le(bits, 4);
    }
    const std::string liste = Chunk("LIST", "INFOISFT" + Le(4, 4) + "Test");
    struct Fall {
        const char* name;
        std::string bytes;
    };
    const Fall faelle[] = {
        {"16 Bit, Datengroesse 0",
         Riff(Chunk("fmt ", Fmt(2, rate, 16)) + Chunk("data", pcm16, 0u))},
        {"16 Bit, Datengroesse ueber dem Dateiende",
         Riff(Chunk("fmt ", Fmt(2, rate, 16)) + Chunk("data", pcm16, 0xFFFFFF00u))},
        {"Float erweitert mit LIST davor, Datengroesse 0",
         Riff(Chunk("fmt ", FmtErweitert(2, rate, 32, 3)) + liste + Chunk("data", gleitkomma, 0u))},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        TestOrdner ordner;
        const auto spur = ordner.Pfad("Track001.wav");
        DateiSchreiben(spur, fall.bytes);
        auto hin = Mp3Kodieren(spur, 128, "lame");
        ASSERT_EQ(hin.status, Mp3Status::Fertig) << hin.meldung;
        EXPECT_EQ(DateiLesen(spur), fall.bytes);
        EXPECT_EQ(ordner.Dateien(), (std::vector<std::string>{"Track001.mp3", "Track001.wav"}));
        fs::rename(spur, ordner.Pfad("Quelle.wav"));
        auto zurueck = Mp3Dekodieren(hin.ziel, "lame");
        ASSERT_EQ(zurueck.status, Mp3Status::Fertig) << zurueck.meldung;
        const double sekunden = static_cast<double>(Frames(spur)) / rate;
        EXPECT_NEAR(sekunden, 1.0, 2.0 * 1152 / rate);
    }
}

TEST(Mp3Lame, MuellWirdNichtUmgewandelt) {
    if (!LameImPfad()) {
        GTEST_SKIP() << "lame fehlt";
    }
    TestOrdner ordner;
    std::string muell;
    for (int i = 0; i < 4000; ++i) {
        muell += static_cast<char>((i * 7919) % 251);
    }
    DateiSchreiben(ordner.Pfad("kaputt.mp3"), muell);
    auto ergebnis = Mp3Dekodieren(ordner.Pfad("kaputt.mp3"), "lame");
    EXPECT_EQ(ergebnis.status, Mp3Status::Fehlgeschlagen);
    EXPECT_NE(ergebnis.meldung.find("kaputt.mp3"), std::string::npos);
    EXPECT_EQ(ordner.Dateien(), (std::vector<std::string>{"kaputt.mp3"}));

    // A WAV of the same name from before stays as it was.
    WavSchreiben(ordner.Pfad("kaputt.wav"), {1, 2, 3, 4});
    const std::string vorher = DateiLesen(ordner.Pfad("kaputt.wav"));
    EXPECT_EQ(Mp3Dekodieren(ordner.Pfad("kaputt.mp3"), "lame").status, Mp3Status::Fehlgeschlagen);
    EXPECT_EQ(DateiLesen(ordner.Pfad("kaputt.wav")), vorher);

    // lame would encode garbage as raw samples: it is refused before.
    DateiSchreiben(ordner.Pfad("text.wav"), muell);
    ergebnis = Mp3Kodieren(ordner.Pfad("text.wav"), 128, "lame");
    EXPECT_EQ(ergebnis.status, Mp3Status::Fehlgeschlagen);
    EXPECT_EQ(ergebnis.meldung,
              "Die Datei text.wav ist keine WAVE-Datei und wurde nicht nach MP3 konvertiert.");
    EXPECT_EQ(ordner.Dateien(), (std::vector<std::string>{"kaputt.mp3", "kaputt.wav", "text.wav"}));
}

// The disk is "full" after `bytes` for this process and the programs it starts: a write past
// it fails, as on a full disk, instead of ending the writer.
class Dateigrenze {
  public:
    explicit Dateigrenze(rlim_t bytes) {
        alterHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &alt_);
        rlimit neu = alt_;
        neu.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &neu);
    }
    ~Dateigrenze() {
        setrlimit(RLIMIT_FSIZE, &alt_);
        std::signal(SIGXFSZ, alterHandler_);
    }
    Dateigrenze(const Dateigrenze&) = delete;
    Dateigrenze& operator=(const Dateigrenze&) = delete;

  private:
    rlimit alt_{};
    void (*alterHandler_)(int);
};

// lame ends with 0 when the disk fills up under it, and writes the header of the whole decode
// onto what it could write: that result is thrown away as a failed write and the old WAV stays.
TEST(Mp3Lame, AbgeschnitteneDekodierungErsetztDieWavNicht) {
    if (!LameImPfad()) {
        GTEST_SKIP() << "lame fehlt";
    }
    TestOrdner ordner;
    const auto spur = ordner.Pfad("Track001.wav");
    WavSchreiben(spur, Sinus(44100 * 3, 2, 440, 8000));
    auto hin = Mp3Kodieren(spur, 128, "lame");
    ASSERT_EQ(hin.status, Mp3Status::Fertig) << hin.meldung;
    const std::string alt = DateiLesen(spur);
    Mp3Ergebnis zurueck;
    {
        Dateigrenze grenze(200000);
        zurueck = Mp3Dekodieren(hin.ziel, "lame");
    }
    EXPECT_EQ(zurueck.status, Mp3Status::Fehlgeschlagen);
    EXPECT_EQ(zurueck.meldung, "Die Datei Track001.wav konnte nicht gelesen oder geschrieben "
                               "werden.\nEs wurde nichts verändert.");
    EXPECT_EQ(DateiLesen(spur), alt);
    EXPECT_EQ(ordner.Dateien(), (std::vector<std::string>{"Track001.mp3", "Track001.wav"}));
    // With room, the same decode goes through.
    zurueck = Mp3Dekodieren(hin.ziel, "lame");
    EXPECT_EQ(zurueck.status, Mp3Status::Fertig) << zurueck.meldung;
}

} // namespace
} // namespace sonabel
