/*
 * Finds the folders the program uses: the executable's own folder (read from /proc/self/exe),
 * shipped data files searched in up to three places, the configuration folder made on demand, and
 * a private runtime folder checked before use. Every folder result ends in '/', so callers append
 * file names directly. Environment values that are empty or do not start with '/' fall back to
 * fixed places.
 */
#include "core/pfade.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace sonabel {

namespace fs = std::filesystem;

namespace {

std::string MitSchraegstrich(std::string ordner) {
    // An empty string becomes "/", and "/home/a" becomes "/home/a/"; a string already ending in
    // '/' is returned unchanged.
    if (ordner.empty() || ordner.back() != '/') {
        ordner += '/';
    }
    return ordner;
}

std::string Umgebung(const char* name) {
    const char* wert = std::getenv(name);
    return wert ? std::string(wert) : std::string();
}

} // namespace

std::string Programmordner() {
    std::error_code fehler;
    fs::path exe = fs::read_symlink("/proc/self/exe", fehler);
    // Without a readable link the folder is "./", which is relative to the current working folder.
    if (fehler) {
        return "./";
    }
    return MitSchraegstrich(exe.parent_path().string());
}

std::string Datendatei(const std::string& name) {
    std::string hier = Programmordner() + name;
    std::error_code fehler;
    if (fs::exists(hier, fehler)) {
        return hier;
    }
#ifdef SONABEL_DATENORDNER_RELATIV
    // The installed layout seen from the program's own folder (bin/../share/sonabel/): found
    // also when the installed tree was moved or unpacked somewhere else.
    std::string daneben = Programmordner() + SONABEL_DATENORDNER_RELATIV + name;
    if (fs::exists(daneben, fehler)) {
        return daneben;
    }
#endif
#ifdef SONABEL_DATENORDNER
    std::string installiert = std::string(SONABEL_DATENORDNER) + name;
    if (fs::exists(installiert, fehler)) {
        return installiert;
    }
#endif
    // The first candidate is returned even though it does not exist.
    return hier;
}

std::string Hilfsprogramm(const std::string& name) {
    return Programmordner() + name;
}

std::string Heimordner() {
    std::string heim = Umgebung("HOME");
    return MitSchraegstrich(heim.empty() ? "/" : heim);
}

std::string Konfigurationsordner() {
    std::string basis = Umgebung("XDG_CONFIG_HOME");
    // A relative value such as "cfg" is ignored and ~/.config is used.
    if (basis.empty() || basis.front() != '/') {
        basis = Heimordner() + ".config";
    }
    std::string ordner = MitSchraegstrich(MitSchraegstrich(basis) + "sonabel");
    std::error_code fehler;
    // A failure to create the folder is ignored; the path is returned anyway.
    fs::create_directories(ordner, fehler);
    return ordner;
}

std::optional<std::string> Laufzeitordner(std::string* fehler) {
    std::string basis = Umgebung("XDG_RUNTIME_DIR");
    std::string ordner = (!basis.empty() && basis.front() == '/')
                             ? MitSchraegstrich(basis) + "sonabel"
                             : "/tmp/sonabel-" + std::to_string(::getuid());
    ::mkdir(ordner.c_str(), 0700);
    // The result of mkdir is not checked, because the folder may already exist. lstat does not
    // follow a link, so a link in that place is refused rather than followed.
    struct stat info {};
    if (::lstat(ordner.c_str(), &info) != 0 || S_ISLNK(info.st_mode) || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::getuid()) {
        if (fehler) {
            *fehler = "Der Arbeitsordner " + ordner +
                      " ist kein eigener Ordner des Benutzers und wird nicht benutzt.";
        }
        return std::nullopt;
    }
    // Read, write or execute bits for group or others are cleared so that only the owner keeps
    // access.
    if ((info.st_mode & 0077) != 0) {
        ::chmod(ordner.c_str(), 0700);
    }
    return MitSchraegstrich(ordner);
}

} // namespace sonabel
