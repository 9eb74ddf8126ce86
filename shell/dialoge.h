#pragma once
// The main window's dialogs of help, start info and options.
#include <optional>
#include <string>

namespace sonabel {

class Hauptfenster;

// The help topic of a main-window control by its tab index ("*$$*Aufnehmen" for 0 ...);
// nullopt for indices without a topic (the track list and the labels).
std::optional<std::string> Form1Hilfethema(int tabIndex);

// Shows the start info modally. A missing start-info file is reported and ends the program.
void StartinfoZeigen(Hauptfenster& fenster);

// The Click of CmdOptionen: stops playback, shows the options dialog modally, then rebuilds
// the list and the next track name.
void CmdOptionenClick(Hauptfenster& fenster);

} // namespace sonabel
