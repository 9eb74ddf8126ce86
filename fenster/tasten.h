#pragma once
// Key codes of the key maps: Qt's keys mapped onto the virtual-key numbers that the key maps
// of all windows are written in (13 Enter, 32 Space, 46 Delete, 112 F1 ... 123 F12, 65 A ...).
#include <Qt>

namespace sonabel {

// The virtual-key number of a Qt key; 0 for keys no key map uses.
int VirtuelleTaste(int qtTaste);

// The shift mask of a key event: 1 Shift, 2 Ctrl, 4 Alt.
int Umschaltmaske(Qt::KeyboardModifiers modifikatoren);

inline constexpr int TasteRueck = 8;
inline constexpr int TasteEnter = 13;
inline constexpr int TasteEscape = 27;
inline constexpr int TasteLeertaste = 32;
inline constexpr int TasteBildAuf = 33;
inline constexpr int TasteBildAb = 34;
inline constexpr int TasteEnde = 35;
inline constexpr int TastePos1 = 36;
inline constexpr int TasteEntf = 46;
inline constexpr int TasteMinus = 189;

// The letter keys 'A' to 'Z' and the function keys F1 to F12.
constexpr int TasteBuchstabe(char buchstabe) {
    return 65 + (buchstabe - 'A');
}
constexpr int TasteF(int nummer) {
    return 111 + nummer;
}
inline constexpr int TasteF4 = TasteF(4);
inline constexpr int TasteF9 = TasteF(9);
inline constexpr int TasteF12 = TasteF(12);
inline constexpr int MaskeShift = 1;
inline constexpr int MaskeStrg = 2;
inline constexpr int MaskeAlt = 4;

} // namespace sonabel
