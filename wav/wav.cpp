/*
 * Reads and writes the fixed 44-byte WAV header field by field in little-endian order, and wraps a
 * POSIX descriptor for binary reads and writes at 1-based byte positions. BinaerDatei opens only
 * regular files. When it is built from a SichereErsetzung, it also tracks the span written since
 * the last flush and starts kernel write-back every 8 MB. The header helpers each open their own
 * BinaerDatei, read or patch the fixed positions, and turn the fields into the three format texts.
 * KopfListe combines those fixed fields with the chunk walk of WavLesen, and the 56-row mode table
 * is matched by substring or by exact name.
 */
#include "wav/wav.h"

#include "wav/bytefolge.h"
#include "wav/spur.h"

#include "core/bereichkopie.h"
#include "wav/wavleser.h"

#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace sonabel {

namespace fs = std::filesystem;

namespace {

// Reads the four bytes unsigned and reinterprets them as signed, so header values above 0x7fffffff
// come back negative.
std::int32_t Le32(const char* p) {
    return static_cast<std::int32_t>(Le32Lesen(p));
}

// Assembles the low byte then the high byte; narrowing to int16 turns 0xfffe into -2.
std::int16_t Le16(const char* p) {
    return static_cast<std::int16_t>(static_cast<unsigned char>(p[0]) |
                                     (static_cast<unsigned char>(p[1]) << 8));
}

// Goes through uint16 so a negative value is written as its two's-complement bytes, for example -2
// becomes fe ff.
void Le16Setzen(char* p, std::int16_t wert) {
    auto w = static_cast<std::uint16_t>(wert);
    p[0] = static_cast<char>(w & 0xff);
    p[1] = static_cast<char>(w >> 8);
}

// Ordered by bits, then by rate, mono before stereo; each name is exactly what FormatText makes of
// its bits, rate and channels, and callers store indices into this order.
constexpr std::array<Aufnahmemodus, AnzahlAufnahmemodi> kModi = {{
    {"8Bit 11,025Khz Mono", 8, 11025, 1},   {"8Bit 16Khz Mono", 8, 16000, 1},
    {"16Bit 11,025Khz Mono", 16, 11025, 1}, {"16Bit 11,025Khz Stereo", 16, 11025, 2},
    {"16Bit 16Khz Mono", 16, 16000, 1},     {"16Bit 16Khz Stereo", 16, 16000, 2},
    {"16Bit 22,05Khz Mono", 16, 22050, 1},  {"16Bit 22,05Khz Stereo", 16, 22050, 2},
    {"16Bit 24Khz Mono", 16, 24000, 1},     {"16Bit 24Khz Stereo", 16, 24000, 2},
    {"16Bit 32Khz Mono", 16, 32000, 1},     {"16Bit 32Khz Stereo", 16, 32000, 2},
    {"16Bit 44,1Khz Mono", 16, 44100, 1},   {"16Bit 44,1Khz Stereo", 16, 44100, 2},
    {"16Bit 48Khz Mono", 16, 48000, 1},     {"16Bit 48Khz Stereo", 16, 48000, 2},
    {"16Bit 88,2Khz Mono", 16, 88200, 1},   {"16Bit 88,2Khz Stereo", 16, 88200, 2},
    {"16Bit 96Khz Mono", 16, 96000, 1},     {"16Bit 96Khz Stereo", 16, 96000, 2},
    {"16Bit 176,4Khz Mono", 16, 176400, 1}, {"16Bit 176,4Khz Stereo", 16, 176400, 2},
    {"16Bit 192Khz Mono", 16, 192000, 1},   {"16Bit 192Khz Stereo", 16, 192000, 2},
    {"24Bit 22,05Khz Mono", 24, 22050, 1},  {"24Bit 22,05Khz Stereo", 24, 22050, 2},
    {"24Bit 24Khz Mono", 24, 24000, 1},     {"24Bit 24Khz Stereo", 24, 24000, 2},
    {"24Bit 32Khz Mono", 24, 32000, 1},     {"24Bit 32Khz Stereo", 24, 32000, 2},
    {"24Bit 44,1Khz Mono", 24, 44100, 1},   {"24Bit 44,1Khz Stereo", 24, 44100, 2},
    {"24Bit 48Khz Mono", 24, 48000, 1},     {"24Bit 48Khz Stereo", 24, 48000, 2},
    {"24Bit 88,2Khz Mono", 24, 88200, 1},   {"24Bit 88,2Khz Stereo", 24, 88200, 2},
    {"24Bit 96Khz Mono", 24, 96000, 1},     {"24Bit 96Khz Stereo", 24, 96000, 2},
    {"24Bit 176,4Khz Mono", 24, 176400, 1}, {"24Bit 176,4Khz Stereo", 24, 176400, 2},
    {"24Bit 192Khz Mono", 24, 192000, 1},   {"24Bit 192Khz Stereo", 24, 192000, 2},
    {"32Bit 32Khz Mono", 32, 32000, 1},     {"32Bit 32Khz Stereo", 32, 32000, 2},
    {"32Bit 44,1Khz Mono", 32, 44100, 1},   {"32Bit 44,1Khz Stereo", 32, 44100, 2},
    {"32Bit 48Khz Mono", 32, 48000, 1},     {"32Bit 48Khz Stereo", 32, 48000, 2},
    {"32Bit 88,2Khz Mono", 32, 88200, 1},   {"32Bit 88,2Khz Stereo", 32, 88200, 2},
    {"32Bit 96Khz Mono", 32, 96000, 1},     {"32Bit 96Khz Stereo", 32, 96000, 2},
    {"32Bit 176,4Khz Mono", 32, 176400, 1}, {"32Bit 176,4Khz Stereo", 32, 176400, 2},
    {"32Bit 192Khz Mono", 32, 192000, 1},   {"32Bit 192Khz Stereo", 32, 192000, 2},
}};

// Always four characters, NUL bytes included, so an unset tag still yields a four-character
// string.
std::string Tag(const std::array<char, 4>& tag) {
    return std::string(tag.data(), 4);
}

} // namespace

