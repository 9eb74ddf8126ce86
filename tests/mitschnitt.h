#pragma once
// Records what the private sound server's sink plays, through the media layer's own capture
// device, for the tests that check that a window really made a sound (label klang).
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sonabel {

class Mitschnitt {
  public:
    // Starts recording the sink's monitor: 16-bit stereo at 44100 Hz.
    explicit Mitschnitt(std::filesystem::path ziel);
    ~Mitschnitt();
    Mitschnitt(const Mitschnitt&) = delete;
    Mitschnitt& operator=(const Mitschnitt&) = delete;

    // Waits until the media device `geraet` (a path or an alias) has played to its end, then
    // until another `nachlaufMs` have been recorded, so that its last samples have arrived.
    // False when it did not end within `grenzeMs`.
    bool AbwartenBisGespielt(const std::string& geraet, int grenzeMs = 20000, int nachlaufMs = 300);
    // Ends the recording and returns its samples.
    std::vector<std::int16_t> Beenden();

  private:
    std::filesystem::path ziel_;
    bool laeuft_ = false;
};

// Where the first 256 values (or all, when fewer) of `muster` stand in `aufnahme`, counted in
// values; -1 when they are not there bit for bit.
long Fundstelle(const std::vector<std::int16_t>& aufnahme, const std::vector<std::int16_t>& muster);

} // namespace sonabel
