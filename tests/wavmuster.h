/*
 * Builds WAV byte images from small little-endian helpers: Le encodes an integer, Fmt and
 * FmtErweitert build format chunk contents, Chunk wraps a content with id, size and pad byte, Riff
 * adds the outer head, and Samples fills data with a fixed byte pattern. WavMusterTabelle composes
 * these into rows, each pairing bytes with what the reader must report: an error kind and its
 * offset, or data start and length, canonicity, whether data runs to the file's end, chunk count,
 * coding and bits. All offsets count from the file's first byte.
 */
#pragma once
// Generated RIFF files of every layout the WAV reader must tell apart, each with its name and
// what reading it must give. The reader's tests check them; the fuzzing starts from them.
// Header-only and without the test framework, so that the fuzz build can use it too.
#include "wav/wavleser.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sonabel::muster {

// Low byte first, only the lowest `bytes` bytes: Le(0x1234, 2) gives 0x34 then 0x12, and higher
// bits are dropped.
inline std::string Le(std::uint32_t wert, int bytes) {
    std::string text;
    for (int i = 0; i < bytes; ++i) {
        text.push_back(static_cast<char>((wert >> (8 * i)) & 0xff));
    }
    return text;
}

// One chunk: id, size field (the content's length unless given), content, pad byte when odd.
inline std::string Chunk(const std::string& kennung, const std::string& inhalt,
                         std::optional<std::uint32_t> groesse = std::nullopt,
                         bool fuellbyte = true) {
    // An explicit groesse lets a pattern state a size that disagrees with the content, as
    // "Datengroesse 0" and "Datengroesse ueber Dateiende" do; the pad byte is never counted in the
    // size field.
    std::string chunk =
        kennung + Le(groesse.value_or(static_cast<std::uint32_t>(inhalt.size())), 4) + inhalt;
    if (fuellbyte && inhalt.size() % 2 == 1) {
        chunk.push_back('\0');
    }
    return chunk;
}

// The 16 bytes of a PCM format chunk with consistent fields.
inline std::string Fmt(int kanaele, int rate, int bits, int formatTag = 1) {
    // Integer division: 2 channels × 16 bits / 8 gives 4, so the byte rate at 44100 Hz is 176400.
    const auto blockAlign = static_cast<std::uint32_t>(kanaele * bits / 8);
    return Le(static_cast<std::uint32_t>(formatTag), 2) +
           Le(static_cast<std::uint32_t>(kanaele), 2) + Le(static_cast<std::uint32_t>(rate), 4) +
           Le(static_cast<std::uint32_t>(rate) * blockAlign, 4) + Le(blockAlign, 2) +
           Le(static_cast<std::uint32_t>(bits), 2);
}

// The 40 bytes of an extensible format chunk whose sub-format is `kodierung`.
inline std::string FmtErweitert(int kanaele, int rate, int bits, int kodierung) {
    // After the 16 PCM bytes with tag 0xFFFE: extension size 22, the valid bits, a 4-byte channel
    // field of 3, the 2-byte sub-format code and 14 fixed bytes, 16 + 2 + 2 + 4 + 2 + 14 = 40.
    return Fmt(kanaele, rate, bits, 0xFFFE) + Le(22, 2) + Le(static_cast<std::uint32_t>(bits), 2) +
           Le(3, 4) + Le(static_cast<std::uint32_t>(kodierung), 2) +
           std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
}

// "RIFF", the size of the rest, "WAVE", the chunks.
inline std::string Riff(const std::string& chunks) {
    // The size field counts "WAVE" plus the chunks, which is the file's length minus 8.
    return "RIFF" + Le(static_cast<std::uint32_t>(chunks.size() + 4), 4) + "WAVE" + chunks;
}

// Byte i is the low byte of i × 37 + 11, so 11, 48, 85, …: values that change from byte to byte
// instead of zeros.
inline std::string Samples(std::size_t bytes) {
    std::string daten(bytes, '\0');
    for (std::size_t i = 0; i < bytes; ++i) {
        daten[i] = static_cast<char>(i * 37 + 11);
    }
    return daten;
}

// Error rows fill only name, bytes, fehler and fehlerstelle and leave the rest at their defaults;
// readable rows give data start and length in bytes and, where they differ from 1 and 16, coding
// and bits.
struct WavMuster {
    std::string name;
    std::string bytes;
    std::optional<WavFehlerart> fehler; // nullopt: readable
    std::int64_t fehlerstelle = 0;
    std::int64_t datenAnfang = 0;
    std::int64_t datenLaenge = 0;
    bool kanonisch = false;
    bool bisDateiende = false;
    // Counts every chunk of the RIFF body, fmt and data included: fmt, LIST and data make 3.
    std::size_t chunks = 0;
    std::uint16_t kodierung = 1;
    int bits = 16;
};