// Copies each field from its fixed 0-based offset without checking the tags, so a non-canonical
// file yields whatever bytes lie at those positions.
WavKopf WavKopf::AusBytes(const std::array<char, 44>& b) {
    WavKopf k;
    std::memcpy(k.riff.data(), &b[0], 4);
    k.riffGroesse = Le32Lesen(&b[4]);
    std::memcpy(k.wave.data(), &b[8], 4);
    std::memcpy(k.fmt.data(), &b[12], 4);
    k.fmtGroesse = Le32Lesen(&b[16]);
    k.formatTag = Le16(&b[20]);
    k.kanaele = Le16(&b[22]);
    k.samplesProSekunde = Le32(&b[24]);
    k.bytesProSekunde = Le32(&b[28]);
    k.blockAlign = Le16(&b[32]);
    k.bitsProSample = Le16(&b[34]);
    std::memcpy(k.data.data(), &b[36], 4);
    k.datenGroesse = Le32Lesen(&b[40]);
    return k;
}

// The exact inverse of AusBytes: the same offsets, with the signed fields written through their
// unsigned bit patterns.
std::array<char, 44> WavKopf::Bytes() const {
    std::array<char, 44> b{};
    std::memcpy(&b[0], riff.data(), 4);
    Le32Schreiben(&b[4], riffGroesse);
    std::memcpy(&b[8], wave.data(), 4);
    std::memcpy(&b[12], fmt.data(), 4);
    Le32Schreiben(&b[16], fmtGroesse);
    Le16Setzen(&b[20], formatTag);
    Le16Setzen(&b[22], kanaele);
    Le32Schreiben(&b[24], static_cast<std::uint32_t>(samplesProSekunde));
    Le32Schreiben(&b[28], static_cast<std::uint32_t>(bytesProSekunde));
    Le16Setzen(&b[32], blockAlign);
    Le16Setzen(&b[34], bitsProSample);
    std::memcpy(&b[36], data.data(), 4);
    Le32Schreiben(&b[40], datenGroesse);
    return b;
}

// The RIFF size is the data plus the 36 header bytes after the size field. Example: 16 bits,
// 44100, stereo gives blockAlign 2 * 16 / 8 = 4 and a byte rate of 176400.
WavKopf WavKopf::Neu(int bits, int samplesProSekunde, int kanaele, std::uint32_t datenBytes) {
    WavKopf k;
    std::memcpy(k.riff.data(), "RIFF", 4);
    std::memcpy(k.wave.data(), "WAVE", 4);
    std::memcpy(k.fmt.data(), "fmt ", 4);
    std::memcpy(k.data.data(), "data", 4);
    k.riffGroesse = datenBytes + 36;
    k.fmtGroesse = 16;
    k.formatTag = 1;
    k.kanaele = static_cast<std::int16_t>(kanaele);
    k.samplesProSekunde = samplesProSekunde;
    k.blockAlign = static_cast<std::int16_t>(kanaele * bits / 8);
    // In 64 bits: a rate of a made-up header times the alignment need not fit; the field
    // keeps its low 32 bits, and callers that copy foreign formats refuse those first.
    k.bytesProSekunde =
        static_cast<std::int32_t>(static_cast<std::int64_t>(samplesProSekunde) * k.blockAlign);
    k.bitsProSample = static_cast<std::int16_t>(bits);
    k.datenGroesse = datenBytes;
    return k;
}

