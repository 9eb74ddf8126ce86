#pragma once
// A player for tests: notes every call as a short text (files by their name only) and reports
// the position and length the test sets.
#include "media/spieler.h"

#include <filesystem>
#include <string>
#include <vector>

namespace sonabel {

class FalscherSpieler : public Spieler {
  public:
    void Oeffnen(const std::string& pfad) override { befehle.push_back("open " + Name(pfad)); }
    void Schliessen() override { befehle.push_back("close"); }
    void Abspielen(std::int64_t von, std::optional<std::int64_t> bis) override {
        befehle.push_back("play " + std::to_string(von) +
                          (bis ? " to " + std::to_string(*bis) : std::string()));
    }
    void AbspielenUndWarten(std::int64_t von, std::int64_t bis) override {
        befehle.push_back("play " + std::to_string(von) + " to " + std::to_string(bis) + " wait");
    }
    void Stop() override { befehle.push_back("stop"); }
    void Pause() override { befehle.push_back("pause"); }
    void Fortsetzen() override { befehle.push_back("resume"); }
    void Suchen(std::int64_t ms) override { befehle.push_back("seek " + std::to_string(ms)); }
    std::int64_t Position() override { return position; }
    std::int64_t Laenge() override { return laenge; }
    void DateiOeffnen(const std::string& pfad) override { befehle.push_back("open " + Name(pfad)); }
    void DateiTempo(const std::string& pfad, int tausendstel) override {
        befehle.push_back("speed " + Name(pfad) + " " + std::to_string(tausendstel));
    }
    void DateiAbspielen(const std::string& pfad) override {
        befehle.push_back("play " + Name(pfad));
    }
    // Closing a file's player is noted apart: it happens before every rewrite.
    void DateiSchliessen(const std::string& pfad) override {
        geschlosseneDateien.push_back(Name(pfad));
    }

    std::vector<std::string> befehle;
    std::vector<std::string> geschlosseneDateien;
    std::int64_t position = 0;
    std::int64_t laenge = 10000;

  private:
    static std::string Name(const std::string& pfad) {
        return std::filesystem::path(pfad).filename().string();
    }
};

} // namespace sonabel
