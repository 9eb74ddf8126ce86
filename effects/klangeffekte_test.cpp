#include "effects/klangeffekte.h"

#include "processing/blockmaschine.h"
#include "tests/fixtures.h"
#include "tests/jede_bittiefe.h"
#include "wav/wav.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace sonabel {
namespace {

namespace fs = std::filesystem;
using Werte = std::vector<std::int16_t>;

// Values that differ from their neighbours and cover the whole range: a copied or silenced
// value is always seen.
Werte Verlauf(std::size_t anzahl) {
    Werte werte(anzahl);
    for (std::size_t j = 0; j < anzahl; ++j) {
        werte[j] = static_cast<std::int16_t>(static_cast<int>((j * 7919) % 65535) - 32767);
    }
    return werte;
}

std::int16_t Halb(std::int16_t wert) {
    return static_cast<std::int16_t>(std::nearbyint(wert * 0.5));
}

std::int32_t Le32(const std::string& bytes, std::size_t stelle) {
    std::uint32_t wert = 0;
    for (int i = 3; i >= 0; --i) {
        wert =
            (wert << 8) | static_cast<unsigned char>(bytes[stelle + static_cast<std::size_t>(i)]);
    }
    return static_cast<std::int32_t>(wert);
}

// The preview has the track's header but for size fields that match its own length.
void KopfErwartet(const fs::path& vorschau, const fs::path& spur, std::size_t laenge) {
    const std::string v = DateiLesen(vorschau);
    const std::string s = DateiLesen(spur);
    ASSERT_EQ(v.size(), laenge);
    EXPECT_EQ(v.substr(8, 32), s.substr(8, 32));
    EXPECT_EQ(v.substr(0, 4), "RIFF");
    EXPECT_EQ(Le32(v, 4), static_cast<std::int32_t>(laenge - 8));
    EXPECT_EQ(Le32(v, 40), static_cast<std::int32_t>(laenge - 44));
}

// ---- The table of effects ----------------------------------------------------------------

TEST(Klangeffekte, TabelleFuelltDieListeInIhrerReihenfolge) {
    const auto& effekte = Klangeffekte();
    EXPECT_STREQ(effekte[0].eintrag, "Echoähnlicher Klangeffekt 1");
    EXPECT_STREQ(effekte[5].eintrag, "Echtes Echo in Millisekunden erzeugen");
    EXPECT_STREQ(effekte[8].eintrag, "Linken Kanal über beide Lausprecher wiedergeben");
    EXPECT_STREQ(effekte[11].eintrag, "Verzerren Bitmanipulation - 1=Max 32766=keine Verzerrung");
    EXPECT_STREQ(effekte[13].eintrag, "nicht belegt");
    for (int i = 0; i < AnzahlKlangeffekte; ++i) {
        EXPECT_EQ(effekte[i].regel == nullptr, i == EchoEintrag) << i;
        EXPECT_EQ(effekte[i].mitFaktor, i == 10 || i == 11) << i;
    }
}

// Every rule on one track of 150000 values (three one-block passes would need 192001): the
// one-block effects make two passes, from values 0 and 64000, and leave values 128000 on as
// they were, the value 128000 that the second pass wrote included; the pairs run past the end.
struct Regelfall {
    int eintrag;
    double faktor;
    const char* was;
    std::function<void(const Werte& ein, const Werte& aus)> pruefen;
};

constexpr std::size_t Anzahl = 150000;
constexpr std::size_t Restanfang = 128000;

TEST(EffektVorhoeren, JedeRegelAufEinerErzeugtenSpur) {
    Werte ein = Verlauf(Anzahl);
    ein[0] = 5;  // half of it is 2.5: to the even 2
    ein[2] = -3; // -1.5: to the even -2
    auto vorne = [](const std::function<void(std::size_t, std::int16_t, std::int16_t,
                                             std::int16_t)>& regel) {
        return [regel](const Werte& e, const Werte& a) {
            for (std::size_t j = 0; j < Restanfang; ++j) {
                regel(j, e[j], a[j], j > 0 ? e[j - 1] : 0);
            }
        };
    };
    const Regelfall faelle[] = {
        {0, 0, "halbes Echo, Paar zu 4001",
         [](const Werte& e, const Werte& a) {
             // A stays; B takes the halves of A's even values on the other parity; the next
             // pass starts on B's last value and writes it as it was.
             for (std::size_t j = 0; j <= 4000; ++j) {
                 EXPECT_EQ(a[j], e[j]) << j;
             }
             EXPECT_EQ(a[4001], 2);
             EXPECT_EQ(a[4002], e[4002]);
             EXPECT_EQ(a[4003], -2);
             EXPECT_EQ(a[8000], e[8000]);
             EXPECT_EQ(a[8001], e[8001]);
             EXPECT_EQ(a[12002], Halb(e[8001]));
             EXPECT_EQ(a[12003], e[12003]);
             EXPECT_EQ(a[12004], Halb(e[8003]));
         }},
        {1, 0, "halbes Echo, Paar zu 8001",
         [](const Werte& e, const Werte& a) {
             EXPECT_EQ(a[8001], 2);
             EXPECT_EQ(a[8002], e[8002]);
             EXPECT_EQ(a[16001], e[16001]);
             EXPECT_EQ(a[24002], Halb(e[16001]));
         }},
        {2, 0, "halbes Echo, Paar zu 16001",
         [](const Werte& e, const Werte& a) {
             EXPECT_EQ(a[16001], 2);
             EXPECT_EQ(a[32001], e[32001]);
             EXPECT_EQ(a[48002], Halb(e[32001]));
             EXPECT_EQ(a[48003], e[48003]);
         }},
        {3, 0, "halbes Echo, Paar zu 32001",
         [](const Werte& e, const Werte& a) {
             EXPECT_EQ(a[32001], 2);
             EXPECT_EQ(a[32003], -2);
             EXPECT_EQ(a[64001], e[64001]);
             EXPECT_EQ(a[96002], Halb(e[64001]));
             // The third pass has no B inside the track: its A stays.
             EXPECT_EQ(a[Anzahl - 1], e[Anzahl - 1]);
         }},
        {4, 0, "gleitende Kopie",
         [](const Werte& e, const Werte& a) {
             for (std::size_t j : {0u, 2u, 4000u}) {
                 EXPECT_EQ(a[j], e[1]) << j;
             }
             EXPECT_EQ(a[4002], e[3]);
             EXPECT_EQ(a[63998], e[63998 - 3999]);
             EXPECT_EQ(a[64000], e[64001]); // the second pass's first value
             EXPECT_EQ(a[68000], e[64001]);
             EXPECT_EQ(a[68002], e[64003]);
             EXPECT_EQ(a[1], e[1]);
             EXPECT_EQ(a[127999], e[127999]);
         }},
        {6, 0, "nur links", vorne([](std::size_t j, std::int16_t e, std::int16_t a, std::int16_t) {
             EXPECT_EQ(a, j % 2 ? 0 : e) << j;
         })},
        {7, 0, "nur rechts", vorne([](std::size_t j, std::int16_t e, std::int16_t a, std::int16_t) {
             EXPECT_EQ(a, j % 2 ? e : 0) << j;
         })},
        {8, 0, "links auf beide",
         vorne([](std::size_t j, std::int16_t e, std::int16_t a, std::int16_t vorher) {
             EXPECT_EQ(a, j % 2 ? vorher : e) << j;
         })},
        {9, 0, "rechts auf beide",
         vorne([](std::size_t j, std::int16_t e, std::int16_t a, std::int16_t vorher) {
             // The first value of each pass keeps its own.
             const bool eigen = j % 2 == 1 || j % 64000 == 0;
             EXPECT_EQ(a, eigen ? e : vorher) << j;
         })},
        {10, 2, "Übersteuerung, Faktor 2",
         vorne([](std::size_t j, std::int16_t e, std::int16_t a, std::int16_t) {
             EXPECT_EQ(a, e > 16380 || e < -16380 ? 32766 : e) << j;
         })},
        {10, 0, "Übersteuerung, Faktor 0 gilt als 1",
         vorne([](std::size_t j, std::int16_t e, std::int16_t a, std::int16_t) {
             EXPECT_EQ(a, e > 32760 || e < -32760 ? 32766 : e) << j;
         })},
        {11, 0, "Schwelle, Faktor 0 gilt als 1",
         vorne([](std::size_t j, std::int16_t e, std::int16_t a, std::int16_t) {
             EXPECT_EQ(a, e > 1 ? 0 : e) << j;
         })},
        {11, 32766, "Schwelle 32766",
         vorne([](std::size_t j, std::int16_t e, std::int16_t a, std::int16_t) {
             EXPECT_EQ(a, e == 32767 ? 0 : e) << j;
         })},
        {12, 0, "Flattern",
         [](const Werte& e, const Werte& a) {
             // The first 1000 frames of A lose their even values, those of B their odd ones.
             for (std::size_t j : {0u, 2u, 1998u, 4002u, 4004u, 6000u, 8001u, 8003u, 12003u}) {
                 EXPECT_EQ(a[j], 0) << j;
             }
             for (std::size_t j : {1u, 2000u, 4001u, 4003u, 6002u, 8002u, 10001u, 12004u}) {
                 EXPECT_EQ(a[j], e[j]) << j;
             }
         }},
        {13, 0, "Schwelle und Gleichheit",
         [](const Werte& e, const Werte& a) {
             auto leise = [](std::int16_t w) { return std::abs(w) > 15000 ? 0 : w; };
             for (std::size_t j = 1; j < Restanfang; j += 2) {
                 ASSERT_EQ(a[j], leise(e[j])) << j;
                 if (j + 1 != 64000 && j + 1 < Restanfang) {
                     ASSERT_EQ(a[j + 1], leise(e[j + 1]) == a[j] ? -1 : 0) << j + 1;
                 }
             }
             EXPECT_EQ(a[0], 5);
             EXPECT_EQ(a[64000], leise(e[64000]));
         }},
    };
    TestOrdner ordner;
    const auto spur = ordner.Pfad("Track001.wav");
    WavSchreiben(spur, ein);
    const auto vorschau = ordner.Pfad("vorhören.wav");
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.was);
        auto ergebnis = EffektVorhoeren(spur, ordner.Wurzel(), fall.eintrag, fall.faktor);
        ASSERT_EQ(ergebnis.status, Status::Fertig) << ergebnis.meldung;
        KopfErwartet(vorschau, spur, 44 + 2 * Anzahl);
        const Werte aus = WavSamplesLesen(vorschau);
        fall.pruefen(ein, aus);
        if (Klangeffekte()[fall.eintrag].bloecke == 1) {
            for (std::size_t j = Restanfang; j < Anzahl; ++j) {
                ASSERT_EQ(aus[j], ein[j]) << j;
            }
        }
    }
    EXPECT_EQ(WavSamplesLesen(spur), ein);
    EXPECT_EQ(ordner.Dateien(), (std::vector<std::string>{"Track001.wav", "vorhören.wav"}));
}

