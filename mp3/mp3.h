#pragma once
// Tracks to MP3 and MP3 files back to WAV through the outside coder lame, and the texts of the
// MP3 window's list. No widgets: the windows and sonabel-cli call these and show the messages.
//
// lame ends with status 0 even when it read garbage, so a run is judged by what it wrote: an
// MP3 with at least one frame after its first (header) frame, or a canonical PCM WAV with
// samples. lame writes under a unique hidden name beside the target, which is renamed over the
// target only after that check: a failed run never leaves a half file under the final name.
#include "core/fortschritt.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sonabel {

// The bit rates of the quality question, answers 1 to 6, in kbit/s.
inline constexpr std::array<int, 6> Mp3Bitraten{32, 64, 128, 192, 256, 320};
// The quality question's default answer (two blanks between the pairs): accepted unchanged it
// reads 1, that is 32 kbit/s.
inline constexpr const char* BitratenVorgabe = "1=32  2=64  3=128  4=192  5=256  6=320KBit";
// The bit rate for a typed answer: its leading number, rounded (halves to even), 1 to 6.
std::optional<int> BitrateZurAntwort(std::string_view antwort);
bool IstMp3Bitrate(int kbps);

// Track001.wav gives Track001.mp3 beside it (Aufnahme.WAV gives Aufnahme.mp3); a name without
// the ending ".wav" gets ".mp3" added, so that the MP3 never takes the place of its source.
std::filesystem::path Mp3Name(const std::filesystem::path& wav);
// Track001.mp3 gives Track001.wav beside it; a name without the ending ".mp3" gets ".wav".
std::filesystem::path WavName(const std::filesystem::path& mp3);

// The coder: `programmordner` & "lame" when that is an executable file, else "lame", which the
// process start looks up in PATH.
std::string LameProgramm(const std::string& programmordner);
// The argument vectors of one run (no shell reads them). The paths are made absolute, so that
// a name beginning with '-' is never taken for an option.
std::vector<std::string> KodierArgumente(const std::string& lame, int kbps,
                                         const std::filesystem::path& wav,
                                         const std::filesystem::path& mp3);
std::vector<std::string> DekodierArgumente(const std::string& lame,
                                           const std::filesystem::path& mp3,
                                           const std::filesystem::path& wav);

enum class Mp3Status {
    Fertig,         // the target was written and checked
    LameFehlt,      // the coder could not be started; a run over several files ends here
    Fehlgeschlagen, // this file was not converted; the target is as it was
};

struct Mp3Ergebnis {
    Mp3Status status = Mp3Status::Fertig;
    std::string meldung; // German, names the file; empty on success
    std::filesystem::path ziel;
};

inline constexpr const char* LameFehltMeldung =
    "Der MP3-Kodierer lame wurde nicht gefunden (weder im Programmordner noch im Suchpfad).\n"
    "Bitte installieren Sie das Paket lame. Die Konvertierung wird beendet.";
inline constexpr const char* KonvertierungErledigt = "Konvertierung erledigt!";

// Encodes the WAV `wav` into Mp3Name(wav) at `kbps` kbit/s. `fortschritt` is called about
// every 50 ms while lame runs (the window lets its events run and renews the wait sound).
Mp3Ergebnis Mp3Kodieren(const std::filesystem::path& wav, int kbps, const std::string& lame,
                        const Fortschritt& fortschritt = {});
// Decodes `mp3` into the WAV WavName(mp3), at the MP3's own rate.
Mp3Ergebnis Mp3Dekodieren(const std::filesystem::path& mp3, const std::string& lame,
                          const Fortschritt& fortschritt = {});

// True when the file holds an MP3 stream with at least one frame after its first frame (lame's
// header frame): an ID3v2 tag may come before it.
bool IstMp3MitTon(const std::filesystem::path& pfad);

// The MP3 window's list.
inline constexpr const char* KonvertiertMarke = " * schon konvertiert";
struct Mp3Liste {
    std::vector<std::string> eintraege; // sorted file names, converted ones with the marker
    int konvertiert = 0;
};
// The MP3 files of `ordner` (ending ".mp3" in any letter case, hidden files left out), each
// marked when a WAV of the same base name and a length above 0 lies beside it. An empty WAV at
// that place is deleted, as the list has always done.
Mp3Liste Mp3ListeLesen(const std::filesystem::path& ordner);
// "5 Dateien. Davon 2 im WAVE-Format."
std::string Mp3Infozeile(const Mp3Liste& liste);
// The file name of an entry: without the mark when it has one, trimmed.
std::string Mp3DateinameAusEintrag(std::string_view eintrag);
// True when `ordner` holds at least one MP3 file.
bool Mp3Vorhanden(const std::filesystem::path& ordner);

} // namespace sonabel
