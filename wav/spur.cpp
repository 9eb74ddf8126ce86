#include "wav/spur.h"

#include <algorithm>
#include <array>
#include <cstring>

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

void Le32Schreiben(char* p, std::uint32_t wert) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<char>((wert >> (8 * i)) & 0xff);
    }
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
    return kanonisch && format.formatTag == FormatTagPcm && format.bitsProSample == 16 &&
           FormatfelderStimmig(format);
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
    for (const auto& chunk : g.chunks) {
        if (chunk.anfang < g.datenAnfang) {
            spur.davor.push_back(chunk);
        } else if (chunk.anfang >= spur.datenEnde) {
            spur.danach.push_back(chunk);
        }
    }
    return spur;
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

bool NachspannSchreiben(const BinaerDatei& quelle, const Spur& spur, BinaerDatei& ziel) {
    const std::int64_t samplesEnde = ziel.Laenge();
    if (samplesEnde < spur.datenAnfang) {
        return false;
    }
    std::int64_t ende = samplesEnde;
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
    const bool riff = ziel.Schreiben(5, feld, 4);
    Le32Schreiben(feld, static_cast<std::uint32_t>(samplesEnde - spur.datenAnfang));
    return ziel.Schreiben(spur.datenAnfang - 3, feld, 4) && riff;
}

} // namespace sonabel
