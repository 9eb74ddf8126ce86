#pragma once
// The large tracks of the benchmarks: 16-bit stereo at 44100 Hz, written piece by piece so that
// a track of any size needs little memory. The left sample of frame f is `links(f)`, the right
// one half of it.
#include "wav/wav.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace sonabel {

template <typename Links>
void SpurErzeugen(const std::filesystem::path& pfad, std::int64_t datenBytes, Links links) {
    datenBytes -= datenBytes % 4;
    BinaerDatei datei(pfad, BinaerDatei::Modus::Neu);
    const auto kopf = WavKopf::Neu(16, 44100, 2, static_cast<std::uint32_t>(datenBytes)).Bytes();
    datei.Schreiben(1, kopf.data(), 44);
    std::vector<std::int16_t> puffer(1 << 20);
    std::int64_t frame = 0;
    for (std::int64_t p = 0; p < datenBytes;) {
        const std::int64_t n =
            std::min<std::int64_t>(static_cast<std::int64_t>(puffer.size()) * 2, datenBytes - p);
        for (std::int64_t i = 0; i < n / 2; i += 2, ++frame) {
            const std::int16_t wert = links(frame);
            puffer[static_cast<std::size_t>(i)] = wert;
            puffer[static_cast<std::size_t>(i + 1)] = static_cast<std::int16_t>(wert / 2);
        }
        datei.Schreiben(45 + p, puffer.data(), n);
        p += n;
    }
}

} // namespace sonabel
