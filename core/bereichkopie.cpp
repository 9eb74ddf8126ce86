/*
 * Copies byte ranges between open descriptors at explicit offsets, preferring copy_file_range and
 * falling back to a buffered pread loop when the kernel refuses that pair of files. GanzLesen and
 * GanzSchreiben retry short transfers and EINTR, and the fallback writes each chunk through
 * GanzSchreiben. Every transfer names its own position, so no descriptor's file offset is used or
 * moved.
 */
#include "core/bereichkopie.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>
#include <vector>

namespace sonabel {

namespace {

std::int64_t GewoehnlichKopieren(int quelle, std::int64_t von, int ziel, std::int64_t nach,
                                 std::int64_t anzahl) {
    // The buffer is capped at 1 MiB (1 << 20), so a 300-byte copy allocates only 300 bytes; with
    // anzahl 0 the loop never runs and 0 is returned.
    std::vector<char> puffer(static_cast<std::size_t>(std::min<std::int64_t>(anzahl, 1 << 20)));
    std::int64_t kopiert = 0;
    while (kopiert < anzahl) {
        const auto stueck = static_cast<std::size_t>(
            std::min<std::int64_t>(anzahl - kopiert, static_cast<std::int64_t>(puffer.size())));
        const ssize_t gelesen = ::pread(quelle, puffer.data(), stueck, von + kopiert);
        if (gelesen < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        // A source that ends early yields a short count rather than an error.
        if (gelesen == 0) {
            break;
        }
        if (!GanzSchreiben(ziel, nach + kopiert, puffer.data(),
                           static_cast<std::size_t>(gelesen))) {
            return -1;
        }
        kopiert += gelesen;
    }
    return kopiert;
}

} // namespace

bool GanzLesen(int fd, std::int64_t position, void* ziel, std::size_t anzahl) {
    auto* bytes = static_cast<char*>(ziel);
    for (std::size_t gelesen = 0; gelesen < anzahl;) {
        const ssize_t n = ::pread(fd, bytes + gelesen, anzahl - gelesen,
                                  static_cast<off_t>(position) + static_cast<off_t>(gelesen));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A zero read means the file ended before anzahl bytes, which counts as failure here,
        // unlike in the copy loop.
        if (n <= 0) {
            return false;
        }
        gelesen += static_cast<std::size_t>(n);
    }
    return true;
}

bool GanzSchreiben(int fd, std::int64_t position, const void* quelle, std::size_t anzahl) {
    const auto* bytes = static_cast<const char*>(quelle);
    for (std::size_t geschrieben = 0; geschrieben < anzahl;) {
        const ssize_t n = ::pwrite(fd, bytes + geschrieben, anzahl - geschrieben,
                                   static_cast<off_t>(position) + static_cast<off_t>(geschrieben));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A zero-byte write is treated as failure so the loop cannot spin forever.
        if (n <= 0) {
            return false;
        }
        geschrieben += static_cast<std::size_t>(n);
    }
    return true;
}

std::int64_t BereichKopieren(int quelle, std::int64_t von, int ziel, std::int64_t nach,
                             std::int64_t anzahl) {
    std::int64_t kopiert = 0;
    while (kopiert < anzahl) {
        // The offsets are rebuilt from kopiert on each pass, because copy_file_range advances
        // these locals rather than the descriptors.
        off_t lesen = static_cast<off_t>(von + kopiert);
        off_t schreiben = static_cast<off_t>(nach + kopiert);
        const ssize_t n = ::copy_file_range(quelle, &lesen, ziel, &schreiben,
                                            static_cast<std::size_t>(anzahl - kopiert), 0);
        if (n > 0) {
            kopiert += n;
            continue;
        }
        if (n == 0) {
            return kopiert; // the source ended
        }
        if (errno == EINTR) {
            continue;
        }
        // These errors mean the fast path is not offered, so only the remainder is copied by hand:
        // after 4096 of 10000 bytes, the fallback copies 5904 from von + 4096, and the result is
        // 4096 plus that.
        if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP ||
            errno == EBADF) {
            // Not offered between these files: the rest the ordinary way.
            const std::int64_t rest =
                GewoehnlichKopieren(quelle, von + kopiert, ziel, nach + kopiert, anzahl - kopiert);
            return rest < 0 ? -1 : kopiert + rest;
        }
        return -1;
    }
    return kopiert;
}

} // namespace sonabel
