#include "kopf/kopfeditor.h"

#include "core/bereichkopie.h"
#include "core/dateien.h"
#include "core/verlauf.h"
#include "core/zahl.h"
#include "wav/bytefolge.h"
#include "wav/spur.h"
#include "wav/wav.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace sonabel {

namespace fs = std::filesystem;

namespace {

using Rohkopf = std::array<char, WavKopf::Groesse>;

Kopfergebnis Fehler(Kopfstatus status, const std::string& meldung) {
    return {status, meldung};
}

std::string Name(const fs::path& pfad) {
    return pfad.filename().string();
}

// The track's full path, through links, as every program that opens it names it.
std::string VollerPfad(const fs::path& spur) {
    std::error_code fehler;
    auto voll = fs::weakly_canonical(fs::absolute(spur, fehler), fehler);
    return (fehler ? spur.lexically_normal() : voll).string();
}

// What the side file holds after the 44 header bytes: the track's length (8 bytes, little
// endian) and its full path.
std::string Beschreibung(std::int64_t laenge, const std::string& pfad) {
    std::string text(8, '\0');
    for (int i = 0; i < 8; ++i) {
        text[static_cast<std::size_t>(i)] = static_cast<char>((laenge >> (8 * i)) & 0xFF);
    }
    return text + pfad;
}

// Writes the 44 bytes in place where the track allows it (kept for undo, see BereichErsetzen):
// true when done, false when the track must be copied; `fehler` when the write failed.
bool AmOrtGeschrieben(const fs::path& spur, const Rohkopf& kopf, bool& fehler) {
    const auto ausgang = BereichErsetzen(spur, 0, std::string_view(kopf.data(), WavKopf::Groesse));
    fehler = ausgang == Bereichsersetzung::Fehler;
    return ausgang == Bereichsersetzung::Geschrieben;
}

// Copies the track beside itself, writes `kopf` over the copy's first 44 bytes and renames the
// copy over the track. The rest is copied as it is; on failure the track is untouched. A large
// track gets the 44 bytes in place instead.
bool KopfErsetzen(const fs::path& spur, const Rohkopf& kopf) {
    BinaerDatei quelle(spur, BinaerDatei::Modus::Lesen);
    const std::int64_t laenge = quelle.Laenge();
    if (!quelle.Offen() || laenge < WavKopf::Groesse) {
        return false;
    }
    bool fehler = false;
    if (AmOrtGeschrieben(spur, kopf, fehler) || fehler) {
        return !fehler;
    }
    SichereErsetzung ersetzung(spur);
    if (!ersetzung.Bereit() ||
        ::pwrite(ersetzung.Deskriptor(), kopf.data(), WavKopf::Groesse, 0) != WavKopf::Groesse) {
        return false;
    }
    const std::int64_t rest = laenge - WavKopf::Groesse;
    if (BereichKopieren(quelle.Deskriptor(), WavKopf::Groesse, ersetzung.Deskriptor(),
                        WavKopf::Groesse, rest) != rest) {
        return false;
    }
    return ersetzung.Uebernehmen();
}

// A track whose header may get other format fields: PCM samples, plain or extensible, in any
// layout of chunks. The fields are those to be corrected, so they need not agree.
bool KopfAnnehmbar(const Spur& spur) {
    const auto& f = spur.format;
    const bool pcm = f.formatTag == FormatTagPcm ||
                     (f.formatTag == FormatTagErweitert && f.kodierung == FormatTagPcm);
    return pcm && f.kanaele >= 1 && f.kanaele <= 0x7fff && f.bitsProSample >= 8 &&
           f.bitsProSample <= 0x7fff && f.bitsProSample % 8 == 0;
}

// The format fields of `angaben`, in the coding `spur` has.
WavFormatfelder NeueFormatfelder(const Spur& spur, const Kopfangaben& angaben) {
    WavFormatfelder neu = spur.format;
    neu.kanaele = static_cast<std::uint16_t>(angaben.kanaele);
    neu.samplesProSekunde = static_cast<std::uint32_t>(angaben.samplesProSekunde);
    neu.blockAlign = static_cast<std::uint16_t>(angaben.kanaele * angaben.bits / 8);
    neu.bytesProSekunde = static_cast<std::uint32_t>(angaben.samplesProSekunde) * neu.blockAlign;
    neu.bitsProSample = static_cast<std::uint16_t>(angaben.bits);
    return neu;
}

std::uint16_t Le16Lesen(const char* p) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(p[0]) |
                                      static_cast<unsigned char>(p[1]) << 8);
}

