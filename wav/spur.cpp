#include "wav/spur.h"

#include "wav/bytefolge.h"
#include "wav/samplekodierung.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <ctime>
#include <sys/stat.h>

namespace sonabel {

namespace fs = std::filesystem;

namespace {

// Where the samples end, by the rule of `Spur::datenEnde`.
std::int64_t SamplesEnde(const WavGliederung& g) {
    if (g.datenBisDateiende) {
        return g.dateiLaenge;
    }
    // Only whole chunks after the samples, ending with the file, are taken for chunks: a few
    // stray bytes after a stale data size are samples, as they always were.
    const std::int64_t datenende = g.datenAnfang + g.datenLaenge;
    std::int64_t ende = -1;
    for (const auto& chunk : g.chunks) {
        if (chunk.anfang >= datenende) {
            ende = chunk.anfang + 8 + chunk.groesse;
        }
    }
    if (ende == g.dateiLaenge || (ende + 1 == g.dateiLaenge && ende % 2 == 1)) {
        return datenende;
    }
    return g.dateiLaenge;
}

// The peak of each channel as a "PEAK" chunk holds it: the largest magnitude at full scale 1.0,
// as a float, and the frame where it first occurs.
struct Kanalspitze {
    float wert = 0;
    std::uint32_t rahmen = 0;
};

// Bytes that stand in for those of a file from a 0-based offset on, as if already written there.
struct Ueberdeckung {
    std::int64_t position = 0;
    std::string_view bytes;
};

// The peaks of the samples [anfang, ende) (0-based) of `datei`, read as if `statt` were written
// over them; nullopt when they cannot be read.
std::optional<std::vector<Kanalspitze>> SpitzenMessen(const BinaerDatei& datei,
                                                      const Samplekodierung& kodierung, int kanaele,
                                                      std::int64_t anfang, std::int64_t ende,
                                                      const Ueberdeckung& statt = {}) {
    std::vector<Kanalspitze> spitzen(static_cast<std::size_t>(kanaele));
    std::vector<double> hoechste(spitzen.size(), 0.0);
    const std::int64_t rahmenBytes = std::int64_t{kodierung.bytes} * kanaele;
    const std::int64_t blockRahmen = (1 << 20) / rahmenBytes;
    std::vector<std::byte> bytes(static_cast<std::size_t>(blockRahmen * rahmenBytes));
    std::vector<double> werte(static_cast<std::size_t>(blockRahmen * kanaele));
    const std::int64_t alleRahmen = (ende - anfang) / rahmenBytes;
    for (std::int64_t rahmen = 0; rahmen < alleRahmen; rahmen += blockRahmen) {
        const std::int64_t n = std::min(blockRahmen, alleRahmen - rahmen);
        const std::int64_t von = anfang + rahmen * rahmenBytes;
        if (datei.Lesen(von + 1, bytes.data(), n * rahmenBytes) < n * rahmenBytes) {
            return std::nullopt;
        }
        const std::int64_t deckVon = std::max(von, statt.position);
        const std::int64_t deckBis = std::min(
            von + n * rahmenBytes, statt.position + static_cast<std::int64_t>(statt.bytes.size()));
        if (deckVon < deckBis) {
            std::memcpy(bytes.data() + (deckVon - von),
                        statt.bytes.data() + (deckVon - statt.position),
                        static_cast<std::size_t>(deckBis - deckVon));
        }
        const auto anzahl = static_cast<std::size_t>(n * kanaele);
        SamplesLesen(kodierung, std::span(bytes.data(), anzahl * kodierung.bytes),
                     std::span(werte.data(), anzahl));
        for (std::size_t k = 0; k < spitzen.size(); ++k) {
            double hoechster = hoechste[k];
            std::size_t wo = anzahl;
            for (std::size_t i = k; i < anzahl; i += spitzen.size()) {
                // Strictly larger: the first frame of the peak counts, and NaN never does.
                if (std::fabs(werte[i]) > hoechster) {
                    hoechster = std::fabs(werte[i]);
                    wo = i;
                }
            }
            if (wo < anzahl) {
                hoechste[k] = hoechster;
                spitzen[k].rahmen = static_cast<std::uint32_t>(rahmen + wo / spitzen.size());
            }
        }
    }
    for (std::size_t k = 0; k < spitzen.size(); ++k) {
        spitzen[k].wert = static_cast<float>(hoechste[k]);
    }
    return spitzen;
}

// What the writer does to each "PEAK" chunk of `datei` at the 0-based offsets `stellen`, the
// samples [anfang, ende) read as if `statt` stood over them: `neu(stelle, bytes)` gets the peaks
// of a chunk whose peaks change (the bytes after its version and time stamp); a chunk whose
// peaks stay is left, and so is one too short for the channels or of samples the codec does not
// read. False when the samples cannot be read or `neu` fails.
template <typename Neu>
bool SpitzenVergleichen(const BinaerDatei& datei, const Spur& spur,
                        const std::vector<std::int64_t>& stellen, std::int64_t anfang,
                        std::int64_t ende, const Ueberdeckung& statt, Neu&& neu) {
    const auto kodierung = Samplekodierung::Von(spur.format);
    const int kanaele = spur.format.kanaele;
    if (stellen.empty() || !kodierung || kanaele < 1 ||
        spur.format.blockAlign != kodierung->bytes * kanaele) {
        return true;
    }
    std::optional<std::vector<Kanalspitze>> spitzen;
    bool gut = true;
    for (const std::int64_t stelle : stellen) {
        const std::int64_t laenge = 8 + 8 * std::int64_t{kanaele};
        std::vector<char> alt(static_cast<std::size_t>(8 + laenge));
        if (datei.Lesen(stelle + 1, alt.data(), 8 + laenge) < 8 + laenge ||
            std::memcmp(alt.data(), "PEAK", 4) != 0 || Le32Lesen(alt.data() + 4) < laenge) {
            continue;
        }
        if (!spitzen) {
            spitzen = SpitzenMessen(datei, *kodierung, kanaele, anfang, ende, statt);
            if (!spitzen) {
                return false;
            }
        }
        std::vector<char> bytes(alt.begin() + 16, alt.end());
        for (std::size_t k = 0; k < spitzen->size(); ++k) {
            Le32Schreiben(bytes.data() + 8 * k, std::bit_cast<std::uint32_t>((*spitzen)[k].wert));
            Le32Schreiben(bytes.data() + 8 * k + 4, (*spitzen)[k].rahmen);
        }
        if (!std::equal(bytes.begin(), bytes.end(), alt.begin() + 16)) {
            gut = neu(stelle, bytes) && gut;
        }
    }
    return gut;
}

// Writes the peaks of the new samples [anfang, ende) into the "PEAK" chunks of `ziel` at the
// 0-based offsets `stellen`, with a new time stamp where they changed. False on a failed write.
bool SpitzenErneuern(BinaerDatei& ziel, const Spur& spur, const std::vector<std::int64_t>& stellen,
                     std::int64_t anfang, std::int64_t ende) {
    char zeit[4];
    Le32Schreiben(zeit, static_cast<std::uint32_t>(std::time(nullptr)));
    return SpitzenVergleichen(ziel, spur, stellen, anfang, ende, {},
                              [&](std::int64_t stelle, const std::vector<char>& neu) {
                                  return ziel.Schreiben(stelle + 13, zeit, 4) &&
                                         ziel.Schreiben(stelle + 17, neu.data(),
                                                        static_cast<std::int64_t>(neu.size()));
                              });
}

// Where the "PEAK" chunks of `spur` stand, before and after the samples, in the file as it is.
std::vector<std::int64_t> Spitzenstellen(const Spur& spur) {
    std::vector<std::int64_t> stellen;
    for (const auto& liste : {spur.davor, spur.danach}) {
        for (const auto& chunk : liste) {
            if (chunk.Kennung() == "PEAK") {
                stellen.push_back(chunk.anfang);
            }
        }
    }
    return stellen;
}

} // namespace

Probenart Spur::Art() const {
    if (format.kodierung == FormatTagPcm) {
        return Probenart::Pcm;
    }
    if (format.kodierung == FormatTagGleitkomma) {
        return Probenart::Gleitkomma;
    }
    return Probenart::Andere;
}

bool Spur::KanonischesPcm() const {
    // The sample operations read channels and bits as signed 16-bit numbers.
    return kanonisch && format.formatTag == FormatTagPcm && format.kanaele >= 1 &&
           format.kanaele <= 0x7fff && format.bitsProSample >= 8 &&
           format.bitsProSample <= 0x7fff && format.bitsProSample % 8 == 0;
}

bool Spur::KanonischesPcm16() const {
    return KanonischesPcm() && format.bitsProSample == 16;
}

bool Spur::Verarbeitbar() const {
    return Art() == Probenart::Pcm && format.bitsProSample == 16 && FormatfelderStimmig(format);
}

bool Spur::Lesbar() const {
    const bool gleitkomma = Art() == Probenart::Gleitkomma && format.bitsProSample == 32;
    return (Art() == Probenart::Pcm || gleitkomma) && FormatfelderStimmig(format);
}

std::string KodierungName(std::uint16_t kodierung) {
    switch (kodierung) {
    case 2:
    case 0x11:
        return "ADPCM";
    case 6:
        return "A-law";
    case 7:
        return "μ-law";
    case 0x50:
        return "MPEG";
    case 0x55:
        return "MP3";
    default:
        return std::to_string(kodierung);
    }
}

std::string FormatText(const Spur& spur) {
    const auto kanaele = spur.format.kanaele;
    const std::string kanalwort = kanaele == 2   ? "Stereo"
                                  : kanaele <= 1 ? "Mono"
                                                 : std::to_string(kanaele) + " Kanäle";
    std::string art;
    switch (spur.Art()) {
    case Probenart::Pcm:
        art = std::to_string(spur.format.bitsProSample) + "Bit";
        break;
    case Probenart::Gleitkomma:
        art = std::to_string(spur.format.bitsProSample) + "Bit Float";
        break;
    case Probenart::Andere:
        art = KodierungName(spur.format.kodierung);
        break;
    }
    return art + " " + KilohertzText(static_cast<std::int32_t>(spur.format.samplesProSekunde)) +
           "Khz " + kanalwort;
}

std::optional<std::int64_t> SpurSekunden(const Spur& spur) {
    // PCM and float from their frames; a codec from the byte rate its header names.
    const std::int64_t rate =
        spur.Art() == Probenart::Andere
            ? spur.format.bytesProSekunde
            : static_cast<std::int64_t>(spur.format.samplesProSekunde) * spur.format.blockAlign;
    if (rate <= 0) {
        return std::nullopt;
    }
    return spur.DatenLaenge() / rate;
}

std::optional<std::string> Formatgrund(const Spur& spur) {
    if (spur.Art() == Probenart::Andere) {
        return "Die Datei ist im Format " + KodierungName(spur.format.kodierung) +
               " gespeichert. Sonabel bearbeitet nur PCM- und Gleitkomma-WAVs.";
    }
    if (spur.format.kanaele > 2) {
        return "Die Datei hat " + std::to_string(spur.format.kanaele) +
               " Kanäle. Sonabel bearbeitet nur Mono- und Stereo-WAVs.";
    }
    return std::nullopt;
}

std::optional<std::string> Formatgrund(const fs::path& pfad) {
    if (const auto spur = SpurOeffnen(pfad)) {
        return Formatgrund(*spur);
    }
    // RF64 (and its broadcast twin BW64) replaces the RIFF head for files beyond 4 GB.
    char kennung[4] = {};
    BinaerDatei datei(pfad, BinaerDatei::Modus::Lesen);
    if (datei.Offen() && datei.Lesen(1, kennung, 4) == 4 &&
        (std::memcmp(kennung, "RF64", 4) == 0 || std::memcmp(kennung, "BW64", 4) == 0)) {
        return std::string("Die Datei ist im Format RF64 gespeichert. Sonabel bearbeitet nur "
                           "WAV-Dateien mit RIFF-Kopf bis 4 GB.");
    }
    return std::nullopt;
}

WavKopf Spur::Kopf() const {
    WavKopf kopf;
    std::memcpy(kopf.riff.data(), "RIFF", 4);
    std::memcpy(kopf.wave.data(), "WAVE", 4);
    std::memcpy(kopf.fmt.data(), "fmt ", 4);
    std::memcpy(kopf.data.data(), "data", 4);
    kopf.riffGroesse = riffGroesse;
    for (const auto& chunk : davor) {
        if (chunk.Kennung() == "fmt ") {
            kopf.fmtGroesse = chunk.groesse;
            break;
        }
    }
    kopf.datenGroesse = davor.empty() ? 0 : davor.back().groesse;
    kopf.formatTag = static_cast<std::int16_t>(format.formatTag);
    kopf.kanaele = static_cast<std::int16_t>(format.kanaele);
    kopf.samplesProSekunde = static_cast<std::int32_t>(format.samplesProSekunde);
    kopf.bytesProSekunde = static_cast<std::int32_t>(format.bytesProSekunde);
    kopf.blockAlign = static_cast<std::int16_t>(format.blockAlign);
    kopf.bitsProSample = static_cast<std::int16_t>(format.bitsProSample);
    return kopf;
}

std::optional<Spur> SpurOeffnen(const fs::path& pfad, WavLesefehler* fehler) {
    auto befund = WavLesen(pfad);
    if (!befund) {
        if (fehler) {
            *fehler = befund.fehler;
        }
        return std::nullopt;
    }
    return SpurAus(*befund.gliederung, pfad);
}

Spur SpurAus(const WavGliederung& g, const fs::path& pfad) {
    Spur spur;
    spur.pfad = pfad;
    spur.format = g.format;
    spur.dateiLaenge = g.dateiLaenge;
    spur.riffGroesse = g.riffGroesse;
    spur.datenAnfang = g.datenAnfang;
    spur.datenEnde = SamplesEnde(g);
    spur.datenChunkEnde = g.datenAnfang + g.datenLaenge;
    spur.kanonisch = g.kanonisch;
    spur.geraet = g.geraet;
    spur.knoten = g.knoten;
    for (const auto& chunk : g.chunks) {
        if (chunk.anfang < g.datenAnfang) {
            spur.davor.push_back(chunk);
        } else if (chunk.anfang >= spur.datenEnde) {
            spur.danach.push_back(chunk);
        }
    }
    return spur;
}

bool DieselbeDatei(const Spur& spur, const BinaerDatei& datei) {
    struct stat offen {};
    struct stat name {};
    if (!datei.Offen() || ::fstat(datei.Deskriptor(), &offen) != 0 ||
        ::stat(spur.pfad.c_str(), &name) != 0) {
        return false;
    }
    const bool gelesen =
        spur.knoten == 0 || (static_cast<std::uint64_t>(offen.st_dev) == spur.geraet &&
                             static_cast<std::uint64_t>(offen.st_ino) == spur.knoten);
    return gelesen && offen.st_dev == name.st_dev && offen.st_ino == name.st_ino;
}

std::int64_t Datenende(const fs::path& pfad) {
    if (auto spur = SpurOeffnen(pfad)) {
        return spur->datenEnde;
    }
    return BinaerDatei(pfad, BinaerDatei::Modus::Lesen).Laenge();
}

bool VorspannKopieren(const BinaerDatei& quelle, const Spur& spur, BinaerDatei& ziel) {
    std::vector<char> bytes(static_cast<std::size_t>(spur.datenAnfang));
    if (quelle.Lesen(1, bytes.data(), spur.datenAnfang) < spur.datenAnfang) {
        return false;
    }
    return ziel.Schreiben(1, bytes.data(), spur.datenAnfang);
}

bool PasstInWav(const Spur& spur, std::int64_t samples) {
    if (samples < 0 || samples > 0xFFFFFFFFLL) {
        return false;
    }
    std::int64_t ende = spur.datenAnfang + samples;
    if (!spur.danach.empty()) {
        ende += samples % 2 + (spur.dateiLaenge - spur.danach.front().anfang);
    }
    return ende <= GroessteWavLaenge;
}

bool NachspannSchreiben(const BinaerDatei& quelle, const Spur& spur, BinaerDatei& ziel) {
    const std::int64_t samplesEnde = ziel.Laenge();
    if (samplesEnde < spur.datenAnfang) {
        return false;
    }
    std::int64_t ende = samplesEnde;
    // Where the "PEAK" chunks stand in the new file: before the samples where they stood,
    // after them moved with the new end of the samples.
    std::vector<std::int64_t> spitzenStellen;
    for (const auto& chunk : spur.davor) {
        if (chunk.Kennung() == "PEAK") {
            spitzenStellen.push_back(chunk.anfang);
        }
    }
    if (!spur.danach.empty()) {
        // A chunk begins on an even offset: an odd number of sample bytes gets one pad byte.
        if ((samplesEnde - spur.datenAnfang) % 2 == 1) {
            const char null = 0;
            if (!ziel.Schreiben(ende + 1, &null, 1)) {
                return false;
            }
            ++ende;
        }
        const std::int64_t von = spur.danach.front().anfang;
        const std::int64_t anzahl = spur.dateiLaenge - von;
        for (const auto& chunk : spur.danach) {
            if (chunk.Kennung() == "PEAK") {
                spitzenStellen.push_back(ende + chunk.anfang - von);
            }
        }
        if (ende + anzahl > GroessteWavLaenge ||
            !ziel.Kopieren(quelle, von + 1, ende + 1, anzahl)) {
            return false;
        }
        ende += anzahl;
    }
    if (ende > GroessteWavLaenge || samplesEnde - spur.datenAnfang > 0xFFFFFFFFLL) {
        return false;
    }
    char feld[4];
    Le32Schreiben(feld, static_cast<std::uint32_t>(ende - 8));
    bool gut = ziel.Schreiben(5, feld, 4);
    // The sample count of a "fact" chunk: the frames the new samples hold.
    for (const auto& chunk : spur.davor) {
        if (chunk.Kennung() == "fact" && chunk.groesse >= 4 && spur.format.blockAlign > 0) {
            const std::int64_t rahmen = (samplesEnde - spur.datenAnfang) / spur.format.blockAlign;
            Le32Schreiben(feld, static_cast<std::uint32_t>(rahmen));
            gut = ziel.Schreiben(chunk.anfang + 9, feld, 4) && gut;
        }
    }
    // The peaks the chunk names are those of the new samples.
    gut = SpitzenErneuern(ziel, spur, spitzenStellen, spur.datenAnfang, samplesEnde) && gut;
    Le32Schreiben(feld, static_cast<std::uint32_t>(samplesEnde - spur.datenAnfang));
    return ziel.Schreiben(spur.datenAnfang - 3, feld, 4) && gut;
}

namespace {

// The 32-bit field at 0-based `position` of `quelle` equals `wert`.
bool FeldIst(const BinaerDatei& quelle, std::int64_t position, std::int64_t wert) {
    char feld[4] = {};
    return quelle.Lesen(position + 1, feld, 4) == 4 && Le32Lesen(feld) == wert;
}

} // namespace

bool NachspannBleibt(const BinaerDatei& quelle, const Spur& spur) {
    const std::int64_t samples = spur.DatenLaenge();
    if (samples < 0 || samples > 0xFFFFFFFFLL || spur.dateiLaenge > GroessteWavLaenge ||
        quelle.Laenge() != spur.dateiLaenge) {
        return false;
    }
    if (spur.danach.empty()) {
        return spur.datenEnde == spur.dateiLaenge;
    }
    // The writer puts a pad byte of 0 after odd samples and the chunks right after it.
    const std::int64_t pad = samples % 2;
    if (spur.danach.front().anfang != spur.datenEnde + pad) {
        return false;
    }
    char padByte = 0;
    return pad == 0 || (quelle.Lesen(spur.datenEnde + 1, &padByte, 1) == 1 && padByte == 0);
}

bool RahmenBleibt(const BinaerDatei& quelle, const Spur& spur) {
    if (!NachspannBleibt(quelle, spur) || !FeldIst(quelle, 4, spur.dateiLaenge - 8) ||
        !FeldIst(quelle, spur.datenAnfang - 4, spur.DatenLaenge())) {
        return false;
    }
    for (const auto& chunk : spur.davor) {
        if (chunk.Kennung() == "fact" && chunk.groesse >= 4 && spur.format.blockAlign > 0 &&
            !FeldIst(quelle, chunk.anfang + 8, spur.DatenLaenge() / spur.format.blockAlign)) {
            return false;
        }
    }
    return true;
}

bool SpitzenBleiben(const BinaerDatei& quelle, const Spur& spur, std::int64_t position,
                    std::string_view neu) {
    bool bleiben = true;
    const bool gelesen =
        SpitzenVergleichen(quelle, spur, Spitzenstellen(spur), spur.datenAnfang, spur.datenEnde,
                           {position, neu}, [&](std::int64_t, const std::vector<char>&) {
                               bleiben = false;
                               return true;
                           });
    return gelesen && bleiben;
}

} // namespace sonabel
