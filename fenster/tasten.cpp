/*
 * Translates Qt key codes and modifier flags into the virtual-key numbers and shift masks that the
 * key maps use. Contiguous ranges are computed by offset; every other key is found by a linear
 * search of a fixed table.
 */
#include "fenster/tasten.h"

#include <array>
#include <utility>

namespace sonabel {

namespace {

// Keys without a contiguous range: Qt key, virtual key.
constexpr std::array<std::pair<int, int>, 30> kEinzeltasten{{
    {Qt::Key_Backspace, 8},    {Qt::Key_Tab, 9},          {Qt::Key_Backtab, 9},
    {Qt::Key_Return, 13},      {Qt::Key_Enter, 13},       {Qt::Key_Shift, 16},
    {Qt::Key_Control, 17},     {Qt::Key_Alt, 18},         {Qt::Key_Pause, 19},
    {Qt::Key_Escape, 27},      {Qt::Key_Space, 32},       {Qt::Key_PageUp, 33},
    {Qt::Key_PageDown, 34},    {Qt::Key_End, 35},         {Qt::Key_Home, 36},
    {Qt::Key_Left, 37},        {Qt::Key_Up, 38},          {Qt::Key_Right, 39},
    {Qt::Key_Down, 40},        {Qt::Key_Insert, 45},      {Qt::Key_Delete, 46},
    {Qt::Key_Plus, 187},       {Qt::Key_Comma, 188},      {Qt::Key_Minus, 189},
    {Qt::Key_Period, 190},     {Qt::Key_NumberSign, 191}, {Qt::Key_Odiaeresis, 192},
    {Qt::Key_Udiaeresis, 186}, {Qt::Key_Adiaeresis, 222}, {Qt::Key_ssharp, 219},
}};

} // namespace

int VirtuelleTaste(int qtTaste) {
    // Key_C gives 65 + 2 = 67.
    if (qtTaste >= Qt::Key_A && qtTaste <= Qt::Key_Z) {
        return 65 + (qtTaste - Qt::Key_A);
    }
    if (qtTaste >= Qt::Key_0 && qtTaste <= Qt::Key_9) {
        return 48 + (qtTaste - Qt::Key_0);
    }
    // F5 gives 112 + 4 = 116, the same as TasteF(5).
    if (qtTaste >= Qt::Key_F1 && qtTaste <= Qt::Key_F24) {
        return 112 + (qtTaste - Qt::Key_F1);
    }
    for (auto [qt, vk] : kEinzeltasten) {
        if (qt == qtTaste) {
            return vk;
        }
    }
    // Any key outside the ranges and the table gives 0.
    return 0;
}

// Shift plus Alt gives 1 | 4 = 5. Modifiers outside these three add nothing.
int Umschaltmaske(Qt::KeyboardModifiers modifikatoren) {
    return (modifikatoren.testFlag(Qt::ShiftModifier) ? MaskeShift : 0) |
           (modifikatoren.testFlag(Qt::ControlModifier) ? MaskeStrg : 0) |
           (modifikatoren.testFlag(Qt::AltModifier) ? MaskeAlt : 0);
}

} // namespace sonabel
