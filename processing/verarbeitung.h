#pragma once
// The whole-track operations: volume maximisation, fades, level change, merging, splitting at
// pauses, channel swap and balance. Plain functions without widgets: the windows and the
// command-line program call them and show the message text they return.
#include "core/ergebnis.h"
#include "core/fortschritt.h"
#include "processing/blockmaschine.h"
#include "sitzung/trackliste.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sonabel {

// Which sample codings an operation takes: only 16-bit PCM, or every coding the sample codec
// reads (8-bit unsigned, 16, 24 and 32-bit signed, 32-bit float).
enum class Probentiefen { Nur16Bit, Alle };
// Why an operation taking `tiefen` cannot process `spur`, as the German sentence the user
// hears (a codec, more than two channels, a bit depth it does not take, format fields that
// disagree); nullopt when it can.
std::optional<std::string> Ablehnungsgrund(const Spur& spur, Probentiefen tiefen);
// What every operation on a track shares. `Pruefen` refuses a missing file or anything the
// operation cannot process, whose samples it would corrupt.
std::optional<Ergebnis> Pruefen(const std::filesystem::path& spur,
                                Probentiefen tiefen = Probentiefen::Nur16Bit);
// The result of a refused opening (`MitGepruefterSpur`); a format refusal says `grund`, else
// what can be named of the file (a codec, RF64), else the general sentence.
Ergebnis AblehnungMitGrund(Spurablehnung art, const std::filesystem::path& spur,
                           const std::optional<std::string>& grund);
// The same without a reason of the caller's, to hand to `MitGepruefterSpur`.
Ergebnis Ablehnung(Spurablehnung art, const std::filesystem::path& spur);
// What the 16-bit sample operations take: 16-bit PCM with agreeing format fields.
bool IstVerarbeitbar(const Spur& spur);
// Runs `tun` on the opened track under its lock when the operation may take it, else gives
// the refusal with its reason.
template <typename Tun>
Ergebnis MitVerarbeitbarerSpur(const std::filesystem::path& spur, Tun&& tun,
                               Probentiefen tiefen = Probentiefen::Nur16Bit) {
    std::optional<std::string> grund;
    return MitGepruefterSpur(
        spur,
        [&grund, tiefen](const Spur& geoeffnet) {
            grund = Ablehnungsgrund(geoeffnet, tiefen);
            return !grund;
        },
        [&tun](const Spur& geoeffnet) -> Ergebnis {
            // An unfinished recording may hold more samples than a WAV can describe: refused
            // before anything is written, not after gigabytes.
            if (!PasstInWav(geoeffnet, geoeffnet.DatenLaenge())) {
                return {Status::ZuGross, ZuGrossMeldung};
            }
            return tun(geoeffnet);
        },
        [&grund](Spurablehnung art, const std::filesystem::path& pfad) {
            return AblehnungMitGrund(art, pfad, grund);
        });
}

// Raises the track to full level: finds its largest positive sample value, derives one factor
// (32766 / peak, cut to one decimal place) and rewrites the samples with it. The last bytes (under
// 64001) after the final whole block keep their values.
Ergebnis VolumenMaximieren(const std::filesystem::path& spur, const Fortschritt& fortschritt = {});

enum class Blende { Ein, Aus };
// Fades the track in (first block silent, each further block a tenth louder) or out (90 % up
// to the last 640000 bytes, then falling in tenths to silence).
// Tracks under 700000 bytes are refused.
// The refusal Blenden would give before writing anything (format, size); nullopt when the
// track can be faded. The window asks first, so a refusal comes without a false start.
std::optional<Ergebnis> BlendenPruefen(const std::filesystem::path& spur);
Ergebnis Blenden(const std::filesystem::path& spur, Blende richtung,
                 const Fortschritt& fortschritt = {});

// The factor of a percentage as the level and balance lists give it: "110" gives 1.1, "10"
// gives 0.1; a third digit is dropped.
double ProzentFaktor(int prozent);

