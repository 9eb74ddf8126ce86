#pragma once
// The one block loop of the whole-track operations. An operation says how big its blocks are,
// how far it steps and what it does to one block; the engine reads, hands over, writes, steps,
// reports progress and copies the header. No operation reads or writes files on its own, and
// none says where the samples of a track are: the engine takes them from the opened `Spur`.
#include "core/ergebnis.h"
#include "core/fortschritt.h"
#include "wav/samplekodierung.h"
#include "wav/spur.h"
#include "wav/wav.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace sonabel {

// How an operation walks the data section.
struct Blockplan {
    // Values per block (N + 1 of a Sampleblock).
    int werte = 64001;
    // Bytes from one block's start to the next. Smaller than the block for overlapping reads;
    // passes that write must step by the whole block.
    std::int64_t schritt = 128002;
    // The loop goes on while the range's last byte E satisfies E >= p + grenze, p being the
    // next block's position; the first block is always handled. A writing pass copies what
    // is left after the loop, from p to E, unchanged.
    std::int64_t grenze = 0;
    // Values after the block that the handler may look at (read, never written).
    int nachlauf = 0;
};

// One block as the handler sees it.
struct Block {
    std::int16_t* werte;   // `anzahl` values of the block, then `nachlauf` further values
    int anzahl;            // N + 1
    int ganze;             // whole values inside the range (block and look-ahead); later ones are 0
    std::int64_t position; // position of value 0 in the source as BinaerDatei counts (from 1)
    std::int64_t index;    // number of value 0 counted from the first sample value
};

using Blockbearbeitung = std::function<void(Block&)>;

// Walks the samples of `spur` (read from `quelle`). For each block: read it (bytes past the
// samples read as 0, never the chunks after them), let `bearbeiten` change it, and, with a
// `ziel`, write the bytes of it that lie among the samples at the same place of `ziel`, so that
// the result is never longer than the samples. Reports progress once per block; a `false` from
// the callback stops the walk. Without a `ziel`, overlapping blocks are read only once: the
// handler of such a reading pass must leave the values as it found them.
Durchlauf BloeckeDurchlaufen(const BinaerDatei& quelle, const Spur& spur, const Blockplan& plan,
                             const Blockbearbeitung& bearbeiten, BinaerDatei* ziel,
                             const Fortschritt& fortschritt);

// Copies the first `anzahl` bytes of the samples of `spur` unchanged to the first sample bytes
// of `ziel`, whose head is that of `zielkopf`; what lies past the samples is written as 0.
Durchlauf AnfangKopieren(const BinaerDatei& quelle, const Spur& spur, std::int64_t anzahl,
                         BinaerDatei& ziel, const Spur& zielkopf, const Fortschritt& fortschritt);

// Two sources walked side by side, as the echo and the mixer sum them.
struct Paarplan {
    // Values per block of each source.
    int werte = 32001;
    // Once one source has ended, the other one follows as it is, without passes, as soon as no
    // more than `grenze` of its bytes are left.
    std::int64_t grenze = 32000;
};

// One pass as the handler sees it: the block of each source (bytes past a source's end, a
// chunk after its samples included, read as 0; all zeros once it has ended) and whether each
// had ended before this pass.
struct Paarblock {
    std::int16_t* erste;
    std::int16_t* zweite;
    int anzahl; // values per block
    bool ersteFertig;
    bool zweiteFertig;
};

using Paarbearbeitung = std::function<void(Paarblock&)>;

// Walks the samples of `erste` from `ersteAb` bytes on and those of `zweite` from `zweiteAb`
// bytes on side by side, byte i of one beside byte i of the other, and writes the result at
// `zielAb` bytes after where the samples of `zweite` begin (the target's head is the second
// track's). The result is exactly as long as the longer of the two walked ranges: every byte of
// both is in it and nothing after them. Each pass reads a block of each source, lets
// `bearbeiten` merge them into the first block and writes that block (the last one only up to
// the result's end). Passes go on while both sources have bytes left; once one has ended, they
// go on until the other has no more than `grenze` bytes left, which are appended unchanged.
Durchlauf PaareDurchlaufen(const BinaerDatei& erste, const Spur& ersteSpur, std::int64_t ersteAb,
                           const BinaerDatei& zweite, const Spur& zweiteSpur, std::int64_t zweiteAb,
                           const Paarplan& plan, const Paarbearbeitung& bearbeiten,
                           BinaerDatei& ziel, std::int64_t zielAb, const Fortschritt& fortschritt);

