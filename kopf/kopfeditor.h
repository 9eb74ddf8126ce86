#pragma once
// The header editor's core: the playback rate, bit depth and channel count a track's header
// claims are rewritten without touching a single sample, and the header found at the opening
// of the window is kept in a side file of that track ("altkopf-...") so that the change can be
// taken back.
//
// The chosen format goes into the fields of the track's own "fmt " chunk (plain or extensible,
// in any layout of chunks); its data size counts the samples only, so chunks before and after
// them (LIST, bext, id3) stay chunks, byte for byte where they were, and a PEAK chunk names the
// peaks of the samples read in the new format. The bytes before the samples are written in
// place, their old bytes kept in the folder's history first, where that gives the same file as a
// copy (a large track's header is then no copy of the track); else the write goes to a copy
// beside the track that is renamed over it in one step. Either way a crash leaves the old or the
// new header, never a half one (see BereichErsetzen).
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sonabel {

inline constexpr int KleinsteWiedergabefrequenz = 1000;
inline constexpr int GroessteWiedergabefrequenz = 99999;
inline constexpr const char* FrequenzMeldung =
    "Unzulässige Eingabe. Es sind nur Werte zwischen\r\n1000 und 99999 zulässig!";

// What the window shows and the user chooses.
struct Kopfangaben {
    int samplesProSekunde = 44100;
    int bits = 16;   // one of KopfBittiefen()
    int kanaele = 2; // 1 (Mono) or 2 (Stereo)
};

// The bit depths a header may get: every one the program records (8, 16, 24, 32), ascending.
const std::vector<int>& KopfBittiefen();

// The rate, bits and channels of a track's header as they are (a value the window does not
// offer included). nullopt when the header cannot be read.
std::optional<Kopfangaben> KopfangabenLesen(const std::filesystem::path& spur);
// The typed frequency: its leading number rounded (halves to even), 1000 to 99999.
std::optional<int> FrequenzAusText(std::string_view text);
bool KopfangabenZulaessig(const Kopfangaben& angaben);

enum class Kopfstatus {
    Fertig,
    Unzulaessig,       // a value out of range; nothing written
    NichtUnterstuetzt, // no PCM WAV (or too big for its size fields); nothing written
    Dateifehler,       // could not be read or written; the track is as it was
    Gesperrt,          // another operation is working on the track; nothing written
    Veraltet,          // the saved header no longer fits the track; nothing written
};
struct Kopfergebnis {
    Kopfstatus status = Kopfstatus::Fertig;
    std::string meldung; // German; empty on success
};

// The side file of `spur` in the private runtime folder (with its trailing '/'): "altkopf-"
// and a number made from the track's full path, so that header editors of several running
// programs on different tracks never take each other's header.
std::string AltkopfPfad(const std::string& laufzeitordner, const std::filesystem::path& spur);
// Saves the track's first 44 bytes, as they are, into `altkopf` (replacing an older one),
// together with what they belong to: the track's path and length.
Kopfergebnis AltkopfSichern(const std::filesystem::path& spur,
                            const std::filesystem::path& altkopf);
// Writes the format of `angaben` into the track's "fmt " chunk: rate, channels, bits, the byte
// rate and block align they give; RIFF size = length - 8, data size = the bytes of the samples
// (the chunks after them left out).
Kopfergebnis NeuenKopfSchreiben(const std::filesystem::path& spur, const Kopfangaben& angaben);
// Writes the 44 bytes saved in `altkopf` back over the track's first 44 bytes. Refused
// (`Veraltet`, nothing written) when they were saved for another track, or the track has
// changed its length or layout since: their size fields would no longer describe it.
Kopfergebnis AltkopfZurueckschreiben(const std::filesystem::path& spur,
                                     const std::filesystem::path& altkopf);

} // namespace sonabel
