// The whole-track operations of the main window. New files (gedreht.wav, sample.wav, the parts)
// go into the folder of the given file, or into the given folder.
#include "cli/handler.h"
#include "processing/verarbeitung.h"
#include "sitzung/trackliste.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace sonabel::cli {

namespace fs = std::filesystem;

namespace {

fs::path Pfad(std::string_view text) {
    return fs::path(std::string(text));
}

// The path is made absolute so that a bare file name yields the working directory instead of an
// empty parent path.
fs::path OrdnerVon(const fs::path& datei) {
    return fs::absolute(datei).parent_path();
}

// A percentage of the level or balance list: 10 up to `hoechstens`, in steps of 10.
std::optional<int> Prozent(std::string_view text, int hoechstens) {
    // With hoechstens 200, the values 10, 20, … 200 pass, while 0, 5, 15 and 210 give nullopt.
    auto wert = Gelesen<int>(text);
    if (!wert || *wert < 10 || *wert > hoechstens || *wert % 10 != 0) {
        return std::nullopt;
    }
    return wert;
}

// Returns the exit status to end with when the folder is missing, or nothing when it exists. The
// error code keeps is_directory from throwing.
std::optional<int> OrdnerFehlt(const fs::path& ordner) {
    std::error_code fehler;
    if (!fs::is_directory(ordner, fehler)) {
        std::fprintf(stderr, "Der Ordner %s wurde nicht gefunden!\n", ordner.c_str());
        // Fehlschlag, not Aufruf: a missing folder is a failed run, not a wrong call, and gets no
        // help hint.
        return Fehlschlag;
    }
    return std::nullopt;
}

} // namespace

int Volumen(Argumente a) {
    return Melden(VolumenMaximieren(Pfad(a[0])));
}

int Optimieren(Argumente a) {
    const fs::path ordner = Pfad(a[0]);
    if (auto fehlt = OrdnerFehlt(ordner)) {
        return *fehlt;
    }
    // The names, their order and the data amount as the main window's track list has them.
    const auto liste = TracklisteLesen(ordner.string());
    const auto tracks = Dateinamen(liste);
    const auto beginn = std::chrono::steady_clock::now();
    int status = Erfolg;
    std::size_t erledigt = 0;
    // A failing track is reported and the loop goes on; status turns to Fehlschlag, but later
    // tracks are still processed.
    for (const auto& name : tracks) {
        auto ergebnis = VolumenMaximieren(ordner / name);
        if (Erfolgreich(ergebnis)) {
            ++erledigt;
        } else {
            std::fprintf(stderr, "%s: %s\n", name.c_str(), ergebnis.meldung.c_str());
            status = Fehlschlag;
        }
    }
    // Whole seconds, truncated toward zero.
    const auto sekunden =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - beginn)
            .count();
    // The report is printed even when some tracks failed, counting only those that succeeded.
    std::printf("%s\n",
                OptimierungsBericht(erledigt, sekunden, GesamtMenge(liste.gesamtBytes)).c_str());
    return status;
}

int Einblenden(Argumente a) {
    return Melden(Blenden(Pfad(a[0]), Blende::Ein));
}

int Ausblenden(Argumente a) {
    return Melden(Blenden(Pfad(a[0]), Blende::Aus));
}

int Niveau(Argumente a) {
    auto prozent = Prozent(a[1], 200);
    if (!prozent) {
        return Aufruf("PROZENT muss 10, 20, ... oder 200 sein.");
    }
    // Levels range from 10 up to 200 percent.
    return Melden(NiveauAendern(Pfad(a[0]), ProzentFaktor(*prozent)));
}

int Zusammenfassen(Argumente a) {
    const fs::path ordner = Pfad(a[0]);
    if (auto fehlt = OrdnerFehlt(ordner)) {
        return *fehlt;
    }
    return Melden(sonabel::Zusammenfassen(ordner, TracksImOrdner(ordner)));
}

int Pausenschnitt(Argumente a) {
    const fs::path datei = Pfad(a[0]);
    // Both numbers are parsed first; the threshold is then checked before the length, so its
    // message wins when both are wrong.
    auto schwelle = Gelesen<int>(a[1]);
    auto laenge = Gelesen<int>(a[2]);
    if (!schwelle || *schwelle < 500 || *schwelle > 3500) {
        return Aufruf("Die SCHWELLE muss eine Zahl von 500 bis 3500 sein.");
    }
    if (!laenge || *laenge < 1 || *laenge > 5) {
        return Aufruf("Die LAENGE muss eine Zahl von 1 bis 5 sein.");
    }
    // The pauses are searched first; only a finished search writes the parts, into the file's own
    // folder.
    auto befund = PausenSuchen(datei, {*schwelle, *laenge});
    if (befund.ergebnis.status != Status::Fertig) {
        return Melden(befund.ergebnis);
    }
    return Melden(PausenschnittSchreiben(datei, OrdnerVon(datei), befund));
}

int Kanaltausch(Argumente a) {
    const fs::path datei = Pfad(a[0]);
    return Melden(sonabel::Kanaltausch(datei, OrdnerVon(datei)));
}

int Balance(Argumente a) {
    // Only these exact lowercase words are accepted.
    if (a[1] != "links" && a[1] != "rechts") {
        return Aufruf("Der Kanal muss links oder rechts sein.");
    }
    // Balance allows up to 300 percent, where level allows only 200.
    auto prozent = Prozent(a[2], 300);
    if (!prozent) {
        return Aufruf("PROZENT muss 10, 20, ... oder 300 sein.");
    }
    return Melden(BalanceAendern(Pfad(a[0]), a[1] == "links" ? Kanal::Links : Kanal::Rechts,
                                 ProzentFaktor(*prozent)));
}

} // namespace sonabel::cli
