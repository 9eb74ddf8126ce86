#include "kopf/kopfeditor.h"

#include "core/bereichkopie.h"
#include "core/dateien.h"
#include "core/zahl.h"
#include "wav/spur.h"
#include "wav/wav.h"

#include <cstdint>
#include <limits>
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

// Copies the track beside itself, writes `kopf` over the copy's first 44 bytes and renames the
// copy over the track. The samples are copied as they are; on failure the track is untouched.
bool KopfErsetzen(const fs::path& spur, const Rohkopf& kopf) {
    Sperre sperre(spur, Sperrart::Exklusiv);
    BinaerDatei quelle(spur, BinaerDatei::Modus::Lesen);
    const std::int64_t laenge = quelle.Laenge();
    if (!sperre.Gehalten() || !quelle.Offen() || laenge < WavKopf::Groesse) {
        return false;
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

} // namespace

std::optional<Kopfangaben> KopfangabenLesen(const fs::path& spur) {
    auto kopf = KopfLesen(spur);
    if (!kopf) {
        return std::nullopt;
    }
    return Kopfangaben{kopf->samplesProSekunde, kopf->bitsProSample == 16 ? 16 : 8,
                       kopf->kanaele == 2 ? 2 : 1};
}

std::optional<int> FrequenzAusText(std::string_view text) {
    return GanzeZahlImBereich(text, KleinsteWiedergabefrequenz, GroessteWiedergabefrequenz);
}

bool KopfangabenZulaessig(const Kopfangaben& angaben) {
    return angaben.samplesProSekunde >= KleinsteWiedergabefrequenz &&
           angaben.samplesProSekunde <= GroessteWiedergabefrequenz &&
           (angaben.bits == 8 || angaben.bits == 16) &&
           (angaben.kanaele == 1 || angaben.kanaele == 2);
}

std::string AltkopfPfad(const std::string& laufzeitordner) {
    return laufzeitordner + "altkopf";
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
    if (!DateiErsetzen(altkopf, std::string_view(kopf.data(), kopf.size()))) {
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
                      frequenzFalsch ? FrequenzMeldung
                                     : "Es sind nur 8 oder 16 Bit und 1 oder 2 Kanäle zulässig!");
    }
    // The sizes are those of the track as it is under the lock: an operation finishing in
    // between would leave a header claiming the old length.
    Spursperre sperre(spur);
    if (!sperre.Gehalten()) {
        return Fehler(Kopfstatus::Gesperrt, GesperrtMeldung);
    }
    // Only a file whose header really is the canonical one may get another: in any other file
    // the 44 bytes would overwrite chunks that are not samples.
    if (const auto geoeffnet = SpurOeffnen(spur); !geoeffnet || !geoeffnet->KanonischesPcm()) {
        return Fehler(Kopfstatus::NichtUnterstuetzt,
                      "Die Datei " + Name(spur) + " hat ein nicht unterstütztes Format!");
    }
    std::error_code fehler;
    const auto laenge = fs::file_size(spur, fehler);
    if (fehler) {
        return Fehler(Kopfstatus::Dateifehler,
                      "Die Datei " + Name(spur) + " kann nicht gelesen werden!");
    }
    if (laenge - 8 > std::numeric_limits<std::uint32_t>::max()) {
        return Fehler(Kopfstatus::NichtUnterstuetzt,
                      "Die Datei " + Name(spur) + " ist zu groß für einen WAVE-Kopf!");
    }
    const auto kopf = WavKopf::Neu(angaben.bits, angaben.samplesProSekunde, angaben.kanaele,
                                   static_cast<std::uint32_t>(laenge - WavKopf::Groesse));
    if (!KopfErsetzen(spur, kopf.Bytes())) {
        return Fehler(Kopfstatus::Dateifehler, "Der neue Kopf kann nicht in die Datei " +
                                                   Name(spur) + " geschrieben werden!");
    }
    return {};
}

Kopfergebnis AltkopfZurueckschreiben(const fs::path& spur, const fs::path& altkopf) {
    BinaerDatei sicherung(altkopf, BinaerDatei::Modus::Lesen);
    Rohkopf kopf{};
    if (!sicherung.Offen() || sicherung.Laenge() != WavKopf::Groesse ||
        sicherung.Lesen(1, kopf.data(), WavKopf::Groesse) != WavKopf::Groesse) {
        return Fehler(Kopfstatus::Dateifehler,
                      "Der alte Kopf kann nicht gelesen werden: " + altkopf.string());
    }
    Spursperre sperre(spur);
    if (!sperre.Gehalten()) {
        return Fehler(Kopfstatus::Gesperrt, GesperrtMeldung);
    }
    if (!KopfErsetzen(spur, kopf)) {
        return Fehler(Kopfstatus::Dateifehler, "Der alte Kopf kann nicht in die Datei " +
                                                   Name(spur) + " geschrieben werden!");
    }
    return {};
}

} // namespace sonabel
