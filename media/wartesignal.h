#pragma once
#include <string>

namespace sonabel {

// The wait sound played during long work: started, renewed from its beginning about every
// 20 seconds of work, stopped. Played through the media layer by its path.
class Wartesignal {
  public:
    explicit Wartesignal(std::string pfad = {}) : pfad_(std::move(pfad)) {}
    void PfadSetzen(std::string pfad) { pfad_ = std::move(pfad); }
    const std::string& Pfad() const { return pfad_; }
    void Starten();
    // Called once per processed block: restarts the sound once it has played 20 seconds.
    void Erneuern();
    void Stoppen();

  private:
    std::string pfad_;
};

} // namespace sonabel
