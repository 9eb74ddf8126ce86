#pragma once
// The editor's byte operations on one track: save, delete and exchange a block, insert a file
// or silence, cover a click, split at markers. Plain functions without widgets: the editor
// window and sonabel-cli call them and show the message they return.
//
// Every position is a time in milliseconds, taken from what the user heard. A time becomes a
// byte offset in the data section in whole frames (see DatenOffset), so that every operation,
// for every recording format, cuts exactly between two frames and all of them agree.
#include "core/fortschritt.h"
#include "processing/verarbeitung.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sonabel {

// The format of a track the editor may change: PCM (plain or extensible) in one of the recording
// formats, in any layout of chunks around the samples; every operation keeps those chunks.
struct Spurformat {
    int bits = 16;
    int samplesProSekunde = 44100;
    int kanaele = 2;
    std::int64_t datenLaenge = 0; // bytes of the samples

    // Bytes of one frame (one sample of every channel).
    std::int64_t Rahmen() const { return static_cast<std::int64_t>(kanaele) * bits / 8; }
    std::int64_t BytesProSekunde() const { return Rahmen() * samplesProSekunde; }
    // Length of the data in whole milliseconds (rounded down).
    std::int64_t LaengeMs() const;
    // The end of the data in milliseconds, rounded up: the last time that still lies in the
    // track, so that it reaches its last byte.
    std::int64_t EndeMs() const;
    bool GleichesFormat(const Spurformat& andere) const {
        return bits == andere.bits && samplesProSekunde == andere.samplesProSekunde &&
               kanaele == andere.kanaele;
    }
};

// The format of an opened track; nullopt when its samples are no PCM of a recording format
// (or, for the second form, it could not be opened).
std::optional<Spurformat> BearbeitbaresFormat(const Spur& spur);
std::optional<Spurformat> BearbeitbaresFormat(const std::optional<Spur>& spur);

// The data offset of `ms`: ms x sample rate / 1000 whole frames (rounded down) times the frame
// size, counted from the first byte after the header, limited to 0 and the data length.
std::int64_t DatenOffset(const Spurformat& format, std::int64_t ms);

inline constexpr const char* BlockDateiname = "block.wav";

// Whole seconds as the editor shows them: minutes, ":", two-digit seconds (0:05, 59:59,
// 600:00).
std::string Editorzeit(std::int64_t sekunden);

// What the editor says when it opens a track it plays but cannot change: why (a codec, more
// than two channels) or the plain refusal, then the track's format as the reader found it
// ("Format: 32Bit Float 48Khz Stereo"); the plain refusal alone for a file that is no WAV.
std::string NichtBearbeitbarMeldung(const std::optional<Spur>& spur);

// The refusal of a time past the end of the track, naming the track's length.
std::string ZeitHinterDemEnde(const Spurformat& format);

// What an edit did, as its step in the folder's history names it, so that undo says it:
// "Block löschen in Track001.wav" becomes "Rückgängig: Block löschen in Track001.wav". The
// editor's keys and sonabel-cli's commands name the same edit alike.
enum class Editorschritt {
    BlockLoeschen,   // L, Entf, Rück; block-loeschen
    BlockSpeichern,  // B, the saving before N; block-speichern
    BlockTauschen,   // T; block-tauschen
    DateiEinfuegen,  // I; einfuegen
    StilleEinfuegen, // S; stille
    Entknacken,      // C; entknacken
    Zerlegen,        // Z; zerlegen
};
std::string Schrittname(Editorschritt schritt, const std::filesystem::path& spur);

// Messages of the refusals.
inline constexpr const char* KeinBlockZumLoeschen = "kein Block zum löschen markiert";
inline constexpr const char* KeinBlockZumSpeichern = "Es ist kein Block zum Speichern markiert.";
inline constexpr const char* KeinBlockZumAustauschen =
    "Es ist kein Block zum Austauschen markiert.";
inline constexpr const char* DateiZuKlein = "Die Datei ist zu klein.";
inline constexpr const char* FormateVerschieden =
    "Die Datei kann nicht eingefügt werden,\nweil das Aufnahmeformat beider Tracks nicht "
    "übereinstimmt!";
inline constexpr const char* StilleBereich =
    "Es sind nur Werte zwischen 1 und 32000 Sekunden zulässig!";
inline constexpr const char* KeineMarkenZumZerlegen =
    "Es sind keine Marken für das Zerlegen gesetzt!";
