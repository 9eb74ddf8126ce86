// sonabel-cli: the whole-track operations on files, for scripts. Writes the same files under the
// same names as the windows, into the folder of the given file (or the given folder), and
// prints the windows' messages.
#include "editor/cli_editor.h"
#include "effects/cli_klang.h"
#include "mp3/cli_mp3.h"
#include "processing/cli/befehlszeile.h"
#include "processing/verarbeitung.h"
#include "sitzung/trackliste.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;
using namespace sonabel;

namespace {

// A printf format: `Ausfuehren` fills the two `%s` with the editor's and the effects' help lines,
// so a literal percent sign added here would have to be written as two.
constexpr const char* Hilfetext =
    "Aufruf: sonabel-cli BEFEHL ARGUMENTE\n"
    "\n"
    "Bearbeitet WAV-Dateien (16 Bit PCM) wie die Knöpfe des Hauptfensters. Neue Dateien\n"
    "(gedreht.wav, sample.wav, t0000001.wav ...) entstehen im Ordner der angegebenen Datei\n"
    "oder im angegebenen Ordner.\n"
    "\n"
    "Befehle:\n"
    "  volumen DATEI                 bringt die Datei auf Vollaussteuerung\n"
    "  optimieren ORDNER             bringt alle Tracks des Ordners auf Vollaussteuerung\n"
    "  einblenden DATEI              blendet den Anfang der Datei weich ein\n"
    "  ausblenden DATEI              blendet das Ende der Datei weich aus\n"
    "  niveau DATEI PROZENT          ändert die Lautstärke auf PROZENT\n"
    "                                (10 bis 200, in Schritten von 10)\n"
    "  zusammenfassen ORDNER         fasst alle Tracks des Ordners in der Reihenfolge der\n"
    "                                Trackliste zu sample.wav zusammen\n"
    "  pausenschnitt DATEI SCHWELLE LAENGE\n"
    "                                zerlegt die Datei an ihren Pausen in t0000001.wav,\n"
    "                                t0000002.wav ... und löscht ältere Teildateien, ohne\n"
    "                                nachzufragen. SCHWELLE: 500 bis 3500 (wie laut die\n"
    "                                Hintergrundgeräusche einer Pause sein dürfen),\n"
    "                                LAENGE: 1 bis 5 (Mindestlänge einer Pause, etwa in\n"
    "                                Sekunden)\n"
    "  kanaltausch DATEI             vertauscht linken und rechten Kanal in gedreht.wav\n"
    "  balance DATEI links|rechts PROZENT\n"
    "                                ändert die Lautstärke eines Kanals auf PROZENT\n"
    "                                (10 bis 300, in Schritten von 10)\n"
    "%s"
    "%s"
    "  mp3 DATEI KBPS                wandelt die Datei mit lame in die MP3-Datei daneben\n"
    "                                um (Track001.wav wird Track001.mp3); KBPS: 32, 64,\n"
    "                                128, 192, 256 oder 320\n"
    "  wav DATEI.mp3                 wandelt die MP3-Datei mit lame in die WAV-Datei\n"
    "                                daneben um (Track001.mp3 wird Track001.wav)\n"
    "  kopf DATEI RATE BITS KANAELE  schreibt nur den 44 Byte langen Kopf neu: RATE 1000\n"
    "                                bis 99999, BITS 8 oder 16, KANAELE 1 oder 2; die\n"
    "                                Samples bleiben, wie sie sind\n"
    "\n"
    "Rückgabewert: 0 bei Erfolg, 1 wenn die Bearbeitung abgelehnt wurde oder fehlschlug,\n"
    "2 bei einem falschen Aufruf.\n";

// Takes the whole text as a decimal int or nothing: "50" gives 50, while "50x", an empty text, "
// 50", "+50" and a value past the int range all give nullopt, since from_chars accepts neither
// leading blanks nor a plus sign and must reach the text's end.
std::optional<int> Zahl(std::string_view text) {
    int wert = 0;
    auto [ende, fehler] = std::from_chars(text.data(), text.data() + text.size(), wert);
    if (fehler != std::errc() || ende != text.data() + text.size()) {
        return std::nullopt;
    }
    return wert;
}

// A percentage of the level or balance list: 10 up to `hoechstens`, in steps of 10.
std::optional<int> Prozent(std::string_view text, int hoechstens) {
    auto wert = Zahl(text);
    // For the level list: "150" passes, "155" fails the step of 10 and "210" fails the ceiling of
    // 200.
    if (!wert || *wert < 10 || *wert > hoechstens || *wert % 10 != 0) {
        return std::nullopt;
    }
    return wert;
}

// Made absolute first, so that a bare "t.wav" yields the current directory and not an empty parent
// path.
fs::path OrdnerVon(const fs::path& datei) {
    return fs::absolute(datei).parent_path();
}

// Reports a missing folder and gives Fehlschlag; nullopt means the caller goes on. A path that
// cannot be checked counts as missing, as the error_code form of is_directory gives false then.
std::optional<int> OrdnerFehlt(const fs::path& ordner) {
    std::error_code fehler;
    if (!fs::is_directory(ordner, fehler)) {
        std::fprintf(stderr, "Der Ordner %s wurde nicht gefunden!\n", ordner.c_str());
        return Fehlschlag;
    }
    return std::nullopt;
}

// Each track of the list is maximized in turn; a failed one is named on stderr and does not stop
// the others, the exit status becomes 1, and the report of the ones done and the list's data
// amount is still printed on stdout.
int Optimieren(const fs::path& ordner) {
    if (auto fehlt = OrdnerFehlt(ordner)) {
        return *fehlt;
    }
    // The names, their order and the data amount as the main window's track list has them.
    const auto liste = TracklisteLesen(ordner.string());
    const auto tracks = Dateinamen(liste);
    // Measured on the steady clock and truncated to whole seconds for the report.
    const auto beginn = std::chrono::steady_clock::now();
    int status = Erfolg;
    std::size_t erledigt = 0;
    for (const auto& name : tracks) {
        auto ergebnis = VolumenMaximieren(ordner / name);
        if (Erfolgreich(ergebnis)) {
            ++erledigt;
        } else {
            std::fprintf(stderr, "%s: %s\n", name.c_str(), ergebnis.meldung.c_str());
            status = Fehlschlag;
        }
    }
    const auto sekunden =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - beginn)
            .count();
    std::printf("%s\n",
                OptimierungsBericht(erledigt, sekunden, GesamtMenge(liste.gesamtBytes)).c_str());
    return status;
}

