#pragma once
// What every benchmark measures against and how it sums up its rounds.
#include "core/dateien.h"

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace sonabel {

// The middle of the rounds (the mean of the two middle ones for an even count); 0 for none.
inline double Median(std::vector<double> werte) {
    if (werte.empty()) {
        return 0;
    }
    std::sort(werte.begin(), werte.end());
    const std::size_t mitte = werte.size() / 2;
    return werte.size() % 2 ? werte[mitte] : (werte[mitte - 1] + werte[mitte]) / 2;
}

// The durable copy, in seconds: the sources one after the other into a new file, fsync, rename
// over the target, sync the folder. What any safe rewrite of the same bytes costs at least.
inline double DauerhaftKopieren(const std::vector<std::filesystem::path>& quellen,
                                const std::filesystem::path& ziel) {
    const auto beginn = std::chrono::steady_clock::now();
    const std::filesystem::path neu = ziel.string() + ".neu";
    const int aus = ::open(neu.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::vector<char> puffer(1 << 20);
    for (const auto& quelle : quellen) {
        const int ein = ::open(quelle.c_str(), O_RDONLY | O_CLOEXEC);
        for (ssize_t n; (n = ::read(ein, puffer.data(), puffer.size())) > 0;) {
            if (::write(aus, puffer.data(), static_cast<std::size_t>(n)) != n) {
                break;
            }
        }
        ::close(ein);
    }
    ::fsync(aus);
    ::close(aus);
    std::filesystem::rename(neu, ziel);
    OrdnerAbgleichen(ziel.parent_path());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - beginn).count();
}

} // namespace sonabel
