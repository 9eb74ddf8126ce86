// WAVs as other programs and recorders write them, made at test time by the real writers and by
// hand, run through every whole-track operation, effect, echo and mix of sonabel-cli. A file
// that can be processed gives the same samples as the same sound in a 44-byte-header track,
// keeps every chunk of its own around them and has size fields that say what it holds; a file
// that cannot is left byte for byte and refused by name.
#include "editor/bearbeitung.h"
#include "tests/cli_lauf.h"
#include "tests/fixtures.h"
#include "tests/wavmuster.h"
#include "wav/spur.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace sonabel {
namespace {

namespace fs = std::filesystem;
using namespace muster;

// 2 s of two tones (left louder), 3.5 s of silence, 2.5 s of tones: 16-bit stereo at 44.1 kHz,
// long enough for the fades also in mono, and with one pause for the split.
std::string Klangbytes() {
    const int rate = 44100;
    std::vector<std::int16_t> werte;
    for (int abschnitt = 0; abschnitt < 3; ++abschnitt) {
        const int frames = abschnitt == 0 ? rate * 2 : abschnitt == 1 ? rate * 7 / 2 : rate * 5 / 2;
        for (int i = 0; i < frames; ++i) {
            const double t = static_cast<double>(i) / rate;
            const bool still = abschnitt == 1;
            werte.push_back(static_cast<std::int16_t>(
                still ? 0 : std::lround(12000 * std::sin(2 * M_PI * 440 * t))));
            werte.push_back(static_cast<std::int16_t>(
                still ? 0 : std::lround(5000 * std::sin(2 * M_PI * 660 * t))));
        }
    }
    return std::string(reinterpret_cast<const char*>(werte.data()), werte.size() * 2);
}

bool Ausfuehren(const char* programm, const QStringList& argumente) {
    QProcess prozess;
    prozess.start(programm, argumente);
    return prozess.waitForFinished(60000) && prozess.exitStatus() == QProcess::NormalExit &&
           prozess.exitCode() == 0;
}

// One way a WAV comes to the user: from the canonical 16-bit stereo `quelle` to `ziel`.
struct Fall {
    const char* name;
    const char* programm; // the writer, nullptr for a file made by hand
    std::function<void(const fs::path& quelle, const fs::path& ziel)> machen;
    std::string meldung; // empty when the file is processed, else every operation's refusal
};

void PrintTo(const Fall& fall, std::ostream* aus) {
    *aus << fall.name;
}

Fall MitFfmpeg(const char* name, QStringList optionen, std::string meldung = {}) {
    return {name, "ffmpeg",
            [optionen](const fs::path& quelle, const fs::path& ziel) {
                ASSERT_TRUE(Ausfuehren("ffmpeg", QStringList{"-v", "error", "-y", "-i", Q(quelle)} +
                                                     optionen + QStringList{Q(ziel)}));
            },
            std::move(meldung)};
}

// A file made by hand around the source's samples.
Fall VonHand(const char* name, std::function<std::string(const std::string& samples)> bauen,
             std::string meldung = {}) {
    return {name, nullptr,
            [bauen](const fs::path& quelle, const fs::path& ziel) {
                DateiSchreiben(ziel, bauen(DateiLesen(quelle).substr(44)));
            },
            std::move(meldung)};
}

const std::string Liste =
    Chunk("LIST", "INFOISFT" + Le(14, 4) + std::string("Sonabel Test\0\0", 14));
const std::string Codec = " gespeichert. Sonabel bearbeitet nur PCM- und Gleitkomma-WAVs.";

std::vector<Fall> Faelle() {
    return {
        MitFfmpeg("ffmpeg LIST vor den Samples", {"-c:a", "pcm_s16le"}),
        MitFfmpeg("ffmpeg bext", {"-write_bext", "1", "-c:a", "pcm_s16le"}),
        MitFfmpeg("ffmpeg mono", {"-ac", "1", "-c:a", "pcm_s16le"}),
        VonHand("fmt 18, fact, JUNK, FLLR, PEAK davor, LIST und id3 danach",
                [](const std::string& s) {
                    return Riff(Chunk("fmt ", Fmt(2, 44100, 16) + Le(0, 2)) +
                                Chunk("fact", Le(7, 4)) + Chunk("JUNK", std::string(28, '\0')) +
                                Chunk("FLLR", std::string(13, 'f')) +
                                Chunk("PEAK", Le(1, 4) + Le(0, 4) + std::string(16, 'p')) +
                                Chunk("data", s) + Liste + Chunk("id3 ", "ID3\x03 tag"));
                }),
        VonHand("PEAK nach den Samples",
                [](const std::string& s) {
                    return Riff(Chunk("fmt ", Fmt(2, 44100, 16)) + Chunk("data", s) +
                                Chunk("PEAK", Le(1, 4) + Le(0, 4) + std::string(16, 'p')) + Liste);
                }),
        VonHand("erweitert mit PCM, LIST danach",
                [](const std::string& s) {
                    return Riff(Chunk("fmt ", FmtErweitert(2, 44100, 16, 1)) + Chunk("data", s) +
                                Liste);
                }),
        VonHand("unfertige Aufnahme: Datengröße 0",
                [](const std::string& s) {
                    return Riff(Chunk("fmt ", Fmt(2, 44100, 16)) + Liste + Chunk("data", s, 0u));
                }),
        VonHand("unfertige Aufnahme: Datengröße hinter dem Dateiende",
                [](const std::string& s) {
                    return Riff(Chunk("fmt ", Fmt(2, 44100, 16)) + Chunk("data", s, 0x7ffffff0u));
                }),
        MitFfmpeg("ffmpeg 8 Bit", {"-c:a", "pcm_u8"}),
        MitFfmpeg("ffmpeg 24 Bit erweitert", {"-c:a", "pcm_s24le"}),
        MitFfmpeg("ffmpeg Float erweitert mit fact", {"-c:a", "pcm_f32le"}),
        {"sox 24 Bit erweitert mit fact",
         "sox",
         [](const fs::path& quelle, const fs::path& ziel) {
             ASSERT_TRUE(Ausfuehren("sox", {Q(quelle), "-b", "24", Q(ziel)}));
         },
         {}},
        {"sndfile-convert Float mit fact und PEAK",
         "sndfile-convert",
         [](const fs::path& quelle, const fs::path& ziel) {
             ASSERT_TRUE(Ausfuehren("sndfile-convert", {"-float32", Q(quelle), Q(ziel)}));
         },
         {}},
        MitFfmpeg("ffmpeg μ-law", {"-c:a", "pcm_mulaw"}, "Die Datei ist im Format μ-law" + Codec),
        MitFfmpeg("ffmpeg A-law", {"-c:a", "pcm_alaw"}, "Die Datei ist im Format A-law" + Codec),
        MitFfmpeg("ffmpeg ADPCM", {"-c:a", "adpcm_ima_wav"},
                  "Die Datei ist im Format ADPCM" + Codec),
        MitFfmpeg("ffmpeg 6 Kanäle", {"-ac", "6", "-c:a", "pcm_s16le"},
                  "Die Datei hat 6 Kanäle. Sonabel bearbeitet nur Mono- und Stereo-WAVs."),
        MitFfmpeg("ffmpeg RF64", {"-rf64", "always", "-c:a", "pcm_s16le"},
                  "Die Datei ist im Format RF64 gespeichert. Sonabel bearbeitet nur WAV-Dateien "
                  "mit RIFF-Kopf bis 4 GB."),
        VonHand(
            "unbekannter Codec 0x92",
            [](const std::string& s) {
                return Riff(Chunk("fmt ", Fmt(2, 44100, 16, 0x92)) + Chunk("data", s));
            },
            "Die Datei ist im Format 146" + Codec),
    };
}

// One operation of sonabel-cli on Track001.wav, with Track002.wav (a copy) beside it for the
// merge and the mix, and the files it writes.
struct Operation {
    const char* name;
    std::function<QStringList(const fs::path& ordner)> aufruf;
    std::vector<std::string> ergebnisse;
    const char* monoGrund = nullptr; // the channel operations refuse mono tracks
    bool gleitkomma = true;          // takes float samples (the editor's operations do not)
    // Files the operation needs beside the tracks, made before it runs.
    std::function<void(const fs::path& ordner)> vorbereiten = {};
};

// One of the formats the program records.
bool Aufnahmeformat(const Spur& spur) {
    const auto& modi = Aufnahmemodi();
    return std::any_of(modi.begin(), modi.end(), [&](const Aufnahmemodus& m) {
        return m.bits == spur.format.bitsProSample &&
               m.samplesProSekunde == static_cast<int>(spur.format.samplesProSekunde) &&
               m.kanaele == spur.format.kanaele;
    });
}

// The editor's operations, which take PCM only.
Operation Editor(const char* name, std::function<QStringList(const fs::path& ordner)> aufruf,
                 std::vector<std::string> ergebnisse,
                 std::function<void(const fs::path& ordner)> vorbereiten = {}) {
    return {name, std::move(aufruf), std::move(ergebnisse), nullptr, false, std::move(vorbereiten)};
}

const std::vector<Operation>& Operationen() {
    static const std::vector<Operation> tabelle = {
        {"volumen",
         [](const fs::path& o) {
             return QStringList{"volumen", Q(o / "Track001.wav")};
         },
         {"Track001.wav"}},
        {"einblenden",
         [](const fs::path& o) {
             return QStringList{"einblenden", Q(o / "Track001.wav")};
         },
         {"Track001.wav"}},
        {"ausblenden",
         [](const fs::path& o) {
             return QStringList{"ausblenden", Q(o / "Track001.wav")};
         },
         {"Track001.wav"}},
        {"niveau",
         [](const fs::path& o) {
             return QStringList{"niveau", Q(o / "Track001.wav"), "150"};
         },
         {"Track001.wav"}},
        {"balance",
         [](const fs::path& o) {
             return QStringList{"balance", Q(o / "Track001.wav"), "links", "50"};
         },
         {"Track001.wav"},
         "für die Balance"},
        {"kanaltausch",
         [](const fs::path& o) {
             return QStringList{"kanaltausch", Q(o / "Track001.wav")};
         },
         {"gedreht.wav"},
         "zum Tauschen"},
        {"pausenschnitt",
         [](const fs::path& o) {
             return QStringList{"pausenschnitt", Q(o / "Track001.wav"), "500", "1"};
         },
         {"t0000001.wav", "t0000002.wav"}},
        {"zusammenfassen",
         [](const fs::path& o) {
             return QStringList{"zusammenfassen", Q(o)};
         },
         {"sample.wav"}},
        {"effekt",
         [](const fs::path& o) {
             return QStringList{"effekt", Q(o / "Track001.wav"), "2"};
         },
         {"vorhören.wav"}},
        {"echo",
         [](const fs::path& o) {
             return QStringList{"echo", Q(o / "Track001.wav"), "250"};
         },
         {"vorhören.wav"}},
        {"mischen",
         [](const fs::path& o) {
             return QStringList{"mischen", Q(o / "Track001.wav"), Q(o / "Track002.wav"), "0", "400",
                                "50"};
         },
         {"gemischt.wav"}},
        Editor("block-speichern",
               [](const fs::path& o) {
                   return QStringList{"block-speichern", Q(o / "Track001.wav"), "1500", "2700"};
               },
               {"block.wav"}),
        Editor("block-loeschen",
               [](const fs::path& o) {
                   return QStringList{"block-loeschen", Q(o / "Track001.wav"), "1500", "2700"};
               },
               {"Track001.wav"}),
        // The saved block of the other track, back at another place; beside a track the editor
        // does not take, a block it would take.
        Editor(
            "block-tauschen",
            [](const fs::path& o) {
                return QStringList{"block-tauschen", Q(o / "Track001.wav"), "300"};
            },
            {"Track001.wav"},
            [](const fs::path& o) {
                if (!Erfolgreich(BlockSpeichern(o / "Track002.wav", o / "block.wav", 1500, 2700))) {
                    WavSchreiben(o / "block.wav", Stille(44100, 2));
                }
            }),
        Editor("einfuegen",
               [](const fs::path& o) {
                   return QStringList{"einfuegen", Q(o / "Track001.wav"), "1234",
                                      Q(o / "Track002.wav")};
               },
               {"Track001.wav"}),
        Editor("stille",
               [](const fs::path& o) {
                   return QStringList{"stille", Q(o / "Track001.wav"), "1234", "1"};
               },
               {"Track001.wav"}),
        Editor("entknacken",
               [](const fs::path& o) {
                   return QStringList{"entknacken", Q(o / "Track001.wav"), "1500"};
               },
               {"Track001.wav"}),
        Editor("zerlegen",
               [](const fs::path& o) {
                   return QStringList{"zerlegen", Q(o / "Track001.wav"), "1000", "3333"};
               },
               {"t0000001.wav", "t0000002.wav", "t0000003.wav"}),
    };
    return tabelle;
}

// Every chunk but the data chunk, as id and content; a "fact" chunk's count and the peaks of a
// "PEAK" chunk are checked apart (its version stays).
std::vector<std::string> Fremdchunks(const fs::path& pfad) {
    const auto spur = SpurOeffnen(pfad);
    const std::string bytes = DateiLesen(pfad);
    std::vector<std::string> chunks;
    for (const auto& liste : {spur->davor, spur->danach}) {
        for (const auto& chunk : liste) {
            if (chunk.Kennung() == "data") {
                continue;
            }
            const auto inhalt = static_cast<std::size_t>(chunk.anfang + 8);
            chunks.push_back(chunk.Kennung() + (chunk.Kennung() == "fact" ? std::string()
                                                : chunk.Kennung() == "PEAK"
                                                    ? bytes.substr(inhalt, 4)
                                                    : bytes.substr(inhalt, chunk.groesse)));
        }
    }
    return chunks;
}

std::string Samplebytes(const fs::path& pfad) {
    const auto spur = SpurOeffnen(pfad);
    return DateiLesen(pfad).substr(static_cast<std::size_t>(spur->datenAnfang),
                                   static_cast<std::size_t>(spur->DatenLaenge()));
}

// The coding libsndfile must find in a file written in the format of `spur`.
int SndfileFormat(const Spur& spur) {
    const int art = spur.format.formatTag == FormatTagErweitert ? SF_FORMAT_WAVEX : SF_FORMAT_WAV;
    if (spur.Art() == Probenart::Gleitkomma) {
        return art | SF_FORMAT_FLOAT;
    }
    switch (spur.format.bitsProSample) {
    case 8:
        return art | SF_FORMAT_PCM_U8;
    case 24:
        return art | SF_FORMAT_PCM_24;
    case 32:
        return art | SF_FORMAT_PCM_32;
    default:
        return art | SF_FORMAT_PCM_16;
    }
}

// The "PEAK" chunks of `pfad` against the peaks of its samples as libsndfile reads them (full
// scale 1.0): per channel the largest magnitude as a float and the first frame that has it.
void SpitzenPruefen(const fs::path& pfad, const Spur& spur) {
    std::vector<std::size_t> stellen;
    for (const auto& liste : {spur.davor, spur.danach}) {
        for (const auto& chunk : liste) {
            if (chunk.Kennung() == "PEAK") {
                stellen.push_back(static_cast<std::size_t>(chunk.anfang + 8));
            }
        }
    }
    if (stellen.empty()) {
        return;
    }
    SF_INFO info{};
    SNDFILE* datei = sf_open(pfad.c_str(), SFM_READ, &info);
    ASSERT_NE(datei, nullptr) << sf_strerror(nullptr);
    std::vector<double> werte(static_cast<std::size_t>(info.frames * info.channels));
    ASSERT_EQ(sf_readf_double(datei, werte.data(), info.frames), info.frames);
    sf_close(datei);
    std::vector<double> hoechste(static_cast<std::size_t>(info.channels), 0.0);
    std::vector<std::uint32_t> rahmen(hoechste.size(), 0);
    for (std::size_t i = 0; i < werte.size(); ++i) {
        const std::size_t k = i % hoechste.size();
        if (std::fabs(werte[i]) > hoechste[k]) {
            hoechste[k] = std::fabs(werte[i]);
            rahmen[k] = static_cast<std::uint32_t>(i / hoechste.size());
        }
    }
    const std::string bytes = DateiLesen(pfad);
    for (const std::size_t stelle : stellen) {
        for (std::size_t k = 0; k < hoechste.size(); ++k) {
            SCOPED_TRACE("Kanal " + std::to_string(k));
            float wert = 0;
            std::memcpy(&wert, bytes.data() + stelle + 8 + 8 * k, 4);
            EXPECT_EQ(wert, static_cast<float>(hoechste[k]));
            EXPECT_EQ(bytes.substr(stelle + 12 + 8 * k, 4), Le(rahmen[k], 4));
        }
    }
}

// `ergebnis` written from the foreign track `quelle` against `vergleich` written from the same
// sound in a 44-byte-header track.
void ErgebnisPruefen(const fs::path& ergebnis, const fs::path& vergleich, const fs::path& quelle) {
    SCOPED_TRACE(ergebnis.filename().string());
    const auto spur = SpurOeffnen(ergebnis);
    const auto herkunft = SpurOeffnen(quelle);
    ASSERT_TRUE(spur && herkunft && DateiVorhanden(vergleich));
    EXPECT_EQ(Samplebytes(ergebnis), Samplebytes(vergleich));
    EXPECT_EQ(Fremdchunks(ergebnis), Fremdchunks(quelle));
    SpitzenPruefen(ergebnis, *spur);
    // Size fields that say what the file holds.
    const std::string bytes = DateiLesen(ergebnis);
    EXPECT_EQ(spur->riffGroesse, bytes.size() - 8);
    EXPECT_EQ(spur->davor.back().groesse, spur->DatenLaenge());
    EXPECT_EQ(spur->datenChunkEnde, spur->datenEnde);
    for (const auto& chunk : spur->davor) {
        if (chunk.Kennung() == "fact") {
            EXPECT_EQ(
                bytes.substr(static_cast<std::size_t>(chunk.anfang + 8), 4),
                Le(static_cast<std::uint32_t>(spur->DatenLaenge() / spur->format.blockAlign), 4));
        }
    }
    // libsndfile reads it in the track's format.
    SF_INFO info{};
    SNDFILE* datei = sf_open(ergebnis.c_str(), SFM_READ, &info);
    ASSERT_NE(datei, nullptr) << sf_strerror(nullptr);
    EXPECT_EQ(info.format, SndfileFormat(*herkunft));
    EXPECT_EQ(info.channels, herkunft->format.kanaele);
    EXPECT_EQ(info.samplerate, static_cast<int>(herkunft->format.samplesProSekunde));
    EXPECT_EQ(info.frames, spur->DatenLaenge() / spur->format.blockAlign);
    sf_close(datei);
}

class FremdeWav : public testing::TestWithParam<Fall> {};

TEST_P(FremdeWav, JedeOperation) {
    const Fall& fall = GetParam();
    SCOPED_TRACE(fall.name);
    if (fall.programm && QStandardPaths::findExecutable(fall.programm).isEmpty()) {
        GTEST_SKIP() << fall.programm << " fehlt";
    }
    TestOrdner quellordner;
    const fs::path quelle = quellordner.Pfad("quelle.wav");
    const std::string klang = Klangbytes();
    DateiSchreiben(quelle,
                   WavKopfBytes(WavFormat{}, static_cast<std::uint32_t>(klang.size())) + klang);
    const fs::path fremd = quellordner.Pfad("fremd.wav");
    fall.machen(quelle, fremd);
    const std::string original = DateiLesen(fremd);
    const auto spur = SpurOeffnen(fremd);

    for (const auto& operation : Operationen()) {
        SCOPED_TRACE(operation.name);
        TestOrdner ordner;
        fs::copy_file(fremd, ordner.Pfad("Track001.wav"));
        fs::copy_file(fremd, ordner.Pfad("Track002.wav"));
        const bool gleitkomma = spur && spur->Art() == Probenart::Gleitkomma;
        if (operation.vorbereiten) {
            operation.vorbereiten(ordner.Wurzel());
        }
        const auto vorher = ordner.Dateien();
        const auto lauf = Starten(operation.aufruf(ordner.Wurzel()));
        std::string verweigert = fall.meldung;
        if (verweigert.empty() && operation.monoGrund && spur->format.kanaele == 1) {
            verweigert = "Die Datei Track001.wav ist mono: sie hat keine zwei Kanäle " +
                         std::string(operation.monoGrund) + ".";
        }
        // The editor changes PCM of the recording formats only.
        if (verweigert.empty() && !operation.gleitkomma && (gleitkomma || !Aufnahmeformat(*spur))) {
            verweigert = "Die Datei hat ein nicht unterstütztes Format!";
        }
        if (!verweigert.empty()) {
            EXPECT_EQ(lauf.status, 1);
            EXPECT_NE(lauf.fehler.find(verweigert), std::string::npos) << lauf.fehler;
            EXPECT_EQ(ordner.Dateien(), vorher);
            EXPECT_EQ(DateiLesen(ordner.Pfad("Track001.wav")), original);
            EXPECT_EQ(DateiLesen(ordner.Pfad("Track002.wav")), original);
            continue;
        }
        ASSERT_EQ(lauf.status, 0) << lauf.fehler;
        // The same sound in 44-byte-header tracks, through the same operation.
        TestOrdner vergleich;
        const std::string samples = Samplebytes(fremd);
        std::string kopf = WavKopfBytes(WavFormat{spur->format.bitsProSample,
                                                  static_cast<int>(spur->format.samplesProSekunde),
                                                  spur->format.kanaele},
                                        static_cast<std::uint32_t>(samples.size()));
        if (spur->Art() == Probenart::Gleitkomma) {
            kopf[20] = 3;
        }
        DateiSchreiben(vergleich.Pfad("Track001.wav"), kopf + samples);
        DateiSchreiben(vergleich.Pfad("Track002.wav"), kopf + samples);
        if (operation.vorbereiten) {
            operation.vorbereiten(vergleich.Wurzel());
        }
        ASSERT_EQ(Starten(operation.aufruf(vergleich.Wurzel())).status, 0);
        EXPECT_EQ(ordner.Dateien(), vergleich.Dateien());
        for (const auto& name : operation.ergebnisse) {
            ErgebnisPruefen(ordner.Pfad(name), vergleich.Pfad(name), fremd);
        }
    }
}

// The chunks of `pfad` as Fremdchunks lists them, but for the format chunk; with `peakAlsJunk`
// each PEAK chunk as the JUNK chunk of the same bytes that it becomes.
std::vector<std::string> AndereChunks(const fs::path& pfad, bool peakAlsJunk) {
    const auto spur = SpurOeffnen(pfad);
    const std::string bytes = DateiLesen(pfad);
    std::vector<std::string> chunks;
    for (const auto& liste : {spur->davor, spur->danach}) {
        for (const auto& chunk : liste) {
            const auto inhalt = static_cast<std::size_t>(chunk.anfang + 8);
            if (chunk.Kennung() == "PEAK" && peakAlsJunk) {
                chunks.push_back("JUNK" + bytes.substr(inhalt, chunk.groesse));
            } else if (chunk.Kennung() != "data" && chunk.Kennung() != "fmt ") {
                chunks.push_back(chunk.Kennung() + (chunk.Kennung() == "fact" ? std::string()
                                                    : chunk.Kennung() == "PEAK"
                                                        ? bytes.substr(inhalt, 4)
                                                        : bytes.substr(inhalt, chunk.groesse)));
            }
        }
    }
    return chunks;
}

// The header editor on each layout: PCM, plain or extensible, gets the new rate, bits and
// channels in its own "fmt " chunk; the samples and every other chunk stay byte for byte where
// they were, the sizes, the sample count of "fact" and the peaks of "PEAK" say what the file
// holds in the new format, and libsndfile reads it so. With another channel count a PEAK chunk
// becomes JUNK. A codec, float and RF64 are refused untouched.
TEST_P(FremdeWav, Kopfdaten) {
    const Fall& fall = GetParam();
    SCOPED_TRACE(fall.name);
    if (fall.programm && QStandardPaths::findExecutable(fall.programm).isEmpty()) {
        GTEST_SKIP() << fall.programm << " fehlt";
    }
    TestOrdner quellordner;
    const fs::path quelle = quellordner.Pfad("quelle.wav");
    const std::string klang = Klangbytes();
    DateiSchreiben(quelle,
                   WavKopfBytes(WavFormat{}, static_cast<std::uint32_t>(klang.size())) + klang);
    const fs::path fremd = quellordner.Pfad("fremd.wav");
    fall.machen(quelle, fremd);
    const std::string original = DateiLesen(fremd);
    const auto alt = SpurOeffnen(fremd);
    for (const bool kanalwechsel : {false, true}) {
        SCOPED_TRACE(kanalwechsel ? "andere Kanalzahl" : "gleiche Kanalzahl");
        TestOrdner ordner;
        const fs::path spur = ordner.Pfad("Track001.wav");
        fs::copy_file(fremd, spur);
        // Another rate and depth, so that every field but the channels changes.
        const int bits = alt && alt->format.bitsProSample == 16 ? 24 : 16;
        const int bisher = alt ? alt->format.kanaele : 2;
        const int kanaele = kanalwechsel == (bisher == 1) ? 2 : 1;
        const auto lauf =
            Starten({"kopf", Q(spur), "22050", QString::number(bits), QString::number(kanaele)});
        // A header says how samples are read, whatever their number of channels; a codec,
        // float and RF64 it cannot describe.
        if (!alt || alt->Art() != Probenart::Pcm) {
            EXPECT_EQ(lauf.status, 1);
            EXPECT_EQ(lauf.fehler, "Die Datei Track001.wav hat ein nicht unterstütztes Format!\n");
            EXPECT_EQ(DateiLesen(spur), original);
            continue;
        }
        ASSERT_EQ(lauf.status, 0) << lauf.fehler;
        const auto neu = SpurOeffnen(spur);
        ASSERT_TRUE(neu);
        EXPECT_EQ(neu->format.formatTag, alt->format.formatTag);
        EXPECT_EQ(neu->format.kodierung, alt->format.kodierung);
        EXPECT_EQ(neu->format.samplesProSekunde, 22050u);
        EXPECT_EQ(neu->format.bitsProSample, bits);
        EXPECT_EQ(neu->format.kanaele, kanaele);
        EXPECT_TRUE(FormatfelderStimmig(neu->format));
        EXPECT_EQ(neu->datenAnfang, alt->datenAnfang);
        EXPECT_EQ(Samplebytes(spur), Samplebytes(fremd));
        EXPECT_EQ(AndereChunks(spur, false), AndereChunks(fremd, kanaele != bisher));
        SpitzenPruefen(spur, *neu);
        const std::string bytes = DateiLesen(spur);
        EXPECT_EQ(neu->riffGroesse, bytes.size() - 8);
        EXPECT_EQ(neu->davor.back().groesse, neu->DatenLaenge());
        for (const auto& chunk : neu->davor) {
            if (chunk.Kennung() == "fact") {
                EXPECT_EQ(
                    bytes.substr(static_cast<std::size_t>(chunk.anfang + 8), 4),
                    Le(static_cast<std::uint32_t>(neu->DatenLaenge() / neu->format.blockAlign), 4));
            }
        }
        SF_INFO info{};
        SNDFILE* datei = sf_open(spur.c_str(), SFM_READ, &info);
        ASSERT_NE(datei, nullptr) << sf_strerror(nullptr);
        EXPECT_EQ(info.format, SndfileFormat(*neu));
        EXPECT_EQ(info.channels, kanaele);
        EXPECT_EQ(info.samplerate, 22050);
        EXPECT_EQ(info.frames, neu->DatenLaenge() / neu->format.blockAlign);
        sf_close(datei);
    }
}

INSTANTIATE_TEST_SUITE_P(Korpus, FremdeWav, testing::ValuesIn(Faelle()),
                         [](const testing::TestParamInfo<Fall>& fall) {
                             return "Fall" + std::to_string(fall.index);
                         });

} // namespace
} // namespace sonabel
