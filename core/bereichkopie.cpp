#include "core/bereichkopie.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>
#include <vector>

namespace sonabel {

namespace {

std::int64_t GewoehnlichKopieren(int quelle, std::int64_t von, int ziel, std::int64_t nach,
                                 std::int64_t anzahl) {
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
        if (gelesen == 0) {
            break;
        }
        for (ssize_t geschrieben = 0; geschrieben < gelesen;) {
            const ssize_t n = ::pwrite(ziel, puffer.data() + geschrieben,
                                       static_cast<std::size_t>(gelesen - geschrieben),
                                       nach + kopiert + geschrieben);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                return -1;
            }
            geschrieben += n;
        }
        kopiert += gelesen;
    }
    return kopiert;
}

} // namespace

std::int64_t BereichKopieren(int quelle, std::int64_t von, int ziel, std::int64_t nach,
                             std::int64_t anzahl) {
    std::int64_t kopiert = 0;
    while (kopiert < anzahl) {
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
