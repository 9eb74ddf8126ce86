#pragma once
// One opened track: what the WAV reader found in a file, taken apart into what every operation
// asks of it. The format fields, where the samples begin and end, and the chunks before and
// after them. An operation opens its track once, asks the value, and hands it to the block
// engine and the writer; nobody works out on their own where the samples end.
//
// Offsets: every offset of a `Spur` is 0-based (byte 0 is the 'R' of "RIFF"), and the samples
// are the half-open range [datenAnfang, datenEnde). `BinaerDatei` counts from 1, so the first
// sample byte is at position datenAnfang + 1 there and the last at position datenEnde.
#include "core/dateien.h"
#include "wav/wav.h"
#include "wav/wavleser.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sonabel {

inline constexpr std::uint16_t FormatTagGleitkomma = 3;

// How the samples are coded.
enum class Probenart {
    Pcm,        // signed integers (unsigned at 8 bits)
    Gleitkomma, // IEEE float
    Andere,     // a codec (mu-law, ADPCM, ...)
};

struct Spur {
    std::filesystem::path pfad;
    WavFormatfelder format;
    std::int64_t dateiLaenge = 0;
    std::uint32_t riffGroesse = 0; // as the RIFF head claims it
    std::int64_t datenAnfang = 0;  // first sample byte
    // Just past the last sample byte: the end of the data chunk when the chunks after it walk
    // exactly to the end of the file; otherwise (a data size of 0, beyond the file, or stale
    // with stray bytes after it) the end of the file.
    std::int64_t datenEnde = 0;
    // Just past the last byte the data chunk holds by its size field as far as the file goes:
    // what a player reads. Equals `datenEnde` but for stray bytes after a stale data size.
    std::int64_t datenChunkEnde = 0;
    // The 44-byte layout: "fmt " of 16 bytes at 12, "data" at 36.
    bool kanonisch = false;
    std::vector<WavChunk> davor;  // the chunks before the samples, the data chunk's head last
    std::vector<WavChunk> danach; // the chunks after the samples, in file order
    // The file it was read from (device and inode); 0 for a track read from memory.
    std::uint64_t geraet = 0;
    std::uint64_t knoten = 0;

    std::int64_t DatenLaenge() const { return datenEnde - datenAnfang; }
    Probenart Art() const;
    // A canonical 44-byte PCM WAV whose channels and bits fit the signed 16-bit fields of the
    // 44-byte header, in whole bytes per sample.
    bool KanonischesPcm() const;
    // The same at 16 bits per sample.
    bool KanonischesPcm16() const;
    // What the sample operations may rewrite: 16-bit PCM (plain or extensible) with agreeing
    // format fields, in any layout of chunks around the samples.
    bool Verarbeitbar() const;
    // Samples whose coding the sample codec reads: PCM of 8, 16, 24 or 32 bits or 32-bit
    // float, 1 or 2 channels, with agreeing format fields.
    bool Lesbar() const;
    // The typed 44-byte header of the format fields and sizes, as `KopfLesen` gives it for a
    // canonical file.
    WavKopf Kopf() const;
};

// Opens the track at `pfad` through the WAV reader: nullopt (and the reader's error in
// `fehler`) when it is no readable WAV. Only the chunk heads and the format are read.
std::optional<Spur> SpurOeffnen(const std::filesystem::path& pfad, WavLesefehler* fehler = nullptr);
// The track of a layout the reader found (in memory, too).
Spur SpurAus(const WavGliederung& gliederung, const std::filesystem::path& pfad = {});

// The predicates for a track that may not have opened.
inline bool KanonischesPcm(const std::optional<Spur>& spur) {
    return spur && spur->KanonischesPcm();
}
inline bool KanonischesPcm16(const std::optional<Spur>& spur) {
    return spur && spur->KanonischesPcm16();
}

// The list's format text of a track, as it is: "16Bit 44,1Khz Stereo" (the text of the 44-byte
// header for PCM of one or two channels), "32Bit Float 48Khz Stereo", "24Bit 96Khz 6 Kanäle",
// "μ-law 8Khz Mono".
std::string FormatText(const Spur& spur);
// The track's length in whole seconds from its samples and format; nullopt without a rate.
std::optional<std::int64_t> SpurSekunden(const Spur& spur);

