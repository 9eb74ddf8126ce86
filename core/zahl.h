#pragma once
// Numbers typed into input boxes and text fields.
#include <charconv>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string_view>

namespace sonabel {

// The number a typed text begins with, the one rule for every input box: blanks and tabs
// before it are skipped, then an optional sign, digits and a '.' as the decimal point with
// further digits; whatever follows is ignored ("3 Sekunden" reads 3, "1=32  2=64" reads 1,
// "2,5" reads 2). There is no exponent: "1e308" reads 1, so a typed answer never becomes a
// number far beyond what the box asks for. Digits beyond a double's range read as infinity.
// nullopt when the text does not begin with a number.
inline std::optional<double> FuehrendeZahl(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    bool negativ = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negativ = text[i] == '-';
        ++i;
    }
    const std::size_t anfang = i;
    std::size_t stellen = 0;
    auto ziffern = [&] {
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            ++stellen;
        }
    };
    ziffern();
    if (i < text.size() && text[i] == '.') {
        ++i;
        ziffern();
    }
    if (stellen == 0) {
        return std::nullopt;
    }
    // from_chars rounds correctly and ignores the locale's decimal point; it reads no sign.
    double wert = 0.0;
    const auto [rest, fehler] =
        std::from_chars(text.data() + anfang, text.data() + i, wert, std::chars_format::fixed);
    (void)rest;
    if (fehler == std::errc::result_out_of_range) {
        wert = HUGE_VAL;
    }
    return negativ ? -wert : wert;
}

// The leading number, 0 when the text does not begin with one (an empty or cancelled answer).
inline double Zahlwert(std::string_view antwort) {
    return FuehrendeZahl(antwort).value_or(0.0);
}

// The leading number rounded to the nearest integer (halves to the even one); nullopt when the
// text does not begin with a number or the result lies outside `kleinste` to `groesste`.
inline std::optional<int> GanzeZahlImBereich(std::string_view text, int kleinste, int groesste) {
    auto zahl = FuehrendeZahl(text);
    if (!zahl) {
        return std::nullopt;
    }
    const double gerundet = std::nearbyint(*zahl);
    if (!(gerundet >= kleinste && gerundet <= groesste)) {
        return std::nullopt;
    }
    return static_cast<int>(gerundet);
}

} // namespace sonabel
