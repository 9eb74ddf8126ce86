#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace sonabel {

// Folder of the running executable, with a trailing '/'.
std::string Programmordner();

// A shipped data file (help, start info, sounds): the program folder first (the build
// folder), then share/sonabel/ beside the program's bin/ folder (an installed or unpacked
// tree), then the installed data folder compiled in. Returns the program folder's path when
// none has it, so that messages name the place where the file was expected.
std::string Datendatei(const std::string& name);

// A helper program built with sonabel (pegelwart, SBbeep, sonabel-medien): the program folder.
std::string Hilfsprogramm(const std::string& name);

// $XDG_CONFIG_HOME/sonabel/ or ~/.config/sonabel/, with a trailing '/'; created when missing.
std::string Konfigurationsordner();

// The user's home folder with a trailing '/'.
std::string Heimordner();

// Private folder for the files the two programs share and for scratch files:
// $XDG_RUNTIME_DIR/sonabel/ or /tmp/sonabel-<uid>/, created with mode 0700. Refused (nullopt,
// with the reason in `fehler`) when it exists but is a link, not a folder, or not the user's.
std::optional<std::string> Laufzeitordner(std::string* fehler = nullptr);

} // namespace sonabel
