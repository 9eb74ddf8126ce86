// Loudness: measuring a track and bringing a track or a folder's tracks to a target loudness.
#include "lautheit/lautheit.h"
#include "cli/handler.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace sonabel::cli {

namespace fs = std::filesystem;

namespace {

// A level for scripts: one decimal with a point, "-inf" for nothing measurable.
std::string Zahl(double wert) {
    // NaN and both infinities all print as "-inf", so a script parsing the output meets one token
    // for an unmeasurable level instead of the printf spellings of nan or inf.
    if (!std::isfinite(wert)) {
        return "-inf";
    }
    char text[32];
    // One decimal, rounded: -23.04 prints as "-23.0" and -0.96 as "-1.0".
    std::snprintf(text, sizeof text, "%.1f", wert);
    return text;
}

} // namespace

int Lautheit(Argumente a) {
    const fs::path pfad{std::string(a[0])};
    std::error_code fehler;
    // A folder is refused as a wrong call rather than measured. The error code keeps is_directory
    // from throwing, and a path that cannot be examined counts as no folder, so LautheitMessen
    // reports that failure itself.
    if (fs::is_directory(pfad, fehler)) {
        return Aufruf(std::string(a[0]) + " ist ein Ordner; lautheit misst eine Datei.");
    }
    const auto befund = LautheitMessen(pfad);
    // On any status but Fertig only the measurement's own message is reported, and no value line
    // is printed.
    if (befund.ergebnis.status != Status::Fertig) {
        return Melden(befund.ergebnis);
    }
    const auto& w = befund.werte;
    // Five fixed labels, each followed by its value, in the exact form the tests compare byte for
    // byte.
    std::printf("Lautheit: %s LUFS\nLautheitsbereich: %s LU\nHöchste Spitze: %s dBFS\n"
                "Echte Spitze: %s dBTP\nÜbersteuerte Stellen: %lld\n",
                Zahl(w.integriert).c_str(), Zahl(w.bereich).c_str(), Zahl(w.spitze).c_str(),
                Zahl(w.echteSpitze).c_str(), static_cast<long long>(w.uebersteuert));
    return Erfolg;
}

int Angleichen(Argumente a) {
    // The target is checked before the ceiling, so when both are wrong only the target's message
    // is given.
    const auto ziel = Gelesen<double>(a[1]);
    if (!ziel || *ziel < KleinstesZiel || *ziel > GroesstesZiel) {
        return Aufruf("ZIEL_LUFS muss eine Zahl von -70 bis -5 sein, etwa -16.");
    }
    // With no third argument the ceiling is StandardObergrenze; a given one replaces it and must
    // pass its own range check.
    auto obergrenze = std::optional<double>(StandardObergrenze);
    if (a.size() > 2) {
        obergrenze = Gelesen<double>(a[2]);
        if (!obergrenze || *obergrenze < KleinsteObergrenze || *obergrenze > GroessteObergrenze) {
            return Aufruf("OBERGRENZE_DBTP muss eine Zahl von -9 bis 0 sein, etwa -1.");
        }
    }
    const fs::path pfad{std::string(a[0])};
    std::error_code fehler;
    // A folder goes to OrdnerAngleichen for all its tracks; anything else, a missing path
    // included, goes to LautheitAngleichen, which reports its own errors.
    if (fs::is_directory(pfad, fehler)) {
        return Melden(OrdnerAngleichen(pfad, *ziel, *obergrenze));
    }
    return Melden(LautheitAngleichen(pfad, *ziel, *obergrenze));
}

} // namespace sonabel::cli