void Le16Schreiben(char* p, std::uint16_t wert) {
    p[0] = static_cast<char>(wert & 0xff);
    p[1] = static_cast<char>(wert >> 8);
}

// The "fmt " chunk of `spur`, if the reader found one of at least the 16 bytes of the fields.
const WavChunk* Formatchunk(const Spur& spur) {
    for (const auto& chunk : spur.davor) {
        if (chunk.Kennung() == "fmt " && chunk.groesse >= 16) {
            return &chunk;
        }
    }
    return nullptr;
}

// The peaks of a "PEAK" chunk are per channel: with another channel count it would describe
// channels that are not there, and readers refuse a file whose PEAK chunk does not fit its
// channels. It becomes a "JUNK" chunk of the same size, which every reader skips, so that no
// byte moves.
bool PeakWirdJunk(const Spur& spur, const WavFormatfelder& neu) {
    return neu.kanaele != spur.format.kanaele;
}

// The bytes of `spur` before its samples with the fields of `neu` in its "fmt " chunk (its tag
// and size stay; in the extensible format the valid bits follow the bits, and the speaker mask
// a changed channel count); every other chunk as it is. nullopt when they cannot be read.
std::optional<std::string> VorspannMitFormat(const BinaerDatei& quelle, const Spur& spur,
                                             const WavFormatfelder& neu) {
    const WavChunk* fmt = Formatchunk(spur);
    std::string bytes(static_cast<std::size_t>(spur.datenAnfang), '\0');
    if (!fmt || quelle.Lesen(1, bytes.data(), spur.datenAnfang) != spur.datenAnfang) {
        return std::nullopt;
    }
    char* felder = bytes.data() + fmt->anfang + 8;
    Le16Schreiben(felder + 2, neu.kanaele);
    Le32Schreiben(felder + 4, neu.samplesProSekunde);
    Le32Schreiben(felder + 8, neu.bytesProSekunde);
    Le16Schreiben(felder + 12, neu.blockAlign);
    Le16Schreiben(felder + 14, neu.bitsProSample);
    if (neu.formatTag == FormatTagErweitert && fmt->groesse >= 24) {
        Le16Schreiben(felder + 18, neu.bitsProSample);
        if (neu.kanaele != spur.format.kanaele) {
            // Front centre for one channel, front left and right for two.
            Le32Schreiben(felder + 20, neu.kanaele == 1 ? 0x4 : 0x3);
        }
    }
    return bytes;
}