// The name users know a sample coding by ("μ-law", "A-law", "ADPCM", "MP3"), else its number.
std::string KodierungName(std::uint16_t kodierung);
// Why no sample operation can take `spur`, as a German sentence: a codec instead of PCM or
// float samples, more than two channels. nullopt when neither holds.
std::optional<std::string> Formatgrund(const Spur& spur);
// The same for a file that may not open as a WAV: an RF64 file is named as such.
std::optional<std::string> Formatgrund(const std::filesystem::path& pfad);

// Where the samples of `spur` end (0-based, just past the last byte), or the length of the file
// when it is no readable WAV.
std::int64_t Datenende(const std::filesystem::path& spur);

// Whether `datei`, opened for `spur`, holds the file `spur` was read from, and `spur`'s name
// still means that file. False once another process has renamed another file over the track
// (an undo): an operation that measures and then writes reads both from the one opened `datei`
// and asks this before it starts and again just before its result replaces the track, so that
// nothing measured on one version is ever written over another.
bool DieselbeDatei(const Spur& spur, const BinaerDatei& datei);

// Why an operation does not start on a track.
enum class Spurablehnung { Gesperrt, Fehlt, Format };

// The one opening of every operation: holds the track's lock for the whole of `tun`, opens the
// track and hands it over; a track another operation holds, a missing file and one that
// `annehmbar` refuses get `ablehnen(art, pfad)` before anything is read or written.
template <typename Annehmbar, typename Tun, typename Ablehnen>
auto MitGepruefterSpur(const std::filesystem::path& pfad, Annehmbar&& annehmbar, Tun&& tun,
                       Ablehnen&& ablehnen) -> decltype(tun(std::declval<const Spur&>())) {
    Spursperre sperre(pfad);
    if (!sperre.Gehalten()) {
        return ablehnen(Spurablehnung::Gesperrt, pfad);
    }
    if (!DateiVorhanden(pfad)) {
        return ablehnen(Spurablehnung::Fehlt, pfad);
    }
    const auto spur = SpurOeffnen(pfad);
    if (!spur || !annehmbar(*spur)) {
        return ablehnen(Spurablehnung::Format, pfad);
    }
    return tun(*spur);
}

// The writer of a new file around new samples. `VorspannKopieren` copies everything of `spur`
// before its samples (RIFF head, chunks, the data chunk's head) to the same place of `ziel`;
// the samples are then written from datenAnfang on. `NachspannSchreiben` appends the chunks
// that followed the samples (after a pad byte when the samples are odd in number) and writes
// the RIFF size, the data size and the sample count of a "fact" chunk before the samples; a
// "PEAK" chunk, before or after the samples, gets the peak of each channel of the new samples
// (value at full scale 1.0, first frame) and a new time stamp when they changed. False when a
// file cannot be read or written, or the result is larger than a WAV can describe.
bool VorspannKopieren(const BinaerDatei& quelle, const Spur& spur, BinaerDatei& ziel);
bool NachspannSchreiben(const BinaerDatei& quelle, const Spur& spur, BinaerDatei& ziel);
// True when a file of `spur`'s chunks around `samples` bytes of samples, as the two write it,
// fits what a RIFF header can describe: so an operation can refuse before it writes.
bool PasstInWav(const Spur& spur, std::int64_t samples);
// True when the two, around as many sample bytes as `spur` has, give a file of its length whose
// bytes after the samples are those of now (no pad byte to add, no stray bytes to drop).
bool NachspannBleibt(const BinaerDatei& quelle, const Spur& spur);
// The same, and the size fields they write before the samples (RIFF, data, the sample count of
// "fact") already say what they would: writing the track anew around other samples of the same
// length then changes nothing but those samples, so they may be written in place.
bool RahmenBleibt(const BinaerDatei& quelle, const Spur& spur);
// True when writing the track anew with `neu` over its bytes from 0-based `position` (or
// nothing, for `neu` empty) would leave every "PEAK" chunk byte for byte: there is none, the
// writer leaves it, or the peaks of the samples, read in the format of `spur.format`, are those
// it holds. Reads the samples once when there is such a chunk; false when they cannot be read.
// With NachspannBleibt, the chunks stand where they stand now.
bool SpitzenBleiben(const BinaerDatei& quelle, const Spur& spur, std::int64_t position = 0,
                    std::string_view neu = {});

} // namespace sonabel
