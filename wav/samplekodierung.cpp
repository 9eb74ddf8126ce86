#include "wav/samplekodierung.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace sonabel {

namespace {

// 2^(bits - 1): the full scale of a signed integer of `bytes` bytes.
double Vollausschlag(int bytes) {
    return std::ldexp(1.0, 8 * bytes - 1);
}

} // namespace

std::optional<Samplekodierung> Samplekodierung::Von(const WavFormatfelder& format) {
    const int bits = format.bitsProSample;
    if (format.kodierung == FormatTagPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) {
        return Samplekodierung{Probenart::Pcm, bits / 8};
    }
    if (format.kodierung == FormatTagGleitkomma && bits == 32) {
        return Samplekodierung{Probenart::Gleitkomma, 4};
    }
    return std::nullopt;
}

void SamplesLesen(const Samplekodierung& kodierung, std::span<const std::byte> bytes,
                  std::span<double> werte) {
    const int n = kodierung.bytes;
    const double skala = Vollausschlag(n);
    for (std::size_t i = 0; i < werte.size(); ++i) {
        const std::byte* p = bytes.data() + i * static_cast<std::size_t>(n);
        std::uint32_t roh = 0;
        for (int b = 0; b < n; ++b) {
            roh |= std::to_integer<std::uint32_t>(p[b]) << (8 * b);
        }
        if (kodierung.art == Probenart::Gleitkomma) {
            werte[i] = std::bit_cast<float>(roh);
        } else if (n == 1) {
            werte[i] = (static_cast<double>(roh) - 128.0) / skala;
        } else {
            // Sign-extend from the top bit of the sample.
            const int rest = 32 - 8 * n;
            const auto wert = static_cast<std::int32_t>(roh << rest) >> rest;
            werte[i] = wert / skala;
        }
    }
}

void SamplesSchreiben(const Samplekodierung& kodierung, std::span<const double> werte,
                      std::span<std::byte> bytes) {
    const int n = kodierung.bytes;
    const double skala = Vollausschlag(n);
    for (std::size_t i = 0; i < werte.size(); ++i) {
        std::uint32_t roh = 0;
        if (kodierung.art == Probenart::Gleitkomma) {
            roh = std::bit_cast<std::uint32_t>(static_cast<float>(werte[i]));
        } else {
            double wert = std::nearbyint(werte[i] * skala);
            if (std::isnan(wert)) {
                wert = 0.0;
            }
            wert = std::clamp(wert, -skala, skala - 1.0);
            auto ganz = static_cast<std::int64_t>(wert);
            if (n == 1) {
                ganz += 128;
            }
            roh = static_cast<std::uint32_t>(ganz);
        }
        std::byte* p = bytes.data() + i * static_cast<std::size_t>(n);
        for (int b = 0; b < n; ++b) {
            p[b] = static_cast<std::byte>((roh >> (8 * b)) & 0xff);
        }
    }
}

} // namespace sonabel
