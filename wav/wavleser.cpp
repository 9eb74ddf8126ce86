/*
 * Walks the RIFF chunks of a WAV file, held in memory or opened by path, through one template that
 * reads either by memcpy or by pread on a descriptor. The walk records each chunk's id, 0-based
 * offset and size, reads the first fmt chunk before data, and marks where the samples lie. The
 * result is a WavBefund holding either that layout or an error kind with its 0-based offset, which
 * WavFehlerText turns into a message. FormatfelderStimmig separately checks that the format fields
 * agree with each other.
 */
#include "wav/wavleser.h"

#include "core/bereichkopie.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sonabel {

namespace {

// More chunks than this before the samples are taken as a damaged file; it also bounds the
// work and the memory of the walk for any input.
constexpr std::size_t HoechsteChunkzahl = 4096;

// Unsigned, unlike the header helpers of the fixed layout, so every field keeps its full 16 or
// 32-bit range.
std::uint16_t Le16(const std::byte* p) {
    return static_cast<std::uint16_t>(std::to_integer<unsigned>(p[0]) |
                                      std::to_integer<unsigned>(p[1]) << 8);
}

std::uint32_t Le32(const std::byte* p) {
    return std::to_integer<std::uint32_t>(p[0]) | std::to_integer<std::uint32_t>(p[1]) << 8 |
           std::to_integer<std::uint32_t>(p[2]) << 16 | std::to_integer<std::uint32_t>(p[3]) << 24;
}

// The array of five chars accepts only a four-letter string literal plus its terminator.
bool IstKennung(const std::byte* p, const char (&kennung)[5]) {
    return std::memcmp(p, kennung, 4) == 0;
}

WavBefund Fehler(WavFehlerart art, std::int64_t stelle) {
    WavBefund befund;
    befund.fehler = {art, stelle};
    return befund;
}

WavFormatfelder Formatfelder(const std::byte* f) {
    WavFormatfelder format;
    format.formatTag = Le16(f);
    format.kanaele = Le16(f + 2);
    format.samplesProSekunde = Le32(f + 4);
    format.bytesProSekunde = Le32(f + 8);
    format.blockAlign = Le16(f + 12);
    format.bitsProSample = Le16(f + 14);
    // Starts as the format tag; only the extensible format replaces it with its sub-format.
    format.kodierung = format.formatTag;
    return format;
}

// The walk over the chunks. `lesen(stelle, ziel)` fills `ziel` from the 0-based offset and
// says whether all of it could be read; it is only asked for bytes inside `laenge`.
template <class Leser> WavBefund ChunksDurchgehen(std::int64_t laenge, Leser&& lesen) {
    std::array<std::byte, 12> riff{};
    // Twelve bytes hold "RIFF", the size and "WAVE"; anything shorter is refused before any read.
    if (laenge < 12) {
        return Fehler(WavFehlerart::ZuKurz, laenge);
    }
    if (!lesen(0, std::span(riff))) {
        return Fehler(WavFehlerart::NichtLesbar, 0);
    }
    if (!IstKennung(riff.data(), "RIFF")) {
        return Fehler(WavFehlerart::KeinRiff, 0);
    }
    if (!IstKennung(riff.data() + 8, "WAVE")) {
        return Fehler(WavFehlerart::KeinWave, 8);
    }
    WavGliederung g;
    g.dateiLaenge = laenge;
    // Stored but never used as a bound; the walk follows the real file length.
    g.riffGroesse = Le32(riff.data() + 4);
    bool formatGefunden = false;
    bool datenGefunden = false;
    std::int64_t stelle = 12;
    // The RIFF size is not trusted (unfinished recordings leave 0 or a stale value there): the
    // walk ends with the file.
    while (stelle + 8 <= laenge) {
        // At the limit, a file whose samples have been found keeps the chunks walked so far;
        // otherwise it is an error.
        if (g.chunks.size() >= HoechsteChunkzahl) {
            if (datenGefunden) {
                break;
            }
            return Fehler(WavFehlerart::ZuVieleChunks, stelle);
        }
        std::array<std::byte, 8> kopf{};
        if (!lesen(stelle, std::span(kopf))) {
            return Fehler(WavFehlerart::NichtLesbar, stelle);
        }
        WavChunk chunk;
        std::memcpy(chunk.kennung.data(), kopf.data(), 4);
        chunk.anfang = stelle;
        chunk.groesse = Le32(kopf.data() + 4);
        g.chunks.push_back(chunk);
        const std::int64_t inhalt = stelle + 8;
        // Only the first fmt before the data counts; any later one is just recorded as a chunk.
        if (IstKennung(kopf.data(), "fmt ") && !formatGefunden && !datenGefunden) {
            if (chunk.groesse < 16) {
                return Fehler(WavFehlerart::FormatZuKurz, stelle);
            }
            // The extensible format keeps its sub-format at bytes 24 to 39 of the chunk.
            std::array<std::byte, 40> felder{};
            // Reads at most 40 bytes: a 16-byte chunk fills only felder[0..15] and leaves the rest
            // zero, while 40 or more fills all of it.
            const auto noetig =
                static_cast<std::size_t>(std::min<std::uint32_t>(chunk.groesse, 40));
            if (inhalt + static_cast<std::int64_t>(noetig) > laenge) {
                return Fehler(WavFehlerart::ChunkAbgeschnitten, stelle);
            }
            if (!lesen(inhalt, std::span(felder).first(noetig))) {
                return Fehler(WavFehlerart::NichtLesbar, inhalt);
            }
            g.format = Formatfelder(felder.data());
            // Only the extensible format needs the full 40 bytes, since its sub-format code starts
            // at byte 24.
            if (g.format.formatTag == FormatTagErweitert) {
                if (chunk.groesse < 40) {
                    return Fehler(WavFehlerart::FormatZuKurz, stelle);
                }
                g.format.kodierung = Le16(felder.data() + 24);
            }
            formatGefunden = true;
        } else if (IstKennung(kopf.data(), "data") && !datenGefunden) {
            if (!formatGefunden) {
                return Fehler(WavFehlerart::FormatFehlt, stelle);
            }
            datenGefunden = true;
            g.datenAnfang = inhalt;
            g.datenGroesseFeld = chunk.groesse;
            const std::int64_t vorhanden = laenge - inhalt;
            // Example: data at offset 44 in a 62-byte file with a size field of 0 gets a
            // datenLaenge of 18, every byte to the end.
            if (chunk.groesse == 0 || chunk.groesse > vorhanden) {
                // Everything after the head is samples: there is no later chunk to walk to.
                g.datenLaenge = vorhanden;
                g.datenBisDateiende = true;
                break;
            }
            g.datenLaenge = chunk.groesse;
        }
        // A chunk of odd size is followed by one pad byte.
        stelle = inhalt + chunk.groesse + (chunk.groesse & 1u);
    }
    if (!datenGefunden) {
        // One to seven bytes are left over, not enough for a chunk head.
        if (stelle < laenge) {
            return Fehler(WavFehlerart::ChunkAbgeschnitten, stelle); // a part of a chunk head
        }
        // Ending exactly at laenge + 1 only lacks the final pad byte and is accepted; anything
        // beyond means the last chunk claims more than the file holds.
        if (stelle > laenge + 1) {
            // The last chunk claims more than the file holds.
            return Fehler(WavFehlerart::ChunkAbgeschnitten, g.chunks.back().anfang);
        }
        return Fehler(formatGefunden ? WavFehlerart::DatenFehlen : WavFehlerart::FormatFehlt,
                      laenge);
    }
    // Canonical means fmt at 12 with 16 bytes and data at 36, so the samples start at offset 44
    // exactly as WavKopf assumes.
    g.kanonisch = g.chunks.size() >= 2 && g.chunks[0].Kennung() == "fmt " &&
                  g.chunks[0].anfang == 12 && g.chunks[0].groesse == 16 &&
                  g.chunks[1].Kennung() == "data" && g.chunks[1].anfang == 36;
    WavBefund befund;
    befund.gliederung = std::move(g);
    return befund;
}

} // namespace