// A delay of the echo and the mixer: floor(ms x rate / 1000) whole frames of `spur` (a frame is
// one sample of every channel), so that a delayed sample stays in its channel. Counted in 64
// bits against a ceiling checked first, so that no typed length can overflow.
inline constexpr std::int64_t GroessteVerzoegerung = 0x7fffffff; // bytes
// The longest delay in milliseconds whose bytes stay within `GroessteVerzoegerung`.
std::int64_t LaengsteVerzoegerungMs(const Spur& spur);
// The bytes of a delay of `millisekunden` (0 for one of 0 ms or less); nullopt when it is
// longer than `LaengsteVerzoegerungMs`.
std::optional<std::int64_t> VerzoegerungInBytes(std::int64_t millisekunden, const Spur& spur);

// Copies the bytes `anfang` to `ende` (inclusive, counted from 1) of `quelle` unchanged to
// `zielanfang` of `ziel`, inside the kernel where it can, reporting progress once per block of
// 128002 bytes. A source shorter than the range is a read failure.
Durchlauf BytesKopieren(const BinaerDatei& quelle, std::int64_t anfang, std::int64_t ende,
                        BinaerDatei& ziel, std::int64_t zielanfang, const Fortschritt& fortschritt);

// Rewrites the track `quelle` into `zielpfad`: everything before its samples unchanged, then
// its samples walked by `plan` and `bearbeiten`, then whatever follows them unchanged. The
// result is written through a SichereErsetzung beside the target and renamed over it in one
// step; on any failure or a stop the target is left as it was. The track (and the target) are
// locked for the whole rewrite; a track another operation holds gives `Gesperrt` and nothing is
// written.
//
// The rewrite reads the file `quelle` was read from and refuses with `Ersetzt` (nothing
// written) when the track's name no longer means it, at the start and again just before the
// rename: another process may rename another version over the track meanwhile (an undo). An
// operation that measures the track before it writes measures through one opened `offen`
// and hands it to the second form, so that what it measured is what it rewrites.
Durchlauf SpurUmschreiben(const Spur& quelle, const std::filesystem::path& zielpfad,
                          const Blockplan& plan, const Blockbearbeitung& bearbeiten,
                          const Fortschritt& fortschritt);
Durchlauf SpurUmschreiben(const BinaerDatei& offen, const Spur& quelle,
                          const std::filesystem::path& zielpfad, const Blockplan& plan,
                          const Blockbearbeitung& bearbeiten, const Fortschritt& fortschritt);

// The samples of a track of any coding the sample codec reads, as values at the format's full
// scale (see `wav/samplekodierung.h`), handed over in blocks of whole frames.
struct Werteblock {
    double* werte;      // `anzahl` values, interleaved by channel
    int anzahl;         // a whole number of frames, but for a cut-off last frame
    std::int64_t index; // number of value 0 counted from the first sample value
};
using Wertebearbeitung = std::function<void(Werteblock&)>;

// Reads every whole sample of `spur` in blocks; bytes of a cut-off last sample are not handed
// over. Progress once per block.
Durchlauf WerteDurchlaufen(const BinaerDatei& quelle, const Spur& spur,
                           const Wertebearbeitung& bearbeiten, const Fortschritt& fortschritt);
// Rewrites the track into `zielpfad` as `SpurUmschreiben` does, its samples decoded, changed by
// `bearbeiten` and coded back in the track's own format (integers rounded and held at the
// format's limits, float kept as float); the bytes of a cut-off last sample stay.
Durchlauf WerteUmschreiben(const Spur& quelle, const std::filesystem::path& zielpfad,
                           const Wertebearbeitung& bearbeiten, const Fortschritt& fortschritt);
Durchlauf WerteUmschreiben(const BinaerDatei& offen, const Spur& quelle,
                           const std::filesystem::path& zielpfad,
                           const Wertebearbeitung& bearbeiten, const Fortschritt& fortschritt);

// For tests: called at the start of every rewrite, before the track is locked and checked, so
// that a test can rename another version over it exactly between measuring and writing.
void UmschreibenTesthaken(void (*haken)(const Spur& quelle));