inline std::vector<WavMuster> WavMusterTabelle() {
    // The fmt chunk is 8 + 16 = 24 bytes, so after the 12-byte head the data header starts at 36
    // and the samples at 44, the offset most rows expect.
    const std::string fmt = Chunk("fmt ", Fmt(2, 44100, 16));
    // Content "INFO" + "ISFT" + size + 14 bytes is 26 bytes, the chunk 34; "LIST vor data" thus
    // puts the samples at 12 + 24 + 34 + 8 = 78.
    const std::string liste =
        Chunk("LIST", "INFOISFT" + Le(14, 4) + std::string("Sonabel Test\0\0", 14));
    // 44 bytes of head and 8 sample bytes; cut at 30 it ends inside the fmt content (error where
    // that chunk starts, 12), cut at 40 inside the data chunk's header (error at 36).
    const std::string kanonisch = Riff(fmt + Chunk("data", Samples(8)));
    // More offsets: the "junk" chunk is 8 + 3 + 1 pad = 12 bytes, so data at 12 + 24 + 12 + 8 =
    // 56; the extensible fmt chunk is 8 + 40, so data at 12 + 48 + 8 = 68; "ohne data" fails at 12
    // + 24 + 34 = 70, the file's end; the oversized LIST fails at 36, where it starts.
    std::vector<WavMuster> tabelle = {
        {"kanonisch", kanonisch, {}, 0, 44, 8, true, false, 2},
        {"LIST vor data",
         Riff(fmt + liste + Chunk("data", Samples(8))),
         {},
         0,
         78,
         8,
         false,
         false,
         3},
        {"LIST nach data",
         Riff(fmt + Chunk("data", Samples(8)) + liste),
         {},
         0,
         44,
         8,
         true,
         false,
         3},
        {"ungerader Chunk mit Fuellbyte",
         Riff(fmt + Chunk("junk", "abc") + Chunk("data", Samples(4))),
         {},
         0,
         56,
         4,
         false,
         false,
         3},
        {"ungerade Daten ohne Fuellbyte am Ende",
         Riff(fmt + Chunk("data", Samples(3), std::nullopt, false)),
         {},
         0,
         44,
         3,
         true,
         false,
         2},
        {"abgeschnitten im fmt", kanonisch.substr(0, 30), WavFehlerart::ChunkAbgeschnitten, 12},
        {"abgeschnitten im Chunkkopf", kanonisch.substr(0, 40), WavFehlerart::ChunkAbgeschnitten,
         36},
        {"Datengroesse 0",
         Riff(fmt + Chunk("data", Samples(100), 0u)),
         {},
         0,
         44,
         100,
         true,
         true,
         2},
        {"Datengroesse ueber Dateiende",
         Riff(fmt + Chunk("data", Samples(10), 1000u)),
         {},
         0,
         44,
         10,
         true,
         true,
         2},
        {"leere Daten", Riff(fmt + Chunk("data", "")), {}, 0, 44, 0, true, true, 2},
        {"fmt zu kurz",
         Riff(Chunk("fmt ", Fmt(2, 44100, 16).substr(0, 14)) + Chunk("data", Samples(8))),
         WavFehlerart::FormatZuKurz, 12},
        {"24 Bit",
         Riff(Chunk("fmt ", Fmt(2, 48000, 24)) + Chunk("data", Samples(12))),
         {},
         0,
         44,
         12,
         true,
         false,
         2,
         1,
         24},
        {"erweitertes Format",
         Riff(Chunk("fmt ", FmtErweitert(2, 44100, 24, 1)) + Chunk("data", Samples(6))),
         {},
         0,
         68,
         6,
         false,
         false,
         2,
         1,
         24},
        {"erweitertes Format zu kurz",
         Riff(Chunk("fmt ", Fmt(2, 44100, 16, 0xFFFE)) + Chunk("data", Samples(8))),
         WavFehlerart::FormatZuKurz, 12},
        {"zu kurz", std::string("RIFF\0\0\0\0", 8), WavFehlerart::ZuKurz, 8},
        {"kein RIFF", "RIFX" + kanonisch.substr(4), WavFehlerart::KeinRiff, 0},
        {"kein WAVE", kanonisch.substr(0, 8) + "AVI " + kanonisch.substr(12),
         WavFehlerart::KeinWave, 8},
        {"data vor fmt", Riff(Chunk("data", Samples(8)) + fmt), WavFehlerart::FormatFehlt, 12},
        {"ohne data", Riff(fmt + liste), WavFehlerart::DatenFehlen, 12 + 24 + 34},
        {"Chunk ueber Dateiende ohne data", Riff(fmt + Chunk("LIST", Samples(10), 1000u)),
         WavFehlerart::ChunkAbgeschnitten, 36},
    };
    // An 8-bit mono file of the smallest recording format, as a second canonical seed.
    tabelle.push_back({"8 Bit Mono",
                       Riff(Chunk("fmt ", Fmt(1, 11025, 8)) + Chunk("data", Samples(5))),
                       {},
                       0,
                       44,
                       5,
                       true,
                       false,
                       2,
                       1,
                       8});
    return tabelle;
}

} // namespace sonabel::muster
