/*
 * Tests Samplekodierung against byte images built with muster::Le: a round trip from bytes to
 * working values and back for each accepted layout, rounding and clipping on write at 8, 16 and 32
 * bits, and the formats Von refuses. Kodierung turns a format tag and bit count into a coding;
 * when Von refuses, it records a failure and returns the default coding so the test goes on.
 */
#include "wav/samplekodierung.h"

#include "tests/wavmuster.h"

#include <gtest/gtest.h>

#include <limits>

#include <string>
#include <vector>

namespace sonabel {
namespace {

// A view into the string's storage, valid only while that string lives; each caller here passes a
// string that outlives the read.
std::span<const std::byte> Bytes(const std::string& text) {
    return std::as_bytes(std::span(text.data(), text.size()));
}

Samplekodierung Kodierung(int kodierung, int bits) {
    WavFormatfelder format;
    format.kodierung = static_cast<std::uint16_t>(kodierung);
    format.bitsProSample = static_cast<std::uint16_t>(bits);
    auto k = Samplekodierung::Von(format);
    EXPECT_TRUE(k) << kodierung << " " << bits;
    return k.value_or(Samplekodierung{});
}

// Each layout's extremes, zero and a value of its lowest byte: read as the working value, and
// written back to the same bytes.
TEST(Samplekodierung, JedesFormatHinUndZurueck) {
    using muster::Le;
    struct Fall {
        const char* name;
        int kodierung;
        int bits;
        std::string bytes;
        std::vector<double> werte;
    };
    // Values follow from full scale 2^(bits − 1): 16-bit 0x7fff reads 32767/32768; 8-bit 0x81 is
    // 129 − 128 = 1, so 1/128; 24-bit 0xfffffe sign-extends to −2. Each is a fraction over a power
    // of two, so exact comparison holds.
    const Fall faelle[] = {
        {"8 Bit", 1, 8, std::string("\x00\x80\xff\x81", 4), {-1.0, 0.0, 127.0 / 128, 1.0 / 128}},
        {"16 Bit",
         1,
         16,
         Le(0x8000, 2) + Le(0, 2) + Le(0x7fff, 2) + Le(0xffff, 2),
         {-1.0, 0.0, 32767.0 / 32768, -1.0 / 32768}},
        {"24 Bit",
         1,
         24,
         Le(0x800000, 3) + Le(0, 3) + Le(0x7fffff, 3) + Le(0xfffffe, 3),
         {-1.0, 0.0, 8388607.0 / 8388608, -2.0 / 8388608}},
        {"32 Bit",
         1,
         32,
         Le(0x80000000u, 4) + Le(0, 4) + Le(0x7fffffff, 4) + Le(1, 4),
         {-1.0, 0.0, 2147483647.0 / 2147483648.0, 1.0 / 2147483648.0}},
        // Float keeps values beyond full scale.
        {"Gleitkomma",
         3,
         32,
         Le(0xbf800000u, 4) + Le(0, 4) + Le(0x3f000000, 4) + Le(0x40000000, 4),
         {-1.0, 0.0, 0.5, 2.0}},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        const auto kodierung = Kodierung(fall.kodierung, fall.bits);
        std::vector<double> werte(fall.werte.size());
        SamplesLesen(kodierung, Bytes(fall.bytes), werte);
        EXPECT_EQ(werte, fall.werte);
        // Filled with '?' so that any byte the writer skipped would differ from the expected
        // bytes.
        std::string zurueck(fall.bytes.size(), '?');
        SamplesSchreiben(kodierung, werte,
                         std::as_writable_bytes(std::span(zurueck.data(), zurueck.size())));
        EXPECT_EQ(zurueck, fall.bytes);
    }
}

// Integer formats round halves to the even step and clip at their limits.
TEST(Samplekodierung, GanzzahlenRundenUndBegrenzen) {
    const auto k16 = Kodierung(1, 16);
    // 2.5 and 3.5 steps round to 2 and 4, halves to the even step; 1.5 and −1.5 lie beyond full
    // scale and clip to 0x7fff and 0x8000.
    const std::vector<double> werte = {2.5 / 32768, 3.5 / 32768, 1.5, -1.5};
    std::string bytes(8, '\0');
    SamplesSchreiben(k16, werte, std::as_writable_bytes(std::span(bytes.data(), bytes.size())));
    EXPECT_EQ(bytes,
              muster::Le(2, 2) + muster::Le(4, 2) + muster::Le(0x7fff, 2) + muster::Le(0x8000, 2));
    const auto k8 = Kodierung(1, 8);
    std::string acht(2, '\0');
    // At 8 bits 2.0 clips to 127 and is stored +128 as 0xff; −2.0 clips to −128 and is stored as
    // 0x00.
    SamplesSchreiben(k8, std::vector<double>{2.0, -2.0},
                     std::as_writable_bytes(std::span(acht.data(), acht.size())));
    EXPECT_EQ(acht, std::string("\xff\x00", 2));
    // What no sound holds: nothing at all is silence, the infinities the limits; halves at
    // 32 bits to the even step as well.
    const auto k32 = Kodierung(1, 32);
    const std::vector<double> fremde = {std::numeric_limits<double>::quiet_NaN(),
                                        std::numeric_limits<double>::infinity(),
                                        -std::numeric_limits<double>::infinity(),
                                        2.5 / 2147483648.0,
                                        -2.5 / 2147483648.0,
                                        1e300};
    // Prefilled with 0x55 so that each of the six 4-byte slots must be written; 1e300 clips to the
    // top like infinity, and −2.5 steps rounds to −2, stored as 0xfffffffe.
    std::string zweiunddreissig(24, '\x55');
    SamplesSchreiben(
        k32, fremde,
        std::as_writable_bytes(std::span(zweiunddreissig.data(), zweiunddreissig.size())));
    EXPECT_EQ(zweiunddreissig, muster::Le(0, 4) + muster::Le(0x7fffffff, 4) +
                                   muster::Le(0x80000000, 4) + muster::Le(2, 4) +
                                   muster::Le(0xfffffffe, 4) + muster::Le(0x7fffffff, 4));
}

TEST(Samplekodierung, NurPcmUndGleitkommaInGanzenBytes) {
    WavFormatfelder format;
    // Refused: PCM widths that are not 8, 16, 24 or 32 (12, 40), float other than 32 bits (64,
    // 16), and tags other than 1 and 3 (7, 2).
    const std::pair<int, int> abgelehnt[] = {{1, 12}, {1, 40}, {3, 64}, {3, 16}, {7, 8}, {2, 4}};
    for (const auto& [kodierung, bits] : abgelehnt) {
        format.kodierung = static_cast<std::uint16_t>(kodierung);
        format.bitsProSample = static_cast<std::uint16_t>(bits);
        EXPECT_FALSE(Samplekodierung::Von(format)) << kodierung << " " << bits;
    }
}

} // namespace
} // namespace sonabel
