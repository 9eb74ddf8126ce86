/*
 * Carries out the file side of copying and renaming tracks: a typed target is resolved to a full
 * path, a copy is written through a temporary replacement that takes effect only on success, and a
 * rename refuses to overwrite and is noted in the folder's history around the move.
 */
#include "shell/dateiaktionen.h"

#include "core/dateien.h"
#include "core/verlauf.h"
#include "shell/start.h"
#include "wav/wav.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>

namespace sonabel {

namespace fs = std::filesystem;

std::string KopierzielAufloesen(const std::string& antwort, const std::string& aufnahmeordner,
                                const std::string& quelle) {
    std::string ziel = antwort;
    if (ziel == "~" || ziel.starts_with("~/")) {
        ziel = OrdnerAufbereiten("~/") + (ziel.size() > 2 ? ziel.substr(2) : std::string());
    } else if (!ziel.starts_with("/")) {
        ziel = aufnahmeordner + ziel;
    }
    std::error_code fehler;
    // With aufnahmeordner "/r/", the answer "Archiv" becomes "/r/Archiv"; if that is an existing
    // folder it gets a slash, and a source "/q/Track001.wav" ends as "/r/Archiv/Track001.wav".
    if (!ziel.ends_with("/") && fs::is_directory(ziel, fehler)) {
        ziel += '/';
    }
    if (ziel.ends_with("/")) {
        ziel += fs::path(quelle).filename().string();
    }
    return ziel;
}

bool DateiKopieren(const std::string& quelle, const std::string& ziel) {
    std::error_code fehler;
    // equivalent reports false with an error when the target does not exist yet, so only a true
    // match of an existing file stops the copy.
    if (!fs::is_regular_file(quelle, fehler) || fs::equivalent(quelle, ziel, fehler)) {
        return false;
    }
    SichereErsetzung ersetzung(ziel);
    BinaerDatei ein(quelle, BinaerDatei::Modus::Lesen);
    BinaerDatei aus(ersetzung);
    if (!ersetzung.Bereit() || !ein.Offen() || !aus.Kopieren(ein, 1, 1, ein.Laenge())) {
        return false;
    }
    // A new copy gets the original's permissions; an existing target keeps its own.
    fs::permissions(ersetzung.TemporaererPfad(), fs::status(quelle, fehler).permissions(), fehler);
    aus.Schliessen();
    return ersetzung.Uebernehmen();
}

namespace {

Umbenennung Umbenennen(const std::string& alt, const std::string& neu) {
    if (::renameat2(AT_FDCWD, alt.c_str(), AT_FDCWD, neu.c_str(), RENAME_NOREPLACE) == 0) {
        return Umbenennung::Erledigt;
    }
    if (errno == EEXIST) {
        return Umbenennung::ZielVorhanden;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return Umbenennung::Fehler;
    }
    // File systems without the no-replace rename: check first, then rename.
    std::error_code fehler;
    // symlink_status makes a dangling link at the target count as present, so it is not replaced.
    if (fs::exists(fs::symlink_status(neu, fehler))) {
        return Umbenennung::ZielVorhanden;
    }
    fs::rename(alt, neu, fehler);
    return fehler ? Umbenennung::Fehler : Umbenennung::Erledigt;
}

} // namespace

Umbenennung UmbenennenOhneErsetzen(const std::string& alt, const std::string& neu) {
    // A step of the folder's history, on the disk before the rename; it keeps only what
    // happened.
    UmbenennungVermerken(alt, neu);
    const Umbenennung ergebnis = Umbenennen(alt, neu);
    VerlaufAbschliessen(fs::path(alt).parent_path());
    return ergebnis;
}

} // namespace sonabel
