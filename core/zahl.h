#pragma once
// Numbers typed into input boxes and text fields.
#include <cmath>
#include <cstddef>
#include <optional>
#include <string_view>

namespace sonabel {

// The number a typed text begins with: blanks before it are skipped, then an optional sign,
// digits and a decimal point with further digits; whatever follows is ignored
// ("1=32  2=64" reads 1). nullopt when the text does not begin with a number.
inline std::optional<double> FuehrendeZahl(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    double vorzeichen = 1.0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        vorzeichen = text[i] == '-' ? -1.0 : 1.0;
        ++i;
    }
    double wert = 0.0;
    bool ziffern = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        wert = wert * 10.0 + (text[i] - '0');
        ziffern = true;
    }
    if (i < text.size() && text[i] == '.') {
        double stelle = 0.1;
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            wert += (text[i] - '0') * stelle;
            stelle /= 10.0;
            ziffern = true;
        }
    }
    if (!ziffern) {
        return std::nullopt;
    }
    return vorzeichen * wert;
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
