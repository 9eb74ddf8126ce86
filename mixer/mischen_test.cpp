#include "mixer/mischen.h"

#include "tests/fixtures.h"
#include "tests/jede_bittiefe.h"
#include "wav/wav.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace sonabel {
namespace {

namespace fs = std::filesystem;
using Werte = std::vector<std::int16_t>;

Werte Gleich(std::size_t anzahl, std::int16_t wert) {
    return Werte(anzahl, wert);
}

// Values that tell their place: j % 20000, small enough that sums never clip.
Werte Zaehler(std::size_t anzahl) {
    Werte werte(anzahl);
    for (std::size_t j = 0; j < anzahl; ++j) {
        werte[j] = static_cast<std::int16_t>(j % 20000);
    }
    return werte;
}

struct Mischung {
    TestOrdner ordner;
    Mischauftrag auftrag;

    Mischung(const Werte& eins, const Werte& zwei, int verzoegerungEins, int verzoegerungZwei,
             int absenkung = KeineAbsenkung, WavFormat format = {}) {
        auftrag.erste = ordner.Pfad("Track001.wav");
        auftrag.zweite = ordner.Pfad("Track002.wav");
        WavSchreiben(auftrag.erste, eins, format);
        WavSchreiben(auftrag.zweite, zwei, format);
        auftrag.verzoegerungEins = verzoegerungEins;
        auftrag.verzoegerungZwei = verzoegerungZwei;
        auftrag.absenkung = absenkung;
    }
    Werte Mischen() {
        auto ergebnis = ZweiTracksMischen(auftrag, ordner.Wurzel());
        EXPECT_EQ(ergebnis.status, Status::Fertig) << ergebnis.meldung;
        return WavSamplesLesen(ordner.Pfad("gemischt.wav"));
    }
};

// The result carries the second track's format fields and size fields from its own length.
void KopfErwartet(const fs::path& ergebnis, const WavFormat& format) {
    auto kopf = KopfLesen(ergebnis);
    ASSERT_TRUE(kopf);
    EXPECT_EQ(kopf->samplesProSekunde, format.rate);
    EXPECT_EQ(kopf->kanaele, format.kanaele);
    EXPECT_EQ(kopf->bitsProSample, 16);
    const auto laenge = static_cast<std::int64_t>(fs::file_size(ergebnis));
    EXPECT_EQ(kopf->riffGroesse, laenge - 8);
    EXPECT_EQ(kopf->datenGroesse, laenge - 44);
}

// ---- Lists -------------------------------------------------------------------------------------

TEST(Mischen, ListenDesMixers) {
    EXPECT_EQ(VerzoegerungenEins().size(), 36u);
    EXPECT_EQ(VerzoegerungenZwei().size(), 40u);
    EXPECT_EQ(VerzoegerungenEins()[5], 500);
    EXPECT_EQ(VerzoegerungenEins()[6], 1000);
    EXPECT_EQ(VerzoegerungenZwei()[9], 900);
    EXPECT_EQ(VerzoegerungenZwei().back(), 30000);
    EXPECT_STREQ(Absenkungen()[0], "0 %");
    EXPECT_STREQ(Absenkungen()[9], "90 %");
    EXPECT_STREQ(Absenkungen()[KeineAbsenkung], "Keine Absenkung");
    EXPECT_FLOAT_EQ(Absenkungspegel(3), 0.3f);
    EXPECT_EQ(Absenkungspegel(KeineAbsenkung), 1.0f);
}

// ---- Start delays --------------------------------------------------------------------------

// The main track plays alone for the delay difference: floor(ms x rate / 1000) whole frames
// at every rate. The main track counts its values; the other one is all ones, so the sum starts
// where the head ends, and the result ends with the other one's last value (the sum of both
// last values when they start together).
TEST(Mischen, StartverzoegerungInGanzenRahmen) {
    struct Fall {
        int eins, zwei;
        WavFormat format;
        std::size_t kopfwerte;
    };
    const Fall faelle[] = {
        {0, 1000, {}, 88200},
        {5000, 300, {}, 414540},          // 4700 ms, 207270 frames; the second one leads
        {0, 1999, {}, 176310},            // 88155.9 frames
        {0, 2000, {}, 176400},            // 2 s
        {100, 0, {16, 22050, 1}, 2205},   //
        {0, 1000, {16, 48000, 2}, 96000}, // not 0.229 s
        {0, 1000, {16, 11025, 1}, 11025},
        {0, 123, {}, 10848},        // 5424.3 frames
        {0, 1, {}, 88},             // 44.1 frames
        {0, 1, {16, 22050, 1}, 22}, // 22.05 frames
        {700, 700, {}, 0},          // equal: no main track
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(std::to_string(fall.eins) + " / " + std::to_string(fall.zwei) + " bei " +
                     std::to_string(fall.format.rate));
        const bool ersteFuehrt = fall.eins <= fall.zwei;
        const Werte zaehler = Zaehler(450000);
        const Werte einsen = Gleich(450000, 1);
        Mischung mischung(ersteFuehrt ? zaehler : einsen, ersteFuehrt ? einsen : zaehler, fall.eins,
                          fall.zwei, KeineAbsenkung, fall.format);
        const Werte aus = mischung.Mischen();
        ASSERT_EQ(aus.size(), fall.kopfwerte + 450000);
        for (std::size_t j = 0; j < fall.kopfwerte; ++j) {
            ASSERT_EQ(aus[j], zaehler[j]) << j;
        }
        for (std::size_t j = 0; j < 1000; ++j) {
            ASSERT_EQ(aus[fall.kopfwerte + j], zaehler[fall.kopfwerte + j] + 1) << j;
        }
        EXPECT_EQ(aus.back(), fall.kopfwerte > 0 ? 1 : zaehler.back() + 1);
        KopfErwartet(mischung.ordner.Pfad("gemischt.wav"), fall.format);
    }
}

// A start delay that was an odd number of 50-byte blocks in stereo once moved the later track
// into the other channel: two tracks heard only on the left mix into a track heard only there.
TEST(Mischen, KeinSampleWechseltDenKanal) {
    Werte links = Zaehler(2 * 50000);
    for (std::size_t j = 1; j < links.size(); j += 2) {
        links[j] = 0;
    }
    for (const auto& [eins, zwei] : {std::pair{0, 123}, std::pair{123, 0}, std::pair{0, 1}}) {
        SCOPED_TRACE(std::to_string(eins) + " / " + std::to_string(zwei));
        Mischung mischung(links, links, eins, zwei);
        const Werte aus = mischung.Mischen();
        ASSERT_GT(aus.size(), links.size());
        for (std::size_t j = 1; j < aus.size(); j += 2) {
            ASSERT_EQ(aus[j], 0) << j;
        }
    }
}

// ---- Lowering ------------------------------------------------------------------------------

// The first track (1000) leads by 100 ms (8820 values) and is lowered while the second (2000)
// plays, for five passes of 32001 values; then the second has ended and the factor climbs back
// by one step per pass over the first track's last five passes.
TEST(Mischen, AbsenkungFaelltUndSteigtProDurchgang) {
    struct Fall {
        int absenkung;
        std::array<int, 10> werte; // of each pass
    };
    const Fall faelle[] = {
        {5, {2800, 2700, 2600, 2500, 2500, 600, 700, 800, 900, 1000}},
        {1, {2960, 2940, 2920, 2900, 2880, 900, 920, 940, 960, 980}},
        {9, {2900, 2900, 2900, 2900, 2900, 1000, 1000, 1000, 1000, 1000}},
        {KeineAbsenkung, {3000, 3000, 3000, 3000, 3000, 1000, 1000, 1000, 1000, 1000}},
        // "0 %" fades the main track to silence in steps of a fifth.
        {0, {2600, 2400, 2200, 2000, 2000, 200, 400, 600, 800, 1000}},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(Absenkungen()[fall.absenkung]);
        Mischung mischung(Gleich(8820 + 10 * 32001, 1000), Gleich(5 * 32001, 2000), 0, 100,
                          fall.absenkung);
        const Werte aus = mischung.Mischen();
        ASSERT_EQ(aus.size(), 8820u + 10 * 32001);
        for (std::size_t j = 0; j < 8820; ++j) {
            ASSERT_EQ(aus[j], 1000) << j;
        }
        for (std::size_t durchgang = 0; durchgang < 10; ++durchgang) {
            const std::size_t anfang = 8820 + durchgang * 32001;
            for (std::size_t j = anfang; j < anfang + 32001; ++j) {
                ASSERT_EQ(aus[j], fall.werte[durchgang]) << "Durchgang " << durchgang + 1;
            }
        }
    }
}

TEST(Mischen, GleicheVerzoegerungSenktNichtsAb) {
    for (int absenkung : {0, 5, KeineAbsenkung}) {
        Mischung mischung(Gleich(40000, 1000), Gleich(40000, 2000), 300, 300, absenkung);
        const Werte aus = mischung.Mischen();
        EXPECT_EQ(aus[0], 3000);
        EXPECT_EQ(aus[32000], 3000);
    }
}

// ---- Clipping and the end --------------------------------------------------------------------

Werte Verbinden(std::initializer_list<Werte> teile) {
    Werte alle;
    for (const auto& teil : teile) {
        alle.insert(alle.end(), teil.begin(), teil.end());
    }
    return alle;
}

// A sum of magnitude 32767 or more is not written: the first track's value stays as read,
// unlowered, or 0 once the first track has ended. The first leads by 100 ms and is lowered to
// 0.8 in the first pass, then ends; the second goes on alone for a pass, and its last ten
// values follow as they are.
TEST(Mischen, ZuLauteSummeBehaeltDenWertDerErstenSpur) {
    const Werte eins = {20000, 20000, -20000, 30000, 10000, 1};
    const Werte zwei = {16766, 16767, -16767, 9000, 24766, 32767};
    const Werte erwartet = {32766, 20000, -20000, 30000, 32766, 1};
    Werte zweite = Verbinden({zwei, Gleich(32001 - zwei.size(), 7), {32767, -32768, 5}});
    zweite.resize(64002, 0);
    zweite.insert(zweite.end(), {32767, -32768, 4, 4, 4, 4, 4, 4, 4, 4});
    Mischung mischung(Verbinden({Gleich(8820, 0), eins}), zweite, 0, 100, 5);
    const Werte aus = mischung.Mischen();
    ASSERT_EQ(aus.size(), 8820u + 64002 + 10);
    for (std::size_t i = 0; i < erwartet.size(); ++i) {
        EXPECT_EQ(aus[8820 + i], erwartet[i]) << i;
    }
    EXPECT_EQ(aus[8820 + 6], 7);
    EXPECT_EQ(aus[8820 + 32001], 0);
    EXPECT_EQ(aus[8820 + 32002], 0);
    EXPECT_EQ(aus[8820 + 32003], 5);
    EXPECT_EQ(aus[8820 + 64002], 32767);
    EXPECT_EQ(aus[8820 + 64003], -32768);
    EXPECT_EQ(aus.back(), 4);
}

// The result holds every sample of both tracks and ends with the later of the two: where one
// has ended, the other goes on alone, and its last 32000 bytes or fewer follow as they are. No
// lowering without a main track; where the main track ends before the other begins, silence.
TEST(Mischen, ErgebnisEndetMitDerSpaeterEndendenSpur) {
    struct Fall {
        std::size_t eins, zwei;
        int verzoegerungEins, verzoegerungZwei;
        std::initializer_list<std::pair<std::size_t, std::int16_t>> erwartet; // (count, value)
    };
    const Fall faelle[] = {
        {40000, 40000, 0, 0, {{40000, 300}}},
        {100000, 40000, 0, 0, {{40000, 300}, {60000, 100}}},
        {40000, 100000, 0, 0, {{40000, 300}, {60000, 200}}},
        {10, 20, 0, 0, {{10, 300}, {10, 200}}},
        {64002, 64002, 0, 0, {{64002, 300}}},
        {32001 + 5, 32001 + 9, 0, 0, {{32006, 300}, {4, 200}}},
        // The first track ends long before the second begins 1 s later.
        {1000, 500, 0, 1000, {{1000, 100}, {87200, 0}, {500, 200}}},
        // The first begins 1 s later and ends last.
        {40000, 500, 1000, 0, {{500, 200}, {87700, 0}, {40000, 100}}},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(std::to_string(fall.eins) + " / " + std::to_string(fall.zwei));
        Mischung mischung(Gleich(fall.eins, 100), Gleich(fall.zwei, 200), fall.verzoegerungEins,
                          fall.verzoegerungZwei, 5);
        Werte erwartet;
        for (const auto& [anzahl, wert] : fall.erwartet) {
            erwartet.insert(erwartet.end(), anzahl, wert);
        }
        EXPECT_EQ(mischung.Mischen(), erwartet);
        KopfErwartet(mischung.ordner.Pfad("gemischt.wav"), {});
    }
}

// ---- Checks before mixing ----------------------------------------------------------------------

// A LIST chunk after the samples is no sound: the mix of tracks that have one is that of the same
// tracks without, followed by the second track's chunk (its head leads the result), with sizes
// that say so.
TEST(Mischen, ListChunkNachDenSamplesIstKeinKlang) {
    const std::string listeEins =
        std::string("LIST") + std::string("\x0b\0\0\0", 4) + "INFOISFTab" + std::string("c\0", 2);
    const std::string listeZwei = std::string("LIST\x0c\0\0\0", 8) + "INFOISFTxyzw";
    const std::pair<int, int> verzoegerungen[] = {{0, 0}, {0, 500}, {2000, 0}};
    for (const auto& [eins, zwei] : verzoegerungen) {
        SCOPED_TRACE(std::to_string(eins) + " " + std::to_string(zwei));
        Mischung ohne(Zaehler(90001), Gleich(70001, 3), eins, zwei, 5);
        ohne.Mischen();
        Mischung mit(Zaehler(90001), Gleich(70001, 3), eins, zwei, 5);
        DateiSchreiben(mit.auftrag.erste, DateiLesen(mit.auftrag.erste) + listeEins);
        DateiSchreiben(mit.auftrag.zweite, DateiLesen(mit.auftrag.zweite) + listeZwei);
        mit.Mischen();

        std::string erwartet = DateiLesen(ohne.ordner.Pfad("gemischt.wav")) + listeZwei;
        const auto riff = static_cast<std::uint32_t>(erwartet.size() - 8);
        for (int i = 0; i < 4; ++i) {
            erwartet[static_cast<std::size_t>(4 + i)] = static_cast<char>((riff >> (8 * i)) & 0xff);
        }
        EXPECT_EQ(DateiLesen(mit.ordner.Pfad("gemischt.wav")), erwartet);
    }
}

TEST(Mischen, PruefungenVorDemMischen) {
    TestOrdner ordner;
    WavSchreiben(ordner.Pfad("a.wav"), {1, 2, 3, 4});
    WavSchreiben(ordner.Pfad("b.wav"), {1, 2, 3, 4});
    WavSchreiben(ordner.Pfad("halb.wav"), {1, 2, 3, 4}, WavFormat{16, 22050, 2});
    // 44 kHz both, in whole kilohertz.
    WavSchreiben(ordner.Pfad("glatt.wav"), {1, 2, 3, 4}, WavFormat{16, 44000, 2});
    WavSchreiben(ordner.Pfad("mono.wav"), {1, 2, 3, 4}, WavFormat{16, 44100, 1});
    WavSchreiben(ordner.Pfad("Gemischt.WAV"), {1, 2, 3, 4});
    WavRohSchreiben(ordner.Pfad("acht.wav"), std::string(100, 'x'), WavFormat{8, 44100, 2});
    // 32-bit integers and 32-bit float: the same numbers in the header but for the coding.
    WavRohSchreiben(ordner.Pfad("ganz.wav"), std::string(800, '\0'), WavFormat{32, 44100, 2});
    std::string gleitkomma = WavKopfBytes(WavFormat{32, 44100, 2}, 800) + std::string(800, '\0');
    gleitkomma[20] = 3;
    DateiSchreiben(ordner.Pfad("float.wav"), gleitkomma);
    std::string mulaw = WavKopfBytes(WavFormat{8, 44100, 2}, 100) + std::string(100, 'x');
    mulaw[20] = 7;
    DateiSchreiben(ordner.Pfad("mulaw.wav"), mulaw);
    WavRohSchreiben(ordner.Pfad("sechs.wav"), std::string(1200, 'x'), WavFormat{16, 44100, 6});
    DateiSchreiben(ordner.Pfad("text.wav"), "kein WAV");
    const auto vorher = ordner.Dateien();
    const std::string format = "Die Datei hat ein nicht unterstütztes Format!";
    const std::pair<std::pair<const char*, const char*>, std::string> faelle[] = {
        {{"a.wav", ""}, ZweiterTrackFehlt},
        {{"a.wav", "Gemischt.WAV"}, MischdateiGewaehlt},
        {{"Gemischt.WAV", "a.wav"}, MischdateiGewaehlt},
        {{"a.wav", "halb.wav"}, FormateUngleich},
        {{"a.wav", "glatt.wav"}, FormateUngleich},
        {{"mono.wav", "b.wav"}, FormateUngleich},
        {{"acht.wav", "b.wav"}, FormateUngleich},
        {{"ganz.wav", "float.wav"}, FormateUngleich},
        {{"float.wav", "ganz.wav"}, FormateUngleich},
        {{"a.wav", "mulaw.wav"},
         "Die Datei ist im Format μ-law gespeichert. Sonabel bearbeitet nur PCM- und "
         "Gleitkomma-WAVs."},
        {{"sechs.wav", "a.wav"},
         "Die Datei hat 6 Kanäle. Sonabel bearbeitet nur Mono- und Stereo-WAVs."},
        {{"a.wav", "text.wav"}, format},
    };
    for (const auto& [namen, meldung] : faelle) {
        Mischauftrag auftrag;
        auftrag.erste = ordner.Pfad(namen.first);
        if (*namen.second) {
            auftrag.zweite = ordner.Pfad(namen.second);
        }
        auftrag.verzoegerungZwei = 1000;
        const auto geprueft = MischenPruefen(auftrag);
        ASSERT_TRUE(geprueft) << namen.first << " " << namen.second;
        EXPECT_EQ(geprueft->meldung, meldung);
        auto ergebnis = ZweiTracksMischen(auftrag, ordner.Wurzel());
        EXPECT_NE(ergebnis.status, Status::Fertig) << namen.first << " " << namen.second;
        EXPECT_EQ(ergebnis.meldung, meldung) << namen.first << " " << namen.second;
    }
    EXPECT_EQ(ordner.Dateien(), vorher);
    EXPECT_EQ(std::string(MischdateiGewaehlt),
              "Die Audiodatei gemischt.wav kann nicht zum Mischen verwendet werden!\n"
              "Bitte umbenennen und den vorgang wiederholen!");
}

TEST(Mischen, MischdateiWirdNurAngelegtWennSieFehlt) {
    TestOrdner ordner;
    WavSchreiben(ordner.Pfad("doppel.wav"), {1, 2, 3, 4});
    EXPECT_TRUE(MischdateiAnlegen(ordner.Wurzel(), ordner.Pfad("doppel.wav")));
    EXPECT_EQ(DateiLesen(ordner.Pfad("gemischt.wav")), DateiLesen(ordner.Pfad("doppel.wav")));
    DateiSchreiben(ordner.Pfad("gemischt.wav"), "eigene Mischung");
    EXPECT_TRUE(MischdateiAnlegen(ordner.Wurzel(), ordner.Pfad("doppel.wav")));
    EXPECT_EQ(DateiLesen(ordner.Pfad("gemischt.wav")), "eigene Mischung");
    fs::remove(ordner.Pfad("gemischt.wav"));
    EXPECT_FALSE(MischdateiAnlegen(ordner.Wurzel(), ordner.Pfad("fehlt.wav")));
    EXPECT_EQ(ordner.Dateien(), (std::vector<std::string>{"doppel.wav"}));
}

// ---- The run with its busy display ------------------------------------------------------------

TEST(Mischen, AblaufMitBusyanzeige) {
    Mischung mischung(Gleich(100, 1), Gleich(100, 2), 0, 0);
    std::vector<std::string> ablauf;
    Mischanzeige anzeige;
    anzeige.melden = [&](const std::string& text) { ablauf.push_back("melden " + text); };
    anzeige.auswahlVerbergen = [&] { ablauf.push_back("verbergen"); };
    anzeige.auswahlZeigen = [&] { ablauf.push_back("zeigen"); };
    anzeige.wartesignalStarten = [&] { ablauf.push_back("warten"); };
    anzeige.wartesignalStoppen = [&] { ablauf.push_back("ruhe"); };
    anzeige.abspielen = [&](const fs::path& pfad) {
        ablauf.push_back("spielen " + pfad.filename().string());
    };
    int bloecke = 0;
    anzeige.fortschritt = [&](std::int64_t, std::int64_t) {
        // The choice is hidden while the tracks are mixed.
        EXPECT_EQ(ablauf.back(), "warten");
        ++bloecke;
        return true;
    };
    EXPECT_TRUE(anzeige.Mischen(mischung.auftrag, mischung.ordner.Wurzel()));
    EXPECT_EQ(ablauf, (std::vector<std::string>{"verbergen", "warten", "ruhe", "zeigen",
                                                "spielen gemischt.wav"}));
    EXPECT_GT(bloecke, 0);

    ablauf.clear();
    mischung.auftrag.zweite.clear();
    EXPECT_FALSE(anzeige.Mischen(mischung.auftrag, mischung.ordner.Wurzel()));
    EXPECT_EQ(ablauf, (std::vector<std::string>{std::string("melden ") + ZweiterTrackFehlt}));
}

// ---- Every bit depth ----------------------------------------------------------------------

// The mix in values: the main track alone for the difference of the delays, then both summed in
// passes of 32001, the main track lowered by a factor that moves one step per pass (rounded to
// the coding's step at integer codings), a sum that would reach the largest step of an integer
// coding keeping the first track's value, float summed as it is; the last 16000 values or fewer
// of the track that ends last as they are.
std::vector<double> Mischmodell(const std::vector<double>& eins, const std::vector<double>& zwei,
                                const Mischauftrag& auftrag, const bittiefe::Kodierung& kodierung) {
    const int ersteHaupt = auftrag.verzoegerungEins < auftrag.verzoegerungZwei;
    const int zweiteHaupt = auftrag.verzoegerungZwei < auftrag.verzoegerungEins;
    const auto kopf = static_cast<std::size_t>(
        std::abs(auftrag.verzoegerungEins - auftrag.verzoegerungZwei) * 44100 / 1000 * 2);
    auto wert = [](const std::vector<double>& w, std::size_t j) {
        return j < w.size() ? w[j] : 0.0;
    };
    std::vector<double> aus;
    for (std::size_t j = 0; j < kopf; ++j) {
        aus.push_back(wert(ersteHaupt ? eins : zwei, j));
    }
    const std::size_t ab[2] = {ersteHaupt ? kopf : 0, zweiteHaupt ? kopf : 0};
    const std::size_t laenge[2] = {eins.size() > ab[0] ? eins.size() - ab[0] : 0,
                                   zwei.size() > ab[1] ? zwei.size() - ab[1] : 0};
    const std::size_t gesamt = std::max(laenge[0], laenge[1]);
    const float pegel = Absenkungspegel(auftrag.absenkung);
    const float schritt = Absenkungsschritt(pegel);
    float faktor = 1.0f - schritt;
    const double stufen = kodierung.Stufen();
    auto gesenkt = [&](double w, bool haupt) {
        const double v = haupt ? w * faktor : w;
        return kodierung.gleitkomma ? v : std::nearbyint(v * stufen) / stufen;
    };
    std::size_t erledigt = 0;
    while (erledigt < gesamt) {
        const bool fertig = laenge[0] <= erledigt || laenge[1] <= erledigt;
        if (fertig && gesamt - erledigt <= 16000) {
            break;
        }
        faktor = fertig ? std::min(faktor + schritt, 1.0f) : std::max(faktor - schritt, pegel);
        for (std::size_t j = erledigt; j < std::min(erledigt + 32001, gesamt); ++j) {
            const double a = j < laenge[0] ? eins[ab[0] + j] : 0.0;
            const double b = j < laenge[1] ? zwei[ab[1] + j] : 0.0;
            const double s = gesenkt(a, ersteHaupt) + gesenkt(b, zweiteHaupt);
            aus.push_back(kodierung.gleitkomma || std::fabs(s) * stufen < stufen - 1 ? s : a);
        }
        erledigt = std::min(erledigt + 32001, gesamt);
    }
    const int rest = laenge[0] > erledigt ? 0 : 1;
    for (std::size_t j = erledigt; j < gesamt; ++j) {
        aus.push_back(wert(rest == 0 ? eins : zwei, ab[rest] + j));
    }
    return aus;
}

// Two sounds of different lengths mixed at every coding, the main track first, second or none:
// the rule at the tracks' own full scale, written in their coding with the second track's chunk
// after the samples. Each track is more than a mebibyte, read and written in several pieces.
TEST(JedeBittiefe, MischenAmEigenenVollausschlag) {
    std::vector<double> klangEins;
    std::vector<double> klangZwei;
    for (int i = 0; i < 300001; ++i) {
        klangEins.push_back(0.8 * std::sin(i * 0.003));
        klangEins.push_back(0.5 * std::cos(i * 0.0041));
    }
    for (int i = 0; i < 262000; ++i) {
        klangZwei.push_back(0.6 * std::sin(i * 0.0023 + 1));
        klangZwei.push_back(-0.45 * std::cos(i * 0.007));
    }
    struct Fall {
        int eins;
        int zwei;
        int absenkung;
    };
    const Fall faelle[] = {{0, 500, 5}, {300, 0, 0}, {200, 200, KeineAbsenkung}};
    for (const auto& kodierung : bittiefe::Kodierungen()) {
        const auto eins = bittiefe::Gespeichert(kodierung, klangEins);
        const auto zwei = bittiefe::Gespeichert(kodierung, klangZwei);
        for (const auto& fall : faelle) {
            SCOPED_TRACE(std::string(kodierung.name) + ", " + std::to_string(fall.eins) + " ms / " +
                         std::to_string(fall.zwei) + " ms");
            TestOrdner ordner;
            Mischauftrag auftrag;
            auftrag.erste = ordner.Pfad("Track001.wav");
            auftrag.zweite = ordner.Pfad("Track002.wav");
            auftrag.verzoegerungEins = fall.eins;
            auftrag.verzoegerungZwei = fall.zwei;
            auftrag.absenkung = fall.absenkung;
            bittiefe::SpurSchreiben(auftrag.erste, kodierung, eins);
            bittiefe::SpurSchreiben(auftrag.zweite, kodierung, zwei);
            const auto ergebnis = ZweiTracksMischen(auftrag, ordner.Wurzel());
            ASSERT_EQ(ergebnis.status, Status::Fertig) << ergebnis.meldung;
            bittiefe::ErgebnisPruefen(ordner.Pfad(Mischdateiname), kodierung,
                                      Mischmodell(eins, zwei, auftrag, kodierung));
        }
    }
}

} // namespace
} // namespace sonabel