// Writes `vorspann` (the bytes before the samples of `spur`, of the same length, holding the
// format `neu`) through the track writer: the samples, then the chunks that followed them, with
// the sizes, the sample count of "fact" and the peaks of "PEAK" of the samples read in the new
// format (or PEAK turned JUNK, see PeakWirdJunk). When that leaves every byte after the samples
// as it is and no peaks change, only the bytes before the samples change: written in place,
// with the sizes of the track as it is.
bool FormatSchreiben(const Spur& spur, const BinaerDatei& quelle, std::string vorspann,
                     const WavFormatfelder& format) {
    Spur neu = spur;
    neu.format = format;
    bool junkDanach = false;
    if (PeakWirdJunk(spur, format)) {
        // No peaks are written into them: they are no longer PEAK chunks.
        for (auto* liste : {&neu.davor, &neu.danach}) {
            for (auto& chunk : *liste) {
                if (chunk.Kennung() == "PEAK") {
                    std::memcpy(chunk.kennung.data(), "JUNK", 4);
                    if (liste == &neu.davor) {
                        std::memcpy(vorspann.data() + chunk.anfang, "JUNK", 4);
                    }
                    junkDanach = junkDanach || liste == &neu.danach;
                }
            }
        }
    }
    if (spur.dateiLaenge >= AmOrtAbGroesse && !junkDanach && NachspannBleibt(quelle, spur) &&
        SpitzenBleiben(quelle, neu)) {
        std::string amOrt = vorspann;
        Le32Schreiben(amOrt.data() + 4, static_cast<std::uint32_t>(spur.dateiLaenge - 8));
        Le32Schreiben(amOrt.data() + spur.datenAnfang - 4,
                      static_cast<std::uint32_t>(spur.DatenLaenge()));
        for (const auto& chunk : spur.davor) {
            if (chunk.Kennung() == "fact" && chunk.groesse >= 4 && format.blockAlign > 0) {
                Le32Schreiben(amOrt.data() + chunk.anfang + 8,
                              static_cast<std::uint32_t>(spur.DatenLaenge() / format.blockAlign));
            }
        }
        switch (BereichErsetzen(spur.pfad, 0, amOrt)) {
        case Bereichsersetzung::Geschrieben:
            return true;
        case Bereichsersetzung::Fehler:
            return false;
        case Bereichsersetzung::NichtHier:
            break;
        }
    }
    SichereErsetzung ersetzung(spur.pfad);
    BinaerDatei ziel(ersetzung);
    if (!ersetzung.Bereit() ||
        !ziel.Schreiben(1, vorspann.data(), static_cast<std::int64_t>(vorspann.size())) ||
        !ziel.Kopieren(quelle, spur.datenAnfang + 1, spur.datenAnfang + 1, spur.DatenLaenge()) ||
        !NachspannSchreiben(quelle, neu, ziel)) {
        return false;
    }
    if (junkDanach) {
        // The chunks after the samples stand right after them and their pad byte.
        const std::int64_t verschoben = spur.datenAnfang + spur.DatenLaenge() +
                                        spur.DatenLaenge() % 2 - spur.danach.front().anfang;
        for (const auto& chunk : spur.danach) {
            if (chunk.Kennung() == "PEAK" &&
                !ziel.Schreiben(chunk.anfang + verschoben + 1, "JUNK", 4)) {
                return false;
            }
        }
    }
    ziel.Schliessen();
    return ersetzung.Uebernehmen();
}

// The new fields of `angaben` through the track writer.
bool KopfVorSamplesSchreiben(const Spur& spur, const Kopfangaben& angaben) {
    BinaerDatei quelle(spur.pfad, BinaerDatei::Modus::Lesen);
    if (!quelle.Offen() || quelle.Laenge() != spur.dateiLaenge) {
        return false;
    }
    const WavFormatfelder neu = NeueFormatfelder(spur, angaben);
    const auto vorspann = VorspannMitFormat(quelle, spur, neu);
    return vorspann && FormatSchreiben(spur, quelle, *vorspann, neu);
}

} // namespace

const std::vector<int>& KopfBittiefen() {
    static const std::vector<int> tiefen = [] {
        std::vector<int> t;
        for (const auto& modus : Aufnahmemodi()) {
            if (std::find(t.begin(), t.end(), modus.bits) == t.end()) {
                t.push_back(modus.bits);
            }
        }
        std::sort(t.begin(), t.end());
        return t;
    }();
    return tiefen;
}

std::optional<Kopfangaben> KopfangabenLesen(const fs::path& spur) {
    // The fields of the "fmt " chunk wherever it stands; the fixed 44 bytes of a file the reader
    // cannot walk.
    if (const auto geoeffnet = SpurOeffnen(spur)) {
        return Kopfangaben{static_cast<int>(geoeffnet->format.samplesProSekunde),
                           geoeffnet->format.bitsProSample, geoeffnet->format.kanaele};
    }
    auto kopf = KopfLesen(spur);
    if (!kopf) {
        return std::nullopt;
    }
    return Kopfangaben{kopf->samplesProSekunde, kopf->bitsProSample, kopf->kanaele};
}

std::optional<int> FrequenzAusText(std::string_view text) {
    return GanzeZahlImBereich(text, KleinsteWiedergabefrequenz, GroessteWiedergabefrequenz);
}

