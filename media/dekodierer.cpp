/*
 * Turns media files into decoders of interleaved 16-bit frames and prepares those frames for
 * output. DekodiererOeffnen picks the library: libmpg123 first for MPEG audio extensions, then
 * libsndfile, then libmpg123 for any other extension. A WAV whose data size field disagrees with
 * where the opened track's samples end is read by libsndfile through virtual I/O that overlays
 * corrected size bytes. Schnittliste and GeschnittenerDekodierer map positions of an edited medium
 * onto the original frames. Aufbereitung turns any channel count into stereo and, when the rate or
 * speed calls for it, resamples through libsoxr.
 */
#include "media/dekodierer.h"

#include "media/befehl.h"
#include "media/klang.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <mpg123.h>
#include <sndfile.h>
#include <soxr.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sonabel {

namespace {

// Owns the SNDFILE and closes it in the destructor body. That body runs before quelle_ is
// released, so the virtual I/O source outlives every read libsndfile makes from it.
class SndfileDekodierer : public Dekodierer {
  public:
    // `quelle` is what a file opened through virtual I/O reads from: kept until it is closed.
    SndfileDekodierer(SNDFILE* datei, const SF_INFO& info, std::shared_ptr<void> quelle = {})
        : datei_(datei), info_(info), quelle_(std::move(quelle)) {}
    ~SndfileDekodierer() override { sf_close(datei_); }
    int Rate() const override { return info_.samplerate; }
    int Kanaele() const override { return info_.channels; }
    std::int64_t Frames() const override { return info_.frames; }
    // sf_seek gives -1 on failure, so any non-negative frame offset counts as success.
    bool Suchen(std::int64_t frame) override { return sf_seek(datei_, frame, SEEK_SET) >= 0; }
    std::int64_t Lesen(std::int16_t* ziel, std::int64_t frames) override {
        return sf_readf_short(datei_, ziel, frames);
    }

  private:
    SNDFILE* datei_;
    SF_INFO info_;
    std::shared_ptr<void> quelle_;
};

class Mpg123Dekodierer : public Dekodierer {
  public:
    explicit Mpg123Dekodierer(mpg123_handle* h) : h_(h) {}
    ~Mpg123Dekodierer() override {
        mpg123_close(h_);
        mpg123_delete(h_);
    }
    // Must succeed before the decoder is used; on false, Mpg123Oeffnen discards the decoder.
    bool Vorbereiten(const std::string& pfad) {
        if (mpg123_open(h_, pfad.c_str()) != MPG123_OK) {
            return false;
        }
        long rate = 0;
        int kanaele = 0, kodierung = 0;
        if (mpg123_getformat(h_, &rate, &kanaele, &kodierung) != MPG123_OK || rate <= 0) {
            return false;
        }
        // Restricting the output to signed 16-bit at the stream's own rate and channel count makes
        // mpg123_read deliver int16 samples without any resampling.
        mpg123_format_none(h_);
        mpg123_format(h_, rate, kanaele, MPG123_ENC_SIGNED_16);
        rate_ = static_cast<int>(rate);
        kanaele_ = kanaele;
        // Without the scan, a file without a header frame reports an estimate.
        if (mpg123_scan(h_) != MPG123_OK) {
            return false;
        }
        frames_ = mpg123_length(h_);
        // The scan reads through the whole stream, so the position is set back to 0. A length of 0
        // or below, including an error code, rejects the file.
        return frames_ > 0 && mpg123_seek(h_, 0, SEEK_SET) >= 0;
    }
    int Rate() const override { return rate_; }
    int Kanaele() const override { return kanaele_; }
    std::int64_t Frames() const override { return frames_; }
    bool Suchen(std::int64_t frame) override {
        return mpg123_seek(h_, static_cast<off_t>(frame), SEEK_SET) >= 0;
    }
    std::int64_t Lesen(std::int16_t* ziel, std::int64_t frames) override {
        // The request is in bytes. For example, 1024 stereo frames ask for 1024 × 2 × 2 = 4096
        // bytes.
        auto gewollt = static_cast<std::size_t>(frames * kanaele_) * sizeof(std::int16_t);
        std::size_t gesamt = 0;
        // Short reads are repeated until the buffer is full. A format change keeps reading. Any
        // other non-OK code (end of stream or an error) stops, and so does an OK read with no
        // bytes, which would otherwise loop forever.
        while (gesamt < gewollt) {
            std::size_t gelesen = 0;
            int r = mpg123_read(h_, reinterpret_cast<unsigned char*>(ziel) + gesamt,
                                gewollt - gesamt, &gelesen);
            gesamt += gelesen;
            if (r != MPG123_OK && r != MPG123_NEW_FORMAT) {
                break;
            }
            if (gelesen == 0 && r == MPG123_OK) {
                break;
            }
        }
        // Only whole frames are reported. For example, 4094 bytes in stereo are 2047 samples,
        // which gives 1023 frames.
        return static_cast<std::int64_t>(gesamt / sizeof(std::int16_t)) / kanaele_;
    }

