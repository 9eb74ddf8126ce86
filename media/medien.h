#pragma once
// The media command layer: one entry point that takes a command text of the media vocabulary
// (open, play, pause, resume, stop, close, seek, record, save, delete, status, set, put,
// window) and returns an error number (0 = success) with an answer text. The player wrappers
// below send the commands for the player device TempMCI.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sonabel {

struct MedienErgebnis {
    int fehler = 0;      // 0 on success, else an error number of the layer
    std::string antwort; // answer text, for example a position in milliseconds
};

// Sends one command to the program-wide media layer.
MedienErgebnis MedienBefehl(std::string_view befehl);

// A German message for the user when no sound device was found (playback and recording are
// then impossible, file operations still work); nullopt when sound works. The main window
// shows it once at start-up.
std::optional<std::string> MedienHinweis();

// Device type of a path by its extension ("waveaudio", "MPEGVideo", ...; empty without '.').
std::string Geraetetyp(std::string_view pfad);

// A path as it stands in a command: in double quotes when it contains blanks.
std::string PfadImBefehl(std::string_view pfad);

// Player wrappers for the device TempMCI. Failures are ignored; the status calls give 0.
void MedienOeffnen(const std::string& pfad);
void MedienAbspielen(std::int32_t positionMs);
void MedienStop();
void MedienSchliessen();
void MedienPause();
void MedienFortsetzen();
std::int32_t MedienLaenge();
std::int32_t MedienPosition();

} // namespace sonabel
