#pragma once
// Starting outside programs with an argument vector (never through a shell).
#include <optional>
#include <string>
#include <vector>

namespace sonabel {

// Starts the program and waits for it without handling window events; its input, output and
// error output are /dev/null. Returns its exit status, or nullopt when it could not be started
// (missing, not executable).
std::optional<int> StartenUndWarten(const std::vector<std::string>& argumente);

// Starts the program detached, without a window and without waiting; its exit is reaped.
// Returns false when it could not be started.
bool VersteckterStart(const std::vector<std::string>& argumente);

} // namespace sonabel
