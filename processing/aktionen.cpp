// Placeholder until the operations land.
#include "processing/aktionen.h"

namespace sonabel {
void CmdVolumenClick(Hauptfenster&) {}
void CmdTrackOptiClick(Hauptfenster&) {}
void CmdWeicherStartClick(Hauptfenster&) {}
void CmdWeichesEndeClick(Hauptfenster&) {}
void CmdNiveauClick(Hauptfenster&) {}
void CmdZusammenfassenClick(Hauptfenster&) {}
void CmdPSchnittClick(Hauptfenster&) {}
void CmdKanalTauschClick(Hauptfenster&) {}
void CmdBalanceClick(Hauptfenster&) {}
} // namespace sonabel