// What is left after the last pass: more than 11 bytes are copied as they were, from the value
// the last pass ended on; up to 11 bytes leave that value as the pass made it, and the bytes
// after it come from the track, so that the preview keeps the track's length.
TEST(EffektVorhoeren, RestNachDemLetztenDurchgang) {
    struct Fall {
        std::size_t werte;
        std::int64_t extra; // raw bytes after the values (an odd length)
        bool letzterBearbeitet;
    };
    const Fall faelle[] = {{64004, 0, true}, {64005, 1, true}, {64006, 0, false}, {64002, 0, true}};
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.werte);
        TestOrdner ordner;
        const Werte ein(fall.werte, 1234);
        const auto spur = ordner.Pfad("t.wav");
        WavSchreiben(spur, ein);
        if (fall.extra) {
            DateiSchreiben(spur, DateiLesen(spur) + "\x11");
        }
        ASSERT_EQ(EffektVorhoeren(spur, ordner.Wurzel(), 7, 0).status, Status::Fertig);
        const auto vorschau = ordner.Pfad("vorhören.wav");
        KopfErwartet(vorschau, spur, 44 + 2 * fall.werte + static_cast<std::size_t>(fall.extra));
        const Werte aus = WavSamplesLesen(vorschau);
        EXPECT_EQ(aus[63998], 0);
        EXPECT_EQ(aus[63999], 1234);
        EXPECT_EQ(aus[64000], fall.letzterBearbeitet ? 0 : 1234);
        for (std::size_t j = 64001; j < fall.werte; ++j) {
            EXPECT_EQ(aus[j], 1234) << j;
        }
        if (fall.extra) {
            EXPECT_EQ(DateiLesen(vorschau).back(), '\x11');
        }
    }
}

