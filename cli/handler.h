#pragma once
// The handlers of sonabel-cli's commands, one file per subsystem they call: each gets the
// arguments after the command word, in the number its row of the table allows, reads them,
// calls the core and returns the exit status.
#include "cli/befehlszeile.h"

namespace sonabel::cli {

// spuren.cpp: the whole-track operations of the main window.
int Volumen(Argumente a);
int Optimieren(Argumente a);
int Einblenden(Argumente a);
int Ausblenden(Argumente a);
int Niveau(Argumente a);
int Zusammenfassen(Argumente a);
int Pausenschnitt(Argumente a);
int Kanaltausch(Argumente a);
int Balance(Argumente a);

// editor.cpp: the editor's byte operations.
int BlockSpeichern(Argumente a);
int BlockLoeschen(Argumente a);
int BlockTauschen(Argumente a);
int Einfuegen(Argumente a);
int Stille(Argumente a);
int Entknacken(Argumente a);
int Zerlegen(Argumente a);

// klang.cpp: the sound effects' preview and the echo.
int Effekt(Argumente a);
int Echo(Argumente a);

// mischen.cpp: the mixer.
int Mischen(Argumente a);

// mp3.cpp: MP3 both ways through lame.
int Mp3(Argumente a);
int Wav(Argumente a);

// kopf.cpp: the header editor.
int Kopf(Argumente a);

// lautheit.cpp: measuring the loudness and bringing tracks to a target loudness.
int Lautheit(Argumente a);
int Angleichen(Argumente a);
// verlauf.cpp: undo and redo.
int Rueckgaengig(Argumente a);
int Wiederholen(Argumente a);
int Verlauf(Argumente a);

} // namespace sonabel::cli
