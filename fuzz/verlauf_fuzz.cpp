// The undo history on any hidden folder someone could hand the user: a journal of any text, and
// links, FIFOs, huge sparse files and folders planted where the history's own files belong.
// Whatever it holds, reading it, undoing, redoing, settling, clearing and the next change write,
// rename or delete nothing outside the track folder and the user's own Trash, and nothing hangs
// (a hang stops the run by libFuzzer's timeout).
//
// Input: the journal text, then optionally a line "--" and one planting per line:
//   fifo NAME | link NAME TARGET | gross NAME | ordner NAME | version NAME
// NAME is a name in the history folder; TARGET any path. In both texts @INO@ stands for the
// inode of Track001.wav, @VERSION@ for that of a planted version, @AUSSEN@ for a folder outside
// the track folder, @KORB@ for the user's Trash's files folder.
#include "core/dateien.h"
#include "core/verlauf.h"
#include "fuzz/pruefen.h"

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Sandkasten {
    fs::path wurzel;
    fs::path ordner;
    fs::path aussen;
    fs::path korb;
};

const Sandkasten& Kasten() {
    static const Sandkasten kasten = [] {
        std::string muster = (fs::temp_directory_path() / "sonabel-fuzz-XXXXXX").string();
        if (!::mkdtemp(muster.data())) {
            std::abort();
        }
        Sandkasten k;
        k.wurzel = muster;
        k.ordner = k.wurzel / "spuren";
        k.aussen = k.wurzel / "aussen";
        k.korb = k.wurzel / "daten" / "Trash" / "files";
        fs::create_directories(k.aussen / "sub");
        fs::create_directories(k.korb);
        fs::create_directories(k.wurzel / "daten" / "Trash" / "info");
        for (const char* name : {"brief.txt", ".versteckt", "Track001.wav", "sub/tief.txt"}) {
            std::ofstream(k.aussen / name) << name;
        }
        std::ofstream(k.korb / "alt.wav") << "im Korb";
        ::setenv("XDG_DATA_HOME", (k.wurzel / "daten").c_str(), 1);
        return k;
    }();
    return kasten;
}

// Every name below a folder with what it is: kind, size, inode and modification time.
std::map<std::string, std::string> Bestand(const fs::path& ordner) {
    std::map<std::string, std::string> bestand;
    std::error_code fehler;
    for (auto it = fs::recursive_directory_iterator(ordner, fehler);
         !fehler && it != fs::recursive_directory_iterator(); it.increment(fehler)) {
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) == 0) {
            std::ostringstream text;
            text << (st.st_mode & S_IFMT) << ' ' << st.st_size << ' ' << st.st_ino << ' '
                 << st.st_mtim.tv_sec << '.' << st.st_mtim.tv_nsec;
            bestand[it->path().string()] = text.str();
        }
    }
    return bestand;
}

void WavSchreiben(const fs::path& pfad, char wert) {
    std::string daten(4000, wert);
    std::string kopf = "RIFF";
    auto le = [&](std::uint32_t zahl, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            kopf += static_cast<char>((zahl >> (8 * i)) & 0xff);
        }
    };
    le(36 + 4000, 4);
    kopf += "WAVEfmt ";
    le(16, 4);
    le(1, 2);
    le(2, 2);
    le(44100, 4);
    le(44100 * 4, 4);
    le(4, 2);
    le(16, 2);
    kopf += "data";
    le(4000, 4);
    std::ofstream(pfad, std::ios::binary) << kopf << daten;
}

std::string Ersetzt(std::string text, const std::map<std::string, std::string>& werte) {
    for (const auto& [platz, wert] : werte) {
        for (auto stelle = text.find(platz); stelle != std::string::npos;
             stelle = text.find(platz, stelle + wert.size())) {
            text.replace(stelle, platz.size(), wert);
        }
    }
    return text;
}