bool KopfangabenZulaessig(const Kopfangaben& angaben) {
    const auto& tiefen = KopfBittiefen();
    return angaben.samplesProSekunde >= KleinsteWiedergabefrequenz &&
           angaben.samplesProSekunde <= GroessteWiedergabefrequenz &&
           std::find(tiefen.begin(), tiefen.end(), angaben.bits) != tiefen.end() &&
           (angaben.kanaele == 1 || angaben.kanaele == 2);
}

std::string AltkopfPfad(const std::string& laufzeitordner, const fs::path& spur) {
    // FNV-1a: the same number in every run and every program.
    std::uint64_t zahl = 14695981039346656037ULL;
    for (unsigned char c : VollerPfad(spur)) {
        zahl = (zahl ^ c) * 1099511628211ULL;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(zahl));
    return laufzeitordner + "altkopf-" + hex;
}

Kopfergebnis AltkopfSichern(const fs::path& spur, const fs::path& altkopf) {
    BinaerDatei datei(spur, BinaerDatei::Modus::Lesen);
    if (!datei.Offen()) {
        return Fehler(Kopfstatus::Dateifehler,
                      "Die Datei " + Name(spur) + " kann nicht gelesen werden!");
    }
    if (datei.Laenge() < WavKopf::Groesse) {
        return Fehler(Kopfstatus::NichtUnterstuetzt,
                      "Die Datei " + Name(spur) + " ist kürzer als ein WAVE-Kopf!");
    }
    Rohkopf kopf{};
    datei.Lesen(1, kopf.data(), WavKopf::Groesse);
    if (!DateiErsetzen(altkopf, std::string(kopf.data(), kopf.size()) +
                                    Beschreibung(datei.Laenge(), VollerPfad(spur)))) {
        return Fehler(Kopfstatus::Dateifehler,
                      "Der alte Kopf kann nicht gesichert werden: " + altkopf.string());
    }
    return {};
}

Kopfergebnis NeuenKopfSchreiben(const fs::path& spur, const Kopfangaben& angaben) {
    if (!KopfangabenZulaessig(angaben)) {
        const bool frequenzFalsch = angaben.samplesProSekunde < KleinsteWiedergabefrequenz ||
                                    angaben.samplesProSekunde > GroessteWiedergabefrequenz;
        return Fehler(Kopfstatus::Unzulaessig,
                      frequenzFalsch
                          ? FrequenzMeldung
                          : "Es sind nur 8, 16, 24 oder 32 Bit und 1 oder 2 Kanäle zulässig!");
    }
    // The sizes are those of the track as it is under the lock: an operation finishing in
    // between would leave a header claiming the old length.
    Spursperre sperre(spur);
    if (!sperre.Gehalten()) {
        return Fehler(Kopfstatus::Gesperrt, GesperrtMeldung);
    }
    // The fields are written into the track's own "fmt " chunk: every other chunk, before or
    // after the samples, stays where it is.
    const auto geoeffnet = SpurOeffnen(spur);
    if (!geoeffnet || !KopfAnnehmbar(*geoeffnet)) {
        return Fehler(Kopfstatus::NichtUnterstuetzt,
                      "Die Datei " + Name(spur) + " hat ein nicht unterstütztes Format!");
    }
    if (geoeffnet->dateiLaenge > GroessteWavLaenge) {
        return Fehler(Kopfstatus::NichtUnterstuetzt,
                      "Die Datei " + Name(spur) + " ist zu groß für einen WAVE-Kopf!");
    }
    if (!KopfVorSamplesSchreiben(*geoeffnet, angaben)) {
        return Fehler(Kopfstatus::Dateifehler, "Der neue Kopf kann nicht in die Datei " +
                                                   Name(spur) + " geschrieben werden!");
    }
    return {};
}