TEST(EffektVorhoeren, KurzeSpurBekommtEinenGanzenDurchgang) {
    TestOrdner ordner;
    const auto spur = ordner.Pfad("t.wav");
    WavSchreiben(spur, {100, 200, 300, 400, 500});
    ASSERT_EQ(EffektVorhoeren(spur, ordner.Wurzel(), 7, 0).status, Status::Fertig);
    KopfErwartet(ordner.Pfad("vorhören.wav"), spur, 54);
    EXPECT_EQ(WavSamplesLesen(ordner.Pfad("vorhören.wav")), (Werte{0, 200, 0, 400, 0}));

    WavSchreiben(spur, {});
    ASSERT_EQ(EffektVorhoeren(spur, ordner.Wurzel(), 0, 0).status, Status::Fertig);
    KopfErwartet(ordner.Pfad("vorhören.wav"), spur, 44);
}

// ---- Refusals --------------------------------------------------------------------------------

TEST(EffektVorhoeren, UnpassendeDateiWirdAbgelehntUndNichtsGeschrieben) {
    TestOrdner ordner;
    std::string mulaw = WavKopfBytes(WavFormat{8, 8000, 1}, 1000) + std::string(1000, 'x');
    mulaw[20] = 7;
    DateiSchreiben(ordner.Pfad("mulaw.wav"), mulaw);
    WavRohSchreiben(ordner.Pfad("sechs.wav"), std::string(1200, 'x'), WavFormat{16, 44100, 6});
    DateiSchreiben(ordner.Pfad("text.wav"), "Das ist keine WAV-Datei, nur ein Text.");
    WavSchreiben(ordner.Pfad("gut.wav"), {1, 2, 3, 4});
    // A preview from before stays as it was.
    DateiSchreiben(ordner.Pfad("vorhören.wav"), "alt");
    // The reason where the file says it: a codec, more than two channels.
    const std::pair<const char*, const char*> faelle[] = {
        {"mulaw.wav", "Die Datei ist im Format μ-law gespeichert. Sonabel bearbeitet nur PCM- und "
                      "Gleitkomma-WAVs."},
        {"sechs.wav", "Die Datei hat 6 Kanäle. Sonabel bearbeitet nur Mono- und Stereo-WAVs."},
        {"text.wav", "Die Datei hat ein nicht unterstütztes Format!"}};
    for (const auto& [name, meldung] : faelle) {
        auto ergebnis = EffektVorhoeren(ordner.Pfad(name), ordner.Wurzel(), 6, 0);
        EXPECT_EQ(ergebnis.status, Status::NichtUnterstuetzt) << name;
        EXPECT_EQ(ergebnis.meldung, meldung);
        ergebnis = EchoErzeugen(ordner.Pfad(name), ordner.Wurzel(), 100);
        EXPECT_EQ(ergebnis.meldung, meldung);
    }
    EXPECT_EQ(EffektVorhoeren(ordner.Pfad("fehlt.wav"), ordner.Wurzel(), 6, 0).status,
              Status::Dateifehler);
    EXPECT_EQ(EffektVorhoeren(ordner.Pfad("gut.wav"), ordner.Wurzel(), EchoEintrag, 0).status,
              Status::Abgelehnt);
    EXPECT_EQ(EffektVorhoeren(ordner.Pfad("gut.wav"), ordner.Wurzel(), 14, 0).status,
              Status::Abgelehnt);
    EXPECT_EQ(DateiLesen(ordner.Pfad("vorhören.wav")), "alt");
    EXPECT_EQ(ordner.Dateien(), (std::vector<std::string>{"gut.wav", "mulaw.wav", "sechs.wav",
                                                          "text.wav", "vorhören.wav"}));
}

