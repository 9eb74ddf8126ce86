/*
 * Maps a command line onto one row of a fixed command table, checks its argument count and runs
 * the row's handler, and builds the help text from the same rows. `Ausfuehren` first moves a
 * leading `--ohne-rueckgaengig` behind the command word, then lets `--help` and `--version`
 * short-cut everything, then splits the remaining words into the row's known options and plain
 * arguments. For rows that name a history step it opens a `Schritt` on the folder of the first
 * argument (or that folder itself) around the handler and closes it before answering. The process
 * waits for the history's background clearing only after stdout has been flushed.
 */
#include "cli/befehle.h"

#include "cli/handler.h"
#include "core/verlauf.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace sonabel {

namespace {

// One spelling shared by three places: the reordering of a leading option, the list of options
// every row accepts, and the hint printed after a refused change.
constexpr const char* OhneRueckgaengig = "--ohne-rueckgaengig";

// Rows appear in `--help` in this order. A row's seventh entry names its history step and is
// absent on rows that get no `Schritt`; the eighth lists its extra options separated by spaces,
// which is why the last row passes `nullptr` for the step name to reach it.
constexpr Befehl Tabelle[] = {
    {"volumen", "DATEI", 1, 1, "bringt die Datei auf Vollaussteuerung", cli::Volumen, "Maximieren"},
    {"optimieren", "ORDNER", 1, 1, "bringt alle Tracks des Ordners auf Vollaussteuerung",
     cli::Optimieren, "Optimieren"},
    {"einblenden", "DATEI", 1, 1, "blendet den Anfang der Datei weich ein", cli::Einblenden,
     "Weicher Start"},
    {"ausblenden", "DATEI", 1, 1, "blendet das Ende der Datei weich aus", cli::Ausblenden,
     "Weiches Ende"},
    {"niveau", "DATEI PROZENT", 2, 2,
     "ändert die Lautstärke auf PROZENT\n"
     "(10 bis 200, in Schritten von 10)",
     cli::Niveau, "Niveau"},
    {"zusammenfassen", "ORDNER", 1, 1,
     "fasst alle Tracks des Ordners in der Reihenfolge der\n"
     "Trackliste zu sample.wav zusammen",
     cli::Zusammenfassen, "Zusammenfassen"},
    {"pausenschnitt", "DATEI SCHWELLE LAENGE", 3, 3,
     "zerlegt die Datei an ihren Pausen in t0000001.wav,\n"
     "t0000002.wav ... und löscht ältere Teildateien, ohne\n"
     "nachzufragen. SCHWELLE: 500 bis 3500 (wie laut die\n"
     "Hintergrundgeräusche einer Pause sein dürfen),\n"
     "LAENGE: 1 bis 5 (Mindestlänge einer Pause, etwa in\n"
     "Sekunden)",
     cli::Pausenschnitt, "Pausenschnitt"},
    {"kanaltausch", "DATEI", 1, 1, "vertauscht linken und rechten Kanal in gedreht.wav",
     cli::Kanaltausch, "Kanaltausch"},
    {"balance", "DATEI links|rechts PROZENT", 3, 3,
     "ändert die Lautstärke eines Kanals auf PROZENT\n"
     "(10 bis 300, in Schritten von 10)",
     cli::Balance, "Balance"},
    {"block-speichern", "DATEI VON_MS BIS_MS", 3, 3,
     "speichert den Block von VON_MS bis BIS_MS\n"
     "(Millisekunden) als block.wav",
     cli::BlockSpeichern},
    {"block-loeschen", "DATEI VON_MS BIS_MS", 3, 3, "löscht den Block von VON_MS bis BIS_MS",
     cli::BlockLoeschen},
    {"block-tauschen", "DATEI VON_MS", 2, 2,
     "schreibt block.wav aus dem Ordner der Datei bei VON_MS\n"
     "zurück; die Länge der Datei bleibt",
     cli::BlockTauschen},
    {"einfuegen", "DATEI BEI_MS QUELLDATEI", 3, 3,
     "fügt QUELLDATEI (gleiches Format) bei BEI_MS ein", cli::Einfuegen},
    {"stille", "DATEI BEI_MS SEKUNDEN", 3, 3, "fügt bei BEI_MS SEKUNDEN (1 bis 32000) Stille ein",
     cli::Stille},
    {"entknacken", "DATEI BEI_MS", 2, 2,
     "überdeckt ein Knacken bei BEI_MS mit dem Klang davor\n"
     "(etwa eine Fünftelsekunde, in jedem Format)",
     cli::Entknacken},
    {"zerlegen", "DATEI MS [MS ...]", 2, Beliebig,
     "zerlegt die Datei an den Marken MS in t0000001.wav,\n"
     "t0000002.wav ... (höchstens 128 Marken)",
     cli::Zerlegen},
    {"effekt", "DATEI NUMMER [FAKTOR]", 2, 3,
     "schreibt den Klangeffekt NUMMER (0 bis 13 ohne 5, in\n"
     "der Reihenfolge des Klangfensters) in vorhören.wav;\n"
     "FAKTOR ist der Verzerrungsfaktor der Effekte 10 und 11\n"
     "(fehlt er oder ist er 0, gilt 1)",
     cli::Effekt, "Klangeffekt"},
    {"echo", "DATEI MS", 2, 2,
     "schreibt die Datei mit einem Echo nach MS Millisekunden\n"
     "in vorhören.wav",
     cli::Echo, "Echo"},
    {"mischen", "DATEI1 DATEI2 VERZOEGERUNG1 VERZOEGERUNG2 ABSENKUNG", 5, 5,
     "mischt zwei Dateien gleichen Formats in gemischt.wav.\n"
     "VERZOEGERUNG: Startverzögerung in Millisekunden (0 bis\n"
     "30000); die früher beginnende Datei wird, während die\n"
     "andere spielt, auf ABSENKUNG Prozent abgesenkt (0, 10,\n"
     "... 90) oder gar nicht (keine)",
     cli::Mischen, "Mischen"},
    {"mp3", "DATEI KBPS", 2, 2,
     "wandelt die Datei mit lame in die MP3-Datei daneben\n"
     "um (Track001.wav wird Track001.mp3); KBPS: 32, 64,\n"
     "128, 192, 256 oder 320",
     cli::Mp3, "MP3-Umwandlung"},
    {"wav", "DATEI.mp3", 1, 1,
     "wandelt die MP3-Datei mit lame in die WAV-Datei\n"
     "daneben um (Track001.mp3 wird Track001.wav); eine\n"
     "vorhandene WAV-Datei wird nur mit --ersetzen ersetzt",
     cli::Wav, "WAV-Umwandlung", "--ersetzen"},
    {"kopf", "DATEI RATE BITS KANAELE", 4, 4,
     "schreibt RATE (1000 bis 99999), BITS (8, 16, 24 oder\n"
     "32) und KANAELE (1 oder 2) in den Formatblock der\n"
     "Datei; die Samples und alle anderen Chunks bleiben,\n"
     "wie sie sind",
     cli::Kopf, "Kopfdaten"},
    {"lautheit", "DATEI", 1, 1,
     "misst die Lautheit der Datei (jede WAV-Datei): LUFS,\n"
     "Lautheitsbereich in LU, höchste Spitze in dBFS,\n"
     "echte Spitze in dBTP, übersteuerte Stellen",
     cli::Lautheit},
    {"angleichen", "DATEI|ORDNER ZIEL_LUFS [OBERGRENZE_DBTP]", 2, 3,
     "bringt die Datei oder alle Tracks des Ordners auf\n"
     "ZIEL_LUFS (-70 bis -5, etwa -23, -16 oder -14), ohne\n"
     "dass die echte Spitze OBERGRENZE_DBTP (-9 bis 0, sonst\n"
     "-1) überschreitet; im Ordner werden Tracks, die zu\n"
     "leise zum Messen sind, übersprungen und genannt",
     cli::Angleichen, "Lautheit angleichen"},
    {"rueckgaengig", "DATEI", 1, 1,
     "nimmt den letzten Schritt zurück, der die Datei\n"
     "verändert hat (auch eines früheren Laufs)",
     cli::Rueckgaengig},
    {"wiederholen", "DATEI", 1, 1,
     "führt den zuletzt zurückgenommenen Schritt der Datei\n"
     "wieder aus",
     cli::Wiederholen},
    {"verlauf", "ORDNER", 1, 1,
     "listet die Schritte, die sich zurücknehmen lassen, und\n"
     "sagt, wie viel Platz der Verlauf belegt (er liegt im\n"
     "versteckten Ordner .sonabel-verlauf des Ordners);\n"
     "--leeren löscht alle Schritte",
     cli::Verlauf, nullptr, "--leeren"},
};

// Where the descriptions of --help begin; a usage line that reaches it stands on a line of
// its own.
constexpr std::size_t Beschreibungsspalte = 32;

// Appends a description whose lines are split at '\n'. Every line after the first is indented to
// the description column; the first is indented only when the usage line already ended with its
// own newline. With "a\nb" and `eingerueckt` false, the result is "a\n" followed by 32 spaces and
// "b\n".
void Beschreibung(std::string& text, const char* zeilen, bool eingerueckt) {
    std::string_view rest(zeilen);
    while (true) {
        const auto ende = rest.find('\n');
        if (eingerueckt) {
            text.append(Beschreibungsspalte, ' ');
        }
        eingerueckt = true;
        text.append(rest.substr(0, ende));
        text += '\n';
        // The last piece has no '\n' of its own; `substr` with `npos` took the rest whole, so
        // nothing is left to append.
        if (ende == std::string_view::npos) {
            return;
        }
        rest.remove_prefix(ende + 1);
    }
}

// A linear search over the static table; the returned pointer stays valid for the whole run, and
// an unknown word gives `nullptr`.
const Befehl* Suchen(std::string_view wort) {
    const auto befehle = Befehle();
    auto it = std::find_if(befehle.begin(), befehle.end(),
                           [&](const Befehl& b) { return b.wort == wort; });
    return it == befehle.end() ? nullptr : &*it;
}

bool Enthaelt(std::span<const std::string_view> argumente, std::string_view wort) {
    return std::find(argumente.begin(), argumente.end(), wort) != argumente.end();
}

// The usage after the word: the arguments, then each option in brackets.
std::string Verwendung(const Befehl& befehl) {
    std::string text = befehl.argumente;
    // A row without options reads from an empty stream, so only the arguments remain, for example
    // "DATEI"; the verlauf row gives "ORDNER [--leeren]".
    std::istringstream optionen(befehl.optionen ? befehl.optionen : "");
    for (std::string option; optionen >> option;) {
        text += " [" + option + "]";
    }
    return text;
}

} // namespace

