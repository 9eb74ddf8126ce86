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

namespace {

// The raw bits of sample `i`, little-endian, in the low bytes.
template <int N> std::uint32_t Roh(const std::byte* bytes, std::size_t i) {
    const std::byte* p = bytes + i * N;
    std::uint32_t roh = 0;
    if constexpr (std::endian::native == std::endian::little && N == 3) {
        // Two bytes and one, in registers: three bytes copied into a 4-byte variable go
        // through memory and stall the load that follows.
        std::uint16_t unten = 0;
        std::memcpy(&unten, p, 2);
        roh = unten | std::to_integer<std::uint32_t>(p[2]) << 16;
    } else if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&roh, p, N); // one load where the byte order agrees
    } else {
        for (int b = 0; b < N; ++b) {
            roh |= std::to_integer<std::uint32_t>(p[b]) << (8 * b);
        }
    }
    return roh;
}

template <int N> void RohSchreiben(std::byte* bytes, std::size_t i, std::uint32_t roh) {
    std::byte* p = bytes + i * N;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &roh, N);
    } else {
        for (int b = 0; b < N; ++b) {
            p[b] = static_cast<std::byte>((roh >> (8 * b)) & 0xff);
        }
    }
}

// Signed integers of N bytes (unsigned at one byte), one loop per width so that the compiler
// sees the width.
template <int N> void GanzzahlenLesen(const std::byte* bytes, std::span<double> werte) {
    const double kehrwert = 1.0 / Vollausschlag(N);
    for (std::size_t i = 0; i < werte.size(); ++i) {
        const std::uint32_t roh = Roh<N>(bytes, i);
        if constexpr (N == 1) {
            werte[i] = (static_cast<double>(roh) - 128.0) * kehrwert;
        } else {
            // Sign-extend from the top bit of the sample.
            constexpr int rest = 32 - 8 * N;
            werte[i] =
                static_cast<double>(static_cast<std::int32_t>(roh << rest) >> rest) * kehrwert;
        }
    }
}

// Rounds to the nearest integer, halves to the even one, for |x| below 2^51: adding and
// taking away 1.5 x 2^52 leaves no bits below the point, as nearbyint does in the default
// rounding mode, without its call. (Kept as written: the build never relaxes float rules.)
inline double Gerundet(double x) {
    constexpr double magisch = 6755399441055744.0;
    return (x + magisch) - magisch;
}

template <int N> void GanzzahlenSchreiben(std::span<const double> werte, std::byte* bytes) {
    const double skala = Vollausschlag(N);
    for (std::size_t i = 0; i < werte.size(); ++i) {
        double wert = werte[i] * skala;
        // Clipped before rounding: the limits are whole numbers, so the result is the same,
        // and NaN becomes 0.
        wert = wert >= skala - 1.0 ? skala - 1.0 : wert <= -skala ? -skala : wert;
        if (std::isnan(wert)) {
            wert = 0.0;
        }
        auto ganz = static_cast<std::int64_t>(Gerundet(wert));
        if constexpr (N == 1) {
            ganz += 128;
        }
        RohSchreiben<N>(bytes, i, static_cast<std::uint32_t>(ganz));
    }
}

} // namespace

void SamplesLesen(const Samplekodierung& kodierung, std::span<const std::byte> bytes,
                  std::span<double> werte) {
    if (kodierung.art == Probenart::Gleitkomma) {
        for (std::size_t i = 0; i < werte.size(); ++i) {
            werte[i] = std::bit_cast<float>(Roh<4>(bytes.data(), i));
        }
        return;
    }
    switch (kodierung.bytes) {
    case 1:
        return GanzzahlenLesen<1>(bytes.data(), werte);
    case 2:
        return GanzzahlenLesen<2>(bytes.data(), werte);
    case 3:
        return GanzzahlenLesen<3>(bytes.data(), werte);
    default:
        return GanzzahlenLesen<4>(bytes.data(), werte);
    }
}

void SamplesSchreiben(const Samplekodierung& kodierung, std::span<const double> werte,
                      std::span<std::byte> bytes) {
    if (kodierung.art == Probenart::Gleitkomma) {
        for (std::size_t i = 0; i < werte.size(); ++i) {
            RohSchreiben<4>(bytes.data(), i,
                            std::bit_cast<std::uint32_t>(static_cast<float>(werte[i])));
        }
        return;
    }
    switch (kodierung.bytes) {
    case 1:
        return GanzzahlenSchreiben<1>(werte, bytes.data());
    case 2:
        return GanzzahlenSchreiben<2>(werte, bytes.data());
    case 3:
        return GanzzahlenSchreiben<3>(werte, bytes.data());
    default:
        return GanzzahlenSchreiben<4>(werte, bytes.data());
    }
}

} // namespace sonabel