// ---- The answers to the two questions ----------------------------------------------------------

// A LIST chunk after the samples is no sound: the preview and the echo of a track that has one
// are those of the same track without it, followed by the chunk, with sizes that say so.
TEST(Klangeffekte, ListChunkNachDenSamplesIstKeinKlang) {
    const std::string liste =
        std::string("LIST") + std::string("\x0b\0\0\0", 4) + "INFOISFTab" + std::string("c\0", 2);
    const std::pair<const char*, std::function<Ergebnis(const fs::path&, const fs::path&)>>
        faelle[] = {
            {"Echoähnlich 1", [](auto& s, auto& o) { return EffektVorhoeren(s, o, 0, 0); }},
            {"Gleitende Kopie", [](auto& s, auto& o) { return EffektVorhoeren(s, o, 4, 0); }},
            {"Nur links", [](auto& s, auto& o) { return EffektVorhoeren(s, o, 6, 0); }},
            {"Echo", [](auto& s, auto& o) { return EchoErzeugen(s, o, 300); }},
        };
    const Werte ein = Verlauf(150001);
    for (const auto& [name, tun] : faelle) {
        SCOPED_TRACE(name);
        TestOrdner ohne;
        WavSchreiben(ohne.Pfad("a.wav"), ein);
        ASSERT_EQ(tun(ohne.Pfad("a.wav"), ohne.Wurzel()).status, Status::Fertig);
        TestOrdner mit;
        WavSchreiben(mit.Pfad("a.wav"), ein);
        DateiSchreiben(mit.Pfad("a.wav"), DateiLesen(mit.Pfad("a.wav")) + liste);
        ASSERT_EQ(tun(mit.Pfad("a.wav"), mit.Wurzel()).status, Status::Fertig);

        std::string erwartet = DateiLesen(ohne.Pfad(Vorhoerdateiname)) + liste;
        const auto riff = static_cast<std::uint32_t>(erwartet.size() - 8);
        for (int i = 0; i < 4; ++i) {
            erwartet[static_cast<std::size_t>(4 + i)] = static_cast<char>((riff >> (8 * i)) & 0xff);
        }
        EXPECT_EQ(DateiLesen(mit.Pfad(Vorhoerdateiname)), erwartet);
    }
}