// The span covers the constexpr table itself, so lookups and help text always see the same rows.
std::span<const Befehl> Befehle() {
    return Tabelle;
}

// For example "sonabel-cli niveau DATEI PROZENT"; this is the text shown when the argument count
// is wrong.
std::string Aufrufzeile(const Befehl& befehl) {
    return "sonabel-cli " + std::string(befehl.wort) + " " + Verwendung(befehl);
}

std::string Hilfetext() {
    std::string text =
        "Aufruf: sonabel-cli BEFEHL ARGUMENTE\n"
        "  oder: sonabel-cli --help | --version\n"
        "\n"
        "Bearbeitet WAV-Dateien (PCM mit 8, 16, 24 oder 32 Bit, 32-Bit-Gleitkomma; Mono\n"
        "oder Stereo) wie die Knöpfe des Hauptfensters. Neue Dateien (gedreht.wav,\n"
        "sample.wav, t0000001.wav ...) entstehen im Ordner der angegebenen Datei oder im\n"
        "angegebenen Ordner. Jeder Befehl gibt die Meldung des Fensters aus.\n"
        "\n"
        "Befehle:\n";
    for (const auto& befehl : Befehle()) {
        std::string zeile = "  " + std::string(befehl.wort) + " " + Verwendung(befehl);
        // A usage line needs at least two spaces before the column; "  volumen DATEI" (15 bytes)
        // is padded to 32 and shares its line, while "  block-speichern DATEI VON_MS BIS_MS" (38
        // bytes) gets a line of its own.
        const bool eigeneZeile = zeile.size() + 2 > Beschreibungsspalte;
        zeile.resize(std::max(zeile.size(), Beschreibungsspalte), ' ');
        if (eigeneZeile) {
            // `resize` may have padded a 31- or 32-byte line with spaces; they are trimmed before
            // the newline, so an own line never ends in blanks.
            zeile.erase(zeile.find_last_not_of(' ') + 1);
            zeile += '\n';
        }
        text += zeile;
        Beschreibung(text, befehl.beschreibung, eigeneZeile);
    }
    text += "\n"
            "Optionen:\n"
            "  --help                        zeigt diese Hilfe, auch hinter einem Befehl\n"
            "  --version                     zeigt die Version\n"
            "  --ohne-rueckgaengig           führt eine Änderung auch dann aus, wenn sich ihr\n"
            "                                alter Stand nicht für Rückgängig aufbewahren\n"
            "                                lässt (sonst wird sie dann abgelehnt)\n"
            "\n"
            "Rückgabewert:\n"
            "  0                             die Bearbeitung ist fertig\n"
            "  1                             die Bearbeitung wurde abgelehnt oder schlug fehl\n"
            "  2                             falscher Aufruf\n"
            "\n"
            "Beispiele:\n"
            "  sonabel-cli volumen Track001.wav\n"
            "                                bringt Track001.wav auf Vollaussteuerung\n"
            "  sonabel-cli niveau Track001.wav 50\n"
            "                                halbiert die Lautstärke von Track001.wav\n"
            "  sonabel-cli zusammenfassen ~/Aufnahmen\n"
            "                                fasst alle Tracks in ~/Aufnahmen/sample.wav zusammen\n"
            "  sonabel-cli mp3 Track001.wav 128\n"
            "                                schreibt Track001.mp3 mit 128 kbit/s\n";
    return text;
}

