// Placeholder until the dialogs land.
#include "shell/dialoge.h"

namespace sonabel {
std::optional<std::string> Form1Hilfethema(int) {
    return std::nullopt;
}
void HilfeZeigen(Hauptfenster&) {}
void StartinfoZeigen(Hauptfenster&) {}
void CmdOptionenClick(Hauptfenster&) {}
} // namespace sonabel
