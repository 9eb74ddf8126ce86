#include "core/verlauf.h"

#include "core/bereichkopie.h"
#include "core/dateien.h"

#include <QFile>
#include <QStandardPaths>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <signal.h>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>

namespace sonabel {

namespace fs = std::filesystem;

namespace {

enum class Zustand { Offen, Getan, RueckLaeuft, Zurueck, VorLaeuft };

constexpr const char* ZustandWoerter[] = {"offen", "getan", "rueck-laeuft", "zurueck",
                                          "vor-laeuft"};

// The highest step number: the journal names have eight digits.
constexpr long HoechsteNummer = 99999999;
// A journal is a few lines per file; anything larger is not one of ours.
constexpr std::int64_t JournalHoechstens = std::int64_t{1} << 20;
constexpr std::size_t EintraegeHoechstens = 100000;

// What a file was when the history last saw it in one of the two states of a step: a name may
// keep its inode through another program's write, and a new file may get a freed inode, so the
// inode alone does not tell that the file is the same. Times in nanoseconds.
struct Kennung {
    bool bekannt = false;
    ino_t knoten = 0;
    std::int64_t groesse = 0;
    std::int64_t geaendert = 0; // mtime
    std::int64_t status = 0;    // ctime
};

Kennung KennungVon(const struct stat& st) {
    return {true, st.st_ino, static_cast<std::int64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
            static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

bool Gleich(const Kennung& a, const Kennung& b) {
    return a.knoten == b.knoten && a.groesse == b.groesse && a.geaendert == b.geaendert &&
           a.status == b.status;
}

// One file of a step. An inode number of 0 means the file does not exist in that state; the
// versions are hard links (or copies where the file system has none), so a kept version has
// the inode recorded for its state.
struct Eintrag {
    int index = 0;
    std::string name;
    ino_t vor = 0;
    ino_t nach = 0;
    bool papierkorb = false;    // the step moved the file to the Trash
    std::string papierkorbPfad; // where it lies there
    // A change written in place (the same inode before and after): the bytes from `position`
    // on were replaced; the versions hold those bytes only, before (.vor) and after (.nach),
    // and the file keeps `groesse` bytes.
    bool bereich = false;
    std::int64_t position = 0;
    std::int64_t groesse = 0;
    Kennung kvor;  // the file as an undo of the step left it
    Kennung knach; // the file as the step (or its redo) left it
};

struct Journal {
    long nummer = 0;
    Zustand zustand = Zustand::Offen;
    long pid = 0;
    long long start = 0;    // the process's start time, so that a reused pid is not taken for it
    long long folge = 0;    // order of undoing, for redo
    bool jeDatei = false;   // each file on its own (the operations over a whole folder)
    bool blockiert = false; // its files changed since: undo passes it and its files by
    std::string beschreibung;
    std::vector<Eintrag> eintraege;
};

// A step of this process not yet finished, per folder.
struct Offen {
    int tiefe = 0; // open scopes; 0 for a step of a single change
    bool angelegt = false;
    bool jeDatei = false;
    Journal journal;
};

std::recursive_mutex& Mutex() {
    static auto* mutex = new std::recursive_mutex;
    return *mutex;
}

std::map<std::string, Offen>& OffeneSchritte() {
    static auto* offen = new std::map<std::string, Offen>;
    return *offen;
}

// Folders whose changes the user chose to make without a way back, with their count of scopes.
std::map<std::string, int>& Ungesichert() {
    static auto* ordner = new std::map<std::string, int>;
    return *ordner;
}

// Why the last change on this thread could not be kept for undo.
thread_local std::string letzterGrund;

void (*testhaken)(const char*) = nullptr;

void Haken(const char* stelle) {
    if (testhaken) {
        testhaken(stelle);
    }
}

std::string Schluessel(const fs::path& ordner) {
    std::error_code fehler;
    fs::path pfad = ordner.empty() ? fs::current_path(fehler) : ordner;
    fs::path kanonisch = fs::weakly_canonical(pfad, fehler);
    return (fehler ? fs::absolute(pfad, fehler) : kanonisch).string();
}

fs::path Lager(const std::string& ordner) {
    return fs::path(ordner) / VerlaufOrdnername;
}

// A name the history may act on: one file of the track folder, no path.
bool EinfacherName(std::string_view name) {
    return !name.empty() && name.size() <= 255 && name != "." && name != ".." &&
           name != VerlaufOrdnername && name.find('/') == std::string_view::npos &&
           name.find('\n') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

enum class Lagerart { Fehlt, Eigen, Fremd };

// The history is used only when it is a real folder (no link) of the user's own that nobody
// else may write: a folder from a stick, an archive or a shared place may hold anything.
Lagerart LagerPruefen(const std::string& ordner) {
    struct stat st {};
    if (::lstat(Lager(ordner).c_str(), &st) != 0) {
        return errno == ENOENT ? Lagerart::Fehlt : Lagerart::Fremd;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH))) {
        return Lagerart::Fremd;
    }
    return Lagerart::Eigen;
}

std::string FremdGrund(const std::string& ordner) {
    return "Der Verlauf " + Lager(ordner).string() +
           " ist kein eigener Ordner dieses Benutzers oder darf auch von anderen beschrieben "
           "werden; er wird nicht benutzt.";
}

// The inode of a name, 0 when there is none.
ino_t Knoten(const fs::path& pfad) {
    struct stat st {};
    return ::lstat(pfad.c_str(), &st) == 0 ? st.st_ino : 0;
}

std::string Nummerntext(long nummer) {
    char text[24];
    std::snprintf(text, sizeof text, "%08ld", nummer);
    return text;
}

fs::path Schrittdatei(const std::string& ordner, long nummer) {
    return Lager(ordner) / (Nummerntext(nummer) + ".schritt");
}

fs::path Version(const std::string& ordner, long nummer, int index, bool nachher) {
    return Lager(ordner) /
           (Nummerntext(nummer) + "-" + std::to_string(index) + (nachher ? ".nach" : ".vor"));
}

fs::path Marke(const std::string& ordner, long nummer) {
    return Lager(ordner) / (Nummerntext(nummer) + ".anort");
}

// The names the history makes in its folder; nothing else there is ever touched.
struct Lagername {
    enum Art { Fremd, Schritt, SchrittNeu, Version, Marke, Sperre } art = Fremd;
    long nummer = 0;
};

Lagername NameLesen(std::string_view name) {
    if (name == "sperre" || name == "sperre.probe") {
        return {Lagername::Sperre, 0};
    }
    if (name.size() < 9 ||
        !std::all_of(name.begin(), name.begin() + 8, [](char c) { return c >= '0' && c <= '9'; })) {
        return {};
    }
    long nummer = 0;
    std::from_chars(name.data(), name.data() + 8, nummer);
    if (nummer <= 0) {
        return {};
    }
    const std::string_view rest = name.substr(8);
    if (rest == ".schritt") {
        return {Lagername::Schritt, nummer};
    }
    if (rest == ".schritt.neu") {
        return {Lagername::SchrittNeu, nummer};
    }
    if (rest == ".anort") {
        return {Lagername::Marke, nummer};
    }
    if (rest.size() > 1 && rest[0] == '-') {
        const std::string_view art = rest.ends_with(".vor")    ? ".vor"
                                     : rest.ends_with(".nach") ? ".nach"
                                                               : "";
        const std::string_view ziffern = rest.substr(1, rest.size() - 1 - art.size());
        if (!art.empty() && !ziffern.empty() && ziffern.size() <= 6 &&
            std::all_of(ziffern.begin(), ziffern.end(),
                        [](char c) { return c >= '0' && c <= '9'; })) {
            return {Lagername::Version, nummer};
        }
    }
    return {};
}

// The names in the history's folder with what they are.
std::vector<std::pair<std::string, Lagername>> LagerInhalt(const std::string& ordner) {
    std::vector<std::pair<std::string, Lagername>> inhalt;
    DIR* lager = ::opendir(Lager(ordner).c_str());
    if (!lager) {
        return inhalt;
    }
    while (dirent* eintrag = ::readdir(lager)) {
        const std::string name = eintrag->d_name;
        const Lagername art = NameLesen(name);
        if (art.art != Lagername::Fremd) {
            inhalt.emplace_back(name, art);
        }
    }
    ::closedir(lager);
    return inhalt;
}

// Opens a file of the history or the track folder without following a link and without
// waiting on a FIFO; -1 unless it is a regular file.
int RegulaerOeffnen(const fs::path& pfad, int art, struct stat* st = nullptr) {
    const int fd = ::open(pfad.c_str(), art | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    struct stat eigen {};
    struct stat& s = st ? *st : eigen;
    if (fd >= 0 && (::fstat(fd, &s) != 0 || !S_ISREG(s.st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

long long Startzeit(long pid) {
    // Field 22 of /proc/PID/stat, after the command name in parentheses.
    const int fd = RegulaerOeffnen("/proc/" + std::to_string(pid) + "/stat", O_RDONLY);
    if (fd < 0) {
        return 0;
    }
    char puffer[1024];
    const ssize_t gelesen = ::read(fd, puffer, sizeof puffer - 1);
    ::close(fd);
    if (gelesen <= 0) {
        return 0;
    }
    const std::string_view text(puffer, static_cast<std::size_t>(gelesen));
    const auto klammer = text.rfind(')');
    if (klammer == std::string_view::npos) {
        return 0;
    }
    std::istringstream felder(std::string(text.substr(klammer + 2)));
    std::string feld;
    for (int nummer = 3; nummer <= 22 && felder >> feld; ++nummer) {
        if (nummer == 22) {
            return std::atoll(feld.c_str());
        }
    }
    return 0;
}

bool ProzessLaeuft(long pid, long long start) {
    if (pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)) {
        return false;
    }
    return start == 0 || Startzeit(pid) == start;
}

// The folder's lock on its history, held while the journal is read or changed; other
// processes wait for it (never long: no operation runs inside it). Not held when the history
// is not the user's own, or when it does not exist and `anlegen` is false.
class Lagersperre {
  public:
    explicit Lagersperre(const std::string& ordner, bool anlegen = true) : sperre_(Mutex()) {
        if (tiefe_++ > 0) {
            gehalten_ = true;
            return;
        }
        Lagerart art = LagerPruefen(ordner);
        if (art == Lagerart::Fehlt && anlegen) {
            ::mkdir(Lager(ordner).c_str(), 0700);
            art = LagerPruefen(ordner);
        }
        if (art != Lagerart::Eigen) {
            return;
        }
        struct stat st {};
        fd_ = RegulaerOeffnen(Lager(ordner) / "sperre", O_RDWR | O_CREAT, &st);
        if (fd_ >= 0 && st.st_uid != ::geteuid()) {
            ::close(fd_);
            fd_ = -1;
        }
        if (fd_ >= 0) {
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
            gehalten_ = true;
        }
    }
    ~Lagersperre() {
        if (--tiefe_ == 0 && fd_ >= 0) {
            ::close(fd_);
        }
    }
    bool Gehalten() const { return gehalten_; }
    Lagersperre(const Lagersperre&) = delete;
    Lagersperre& operator=(const Lagersperre&) = delete;

  private:
    std::lock_guard<std::recursive_mutex> sperre_;
    int fd_ = -1;
    bool gehalten_ = false;
    static thread_local int tiefe_;
};

thread_local int Lagersperre::tiefe_ = 0;

void KennungSchreiben(std::ostringstream& text, int index, char seite, const Kennung& k) {
    if (k.bekannt) {
        text << "k " << index << ' ' << seite << ' ' << k.knoten << ' ' << k.groesse << ' '
             << k.geaendert << ' ' << k.status << '\n';
    }
}

bool Schreiben(const std::string& ordner, const Journal& j) {
    std::ostringstream text;
    text << "sonabel-verlauf 1\n"
         << "zustand " << ZustandWoerter[static_cast<int>(j.zustand)] << '\n'
         << "pid " << j.pid << '\n'
         << "start " << j.start << '\n'
         << "folge " << j.folge << '\n';
    if (j.jeDatei) {
        text << "je-datei 1\n";
    }
    if (j.blockiert) {
        text << "blockiert 1\n";
    }
    text << "beschreibung " << j.beschreibung << '\n';
    for (const auto& e : j.eintraege) {
        if (e.bereich) {
            text << "b " << e.index << ' ' << e.vor << ' ' << e.position << ' ' << e.groesse << ' '
                 << e.name << '\n';
        } else {
            text << "e " << e.index << ' ' << e.vor << ' ' << e.nach << ' '
                 << (e.papierkorb ? 1 : 0) << ' ' << e.name << '\n';
            if (!e.papierkorbPfad.empty()) {
                text << "t " << e.index << ' ' << e.papierkorbPfad << '\n';
            }
        }
        KennungSchreiben(text, e.index, 'v', e.kvor);
        KennungSchreiben(text, e.index, 'n', e.knach);
    }
    const std::string inhalt = text.str();
    const fs::path ziel = Schrittdatei(ordner, j.nummer);
    const fs::path neu = ziel.string() + ".neu";
    ::unlink(neu.c_str());
    int fd = ::open(neu.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return false;
    }
    bool gut = GanzSchreiben(fd, 0, inhalt.data(), inhalt.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!gut || ::rename(neu.c_str(), ziel.c_str()) != 0) {
        ::unlink(neu.c_str());
        return false;
    }
    return OrdnerAbgleichen(Lager(ordner));
}

// Reads the text of a small regular file; nullopt for anything else or anything larger.
std::optional<std::string> KleineDateiLesen(const fs::path& pfad, std::int64_t hoechstens) {
    struct stat st {};
    const int fd = RegulaerOeffnen(pfad, O_RDONLY, &st);
    if (fd < 0) {
        return std::nullopt;
    }
    std::optional<std::string> inhalt;
    if (st.st_size <= hoechstens) {
        std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
        if (GanzLesen(fd, 0, bytes.data(), bytes.size())) {
            inhalt = std::move(bytes);
        }
    }
    ::close(fd);
    return inhalt;
}

// Splits off the next word of `rest` (up to a blank).
std::string_view Wort(std::string_view& rest) {
    const auto leer = rest.find(' ');
    const std::string_view wort = rest.substr(0, leer);
    rest = leer == std::string_view::npos ? std::string_view{} : rest.substr(leer + 1);
    return wort;
}

// A whole number in [min, max], nothing else in the word.
template <class T> bool Zahl(std::string_view wort, T& wert, T min, T max) {
    T gelesen{};
    const auto [ende, fehler] = std::from_chars(wort.data(), wort.data() + wort.size(), gelesen);
    if (fehler != std::errc{} || ende != wort.data() + wort.size() || wort.empty() ||
        gelesen < min || gelesen > max) {
        return false;
    }
    wert = gelesen;
    return true;
}

constexpr std::int64_t GroessteDatei = std::int64_t{1} << 50;
constexpr long long GroessteZeit = 1LL << 62;

std::optional<Journal> JournalAusText(std::string_view text, long nummer) {
    Journal j;
    j.nummer = nummer;
    bool kopf = false;
    bool zustand = false;
    while (!text.empty()) {
        const auto ende = text.find('\n');
        if (ende == std::string_view::npos) {
            return std::nullopt; // cut off
        }
        std::string_view rest = text.substr(0, ende);
        text.remove_prefix(ende + 1);
        if (!kopf) {
            if (rest != "sonabel-verlauf 1") {
                return std::nullopt;
            }
            kopf = true;
            continue;
        }
        const std::string_view wort = Wort(rest);
        if (wort == "zustand") {
            auto it = std::find(std::begin(ZustandWoerter), std::end(ZustandWoerter), rest);
            if (it == std::end(ZustandWoerter)) {
                return std::nullopt;
            }
            j.zustand = static_cast<Zustand>(it - std::begin(ZustandWoerter));
            zustand = true;
        } else if (wort == "pid") {
            if (!Zahl(rest, j.pid, 0L, 4194304L)) {
                return std::nullopt;
            }
        } else if (wort == "start") {
            if (!Zahl(rest, j.start, 0LL, GroessteZeit)) {
                return std::nullopt;
            }
        } else if (wort == "folge") {
            if (!Zahl(rest, j.folge, 0LL, 1000000000000LL)) {
                return std::nullopt;
            }
        } else if (wort == "je-datei") {
            j.jeDatei = rest == "1";
        } else if (wort == "blockiert") {
            j.blockiert = rest == "1";
        } else if (wort == "beschreibung") {
            if (rest.size() > 4096) {
                return std::nullopt;
            }
            j.beschreibung = std::string(rest);
        } else if (wort == "e" || wort == "b") {
            Eintrag e;
            e.bereich = wort == "b";
            int papierkorb = 0;
            bool gut = Zahl(Wort(rest), e.index, 0, static_cast<int>(EintraegeHoechstens)) &&
                       Zahl(Wort(rest), e.vor, ino_t{0}, ~ino_t{0});
            if (e.bereich) {
                gut = gut && Zahl(Wort(rest), e.position, std::int64_t{0}, GroessteDatei) &&
                      Zahl(Wort(rest), e.groesse, std::int64_t{1}, GroessteDatei) &&
                      e.position < e.groesse && e.vor != 0;
                e.nach = e.vor;
            } else {
                gut = gut && Zahl(Wort(rest), e.nach, ino_t{0}, ~ino_t{0}) &&
                      Zahl(Wort(rest), papierkorb, 0, 1) && (e.vor != 0 || e.nach != 0);
            }
            e.papierkorb = papierkorb != 0;
            e.name = std::string(rest);
            const bool doppelt = std::any_of(j.eintraege.begin(), j.eintraege.end(),
                                             [&](const Eintrag& f) { return f.index == e.index; });
            if (!gut || doppelt || !EinfacherName(e.name) ||
                j.eintraege.size() >= EintraegeHoechstens) {
                return std::nullopt;
            }
            j.eintraege.push_back(e);
        } else if (wort == "t" || wort == "k") {
            int index = 0;
            if (!Zahl(Wort(rest), index, 0, static_cast<int>(EintraegeHoechstens))) {
                return std::nullopt;
            }
            auto it = std::find_if(j.eintraege.begin(), j.eintraege.end(),
                                   [&](const Eintrag& e) { return e.index == index; });
            if (it == j.eintraege.end()) {
                return std::nullopt;
            }
            if (wort == "t") {
                it->papierkorbPfad = std::string(rest);
                continue;
            }
            const std::string_view seite = Wort(rest);
            Kennung k;
            k.bekannt = true;
            if ((seite != "v" && seite != "n") ||
                !Zahl(Wort(rest), k.knoten, ino_t{1}, ~ino_t{0}) ||
                !Zahl(Wort(rest), k.groesse, std::int64_t{0}, GroessteDatei) ||
                !Zahl(Wort(rest), k.geaendert, std::int64_t{-GroessteZeit},
                      std::int64_t{GroessteZeit}) ||
                !Zahl(rest, k.status, std::int64_t{-GroessteZeit}, std::int64_t{GroessteZeit})) {
                return std::nullopt;
            }
            (seite == "v" ? it->kvor : it->knach) = k;
        } else {
            return std::nullopt;
        }
    }
    if (!kopf || !zustand) {
        return std::nullopt;
    }
    return j;
}

std::optional<Journal> Lesen(const std::string& ordner, long nummer) {
    const auto text = KleineDateiLesen(Schrittdatei(ordner, nummer), JournalHoechstens);
    if (!text) {
        return std::nullopt;
    }
    return JournalAusText(*text, nummer);
}

// The numbers of the steps kept, oldest first.
std::vector<long> Nummern(const std::string& ordner) {
    std::vector<long> nummern;
    for (const auto& [name, art] : LagerInhalt(ordner)) {
        if (art.art == Lagername::Schritt) {
            nummern.push_back(art.nummer);
        }
    }
    std::sort(nummern.begin(), nummern.end());
    return nummern;
}

void Entfernen(const std::string& ordner, const Journal& j) {
    // The journal first: versions without a journal are leftovers the next lock removes.
    ::unlink(Schrittdatei(ordner, j.nummer).c_str());
    ::unlink(Marke(ordner, j.nummer).c_str());
    // A version may be the last name of a large file: it is freed in the background, since a
    // new step drops what could be redone while the user waits for it.
    for (const auto& e : j.eintraege) {
        ImHintergrundEntfernen(Version(ordner, j.nummer, e.index, false));
        ImHintergrundEntfernen(Version(ordner, j.nummer, e.index, true));
    }
}

std::optional<std::string> BytesLesen(int fd, std::int64_t position, std::int64_t anzahl) {
    std::string bytes(static_cast<std::size_t>(anzahl), '\0');
    if (!GanzLesen(fd, position, bytes.data(), bytes.size())) {
        return std::nullopt;
    }
    return bytes;
}

bool BytesSchreiben(int fd, std::int64_t position, std::string_view bytes) {
    return GanzSchreiben(fd, position, bytes.data(), bytes.size());
}

// Writes `bytes` to a new file of the history, on the disk before it returns.
bool VersionSchreiben(const fs::path& pfad, std::string_view bytes) {
    ::unlink(pfad.c_str());
    const int fd = ::open(pfad.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return false;
    }
    const bool gut = BytesSchreiben(fd, 0, bytes) && ::fsync(fd) == 0;
    ::close(fd);
    return gut;
}

// The kept bytes of a change in place: both versions as long as each other, inside the file
// and no longer than a change in place may be. Anything else is not what the step wrote.
std::optional<std::string> BereichsversionLesen(const std::string& ordner, long nummer,
                                                const Eintrag& e, bool nachher) {
    const std::int64_t hoechstens = std::min(AmOrtHoechstens, e.groesse - e.position);
    return KleineDateiLesen(Version(ordner, nummer, e.index, nachher), hoechstens);
}

// The file of a change in place, open when it is still the file the change was made to (same
// inode, same length); -1 otherwise.
int BereichOeffnen(const std::string& ordner, const Eintrag& e, int art) {
    struct stat st {};
    const int fd = RegulaerOeffnen(fs::path(ordner) / e.name, art, &st);
    if (fd >= 0 && (st.st_ino != e.vor || st.st_size != e.groesse)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

enum class Bereichsstand { Vorher, Nachher, Anders };

// Whether a change in place is in the file: its bytes are those before or after it, or neither
// (a write cut off, or the file changed since).
Bereichsstand Stand(const std::string& ordner, long nummer, const Eintrag& e) {
    const auto nach = BereichsversionLesen(ordner, nummer, e, true);
    const auto vor = BereichsversionLesen(ordner, nummer, e, false);
    if (!nach || !vor || nach->size() != vor->size() || nach->empty()) {
        return Bereichsstand::Anders;
    }
    const int fd = BereichOeffnen(ordner, e, O_RDONLY);
    if (fd < 0) {
        return Bereichsstand::Anders;
    }
    const auto jetzt = BytesLesen(fd, e.position, static_cast<std::int64_t>(nach->size()));
    ::close(fd);
    if (jetzt && *jetzt == *nach) {
        return Bereichsstand::Nachher;
    }
    return jetzt && *jetzt == *vor ? Bereichsstand::Vorher : Bereichsstand::Anders;
}

// The entry of the same file after `e` in its step (a replacement after a change in place), or
// null.
const Eintrag* Spaeter(const Journal& j, const Eintrag& e) {
    for (const auto& f : j.eintraege) {
        if (f.index > e.index && f.name == e.name) {
            return &f;
        }
    }
    return nullptr;
}

// Whether the file of `e` is in its state after the step (the change happened). A change in
// place that a replacement followed happened when that replacement kept its file as the old
// version.
bool IstNachher(const std::string& ordner, const Journal& j, const Eintrag& e) {
    if (e.bereich) {
        if (const Eintrag* f = Spaeter(j, e)) {
            return f->vor == e.vor && IstNachher(ordner, j, *f);
        }
        return Stand(ordner, j.nummer, e) == Bereichsstand::Nachher;
    }
    return Knoten(fs::path(ordner) / e.name) == e.nach;
}

// The entries in the order a step is taken back (the last change first) or done again.
std::vector<Eintrag*> InFolge(Journal& j, bool zurueck) {
    std::vector<Eintrag*> folge;
    for (auto& e : j.eintraege) {
        folge.push_back(&e);
    }
    if (zurueck) {
        std::reverse(folge.begin(), folge.end());
    }
    return folge;
}

// Sets the modification time of an open file (a change in place taken back gets the time it
// had in that state, so that the steps before it still know the file).
void ZeitSetzen(int fd, const Kennung& k) {
    if (!k.bekannt) {
        return;
    }
    struct timespec zeiten[2]{};
    zeiten[0].tv_nsec = UTIME_OMIT;
    zeiten[1].tv_sec = static_cast<time_t>(k.geaendert / 1000000000);
    zeiten[1].tv_nsec = static_cast<long>(k.geaendert % 1000000000);
    ::futimens(fd, zeiten);
}

// Writes the kept bytes before or after a change in place back into its file, synced.
bool BereichSetzen(const std::string& ordner, long nummer, const Eintrag& e, bool nachher) {
    const auto bytes = BereichsversionLesen(ordner, nummer, e, nachher);
    if (!bytes) {
        return false;
    }
    const int fd = BereichOeffnen(ordner, e, O_WRONLY);
    if (fd < 0) {
        return false;
    }
    bool gut = BytesSchreiben(fd, e.position, *bytes);
    ZeitSetzen(fd, nachher ? e.knach : e.kvor);
    gut = gut && ::fdatasync(fd) == 0;
    ::close(fd);
    return gut;
}

fs::path HeimPapierkorb() {
    const QString daten = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const fs::path pfad = daten.toStdString();
    return pfad.is_absolute() ? pfad / "Trash" : fs::path();
}

bool EigenerOrdner(const fs::path& pfad) {
    struct stat st {};
    return ::lstat(pfad.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

// Whether `pfad` lies in one of the user's own Trash folders: the home Trash, or a volume's
// `.Trash-UID` or `.Trash/UID`, as real folders of the user's own.
bool ImEigenenPapierkorb(const fs::path& pfad) {
    if (!pfad.is_absolute() || pfad.lexically_normal() != pfad ||
        !EinfacherName(pfad.filename().string())) {
        return false;
    }
    const fs::path dateien = pfad.parent_path();
    const fs::path korb = dateien.parent_path();
    const std::string uid = std::to_string(::geteuid());
    const bool heim = !HeimPapierkorb().empty() && korb == HeimPapierkorb();
    const bool datentraeger = korb.filename() == ".Trash-" + uid ||
                              (korb.filename() == uid && korb.parent_path().filename() == ".Trash");
    return dateien.filename() == "files" && (heim || datentraeger) && EigenerOrdner(korb) &&
           EigenerOrdner(dateien);
}

// Removes the copy in the Trash of a file brought back, with its information file; only in the
// user's own Trash.
void AusDemPapierkorb(Eintrag& e) {
    if (e.papierkorbPfad.empty()) {
        return;
    }
    const fs::path pfad(e.papierkorbPfad);
    e.papierkorbPfad.clear();
    if (!ImEigenenPapierkorb(pfad)) {
        return;
    }
    ImHintergrundEntfernen(pfad);
    const fs::path info =
        pfad.parent_path().parent_path() / "info" / (pfad.filename().string() + ".trashinfo");
    ::unlink(info.c_str());
}

// Moves a file of the track folder into the user's own Trash; the path there, or nothing (the
// file then stays where it was).
std::optional<std::string> Wegwerfen(const fs::path& datei) {
    const fs::path heim = HeimPapierkorb();
    if (heim.empty()) {
        return std::nullopt; // no home Trash: Qt would fall back on a folder of its own
    }
    // On the home Trash's disk the file goes there: its folders must be real folders of the
    // user's own (made as the desktop makes them), or Qt would write its note elsewhere.
    std::error_code fehler;
    fs::create_directories(heim.parent_path(), fehler);
    for (const fs::path& ordner : {heim, heim / "files", heim / "info"}) {
        ::mkdir(ordner.c_str(), 0700);
    }
    struct stat von {};
    struct stat korb {};
    const bool eigenerKorb = EigenerOrdner(heim) && EigenerOrdner(heim / "files") &&
                             EigenerOrdner(heim / "info") && ::lstat(heim.c_str(), &korb) == 0;
    if (::lstat(datei.c_str(), &von) != 0 ||
        (!eigenerKorb &&
         (::lstat(heim.parent_path().c_str(), &korb) != 0 || korb.st_dev == von.st_dev))) {
        return std::nullopt;
    }
    QString imPapierkorb;
    if (!QFile::moveToTrash(QString::fromStdString(datei.string()), &imPapierkorb)) {
        return std::nullopt;
    }
    const fs::path ort = imPapierkorb.toStdString();
    if (!ImEigenenPapierkorb(ort)) {
        // Not in a Trash of the user's own: it goes back where it was, and Qt's note of it goes.
        ::rename(ort.c_str(), datei.c_str());
        const fs::path notiz =
            ort.parent_path().parent_path() / "info" / (ort.filename().string() + ".trashinfo");
        if (const auto text = KleineDateiLesen(notiz, 65536);
            text && text->starts_with("[Trash Info]")) {
            ::unlink(notiz.c_str());
        }
        return std::nullopt;
    }
    return ort.string();
}

// Keeps `quelle` (a file of the track folder) under `ziel` in the history: a hard link, else a
// copy with its mode where the file system has no links and the disk has room. The inode of
// what is kept, 0 when nothing could be kept.
ino_t Bewahren(const fs::path& quelle, const fs::path& ziel) {
    ::unlink(ziel.c_str());
    if (::link(quelle.c_str(), ziel.c_str()) == 0) {
        return Knoten(ziel);
    }
    if (errno != EPERM && errno != EXDEV && errno != ENOTSUP && errno != EOPNOTSUPP &&
        errno != EMLINK) {
        letzterGrund = "Der alte Stand konnte nicht im Verlauf abgelegt werden (" +
                       std::string(std::strerror(errno)) + ").";
        return 0;
    }
    struct stat st {};
    const int von = RegulaerOeffnen(quelle, O_RDONLY, &st);
    if (von < 0) {
        letzterGrund = "Der alte Stand konnte nicht gelesen werden.";
        return 0;
    }
    struct statvfs platz {};
    const std::uintmax_t reserve = std::uintmax_t{16} << 20;
    if (::statvfs(ziel.parent_path().c_str(), &platz) != 0 ||
        static_cast<std::uintmax_t>(platz.f_bavail) * platz.f_frsize <
            static_cast<std::uintmax_t>(st.st_size) + reserve) {
        ::close(von);
        letzterGrund = "Für eine Kopie des alten Stands ist auf dem Datenträger kein Platz.";
        return 0;
    }
    const int nach =
        ::open(ziel.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    bool gut = nach >= 0 && BereichKopieren(von, 0, nach, 0, st.st_size) == st.st_size;
    if (gut) {
        [[maybe_unused]] int besitz = ::fchown(nach, st.st_uid, st.st_gid);
        gut = ::fchmod(nach, st.st_mode & 07777) == 0 && ::fsync(nach) == 0;
    }
    ::close(von);
    if (nach >= 0) {
        ::close(nach);
    }
    if (!gut) {
        ::unlink(ziel.c_str());
        letzterGrund = "Der alte Stand konnte nicht in den Verlauf kopiert werden.";
        return 0;
    }
    return Knoten(ziel);
}

// Brings the file of `e` into the state before (`nachher` false) or after the step. The
// version it leaves must already be kept. A whole version is renamed into place, so that the
// file has one name again and keeps its mode and owner through the next step.
bool Setzen(const std::string& ordner, long nummer, Eintrag& e, bool nachher) {
    if (e.bereich) {
        return BereichSetzen(ordner, nummer, e, nachher);
    }
    const fs::path ziel = fs::path(ordner) / e.name;
    const ino_t soll = nachher ? e.nach : e.vor;
    if (Knoten(ziel) == soll) {
        return true;
    }
    if (soll == 0) {
        if (nachher && e.papierkorb) {
            const auto ort = Wegwerfen(ziel);
            if (!ort) {
                return false;
            }
            e.papierkorbPfad = *ort;
            return true;
        }
        return ::unlink(ziel.c_str()) == 0;
    }
    const fs::path version = Version(ordner, nummer, e.index, nachher);
    struct stat st {};
    if (::lstat(version.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_ino != soll) {
        errno = ENOENT;
        return false;
    }
    return ::rename(version.c_str(), ziel.c_str()) == 0;
}

// After the history itself linked or renamed a file (which changes its status time, not its
// bytes), the steps that know the file in that state learn its new status time.
void Auffrischen(const std::string& ordner, const std::string& name, long ausser) {
    struct stat st {};
    if (::lstat((fs::path(ordner) / name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return;
    }
    const Kennung jetzt = KennungVon(st);
    for (long nummer : Nummern(ordner)) {
        if (nummer == ausser) {
            continue;
        }
        auto j = Lesen(ordner, nummer);
        if (!j) {
            continue;
        }
        bool geaendert = false;
        for (auto& e : j->eintraege) {
            for (Kennung* k : {&e.kvor, &e.knach}) {
                if (e.name == name && k->bekannt && k->knoten == jetzt.knoten &&
                    k->groesse == jetzt.groesse && k->geaendert == jetzt.geaendert &&
                    k->status != jetzt.status) {
                    k->status = jetzt.status;
                    geaendert = true;
                }
            }
        }
        if (geaendert) {
            Schreiben(ordner, *j);
        }
    }
}

// Notes what each file of `j` is now, as the state `nachher` left it (an entry whose file is
// now another, such as a change in place that a replacement followed, keeps what it knew).
void KennungenMerken(const std::string& ordner, Journal& j, bool nachher) {
    for (auto& e : j.eintraege) {
        struct stat st {};
        Kennung& k = nachher ? e.knach : e.kvor;
        const bool da = ::lstat((fs::path(ordner) / e.name).c_str(), &st) == 0;
        if (!da || st.st_ino == (nachher ? e.nach : e.vor)) {
            k = da && S_ISREG(st.st_mode) ? KennungVon(st) : Kennung{};
        }
    }
}

bool VonToterHand(const std::string& ordner, const Journal& j) {
    if (j.pid == ::getpid()) {
        auto& offen = OffeneSchritte();
        auto it = offen.find(ordner);
        return it == offen.end() || it->second.journal.nummer != j.nummer;
    }
    return !ProzessLaeuft(j.pid, j.start);
}

long NaechsteNummer(const std::string& ordner) {
    long letzte = 0;
    for (const auto& [name, art] : LagerInhalt(ordner)) {
        letzte = std::max(letzte, art.nummer);
    }
    for (const auto& [pfad, offen] : OffeneSchritte()) {
        if (pfad == ordner && offen.angelegt) {
            letzte = std::max(letzte, offen.journal.nummer);
        }
    }
    return letzte + 1;
}

// A step of a whole folder that a kill cut off: each file it changed becomes a step of its own,
// the others stay as they were.
std::vector<long> Aufteilen(const std::string& ordner, Journal& j) {
    std::vector<long> neu;
    for (auto& e : j.eintraege) {
        if (!IstNachher(ordner, j, e) || e.bereich) {
            continue;
        }
        Journal teil;
        teil.nummer = NaechsteNummer(ordner);
        if (teil.nummer > HoechsteNummer) {
            break;
        }
        teil.zustand = Zustand::Getan;
        teil.beschreibung = j.beschreibung + ": " + e.name + " (abgebrochen)";
        Eintrag f = e;
        f.index = 0;
        if (f.vor != 0 && ::rename(Version(ordner, j.nummer, e.index, false).c_str(),
                                   Version(ordner, teil.nummer, 0, false).c_str()) != 0) {
            continue;
        }
        teil.eintraege.push_back(f);
        KennungenMerken(ordner, teil, true);
        if (Schreiben(ordner, teil)) {
            neu.push_back(teil.nummer);
        }
    }
    return neu;
}

// Settles what killed processes left: unfinished steps, undos and redos under way, and the
// files of the history that belong to no step. Under the lock.
void Aufloesen(const std::string& ordner) {
    std::set<long> gueltig;
    std::set<long> fertig;
    for (long nummer : Nummern(ordner)) {
        auto j = Lesen(ordner, nummer);
        if (!j) {
            continue;
        }
        gueltig.insert(nummer);
        if (j->zustand == Zustand::Getan || j->zustand == Zustand::Zurueck) {
            fertig.insert(nummer);
            continue;
        }
        if (!VonToterHand(ordner, *j)) {
            continue;
        }
        const fs::path basis(ordner);
        if (j->zustand == Zustand::Offen) {
            const bool alleNeu = std::all_of(j->eintraege.begin(), j->eintraege.end(),
                                             [&](auto& e) { return IstNachher(ordner, *j, e); });
            if (alleNeu && !j->eintraege.empty() && !j->jeDatei) {
                j->zustand = Zustand::Getan;
                KennungenMerken(ordner, *j, true);
                Schreiben(ordner, *j);
                fertig.insert(nummer);
                continue;
            }
            if (j->jeDatei) {
                for (long teil : Aufteilen(ordner, *j)) {
                    gueltig.insert(teil);
                    fertig.insert(teil);
                }
            } else {
                // Every file the step had already changed gets its old version back (a change
                // in place cut off by the kill too: its old bytes are kept), also a file the step
                // removed.
                for (Eintrag* e : InFolge(*j, true)) {
                    const bool geschrieben =
                        e->bereich ? Stand(ordner, nummer, *e) != Bereichsstand::Vorher
                                   : Knoten(basis / e->name) == e->nach;
                    if (geschrieben) {
                        Setzen(ordner, nummer, *e, false);
                    }
                }
            }
            OrdnerAbgleichen(basis);
            Entfernen(ordner, *j);
            gueltig.erase(nummer);
            continue;
        }
        // An undo or redo under way: its versions are kept, so it is finished.
        const bool nachher = j->zustand == Zustand::VorLaeuft;
        for (Eintrag* e : InFolge(*j, !nachher)) {
            // A file the step leaves absent is removed only while it is the step's own.
            const bool entfernen = (nachher ? e->nach : e->vor) == 0;
            if (!entfernen || Knoten(basis / e->name) == (nachher ? e->vor : e->nach)) {
                Setzen(ordner, nummer, *e, nachher);
            }
            if (!nachher && e->papierkorb && Knoten(basis / e->name) == e->vor) {
                AusDemPapierkorb(*e);
            }
        }
        OrdnerAbgleichen(basis);
        j->zustand = nachher ? Zustand::Getan : Zustand::Zurueck;
        KennungenMerken(ordner, *j, nachher);
        Schreiben(ordner, *j);
        fertig.insert(nummer);
    }
    // Leftovers of kills: versions and marks of no step, unfinished journal files, marks of
    // finished steps. Only the history's own names, never a folder.
    long eigeneOffene = 0;
    if (auto it = OffeneSchritte().find(ordner);
        it != OffeneSchritte().end() && it->second.angelegt) {
        eigeneOffene = it->second.journal.nummer;
    }
    for (const auto& [name, art] : LagerInhalt(ordner)) {
        const fs::path pfad = Lager(ordner) / name;
        bool weg = false;
        switch (art.art) {
        case Lagername::SchrittNeu:
            weg = true;
            break;
        case Lagername::Schritt:
            weg = !gueltig.contains(art.nummer) && art.nummer != eigeneOffene;
            break;
        case Lagername::Version:
            weg = !gueltig.contains(art.nummer) && art.nummer != eigeneOffene;
            break;
        case Lagername::Marke:
            weg = art.nummer != eigeneOffene &&
                  (!gueltig.contains(art.nummer) || fertig.contains(art.nummer));
            break;
        case Lagername::Sperre:
        case Lagername::Fremd:
            break;
        }
        struct stat st {};
        if (weg && ::lstat(pfad.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
            ImHintergrundEntfernen(pfad);
        }
    }
}

std::mutex& Wartemutex() {
    static auto* m = new std::mutex;
    return *m;
}
std::condition_variable& Wartebedingung() {
    static auto* b = new std::condition_variable;
    return *b;
}
int laufendeAufraeumer = 0;

void ImHintergrundAufraeumen(const std::string& ordner) {
    {
        std::lock_guard sperre(Wartemutex());
        ++laufendeAufraeumer;
    }
    auto arbeit = [ordner] {
        VerlaufAufraeumen(ordner);
        std::lock_guard sperre(Wartemutex());
        --laufendeAufraeumer;
        Wartebedingung().notify_all();
    };
    try {
        std::thread(arbeit).detach();
    } catch (const std::system_error&) {
        arbeit();
    }
}

// The step of this process for `ordner`, created on the first change; null when no step can be
// numbered. Under the lock.
Journal* Anlegen(const std::string& ordner, const std::string& beschreibung) {
    auto& offen = OffeneSchritte()[ordner];
    if (offen.angelegt) {
        return &offen.journal;
    }
    Aufloesen(ordner);
    // A new step ends what could be redone.
    for (long nummer : Nummern(ordner)) {
        auto j = Lesen(ordner, nummer);
        if (j && j->zustand == Zustand::Zurueck) {
            Entfernen(ordner, *j);
        }
    }
    const long nummer = NaechsteNummer(ordner);
    if (nummer > HoechsteNummer) {
        letzterGrund = "Der Verlauf ist voll; leeren Sie ihn in den Optionen oder mit "
                       "\"sonabel-cli verlauf ORDNER --leeren\".";
        return nullptr;
    }
    // A scope names its step; a single change names it by its file.
    const std::string name = offen.tiefe > 0 && !offen.journal.beschreibung.empty()
                                 ? offen.journal.beschreibung
                                 : beschreibung;
    offen.journal = Journal{};
    offen.journal.nummer = nummer;
    offen.journal.pid = ::getpid();
    offen.journal.start = Startzeit(::getpid());
    offen.journal.jeDatei = offen.jeDatei;
    offen.journal.beschreibung = name;
    offen.angelegt = true;
    return &offen.journal;
}

// Adds a file to the open step of `ordner` and writes the journal to disk; the old version is
// kept first. False when it could not be kept or recorded: the change must not go ahead.
bool Vermerken(const std::string& ordner, const std::string& name, ino_t nach, bool papierkorb,
               const std::string& beschreibung) {
    if (!EinfacherName(name)) {
        letzterGrund = "Der Name " + name + " kann im Verlauf nicht stehen.";
        return false;
    }
    Journal* j = Anlegen(ordner, beschreibung);
    if (!j) {
        return false;
    }
    auto vorhanden = std::find_if(j->eintraege.begin(), j->eintraege.end(),
                                  [&](const Eintrag& e) { return e.name == name && !e.bereich; });
    if (vorhanden != j->eintraege.end()) {
        // Changed again within the step: the step still goes back to the first version.
        const ino_t altNach = vorhanden->nach;
        const bool altKorb = vorhanden->papierkorb;
        vorhanden->nach = nach;
        vorhanden->papierkorb = papierkorb;
        if (!Schreiben(ordner, *j)) {
            vorhanden->nach = altNach;
            vorhanden->papierkorb = altKorb;
            letzterGrund = "Der Verlauf konnte nicht geschrieben werden.";
            return false;
        }
        return true;
    }
    Eintrag e;
    e.index = static_cast<int>(j->eintraege.size());
    e.name = name;
    e.nach = nach;
    e.papierkorb = papierkorb;
    const fs::path datei = fs::path(ordner) / name;
    e.vor = Knoten(datei);
    if (e.vor != 0) {
        e.vor = Bewahren(datei, Version(ordner, j->nummer, e.index, false));
        if (e.vor == 0) {
            return false;
        }
        // What was kept, so that a version changed or swapped in the history is refused.
        struct stat st {};
        if (::lstat(Version(ordner, j->nummer, e.index, false).c_str(), &st) == 0) {
            e.kvor = KennungVon(st);
        }
    }
    j->eintraege.push_back(e);
    if (!Schreiben(ordner, *j)) {
        j->eintraege.pop_back();
        ::unlink(Version(ordner, j->nummer, e.index, false).c_str());
        letzterGrund = "Der Verlauf konnte nicht geschrieben werden (ist der Datenträger voll?).";
        return false;
    }
    return true;
}

// Ends the open step of `ordner`: the files whose change did not happen leave it; what the
// others are now is noted, so that undo knows them.
void Abschliessen(const std::string& ordner) {
    auto& alle = OffeneSchritte();
    auto it = alle.find(ordner);
    if (it == alle.end()) {
        return;
    }
    if (it->second.angelegt) {
        Journal& j = it->second.journal;
        std::vector<Eintrag> geblieben;
        for (const auto& e : j.eintraege) {
            if (IstNachher(ordner, j, e)) {
                geblieben.push_back(e);
            } else {
                ::unlink(Version(ordner, j.nummer, e.index, false).c_str());
                ::unlink(Version(ordner, j.nummer, e.index, true).c_str());
                // The history's link changed the file's status time: the steps before learn it.
                Auffrischen(ordner, e.name, j.nummer);
            }
        }
        j.eintraege = geblieben;
        if (j.eintraege.empty()) {
            Entfernen(ordner, j);
        } else {
            j.zustand = Zustand::Getan;
            KennungenMerken(ordner, j, true);
            Schreiben(ordner, j);
            ::unlink(Marke(ordner, j.nummer).c_str());
        }
    }
    alle.erase(it);
    ImHintergrundAufraeumen(ordner);
}

bool Aufzeichnen(const fs::path& ordnerPfad, const std::string& name) {
    if (ordnerPfad.filename() == VerlaufOrdnername || EigeneDatei(name)) {
        return false;
    }
    std::string klein = name;
    std::transform(klein.begin(), klein.end(), klein.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return klein.ends_with(".wav");
}

// True when a scope of this process is open for the folder.
bool ImSchritt(const std::string& ordner) {
    auto& alle = OffeneSchritte();
    auto it = alle.find(ordner);
    return it != alle.end() && it->second.tiefe > 0;
}

bool OhneWegZurueck(const std::string& ordner) {
    auto it = Ungesichert().find(ordner);
    return it != Ungesichert().end() && it->second > 0;
}

// Why the file of `e` is not as the step's state `nachher` left it; empty when it is.
std::string Abweichung(const std::string& ordner, const Journal& j, const Eintrag& e,
                       bool nachher) {
    if (e.bereich && nachher && Spaeter(j, e)) {
        return {}; // the replacement after it in the step covers the file as it is
    }
    const fs::path datei = fs::path(ordner) / e.name;
    const ino_t soll = nachher ? e.nach : e.vor;
    const Kennung& k = nachher ? e.knach : e.kvor;
    struct stat st {};
    if (::lstat(datei.c_str(), &st) != 0) {
        return soll == 0 ? std::string() : e.name + " gibt es nicht mehr";
    }
    if (soll == 0) {
        return e.name + " wurde nach dem Schritt neu angelegt";
    }
    const std::string anders = e.name + " wurde nach dem Schritt von einem anderen Programm "
                                        "verändert";
    if (!S_ISREG(st.st_mode) || st.st_ino != soll || (k.bekannt && !Gleich(KennungVon(st), k))) {
        return anders;
    }
    if (e.bereich) {
        if (Stand(ordner, j.nummer, e) !=
            (nachher ? Bereichsstand::Nachher : Bereichsstand::Vorher)) {
            return anders;
        }
    }
    return {};
}

// Whether the kept version that undo (`nachher` false) or redo would put in place is the one
// the history kept: a regular file of the recorded inode, size and modification time (its
// status time changes with the links the history makes).
bool VersionPasst(const std::string& ordner, const Journal& j, const Eintrag& e, bool nachher) {
    const ino_t soll = nachher ? e.nach : e.vor;
    if (e.bereich || soll == 0) {
        return true;
    }
    const Kennung& k = nachher ? e.knach : e.kvor;
    struct stat st {};
    if (::lstat(Version(ordner, j.nummer, e.index, nachher).c_str(), &st) != 0 ||
        !S_ISREG(st.st_mode) || st.st_ino != soll) {
        return false;
    }
    // After a change in place of the same file in this step the version is that file as the
    // change left it, which the kept bytes of the change check.
    const bool amOrtDavor = std::any_of(j.eintraege.begin(), j.eintraege.end(), [&](auto& f) {
        return f.bereich && f.index < e.index && f.name == e.name;
    });
    const Kennung jetzt = KennungVon(st);
    return !k.bekannt || amOrtDavor ||
           (jetzt.groesse == k.groesse && jetzt.geaendert == k.geaendert);
}

Verlaufsantwort Ausfuehren(const fs::path& ordnerPfad, const std::string& datei, bool rueck) {
    const std::string ordner = Schluessel(ordnerPfad);
    Verlaufsantwort antwort;
    const std::string nichts =
        rueck ? "Es gibt nichts rückgängig zu machen." : "Es gibt nichts zu wiederholen.";
    const Lagerart art = LagerPruefen(ordner);
    if (art == Lagerart::Fremd) {
        antwort.meldung = FremdGrund(ordner);
        return antwort;
    }
    if (art == Lagerart::Fehlt) {
        antwort.meldung = nichts;
        return antwort;
    }
    Lagersperre sperre(ordner, false);
    if (!sperre.Gehalten()) {
        antwort.meldung = FremdGrund(ordner);
        return antwort;
    }
    Aufloesen(ordner);
    // Undo and redo write into the track folder like every operation: hidden files that
    // killed runs left there go first.
    VerwaisteTemporaerdateienEntfernen(ordnerPfad);
    std::optional<Journal> gewaehlt;
    long long hoechsteFolge = 0;
    std::vector<Journal> alle;
    for (long nummer : Nummern(ordner)) {
        if (auto j = Lesen(ordner, nummer)) {
            alle.push_back(*j);
            hoechsteFolge = std::max(hoechsteFolge, j->folge);
        }
    }
    // Undo takes the newest step done; a step whose files changed since is passed by once it
    // has said so, and so are the older steps of its files.
    std::set<std::string> gesperrt;
    for (auto j = alle.rbegin(); j != alle.rend(); ++j) {
        const bool passt =
            datei.empty() || std::any_of(j->eintraege.begin(), j->eintraege.end(),
                                         [&](const Eintrag& e) { return e.name == datei; });
        const bool betroffen =
            std::any_of(j->eintraege.begin(), j->eintraege.end(),
                        [&](const Eintrag& e) { return gesperrt.contains(e.name); });
        if (rueck && j->zustand == Zustand::Getan && passt) {
            if (j->blockiert || betroffen) {
                for (const auto& e : j->eintraege) {
                    gesperrt.insert(e.name);
                }
                continue;
            }
            gewaehlt = *j;
            break;
        }
        if (!rueck && j->zustand == Zustand::Zurueck && passt &&
            (!gewaehlt || j->folge > gewaehlt->folge)) {
            gewaehlt = *j;
        }
    }
    if (!gewaehlt) {
        antwort.meldung = nichts;
        return antwort;
    }
    Journal& j = *gewaehlt;
    const fs::path basis(ordner);
    const std::string wasNicht = j.beschreibung + (rueck ? " kann nicht rückgängig gemacht werden."
                                                         : " kann nicht wiederholt werden.");
    // Undo and redo are operations on the step's tracks: they wait for no other.
    std::vector<std::unique_ptr<Spursperre>> sperren;
    for (const auto& e : j.eintraege) {
        sperren.push_back(std::make_unique<Spursperre>(basis / e.name));
        if (!sperren.back()->Gehalten()) {
            antwort.meldung = GesperrtMeldung;
            return antwort;
        }
    }
    for (const auto& e : j.eintraege) {
        // A file changed in place by a later step still has its inode: that step must be
        // undone first.
        const bool spaeterAmOrt = std::any_of(alle.begin(), alle.end(), [&](const Journal& a) {
            return a.nummer > j.nummer && a.zustand == Zustand::Getan &&
                   std::any_of(a.eintraege.begin(), a.eintraege.end(),
                               [&](const Eintrag& b) { return b.bereich && b.name == e.name; });
        });
        if (spaeterAmOrt) {
            antwort.meldung = e.name + " wurde seitdem verändert; " + wasNicht;
            return antwort;
        }
        if (!VersionPasst(ordner, j, e, !rueck)) {
            antwort.meldung = "Der aufbewahrte Stand von " + e.name +
                              " fehlt oder wurde im Verlauf verändert; " + wasNicht;
            return antwort;
        }
        const std::string abweichung = Abweichung(ordner, j, e, rueck);
        if (!abweichung.empty()) {
            antwort.meldung = abweichung + "; " + wasNicht +
                              " Die Datei und der aufbewahrte Stand bleiben erhalten.";
            if (rueck) {
                // Said once; the next undo reaches the steps before it of other files.
                j.blockiert = true;
                Schreiben(ordner, j);
            }
            return antwort;
        }
    }
    // The version that goes away is kept first, for the way back.
    for (auto& e : j.eintraege) {
        if (e.bereich) {
            continue; // its bytes before and after the change are kept since it was made
        }
        const ino_t jetzt = rueck ? e.nach : e.vor;
        if (jetzt != 0) {
            const ino_t bewahrt =
                Bewahren(basis / e.name, Version(ordner, j.nummer, e.index, rueck));
            if (bewahrt == 0) {
                // The links made so far changed the files' status times: the step learns them.
                KennungenMerken(ordner, j, rueck);
                Schreiben(ordner, j);
                antwort.meldung = wasNicht + " " + letzterGrund;
                return antwort;
            }
            if (bewahrt != jetzt) {
                // A copy (no links here): the version is known by the copy from now on.
                struct stat st {};
                ::lstat(Version(ordner, j.nummer, e.index, rueck).c_str(), &st);
                (rueck ? e.knach : e.kvor) = KennungVon(st);
            }
            (rueck ? e.nach : e.vor) = bewahrt;
        }
    }
    const Zustand vorher = j.zustand;
    const long long folgeVorher = j.folge;
    if (rueck) {
        j.folge = hoechsteFolge + 1;
    }
    j.zustand = rueck ? Zustand::RueckLaeuft : Zustand::VorLaeuft;
    j.pid = ::getpid();
    j.start = Startzeit(j.pid);
    if (!Schreiben(ordner, j)) {
        antwort.meldung = wasNicht + " Der Verlauf konnte nicht geschrieben werden.";
        return antwort;
    }
    std::vector<Eintrag*> gesetzt;
    std::string fehler;
    for (Eintrag* e : InFolge(j, rueck)) {
        if (!Setzen(ordner, j.nummer, *e, !rueck)) {
            fehler = e->name + ": " + std::strerror(errno);
            break;
        }
        gesetzt.push_back(e);
    }
    if (!fehler.empty()) {
        // What was already set goes back, so that the step stays where it was and can be tried
        // again.
        for (auto it = gesetzt.rbegin(); it != gesetzt.rend(); ++it) {
            Eintrag& e = **it;
            if (!e.bereich && (rueck ? e.vor : e.nach) != 0) {
                Bewahren(basis / e.name, Version(ordner, j.nummer, e.index, !rueck));
            }
            Setzen(ordner, j.nummer, e, rueck);
        }
        OrdnerAbgleichen(basis);
        j.zustand = vorher;
        j.folge = folgeVorher;
        KennungenMerken(ordner, j, rueck);
        Schreiben(ordner, j);
        antwort.meldung = wasNicht + " (" + fehler + ")";
        return antwort;
    }
    if (rueck) {
        for (auto& e : j.eintraege) {
            if (e.papierkorb) {
                AusDemPapierkorb(e);
            }
        }
    }
    OrdnerAbgleichen(basis);
    j.zustand = rueck ? Zustand::Zurueck : Zustand::Getan;
    KennungenMerken(ordner, j, !rueck);
    Schreiben(ordner, j);
    for (const auto& e : j.eintraege) {
        Auffrischen(ordner, e.name, j.nummer);
    }
    antwort.erledigt = true;
    antwort.meldung = (rueck ? "Rückgängig: " : "Wiederholt: ") + j.beschreibung;
    for (const auto& e : j.eintraege) {
        if ((rueck ? e.vor : e.nach) != 0 && (datei.empty() || e.name == datei)) {
            antwort.datei = e.name;
            break;
        }
    }
    if (antwort.datei.empty()) {
        for (const auto& e : j.eintraege) {
            if ((rueck ? e.vor : e.nach) != 0) {
                antwort.datei = e.name;
                break;
            }
        }
    }
    return antwort;
}

// The most the history of `ordner` keeps: a tenth of its file system, at most 4 GiB.
std::uintmax_t Grenze(const std::string& ordner) {
    struct statvfs platz {};
    if (::statvfs(ordner.c_str(), &platz) != 0) {
        return VerlaufHoechstensPlatz;
    }
    const std::uintmax_t gesamt = static_cast<std::uintmax_t>(platz.f_blocks) * platz.f_frsize;
    return std::min(VerlaufHoechstensPlatz, gesamt / VerlaufAnteil);
}

// What only the history holds, per step and in all.
std::map<long, std::uintmax_t> Belegung(const std::string& ordner) {
    std::map<long, std::uintmax_t> groesse;
    for (const auto& [name, art] : LagerInhalt(ordner)) {
        struct stat st {};
        if (art.art == Lagername::Version && ::lstat((Lager(ordner) / name).c_str(), &st) == 0 &&
            S_ISREG(st.st_mode) && st.st_nlink == 1) {
            groesse[art.nummer] += static_cast<std::uintmax_t>(st.st_blocks) * 512;
        }
    }
    return groesse;
}

} // namespace

Schritt::Schritt(const fs::path& ordner, std::string beschreibung, Schrittart art)
    : ordner_(Schluessel(ordner)) {
    std::lock_guard sperre(Mutex());
    auto& offen = OffeneSchritte()[ordner_];
    if (offen.tiefe++ == 0 && !offen.angelegt) {
        offen.journal.beschreibung = std::move(beschreibung);
        offen.jeDatei = art == Schrittart::JeDatei;
    }
}

Schritt::~Schritt() {
    std::lock_guard sperre(Mutex());
    auto& alle = OffeneSchritte();
    auto it = alle.find(ordner_);
    if (it == alle.end() || --it->second.tiefe > 0) {
        return;
    }
    if (!it->second.angelegt) {
        alle.erase(it);
        return;
    }
    Lagersperre lager(ordner_);
    Abschliessen(ordner_);
}

OhneVerlauf::OhneVerlauf(const fs::path& ordner) : ordner_(Schluessel(ordner)) {
    std::lock_guard sperre(Mutex());
    ++Ungesichert()[ordner_];
}

OhneVerlauf::~OhneVerlauf() {
    std::lock_guard sperre(Mutex());
    if (--Ungesichert()[ordner_] <= 0) {
        Ungesichert().erase(ordner_);
    }
}

bool EigeneDatei(std::string_view name) {
    return name == "stille.wav" || name == "peek.wav" || name == "vorhören.wav";
}

std::string LetzterVerlaufsgrund() {
    return letzterGrund;
}

bool VersionBewahren(const fs::path& ziel, int neuFd) {
    const std::string ordner = Schluessel(ziel.parent_path());
    const std::string name = ziel.filename().string();
    std::lock_guard sperre(Mutex());
    // Outside a scope only a changed track is a step: a new file there is a recording or a
    // rescued take, which may land in any folder (the home folder too). The program's own
    // files and the changes the user chose to make without a way back are not recorded.
    if (OhneWegZurueck(ordner) || EigeneDatei(name) ||
        (!ImSchritt(ordner) &&
         (!Aufzeichnen(fs::path(ordner), name) || Knoten(fs::path(ordner) / name) == 0))) {
        return true;
    }
    struct stat neu {};
    if (::fstat(neuFd, &neu) != 0) {
        letzterGrund = "Die neue Datei konnte nicht gelesen werden.";
        return false;
    }
    Lagersperre lager(ordner);
    if (!lager.Gehalten()) {
        letzterGrund = LagerPruefen(ordner) == Lagerart::Fremd
                           ? FremdGrund(ordner)
                           : "Der Verlauf " + Lager(ordner).string() +
                                 " kann nicht angelegt oder benutzt werden.";
        return false;
    }
    if (!Vermerken(ordner, name, neu.st_ino, false, "Änderung von " + name)) {
        return false;
    }
    Haken("vor-umbenennen");
    return true;
}

void VersionEingesetzt(const fs::path& ziel) {
    Haken("nach-umbenennen");
    const std::string ordner = Schluessel(ziel.parent_path());
    std::lock_guard sperre(Mutex());
    if (ImSchritt(ordner) || !OffeneSchritte().contains(ordner)) {
        return;
    }
    Lagersperre lager(ordner);
    Abschliessen(ordner);
}

Bereichsersetzung BereichErsetzen(const fs::path& ziel, std::int64_t position,
                                  std::string_view neu) {
    const std::string ordner = Schluessel(ziel.parent_path());
    const std::string name = ziel.filename().string();
    const std::int64_t anzahl = static_cast<std::int64_t>(neu.size());
    std::lock_guard sperre(Mutex());
    // Outside a scope only a track is a step, as for a replacement; a change without a way
    // back takes the replacement's way.
    if ((!ImSchritt(ordner) && !Aufzeichnen(fs::path(ordner), name)) || EigeneDatei(name) ||
        OhneWegZurueck(ordner) || !EinfacherName(name) || anzahl <= 0 || anzahl > AmOrtHoechstens ||
        position < 0) {
        return Bereichsersetzung::NichtHier;
    }
    // Only a regular file of the user's own with one name and the owner's write bit: a link, a
    // second name (whose other name would change too), a file made read-only or someone else's
    // take the replacement's way, with its refusals.
    struct stat st {};
    const int fd = RegulaerOeffnen(fs::path(ordner) / name, O_RDWR, &st);
    if (fd < 0) {
        return Bereichsersetzung::NichtHier;
    }
    if (st.st_nlink != 1 || (st.st_mode & S_IWUSR) == 0 || st.st_uid != ::geteuid() ||
        st.st_size < AmOrtAbGroesse || position + anzahl > st.st_size ||
        anzahl > st.st_size / AmOrtAnteil) {
        ::close(fd);
        return Bereichsersetzung::NichtHier;
    }
    const auto alt = BytesLesen(fd, position, anzahl);
    Lagersperre lager(ordner);
    auto& offen = OffeneSchritte();
    auto it = offen.find(ordner);
    const bool schonImSchritt =
        it != offen.end() && it->second.angelegt &&
        std::any_of(it->second.journal.eintraege.begin(), it->second.journal.eintraege.end(),
                    [&](const Eintrag& e) { return e.name == name; });
    if (!alt || !lager.Gehalten() || schonImSchritt) {
        ::close(fd);
        return Bereichsersetzung::NichtHier;
    }
    // The old and the new bytes on the disk, then the journal: from then on a kill at any
    // moment is settled by the next reader, which writes the old bytes back.
    Journal* j = Anlegen(ordner, "Änderung von " + name);
    if (!j) {
        ::close(fd);
        if (!ImSchritt(ordner)) {
            Abschliessen(ordner);
        }
        return Bereichsersetzung::NichtHier;
    }
    Eintrag e;
    e.index = static_cast<int>(j->eintraege.size());
    e.name = name;
    e.vor = e.nach = st.st_ino;
    e.bereich = true;
    e.position = position;
    e.groesse = st.st_size;
    e.kvor = KennungVon(st);
    const fs::path vorher = Version(ordner, j->nummer, e.index, false);
    const fs::path nachher = Version(ordner, j->nummer, e.index, true);
    bool bereit = VersionSchreiben(vorher, *alt) && VersionSchreiben(nachher, neu);
    if (bereit) {
        const int marke = ::open(Marke(ordner, j->nummer).c_str(),
                                 O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
        bereit = marke >= 0;
        if (marke >= 0) {
            ::close(marke);
        }
    }
    if (bereit) {
        j->eintraege.push_back(e);
        bereit = Schreiben(ordner, *j);
        if (!bereit) {
            j->eintraege.pop_back();
        }
    }
    if (!bereit) {
        ::unlink(vorher.c_str());
        ::unlink(nachher.c_str());
        ::unlink(Marke(ordner, j->nummer).c_str());
        ::close(fd);
        if (!ImSchritt(ordner)) {
            Abschliessen(ordner);
        }
        return Bereichsersetzung::NichtHier;
    }
    Haken("vor-schreiben");
    // In two pieces, so that a test can kill the process in the middle of the write.
    const std::size_t haelfte = neu.size() * 3 / 4;
    bool geschrieben = BytesSchreiben(fd, position, neu.substr(0, haelfte));
    Haken("im-schreiben");
    geschrieben =
        geschrieben &&
        BytesSchreiben(fd, position + static_cast<std::int64_t>(haelfte), neu.substr(haelfte)) &&
        ::fdatasync(fd) == 0;
    if (!geschrieben) {
        // Whatever reached the file goes: the step then ends without this change.
        BytesSchreiben(fd, position, *alt);
        ZeitSetzen(fd, e.kvor);
        ::fdatasync(fd);
    }
    if (geschrieben) {
        struct stat danach {};
        if (::fstat(fd, &danach) == 0) {
            auto& offenJetzt = OffeneSchritte()[ordner].journal;
            for (auto& f : offenJetzt.eintraege) {
                if (f.index == e.index) {
                    f.knach = KennungVon(danach);
                }
            }
        }
    }
    ::close(fd);
    Haken("nach-schreiben");
    if (!ImSchritt(ordner)) {
        Abschliessen(ordner);
    }
    return geschrieben ? Bereichsersetzung::Geschrieben : Bereichsersetzung::Fehler;
}

void AmOrtAufloesen(const fs::path& ordnerPfad) {
    const std::string ordner = Schluessel(ordnerPfad);
    if (LagerPruefen(ordner) != Lagerart::Eigen) {
        return;
    }
    // Cheap when nothing is left to settle: the names tell of leftovers, and only unfinished
    // journals need reading.
    bool zuTun = false;
    std::set<long> schritte;
    std::vector<long> andere;
    for (const auto& [name, art] : LagerInhalt(ordner)) {
        if (art.art == Lagername::Schritt) {
            schritte.insert(art.nummer);
        } else if (art.art == Lagername::SchrittNeu || art.art == Lagername::Marke) {
            zuTun = true;
        } else if (art.art == Lagername::Version) {
            andere.push_back(art.nummer);
        }
    }
    std::lock_guard sperre(Mutex());
    auto it = OffeneSchritte().find(ordner);
    const long eigene =
        it != OffeneSchritte().end() && it->second.angelegt ? it->second.journal.nummer : 0;
    zuTun = zuTun || std::any_of(andere.begin(), andere.end(),
                                 [&](long n) { return !schritte.contains(n) && n != eigene; });
    for (long nummer : schritte) {
        if (zuTun) {
            break;
        }
        const auto j = Lesen(ordner, nummer);
        zuTun = !j || (j->zustand != Zustand::Getan && j->zustand != Zustand::Zurueck &&
                       VonToterHand(ordner, *j));
    }
    if (zuTun) {
        Lagersperre lagersperre(ordner, false);
        if (lagersperre.Gehalten()) {
            Aufloesen(ordner);
        }
    }
}

void UmbenennungVermerken(const fs::path& alt, const fs::path& neu) {
    const std::string ordner = Schluessel(alt.parent_path());
    if (Schluessel(neu.parent_path()) != ordner) {
        return;
    }
    const std::string altName = alt.filename().string();
    const std::string neuName = neu.filename().string();
    const ino_t knoten = Knoten(alt);
    if (knoten == 0) {
        return;
    }
    std::lock_guard sperre(Mutex());
    if (OhneWegZurueck(ordner)) {
        return;
    }
    Lagersperre lager(ordner);
    if (!lager.Gehalten()) {
        return;
    }
    const std::string beschreibung = "Umbenennen von " + altName + " in " + neuName;
    if (Vermerken(ordner, altName, 0, false, beschreibung)) {
        Vermerken(ordner, neuName, knoten, false, beschreibung);
    }
}

void VerlaufAbschliessen(const fs::path& ordnerPfad) {
    const std::string ordner = Schluessel(ordnerPfad);
    std::lock_guard sperre(Mutex());
    if (ImSchritt(ordner) || !OffeneSchritte().contains(ordner)) {
        return;
    }
    Lagersperre lager(ordner);
    Abschliessen(ordner);
}

bool EntfernenMitVerlauf(const fs::path& datei) {
    const std::string ordner = Schluessel(datei.parent_path());
    const std::string name = datei.filename().string();
    std::lock_guard sperre(Mutex());
    bool bewahrt = OhneWegZurueck(ordner) || EigeneDatei(name);
    if (!bewahrt) {
        Lagersperre lager(ordner);
        bewahrt = lager.Gehalten() && Vermerken(ordner, name, 0, false, "Löschen von " + name);
    }
    // Without a kept version the file stays: nothing is removed without a way back.
    const bool entfernt = bewahrt && ::unlink((fs::path(ordner) / name).c_str()) == 0;
    if (!ImSchritt(ordner)) {
        Lagersperre lager(ordner);
        Abschliessen(ordner);
    }
    return entfernt;
}

bool EntfernenVormerken(const fs::path& datei) {
    const std::string ordner = Schluessel(datei.parent_path());
    const std::string name = datei.filename().string();
    std::lock_guard sperre(Mutex());
    if (!ImSchritt(ordner) || OhneWegZurueck(ordner) || EigeneDatei(name)) {
        return true;
    }
    Lagersperre lager(ordner);
    return lager.Gehalten() && Vermerken(ordner, name, 0, false, "Löschen von " + name);
}

bool InDenPapierkorb(const fs::path& datei) {
    const std::string ordner = Schluessel(datei.parent_path());
    const std::string name = datei.filename().string();
    std::lock_guard sperre(Mutex());
    // A track being processed stays where it is.
    Spursperre spur(fs::path(ordner) / name);
    if (!spur.Gehalten()) {
        return false;
    }
    if (!OhneWegZurueck(ordner)) {
        // The Trash keeps the track even where the history cannot.
        Lagersperre lager(ordner);
        if (lager.Gehalten()) {
            Vermerken(ordner, name, 0, true, "Löschen von " + name);
        }
    }
    const auto ort = Wegwerfen(fs::path(ordner) / name);
    auto& alle = OffeneSchritte();
    auto it = alle.find(ordner);
    if (ort && it != alle.end() && it->second.angelegt) {
        for (auto& e : it->second.journal.eintraege) {
            if (e.name == name) {
                e.papierkorbPfad = *ort;
            }
        }
        Lagersperre lager(ordner);
        Schreiben(ordner, it->second.journal);
    }
    if (!ImSchritt(ordner)) {
        Lagersperre lager(ordner);
        Abschliessen(ordner);
    }
    return ort.has_value();
}

std::string PapierkorbFehlerMeldung(const std::string& name) {
    return name + " konnte nicht in den Papierkorb verschoben werden; die Datei bleibt, wo sie "
                  "ist.";
}

std::vector<Verlaufsschritt> VerlaufLesen(const fs::path& ordnerPfad) {
    const std::string ordner = Schluessel(ordnerPfad);
    std::vector<Verlaufsschritt> schritte;
    if (LagerPruefen(ordner) != Lagerart::Eigen) {
        return schritte;
    }
    Lagersperre sperre(ordner, false);
    if (!sperre.Gehalten()) {
        return schritte;
    }
    Aufloesen(ordner);
    for (long nummer : Nummern(ordner)) {
        auto j = Lesen(ordner, nummer);
        if (!j || (j->zustand != Zustand::Getan && j->zustand != Zustand::Zurueck)) {
            continue;
        }
        Verlaufsschritt s;
        s.nummer = nummer;
        s.beschreibung = j->beschreibung;
        s.zurueckgenommen = j->zustand == Zustand::Zurueck;
        s.blockiert = j->blockiert;
        for (const auto& e : j->eintraege) {
            s.dateien.push_back(e.name);
        }
        schritte.push_back(std::move(s));
    }
    return schritte;
}

Verlaufsantwort Rueckgaengig(const fs::path& ordner, const std::string& datei) {
    return Ausfuehren(ordner, datei, true);
}

Verlaufsantwort Wiederholen(const fs::path& ordner, const std::string& datei) {
    return Ausfuehren(ordner, datei, false);
}

void VerlaufAufraeumen(const fs::path& ordnerPfad) {
    const std::string ordner = Schluessel(ordnerPfad);
    if (LagerPruefen(ordner) != Lagerart::Eigen) {
        return;
    }
    Lagersperre sperre(ordner, false);
    if (!sperre.Gehalten()) {
        return;
    }
    Aufloesen(ordner);
    std::vector<Journal> schritte;
    for (long nummer : Nummern(ordner)) {
        if (auto j = Lesen(ordner, nummer)) {
            schritte.push_back(*j);
        }
    }
    auto groesse = Belegung(ordner);
    std::uintmax_t belegt = 0;
    for (const auto& [nummer, bytes] : groesse) {
        belegt += bytes;
    }
    const std::uintmax_t grenze = Grenze(ordner);
    // Oldest first, while there are too many or they take more than the history may keep; the
    // newest step always stays, so that the last change can be undone.
    std::size_t anzahl = schritte.size();
    for (const auto& j : schritte) {
        if (anzahl <= 1 || (belegt <= grenze && anzahl <= VerlaufHoechstschritte)) {
            break;
        }
        Entfernen(ordner, j);
        belegt -= std::min(belegt, groesse[j.nummer]);
        --anzahl;
    }
}

Verlaufsbereitschaft VerlaufBereit(const fs::path& ordnerPfad, std::uintmax_t groesse) {
    const std::string ordner = Schluessel(ordnerPfad);
    std::lock_guard sperre(Mutex());
    if (OhneWegZurueck(ordner)) {
        return {};
    }
    const Lagerart art = LagerPruefen(ordner);
    if (art == Lagerart::Fremd) {
        return {false, FremdGrund(ordner)};
    }
    if (art == Lagerart::Fehlt && ::access(ordner.c_str(), W_OK) != 0) {
        return {}; // nothing can change in the folder: the operation says so itself
    }
    Lagersperre lager(ordner);
    if (!lager.Gehalten()) {
        return {false, "Der Verlauf " + Lager(ordner).string() + " kann nicht angelegt werden."};
    }
    if (NaechsteNummer(ordner) > HoechsteNummer) {
        return {false, "Der Verlauf ist voll; leeren Sie ihn in den Optionen."};
    }
    // Links are what keeping a version costs nothing; without them a copy needs room.
    const fs::path probe = Lager(ordner) / "sperre.probe";
    ::unlink(probe.c_str());
    const bool verlinkt = ::link((Lager(ordner) / "sperre").c_str(), probe.c_str()) == 0;
    const int warum = errno;
    ::unlink(probe.c_str());
    if (verlinkt) {
        return {};
    }
    if (warum == EACCES || warum == EROFS) {
        return {false,
                "In den Verlauf " + Lager(ordner).string() + " kann nicht geschrieben werden."};
    }
    struct statvfs platz {};
    if (::statvfs(Lager(ordner).c_str(), &platz) == 0 &&
        static_cast<std::uintmax_t>(platz.f_bavail) * platz.f_frsize >=
            groesse + (std::uintmax_t{16} << 20)) {
        return {};
    }
    return {false, "Für eine Kopie des alten Stands ist auf dem Datenträger kein Platz."};
}

Verlaufsumfang VerlaufUmfang(const fs::path& ordnerPfad) {
    const std::string ordner = Schluessel(ordnerPfad);
    Verlaufsumfang umfang;
    umfang.grenze = Grenze(ordner);
    if (LagerPruefen(ordner) != Lagerart::Eigen) {
        return umfang;
    }
    for (const auto& s : VerlaufLesen(ordnerPfad)) {
        umfang.schritte += s.zurueckgenommen ? 0 : 1;
        umfang.zurueckgenommen += s.zurueckgenommen ? 1 : 0;
    }
    std::lock_guard sperre(Mutex());
    Lagersperre lager(ordner, false);
    for (const auto& [nummer, bytes] : Belegung(ordner)) {
        umfang.bytes += bytes;
    }
    return umfang;
}

Leerung VerlaufLeeren(const fs::path& ordnerPfad) {
    const std::string ordner = Schluessel(ordnerPfad);
    const Lagerart art = LagerPruefen(ordner);
    if (art == Lagerart::Fremd) {
        return {false, FremdGrund(ordner)};
    }
    if (art == Lagerart::Fehlt) {
        return {true, "Der Verlauf ist leer."};
    }
    // No operation and no undo may run meanwhile.
    Ordnersperre ordnersperre(ordnerPfad);
    if (!ordnersperre.Gehalten()) {
        return {false, GesperrtMeldung};
    }
    std::lock_guard sperre(Mutex());
    Lagersperre lager(ordner, false);
    if (!lager.Gehalten()) {
        return {false, FremdGrund(ordner)};
    }
    std::uintmax_t frei = 0;
    for (const auto& [nummer, bytes] : Belegung(ordner)) {
        frei += bytes;
    }
    for (const auto& [name, art2] : LagerInhalt(ordner)) {
        struct stat st {};
        const fs::path pfad = Lager(ordner) / name;
        if (art2.art != Lagername::Sperre && ::lstat(pfad.c_str(), &st) == 0 &&
            !S_ISDIR(st.st_mode)) {
            ImHintergrundEntfernen(pfad);
        }
    }
    OrdnerAbgleichen(Lager(ordner));
    return {true, "Der Verlauf wurde geleert; " + GroesseText(frei) + " wurden frei."};
}

std::string GroesseText(std::uintmax_t bytes) {
    const double kb = static_cast<double>(bytes) / 1024.0;
    char text[64];
    if (kb < 1024.0) {
        std::snprintf(text, sizeof text, "%.0f KB", kb);
    } else if (kb < 1024.0 * 1024.0) {
        std::snprintf(text, sizeof text, "%.0f MB", kb / 1024.0);
    } else {
        std::snprintf(text, sizeof text, "%.1f GB", kb / 1024.0 / 1024.0);
    }
    std::string ergebnis = text;
    std::replace(ergebnis.begin(), ergebnis.end(), '.', ',');
    return ergebnis;
}

void VerlaufAbwarten() {
    std::unique_lock sperre(Wartemutex());
    Wartebedingung().wait(sperre, [] { return laufendeAufraeumer == 0; });
}

void VerlaufTesthaken(void (*haken)(const char*)) {
    testhaken = haken;
}

} // namespace sonabel
