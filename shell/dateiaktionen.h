#pragma once
// The file side of copy and rename in the track list. No widgets.
#include <string>

namespace sonabel {

// The target of a copy as the user typed it: a leading "~/" means the home folder, a relative
// path lies in `aufnahmeordner`, and a folder (an answer ending in '/' or naming an existing
// folder) receives the track under its own file name.
std::string KopierzielAufloesen(const std::string& antwort, const std::string& aufnahmeordner,
                                const std::string& quelle);

// Copies `quelle` to `ziel` through a temporary file beside the target, so that a failed copy
// leaves an existing target as it was. False on any failure, also when both are the same file.
bool DateiKopieren(const std::string& quelle, const std::string& ziel);

enum class Umbenennung { Erledigt, ZielVorhanden, Fehler };
// Renames without ever replacing an existing file.
Umbenennung UmbenennenOhneErsetzen(const std::string& alt, const std::string& neu);

} // namespace sonabel