WavBefund WavLesen(std::span<const std::byte> bytes) {
    return ChunksDurchgehen(static_cast<std::int64_t>(bytes.size()),
                            [bytes](std::int64_t stelle, std::span<std::byte> ziel) {
                                // Cannot fail, since the walk asks only for bytes inside the
                                // span's size.
                                std::memcpy(ziel.data(), bytes.data() + stelle, ziel.size());
                                return true;
                            });
}

WavBefund WavLesen(const std::filesystem::path& pfad) {
    // Opening non-blocking keeps a FIFO from hanging the call; the regular-file check then refuses
    // it.
    const int fd = ::open(pfad.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); // a FIFO never blocks
    if (fd < 0) {
        return Fehler(WavFehlerart::NichtLesbar, 0);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Fehler(WavFehlerart::NichtLesbar, 0);
    }
    // The walk's bound is the size from fstat, so growth after the fstat is not seen.
    auto befund = ChunksDurchgehen(static_cast<std::int64_t>(st.st_size),
                                   [fd](std::int64_t stelle, std::span<std::byte> ziel) {
                                       return GanzLesen(fd, stelle, ziel.data(), ziel.size());
                                   });
    ::close(fd);
    if (befund.gliederung) {
        // Device and inode identify which file was read, for callers that compare it with a later
        // open.
        befund.gliederung->geraet = static_cast<std::uint64_t>(st.st_dev);
        befund.gliederung->knoten = static_cast<std::uint64_t>(st.st_ino);
    }
    return befund;
}

