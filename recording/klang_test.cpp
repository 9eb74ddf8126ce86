// Real sound on the private sound server (scripts/klangserver.sh): what is played is recorded
// by the main window's recording, and the real pegelwart measures it at the same time.
#include "media/medien.h"
#include "recording/aufnahme.h"
#include "shell/form1.h"
#include "sitzung/trackliste.h"
#include "tests/fixtures.h"
#include "tests/umgebungswert.h"
#include "wav/wav.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <soxr.h>

// The ALSA plugin leaves allocations behind when unloaded (see media/klang_test.cpp).
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}

using namespace sonabel;
namespace fs = std::filesystem;

namespace {

// Noise without a silent frame, the same on both channels, so that a mono take holds it too.
std::vector<std::int16_t> Rauschen(int frames, unsigned saat) {
    std::vector<std::int16_t> s;
    unsigned x = saat;
    for (int i = 0; i < frames; ++i) {
        x = x * 1103515245U + 12345U;
        auto wert = static_cast<std::int16_t>(static_cast<int>((x >> 16) % 24001) - 12000);
        s.push_back(wert == 0 ? std::int16_t{1} : wert);
        s.push_back(s.back());
    }
    return s;
}

// The left channel of a take as 16-bit values (8-bit scaled up, 24/32-bit their upper bits).
std::vector<int> Links(const std::string& pfad, const WavKopf& k) {
    std::string d = DateiLesen(pfad).substr(44);
    std::size_t breite = static_cast<std::size_t>(k.bitsProSample / 8);
    std::size_t frame = breite * static_cast<std::size_t>(k.kanaele);
    std::vector<int> werte;
    for (std::size_t i = 0; i + frame <= d.size(); i += frame) {
        if (breite == 1) {
            werte.push_back((static_cast<unsigned char>(d[i]) - 128) * 256);
        } else {
            werte.push_back(
                static_cast<std::int16_t>(static_cast<unsigned char>(d[i + breite - 2]) |
                                          static_cast<unsigned char>(d[i + breite - 1]) << 8));
        }
    }
    return werte;
}

// Whether the first 256 frames of `muster` stand in the take, each within `toleranz`.
bool Gefunden(const std::vector<int>& take, const std::vector<std::int16_t>& muster, int toleranz) {
    const std::size_t probe = 256;
    for (std::size_t i = 0; i + probe <= take.size(); ++i) {
        std::size_t k = 0;
        while (k < probe && std::abs(take[i + k] - muster[k * 2]) <= toleranz) {
            ++k;
        }
        if (k == probe) {
            return true;
        }
    }
    return false;
}

std::vector<float> Umrechnen(const std::vector<float>& ein, double von, double nach) {
    std::vector<float> aus(
        static_cast<std::size_t>(std::ceil(static_cast<double>(ein.size()) * nach / von)) + 16);
    std::size_t fertig = 0;
    soxr_error_t fehler = soxr_oneshot(von, nach, 1, ein.data(), ein.size(), nullptr, aus.data(),
                                       aus.size(), &fertig, nullptr, nullptr, nullptr);
    EXPECT_EQ(fehler, nullptr);
    aus.resize(fertig);
    return aus;
}

// Noise limited to 3.5 kHz, the same on both channels: a take at 8 or 11 kHz holds all of it,
// whichever resampler the server uses.
std::vector<std::int16_t> TiefesRauschen(int frames, unsigned saat) {
    std::vector<float> weiss;
    unsigned x = saat;
    for (int i = 0; i < frames * 8000 / 44100 + 1; ++i) {
        x = x * 1103515245U + 12345U;
        weiss.push_back(static_cast<float>(static_cast<int>((x >> 16) % 24001) - 12000));
    }
    auto tief = Umrechnen(weiss, 8000, 44100);
    std::vector<std::int16_t> s;
    for (int i = 0; i < frames; ++i) {
        auto wert = static_cast<std::int16_t>(
            std::lround(std::clamp(tief[static_cast<std::size_t>(i)], -32000.0F, 32000.0F)));
        s.push_back(wert);
        s.push_back(wert);
    }
    return s;
}

// Where a resampled take matches the fixture best: the normalised cross-correlation (1 is the
// same shape) and the take's level against the fixture's at that place.
struct Treffer {
    double korrelation = 0, pegel = 0;
};

// Windows of the fixture, resampled to the take's rate, are sought at every offset and at
// quarter-frame phases, since the server's resampler may delay by a fraction of a frame. Some
// windows are tried so that a period lost by the server hides none of them all.
Treffer Korreliert(const std::vector<int>& take, int rate,
                   const std::vector<std::int16_t>& muster) {
    std::vector<float> links;
    for (std::size_t i = 0; i < muster.size(); i += 2) {
        links.push_back(muster[i]);
    }
    auto fein = Umrechnen(links, 44100, 4.0 * rate);
    const std::size_t fenster = 1024, schritt = 8 * fenster;
    Treffer bester;
    for (std::size_t anfang = 800; anfang + 4 * fenster <= fein.size(); anfang += schritt) {
        for (std::size_t phase = 0; phase < 4; ++phase) {
            std::vector<double> r(fenster);
            double summe = 0;
            for (std::size_t k = 0; k < fenster; ++k) {
                r[k] = fein[anfang + phase + 4 * k];
                summe += r[k];
            }
            double rr = 0;
            for (double& w : r) {
                w -= summe / static_cast<double>(fenster);
                rr += w * w;
            }
            for (std::size_t i = 0; i + fenster <= take.size(); ++i) {
                double t = 0, tt = 0, tr = 0;
                for (std::size_t k = 0; k < fenster; ++k) {
                    double w = take[i + k];
                    t += w;
                    tt += w * w;
                    tr += w * r[k];
                }
                double tVar = tt - t * t / static_cast<double>(fenster);
                if (tVar <= 0) {
                    continue;
                }
                double korrelation = tr / std::sqrt(tVar * rr);
                if (korrelation > bester.korrelation) {
                    bester = {korrelation, std::sqrt(tVar / rr)};
                }
            }
        }
    }
    return bester;
}

struct Klangaufnahme : ::testing::Test {
    TestOrdner ordner;
    std::string spuren = ordner.OrdnerText() + "spuren/";
    std::unique_ptr<Umgebungswert> konfig, heim, laufzeit;
    std::unique_ptr<form1> fenster;
    std::string build;