// On any failure fd_ stays -1, which Offen() reports and which every other method treats as
// closed.
BinaerDatei::BinaerDatei(const fs::path& pfad, Modus modus) {
    int flags = O_CLOEXEC;
    switch (modus) {
    case Modus::Lesen:
        flags |= O_RDONLY;
        break;
    case Modus::LesenUndSchreiben:
        flags |= O_RDWR;
        break;
    case Modus::Neu:
        flags |= O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW;
        break;
    }
    // Never waits on a FIFO or device planted under a track's name: only regular files count.
    fd_ = ::open(pfad.c_str(), flags | O_NONBLOCK, 0644);
    struct stat st {};
    // A non-regular file is closed again at once, so for the caller it looks like a file that
    // could not be opened.
    if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd_);
        fd_ = -1;
    }
}

// Duplicates the replacement's descriptor with close-on-exec, so this object and the
// SichereErsetzung each close their own copy. Only this constructor turns on the periodic
// write-back.
BinaerDatei::BinaerDatei(const SichereErsetzung& ersetzung) {
    if (ersetzung.Deskriptor() >= 0) {
        fd_ = ::fcntl(ersetzung.Deskriptor(), F_DUPFD_CLOEXEC, 0);
        rueckschreiben_ = true;
    }
}

// Merges each write into one span from the lowest start to the highest end, so the gaps between
// writes are flushed too. Example: 5 MB at 0 and then 3 MB at 5 MB make an 8 MB span, which
// triggers write-back and resets the span; offenAnfang_ of -1 means nothing is pending.
void BinaerDatei::Geschrieben(std::int64_t anfang, std::int64_t anzahl) {
    if (!rueckschreiben_ || anzahl <= 0) {
        return;
    }
    // Every 8 MB the kernel starts writing what has piled up, while the operation goes on
    // computing; the final fsync then finds little left.
    constexpr std::int64_t Schwelle = 8 << 20;
    offenAnfang_ = offenAnfang_ < 0 ? anfang : std::min(offenAnfang_, anfang);
    offenEnde_ = std::max(offenEnde_, anfang + anzahl);
    if (offenEnde_ - offenAnfang_ >= Schwelle) {
        ::sync_file_range(fd_, offenAnfang_, offenEnde_ - offenAnfang_, SYNC_FILE_RANGE_WRITE);
        offenAnfang_ = -1;
        offenEnde_ = 0;
    }
}

// Positions are 1-based and are turned into 0-based offsets for BereichKopieren. A piece that
// copies fewer bytes than asked ends the copy with false, leaving the pieces already copied in
// place; an anzahl of zero or less returns true without copying.
bool BinaerDatei::Kopieren(const BinaerDatei& quelle, std::int64_t quellPosition,
                           std::int64_t position, std::int64_t anzahl) {
    if (fd_ < 0 || quelle.fd_ < 0 || quellPosition < 1 || position < 1) {
        return false;
    }
    // In pieces, so that write-back starts while the copy goes on.
    constexpr std::int64_t Stueck = 8 << 20;
    for (std::int64_t kopiert = 0; kopiert < anzahl;) {
        const std::int64_t n = std::min(Stueck, anzahl - kopiert);
        if (BereichKopieren(quelle.fd_, quellPosition - 1 + kopiert, fd_, position - 1 + kopiert,
                            n) != n) {
            return false;
        }
        // Counts each piece toward write-back, so long copies start flushing before the end.
        Geschrieben(position - 1 + kopiert, n);
        kopiert += n;
    }
    return true;
}

BinaerDatei::~BinaerDatei() {
    Schliessen();
}

// The source is left at -1, so only one of the two objects ever closes the descriptor.
BinaerDatei::BinaerDatei(BinaerDatei&& andere) noexcept
    : fd_(std::exchange(andere.fd_, -1)), rueckschreiben_(andere.rueckschreiben_),
      offenAnfang_(andere.offenAnfang_), offenEnde_(andere.offenEnde_) {}