std::string WavFehlerText(const WavLesefehler& fehler) {
    const char* text = "";
    switch (fehler.art) {
    case WavFehlerart::NichtLesbar:
        text = "Die Datei kann nicht gelesen werden";
        break;
    case WavFehlerart::ZuKurz:
        text = "Die Datei ist zu kurz für eine WAV-Datei";
        break;
    case WavFehlerart::KeinRiff:
        text = "Die Datei beginnt nicht mit RIFF";
        break;
    case WavFehlerart::KeinWave:
        text = "Die Datei ist keine WAVE-Datei";
        break;
    case WavFehlerart::ChunkAbgeschnitten:
        text = "Ein Abschnitt der Datei ist abgeschnitten";
        break;
    case WavFehlerart::FormatFehlt:
        text = "Die Formatangaben (fmt) fehlen vor den Audiodaten";
        break;
    case WavFehlerart::FormatZuKurz:
        text = "Die Formatangaben (fmt) sind zu kurz";
        break;
    case WavFehlerart::DatenFehlen:
        text = "Die Datei enthält keine Audiodaten (data)";
        break;
    case WavFehlerart::ZuVieleChunks:
        text = "Die Datei hat zu viele Abschnitte vor den Audiodaten";
        break;
    }
    // The offset stays 0-based. Example: a missing WAVE tag reads "Die Datei ist keine WAVE-Datei
    // (bei Byte 8, ab 0 gezählt)."
    return std::string(text) + " (bei Byte " + std::to_string(fehler.stelle) + ", ab 0 gezählt).";
}

bool FormatfelderStimmig(const WavFormatfelder& format) {
    const unsigned bits = format.bitsProSample;
    // Only one or two channels and 8, 16, 24 or 32 bits are accepted, with a rate above zero.
    if ((format.kanaele != 1 && format.kanaele != 2) ||
        (bits != 8 && bits != 16 && bits != 24 && bits != 32) || format.samplesProSekunde == 0) {
        return false;
    }
    // Both derived fields must match exactly. Example: 16-bit stereo at 44100 needs blockAlign 4
    // and 176400 bytes per second, compared in 64 bits so the product cannot wrap.
    const unsigned blockAlign = format.kanaele * bits / 8;
    return format.blockAlign == blockAlign &&
           format.bytesProSekunde ==
               static_cast<std::uint64_t>(format.samplesProSekunde) * blockAlign;
}

} // namespace sonabel
