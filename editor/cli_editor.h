#pragma once
// The editor's commands of sonabel-cli: block-speichern, block-loeschen, block-tauschen,
// einfuegen, stille, entknacken, zerlegen.
#include <optional>
#include <string_view>
#include <vector>

namespace sonabel {

// Runs the editor command `argumente[0]` with its arguments and returns the exit status
// (0 done, 1 refused or failed, 2 wrong call); nullopt when it is no editor command.
std::optional<int> EditorbefehlAusfuehren(const std::vector<std::string_view>& argumente);

// The lines of the editor commands in sonabel-cli --help.
extern const char* const EditorHilfetext;

} // namespace sonabel