inline constexpr const char* KnackpunktNichtMarkiert =
    "Der Knackpunkt muss zuerst mit F1 und F5 markiert werden.";
inline constexpr const char* MarkeAmAnfang =
    "Am Anfang des Tracks kann keine Marke gesetzt werden.";
inline constexpr const char* MarkeAmEnde = "Am Ende des Tracks kann keine Marke gesetzt werden.";

// Every operation below refuses a time past the end of the track (after EndeMs) with
// ZeitHinterDemEnde, before anything is written: a time is never moved to the end.

// Writes the data from DatenOffset(von) to DatenOffset(bis) behind the track's header into
// `blockdatei`, with size fields from its length. Refused when that range is empty.
Ergebnis BlockSpeichern(const std::filesystem::path& spur, const std::filesystem::path& blockdatei,
                        std::int64_t vonMs, std::int64_t bisMs,
                        const Fortschritt& fortschritt = {});

// Removes exactly the data from DatenOffset(von) to DatenOffset(bis).
Ergebnis BlockLoeschen(const std::filesystem::path& spur, std::int64_t vonMs, std::int64_t bisMs,
                       const Fortschritt& fortschritt = {});

// Writes the data of `blockdatei` back at DatenOffset(von), never past the end of the track;
// the track keeps its length. The block must have the track's format.
Ergebnis BlockTauschen(const std::filesystem::path& spur, const std::filesystem::path& blockdatei,
                       std::int64_t vonMs, const Fortschritt& fortschritt = {});

// Puts the data of `quelle` (whole frames) at DatenOffset(bei). The source must have the
// track's format; tracks of 31999 bytes or less are refused.
Ergebnis DateiEinfuegen(const std::filesystem::path& spur, std::int64_t beiMs,
                        const std::filesystem::path& quelle, const Fortschritt& fortschritt = {});

// Puts `sekunden` x the byte rate of digital silence (0, or 128 for 8 bits) at
// DatenOffset(bei). `sekunden` must be 1 to 32000.
Ergebnis StilleEinfuegen(const std::filesystem::path& spur, std::int64_t beiMs,
                         std::int64_t sekunden, const Fortschritt& fortschritt = {});
std::string StilleEingefuegtMeldung(std::int64_t sekunden);

// Covers a click: the KnackBytes before DatenOffset(bei) are copied over the same number of
// bytes from it; when the mark lies within the first of them, the second KnackBytes are copied
// over the first. The length stays. Refused when the track holds less than twice KnackBytes,
// and when the mark lies at or after the end of the data (there is nothing to cover).
Ergebnis Entknacken(const std::filesystem::path& spur, std::int64_t beiMs,
                    const Fortschritt& fortschritt = {});
// Bytes covered by a declick: the same time at every format, the time 32000 bytes last in CD
// quality (about 181 ms): rate x 32000 / 176400 whole frames (rounded down) times the frame
// size. CD quality gives 8000 frames, 32000 bytes.
std::int64_t KnackBytes(const Spurformat& format);

// Splits the track at the markers (times in ms, ascending) into t0000001.wav ... in `ordner`:
// each part the track's header and its own data, the last up to the end, markers + 1 parts.
// Earlier part files of higher numbers are deleted.
Ergebnis AnMarkenZerlegen(const std::filesystem::path& spur, const std::filesystem::path& ordner,
                          const std::vector<std::int64_t>& markenMs,
                          const Fortschritt& fortschritt = {});

// The markers of the editor: times in ms, kept sorted, at most 128.
class Markenliste {
  public:
    static constexpr std::size_t Hoechstzahl = 128;
    enum class Ausgang { Gesetzt, Ignoriert, Abgelehnt, Voll };
    struct Setzergebnis {
        Ausgang ausgang;
        std::string meldung; // "Marke n gesetzt!", the refusal, or empty when ignored
    };
    // A marker at `ms` of the track of `format`. A duplicate (same data offset) is ignored
    // without a message; one at the start or at or after the end cuts nothing and is refused
    // saying so (MarkeAmAnfang, MarkeAmEnde).
    Setzergebnis Setzen(std::int64_t ms, const Spurformat& format);
    void Leeren() { marken_.clear(); }
    const std::vector<std::int64_t>& Marken() const { return marken_; }
    std::size_t Anzahl() const { return marken_.size(); }

  private:
    std::vector<std::int64_t> marken_;
};

} // namespace sonabel