BinaerDatei& BinaerDatei::operator=(BinaerDatei&& andere) noexcept {
    // Without this check, a self-assignment would close its own descriptor and then take -1 from
    // itself.
    if (this != &andere) {
        Schliessen();
        fd_ = std::exchange(andere.fd_, -1);
        rueckschreiben_ = andere.rueckschreiben_;
        offenAnfang_ = andere.offenAnfang_;
        offenEnde_ = andere.offenEnde_;
    }
    return *this;
}

void BinaerDatei::Schliessen() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

// Moves the shared file offset, which reading and writing never use because they go through pread
// and pwrite. A closed file and a failed seek both give 0.
std::int64_t BinaerDatei::Laenge() const {
    if (fd_ < 0) {
        return 0;
    }
    off_t ende = ::lseek(fd_, 0, SEEK_END);
    return ende < 0 ? 0 : static_cast<std::int64_t>(ende);
}

// Loops because pread may return fewer bytes than asked, and stops at end of file (0) or on an
// error (-1). Example: a 50-byte file read for 10 bytes from position 45 gives 6 bytes plus 4
// zeros; a position below 1 zero-fills everything and returns 0.
std::int64_t BinaerDatei::Lesen(std::int64_t position, void* ziel, std::int64_t anzahl) const {
    auto* bytes = static_cast<char*>(ziel);
    std::int64_t gelesen = 0;
    while (fd_ >= 0 && position >= 1 && gelesen < anzahl) {
        ssize_t n = ::pread(fd_, bytes + gelesen, static_cast<std::size_t>(anzahl - gelesen),
                            static_cast<off_t>(position - 1 + gelesen));
        if (n <= 0) {
            break;
        }
        gelesen += n;
    }
    if (gelesen < anzahl) {
        std::memset(bytes + gelesen, 0, static_cast<std::size_t>(anzahl - gelesen));
    }
    return gelesen;
}

// Loops over partial pwrites. A closed file or a position below 1 writes nothing and returns false
// unless anzahl is 0; an error returns at once without counting the partial bytes toward
// write-back.
bool BinaerDatei::Schreiben(std::int64_t position, const void* quelle, std::int64_t anzahl) {
    const auto* bytes = static_cast<const char*>(quelle);
    std::int64_t geschrieben = 0;
    while (fd_ >= 0 && position >= 1 && geschrieben < anzahl) {
        ssize_t n =
            ::pwrite(fd_, bytes + geschrieben, static_cast<std::size_t>(anzahl - geschrieben),
                     static_cast<off_t>(position - 1 + geschrieben));
        if (n <= 0) {
            return false;
        }
        geschrieben += n;
    }
    Geschrieben(position - 1, geschrieben);
    return geschrieben == anzahl;
}

bool BinaerDatei::LaengeSetzen(std::int64_t laenge) {
    return fd_ >= 0 && ::ftruncate(fd_, static_cast<off_t>(laenge)) == 0;
}

// Copies the raw bytes straight into the int16 values: N + 1 values, which is 2 * (N + 1) bytes.
std::int64_t Sampleblock::Lesen(const BinaerDatei& datei, std::int64_t position) {
    // The file is little-endian, as is every machine this program runs on.
    return datei.Lesen(position, werte_.data(), Bytes());
}

bool Sampleblock::Schreiben(BinaerDatei& datei, std::int64_t position,
                            std::int64_t hoechstens) const {
    // A negative hoechstens means the whole block; larger values are clipped. Example: a
    // Sampleblock(4) holds 10 bytes, and hoechstens 6 writes only values 0 to 2.
    std::int64_t anzahl = hoechstens < 0 ? Bytes() : std::min(hoechstens, Bytes());
    return datei.Schreiben(position, werte_.data(), anzahl);
}

const std::array<Aufnahmemodus, AnzahlAufnahmemodi>& Aufnahmemodi() {
    return kModi;
}

std::optional<std::array<char, 44>> RohkopfLesen(const fs::path& pfad) {
    BinaerDatei datei(pfad, BinaerDatei::Modus::Lesen);
    if (!datei.Offen()) {
        return std::nullopt;
    }
    std::array<char, 44> bytes{};
    // The count is ignored: a short file still yields all 44 bytes, zero-filled past its end.
    datei.Lesen(1, bytes.data(), 44);
    return bytes;
}