TEST(Klangeffekte, AntwortenWerdenWieZahlenGelesen) {
    const std::pair<const char*, double> faktoren[] = {{"", 1},    {"abc", 1},     {"0", 1},
                                                       {"2", 2},   {" 2.5x", 2.5}, {"-3", -3},
                                                       {"2,5", 2}, {"1e2", 1}};
    for (const auto& [antwort, faktor] : faktoren) {
        EXPECT_DOUBLE_EQ(Verzerrungsfaktor(antwort), faktor) << antwort;
    }
    const std::pair<const char*, std::int64_t> laengen[] = {
        {"", 0}, {"x", 0}, {"1000", 1000}, {"2.5", 2}, {"3.5", 4}, {" 250 ms", 250}, {"-7", -7}};
    for (const auto& [antwort, laenge] : laengen) {
        EXPECT_EQ(Echolaenge(antwort), laenge) << antwort;
    }
}

// ---- The real echo -----------------------------------------------------------------------------

std::int16_t Summe(std::int16_t spur, std::int16_t kopie) {
    const int s = spur + kopie;
    return std::abs(s) < 32767 ? static_cast<std::int16_t>(s) : spur;
}

// 1000 ms at 44100 Hz 16 bit stereo: 44100 frames, a head of 88200 values. The track, read
// from value 88200 on, ends inside the fourth pass (111800 values); the copy goes on alone, 0
// where it is full scale, up to value 192005, and its last 7994 values follow as they are.
TEST(EchoErzeugen, KopfSummeUndSchluss) {
    TestOrdner ordner;
    const Werte ein = Verlauf(200000);
    const auto spur = ordner.Pfad("Track001.wav");
    WavSchreiben(spur, ein);
    auto ergebnis = EchoErzeugen(spur, ordner.Wurzel(), 1000);
    ASSERT_EQ(ergebnis.status, Status::Fertig) << ergebnis.meldung;
    const auto vorschau = ordner.Pfad("vorhören.wav");
    KopfErwartet(vorschau, spur, 44 + 2 * (88200 + 200000));
    const Werte aus = WavSamplesLesen(vorschau);
    for (std::size_t j = 0; j < 88200; ++j) {
        ASSERT_EQ(aus[j], ein[j]) << j;
    }
    for (std::size_t j = 0; j < 111800; ++j) {
        ASSERT_EQ(aus[88200 + j], Summe(ein[88200 + j], ein[j])) << j;
    }
    for (std::size_t j = 111800; j < 192006; ++j) {
        ASSERT_EQ(aus[88200 + j], Summe(0, ein[j])) << j;
    }
    for (std::size_t j = 192006; j < 200000; ++j) {
        ASSERT_EQ(aus[88200 + j], ein[j]) << j;
    }
    EXPECT_EQ(WavSamplesLesen(spur), ein);
    EXPECT_EQ(ordner.Dateien(), (std::vector<std::string>{"Track001.wav", "vorhören.wav"}));
}