    void SetUp() override {
        if (!KlangserverLaeuft()) {
            GTEST_SKIP() << KeinKlangserver;
        }
        EchtenKlangEinsetzen();
        ASSERT_EQ(MedienHinweis(), std::nullopt);
        const char* b = std::getenv("SONABEL_BUILD");
        ASSERT_TRUE(b);
        build = std::string(b) + "/";
        konfig = std::make_unique<Umgebungswert>("XDG_CONFIG_HOME", ordner.OrdnerText() + "konfig");
        heim = std::make_unique<Umgebungswert>("HOME", ordner.OrdnerText() + "heim");
        // pegelwart finds the same runtime folder through this variable.
        laufzeit = std::make_unique<Umgebungswert>("XDG_RUNTIME_DIR", ordner.OrdnerText());
        for (const char* o : {"heim", "spuren", "konfig/sonabel"}) {
            fs::create_directories(ordner.Pfad(o));
        }
    }
    void TearDown() override {
        fenster.reset();
        MedienBefehl("close all");
        TestklangEinsetzen();
    }
    void Oeffnen(int modus, int piepser) {
        DateiSchreiben(ordner.Pfad("konfig/sonabel/sonabel.dat"),
                       spuren + " , " + std::to_string(modus) + " , 100 , 0 , " +
                           std::to_string(piepser));
        fenster = std::make_unique<form1>();
        Startvorgaben v = StandardStartvorgaben({});
        v.programmordner = build;
        v.pegelwart = build + "pegelwart";
        v.wartesignalQuelle = build + "warten.sbw";
        ASSERT_TRUE(fenster->Starten(v));
        fenster->show();
    }
    std::string Wav(const std::string& name, const std::vector<std::int16_t>& s) {
        std::string pfad = ordner.Pfad(name).string();
        WavSchreiben(pfad, s);
        return pfad;
    }
    void SpielenUndWarten(const std::string& pfad) {
        ASSERT_EQ(MedienBefehl("play " + PfadImBefehl(pfad) + " wait").fehler, 0);
        MedienBefehl("close " + PfadImBefehl(pfad));
    }
};

} // namespace