std::optional<WavKopf> KopfLesen(const fs::path& pfad) {
    BinaerDatei datei(pfad, BinaerDatei::Modus::Lesen);
    std::array<char, 44> bytes{};
    // 36 bytes cover every field up to bitsProSample, so the data tag and data size may be zeros
    // from the fill.
    if (!datei.Offen() || datei.Lesen(1, bytes.data(), 44) < 36) {
        return std::nullopt;
    }
    return WavKopf::AusBytes(bytes);
}

// to_chars gives the shortest float text that reads back the same value: 44100 becomes "44.1" and
// then "44,1", 11025 becomes "11,025", and 8000 becomes "8".
std::string KilohertzText(std::int32_t samplesProSekunde) {
    float khz = static_cast<float>(samplesProSekunde) / 1000.0f;
    char puffer[32];
    auto [ende, fehler] = std::to_chars(puffer, puffer + sizeof puffer, khz);
    std::string text = fehler == std::errc() ? std::string(puffer, ende) : std::string("0");
    for (char& c : text) {
        if (c == '.') {
            c = ',';
        }
    }
    return text;
}

namespace {
// Any count other than 2 is called Mono, including 0 or 4 channels.
const char* KanalWort(const WavKopf& kopf) {
    return kopf.kanaele == 2 ? "Stereo" : "Mono";
}
} // namespace

// Example: 16 bits, 44100, 2 channels gives "16Bit 44,1Khz Stereo", the same spelling as the mode
// table.
std::string FormatText(const WavKopf& kopf) {
    return std::to_string(kopf.bitsProSample) + "Bit " + KilohertzText(kopf.samplesProSekunde) +
           "Khz " + KanalWort(kopf);
}

std::string EditorFormatText(const WavKopf& kopf) {
    // Integer division truncates: 44100 gives "44Khz" and 11025 gives "11Khz".
    return std::to_string(kopf.samplesProSekunde / 1000) + "Khz " +
           std::to_string(kopf.bitsProSample) + "Bit " + KanalWort(kopf);
}

std::string KopfeditorFormatText(const WavKopf& kopf) {
    // The rate stays in Hz despite the "Khz" suffix, and no space separates the bits from the
    // channel word: "44100Khz 16Stereo".
    return std::to_string(kopf.samplesProSekunde) + "Khz " + std::to_string(kopf.bitsProSample) +
           KanalWort(kopf);
}

std::string Formatbeschreibung(const fs::path& pfad) {
    // The track view comes first; the fixed 44-byte header is only the fallback, and an empty
    // string means both failed.
    if (const auto spur = SpurOeffnen(pfad)) {
        return FormatText(*spur);
    }
    auto kopf = KopfLesen(pfad);
    return kopf ? FormatText(*kopf) : std::string();
}

std::int64_t EchteBytesProSekunde(const WavKopf& kopf) {
    if (kopf.samplesProSekunde <= 0 || kopf.kanaele <= 0 || kopf.bitsProSample <= 0) {
        return 0;
    }
    // Multiplies in 64 bits so that high rates cannot overflow: 44100 * 2 * 16 / 8 = 176400.
    return static_cast<std::int64_t>(kopf.samplesProSekunde) * kopf.kanaele * kopf.bitsProSample /
           8;
}

bool KopfGroessenSetzen(const fs::path& pfad) {
    BinaerDatei datei(pfad, BinaerDatei::Modus::LesenUndSchreiben);
    return KopfGroessenSetzen(datei);
}

bool KopfGroessenSetzen(BinaerDatei& datei) {
    if (!datei.Offen()) {
        return false;
    }
    const std::int64_t laenge = datei.Laenge();
    // At least 44 bytes are needed for the fields to exist, and length - 8 must fit in 32 bits; a
    // refused file is left untouched.
    if (laenge < WavKopf::Groesse || laenge > GroessteWavLaenge) {
        return false;
    }
    char feld[4];
    // A 3000000044-byte file gets 3000000036 here and 3000000000 at position 41, both above the
    // signed 32-bit range.
    Le32Schreiben(feld, static_cast<std::uint32_t>(laenge - 8));
    bool gut = datei.Schreiben(5, feld, 4);
    Le32Schreiben(feld, static_cast<std::uint32_t>(laenge - 44));
    // Both fields are attempted even when the first write fails; the result is true only if both
    // succeeded.
    return datei.Schreiben(41, feld, 4) && gut;
}