// Both numbers are checked before the file is read, so a wrong call never starts the search; only
// a finished search goes on to write pieces, into the file's own folder, and any other outcome is
// reported as it is.
int Pausenschnitt(const fs::path& datei, std::string_view schwelleText,
                  std::string_view laengeText) {
    auto schwelle = Zahl(schwelleText);
    auto laenge = Zahl(laengeText);
    if (!schwelle || *schwelle < 500 || *schwelle > 3500) {
        return Aufruf("Die SCHWELLE muss eine Zahl von 500 bis 3500 sein.");
    }
    if (!laenge || *laenge < 1 || *laenge > 5) {
        return Aufruf("Die LAENGE muss eine Zahl von 1 bis 5 sein.");
    }
    auto befund = PausenSuchen(datei, {*schwelle, *laenge});
    if (befund.ergebnis.status != Status::Fertig) {
        return Melden(befund.ergebnis);
    }
    return Melden(PausenschnittSchreiben(datei, OrdnerVon(datei), befund));
}

// The order of the steps matters: help first, then the effects, then the editor, then the table
// below, so a command that the effects or the editor claim never reaches the table.
int Ausfuehren(const std::vector<std::string_view>& a) {
    if (a.empty()) {
        return Aufruf("Es wurde kein Befehl angegeben.");
    }
    const std::string_view befehl = a[0];
    if (befehl == "--help" || befehl == "-h" || befehl == "hilfe") {
        std::printf(Hilfetext, EditorHilfetext, KlangHilfetext);
        return Erfolg;
    }
    // A set value means the effects handled the command, with that exit code; nullopt leaves it to
    // the steps below.
    if (auto status = KlangBefehl(a)) {
        return *status;
    }
    struct Form {
        std::string_view befehl;
        std::size_t argumente;
        const char* aufruf;
    };
    static constexpr Form formen[] = {
        {"volumen", 1, "volumen DATEI"},
        {"optimieren", 1, "optimieren ORDNER"},
        {"einblenden", 1, "einblenden DATEI"},
        {"ausblenden", 1, "ausblenden DATEI"},
        {"niveau", 2, "niveau DATEI PROZENT"},
        {"zusammenfassen", 1, "zusammenfassen ORDNER"},
        {"pausenschnitt", 3, "pausenschnitt DATEI SCHWELLE LAENGE"},
        {"kanaltausch", 1, "kanaltausch DATEI"},
        {"balance", 3, "balance DATEI links|rechts PROZENT"},
        {"mp3", 2, "mp3 DATEI KBPS"},
        {"wav", 1, "wav DATEI.mp3"},
        {"kopf", 4, "kopf DATEI RATE BITS KANAELE"},
    };
    if (auto status = EditorbefehlAusfuehren(a)) {
        return *status;
    }
    const Form* form = nullptr;
    // The table's names are distinct, so at most one entry matches.
    for (const auto& f : formen) {
        if (f.befehl == befehl) {
            form = &f;
        }
    }
    if (!form) {
        return Aufruf("Unbekannter Befehl: " + std::string(befehl));
    }
    // The count must match exactly: both a missing and an extra argument are usage errors that
    // show the command's form.
    if (a.size() != form->argumente + 1) {
        return Aufruf(std::string("Aufruf: sonabel-cli ") + form->aufruf);
    }
    // Built for every command; mp3, wav and kopf take the raw text of `a[1]` instead.
    const fs::path pfad{std::string(a[1])};
    if (befehl == "volumen") {
        return Melden(VolumenMaximieren(pfad));
    }
    if (befehl == "optimieren") {
        return Optimieren(pfad);
    }
    if (befehl == "einblenden" || befehl == "ausblenden") {
        return Melden(Blenden(pfad, befehl == "einblenden" ? Blende::Ein : Blende::Aus));
    }
    if (befehl == "niveau") {
        auto prozent = Prozent(a[2], 200);
        if (!prozent) {
            return Aufruf("PROZENT muss 10, 20, ... oder 200 sein.");
        }
        return Melden(NiveauAendern(pfad, ProzentFaktor(*prozent)));
    }
    if (befehl == "zusammenfassen") {
        if (auto fehlt = OrdnerFehlt(pfad)) {
            return *fehlt;
        }
        return Melden(Zusammenfassen(pfad, TracksImOrdner(pfad)));
    }
    if (befehl == "pausenschnitt") {
        return Pausenschnitt(pfad, a[2], a[3]);
    }
    if (befehl == "mp3") {
        return CliMp3(a[1], a[2]);
    }
    if (befehl == "wav") {
        return CliWav(a[1]);
    }
    if (befehl == "kopf") {
        return CliKopf(a[1], a[2], a[3], a[4]);
    }
    if (befehl == "kanaltausch") {
        return Melden(Kanaltausch(pfad, OrdnerVon(pfad)));
    }
    // balance
    if (a[2] != "links" && a[2] != "rechts") {
        return Aufruf("Der Kanal muss links oder rechts sein.");
    }
    auto prozent = Prozent(a[3], 300);
    if (!prozent) {
        return Aufruf("PROZENT muss 10, 20, ... oder 300 sein.");
    }
    return Melden(BalanceAendern(pfad, a[2] == "links" ? Kanal::Links : Kanal::Rechts,
                                 ProzentFaktor(*prozent)));
}

} // namespace

int main(int argc, char** argv) {
    // The program's own name is skipped; the views point into argv, which lives for the whole run.
    std::vector<std::string_view> argumente(argv + 1, argv + argc);
    return Ausfuehren(argumente);
}
