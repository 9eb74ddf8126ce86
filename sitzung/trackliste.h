#pragma once
// The texts of the track list and the naming of new tracks. No widgets: the main window shows
// what these functions compute.
#include "wav/wav.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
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

// The file name an entry stands for: its text before the last " * " (the size, duration and
// format after it never contain '*', a file name may: "a*b.wav * 1KB ..." stands for
// "a*b.wav"). nullopt for a text without " * ".
std::optional<std::string> DateinameAusEintrag(std::string_view eintrag);

// Sorts texts as the track list does: German order without regard to case, so "block.wav"
// comes before "Track002.wav" and "Ärger.wav" before "block.wav".
void WieTracklisteSortieren(std::vector<std::string>& texte);

// The WAV files of a folder (extension ".wav" in any letter case) as list entries in list
// order, with the totals of the last line.
struct Trackliste {
    std::vector<std::string> eintraege;
    std::int64_t gesamtSekunden = 0;
    float gesamtBytes = 0; // single precision, as the totals line shows it
};
Trackliste TracklisteLesen(const std::string& ordner);

// The file names of a folder's tracks in list order: what the operations over all tracks take.
std::vector<std::string> TracksImOrdner(const std::filesystem::path& ordner);
std::vector<std::string> Dateinamen(const Trackliste& liste);

// The total data amount scaled for display: divided by 1000 while above 1000 (at most four
// times, no rounding), in single precision with up to seven significant digits and a decimal
// comma, and its unit: 123456789 bytes are "123,4568" "MB  ". The totals line and the batch
// report of every program show it so.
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