namespace {

// "Abschnitte: fmt  18 Bytes bei Byte 12, LIST 26 Bytes bei Byte 38, data ..." with 0-based
// offsets; characters of an id that cannot be spoken become '?'.
std::string AbschnittsZeile(const WavGliederung& gliederung) {
    std::string zeile = "Abschnitte:";
    for (const auto& chunk : gliederung.chunks) {
        std::string kennung = chunk.Kennung();
        for (char& c : kennung) {
            if (c < 0x20 || c > 0x7e) {
                c = '?';
            }
        }
        // The first chunk is recognised by its address, so only it gets a single space and the
        // rest are separated by commas.
        zeile += (&chunk == &gliederung.chunks.front() ? " " : ", ") + kennung + " " +
                 std::to_string(chunk.groesse) + " Bytes bei Byte " + std::to_string(chunk.anfang);
    }
    // Chunk offsets are 0-based, unlike the 1-based positions of BinaerDatei.
    return zeile + " (ab 0 gezählt)";
}

} // namespace

std::optional<std::string> KopfListe(const fs::path& pfad) {
    BinaerDatei datei(pfad, BinaerDatei::Modus::Lesen);
    if (!datei.Offen()) {
        return std::nullopt;
    }
    std::int64_t laenge = datei.Laenge();
    std::array<char, 44> bytes{};
    // Reads the fixed positions even from a short or non-canonical file, with zeros standing in
    // past the end.
    datei.Lesen(1, bytes.data(), 44);
    WavKopf k = WavKopf::AusBytes(bytes);
    const std::string zeilen[] = {
        "Bits: " + std::to_string(k.bitsProSample),
        "SwaveName: " + Tag(k.wave),
        "Swavesize: " + std::to_string(k.fmtGroesse),
        "SwaveType: " + Tag(k.fmt),
        "Iblock: " + std::to_string(k.blockAlign),
        "Chanel: " + std::to_string(k.kanaele),
        "ITag: " + std::to_string(k.formatTag),
        "Byte per Sekunden: " + std::to_string(k.bytesProSekunde),
        "Sample per Sekunden: " + std::to_string(k.samplesProSekunde),
        "Filesize Ofset 5-8: " + std::to_string(k.riffGroesse) +
            "  Lof-Funktion: " + std::to_string(laenge),
        "Sriff: " + Tag(k.riff),
    };
    std::string text;
    for (const auto& zeile : zeilen) {
        if (!text.empty()) {
            text += "\r\n";
        }
        text += zeile;
    }
    // The lines above show the fixed positions of the 44-byte header. What the file really is
    // follows from the reader: its format, where its samples end when the data size field says
    // otherwise (an unfinished recording), and a layout of its own, so that the user hears why
    // it is refused.
    auto befund = WavLesen(pfad);
    // A file the chunk walk refuses still gets its listing, ending with the reason for the
    // refusal.
    if (!befund) {
        text += "\r\n" + WavFehlerText(befund.fehler);
        return text;
    }
    const Spur spur = SpurAus(*befund.gliederung, pfad);
    text += "\r\nFormat: " + FormatText(spur);
    // The extra line appears only when the two differ. Example: a 60-byte file with two bytes
    // appended has a field of 16 but 18 bytes to the end.
    if (befund.gliederung->datenGroesseFeld != spur.DatenLaenge()) {
        text += "\r\nDatengröße im Kopf: " + std::to_string(befund.gliederung->datenGroesseFeld) +
                "  Samples bis zum Dateiende: " + std::to_string(spur.DatenLaenge()) + " Bytes";
    }
    // The chunk line appears only when the layout differs from fmt at 12 with 16 bytes and data at
    // 36.
    if (!befund.gliederung->kanonisch) {
        text += "\r\n" + AbschnittsZeile(*befund.gliederung);
    }
    return text;
}

std::optional<int> UnterstuetzterModus(std::string_view eintragText) {
    for (int i = 0; i < AnzahlAufnahmemodi; ++i) {
        // Substring match in table order, so the first listed mode whose name occurs anywhere in
        // the text wins.
        if (eintragText.find(kModi[static_cast<std::size_t>(i)].name) != std::string_view::npos) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<int> ModusZuName(std::string_view formatText) {
    for (int i = 0; i < AnzahlAufnahmemodi; ++i) {
        // Exact comparison, so a text such as "16Bit 8Khz Mono", which names no table row, gives
        // nullopt.
        if (formatText == kModi[static_cast<std::size_t>(i)].name) {
            return i;
        }
    }
    return std::nullopt;
}

} // namespace sonabel
