#pragma once
// Recording without widgets: the capture device's commands, saving a take onto its track,
// the recording clock, the peak file shared with pegelwart, the level formula and the check
// of the timer's answer.
#include "sitzung/sitzung.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace sonabel {

// The "set capture ..." command of quality mode `modus` (0 to 55).
std::string AufnahmeSetBefehl(int modus);

// Opens the capture device in quality mode `modus` and starts it; outside 0 to 55 nothing
// happens. Results are not tested: a refused format still goes through every step.
void AufnahmeStarten(int modus);

// Stops the capture, saves it under a unique temporary name beside `ziel`, renames it onto
// `ziel` and closes the device. When that fails the take is kept under a clearly named file
// in the user's home folder, else in `aufnahmeordner` (the track folder: a folder that lasts,
// which the user knows), and `gerettet` names it.
struct Speicherergebnis {
    bool gespeichert = false;
    std::string gerettet;          // where the take was kept instead; empty when it is lost
    bool imAufnahmeordner = false; // kept in the track folder, not in the home folder
};
Speicherergebnis AufnahmeSpeichern(const std::string& ziel, const std::string& aufnahmeordner = {});
// The message for a failed save.
std::string SpeicherfehlerText(const std::string& ziel, const Speicherergebnis& ergebnis);

// The message when all 999 track names are taken.
inline constexpr const char* KeinTracknameFrei =
    "Alle 999 Tracknamen (Track001.wav bis Track999.wav) sind vergeben.\n"
    "Die Aufnahme wird nicht gestartet. Bitte löschen oder verschieben Sie zuerst Tracks.";

// One tick of the recording clock; false when it does not count (not recording).
bool UhrWeiterzaehlen(Sitzung& sitzung, bool aufnahmeLaeuft);
// "Track004.wav 2:05".
std::string UhrText(const std::string& name, std::int32_t minuten, std::int32_t sekunden);

// The peak file and its run flag in the runtime folder.
std::string Peekdatei(const std::string& laufzeitordner);
std::string Laufflag(const std::string& laufzeitordner);
// Writes the level as the two programs exchange it: " 57 " CR LF (replacing the file).
bool PeekdateiSchreiben(const std::string& pfad, int pegel);
// The level display's text of a peak file ("05 %") and its value; nullopt when the file is
// missing, empty or holds no number (the display then stays as it was).
struct Pegelanzeige {
    std::string text;
    double wert = 0;
};
std::optional<Pegelanzeige> PeekdateiLesen(const std::string& pfad);
// A level above this starts the overload warning.
inline constexpr int Warnpegel = 95;

// The level of a largest sample: percent of full scale, cut toward zero.
int PegelProzent(std::int16_t groesster);
// The largest positive 16-bit sample of a 44-byte-header take (0 for 45 bytes or less).
std::int16_t GroessterWert(const std::filesystem::path& wav);

// The timer's answer "hh:mm hh:mm" (blanks around it removed): start and stop texts, or
// nullopt when it is not accepted.
struct Zeitfenster {
    std::string start, stop;
};
std::optional<Zeitfenster> TimerAntwortPruefen(const std::string& antwort);
inline constexpr const char* TimerFrage = "Start und Stop der Aufnahme im Format SS:MM SS:MM";
inline constexpr const char* TimerTitel = "Aufnahmeeinstellung";
std::string TimerHinweis();
// The confirmation of a set timer: when the take starts and when it stops.
std::string TimerBestaetigung(const Zeitfenster& fenster);

} // namespace sonabel
