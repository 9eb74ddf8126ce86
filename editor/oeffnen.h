#pragma once
// How the main window opens the editor.
namespace sonabel {

class Hauptfenster;

// The Click of CmdBearbeiten: refuses block.wav and stille.wav, opens the editor "Bearbeitung"
// on the selected track, then rebuilds the list.
void CmdBearbeitenClick(Hauptfenster& fenster);

} // namespace sonabel
