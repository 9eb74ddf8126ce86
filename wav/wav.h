#pragma once
// The WAV file layer: the canonical 44-byte header, the 56 recording formats, the format texts
// of a header, the two size fields, and binary access at 1-based byte positions.
#include "core/dateien.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sonabel {

// The canonical header, bytes 1 to 44 of a track, little-endian.
struct WavKopf {
    std::array<char, 4> riff{};         // bytes 1-4
    std::uint32_t riffGroesse = 0;      // bytes 5-8: file length - 8
    std::array<char, 4> wave{};         // bytes 9-12
    std::array<char, 4> fmt{};          // bytes 13-16
    std::uint32_t fmtGroesse = 0;       // bytes 17-20
    std::int16_t formatTag = 0;         // bytes 21-22
    std::int16_t kanaele = 0;           // bytes 23-24: 2 means stereo, any other value mono
    std::int32_t samplesProSekunde = 0; // bytes 25-28
    std::int32_t bytesProSekunde = 0;   // bytes 29-32
    std::int16_t blockAlign = 0;        // bytes 33-34
    std::int16_t bitsProSample = 0;     // bytes 35-36
    std::array<char, 4> data{};         // bytes 37-40
    std::uint32_t datenGroesse = 0;     // bytes 41-44: file length - 44

    static constexpr int Groesse = 44;
    static WavKopf AusBytes(const std::array<char, 44>& bytes);
    std::array<char, 44> Bytes() const;
    // A header for a new file of `datenBytes` bytes of samples in the given format.
    static WavKopf Neu(int bits, int samplesProSekunde, int kanaele, std::uint32_t datenBytes);
};

// The largest file a WAV header can describe: its RIFF size field holds length - 8 in 32 bits.
inline constexpr std::int64_t GroessteWavLaenge = 0xFFFFFFFFLL + 8;

// A file opened for binary access at 1-based byte positions. Bytes read past the end of the
// file come back as zeros. Closed by the destructor.
class BinaerDatei {
  public:
    // `Neu` creates or truncates the file and never follows a link at its name; files that
    // replace others are written through a SichereErsetzung instead.
    enum class Modus { Lesen, LesenUndSchreiben, Neu };
    BinaerDatei() = default;
    BinaerDatei(const std::filesystem::path& pfad, Modus modus);
    // The new file of `ersetzung`, for reading and writing. What is written is handed to the
    // disk every few MB in the background, so that the final flush finds little left.
    explicit BinaerDatei(const SichereErsetzung& ersetzung);
    ~BinaerDatei();
    BinaerDatei(BinaerDatei&& andere) noexcept;
    BinaerDatei& operator=(BinaerDatei&& andere) noexcept;
    BinaerDatei(const BinaerDatei&) = delete;
    BinaerDatei& operator=(const BinaerDatei&) = delete;

    bool Offen() const { return fd_ >= 0; }
    std::int64_t Laenge() const;
    // Reads `anzahl` bytes from 1-based `position`; returns how many came from the file
    // (the rest of `ziel` is zero-filled).
    std::int64_t Lesen(std::int64_t position, void* ziel, std::int64_t anzahl) const;
    // Writes `anzahl` bytes at 1-based `position`. False on any failure (disk full, ...).
    bool Schreiben(std::int64_t position, const void* quelle, std::int64_t anzahl);
    // Copies `anzahl` bytes from 1-based `quellPosition` of `quelle` to `position` of this
    // file inside the kernel where it can. False on a failure or when the source is short.
    bool Kopieren(const BinaerDatei& quelle, std::int64_t quellPosition, std::int64_t position,
                  std::int64_t anzahl);
    // Cuts or extends the file to `laenge` bytes.
    bool LaengeSetzen(std::int64_t laenge);
    void Schliessen();
    int Deskriptor() const { return fd_; }

  private:
    void Geschrieben(std::int64_t anfang, std::int64_t anzahl);

    int fd_ = -1;
    bool rueckschreiben_ = false;
    // The bytes (0-based offsets) written since write-back was last started.
    std::int64_t offenAnfang_ = -1;
    std::int64_t offenEnde_ = 0;
};

// Signed 16-bit values with indices 0 to N, read and written whole at a byte position.
class Sampleblock {
  public:
    explicit Sampleblock(int n) : werte_(static_cast<std::size_t>(n) + 1) {}
    int N() const { return static_cast<int>(werte_.size()) - 1; }
    std::int64_t Bytes() const { return static_cast<std::int64_t>(werte_.size()) * 2; }
    std::int16_t& operator[](int i) { return werte_[static_cast<std::size_t>(i)]; }
    std::int16_t operator[](int i) const { return werte_[static_cast<std::size_t>(i)]; }
    std::int16_t* Daten() { return werte_.data(); }
    const std::int16_t* Daten() const { return werte_.data(); }
    // Fills all N + 1 values from the bytes at 1-based `position` (missing bytes read as 0).
    // Returns how many bytes came from the file.
    std::int64_t Lesen(const BinaerDatei& datei, std::int64_t position);
    // Writes all N + 1 values at `position`; with `hoechstens` only the first that many bytes.
    bool Schreiben(BinaerDatei& datei, std::int64_t position, std::int64_t hoechstens = -1) const;

  private:
    std::vector<std::int16_t> werte_;
};

// One row of the table of recording formats.
struct Aufnahmemodus {
    const char* name;
    int bits;
    int samplesProSekunde;
    int kanaele;
};
inline constexpr int AnzahlAufnahmemodi = 56;
const std::array<Aufnahmemodus, AnzahlAufnahmemodi>& Aufnahmemodi();

// The typed header of a file; nullopt when fewer than 36 bytes can be read.
std::optional<WavKopf> KopfLesen(const std::filesystem::path& pfad);
// The 44 raw header bytes (zero-filled past the end); nullopt when the file cannot be opened.
std::optional<std::array<char, 44>> RohkopfLesen(const std::filesystem::path& pfad);

// Format texts of a header (see the table of variants): "16Bit 44,1Khz Stereo" (list),
// "44Khz 16Bit Stereo" (editor, mixer), "44100Khz 16Stereo" (header editor).
std::string FormatText(const WavKopf& kopf);
std::string EditorFormatText(const WavKopf& kopf);
std::string KopfeditorFormatText(const WavKopf& kopf);
// The list's format text of a file, read from its header; empty when unreadable.
std::string Formatbeschreibung(const std::filesystem::path& pfad);
// Samples per second / 1000 in its shortest single-precision decimal with a decimal comma.
std::string KilohertzText(std::int32_t samplesProSekunde);

// The real byte rate: samples per second x channels x bits / 8 (0 when it cannot be computed).
std::int64_t EchteBytesProSekunde(const WavKopf& kopf);

// Writes length - 8 at position 5 and length - 44 at position 41. False when the file cannot
// be opened or written, or is longer than a WAV can describe.
bool KopfGroessenSetzen(const std::filesystem::path& pfad);
bool KopfGroessenSetzen(BinaerDatei& datei);

// The lines of the header listing, joined by CR LF; nullopt when the file cannot be read.
std::optional<std::string> KopfListe(const std::filesystem::path& pfad);

// Index of the first quality mode name (table order) contained in `eintragText`.
std::optional<int> UnterstuetzterModus(std::string_view eintragText);
// Index of the quality mode whose name equals `formatText` exactly.
std::optional<int> ModusZuName(std::string_view formatText);

} // namespace sonabel
