#pragma once
#include <string>
#include <string_view>

namespace sonabel {

// The text without blanks, tabs and line ends at either end.
inline std::string Getrimmt(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n";
    auto anfang = text.find_first_not_of(blanks);
    if (anfang == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(anfang, text.find_last_not_of(blanks) - anfang + 1));
}

} // namespace sonabel
