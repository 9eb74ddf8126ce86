#pragma once
// Program-wide state, owned by the main window and passed by reference to every window and
// operation that needs it. No widgets here.
#include <cstdint>
#include <string>

namespace sonabel {

inline constexpr const char* Programmtitel = "Sonabel 2013 pro";

// The five persisted settings, in the order of the settings file.
struct Einstellungen {
    std::string aufnahmeordner;  // with a trailing '/'
    std::int16_t qualitaet = 13; // row of the quality mode table, 0 to 55
    std::int32_t sprungweite = 100;
    std::int16_t startinfo = 1; // not 0: show the start info at start-up
    std::int16_t piepser = 1;   // exactly 1: measure the level while recording
};

struct Sitzung {
    Einstellungen einstellungen;
    // Folder of the tracks for this run: the settings' folder, or the folder of the file named
    // on the command line. Always with a trailing '/'.
    std::string aufnahmeordner;
    std::string programmordner;       // with a trailing '/'
    std::string konfigurationsordner; // holds sonabel.dat; with a trailing '/'
    std::string laufzeitordner;       // private scratch folder; with a trailing '/'
    std::string wartesignalPfad;      // the copy of the wait sound played during long work

    std::string aktuelleDatei;       // full path of the selected track, empty when none
    std::string gewaehlterDateiname; // file name of the selected list entry
    std::string kommandozeilendatei; // file named on the command line, until handled
    bool tastenSchlucken = false;    // ignore the next key release in the track list
    std::string hilfethema;          // "*$$*" & topic title of the last help request

    std::string naechsterTrackname = "Track001.wav";
    std::string naechsterTrackpfad;
    int gemerkterListenindex = 0;

    // Totals of the last list build, as shown in Label1.
    std::int64_t gesamtSekunden = 0;
    std::string gesamtMengeText = "0"; // total data amount, scaled, decimal comma
    std::string gesamtEinheit = "Mb "; // its unit

    // The recording clock: seconds (0 to 59) and minutes of the running recording, and its
    // elapsed seconds, which the totals line adds to the seconds of the list.
    std::int32_t uhrSekunden = 0;
    std::int32_t uhrMinuten = 0;
    std::int32_t laufendeSekunden = 0;

    std::string EinstellungsDatei() const { return konfigurationsordner + "sonabel.dat"; }
};

} // namespace sonabel
