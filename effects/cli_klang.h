#pragma once
// The sound commands of sonabel-cli: effekt, echo and mischen.
#include <optional>
#include <string_view>
#include <vector>

namespace sonabel {

// The lines of these commands in the help text.
extern const char* const KlangHilfetext;

// Runs the command of `argumente` (the command word first) when it is one of these; nullopt
// otherwise. The exit status: 0 done, 1 refused or failed, 2 a usage error.
std::optional<int> KlangBefehl(const std::vector<std::string_view>& argumente);

} // namespace sonabel
