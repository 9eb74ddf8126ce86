/*
 * Carries out start-up without widgets. StandardStartvorgaben collects where the running program's
 * files are. Starten then takes, in order, the required files, the copy of the wait sound, the
 * command-line file, the settings and the track folder, and fills the Sitzung as it goes. A
 * failing step adds a Startmeldung. A step that must end start-up returns at once, so its message
 * is the last one.
 */
#include "shell/start.h"

#include "core/dateien.h"
#include "core/pfade.h"
#include "core/verlauf.h"
#include "shell/dateiaktionen.h"
#include "sitzung/einstellungen.h"

#include <filesystem>
#include <fstream>

namespace sonabel {

namespace fs = std::filesystem;

namespace {

bool DefaultZeileSchreiben(const std::string& datei) {
    // The default settings line, ended by CR LF as the settings file's lines are.
    return DateiErsetzen(datei, StandardEinstellungsZeile() + "\r\n");
}

} // namespace

Startvorgaben StandardStartvorgaben(const std::vector<std::string>& argumente) {
    Startvorgaben v;
    v.programmordner = Programmordner();
    v.pegelwart = Hilfsprogramm("pegelwart");
    v.wartesignalQuelle = Datendatei("warten.sbw");
    v.konfigurationsordner = Konfigurationsordner();
    // When no folder is given, Laufzeitordner writes the reason into laufzeitFehler, and Starten
    // shows that text.
    v.laufzeitordner = Laufzeitordner(&v.laufzeitFehler);
    v.argumente = argumente;
    std::error_code fehler;
    // The error_code form does not throw. On failure the path is empty, and a relative
    // command-line file is then resolved against "/".
    v.aktuellerOrdner = fs::current_path(fehler).string();
    return v;
}

std::string KommandozeilenDatei(const std::vector<std::string>& argumente,
                                const std::string& aktuellerOrdner) {
    std::string datei;
    // Joining with blanks puts back together a name that was split into words: {"\"Alben/Mein",
    // "Lied.WAV\""} becomes "Alben/Mein Lied.WAV" once the quotes are gone.
    for (const auto& argument : argumente) {
        if (!datei.empty()) {
            datei += ' ';
        }
        datei += argument;
    }
    // Every double quote is removed, wherever it stands in the text.
    std::erase(datei, '"');
    if (datei.empty() || datei.front() == '/') {
        return datei;
    }
    std::string ordner = aktuellerOrdner;
    if (ordner.empty() || ordner.back() != '/') {
        ordner += '/';
    }
    // lexically_normal resolves "." and ".." in the text alone, without the file system:
    // "./b/../C.Wav" against "/x/" gives "/x/C.Wav".
    return (fs::path(ordner) / datei).lexically_normal().string();
}

std::string OrdnerVon(const std::string& pfad) {
    auto schraegstrich = pfad.rfind('/');
    // "/a/B.wav" gives "/a/"; a path without any '/' gives an empty folder.
    return schraegstrich == std::string::npos ? std::string() : pfad.substr(0, schraegstrich + 1);
}

std::string OrdnerAufbereiten(const std::string& ordner) {
    std::string ergebnis = ordner;
    if (ergebnis == "~" || ergebnis.starts_with("~/")) {
        // "~" alone and "~/" both give the home folder itself; "~/Musik" gives the home folder
        // followed by "Musik".
        ergebnis = Heimordner() + (ergebnis.size() > 2 ? ergebnis.substr(2) : std::string());
    }
    // An empty folder becomes "/".
    if (ergebnis.empty() || ergebnis.back() != '/') {
        ergebnis += '/';
    }
    return ergebnis;
}

Einstellungsergebnis EinstellungenLaden(const std::string& datei) {
    // Two rounds at most: the file as it is, then the default line written afresh.
    for (int runde = 0; runde < 2; ++runde) {
        // In the second round the file deleted below is missing, so the default line is written
        // again before it is read.
        if (!DateiVorhanden(datei)) {
            DefaultZeileSchreiben(datei);
        }
        if (auto gelesen = EinstellungenLesen(datei)) {
            return {gelesen, std::nullopt};
        }
        std::error_code fehler;
        // An unreadable file is deleted so that the next round rebuilds it from the default. Two
        // rounds at most means that a default which cannot be written or read back ends the loop
        // instead of repeating it.
        fs::remove(datei, fehler);
    }
    return {std::nullopt, Startmeldung{"Die Einstellungsdatei: " + datei +
                                           " kann weder geschrieben noch gelesen werden." + "\n" +
                                           "Sonabel muss daher beendet werden.",
                                       "Fehlermeldung", true}};
}

std::optional<Startmeldung> AufnahmeordnerPruefen(const std::string& ordner) {
    std::error_code fehler;
    // Only one level is created, and its error is ignored: is_directory below decides.
    fs::create_directory(ordner, fehler);
    if (!fs::is_directory(ordner, fehler) || !Schreibprobe(ordner)) {
        return Startmeldung{"Der Ordner: " + ordner + " kann nicht angelegt werden." + "\n" +
                                "Sonabel muss daher beendet werden.",
                            "Information", true};
    }
    // A small edit in place that a killed run left half written is rolled back before the list
    // reads the tracks.
    AmOrtAufloesen(ordner);
    return std::nullopt;
}

std::optional<Startmeldung> WartesignalKopieren(const std::string& quelle,
                                                const std::string& ziel) {
    std::error_code fehler;
    // Any old copy is removed first so that the copy replaces it. After a failed copy, whatever
    // was partly written is removed again.
    fs::remove(ziel, fehler);
    if (DateiKopieren(quelle, ziel)) {
        return std::nullopt;
    }
    fs::remove(ziel, fehler);
    return Startmeldung{"Das Wartesignal kann nicht nach: " + ziel + " kopiert werden." + "\n" +
                            "Sonabel arbeitet ohne Wartesignal weiter.",
                        "Information", false};
}

std::vector<Startmeldung> Starten(Sitzung& sitzung, const Startvorgaben& v) {
    std::vector<Startmeldung> meldungen;
    sitzung.programmordner = v.programmordner;
    sitzung.konfigurationsordner = v.konfigurationsordner;

    // Both required files are checked before anything is written, so a failure here leaves no
    // settings file behind.
    if (!DateiVorhanden(v.pegelwart)) {
        meldungen.push_back(
            {"Sonabel ist nicht komplett installiert. \nEs fehlt das Modul: " + v.pegelwart, "",
             true});
        return meldungen;
    }
    if (!DateiVorhanden(v.wartesignalQuelle)) {
        meldungen.push_back({"Im Programmordner: " + v.programmordner +
                                 "\nfehlt die Systemdatei: warten.sbw\n"
                                 "Der Programmstart ist daher nicht möglich",
                             "", true});
        return meldungen;
    }
    if (!v.laufzeitordner) {
        meldungen.push_back(
            {v.laufzeitFehler + "\nSonabel muss daher beendet werden.", "Fehlermeldung", true});
        return meldungen;
    }
    sitzung.laufzeitordner = *v.laufzeitordner;
    sitzung.wartesignalPfad = sitzung.laufzeitordner + "warten.mp3";
    if (auto meldung = WartesignalKopieren(v.wartesignalQuelle, sitzung.wartesignalPfad)) {
        // On a failed copy the path is cleared, so later code finds no wait sound. Start-up goes
        // on because this message does not set ende.
        sitzung.wartesignalPfad.clear();
        meldungen.push_back(*meldung);
    }

    sitzung.kommandozeilendatei = KommandozeilenDatei(v.argumente, v.aktuellerOrdner);
    // Until the settings are loaded, the track folder is the program folder.
    sitzung.aufnahmeordner = sitzung.programmordner;

    auto geladen = EinstellungenLaden(sitzung.EinstellungsDatei());
    if (!geladen.einstellungen) {
        meldungen.push_back(*geladen.meldung);
        return meldungen;
    }
    sitzung.einstellungen = *geladen.einstellungen;
    sitzung.einstellungen.aufnahmeordner = OrdnerAufbereiten(sitzung.einstellungen.aufnahmeordner);

    if (auto meldung = AufnahmeordnerPruefen(sitzung.einstellungen.aufnahmeordner)) {
        // The next start begins with the default folder instead of failing again.
        std::error_code fehler;
        fs::remove(sitzung.EinstellungsDatei(), fehler);
        meldungen.push_back(*meldung);
        return meldungen;
    }
    // A file on the command line makes its own folder the track folder of this run. The settings
    // keep their folder, and the command-line folder is not checked by AufnahmeordnerPruefen.
    sitzung.aufnahmeordner = sitzung.einstellungen.aufnahmeordner;
    if (!sitzung.kommandozeilendatei.empty()) {
        sitzung.aufnahmeordner = OrdnerVon(sitzung.kommandozeilendatei);
    }
    return meldungen;
}

} // namespace sonabel