// The delay is floor(ms x rate / 1000) whole frames at every rate, and the preview is the
// track and its delayed copy, every sample of both and nothing after them. The values tell
// channel and frame apart (no sum clips), so a delay off by one value or one frame is seen.
TEST(EchoErzeugen, VerzoegerungInGanzenRahmenBeiJederRate) {
    struct Fall {
        std::int64_t ms;
        WavFormat format;
        std::size_t kopfrahmen;
    };
    const Fall faelle[] = {
        {1000, {16, 48000, 2}, 48000}, // not 0.229 s
        {123, {16, 44100, 2}, 5424},   // 5424.3 frames
        {1000, {16, 11025, 1}, 11025}, {3, {16, 22050, 1}, 66},      {1, {16, 8000, 1}, 8},
        {7, {16, 96000, 2}, 672},      {1, {16, 44100, 2}, 44},      {0, {16, 44100, 2}, 0},
        {-50, {16, 44100, 2}, 0},      {2000, {16, 8000, 1}, 16000}, // longer than the track:
                                                                     // silence between
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(std::to_string(fall.ms) + " ms bei " + std::to_string(fall.format.rate) +
                     " Hz, " + std::to_string(fall.format.kanaele) + " Kanäle");
        const auto kanaele = static_cast<std::size_t>(fall.format.kanaele);
        // Neither a multiple of 32000 bytes nor of a pass.
        const std::size_t rahmen = 9001;
        Werte ein(rahmen * kanaele);
        for (std::size_t j = 0; j < ein.size(); ++j) {
            ein[j] = static_cast<std::int16_t>((j % kanaele) * 1000 + (j / kanaele) % 997);
        }
        TestOrdner ordner;
        const auto spur = ordner.Pfad("t.wav");
        WavSchreiben(spur, ein, fall.format);
        ASSERT_EQ(EchoErzeugen(spur, ordner.Wurzel(), fall.ms).status, Status::Fertig);
        const std::size_t kopf = fall.kopfrahmen * kanaele;
        Werte erwartet(kopf + ein.size(), 0);
        for (std::size_t j = 0; j < ein.size(); ++j) {
            erwartet[j] = static_cast<std::int16_t>(erwartet[j] + ein[j]);
            erwartet[kopf + j] = static_cast<std::int16_t>(erwartet[kopf + j] + ein[j]);
        }
        EXPECT_EQ(WavSamplesLesen(ordner.Pfad("vorhören.wav")), erwartet);
    }
}

// A delay that is an odd number of 50-byte blocks in stereo once moved the echo into the other
// channel: the echo of a track heard only on the left stays on the left.
TEST(EchoErzeugen, EchoBleibtImKanal) {
    TestOrdner ordner;
    Werte ein = Verlauf(2 * 40000);
    for (std::size_t j = 1; j < ein.size(); j += 2) {
        ein[j] = 0;
    }
    const auto spur = ordner.Pfad("t.wav");
    WavSchreiben(spur, ein);
    ASSERT_EQ(EchoErzeugen(spur, ordner.Wurzel(), 123).status, Status::Fertig);
    const Werte aus = WavSamplesLesen(ordner.Pfad("vorhören.wav"));
    ASSERT_EQ(aus.size(), ein.size() + 2 * 5424);
    for (std::size_t j = 1; j < aus.size(); j += 2) {
        ASSERT_EQ(aus[j], 0) << j;
    }
    EXPECT_EQ(aus[2 * 5424], Summe(ein[2 * 5424], ein[0]));
}

// A short track: the track and its copy summed, exactly as long as the track.
TEST(EchoErzeugen, KurzeSpurOhneVerzoegerung) {
    TestOrdner ordner;
    const auto spur = ordner.Pfad("t.wav");
    WavSchreiben(spur, {100, -200, 20000, 16383, 7});
    ASSERT_EQ(EchoErzeugen(spur, ordner.Wurzel(), 0).status, Status::Fertig);
    const auto vorschau = ordner.Pfad("vorhören.wav");
    KopfErwartet(vorschau, spur, 44 + 10);
    EXPECT_EQ(WavSamplesLesen(vorschau), (Werte{200, -400, 20000, 32766, 14}));

    WavSchreiben(spur, {});
    ASSERT_EQ(EchoErzeugen(spur, ordner.Wurzel(), 10).status, Status::Fertig);
    KopfErwartet(vorschau, spur, 44 + 4 * 441);
    EXPECT_EQ(WavSamplesLesen(vorschau), Werte(2 * 441, 0));
}