// Scales every sample by `faktor`; a value whose scaled magnitude would reach 32767 keeps its
// old value.
Ergebnis NiveauAendern(const std::filesystem::path& spur, double faktor,
                       const Fortschritt& fortschritt = {});

// Joins the data sections of the tracks `namen` (file names in `ordner`, in this order) behind
// the header of the first into ordner & "sample.wav", which is replaced in one step. A name
// that reads "sample.wav" in any letter case is left out. `trackBeginnt` hears each name.
Ergebnis Zusammenfassen(const std::filesystem::path& ordner, const std::vector<std::string>& namen,
                        const Fortschritt& fortschritt = {},
                        const std::function<void(const std::string&)>& trackBeginnt = {});
inline constexpr const char* Sammeldateiname = "sample.wav";

// Splitting at pauses, at every coding the operations take. The blocks are counted in values
// (samples of one channel) as for a 16-bit track, so that the same sound is cut at the same
// samples at every bit depth.
struct Pausenoptionen {
    // A block is quiet when its largest positive value is below this, in 16-bit units (of
    // 32768 to full scale), at the track's own full scale.
    int schwelle = 500;
    int laenge = 3; // a pause is at least this many times three quiet blocks
};
struct Pausenbefund {
    Ergebnis ergebnis; // Fertig when pauses were found, else KeinePausen or a failure
    // Byte positions (counted from 1) at which the second, third, ... part begins.
    std::vector<std::int64_t> schnitte;
    // The file searched (device and inode): the split refuses a track whose name has come to
    // mean another file since (an undo by another process), whose pauses lie elsewhere.
    std::uint64_t geraet = 0;
    std::uint64_t knoten = 0;
};
Pausenbefund PausenSuchen(const std::filesystem::path& spur, const Pausenoptionen& optionen,
                          const Fortschritt& fortschritt = {});
// The question asked before the split, for `schnitte` pauses found.
std::string PausenFrage(std::size_t schnitte);
// Writes the parts t0000001.wav ... into `ordner`: each the track's header and its own bytes,
// the last up to the track's end. Every part is written first, then all are flushed to the
// disk under hidden names, then all are renamed into place in one quick pass, then the earlier part
// files of higher numbers are deleted and the folder synced once; a failure before the pass leaves
// the earlier parts as they were.
Ergebnis PausenschnittSchreiben(const std::filesystem::path& spur,
                                const std::filesystem::path& ordner, const Pausenbefund& befund,
                                const Fortschritt& fortschritt = {});
// The same for a track of any sample format that the caller has opened and checked: the parts
// begin at the first sample and at each of `schnitte` (positions as BinaerDatei counts them,
// from 1, ascending). The track itself is never deleted, even when it bears a part file's name.
Ergebnis TeileSchreiben(const Spur& spur, const std::filesystem::path& ordner,
                        const std::vector<std::int64_t>& schnitte,
                        const Fortschritt& fortschritt = {});
// ordner & "t" & the number with seven digits & ".wav".
std::filesystem::path Teildateiname(const std::filesystem::path& ordner, int nummer);
inline constexpr int HoechsteTeilnummer = 20000;

// Exchanges left and right of every frame into ordner & "gedreht.wav". Tracks under 176000
// bytes are refused.
Ergebnis Kanaltausch(const std::filesystem::path& spur, const std::filesystem::path& ordner,
                     const Fortschritt& fortschritt = {});
inline constexpr const char* Drehdateiname = "gedreht.wav";

// Scales one channel (every second value, frames counted across blocks) with the rule of the
// level change. The last bytes (under 64001) keep their values.
enum class Kanal { Links, Rechts };
Ergebnis BalanceAendern(const std::filesystem::path& spur, Kanal kanal, double faktor,
                        const Fortschritt& fortschritt = {});

// The report of the volume batch over all tracks, with the data amount of the track list.
// `anzahl` counts only the tracks that were done (raised, or at full level already).
std::string OptimierungsBericht(std::size_t anzahl, std::int64_t sekunden, const Datenmenge& menge);

} // namespace sonabel