  private:
    mpg123_handle* h_;
    int rate_ = 0, kanaele_ = 0;
    std::int64_t frames_ = 0;
};

// Looks only at the text after the last dot. For "/a.b/datei" that text is "b/datei", so the path
// is not MPEG.
bool MpegEndung(const std::string& pfad) {
    auto punkt = pfad.rfind('.');
    if (punkt == std::string::npos) {
        return false;
    }
    std::string endung = Klein(pfad.substr(punkt + 1));
    return endung == "mp3" || endung == "mp2" || endung == "mpa" || endung == "mp1";
}

std::unique_ptr<Dekodierer> Mpg123Oeffnen(const std::string& pfad) {
    // The library is initialised once per process. If that fails, every later call returns
    // nullptr.
    static const bool bereit = mpg123_init() == MPG123_OK;
    if (!bereit) {
        return nullptr;
    }
    mpg123_handle* h = mpg123_new(nullptr, nullptr);
    if (h == nullptr) {
        return nullptr;
    }
    mpg123_param(h, MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
    auto d = std::make_unique<Mpg123Dekodierer>(h);
    if (!d->Vorbereiten(pfad)) {
        return nullptr;
    }
    return d;
}

// A WAV file as libsndfile reads it, with the size fields of the RIFF head and the data chunk
// as the opened track counts them: an unfinished recording (a data size of 0, or beyond the
// file) would otherwise have the length its field claims, nothing at all for a size of 0.
class BerichtigteWav {
  public:
    // Records two patches. The RIFF size at byte 4 becomes the file length minus 8, capped at 32
    // bits. The data chunk's size field, 4 bytes before the first sample, becomes the data length
    // the track found. For a 1000-byte file the RIFF size becomes 992, stored as E0 03 00 00.
    // Callers must check Offen, since the patches are recorded even when open fails.
    BerichtigteWav(const std::string& pfad, const Spur& spur)
        : fd_(::open(pfad.c_str(), O_RDONLY | O_CLOEXEC)), laenge_(spur.dateiLaenge) {
        Setzen(4, static_cast<std::uint32_t>(std::min<std::int64_t>(laenge_ - 8, 0xFFFFFFFF)));
        Setzen(spur.datenAnfang - 4,
               static_cast<std::uint32_t>(spur.datenChunkEnde - spur.datenAnfang));
    }
    ~BerichtigteWav() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    BerichtigteWav(const BerichtigteWav&) = delete;
    BerichtigteWav& operator=(const BerichtigteWav&) = delete;
    bool Offen() const { return fd_ >= 0; }

    // One static table serves every instance; libsndfile passes the instance back as the user data
    // pointer. Writing is refused by returning 0.
    static SF_VIRTUAL_IO& Zugriff() {
        static SF_VIRTUAL_IO zugriff{
            [](void* d) -> sf_count_t { return Von(d).laenge_; },
            [](sf_count_t versatz, int woher, void* d) -> sf_count_t {
                auto& w = Von(d);
                // SEEK_END counts from laenge_. A negative target gives -1 and leaves the position
                // unchanged. Positions past the end are accepted, and reads there return 0.
                const sf_count_t neu = woher == SEEK_SET   ? versatz
                                       : woher == SEEK_CUR ? w.position_ + versatz
                                                           : w.laenge_ + versatz;
                if (neu < 0) {
                    return -1;
                }
                w.position_ = neu;
                return neu;
            },
            [](void* ziel, sf_count_t anzahl, void* d) -> sf_count_t {
                return Von(d).Lesen(static_cast<char*>(ziel), anzahl);
            },
            [](const void*, sf_count_t, void*) -> sf_count_t { return 0; },
            [](void* d) -> sf_count_t { return Von(d).position_; },
        };
        return zugriff;
    }

  private:
    static BerichtigteWav& Von(void* d) { return *static_cast<BerichtigteWav*>(d); }

    // Stores the value as four little-endian bytes at consecutive offsets. For example, 0x12345678
    // at offset 4 puts 0x78 at 4 and 0x56 at 5.
    void Setzen(std::int64_t stelle, std::uint32_t wert) {
        for (int i = 0; i < 4; ++i) {
            felder_.push_back({stelle + i, static_cast<char>((wert >> (8 * i)) & 0xff)});
        }
    }

    // pread reads at position_ without moving a shared file offset. The loop retries after EINTR
    // and stops at end of file or on error. Afterwards, every patched byte inside the bytes just
    // read is overwritten, so even a 2-byte read at offset 5 sees the corrected RIFF size.
    sf_count_t Lesen(char* ziel, sf_count_t anzahl) {
        sf_count_t gelesen = 0;
        while (gelesen < anzahl) {
            const ssize_t n =
                ::pread(fd_, ziel + gelesen, static_cast<std::size_t>(anzahl - gelesen),
                        position_ + gelesen);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            gelesen += n;
        }
        for (const auto& [stelle, byte] : felder_) {
            if (stelle >= position_ && stelle < position_ + gelesen) {
                ziel[stelle - position_] = byte;
            }
        }
        position_ += gelesen;
        return gelesen;
    }

    int fd_;
    std::int64_t laenge_;
    std::int64_t position_ = 0;
    std::vector<std::pair<std::int64_t, char>> felder_;
};

// Virtual I/O is used only when a track was parsed and the last davor entry's size differs from
// datenChunkEnde minus datenAnfang. Any other file is opened directly by libsndfile.
std::unique_ptr<Dekodierer> SndfileOeffnen(const std::string& pfad) {
    SF_INFO info{};
    // The data size field of a WAV that disagrees with where the samples end is read as the
    // opened track says.
    const auto spur = SpurOeffnen(pfad);
    if (spur && !spur->davor.empty() &&
        spur->davor.back().groesse != spur->datenChunkEnde - spur->datenAnfang) {
        // Shared ownership hands the source to the decoder, which keeps it alive for as long as
        // libsndfile reads through wav.get().
        auto wav = std::make_shared<BerichtigteWav>(pfad, *spur);
        if (!wav->Offen()) {
            return nullptr;
        }
        SNDFILE* datei = sf_open_virtual(&BerichtigteWav::Zugriff(), SFM_READ, &info, wav.get());
        if (datei == nullptr) {
            return nullptr;
        }
        // A stream with no channels or a zero rate is closed and refused, on both paths.
        if (info.channels <= 0 || info.samplerate <= 0) {
            sf_close(datei);
            return nullptr;
        }
        return std::make_unique<SndfileDekodierer>(datei, info, std::move(wav));
    }
    SNDFILE* datei = sf_open(pfad.c_str(), SFM_READ, &info);
    if (datei == nullptr) {
        return nullptr;
    }
    if (info.channels <= 0 || info.samplerate <= 0) {
        sf_close(datei);
        return nullptr;
    }
    return std::make_unique<SndfileDekodierer>(datei, info);
}

} // namespace

// A missing track, or a block align of 0, gives the default layout with formatTag 0. This also
// keeps the modulo below from dividing by zero.
WavAufbau WavAufbauVon(const std::optional<Spur>& spur) {
    if (!spur || spur->format.blockAlign == 0) {
        return {};
    }
    const auto& f = spur->format;
    WavAufbau a;
    a.datenStart = spur->datenAnfang;
    // Only whole frames of what the data chunk holds; a size field larger than the file (an
    // unfinished recording) has already been cut to the end of the file by the reader.
    const std::int64_t bytes = spur->datenChunkEnde - spur->datenAnfang;
    // Trailing bytes of a partial frame are dropped. For example, 1003 bytes with a block align of
    // 4 give 1000.
    a.datenBytes = bytes - bytes % f.blockAlign;
    a.formatTag = f.formatTag;
    a.kanaele = f.kanaele;
    // samplesProSekunde is unsigned 32-bit, so the rate is capped at the largest int.
    a.rate = static_cast<int>(std::min<std::uint32_t>(f.samplesProSekunde, 0x7fffffff));
    a.bits = f.bitsProSample;
    a.blockAlign = f.blockAlign;
    return a;
}

// A failing stat and a path that is not a regular file, such as a directory, both count as
// FehlerDateiNichtGefunden. For example, an "x.mp3" that libmpg123 cannot read is still tried with
// libsndfile, while an "x.ogg" that libsndfile rejects is still tried with libmpg123.
std::unique_ptr<Dekodierer> DekodiererOeffnen(const std::string& pfad, int& fehler) {
    struct stat st {};
    if (::stat(pfad.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        fehler = FehlerDateiNichtGefunden;
        return nullptr;
    }
    std::unique_ptr<Dekodierer> d;
    if (MpegEndung(pfad)) {
        d = Mpg123Oeffnen(pfad);
    }
    if (!d) {
        d = SndfileOeffnen(pfad);
    }
    if (!d && !MpegEndung(pfad)) {
        d = Mpg123Oeffnen(pfad);
    }
    fehler = d ? MedienOk : FehlerFormat;
    return d;
}

std::int64_t Schnittliste::Frames() const {
    std::int64_t summe = 0;
    for (const auto& s : stuecke_) {
        summe += s.second;
    }
    return summe;
}

// von and bis are positions in the already cut medium, and pos tracks where each piece starts
// there. From one piece (0,100), Entfernen(30,50) keeps (0,30) and (50,50), 80 frames. A following
// Entfernen(20,40) gives (0,20) and (60,40). Pieces cut down to no frames are dropped.
void Schnittliste::Entfernen(std::int64_t von, std::int64_t bis) {
    std::vector<std::pair<std::int64_t, std::int64_t>> neu;
    std::int64_t pos = 0;
    for (const auto& [anfang, laenge] : stuecke_) {
        std::int64_t ende = pos + laenge;
        // Keep the parts of [pos, ende) outside [von, bis).
        if (von > pos) {
            neu.push_back({anfang, std::min(ende, von) - pos});
        }
        if (bis < ende) {
            std::int64_t ab = std::max(bis, pos);
            neu.push_back({anfang + (ab - pos), ende - ab});
        }
        pos = ende;
    }
    std::erase_if(neu, [](const auto& s) { return s.second <= 0; });
    stuecke_ = std::move(neu);
}

// Only the cut-medium position is stored, clamped to [0, Frames()], so this always succeeds. The
// base decoder is moved in Lesen.
bool GeschnittenerDekodierer::Suchen(std::int64_t frame) {
    position_ = std::clamp<std::int64_t>(frame, 0, Frames());
    return true;
}

// Skips the pieces that end before position_. Each remaining piece seeks the base decoder to its
// original frame and reads it, and a short read stops the loop. With pieces (0,20) and (60,40),
// position 15 and 10 frames wanted, this reads 5 frames from base frame 15, then 5 from base frame
// 60.
std::int64_t GeschnittenerDekodierer::Lesen(std::int16_t* ziel, std::int64_t frames) {
    std::int64_t gelesen = 0;
    std::int64_t pos = 0;
    for (const auto& [anfang, laenge] : schnitte_.Stuecke()) {
        if (gelesen >= frames) {
            break;
        }
        if (position_ >= pos + laenge) {
            pos += laenge;
            continue;
        }
        std::int64_t versatz = position_ - pos;
        std::int64_t n = std::min(frames - gelesen, laenge - versatz);
        if (!basis_->Suchen(anfang + versatz)) {
            break;
        }
        std::int64_t r = basis_->Lesen(ziel + gelesen * Kanaele(), n);
        // A negative result from the base decoder counts as no frames read.
        gelesen += std::max<std::int64_t>(r, 0);
        position_ += std::max<std::int64_t>(r, 0);
        if (r < n) {
            break;
        }
        pos += laenge;
    }
    return gelesen;
}

// The ratio is the number of medium frames per output frame. A tempo above 1000 makes soxr treat
// the input as sampled faster: for example, 22050 Hz at tempo 2000 enters as 44100 Hz.
Aufbereitung::Aufbereitung(int rate, int kanaele, int tempo)
    : kanaele_(kanaele), verhaeltnis_(static_cast<double>(rate) * tempo / 1000.0 / kAusgaberate) {
    // The comparison stays in 64-bit integers, which avoids both overflow and floating-point
    // inexactness. Without a change no resampler is made, and if soxr_create fails, soxr_ stays
    // null, so the frames pass through at their own rate.
    if (rate * static_cast<std::int64_t>(tempo) != std::int64_t{kAusgaberate} * 1000) {
        soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
        soxr_quality_spec_t q = soxr_quality_spec(SOXR_HQ, 0);
        soxr_error_t fehler = nullptr;
        soxr_ = soxr_create(static_cast<double>(rate) * tempo / 1000.0, kAusgaberate, 2, &fehler,
                            &io, &q, nullptr);
        if (fehler != nullptr) {
            soxr_ = nullptr;
        }
    }
}

Aufbereitung::~Aufbereitung() {
    if (soxr_ != nullptr) {
        soxr_delete(soxr_);
    }
}

// Only the first two channels are used, and mono is duplicated into both sides. The buffer stereo_
// is reused from call to call.
void Aufbereitung::Verarbeiten(const std::int16_t* ein, std::int64_t frames, bool ende,
                               std::vector<std::int16_t>& aus) {
    stereo_.resize(static_cast<std::size_t>(frames) * 2);
    for (std::int64_t f = 0; f < frames; ++f) {
        const std::int16_t* quelle = ein + f * kanaele_;
        stereo_[static_cast<std::size_t>(f) * 2] = quelle[0];
        stereo_[static_cast<std::size_t>(f) * 2 + 1] = kanaele_ > 1 ? quelle[1] : quelle[0];
    }
    if (soxr_ == nullptr) {
        aus.insert(aus.end(), stereo_.begin(), stereo_.end());
        return;
    }
    // Room per round is the expected output plus 64 frames of margin. For example, 1000 frames at
    // a ratio of 0.5 leave room for 2064.
    std::size_t erwartet =
        static_cast<std::size_t>(std::ceil(static_cast<double>(frames) / verhaeltnis_)) + 64;
    std::size_t bisher = aus.size();
    const std::int16_t* eingabe = stereo_.data();
    std::size_t rest = static_cast<std::size_t>(frames);
    // Each round grows aus, lets soxr consume input and produce output, then trims aus to what was
    // produced. With ende set and no input left, a null input makes soxr flush its tail, and the
    // loop stops once a flush yields nothing or after 64 rounds.
    for (int runde = 0; runde < 64; ++runde) {
        aus.resize(bisher + erwartet * 2);
        std::size_t genommen = 0, erzeugt = 0;
        soxr_process(soxr_, rest > 0 || !ende ? eingabe : nullptr, rest, &genommen,
                     aus.data() + bisher, erwartet, &erzeugt);
        // soxr counts stereo frames, so both counts are doubled to get int16 positions.
        bisher += erzeugt * 2;
        eingabe += genommen * 2;
        rest -= genommen;
        aus.resize(bisher);
        if (rest == 0 && (!ende || erzeugt == 0)) {
            break;
        }
    }
}

} // namespace sonabel