// The delay's bytes must fit into 32 bits: 44100 Hz stereo allows 12173943 ms (536870886
// frames); one more is refused before anything is written, and no length overflows.
TEST(EchoErzeugen, ZuLangesEchoWirdAbgelehnt) {
    TestOrdner ordner;
    const auto spur = ordner.Pfad("t.wav");
    WavSchreiben(spur, {1, 2, 3, 4});
    const auto geoeffnet = SpurOeffnen(spur);
    ASSERT_TRUE(geoeffnet);
    EXPECT_EQ(LaengsteVerzoegerungMs(*geoeffnet), 12173943);
    EXPECT_EQ(VerzoegerungInBytes(12173943, *geoeffnet), 4 * 536870886LL);
    EXPECT_EQ(VerzoegerungInBytes(12173944, *geoeffnet), std::nullopt);
    for (std::int64_t ms : {std::int64_t{12173944}, std::numeric_limits<std::int64_t>::max()}) {
        auto ergebnis = EchoErzeugen(spur, ordner.Wurzel(), ms);
        EXPECT_EQ(ergebnis.status, Status::Abgelehnt);
        EXPECT_EQ(ergebnis.meldung, "Das Echo darf höchstens 12173943 Millisekunden lang sein!");
    }
    EXPECT_FALSE(fs::exists(ordner.Pfad("vorhören.wav")));
    EXPECT_EQ(ordner.Dateien(), (std::vector<std::string>{"t.wav"}));
}

// ---- Every bit depth ----------------------------------------------------------------------

// The rules on values at full scale with the 16-bit limits (32768 units to full scale): what
// every coding must get, the 16-bit track included (there the coding rounds what a rule makes).
void Regelmodell(int eintrag, double* w, int m, double f) {
    constexpr double einheit = 1.0 / 32768.0;
    double* b = w + m + 1;
    switch (eintrag) {
    case 0:
    case 1:
    case 2:
    case 3:
        for (int i = 0; i <= m; i += 2) {
            b[i] = w[i] * 0.5;
        }
        break;
    case 4:
        for (int i = 0, k = -1; i <= m; i += 2, k = std::min(k + 2, 3999)) {
            w[i] = w[i - k];
        }
        break;
    case 6:
    case 7:
        for (int i = eintrag == 6 ? 1 : 0; i <= m; i += 2) {
            w[i] = 0;
        }
        break;
    case 8:
    case 9:
        for (int i = eintrag == 8 ? 1 : 2; i <= m; i += 2) {
            w[i] = w[i - 1];
        }
        break;
    case 10:
        for (int i = 0; i <= m; ++i) {
            if (std::fabs(w[i] * 32768.0 * f) > 32760.0) {
                w[i] = 32766 * einheit;
            }
        }
        break;
    case 11:
        for (int i = 0; i <= m; ++i) {
            if (w[i] * 32768.0 > f) {
                w[i] = 0;
            }
        }
        break;
    case 12:
        for (int i = 0; i < 2000 && i <= m; i += 2) {
            w[i] = 0;
            b[i + 1] = 0;
        }
        break;
    case 13:
        for (int i = 0; i <= m; ++i) {
            if (std::fabs(w[i]) * 32768.0 > 15000.0) {
                w[i] = 0;
            }
            if (i > 0 && i % 2 == 0) {
                w[i] = w[i] == w[i - 1] ? -einheit : 0.0;
            }
        }
        break;
    }
}

// The walk of the previews in values: a pass of n values starts on the last value of the one
// before; passes go on while at least half a block is left; after them the track's own values,
// but for the first, which keeps what the last pass made of it when no more than five are left.
std::vector<double> Effektmodell(const std::vector<double>& e, int eintrag, double f) {
    const auto& effekt = Klangeffekte()[static_cast<std::size_t>(eintrag)];
    const std::int64_t m = effekt.werte - 1;
    const std::int64_t n = effekt.bloecke * effekt.werte;
    const auto anzahl = static_cast<std::int64_t>(e.size());
    std::vector<double> aus = e;
    std::vector<double> durchgang(static_cast<std::size_t>(n));
    std::int64_t p = 0;
    do {
        for (std::int64_t j = 0; j < n; ++j) {
            durchgang[static_cast<std::size_t>(j)] =
                p + j < anzahl ? e[static_cast<std::size_t>(p + j)] : 0.0;
        }
        Regelmodell(eintrag, durchgang.data(), static_cast<int>(m), f);
        for (std::int64_t j = 0; j < n && p + j < anzahl; ++j) {
            aus[static_cast<std::size_t>(p + j)] = durchgang[static_cast<std::size_t>(j)];
        }
        p += n - 1;
    } while (2 * (anzahl - p) >= m + 1);
    for (std::int64_t j = p; j < anzahl; ++j) {
        aus[static_cast<std::size_t>(j)] = e[static_cast<std::size_t>(j)];
    }
    if (p < anzahl && anzahl - p <= 5) {
        aus[static_cast<std::size_t>(p)] = durchgang.back();
    }
    return aus;
}

