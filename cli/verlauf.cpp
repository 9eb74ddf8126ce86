// Undo and redo from the command line: the steps of the folder's history that touched a file.
#include "core/verlauf.h"
#include "cli/handler.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace sonabel::cli {

namespace fs = std::filesystem;

namespace {

// `rueck` chooses between undo and redo; both share the checks and the wording of the usage
// message.
int Zuruecknehmen(Argumente a, bool rueck) {
    std::error_code fehler;
    const std::string text(a[0]);
    // On failure, absolute with an error code yields an empty path, whose empty file name is then
    // refused below.
    const fs::path datei = fs::absolute(fs::path(text), fehler);
    const std::string name = datei.filename().string();
    // A step is found through a file it touched: no name, or a folder, names none.
    if (text.empty() || name.empty() || name == "." || name == ".." ||
        fs::is_directory(datei, fehler)) {
        return Aufruf(std::string(rueck ? "rueckgaengig" : "wiederholen") +
                      " braucht den Namen einer Datei, keinen Ordner.\nAufruf: sonabel-cli " +
                      (rueck ? "rueckgaengig" : "wiederholen") + " DATEI");
    }
    // The step is looked up by the file's folder together with its name.
    const auto antwort = rueck ? sonabel::Rueckgaengig(datei.parent_path(), name)
                               : sonabel::Wiederholen(datei.parent_path(), name);
    return Melden(antwort.erledigt, antwort.meldung);
}

} // namespace

int Rueckgaengig(Argumente a) {
    return Zuruecknehmen(a, true);
}

int Wiederholen(Argumente a) {
    return Zuruecknehmen(a, false);
}

int Verlauf(Argumente a) {
    const fs::path ordner(std::string{a[0]});
    std::error_code fehler;
    if (!fs::is_directory(ordner, fehler)) {
        std::fprintf(stderr, "Der Ordner %s wurde nicht gefunden!\n", ordner.c_str());
        return Fehlschlag;
    }
    // --leeren clears the history and returns without listing anything.
    if (a.Option("--leeren")) {
        const auto leerung = VerlaufLeeren(ordner);
        return Melden(leerung.erledigt, leerung.meldung);
    }
    const auto bereit = VerlaufBereit(ordner);
    // A history that is not ready prints its reason on stderr, but the listing still goes on.
    if (!bereit.bereit) {
        std::fprintf(stderr, "%s\n", bereit.grund.c_str());
    }
    const auto schritte = VerlaufLesen(ordner);
    if (schritte.empty()) {
        std::puts("Es gibt keine Schritte.");
    }
    for (const auto& s : schritte) {
        std::string zeile = std::to_string(s.nummer) + "  " + s.beschreibung;
        // An undone step is marked as such; only a step not undone can show as changed since.
        if (s.zurueckgenommen) {
            zeile += " (zurückgenommen)";
        } else if (s.blockiert) {
            zeile += " (seitdem verändert)";
        }
        std::puts(zeile.c_str());
    }
    const auto umfang = VerlaufUmfang(ordner);
    // The path shown is the history folder inside the absolute folder, with dot parts removed.
    std::printf("Der Verlauf in %s belegt %s (höchstens %s).\n",
                (fs::absolute(ordner, fehler) / VerlaufOrdnername).lexically_normal().c_str(),
                GroesseText(umfang.bytes).c_str(), GroesseText(umfang.grenze).c_str());
    return Erfolg;
}

} // namespace sonabel::cli
