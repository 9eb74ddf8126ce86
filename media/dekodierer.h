#pragma once
// Reading media as 16-bit frames: WAV and the other formats through libsndfile, MP3 through
// libmpg123 (gapless, exact length by a scan), the cut list of an edited WAV medium, and the
// preparation of frames for the output (stereo, output rate, speed) through libsoxr.
#include "wav/spur.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct soxr;

namespace sonabel {

class Dekodierer {
  public:
    virtual ~Dekodierer() = default;
    virtual int Rate() const = 0;
    virtual int Kanaele() const = 0;
    virtual std::int64_t Frames() const = 0;
    virtual bool Suchen(std::int64_t frame) = 0;
    // Reads up to `frames` interleaved frames of Kanaele() values; 0 at the end.
    virtual std::int64_t Lesen(std::int16_t* ziel, std::int64_t frames) = 0;
};

// The layout of a PCM WAV file: where its samples are and in which format.
struct WavAufbau {
    std::int64_t datenStart = 0; // byte offset of the first sample (0-based)
    std::int64_t datenBytes = 0; // bytes of whole frames present in the file
    int formatTag = 0, kanaele = 0, rate = 0, bits = 0, blockAlign = 0;
};
// The layout of an opened track; nullopt-like (formatTag 0) when the file is not a readable
// RIFF WAVE (no track) or has no frame size.
WavAufbau WavAufbauVon(const std::optional<Spur>& spur);

// Opens a medium: MP3 (and the other MPEG audio layers) through libmpg123 when the
// extension says so or libsndfile cannot read the file, else libsndfile. Error number of
// the media layer in `fehler` when it fails.
std::unique_ptr<Dekodierer> DekodiererOeffnen(const std::string& pfad, int& fehler);

// Frames of a medium with ranges cut out (the edit of "delete ... from ... to").
class Schnittliste {
  public:
    explicit Schnittliste(std::int64_t frames) { stuecke_.push_back({0, frames}); }
    std::int64_t Frames() const;
    // Removes medium frames [von, bis) of the current (already cut) medium.
    void Entfernen(std::int64_t von, std::int64_t bis);
    bool Unveraendert(std::int64_t original) const {
        return stuecke_.size() == 1 && stuecke_[0].first == 0 && stuecke_[0].second == original;
    }
    // Pieces (first original frame, frame count) in order.
    const std::vector<std::pair<std::int64_t, std::int64_t>>& Stuecke() const { return stuecke_; }

  private:
    std::vector<std::pair<std::int64_t, std::int64_t>> stuecke_;
};

// A decoder seen through a cut list.
class GeschnittenerDekodierer : public Dekodierer {
  public:
    explicit GeschnittenerDekodierer(std::unique_ptr<Dekodierer> basis)
        : basis_(std::move(basis)), schnitte_(basis_->Frames()) {}
    int Rate() const override { return basis_->Rate(); }
    int Kanaele() const override { return basis_->Kanaele(); }
    std::int64_t Frames() const override { return schnitte_.Frames(); }
    bool Suchen(std::int64_t frame) override;
    std::int64_t Lesen(std::int16_t* ziel, std::int64_t frames) override;
    Schnittliste& Schnitte() { return schnitte_; }

  private:
    std::unique_ptr<Dekodierer> basis_;
    Schnittliste schnitte_;
    std::int64_t position_ = 0;
};

// Turns decoded frames into stereo output frames at the output rate, `tempo` per mille of
// normal speed. Without a rate change the frames pass unchanged (bit for bit).
class Aufbereitung {
  public:
    Aufbereitung(int rate, int kanaele, int tempo);
    ~Aufbereitung();
    Aufbereitung(const Aufbereitung&) = delete;
    Aufbereitung& operator=(const Aufbereitung&) = delete;
    // Appends the output frames for `frames` input frames to `aus`; `ende` flushes the
    // resampler's tail.
    void Verarbeiten(const std::int16_t* ein, std::int64_t frames, bool ende,
                     std::vector<std::int16_t>& aus);
    // Medium frames per output frame.
    double Verhaeltnis() const { return verhaeltnis_; }

  private:
    int kanaele_;
    double verhaeltnis_;
    soxr* soxr_ = nullptr;
    std::vector<std::int16_t> stereo_;
};

} // namespace sonabel