int Ausfuehren(std::span<const std::string_view> aufruf) {
    // --ohne-rueckgaengig may also stand before the command word.
    std::vector<std::string_view> umgestellt(aufruf.begin(), aufruf.end());
    // A lone `--ohne-rueckgaengig` is dropped without being put back, so it falls through to the
    // missing-command answer below.
    if (!umgestellt.empty() && umgestellt[0] == OhneRueckgaengig) {
        umgestellt.erase(umgestellt.begin());
        if (!umgestellt.empty()) {
            umgestellt.push_back(OhneRueckgaengig);
        }
    }
    const std::span<const std::string_view> a(umgestellt);
    // --help wins wherever it stands, so that "volumen --help" never touches a file.
    if (Enthaelt(a, "--help") || (!a.empty() && (a[0] == "-h" || a[0] == "hilfe"))) {
        std::fputs(Hilfetext().c_str(), stdout);
        return Erfolg;
    }
    // `--version` is honoured only in first place; after a command word it would be taken as a
    // plain argument.
    if (!a.empty() && a[0] == "--version") {
        std::puts("sonabel-cli " SONABEL_VERSION);
        return Erfolg;
    }
    if (a.empty()) {
        return Aufruf("Es wurde kein Befehl angegeben.");
    }
    const Befehl* befehl = Suchen(a[0]);
    if (!befehl) {
        return Aufruf("Unbekannter Befehl: " + std::string(a[0]));
    }
    // The row's options are taken out wherever they stand; the rest are its arguments.
    std::vector<std::string_view> woerter, optionen;
    std::istringstream erlaubt(befehl->optionen ? befehl->optionen : "");
    // Words outside this list stay arguments, so an unknown option such as "--foo" counts toward
    // the argument limits or reaches the handler as a file name.
    std::vector<std::string> bekannt{std::istream_iterator<std::string>(erlaubt), {}};
    // Every command that changes files may be told to go on without a way back (the others
    // take the option and change nothing anyway).
    bekannt.push_back(OhneRueckgaengig);
    for (auto wort : a.subspan(1)) {
        (std::find(bekannt.begin(), bekannt.end(), wort) != bekannt.end() ? optionen : woerter)
            .push_back(wort);
    }
    const std::span<const std::string_view> argumente(woerter);
    // `hoechstens` bounds the count from above, so a row with `Beliebig` there, such as zerlegen,
    // accepts any number of marks.
    if (argumente.size() < befehl->mindestens || argumente.size() > befehl->hoechstens) {
        return Aufruf("Aufruf: " + Aufrufzeile(*befehl));
    }
    // Every file the command replaces, creates or removes is one step of the folder's history.
    std::optional<Schritt> schritt;
    std::optional<OhneVerlauf> ohneVerlauf;
    // Every row needs at least one argument, so the "." fallback only guards an empty list.
    const std::filesystem::path erstes(std::string{argumente.empty() ? "." : argumente[0]});
    std::error_code fehler;
    // Errors are swallowed: a path that cannot be examined counts as a file, and its parent folder
    // holds the history.
    const bool ordner = std::filesystem::is_directory(erstes, fehler);
    const auto absolut = std::filesystem::absolute(erstes, fehler);
    const auto wo = ordner ? absolut : absolut.parent_path();
    if (Enthaelt(optionen, OhneRueckgaengig)) {
        // Emplaced before the step below, so it already exists when the step opens.
        ohneVerlauf.emplace(wo);
    }
    if (befehl->schritt) {
        // Over every track of a folder, each track is done on its own: a kill keeps those done.
        const bool jeDatei =
            ordner && (befehl->wort == "optimieren" || befehl->wort == "angleichen");
        // A file gives a step such as "Maximieren von Track001.wav"; a folder gives only the row's
        // name, such as "Optimieren".
        schritt.emplace(wo,
                        ordner
                            ? std::string(befehl->schritt)
                            : std::string(befehl->schritt) + " von " + absolut.filename().string(),
                        jeDatei ? Schrittart::JeDatei : Schrittart::Ganz);
    }
    const int status = befehl->ausfuehren(Argumente(argumente, optionen));
    // Ends the step right after the handler, before the hint below asks for the history's last
    // reason and before the process waits.
    schritt.reset();
    // The hint appears only for a failure that left a history reason while the option was not
    // given, so a plain processing error prints no suggestion.
    if (status == Fehlschlag && !ohneVerlauf && !LetzterVerlaufsgrund().empty()) {
        std::fprintf(stderr, "Mit %s wird die Änderung ohne Rückgängig ausgeführt.\n",
                     OhneRueckgaengig);
    }
    // The answer is out before the process waits for the history's clearing and, at its exit,
    // for the old files freed in the background.
    std::fflush(stdout);
    VerlaufAbwarten();
    return status;
}

} // namespace sonabel
