#pragma once
#include <cctype>
#include <charconv>
#include <cmath>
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

// The text with the ASCII letters A to Z in lower case; every other byte, also each byte of a
// UTF-8 letter, stays as it is, whatever the program's locale: file extensions, aliases and
// verbs compare so.
inline std::string Klein(std::string_view text) {
    std::string klein(text);
    for (char& c : klein) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return klein;
}

} // namespace sonabel