// The values of a track's samples read in order, in pieces of a mebibyte or more: what the
// value passes of the effects, the echo and the mixer read.
class Werteleser {
  public:
    // False from `Bereit` when the codec does not read the track's coding.
    Werteleser(const BinaerDatei& quelle, const Spur& spur);
    bool Bereit() const { return kodierung_.has_value(); }
    // Whole values among the samples (frames times channels, a cut-off last one not counted).
    std::int64_t Anzahl() const { return anzahl_; }
    // Fills `werte` with the values from number `ab` on; numbers below 0 or past the last value
    // read as 0. False when the file gives fewer bytes than the track holds.
    bool Lesen(std::int64_t ab, std::span<double> werte);

  private:
    const BinaerDatei& quelle_;
    std::optional<Samplekodierung> kodierung_;
    std::int64_t anfang_ = 0; // position of the first sample byte, counted from 1
    std::int64_t anzahl_ = 0;
    std::int64_t gepuffertAb_ = 0; // number of the first value in `werte_`
    std::vector<double> werte_;
    std::vector<std::byte> bytes_;
};

// Values written in order from the first sample byte of a target on, coded in `spur`'s coding,
// in pieces of a mebibyte or more. Everything must be `Leeren`d before the chunks after the
// samples are appended.
class Werteschreiber {
  public:
    Werteschreiber(BinaerDatei& ziel, const Spur& spur);
    bool Schreiben(std::span<const double> werte);
    // Bytes put after the values as they are (the cut-off last sample of a track).
    bool Rohschreiben(std::span<const std::byte> bytes);
    bool Leeren();
    std::int64_t Geschrieben() const { return geschrieben_; } // bytes after the first sample byte

  private:
    BinaerDatei& ziel_;
    std::optional<Samplekodierung> kodierung_;
    std::int64_t anfang_ = 0;
    std::int64_t geschrieben_ = 0;
    std::vector<std::byte> puffer_;
    std::size_t belegt_ = 0;
};

// The values of one pass of two tracks side by side, as the echo and the mixer sum them at
// every coding (see `Paarblock`).
struct Wertepaarblock {
    double* erste;
    double* zweite;
    int anzahl;
    bool ersteFertig;
    bool zweiteFertig;
};
using Wertepaarbearbeitung = std::function<void(Wertepaarblock&)>;

// `PaareDurchlaufen` in values: the values of `erste` from number `ersteAb` on beside those of
// `zweite` from `zweiteAb` on, in passes of `plan.werte` values, the result appended to `ziel`;
// `plan.grenze` counts values here. The result ends with the longer of the two walked ranges.
Durchlauf WertepaareDurchlaufen(Werteleser& erste, std::int64_t ersteAb, Werteleser& zweite,
                                std::int64_t zweiteAb, const Paarplan& plan,
                                const Wertepaarbearbeitung& bearbeiten, Werteschreiber& ziel,
                                const Fortschritt& fortschritt);
// The sum of the echo and the mixer at 16 bits, into `erste`: erste[i] + zweite[i] where its
// magnitude stays below 32767, else erste[i] as it was. `senken` names the track whose values are
// first scaled by `faktor` and rounded (halves to the even step); a factor of 1 leaves them as
// they are. One branch-free loop per case, which the compiler turns into vector code.
enum class Senken { Keine, Erste, Zweite };
void Summieren16(std::int16_t* erste, const std::int16_t* zweite, int anzahl, Senken senken,
                 double faktor);

// The sum of the echo and the mixer at every coding, at full scale: a sum whose magnitude would
// reach the largest step of an integer format (32767 of 32768 at 16 bits) gives `alt`; float
// sums are never held. `stufen` is 2^(bits - 1).
inline double SummeOderAlt(double summe, double alt, double stufen, bool gleitkomma) {
    return gleitkomma || std::fabs(summe) * stufen < stufen - 1.0 ? summe : alt;
}

// The first `anzahl` values of `quelle` appended to `ziel` as they are, 0 past its end.
Durchlauf WerteKopieren(Werteleser& quelle, std::int64_t ab, std::int64_t anzahl,
                        Werteschreiber& ziel, const Fortschritt& fortschritt);

// Rounds to the nearest integer, halves to the even one, as every scaled sample is rounded.
// Adding and taking away 1.5 * 2^52 leaves no bits below the units, so the addition rounds in
// the default mode exactly as std::nearbyint does, without a library call per sample. Exact
// for every |wert| below 2^51; the compiler keeps both steps as long as fast-math is off.
inline double Gerundet(double wert) {
    constexpr double verschiebung = 6755399441055744.0;
    return (wert + verschiebung) - verschiebung;
}
inline std::int16_t Runden(double wert) {
    return static_cast<std::int16_t>(Gerundet(wert));
}

} // namespace sonabel
