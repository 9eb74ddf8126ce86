#pragma once
// Samples of every PCM and float layout as one working type. A value is a double at the
// format's full scale: -1.0 is the most negative integer of the format (the unsigned 0 of an
// 8-bit sample), and 1.0 is one step above its largest; float samples are taken as they are.
// Every integer sample reads exactly (a double holds 53 bits) and writes back to the same bytes.
#include "wav/spur.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace sonabel {

// How one sample is stored.
struct Samplekodierung {
    Probenart art = Probenart::Pcm; // Pcm or Gleitkomma
    int bytes = 2;                  // 1 (unsigned), 2, 3, 4 (signed) for Pcm; 4 for Gleitkomma

    // The coding of the format fields: PCM of 8, 16, 24 or 32 bits or float of 32 bits, in
    // whole bytes; nullopt for anything else.
    static std::optional<Samplekodierung> Von(const WavFormatfelder& format);
};

// Reads `werte.size()` samples (frames times channels, interleaved) from `bytes`, which must
// hold that many.
void SamplesLesen(const Samplekodierung& kodierung, std::span<const std::byte> bytes,
                  std::span<double> werte);

// Writes the samples into `bytes`. Integer formats round to the nearest step (halves to the
// even one) and clip at the format's limits; float is stored as float without clipping.
void SamplesSchreiben(const Samplekodierung& kodierung, std::span<const double> werte,
                      std::span<std::byte> bytes);

} // namespace sonabel
