#pragma once
// Before a window changes files: whether the old state can be kept for undo, and if not,
// whether the user wants the change all the same. Every window that changes files asks here,
// so that no change is made without a way back unless the user chose it.
//
//     std::optional<OhneVerlauf> ohneVerlauf;
//     if (!VerlaufFragen(this, ordner, groesse, ohneVerlauf)) {
//         return;                         // No: nothing runs, the focus is back where it was
//     }
//     ... the change ...                  // ohneVerlauf lives until it is done
#include "core/verlauf.h"

#include <cstdint>
#include <filesystem>
#include <optional>

class QWidget;

namespace sonabel {

// True when the change may go on. Without a question when the history of `ordner` can keep the
// old state (`groesse`: the bytes a copy of it would take). Otherwise the user hears
// OhneRueckgaengigFrage with the reason below it: Yes fills `ohneVerlauf` for the folder (the
// change is then made without a way back while it lives), No returns false and gives the focus
// back to the control that had it.
bool VerlaufFragen(QWidget* eltern, const std::filesystem::path& ordner, std::uintmax_t groesse,
                   std::optional<OhneVerlauf>& ohneVerlauf);

// The size of a file for VerlaufFragen; 0 when it cannot be read.
std::uintmax_t Dateigroesse(const std::filesystem::path& datei);

} // namespace sonabel