Kopfergebnis AltkopfZurueckschreiben(const fs::path& spur, const fs::path& altkopf) {
    BinaerDatei sicherung(altkopf, BinaerDatei::Modus::Lesen);
    const std::int64_t groesse = sicherung.Laenge();
    std::string inhalt(static_cast<std::size_t>(std::max<std::int64_t>(groesse, 0)), '\0');
    if (!sicherung.Offen() || groesse < WavKopf::Groesse + 8 ||
        sicherung.Lesen(1, inhalt.data(), groesse) != groesse) {
        return Fehler(Kopfstatus::Dateifehler,
                      "Der alte Kopf kann nicht gelesen werden: " + altkopf.string());
    }
    Spursperre sperre(spur);
    if (!sperre.Gehalten()) {
        return Fehler(Kopfstatus::Gesperrt, GesperrtMeldung);
    }
    Rohkopf kopf{};
    std::memcpy(kopf.data(), inhalt.data(), WavKopf::Groesse);
    BinaerDatei datei(spur, BinaerDatei::Modus::Lesen);
    Rohkopf jetzt{};
    if (datei.Offen() && datei.Lesen(1, jetzt.data(), WavKopf::Groesse) == WavKopf::Groesse &&
        jetzt == kopf) {
        return {}; // nothing was changed
    }
    // The saved sizes describe the track as it was at the saving: the header fits only the
    // same track at the same length, its samples still right behind the 44 bytes; in another
    // layout, its format fields fit only a format chunk that stands where they were saved.
    const auto geoeffnet = SpurOeffnen(spur);
    const WavChunk* fmt = geoeffnet ? Formatchunk(*geoeffnet) : nullptr;
    const bool feldImKopf = fmt && fmt->anfang + 8 + 16 <= WavKopf::Groesse &&
                            std::memcmp(kopf.data() + fmt->anfang, "fmt ", 4) == 0 &&
                            KopfAnnehmbar(*geoeffnet);
    if (!datei.Offen() || !geoeffnet || !(geoeffnet->kanonisch || feldImKopf) ||
        Beschreibung(datei.Laenge(), VollerPfad(spur)) != inhalt.substr(WavKopf::Groesse)) {
        return Fehler(Kopfstatus::Veraltet,
                      "Die Datei " + Name(spur) +
                          " wurde verändert, seit ihr alter Kopf gesichert wurde.\r\n"
                          "Er passt nicht mehr zu ihr und wird nicht zurückgeschrieben.");
    }
    if (!geoeffnet->kanonisch) {
        // The saved bytes of the format chunk go back where they were, every other chunk stays,
        // and the writer makes the sizes, fact and PEAK fit the old format again.
        auto vorspann = VorspannMitFormat(datei, *geoeffnet, geoeffnet->format);
        const auto bis = std::min<std::int64_t>(WavKopf::Groesse, fmt->anfang + 8 + fmt->groesse);
        if (!vorspann) {
            return Fehler(Kopfstatus::Dateifehler, "Der alte Kopf kann nicht in die Datei " +
                                                       Name(spur) + " geschrieben werden!");
        }
        std::memcpy(vorspann->data() + fmt->anfang + 8, kopf.data() + fmt->anfang + 8,
                    static_cast<std::size_t>(bis - fmt->anfang - 8));
        WavFormatfelder alt = geoeffnet->format;
        const char* felder = kopf.data() + fmt->anfang + 8;
        alt.kanaele = Le16Lesen(felder + 2);
        alt.samplesProSekunde = Le32Lesen(felder + 4);
        alt.bytesProSekunde = Le32Lesen(felder + 8);
        alt.blockAlign = Le16Lesen(felder + 12);
        alt.bitsProSample = Le16Lesen(felder + 14);
        if (!FormatSchreiben(*geoeffnet, datei, *vorspann, alt)) {
            return Fehler(Kopfstatus::Dateifehler, "Der alte Kopf kann nicht in die Datei " +
                                                       Name(spur) + " geschrieben werden!");
        }
        return {};
    }
    if (!KopfErsetzen(spur, kopf)) {
        return Fehler(Kopfstatus::Dateifehler, "Der alte Kopf kann nicht in die Datei " +
                                                   Name(spur) + " geschrieben werden!");
    }
    return {};
}

} // namespace sonabel
