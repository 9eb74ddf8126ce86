#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

namespace sonabel {

// True when the length of the file can be read: a file of 0 bytes exists, a folder does not.
bool DateiVorhanden(const std::filesystem::path& pfad);

// A file written beside its target and renamed over it in one step, so that a crash or a
// failure in the middle never leaves the user without the old file. Until Uebernehmen()
// succeeds the target is untouched; the destructor removes an unfinished temporary file.
class SichereErsetzung {
  public:
    // `temporaer` is the name of the temporary file beside the target (same folder, same file
    // system); empty chooses a unique hidden name.
    explicit SichereErsetzung(std::filesystem::path ziel, std::filesystem::path temporaer = {});
    ~SichereErsetzung();
    SichereErsetzung(const SichereErsetzung&) = delete;
    SichereErsetzung& operator=(const SichereErsetzung&) = delete;

    const std::filesystem::path& TemporaererPfad() const { return temporaer_; }
    // Flushes the temporary file to disk and renames it over the target. False on failure;
    // the target is then as it was.
    bool Uebernehmen();
    // Gives up: removes the temporary file, the target stays as it was.
    void Verwerfen();

  private:
    std::filesystem::path ziel_;
    std::filesystem::path temporaer_;
    bool erledigt_ = false;
};

// Renames `quelle` over `ziel` atomically after flushing `quelle` to disk.
bool AtomarUmbenennen(const std::filesystem::path& quelle, const std::filesystem::path& ziel);

} // namespace sonabel