bool EinfacherName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.size() < 200;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    using namespace sonabel;
    const Sandkasten& k = Kasten();
    std::error_code fehler;
    fs::remove_all(k.ordner, fehler);
    fs::create_directories(k.ordner / VerlaufOrdnername);
    ::chmod((k.ordner / VerlaufOrdnername).c_str(), 0700);
    WavSchreiben(k.ordner / "Track001.wav", 1);
    WavSchreiben(k.ordner / "Track002.wav", 2);
    const fs::path version = k.ordner / VerlaufOrdnername / "00000001-0.vor";
    WavSchreiben(version, 3);
    struct stat st {};
    ::lstat((k.ordner / "Track001.wav").c_str(), &st);
    const std::string ino = std::to_string(st.st_ino);
    ::lstat(version.c_str(), &st);
    const std::map<std::string, std::string> werte = {{"@INO@", ino},
                                                      {"@VERSION@", std::to_string(st.st_ino)},
                                                      {"@AUSSEN@", k.aussen.string()},
                                                      {"@KORB@", k.korb.string()}};

    std::string eingabe(reinterpret_cast<const char*>(daten), groesse);
    std::string pflanzen;
    if (const auto trenner = eingabe.find("\n--\n"); trenner != std::string::npos) {
        pflanzen = eingabe.substr(trenner + 4);
        eingabe.resize(trenner + 1);
    }
    std::ofstream(k.ordner / VerlaufOrdnername / "00000001.schritt", std::ios::binary)
        << Ersetzt(eingabe, werte);
    std::istringstream zeilen(Ersetzt(pflanzen, werte));
    for (std::string zeile; std::getline(zeilen, zeile);) {
        std::istringstream woerter(zeile);
        std::string art, name, ziel;
        woerter >> art >> name >> ziel;
        if (!EinfacherName(name)) {
            continue;
        }
        const fs::path pfad = k.ordner / VerlaufOrdnername / name;
        fs::remove(pfad, fehler);
        if (art == "fifo") {
            ::mkfifo(pfad.c_str(), 0600);
        } else if (art == "link") {
            fs::create_symlink(ziel, pfad, fehler);
        } else if (art == "gross") {
            WavSchreiben(pfad, 4);
            [[maybe_unused]] int r = ::truncate(pfad.c_str(), std::int64_t{1} << 40);
        } else if (art == "ordner") {
            fs::create_directory(pfad, fehler);
        } else if (art == "version") {
            fs::create_hard_link(k.ordner / "Track001.wav", pfad, fehler);
        }
    }

    const auto aussenVorher = Bestand(k.aussen);
    const auto wurzelVorher = Bestand(k.wurzel / "daten");

    VerlaufLesen(k.ordner);
    AmOrtAufloesen(k.ordner);
    Rueckgaengig(k.ordner, "Track001.wav");
    Rueckgaengig(k.ordner);
    Wiederholen(k.ordner);
    Wiederholen(k.ordner, "Track002.wav");
    {
        // The next change of a track.
        Schritt schritt(k.ordner, "Fuzz");
        SichereErsetzung ersetzung(k.ordner / "Track002.wav");
        if (ersetzung.Bereit()) {
            [[maybe_unused]] ssize_t n = ::write(ersetzung.Deskriptor(), "RIFF", 4);
            ersetzung.Uebernehmen();
        }
    }
    Rueckgaengig(k.ordner);
    VerlaufAufraeumen(k.ordner);
    VerlaufUmfang(k.ordner);
    VerlaufAbwarten();
    HintergrundSchliessenAbwarten();

    FUZZ_PRUEFEN(Bestand(k.aussen) == aussenVorher);
    // In the Trash's folder only the Trash's own entries may change: nothing else appears there.
    for (const auto& [pfad, was] : Bestand(k.wurzel / "daten")) {
        FUZZ_PRUEFEN(wurzelVorher.contains(pfad) ||
                     pfad.find("/Trash/files/") != std::string::npos ||
                     pfad.find("/Trash/info/") != std::string::npos);
    }
    // Nothing beside the three folders of the sandbox.
    std::size_t eintraege = 0;
    for (const auto& eintrag : fs::directory_iterator(k.wurzel)) {
        (void)eintrag;
        ++eintraege;
    }
    FUZZ_PRUEFEN(eintraege == 3);
    return 0;
}
