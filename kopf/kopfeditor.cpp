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

// The same for a new header through the track writer: `kopf`, the samples, then the chunks
// that followed them with the RIFF and data sizes of the result.
bool KopfVorSamplesSchreiben(const Spur& spur, const Rohkopf& kopf) {
    BinaerDatei quelle(spur.pfad, BinaerDatei::Modus::Lesen);
    if (!quelle.Offen() || quelle.Laenge() != spur.dateiLaenge) {
        return false;
    }
    // When the writer would leave every byte after the header as it is, the result is `kopf`
    // with the RIFF and data sizes of the track as it is: 44 bytes, written in place.
    if (spur.kanonisch && NachspannBleibt(quelle, spur)) {
        Rohkopf neu = kopf;
        Le32Schreiben(neu.data() + 4, static_cast<std::uint32_t>(spur.dateiLaenge - 8));
        Le32Schreiben(neu.data() + 40, static_cast<std::uint32_t>(spur.DatenLaenge()));
        bool fehler = false;
        if (AmOrtGeschrieben(spur.pfad, neu, fehler) || fehler) {
            return !fehler;
        }
    }
    SichereErsetzung ersetzung(spur.pfad);
    BinaerDatei ziel(ersetzung);
    if (!ersetzung.Bereit() || !ziel.Schreiben(1, kopf.data(), WavKopf::Groesse) ||
        !ziel.Kopieren(quelle, spur.datenAnfang + 1, spur.datenAnfang + 1, spur.DatenLaenge()) ||
        !NachspannSchreiben(quelle, spur, ziel)) {
        return false;
    }
    ziel.Schliessen();
    return ersetzung.Uebernehmen();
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
    // Only a file whose header really is the canonical one may get another: in any other file
    // the 44 bytes would overwrite chunks that are not samples.
    const auto geoeffnet = SpurOeffnen(spur);
    if (!geoeffnet || !geoeffnet->KanonischesPcm()) {
        return Fehler(Kopfstatus::NichtUnterstuetzt,
                      "Die Datei " + Name(spur) + " hat ein nicht unterstütztes Format!");
    }
    if (geoeffnet->dateiLaenge > GroessteWavLaenge) {
        return Fehler(Kopfstatus::NichtUnterstuetzt,
                      "Die Datei " + Name(spur) + " ist zu groß für einen WAVE-Kopf!");
    }
    const auto kopf = WavKopf::Neu(angaben.bits, angaben.samplesProSekunde, angaben.kanaele,
                                   static_cast<std::uint32_t>(geoeffnet->DatenLaenge()));
    if (!KopfVorSamplesSchreiben(*geoeffnet, kopf.Bytes())) {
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
    // same track at the same length, its samples still right behind the 44 bytes.
    const auto geoeffnet = SpurOeffnen(spur);
    if (!datei.Offen() || !geoeffnet || !geoeffnet->kanonisch ||
        Beschreibung(datei.Laenge(), VollerPfad(spur)) != inhalt.substr(WavKopf::Groesse)) {
        return Fehler(Kopfstatus::Veraltet,
                      "Die Datei " + Name(spur) +
                          " wurde verändert, seit ihr alter Kopf gesichert wurde.\r\n"
                          "Er passt nicht mehr zu ihr und wird nicht zurückgeschrieben.");
    }
    if (!KopfErsetzen(spur, kopf)) {
        return Fehler(Kopfstatus::Dateifehler, "Der alte Kopf kann nicht in die Datei " +
                                                   Name(spur) + " geschrieben werden!");
    }
    return {};
}

} // namespace sonabel
