#pragma once
// The one WAV reader: walks the RIFF chunks of a file or of bytes in memory and says where the
// format fields and the samples really are. Knowing the real layout is what lets the program
// refuse a file it must not rewrite as a 44-byte-header track. Reading never trusts a size
// field: every offset is checked against the length of the file.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sonabel {

// The fields of the "fmt " chunk as they stand in the file.
struct WavFormatfelder {
    std::uint16_t formatTag = 0; // 1 PCM, 3 float, 0xFFFE extensible, ...
    std::uint16_t kanaele = 0;
    std::uint32_t samplesProSekunde = 0;
    std::uint32_t bytesProSekunde = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsProSample = 0;
    // The tag that says how the samples are coded: for the extensible format the first two
    // bytes of its sub-format, otherwise the format tag itself.
    std::uint16_t kodierung = 0;
};

inline constexpr std::uint16_t FormatTagPcm = 1;
inline constexpr std::uint16_t FormatTagErweitert = 0xFFFE;

// One chunk met on the walk: its four-character id, the 0-based offset of its 8-byte head and
// the size its head claims (which may reach past the end of the file).
struct WavChunk {
    std::array<char, 4> kennung{};
    std::int64_t anfang = 0;
    std::uint32_t groesse = 0;

    std::string Kennung() const { return std::string(kennung.data(), kennung.size()); }
};

// The layout of a readable WAV file.
struct WavGliederung {
    WavFormatfelder format;
    std::int64_t dateiLaenge = 0;  // bytes
    std::uint32_t riffGroesse = 0; // as the RIFF head claims it; not used for the walk
    std::int64_t datenAnfang = 0;  // 0-based offset of the first sample byte
    std::int64_t datenLaenge = 0;  // sample bytes present in the file (may end in a part frame)
    std::uint32_t datenGroesseFeld = 0; // the data chunk's size field as written
    // The size field was 0 or larger than the file, as in an unfinished recording: the samples
    // run to the end of the file.
    bool datenBisDateiende = false;
    std::vector<WavChunk> chunks; // in file order, the RIFF head not counted
    // The canonical 44-byte layout: "fmt " of 16 bytes at offset 12, "data" at offset 36, so
    // that the samples begin at offset 44 (what the sample operations take every track to have).
    // Says nothing about the format tag or what follows the samples.
    bool kanonisch = false;
    // The file it was read from (device and inode), so that a later opening of its name can
    // tell whether the name still means that file; 0 for bytes read from memory.
    std::uint64_t geraet = 0;
    std::uint64_t knoten = 0;
};

enum class WavFehlerart {
    NichtLesbar,        // the file cannot be opened or read
    ZuKurz,             // shorter than the 12-byte RIFF head
    KeinRiff,           // no "RIFF" at offset 0
    KeinWave,           // no "WAVE" at offset 8
    ChunkAbgeschnitten, // a chunk head or the format chunk ends past the end of the file
    FormatFehlt,        // no "fmt " chunk before the data chunk
    FormatZuKurz,       // a "fmt " chunk too short for its fields
    DatenFehlen,        // no "data" chunk
    ZuVieleChunks,      // more chunks before the data than any real file has
};

struct WavLesefehler {
    WavFehlerart art = WavFehlerart::NichtLesbar;
    std::int64_t stelle = 0; // 0-based byte offset where reading went wrong
};

// What reading found: the layout, or the error.
struct WavBefund {
    std::optional<WavGliederung> gliederung;
    WavLesefehler fehler; // only meaningful without a layout

    explicit operator bool() const { return gliederung.has_value(); }
};

// Reads the layout from a whole file held in memory.
WavBefund WavLesen(std::span<const std::byte> bytes);
// Reads the layout of a file: only the RIFF head, the chunk heads and the format chunk are
// read, never the samples.
WavBefund WavLesen(const std::filesystem::path& pfad);

// A German sentence for the error, with its offset ("... bei Byte 36.").
std::string WavFehlerText(const WavLesefehler& fehler);

// True when the format fields describe plain integer samples the way every player reads them:
// 1 or 2 channels, 8, 16, 24 or 32 bits, a sample rate above 0, block align = channels x bits
// / 8 and bytes per second = rate x block align.
bool FormatfelderStimmig(const WavFormatfelder& format);

} // namespace sonabel
