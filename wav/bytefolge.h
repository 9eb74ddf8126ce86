#pragma once
// The 32-bit fields of a RIFF file: little endian, whatever the machine.
#include <cstdint>

namespace sonabel {

inline std::uint32_t Le32Lesen(const char* p) {
    std::uint32_t wert = 0;
    for (int i = 0; i < 4; ++i) {
        wert |= static_cast<std::uint32_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    }
    return wert;
}

inline void Le32Schreiben(char* p, std::uint32_t wert) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<char>((wert >> (8 * i)) & 0xff);
    }
}

} // namespace sonabel
