#pragma once
// The one vocabulary of outcomes below every subsystem: how a walk over a file ended
// (`Durchlauf`), what an operation reports to the user (`Ergebnis`), the refusals every
// operation shares, and the one reading of a failed SichereErsetzung.
#include <filesystem>
#include <string>

namespace sonabel {

class SichereErsetzung;

// How a walk over a file's bytes ended.
enum class Durchlauf {
    Fertig,
    Abgebrochen,
    Lesefehler,
    Schreibfehler,
    Gesperrt,          // another operation holds the track
    Schreibgeschuetzt, // the target is read-only
    ZuGross,           // the result would be larger than a WAV can describe
    OhneVerlauf,       // the old version could not be kept for undo; nothing was replaced
    Ersetzt,           // the track's name came to mean another file meanwhile
};

enum class Status {
    Fertig,            // done; the message says so
    BereitsMaximal,    // the track is at full level already; nothing written
    ZuKlein,           // the track is too short for the operation; nothing written
    NichtUnterstuetzt, // not a canonical 16-bit PCM WAV; nothing written
    Abgelehnt,   // refused for the user's input or the reason the message gives; nothing written
    KeinePausen, // no pause found; nothing written
    KeineTracks, // nothing to merge
    NurEinTrack, // only one track to merge
    Abgebrochen, // stopped through the progress callback; nothing changed
    Dateifehler, // a file could not be read or written; nothing changed
    Gesperrt,    // another operation is working on the track or folder; nothing changed
    Schreibgeschuetzt, // the track (or the result's file) is read-only; nothing changed
    ZuGross,           // the result would be larger than a WAV can describe; nothing written
    OhneVerlauf,       // the old version could not be kept for undo, so nothing was changed
};

struct Ergebnis {
    Status status = Status::Fertig;
    std::string meldung; // the German message for the user (may be empty)
};

// True for the outcomes in which the track is as the user asked.
bool Erfolgreich(const Ergebnis& ergebnis);

inline constexpr const char* FormatMeldung = "Die Datei hat ein nicht unterstütztes Format!";
inline constexpr const char* AbbruchMeldung =
    "Der Vorgang wurde abgebrochen. Es wurde nichts verändert.";
// A result larger than a WAV header can describe.
inline constexpr const char* ZuGrossMeldung =
    "Das Ergebnis wäre größer als 4 GB; so große Dateien kann eine WAV-Datei nicht "
    "beschreiben.\nEs wurde nichts verändert.";

// A change refused because its old version could not be kept for undo, naming the file and
// why (LetzterVerlaufsgrund of this thread).
std::string OhneVerlaufMeldung(const std::string& name);

// The refusals: for the reason `meldung` gives, of a file that is no canonical PCM WAV, and of
// a track another operation holds. Nothing has been written when one of them comes back.
Ergebnis Abgelehnt(std::string meldung);
Ergebnis FormatAbgelehnt();
Ergebnis SpurGesperrt();
// A file that could not be read or written, named in the message; nothing was changed.
Ergebnis Dateifehler(const std::filesystem::path& pfad);

// The one reading of a SichereErsetzung that could not be started or put in place: its
// target is read-only, else it is a write failure.
Durchlauf Ersetzungsdurchlauf(const SichereErsetzung& ersetzung);

// The result of a walk over `pfad` (the file named when it fails), with `fertig` as the message
// when it went through.
Ergebnis Auswerten(Durchlauf durchlauf, const std::filesystem::path& pfad, std::string fertig);

// Why a new file could not be started or put in place, naming its target.
Ergebnis ErsetzungGescheitert(const SichereErsetzung& ersetzung);

} // namespace sonabel
