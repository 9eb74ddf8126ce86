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

// One loop per coding, its size and kind known to the compiler, so that the byte loops unroll
// and no sample asks which coding it has.
template <int N, bool Gleitkomma>
void Lesen(const std::byte* bytes, double* werte, std::size_t anzahl) {
    const double skala = Vollausschlag(N);
    for (std::size_t i = 0; i < anzahl; ++i) {
        const std::byte* p = bytes + i * N;
        std::uint32_t roh = 0;
        for (int b = 0; b < N; ++b) {
            roh |= std::to_integer<std::uint32_t>(p[b]) << (8 * b);
        }
        if constexpr (Gleitkomma) {
            werte[i] = std::bit_cast<float>(roh);
        } else if constexpr (N == 1) {
            werte[i] = (static_cast<double>(roh) - 128.0) / skala;
        } else {
            // Sign-extend from the top bit of the sample.
            constexpr int rest = 32 - 8 * N;
            const auto wert = static_cast<std::int32_t>(roh << rest) >> rest;
            werte[i] = wert / skala;
        }
    }
}

template <int N, bool Gleitkomma>
void Schreiben(const double* werte, std::byte* bytes, std::size_t anzahl) {
    const double skala = Vollausschlag(N);
    for (std::size_t i = 0; i < anzahl; ++i) {
        std::uint32_t roh = 0;
        if constexpr (Gleitkomma) {
            roh = std::bit_cast<std::uint32_t>(static_cast<float>(werte[i]));
        } else {
            // To the nearest step, halves to the even one, as std::nearbyint in the default
            // rounding mode, without a library call: adding and taking away 1.5 * 2^52 leaves
            // no bits below the units. Exact below 2^51, far beyond every format's limits,
            // which hold whatever lies outside them.
            constexpr double verschiebung = 6755399441055744.0;
            double wert = (werte[i] * skala + verschiebung) - verschiebung;
            if (std::isnan(wert)) {
                wert = 0.0;
            }
            wert = std::clamp(wert, -skala, skala - 1.0);
            auto ganz = static_cast<std::int64_t>(wert);
            if constexpr (N == 1) {
                ganz += 128;
            }
            roh = static_cast<std::uint32_t>(ganz);
        }
        std::byte* p = bytes + i * N;
        for (int b = 0; b < N; ++b) {
            p[b] = static_cast<std::byte>((roh >> (8 * b)) & 0xff);
        }
    }
}

} // namespace

void SamplesLesen(const Samplekodierung& kodierung, std::span<const std::byte> bytes,
                  std::span<double> werte) {
    const std::byte* b = bytes.data();
    double* w = werte.data();
    const std::size_t n = werte.size();
    if (kodierung.art == Probenart::Gleitkomma) {
        return Lesen<4, true>(b, w, n);
    }
    switch (kodierung.bytes) {
    case 1:
        return Lesen<1, false>(b, w, n);
    case 2:
        return Lesen<2, false>(b, w, n);
    case 3:
        return Lesen<3, false>(b, w, n);
    default:
        return Lesen<4, false>(b, w, n);
    }
}

void SamplesSchreiben(const Samplekodierung& kodierung, std::span<const double> werte,
                      std::span<std::byte> bytes) {
    const double* w = werte.data();
    std::byte* b = bytes.data();
    const std::size_t n = werte.size();
    if (kodierung.art == Probenart::Gleitkomma) {
        return Schreiben<4, true>(w, b, n);
    }
    switch (kodierung.bytes) {
    case 1:
        return Schreiben<1, false>(w, b, n);
    case 2:
        return Schreiben<2, false>(w, b, n);
    case 3:
        return Schreiben<3, false>(w, b, n);
    default:
        return Schreiben<4, false>(w, b, n);
    }
}

} // namespace sonabel
