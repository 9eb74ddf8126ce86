#include "core/dateien.h"

#include <atomic>
#include <fcntl.h>
#include <unistd.h>

namespace sonabel {

namespace fs = std::filesystem;

bool DateiVorhanden(const fs::path& pfad) {
    std::error_code fehler;
    [[maybe_unused]] auto laenge = fs::file_size(pfad, fehler);
    return !fehler;
}

namespace {

bool AufPlatteSchreiben(const fs::path& pfad) {
    int fd = ::open(pfad.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool gut = ::fsync(fd) == 0;
    ::close(fd);
    return gut;
}

fs::path EindeutigerName(const fs::path& ziel) {
    static std::atomic<unsigned> zaehler{0};
    return ziel.parent_path() / ("." + ziel.filename().string() + "." + std::to_string(::getpid()) +
                                 "." + std::to_string(zaehler++) + ".tmp");
}

} // namespace

bool AtomarUmbenennen(const fs::path& quelle, const fs::path& ziel) {
    if (!AufPlatteSchreiben(quelle)) {
        return false;
    }
    std::error_code fehler;
    fs::rename(quelle, ziel, fehler);
    return !fehler;
}

SichereErsetzung::SichereErsetzung(fs::path ziel, fs::path temporaer)
    : ziel_(std::move(ziel)), temporaer_(temporaer.empty() ? EindeutigerName(ziel_) : temporaer) {}

SichereErsetzung::~SichereErsetzung() {
    if (!erledigt_) {
        Verwerfen();
    }
}

bool SichereErsetzung::Uebernehmen() {
    if (erledigt_) {
        return false;
    }
    if (!AtomarUmbenennen(temporaer_, ziel_)) {
        Verwerfen();
        return false;
    }
    erledigt_ = true;
    return true;
}

void SichereErsetzung::Verwerfen() {
    std::error_code fehler;
    fs::remove(temporaer_, fehler);
    erledigt_ = true;
}

} // namespace sonabel
