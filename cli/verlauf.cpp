// Undo and redo from the command line: the steps of the folder's history that touched a file.
#include "core/verlauf.h"
#include "cli/handler.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace sonabel::cli {

namespace fs = std::filesystem;

namespace {

int Zuruecknehmen(Argumente a, bool rueck) {
    std::error_code fehler;
    const fs::path datei = fs::absolute(fs::path(std::string(a[0])), fehler);
    const std::string name = datei.filename().string();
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
    const auto schritte = VerlaufLesen(ordner);
    if (schritte.empty()) {
        std::puts("Es gibt keine Schritte.");
    }
    for (const auto& s : schritte) {
        std::string zeile = std::to_string(s.nummer) + "  " + s.beschreibung;
        if (s.zurueckgenommen) {
            zeile += " (zurückgenommen)";
        }
        std::puts(zeile.c_str());
    }
    return Erfolg;
}

} // namespace sonabel::cli
