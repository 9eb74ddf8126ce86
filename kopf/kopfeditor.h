#pragma once
// The header editor's core: the playback rate, bit depth and channel count a track's header
// claims are rewritten without touching a single sample, and the header found at the opening
// of the window is kept in the side file "altkopf" so that the change can be taken back.
//
// The new header is the canonical one for the chosen format, its size fields taken from the
// file's length. Every write goes to a copy beside the track that is renamed over it in one
// step: a crash leaves either the old or the new header, never a half one.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sonabel {

inline constexpr int KleinsteWiedergabefrequenz = 1000;
inline constexpr int GroessteWiedergabefrequenz = 99999;
inline constexpr const char* FrequenzMeldung =
    "Unzulässige Eingabe. Es sind nur Werte zwischen\r\n1000 und 99999 zulässig!";

// What the window shows and the user chooses.
struct Kopfangaben {
    int samplesProSekunde = 44100;
    int bits = 16;   // 8 or 16
    int kanaele = 2; // 1 (Mono) or 2 (Stereo)
};

// The angaben of a track's header as the window shows them: 16 bits when it says 16, else 8;
// stereo when it says 2 channels, else mono. nullopt when the header cannot be read.
std::optional<Kopfangaben> KopfangabenLesen(const std::filesystem::path& spur);
// The typed frequency: its leading number rounded (halves to even), 1000 to 99999.
std::optional<int> FrequenzAusText(std::string_view text);
bool KopfangabenZulaessig(const Kopfangaben& angaben);

enum class Kopfstatus {
    Fertig,
    Unzulaessig,       // a value out of range; nothing written
    NichtUnterstuetzt, // not a canonical PCM WAV (or too big for its size fields); nothing written
    Dateifehler,       // could not be read or written; the track is as it was
    Gesperrt,          // another operation is working on the track; nothing written
};
struct Kopfergebnis {
    Kopfstatus status = Kopfstatus::Fertig;
    std::string meldung; // German; empty on success
};

// The side file in the private runtime folder (with its trailing '/').
std::string AltkopfPfad(const std::string& laufzeitordner);
// Saves the track's first 44 bytes, as they are, into `altkopf` (replacing an older one).
Kopfergebnis AltkopfSichern(const std::filesystem::path& spur,
                            const std::filesystem::path& altkopf);
// Writes the canonical header for `angaben` over the track's first 44 bytes: RIFF size =
// length - 8, data size = length - 44.
Kopfergebnis NeuenKopfSchreiben(const std::filesystem::path& spur, const Kopfangaben& angaben);
// Writes the 44 bytes of `altkopf` back over the track's first 44 bytes.
Kopfergebnis AltkopfZurueckschreiben(const std::filesystem::path& spur,
                                     const std::filesystem::path& altkopf);

} // namespace sonabel
