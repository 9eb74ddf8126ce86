/*
 * Runs the editor's commands from the command line. The first argument picks a row of Formen, and
 * that row fixes how many arguments follow. The track path, its absolute folder and the block file
 * in that folder are derived next. Every remaining argument except einfuegen's source file is read
 * as a whole number, and the matching editing function runs with its result passed to Melden. A
 * wrong call goes to Aufruf before any track is touched, and zerlegen first places its markers
 * through a Markenliste using the track's format.
 */
#include "editor/cli_editor.h"

#include "editor/bearbeitung.h"
#include "processing/cli/befehlszeile.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>

namespace sonabel {

namespace fs = std::filesystem;

const char* const EditorHilfetext =
    "  block-speichern DATEI VON_MS BIS_MS\n"
    "                                speichert den Block von VON_MS bis BIS_MS\n"
    "                                (Millisekunden) als block.wav\n"
    "  block-loeschen DATEI VON_MS BIS_MS\n"
    "                                löscht den Block von VON_MS bis BIS_MS\n"
    "  block-tauschen DATEI VON_MS   schreibt block.wav aus dem Ordner der Datei bei VON_MS\n"
    "                                zurück; die Länge der Datei bleibt\n"
    "  einfuegen DATEI BEI_MS QUELLDATEI\n"
    "                                fügt QUELLDATEI (gleiches Format) bei BEI_MS ein\n"
    "  stille DATEI BEI_MS SEKUNDEN  fügt bei BEI_MS SEKUNDEN (1 bis 32000) Stille ein\n"
    "  entknacken DATEI BEI_MS       überdeckt ein Knacken bei BEI_MS mit dem Klang davor\n"
    "  zerlegen DATEI MS [MS ...]    zerlegt die Datei an den Marken MS in t0000001.wav,\n"
    "                                t0000002.wav ... (höchstens 128 Marken)\n";

namespace {

// Milliseconds or seconds: a whole number from 0.
std::optional<std::int64_t> Zahl(std::string_view text) {
    std::int64_t wert = 0;
    // from_chars accepts an optional minus sign and digits only, and the whole text must be used.
    // "12ms" stops at "m", and "-5" parses but fails the sign test; both give nullopt.
    auto [ende, fehler] = std::from_chars(text.data(), text.data() + text.size(), wert);
    if (fehler != std::errc() || ende != text.data() + text.size() || wert < 0) {
        return std::nullopt;
    }
    return wert;
}

// Describes one command's shape: exactly `mindestens` arguments, or at least that many when `mehr`
// is set. `aufruf` is the usage line shown when the count is wrong.
struct Form {
    std::string_view befehl;
    std::size_t mindestens; // arguments after the command
    bool mehr;              // further arguments allowed
    const char* aufruf;
};
constexpr Form Formen[] = {
    {"block-speichern", 3, false, "block-speichern DATEI VON_MS BIS_MS"},
    {"block-loeschen", 3, false, "block-loeschen DATEI VON_MS BIS_MS"},
    {"block-tauschen", 2, false, "block-tauschen DATEI VON_MS"},
    {"einfuegen", 3, false, "einfuegen DATEI BEI_MS QUELLDATEI"},
    {"stille", 3, false, "stille DATEI BEI_MS SEKUNDEN"},
    {"entknacken", 2, false, "entknacken DATEI BEI_MS"},
    {"zerlegen", 2, true, "zerlegen DATEI MS [MS ...]"},
};

} // namespace

std::optional<int> EditorbefehlAusfuehren(const std::vector<std::string_view>& a) {
    if (a.empty()) {
        return std::nullopt;
    }
    const Form* form = nullptr;
    // The command names in Formen differ from each other, so at most one row matches.
    for (const auto& f : Formen) {
        if (f.befehl == a[0]) {
            form = &f;
        }
    }
    if (!form) {
        return std::nullopt;
    }
    const std::size_t argumente = a.size() - 1;
    // "zerlegen a.wav" has 1 argument, below 2, and gets the usage line. "block-tauschen a.wav 5
    // 6" has 3 with mehr false, so it is refused too.
    if (argumente < form->mindestens || (!form->mehr && argumente > form->mindestens)) {
        return Aufruf(std::string("Aufruf: sonabel-cli ") + form->aufruf);
    }
    const fs::path spur{std::string(a[1])};
    // The folder comes from the absolute path, so a bare "a.wav" puts the block file in the
    // working directory instead of an empty parent path.
    const fs::path ordner = fs::absolute(spur).parent_path();
    const fs::path blockdatei = ordner / BlockDateiname;
    std::vector<std::int64_t> zahlen;
    for (std::size_t i = 2; i < a.size(); ++i) {
        // einfuegen's third argument is the source file, not a number, so its zahlen holds only
        // BEI_MS. For the other commands zahlen[k] is a[k+2], and the count check above guarantees
        // that every index used below exists.
        if (form->befehl == "einfuegen" && i == 3) {
            continue;
        }
        auto zahl = Zahl(a[i]);
        if (!zahl) {
            return Aufruf("Zeiten und Sekunden müssen ganze Zahlen ab 0 sein: " +
                          std::string(a[i]));
        }
        zahlen.push_back(*zahl);
    }
    const std::string_view befehl = form->befehl;
    if (befehl == "block-speichern") {
        return Melden(BlockSpeichern(spur, blockdatei, zahlen[0], zahlen[1]));
    }
    if (befehl == "block-loeschen") {
        return Melden(BlockLoeschen(spur, zahlen[0], zahlen[1]));
    }
    if (befehl == "block-tauschen") {
        return Melden(BlockTauschen(spur, blockdatei, zahlen[0]));
    }
    if (befehl == "einfuegen") {
        return Melden(DateiEinfuegen(spur, zahlen[0], fs::path(std::string(a[3]))));
    }
    if (befehl == "stille") {
        // The seconds range is checked here, before any editing function runs.
        if (zahlen[1] < 1 || zahlen[1] > 32000) {
            return Aufruf(StilleBereich);
        }
        return Melden(StilleEinfuegen(spur, zahlen[0], zahlen[1]));
    }
    if (befehl == "entknacken") {
        return Melden(Entknacken(spur, zahlen[0]));
    }
    // zerlegen: the markers as the editor keeps them.
    auto format = BearbeitbaresFormat(SpurOeffnen(spur));
    if (!format) {
        return Melden(AnMarkenZerlegen(spur, ordner, {})); // refuses the missing or foreign file
    }
    Markenliste marken;
    for (std::int64_t ms : zahlen) {
        // Each time is placed the way the editor's Setzen places it, with the track's format. Only
        // a full list stops the command; any other outcome goes on to the next time.
        auto gesetzt = marken.Setzen(ms, *format);
        if (gesetzt.ausgang == Markenliste::Ausgang::Voll) {
            std::fprintf(stderr, "%s\n", gesetzt.meldung.c_str());
            return Fehlschlag;
        }
    }
    return Melden(AnMarkenZerlegen(spur, ordner, marken.Marken()));
}

} // namespace sonabel
