#pragma once
// The main window's buttons of the whole-track operations. Each collects the user's choices,
// runs the operation of the core and reports, through the main window's interface.
namespace sonabel {

class Hauptfenster;

void CmdVolumenClick(Hauptfenster& fenster);
void CmdTrackOptiClick(Hauptfenster& fenster);
void CmdWeicherStartClick(Hauptfenster& fenster);
void CmdWeichesEndeClick(Hauptfenster& fenster);
void CmdNiveauClick(Hauptfenster& fenster);
void CmdZusammenfassenClick(Hauptfenster& fenster);
void CmdPSchnittClick(Hauptfenster& fenster);
void CmdKanalTauschClick(Hauptfenster& fenster);
void CmdBalanceClick(Hauptfenster& fenster);

} // namespace sonabel
