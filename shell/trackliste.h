#pragma once
// The texts of the track list and the naming of new tracks. No widgets: the main window shows
// what these functions compute.
#include "wav/wav.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sonabel {

// A length in bytes, divided by 1000 while above 1000 (at most four times, each quotient
// rounded half to even), followed by its unit: "999Byt ", "2KB  ", "5MB  ", "GB  ", "KGB ".
std::string GroesseText(std::int64_t bytes);

// Playing time of a track in whole seconds: its length divided by its own byte rate. Only for
// the formats of the recording table; nullopt for any other format or an unreadable header.
std::optional<std::int64_t> DauerSekunden(std::int64_t laenge, const std::optional<WavKopf>& kopf);

// Minutes & ":" & two-digit seconds, for example "0:35" or "12:05".
std::string DauerText(std::int64_t sekunden);

// One list entry: name & " * " & size & unit & "  " & duration & "  " & format text. The
// duration stays empty for a format outside the table.
std::string EintragText(const std::string& name, std::int64_t laenge,
                        const std::optional<WavKopf>& kopf);

// The file name an entry stands for: its text before " * ".
std::string DateinameAusEintrag(const std::string& eintrag);

// The WAV files of a folder as list entries, sorted without regard to case in German order,
// with the totals of the last line.
struct Trackliste {
    std::vector<std::string> eintraege;
    std::int64_t gesamtSekunden = 0;
    float gesamtBytes = 0; // single precision, as the totals line shows it
};
Trackliste TracklisteLesen(const std::string& ordner);

// The total data amount scaled for display: divided by 1000 while above 1000 (at most four
// times, no rounding), as decimal text with a decimal comma, and its unit.
struct Datenmenge {
    std::string zahl;
    std::string einheit;
};
Datenmenge GesamtMenge(float bytes);

// The totals line of Label1: amount & unit & minutes & ":" & two-digit seconds.
std::string GesamtText(const Datenmenge& menge, std::int64_t sekunden);

// The name of track number `nummer` (1 to 999): "Track001.wav" ... "Track999.wav".
std::string TracknameNummer(int nummer);

// The first of Track001.wav to Track999.wav that does not exist in `ordner`; nullopt when all
// 999 are taken.
std::optional<std::string> FreierTrackname(const std::string& ordner);

// The text LblDateiname shows when no track name is free.
inline constexpr const char* KeinFreierTrackname =
    "Kein freier Trackname: Track001.wav bis Track999.wav sind belegt";

} // namespace sonabel
