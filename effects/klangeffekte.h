#pragma once
// The sound effects: fourteen rules applied to the whole selected track and the real echo, each
// written into the preview file "vorhören.wav" beside the track, which is then played. The track
// itself never changes. Plain functions without widgets: the effects window and the
// command-line program call them.
#include "core/fortschritt.h"
#include "processing/verarbeitung.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace sonabel {

inline constexpr const char* Vorhoerdateiname = "vorhören.wav";

// What one effect does to the values of one pass. `werte` holds the pass's blocks: one block
// of m + 1 values, or a pair A, B of m + 1 values each, B right after A. Even and odd refer to
// the index inside a block. `faktor` is the distortion factor (only two rules use it).
using Klangregel = void (*)(std::int16_t* werte, int m, double faktor);
// The same rule at every other coding, on values at the track's full scale (-1 to 1): its limits
// are the 16-bit rule's, taken to that scale (32760 of 32768 is 32760 / 32768), and a value it
// makes is coded back in the track's own coding (integers rounded and held at the format's
// limits, float as it is).
using Werteregel = void (*)(double* werte, int m, double faktor);

struct Klangeffekt {
    const char* eintrag; // the text of the list entry
    int bloecke;         // 2: a pair A, B; 1: one block; 0: the real echo, an operation of its own
    int werte;           // values per block (m + 1)
    Klangregel regel;    // nullptr for the real echo
    bool mitFaktor;      // asks for the distortion factor before its first pass
    Werteregel werteregel; // nullptr for the real echo
};

inline constexpr int AnzahlKlangeffekte = 14;
inline constexpr int EchoEintrag = 5;

// The effects in the order of the list, whose index selects them.
const std::array<Klangeffekt, AnzahlKlangeffekte>& Klangeffekte();

// The questions of the effects window.
inline constexpr const char* FaktorFrage = "Bitte den Verzerrungsfaktor angeben";
inline constexpr const char* EchoFrage = "Wie viele Millisekunden soll das Echo lang sein?";

// The distortion factor an answer gives: its leading number; 0 (an empty, cancelled or
// non-numeric answer included) counts as 1.
double Verzerrungsfaktor(std::string_view antwort);
// The echo length an answer gives: its leading number rounded to the nearest whole
// millisecond, halves to the even one (0 for an empty, cancelled or non-numeric answer).
// Magnitudes beyond 2^53 are cut to it; `EchoErzeugen` refuses them anyway.
std::int64_t Echolaenge(std::string_view antwort);

// Applies effect `eintrag` (0 to 13, not the real echo) to `spur` and writes the result to
// ordner & "vorhören.wav": the track's header, then its data section walked in passes of the
// effect's blocks, each pass starting on the last value of the one before; what the passes leave
// at the end is copied unchanged. The preview is exactly as long as the track, with size fields
// from that length. `faktor` is the distortion factor of entries 10 and 11 (0 counts as 1), in
// 16-bit units at every coding. A track of another coding is walked in the same passes counted
// in values (samples of one channel), so that the same sound gets the same rule at the same
// samples, and written back in its own coding; a cut-off last sample stays as it is.
Ergebnis EffektVorhoeren(const std::filesystem::path& spur, const std::filesystem::path& ordner,
                         int eintrag, double faktor, const Fortschritt& fortschritt = {});

// The real echo: writes to ordner & "vorhören.wav" the track with a copy of itself added
// `millisekunden` later, in whole frames (floor(ms x rate / 1000) of them, so that each
// channel's echo stays in its channel): the head alone, then both summed in passes of 32001
// values (a sum of magnitude 32767 or more keeps the track's value, 0 once the track has ended),
// then the copy's last 32000 bytes or fewer as they are. The preview is as long as the track
// plus the delay and holds every sample of both. Refused with a message when the delay does not
// fit into 32 bits of bytes. At every other coding the same in values (passes of 32001, the last
// 16000 as they are): a sum held when it would reach the largest step of an integer format,
// float summed as it is; a cut-off last sample is no sound and is left out.
Ergebnis EchoErzeugen(const std::filesystem::path& spur, const std::filesystem::path& ordner,
                      std::int64_t millisekunden, const Fortschritt& fortschritt = {});

} // namespace sonabel
