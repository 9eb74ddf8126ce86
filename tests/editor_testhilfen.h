#pragma once
// Stand-ins for the editor's tests: the shared main window, and a player that notes every
// command and reports the position the test sets.
#include "editor/editorsteuerung.h"
#include "tests/falsches_hauptfenster.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sonabel {

// Notes every player command; the test sets what the user hears now.
class FalscherSpieler : public Editorspieler {
  public:
    void Oeffnen(const std::string& pfad) override {
        befehle.push_back("open " + std::filesystem::path(pfad).filename().string());
    }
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
    void Suchen(std::int64_t ms) override { befehle.push_back("seek " + std::to_string(ms)); }
    std::int64_t Position() override { return position; }
    std::int64_t Laenge() override { return laenge; }
    void DateiAbspielen(const std::string& pfad) override {
        befehle.push_back("play " + std::filesystem::path(pfad).filename().string());
    }
    // Closing a file's device is noted apart: it happens before every rewrite.
    void DateiSchliessen(const std::string& pfad) override {
        geschlosseneDateien.push_back(std::filesystem::path(pfad).filename().string());
    }

    std::vector<std::string> befehle;
    std::vector<std::string> geschlosseneDateien;
    std::int64_t position = 0;
    std::int64_t laenge = 10000;
};

} // namespace sonabel
