/*
 * Turns failures and refusals into the Ergebnis values operations return, each with a German
 * message naming the file. Ersetzungsdurchlauf reads a failed SichereErsetzung as a Durchlauf.
 * Auswerten maps any Durchlauf to a Status and its message. ErsetzungGescheitert chains the two.
 */
#include "core/ergebnis.h"

#include "core/dateien.h"
#include "core/verlauf.h"

namespace sonabel {

namespace fs = std::filesystem;

bool Erfolgreich(const Ergebnis& ergebnis) {
    // BereitsMaximal counts as success because the track is already as asked, even though nothing
    // was written.
    return ergebnis.status == Status::Fertig || ergebnis.status == Status::BereitsMaximal;
}

Ergebnis Abgelehnt(std::string meldung) {
    return {Status::Abgelehnt, std::move(meldung)};
}

Ergebnis FormatAbgelehnt() {
    return {Status::NichtUnterstuetzt, FormatMeldung};
}

Ergebnis SpurGesperrt() {
    return {Status::Gesperrt, GesperrtMeldung};
}

Ergebnis Dateifehler(const fs::path& pfad) {
    return {Status::Dateifehler, "Die Datei " + pfad.filename().string() +
                                     " konnte nicht gelesen oder geschrieben werden." +
                                     "\nEs wurde nichts verändert."};
}

// Keiner and Dateifehler both become Schreibfehler, so a replacement with no recorded error still
// reads as a write failure here.
Durchlauf Ersetzungsdurchlauf(const SichereErsetzung& ersetzung) {
    switch (ersetzung.Fehler()) {
    case Ersetzungsfehler::Schreibgeschuetzt:
        return Durchlauf::Schreibgeschuetzt;
    case Ersetzungsfehler::OhneVerlauf:
        return Durchlauf::OhneVerlauf;
    case Ersetzungsfehler::Keiner:
    case Ersetzungsfehler::Dateifehler:
        break;
    }
    return Durchlauf::Schreibfehler;
}

std::string OhneVerlaufMeldung(const std::string& name) {
    // The reason from LetzterVerlaufsgrund is added on its own line only when it is not empty.
    const std::string grund = LetzterVerlaufsgrund();
    return name +
           " wurde nicht verändert, weil sich der alte Stand nicht für Rückgängig "
           "aufbewahren lässt." +
           (grund.empty() ? std::string() : "\n" + grund) + "\nEs wurde nichts verändert.";
}

Ergebnis Auswerten(Durchlauf durchlauf, const fs::path& pfad, std::string fertig) {
    switch (durchlauf) {
    case Durchlauf::Fertig:
        return {Status::Fertig, std::move(fertig)};
    case Durchlauf::Abgebrochen:
        return {Status::Abgebrochen, AbbruchMeldung};
    case Durchlauf::Gesperrt:
        return SpurGesperrt();
    case Durchlauf::Schreibgeschuetzt:
        return {Status::Schreibgeschuetzt, SchreibgeschuetztMeldung(pfad.filename().string())};
    case Durchlauf::ZuGross:
        return {Status::ZuGross, ZuGrossMeldung};
    case Durchlauf::OhneVerlauf:
        return {Status::OhneVerlauf, OhneVerlaufMeldung(pfad.filename().string())};
    case Durchlauf::Ersetzt:
        // A track replaced during the operation is reported with the Gesperrt status but with its
        // own message.
        return {Status::Gesperrt, "Die Datei " + pfad.filename().string() +
                                      " wurde während des Vorgangs von einem anderen Vorgang "
                                      "ersetzt.\nEs wurde nichts verändert."};
    // Read and write failures both end in Dateifehler for the named file.
    case Durchlauf::Lesefehler:
    case Durchlauf::Schreibfehler:
        break;
    }
    return Dateifehler(pfad);
}

Ergebnis ErsetzungGescheitert(const SichereErsetzung& ersetzung) {
    return Auswerten(Ersetzungsdurchlauf(ersetzung), ersetzung.Ziel(), {});
}

} // namespace sonabel