// One mode of each bit depth and both channel counts; the paused stretch is left out.
TEST_F(Klangaufnahme, FixtureLandetImNeuenTrackJedesFormats) {
    auto vorne = Rauschen(11025, 1), pause = Rauschen(11025, 2), hinten = Rauschen(11025, 3);
    std::string a = Wav("a.wav", vorne), b = Wav("b.wav", pause), c = Wav("c.wav", hinten);
    // 8 bits exist only at low mono rates, where the server resamples: there the take is
    // known by its correlation with noise that the resampling leaves whole.
    auto vorne8 = TiefesRauschen(22050, 4), pause8 = TiefesRauschen(22050, 5),
         hinten8 = TiefesRauschen(22050, 6);
    std::string a8 = Wav("a8.wav", vorne8), b8 = Wav("b8.wav", pause8), c8 = Wav("c8.wav", hinten8);
    struct Fall {
        int bits, kanaele, rate;
    };
    int track = 1;
    for (Fall f : {Fall{16, 2, 44100}, Fall{16, 1, 44100}, Fall{8, 1, 11025}, Fall{24, 2, 44100},
                   Fall{32, 2, 44100}}) {
        SCOPED_TRACE(f.bits);
        if (f.bits == 8) {
            std::swap(a, a8), std::swap(b, b8), std::swap(c, c8);
        }
        int modus = -1;
        for (int i = 0; i < AnzahlAufnahmemodi; ++i) {
            const auto& m = Aufnahmemodi()[static_cast<std::size_t>(i)];
            if (m.bits == f.bits && m.kanaele == f.kanaele && m.samplesProSekunde == f.rate) {
                modus = i;
            }
        }
        ASSERT_GE(modus, 0);
        Oeffnen(modus, 0);
        fenster->CmdRec->click();
        QTest::qWait(200);
        SpielenUndWarten(a);
        fenster->CmdPause->click();
        ASSERT_FALSE(fenster->Aufnahme().Laeuft());
        SpielenUndWarten(b);
        QTest::qWait(300); // the input hears the tail of the paused sound a little later
        fenster->CmdFortsetzen->click();
        QTest::qWait(100);
        SpielenUndWarten(c);
        QTest::qWait(200);
        fenster->CmdRecstop->click();
        std::string pfad = spuren + TracknameNummer(track++);
        auto kopf = KopfLesen(pfad);
        ASSERT_TRUE(kopf);
        EXPECT_EQ(kopf->bitsProSample, f.bits);
        EXPECT_EQ(kopf->kanaele, f.kanaele);
        EXPECT_EQ(kopf->samplesProSekunde, f.rate);
        EXPECT_EQ(kopf->datenGroesse, static_cast<std::int64_t>(fs::file_size(pfad)) - 44);
        EXPECT_EQ(kopf->datenGroesse % (f.bits / 8 * f.kanaele), 0);
        auto take = Links(pfad, *kopf);
        if (f.bits == 8) {
            std::swap(a, a8), std::swap(b, b8), std::swap(c, c8);
            for (const auto* muster : {&vorne8, &hinten8}) {
                Treffer t = Korreliert(take, f.rate, *muster);
                EXPECT_GT(t.korrelation, 0.95);
                // At the fixture's own level: a server mixdown would lift it by 3 dB (x 1.41).
                EXPECT_NEAR(t.pegel, 1.0, 0.08);
            }
            EXPECT_LT(Korreliert(take, f.rate, pause8).korrelation, 0.5)
                << "Die Pause wurde mit aufgenommen.";
        } else {
            // Mono too: the fixture has equal channels, and their mean is the fixture itself.
            EXPECT_TRUE(Gefunden(take, vorne, 0));
            EXPECT_TRUE(Gefunden(take, hinten, 0));
            EXPECT_FALSE(Gefunden(take, pause, 0)) << "Die Pause wurde mit aufgenommen.";
        }
        EXPECT_EQ(fenster->LblDateiname->text().toStdString(), TracknameNummer(track));
        fenster.reset();
    }
}

// The real pegelwart measures beside the main recording and ends after the run flag is gone.
TEST_F(Klangaufnahme, PegelwartMisstNebenDerAufnahme) {
    std::vector<std::int16_t> spitze;
    for (int i = 0; i < 44100 * 3; ++i) {
        std::int16_t w = i % 4 == 0 ? std::int16_t{16384} : std::int16_t{-2000};
        spitze.push_back(w);
        spitze.push_back(w);
    }
    std::string ton = Wav("spitze.wav", spitze);
    Oeffnen(13, 1);
    std::vector<std::string> gestartet;
    fenster->Aufnahme().versteckterStart = [&](const std::vector<std::string>& argumente) {
        gestartet.push_back(argumente.at(0));
        return true;
    };
    fenster->CmdRec->click();
    ASSERT_EQ(gestartet, std::vector<std::string>{build + "pegelwart"});
    QProcess pegelwart;
    // The ALSA plugin that PortAudio loads leaves allocations behind when it is unloaded; in
    // the sanitizer build the leak check would turn them into pegelwart's exit status.
    QProcessEnvironment umgebung = QProcessEnvironment::systemEnvironment();
    umgebung.insert("ASAN_OPTIONS", "detect_leaks=0");
    pegelwart.setProcessEnvironment(umgebung);
    pegelwart.start(QString::fromStdString(gestartet[0]));
    ASSERT_TRUE(pegelwart.waitForStarted());
    std::string peek = Peekdatei(fenster->Zustand().laufzeitordner);
    MedienBefehl("play " + PfadImBefehl(ton));
    // A measurement of the played peak arrives: 16384 is 50 %.
    EXPECT_TRUE(QTest::qWaitFor([&] { return DateiLesen(peek) == " 50 \r\n"; }, 8000))
        << DateiLesen(peek);
    fenster->Aufnahme().Timer3Tick();
    EXPECT_EQ(fenster->LblPeek->text(), "50 %");
    fenster->CmdRecstop->click();
    // Ends within a cycle (about 1.1 s plus saving) after the run flag is deleted.
    EXPECT_TRUE(pegelwart.waitForFinished(2500));
    EXPECT_EQ(pegelwart.exitCode(), 0) << pegelwart.readAllStandardError().toStdString();
    auto kopf = KopfLesen(spuren + "Track001.wav");
    ASSERT_TRUE(kopf);
    auto take = Links(spuren + "Track001.wav", *kopf);
    EXPECT_EQ(*std::max_element(take.begin(), take.end()), 16384);
}
