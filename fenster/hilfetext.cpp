/*
 * Holds per-window tables that link a control's index and object name to a help heading, and reads
 * help and start-info files. HilfetextSuchen scans a stream for the line equal to a heading and
 * gathers the lines after it until the next heading. HilfetextLesen opens the file for it, and
 * StartinfoLesen returns a whole file with CR LF line ends. Hilfethementabelle picks a window's
 * table for Dialograhmen::ThemenSetzen, and Hilfethema looks up one row by index.
 */
#include "fenster/hilfetext.h"

#include "core/text.h"

#include <fstream>

namespace sonabel {

namespace {

// Headings and topics alike are recognised by this prefix; any line starting with it ends the
// section being collected.
bool IstThemenzeile(const std::string& zeile) {
    return zeile.starts_with(Themenkennung);
}

// The indices are not contiguous: 26 to 34 have no row, so Hilfethema returns nullopt for them.
// LstDateien and CmdLstSprung share one topic.
constexpr Hilfethemenzeile Form1Themen[] = {
    {0, "CmdRec", "*$$*Aufnehmen"},
    {1, "CmdBearbeiten", "*$$*Bearbeiten"},
    {2, "CmdLöschen", "*$$*Löschen"},
    {3, "CmdUmbenennen", "*$$*Umbenennen"},
    {4, "CmdOptionen", "*$$*Optionen"},
    {5, "CmdHilfe", "*$$*Hilfe"},
    {6, "CmdVolumen", "*$$*Volumen"},
    {7, "CmdWeicherStart", "*$$*Weicher Start"},
    {8, "CmdWeichesEnde", "*$$*Weiches Ende"},
    {9, "CmdNiveau", "*$$*Niveau"},
    {10, "CmdTrackOpti", "*$$*Tracks optimieren"},
    {11, "CmdZusammenfassen", "*$$*Zusammenfassen"},
    {12, "CmdPSchnitt", "*$$*Pausenschnitt"},
    {13, "CmdKlang", "*$$*Klänge"},
    {14, "CmdMP3", "*$$*MP3-Fenster"},
    {15, "CmdNachMp3", "*$$*Konvert nach MP3"},
    {16, "CmdKanalTausch", "*$$*2 Kanäle umkehren"},
    {17, "CmdWiedergabe", "*$$*Wiedergabe"},
    {18, "CmdCopy", "*$$*Copy"},
    {19, "CmdMixer", "*$$*Mixer"},
    {20, "CmdLstSprung", "*$$*Listenfeld"},
    {21, "CmdKopfdaten", "*$$*Kopfdaten"},
    {22, "CmdTimer", "*$$*Aufnahmetimer"},
    {23, "CmdBalance", "*$$*Balance"},
    {24, "CmdEnde", "*$$*Ende"},
    // Help asked in the list tells about the list, not about the last button that had the focus.
    {25, "LstDateien", "*$$*Listenfeld"},
    {35, "CmdLautheit", "*$$*Lautheit"},
    {36, "CmdAngleichen", "*$$*Lautheit angleichen"},
};

// Index 28 has no control.
constexpr Hilfethemenzeile Form2Themen[] = {
    {0, "CmdBlockAnfang", "*$$*Blockanfang"},
    {1, "CmdBlockEnde", "*$$*Blockende"},
    {2, "CmdBlockLöschen", "*$$*Block löschen"},
    {3, "CmdStilleRein", "*$$*Stille einfügen"},
    {4, "CmdBlockAnfangRück", "*$$*Anfang zurück"},
    {5, "CmdBlockAnfangVor", "*$$*Anfang vorwärts"},
    {6, "CmdBlockEndeRück", "*$$*Ende zurück"},
    {7, "CmdBlockEndeVor", "*$$*Ende vorwärts"},
    {8, "CmdSchnellReview", "*$$*Schnell Review"},
    {9, "CmdlangsamReview", "*$$*Langsam Review"},
    {10, "CmdLangsamCue", "*$$*Langsam Cue"},
    {11, "CmdSchnellCue", "*$$*Schnell Cue"},
    {12, "CmdBlockAnhören", "*$$*Block anhören"},
    {13, "CmdDateiAnfang", "*$$*Dateianfang"},
    {14, "CmdDateiEnde", "*$$*Dateiende"},
    {15, "CmdAbbruch", "*$$*Bearbeitung abbrechen"},
    {16, "CmdWiedergabe", "*$$*Wiedergabe Bearbeitung"},
    {17, "CmdPause", "*$$*Pause Bearbeitung"},
    {18, "CmdOhneBlockvorhören", "*$$*Vorhören Bearbeitung"},
    {19, "CmdBlockSpeichern", "*$$*Block speichern"},
    {20, "CmdBlockEinfügen", "*$$*Datei einfügen"},
    {21, "CmdBlockNiveau", "*$$*Blockniveau"},
    {22, "CmdBlockaustauschen", "*$$*Block austauschen"},
    {23, "CmdKnack", "*$$*Entknacken"},
    {24, "CmdHilfe", "*$$*Hilfe"},
    {25, "CmdZeitsprung", "*$$*Finde Sound"},
    {26, "CmdMarkeSetzen", "*$$*Marke setzen"},
    {27, "CmdZerlegen", "*$$*Zerlegen"},
    {29, "CmdGehzuMarke", "*$$*Gehe zur Marke"},
    // Shown in place of the pause button while playback is paused.
    {30, "CmdResume", "*$$*Resume Bearbeitung"},
    {31, "CmdBlockLautheit", "*$$*Blocklautheit"},
};

// The same object names (LstDateien, CmdAbbruch, CmdHilfe) appear in several tables; each dialog
// only searches its own children, so they do not clash.
constexpr Hilfethemenzeile Mp3Themen[] = {
    {0, "LstDateien", "*$$*Listenfeld der MP3-Dateien"},
    {1, "CmdNachWav", "*$$*Konvertieren nach WAVE"},
    {2, "CmdWiedergabe", "*$$*Wiedergabe MP3-Datei"},
    {3, "CmdAbbruch", "*$$*Abbruch MP3-Fenster"},
    {4, "CmdLöschen", "*$$*Lösche die MP3-Datei"},
    {5, "CmdAlleNachWave", "*$$*Alle nach Wave konvertieren"},
    {6, "CmdHilfe", "*$$*Hilfe"},
    {7, "CmdSchneller", "*$$*Schneller"},
    {8, "CmdLangsamer", "*$$*Langsamer"},
    {9, "CmdNormal", "*$$*Normal"},
};

constexpr Hilfethemenzeile MixerThemen[] = {
    {0, "LstDateien", "*$$*Listenfeld Mixer"},
    {1, "CmdLautEins", "*$$*Lautstärke für die erste Datei festlegen"},
    {2, "CmdLautZwei", "*$$*Lautstärke für die zweite Datei festlegen"},
    {3, "LstDateiEins", "*$$*Startverzögerung für die erste Datei festlegen"},
    {4, "LstDateiZwei", "*$$*Startverzögerung für die zweite Datei festlegen"},
    {5, "LstAbsenken", "*$$*Absenken der Hauptdatei"},
    {6, "CmdWiedergabe", "*$$*Wiedergabe Mixer"},
    {7, "CmdAbbruch", "*$$*Abbruch Mixer"},
    {8, "CmdMischen", "*$$*Beide Audiodateien mischen"},
    {9, "CmdHilfe", "*$$*Hilfe"},
    {10, "CmdListe", "*$$*Listenfeld"},
    {11, "CmdReview", "*$$*Schnell Review"},
    {12, "CmdCue", "*$$*Schnell Cue"},
};

constexpr Hilfethemenzeile KlangThemen[] = {
    {0, "LstKlang", "*$$*Das Listenfeld der Klänge"},
    {1, "CmdVorhören", "*$$*Vorhören"},
    {2, "CmdAbbruch", "*$$*Abbruch Klangfenster"},
    {3, "CmdWiederholen", "*$$*Wiederholen"},
    {4, "CmdHilfe", "*$$*Hilfe"},
};

constexpr Hilfethemenzeile OptionenThemen[] = {
    {0, "TxtOrdner", "*$$*Aufnahmeordner festlegen"},
    {1, "LstModi", "*$$*Aufnahmequalität festlegen"},
    {2, "LstSprung", "*$$*Sprungweite festlegen"},
    {3, "CheckInfo", "*$$*Startinfo"},
    {4, "CheckPiepser", "*$$*Akkustische Übersteuerungsanzeige"},
    {5, "CmdVerlauf", "*$$*Verlauf leeren"},
    {6, "CmdOkay", "*$$*Änderungen speichern"},
    {7, "CmdAbbruch", "*$$*Abbruch Optionen"},
    {8, "CmdHilfe", "*$$*Hilfe"},
};

constexpr Hilfethemenzeile PausenfilterThemen[] = {
    {0, "LstSchwelle", "*$$*Schwellenwert festlegen"},
    {1, "LstZeit", "*$$*Pausenzeit festlegen"},
    {2, "CmdOk", "*$$*Pausenschnitt durchführen"},
    {3, "CmdAbbruch", "*$$*Abbruch Pausenschnitt"},
    {4, "CmdHilfe", "*$$*Hilfe"},
};

constexpr Hilfethemenzeile NiveauThemen[] = {
    {0, "LstNiveau", "*$$*Niveau festlegen"},
    {1, "CmdOk", "*$$*OK Niveau festlegen"},
    {2, "CmdAbbruch", "*$$*Abbruch Niveau"},
    {3, "CmdHilfe", "*$$*Hilfe"},
};

// Balance records no index: its help button sets "*$$*Hilfe" on focus and "*$$*Balance" on
// Click; both rows are listed so that the help file is checked for them.
constexpr Hilfethemenzeile BalanceThemen[] = {
    {0, "CmdHilfe", "*$$*Hilfe"},
    {1, "Balance", "*$$*Balance"},
};

// Four controls share one topic, so help from any of them opens the same section.
constexpr Hilfethemenzeile LautheitThemen[] = {
    {0, "LstZiel", "*$$*Ziellautheit"},
    {1, "OptDieserTrack", "*$$*Lautheit angleichen"},
    {2, "OptAlleTracks", "*$$*Lautheit angleichen"},
    {3, "CmdOk", "*$$*Lautheit angleichen"},
    {4, "CmdAbbruch", "*$$*Lautheit angleichen"},
    {5, "CmdHilfe", "*$$*Hilfe"},
};

} // namespace

std::string HilfetextSuchen(std::istream& datei, const std::string& thema) {
    std::string text;
    std::string zeile;
    bool gefunden = false;
    // A topic that is not itself a heading finds nothing, and the result is Hilfeende alone.
    if (IstThemenzeile(thema)) {
        while (std::getline(datei, zeile)) {
            // The trimmed file line is compared with the topic as given, so the topic must match
            // the heading exactly, with no spaces around it.
            if (Getrimmt(zeile) == thema) {
                gefunden = true;
                break;
            }
        }
    }
    if (gefunden) {
        // The section starts with the heading minus its prefix: a topic of prefix plus "Hilfe"
        // gives "Hilfe\r\n" as the first line.
        text = thema.substr(std::string(Themenkennung).size()) + "\r\n";
        while (std::getline(datei, zeile)) {
            zeile = Getrimmt(zeile);
            // The next heading or the end of the stream ends the section; the heading line itself
            // is not included.
            if (IstThemenzeile(zeile)) {
                break;
            }
            // Each body line is trimmed and ended with CR LF, and Lesefeld later turns CR LF into
            // line breaks.
            text += zeile + "\r\n";
        }
    }
    // Hilfeende is appended whether or not the topic was found, so a missing section still shows a
    // window and not an error.
    return text + Hilfeende;
}

std::optional<std::string> HilfetextLesen(const std::string& pfad, const std::string& thema) {
    // Binary mode keeps CR bytes; HilfetextSuchen gets lines as they are stored in the file.
    std::ifstream datei(pfad, std::ios::binary);
    if (!datei) {
        // Only an unopenable file gives nullopt; HilfeAnzeigen then reports it and ends the
        // program.
        return std::nullopt;
    }
    return HilfetextSuchen(datei, thema);
}

std::optional<std::string> StartinfoLesen(const std::string& pfad) {
    std::ifstream datei(pfad, std::ios::binary);
    if (!datei) {
        return std::nullopt;
    }
    std::string text;
    std::string zeile;
    while (std::getline(datei, zeile)) {
        // Stripping a trailing CR before adding CR LF gives the same line ends for LF and CR LF
        // files; an empty file yields an empty string, not nullopt.
        if (!zeile.empty() && zeile.back() == '\r') {
            zeile.pop_back();
        }
        text += zeile + "\r\n";
    }
    return text;
}

std::span<const Hilfethemenzeile> Hilfethementabelle(Hilfefenster fenster) {
    // Each enumerator returns its table; the spans point into the constexpr arrays, which live for
    // the whole program.
    switch (fenster) {
    case Hilfefenster::form1:
        return Form1Themen;
    case Hilfefenster::Form2:
        return Form2Themen;
    case Hilfefenster::MP3Fenster:
        return Mp3Themen;
    case Hilfefenster::mixer:
        return MixerThemen;
    case Hilfefenster::FrmKlang:
        return KlangThemen;
    case Hilfefenster::Optionen:
        return OptionenThemen;
    case Hilfefenster::Pausenfilter:
        return PausenfilterThemen;
    case Hilfefenster::FrmNiveau:
        return NiveauThemen;
    case Hilfefenster::Balance:
        return BalanceThemen;
    case Hilfefenster::FrmLautheit:
        return LautheitThemen;
    }
    // Reached only for a value outside the named enumerators; an empty span makes ThemenSetzen and
    // Hilfethema loop zero times.
    return {};
}

std::optional<std::string> Hilfethema(Hilfefenster fenster, int index) {
    // The first row with a matching index is returned, found by a linear scan; Form2 index 28 has
    // no row and gives nullopt.
    for (const auto& zeile : Hilfethementabelle(fenster)) {
        if (zeile.index == index) {
            return std::string(zeile.thema);
        }
    }
    return std::nullopt;
}

} // namespace sonabel