// The echo in values: the track alone for the delay, then track and delayed copy summed in
// passes of 32001 (a sum that would reach the largest step of an integer coding keeps the
// track's value; float is summed as it is), the copy's last 16000 values or fewer as they are.
std::vector<double> Echomodell(const std::vector<double>& e, std::size_t kopf,
                               const bittiefe::Kodierung& kodierung) {
    auto wert = [&e](std::size_t j) { return j < e.size() ? e[j] : 0.0; };
    std::vector<double> aus;
    for (std::size_t j = 0; j < kopf; ++j) {
        aus.push_back(wert(j));
    }
    const std::size_t gesamt = e.size();
    const std::size_t spur = gesamt > kopf ? gesamt - kopf : 0;
    const double stufen = kodierung.Stufen();
    std::size_t erledigt = 0;
    while (erledigt < gesamt && !(spur <= erledigt && gesamt - erledigt <= 16000)) {
        for (std::size_t j = erledigt; j < std::min(erledigt + 32001, gesamt); ++j) {
            const double a = wert(kopf + j);
            const double s = a + wert(j);
            aus.push_back(kodierung.gleitkomma || std::fabs(s) * stufen < stufen - 1 ? s : a);
        }
        erledigt = std::min(erledigt + 32001, gesamt);
    }
    for (std::size_t j = erledigt; j < gesamt; ++j) {
        aus.push_back(e[j]);
    }
    return aus;
}

// Every effect and the echo on the same sound at every coding: the rule at the track's own full
// scale, written in its own coding, the chunk after the samples kept. Two lengths: one of more
// than a mebibyte at every coding (read and written in several pieces), whose one-block passes
// leave 24002 values after them, and one that leaves four.
TEST(JedeBittiefe, EffekteUndEchoAmEigenenVollausschlag) {
    for (const std::size_t frames : {300001u, 64002u}) {
        // Steps of 1/64 (every coding holds them exactly, so that equal neighbours stay equal),
        // loud enough for every limit and for echo sums beyond full scale.
        std::vector<double> klang;
        for (std::size_t i = 0; i < frames; ++i) {
            const auto t = static_cast<double>(i);
            klang.push_back(std::round(0.9 * std::sin(t * 0.003) * 64) / 64);
            klang.push_back(i % 7 == 0 ? 0.8 * std::cos(t * 0.011) + 1e-4
                                       : std::round(0.7 * std::cos(t * 0.002) * 64) / 64);
        }
        for (const auto& kodierung : bittiefe::Kodierungen()) {
            const auto ein = bittiefe::Gespeichert(kodierung, klang);
            TestOrdner ordner;
            const auto spur = ordner.Pfad("Track001.wav");
            bittiefe::SpurSchreiben(spur, kodierung, ein);
            const std::string vorher = DateiLesen(spur);
            for (int eintrag = 0; eintrag < AnzahlKlangeffekte; ++eintrag) {
                const double faktor = eintrag == 10 ? 2.0 : eintrag == 11 ? 12000.0 : 0.0;
                SCOPED_TRACE(std::string(kodierung.name) + ", Eintrag " + std::to_string(eintrag) +
                             ", " + std::to_string(frames) + " Rahmen");
                if (eintrag == EchoEintrag) {
                    // 250 ms: 11025 frames.
                    const auto ergebnis = EchoErzeugen(spur, ordner.Wurzel(), 250);
                    ASSERT_EQ(ergebnis.status, Status::Fertig) << ergebnis.meldung;
                    bittiefe::ErgebnisPruefen(ordner.Pfad("vorhören.wav"), kodierung,
                                              Echomodell(ein, 2 * 11025, kodierung));
                    continue;
                }
                const auto ergebnis = EffektVorhoeren(spur, ordner.Wurzel(), eintrag, faktor);
                ASSERT_EQ(ergebnis.status, Status::Fertig) << ergebnis.meldung;
                bittiefe::ErgebnisPruefen(ordner.Pfad("vorhören.wav"), kodierung,
                                          Effektmodell(ein, eintrag, faktor));
            }
            EXPECT_EQ(DateiLesen(spur), vorher);
        }
    }
}

} // namespace
} // namespace sonabel
