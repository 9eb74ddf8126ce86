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

// The number an input box's answer begins with: leading blanks skipped, then an optional sign,
// digits with a '.' as the decimal point and an optional exponent; whatever follows is ignored.
// 0 when the answer does not begin with a number (empty or cancelled included).
inline double Zahlwert(std::string_view antwort) {
    std::size_t i = 0;
    while (i < antwort.size() && (antwort[i] == ' ' || antwort[i] == '\t')) {
        ++i;
    }
    const std::size_t anfang = i;
    auto ziffern = [&] {
        const std::size_t vorher = i;
        while (i < antwort.size() && std::isdigit(static_cast<unsigned char>(antwort[i]))) {
            ++i;
        }
        return i - vorher;
    };
    if (i < antwort.size() && (antwort[i] == '+' || antwort[i] == '-')) {
        ++i;
    }
    std::size_t stellen = ziffern();
    if (i < antwort.size() && antwort[i] == '.') {
        ++i;
        stellen += ziffern();
    }
    if (stellen == 0) {
        return 0.0;
    }
    std::size_t ende = i;
    if (i < antwort.size() && (antwort[i] == 'e' || antwort[i] == 'E')) {
        ++i;
        if (i < antwort.size() && (antwort[i] == '+' || antwort[i] == '-')) {
            ++i;
        }
        if (ziffern() > 0) {
            ende = i;
        }
    }
    // from_chars reads no leading '+' and ignores the locale's decimal point.
    std::size_t von = anfang;
    bool negativ = false;
    if (antwort[von] == '+' || antwort[von] == '-') {
        negativ = antwort[von] == '-';
        ++von;
    }
    double wert = 0.0;
    auto [rest, fehler] = std::from_chars(antwort.data() + von, antwort.data() + ende, wert);
    (void)rest;
    if (fehler == std::errc::result_out_of_range) {
        // Too large or too small for a double: infinity, or 0 for a negative exponent.
        const auto exponent = antwort.substr(von, ende - von).find_first_of("eE");
        const bool klein = exponent != std::string_view::npos &&
                           antwort.substr(von, ende - von)[exponent + 1] == '-';
        wert = klein ? 0.0 : HUGE_VAL;
    }
    return negativ ? -wert : wert;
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
