#pragma once
// Start-up without widgets: the required files, the wait-sound copy, the command-line file,
// the settings file and the track folder. The main window shows the messages and ends the
// program when a step says so.
#include "sitzung/sitzung.h"

#include <optional>
#include <string>
#include <vector>

namespace sonabel {

// Where start-up looks; tests point these at their own folders.
struct Startvorgaben {
    std::string programmordner;                // with a trailing '/'
    std::string pegelwart;                     // the level monitor program
    std::string wartesignalQuelle;             // warten.sbw
    std::string konfigurationsordner;          // holds sonabel.dat; with a trailing '/'
    std::optional<std::string> laufzeitordner; // nullopt when refused
    std::string laufzeitFehler;                // why it was refused
    std::vector<std::string> argumente;        // the command line without the program name
    std::string aktuellerOrdner;               // against which a relative path is made absolute
};

// The places of the running program.
Startvorgaben StandardStartvorgaben(const std::vector<std::string>& argumente);

// A message for the user; `ende` when the program must end after it.
struct Startmeldung {
    std::string text;
    std::string titel; // empty: the program title
    bool ende = false;
};

// The file named on the command line: the arguments joined by blanks, double quotes removed, a
// relative path made absolute against `aktuellerOrdner`. The path keeps its case. Empty when
// there are no arguments.
std::string KommandozeilenDatei(const std::vector<std::string>& argumente,
                                const std::string& aktuellerOrdner);

// The folder part of a path: its text up to and including the last '/'.
std::string OrdnerVon(const std::string& pfad);

// A folder as the program keeps it: a leading "~/" means the home folder, and it ends in '/'.
std::string OrdnerAufbereiten(const std::string& ordner);

// Reads sonabel.dat, creating it with the default line when it is missing. A file that cannot
// be read is deleted and written anew once; when even the default line cannot be written and
// read back, the message says so and start-up ends.
struct Einstellungsergebnis {
    std::optional<Einstellungen> einstellungen;
    std::optional<Startmeldung> meldung;
};
Einstellungsergebnis EinstellungenLaden(const std::string& datei);

// Creates the track folder (one level) and writes and deletes the probe file sonabel.tmp in
// it. nullopt when the folder can be used; else the message that ends start-up.
std::optional<Startmeldung> AufnahmeordnerPruefen(const std::string& ordner);

// Deletes an old copy and copies the wait sound to `ziel`. nullopt on success.
std::optional<Startmeldung> WartesignalKopieren(const std::string& quelle, const std::string& ziel);

// Start-up up to the track list: fills the session and collects the messages in the order
// they are shown. The last message ends the program when its `ende` is set; nothing after it
// has been done then.
std::vector<Startmeldung> Starten(Sitzung& sitzung, const Startvorgaben& vorgaben);

} // namespace sonabel
