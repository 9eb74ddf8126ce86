#include "core/verlauf.h"

#include "core/bereichkopie.h"
#include "core/dateien.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <mutex>
#include <signal.h>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace sonabel {

namespace fs = std::filesystem;

namespace {

enum class Zustand { Offen, Getan, RueckLaeuft, Zurueck, VorLaeuft };

constexpr const char* ZustandWoerter[] = {"offen", "getan", "rueck-laeuft", "zurueck",
                                          "vor-laeuft"};

// One file of a step. An inode number of 0 means the file does not exist in that state; the
// version files are hard links, so the kept version has the inode the file had.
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
};

struct Journal {
    long nummer = 0;
    Zustand zustand = Zustand::Offen;
    long pid = 0;
    long folge = 0; // order of undoing, for redo
    std::string beschreibung;
    std::vector<Eintrag> eintraege;
};

// A step of this process not yet finished, per folder.
struct Offen {
    int tiefe = 0; // open scopes; 0 for a step of a single change
    bool angelegt = false;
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

bool ProzessLaeuft(long pid) {
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH);
}

// The folder's lock on its history, held while the journal is read or changed; other
// processes wait for it (never long: no operation runs inside it).
class Lagersperre {
  public:
    explicit Lagersperre(const std::string& ordner) : sperre_(Mutex()) {
        if (tiefe_++ > 0) {
            return;
        }
        const fs::path lager = Lager(ordner);
        if (::mkdir(lager.c_str(), 0700) != 0 && errno != EEXIST) {
            return;
        }
        fd_ = ::open((lager / "sperre").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ >= 0) {
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~Lagersperre() {
        if (--tiefe_ == 0 && fd_ >= 0) {
            ::close(fd_);
        }
    }
    bool Gehalten() const { return fd_ >= 0 || tiefe_ > 1; }
    Lagersperre(const Lagersperre&) = delete;
    Lagersperre& operator=(const Lagersperre&) = delete;

  private:
    std::lock_guard<std::recursive_mutex> sperre_;
    int fd_ = -1;
    static thread_local int tiefe_;
};

thread_local int Lagersperre::tiefe_ = 0;

bool Schreiben(const std::string& ordner, const Journal& j) {
    std::ostringstream text;
    text << "sonabel-verlauf 1\n"
         << "zustand " << ZustandWoerter[static_cast<int>(j.zustand)] << '\n'
         << "pid " << j.pid << '\n'
         << "folge " << j.folge << '\n'
         << "beschreibung " << j.beschreibung << '\n';
    for (const auto& e : j.eintraege) {
        if (e.bereich) {
            text << "b " << e.index << ' ' << e.vor << ' ' << e.position << ' ' << e.groesse << ' '
                 << e.name << '\n';
            continue;
        }
        text << "e " << e.index << ' ' << e.vor << ' ' << e.nach << ' ' << (e.papierkorb ? 1 : 0)
             << ' ' << e.name << '\n';
        if (!e.papierkorbPfad.empty()) {
            text << "t " << e.index << ' ' << e.papierkorbPfad << '\n';
        }
    }
    const std::string inhalt = text.str();
    const fs::path ziel = Schrittdatei(ordner, j.nummer);
    const fs::path neu = ziel.string() + ".neu";
    int fd = ::open(neu.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return false;
    }
    bool gut = ::write(fd, inhalt.data(), inhalt.size()) == static_cast<ssize_t>(inhalt.size()) &&
               ::fsync(fd) == 0;
    ::close(fd);
    if (!gut || ::rename(neu.c_str(), ziel.c_str()) != 0) {
        ::unlink(neu.c_str());
        return false;
    }
    return OrdnerAbgleichen(Lager(ordner));
}

std::optional<Journal> Lesen(const std::string& ordner, long nummer) {
    std::ifstream datei(Schrittdatei(ordner, nummer));
    std::string zeile;
    if (!datei || !std::getline(datei, zeile) || zeile != "sonabel-verlauf 1") {
        return std::nullopt;
    }
    Journal j;
    j.nummer = nummer;
    while (std::getline(datei, zeile)) {
        const auto leer = zeile.find(' ');
        const std::string wort = zeile.substr(0, leer);
        const std::string rest = leer == std::string::npos ? "" : zeile.substr(leer + 1);
        std::istringstream werte(rest);
        if (wort == "zustand") {
            auto it = std::find(std::begin(ZustandWoerter), std::end(ZustandWoerter), rest);
            if (it == std::end(ZustandWoerter)) {
                return std::nullopt;
            }
            j.zustand = static_cast<Zustand>(it - std::begin(ZustandWoerter));
        } else if (wort == "pid") {
            werte >> j.pid;
        } else if (wort == "folge") {
            werte >> j.folge;
        } else if (wort == "beschreibung") {
            j.beschreibung = rest;
        } else if (wort == "e") {
            Eintrag e;
            int papierkorb = 0;
            werte >> e.index >> e.vor >> e.nach >> papierkorb;
            werte.get();
            std::getline(werte, e.name);
            e.papierkorb = papierkorb != 0;
            if (!werte.eof() && werte.fail()) {
                return std::nullopt;
            }
            j.eintraege.push_back(e);
        } else if (wort == "b") {
            Eintrag e;
            e.bereich = true;
            werte >> e.index >> e.vor >> e.position >> e.groesse;
            werte.get();
            std::getline(werte, e.name);
            if (!werte.eof() && werte.fail()) {
                return std::nullopt;
            }
            e.nach = e.vor;
            j.eintraege.push_back(e);
        } else if (wort == "t") {
            int index = 0;
            werte >> index;
            werte.get();
            std::string pfad;
            std::getline(werte, pfad);
            for (auto& e : j.eintraege) {
                if (e.index == index) {
                    e.papierkorbPfad = pfad;
                }
            }
        }
    }
    return j;
}

// The numbers of the steps kept, oldest first.
std::vector<long> Nummern(const std::string& ordner) {
    std::vector<long> nummern;
    std::error_code fehler;
    for (const auto& eintrag : fs::directory_iterator(Lager(ordner), fehler)) {
        const std::string name = eintrag.path().filename().string();
        if (name.size() == 16 && name.ends_with(".schritt")) {
            nummern.push_back(std::strtol(name.c_str(), nullptr, 10));
        }
    }
    std::sort(nummern.begin(), nummern.end());
    return nummern;
}

fs::path Marke(const std::string& ordner, long nummer) {
    return Lager(ordner) / (Nummerntext(nummer) + ".anort");
}

void Entfernen(const std::string& ordner, const Journal& j) {
    // The journal first: versions without a journal are leftovers the clearing removes.
    ::unlink(Schrittdatei(ordner, j.nummer).c_str());
    ::unlink(Marke(ordner, j.nummer).c_str());
    // A version may be the last name of a large file: it is freed in the background, since a
    // new step drops what could be redone while the user waits for it.
    for (const auto& e : j.eintraege) {
        ImHintergrundEntfernen(Version(ordner, j.nummer, e.index, false));
        ImHintergrundEntfernen(Version(ordner, j.nummer, e.index, true));
    }
}

// The bytes of a file from `position` on (`anzahl` of them); nullopt when they cannot all be
// read.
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

std::optional<std::string> DateiInhalt(const fs::path& pfad) {
    const int fd = ::open(pfad.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        return std::nullopt;
    }
    auto bytes = BytesLesen(fd, 0, st.st_size);
    ::close(fd);
    return bytes;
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

// The file of a change in place, open for writing when it is still the file the change was
// made to (same inode, same length); -1 otherwise.
int BereichOeffnen(const std::string& ordner, const Eintrag& e, int art) {
    const int fd =
        ::open((fs::path(ordner) / e.name).c_str(), art | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_ino != e.vor ||
                    st.st_size != e.groesse)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

enum class Bereichsstand { Vorher, Nachher, Anders };

// Whether a change in place is in the file: its bytes are those before or after it, or neither
// (a write cut off, or the file changed since).
Bereichsstand Stand(const std::string& ordner, long nummer, const Eintrag& e) {
    const auto nach = DateiInhalt(Version(ordner, nummer, e.index, true));
    const auto vor = DateiInhalt(Version(ordner, nummer, e.index, false));
    const int fd = BereichOeffnen(ordner, e, O_RDONLY);
    if (fd < 0 || !nach || !vor) {
        if (fd >= 0) {
            ::close(fd);
        }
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

// Writes the kept bytes before or after a change in place back into its file, synced.
bool BereichSetzen(const std::string& ordner, long nummer, const Eintrag& e, bool nachher) {
    const auto bytes = DateiInhalt(Version(ordner, nummer, e.index, nachher));
    const int fd = BereichOeffnen(ordner, e, O_WRONLY);
    if (fd < 0 || !bytes) {
        if (fd >= 0) {
            ::close(fd);
        }
        return false;
    }
    const bool gut = BytesSchreiben(fd, e.position, *bytes) && ::fdatasync(fd) == 0;
    ::close(fd);
    return gut;
}

// Removes the copy in the Trash of a file brought back, with its information file.
void AusDemPapierkorb(Eintrag& e) {
    if (e.papierkorbPfad.empty()) {
        return;
    }
    const fs::path pfad(e.papierkorbPfad);
    ImHintergrundEntfernen(pfad);
    const fs::path info =
        pfad.parent_path().parent_path() / "info" / (pfad.filename().string() + ".trashinfo");
    ::unlink(info.c_str());
    e.papierkorbPfad.clear();
}

// Brings the file of `e` into the state before (`nachher` false) or after the step. The
// version it leaves must already be kept.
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
            QString imPapierkorb;
            if (!QFile::moveToTrash(QString::fromStdString(ziel.string()), &imPapierkorb)) {
                return false;
            }
            e.papierkorbPfad = imPapierkorb.toStdString();
            return true;
        }
        return ::unlink(ziel.c_str()) == 0;
    }
    const fs::path version = Version(ordner, nummer, e.index, nachher);
    const fs::path zwischen = fs::path(ordner) / EindeutigerName(".sonabel-", ".tmp");
    if (::link(version.c_str(), zwischen.c_str()) != 0) {
        return false;
    }
    if (::rename(zwischen.c_str(), ziel.c_str()) != 0) {
        ::unlink(zwischen.c_str());
        return false;
    }
    if (!nachher && e.papierkorb) {
        AusDemPapierkorb(e);
    }
    return true;
}

bool VonToterHand(const std::string& ordner, const Journal& j) {
    if (j.pid == ::getpid()) {
        auto& offen = OffeneSchritte();
        auto it = offen.find(ordner);
        return it == offen.end() || it->second.journal.nummer != j.nummer;
    }
    return !ProzessLaeuft(j.pid);
}

// Settles the steps that a killed process left unfinished. Under the lock.
void Aufloesen(const std::string& ordner) {
    for (long nummer : Nummern(ordner)) {
        auto j = Lesen(ordner, nummer);
        if (!j) {
            continue;
        }
        if (j->zustand == Zustand::Getan || j->zustand == Zustand::Zurueck) {
            // The mark of a change in place that was finished before its mark went.
            ::unlink(Marke(ordner, nummer).c_str());
            continue;
        }
        if (!VonToterHand(ordner, *j)) {
            continue;
        }
        const fs::path basis(ordner);
        if (j->zustand == Zustand::Offen) {
            const bool alleNeu = std::all_of(j->eintraege.begin(), j->eintraege.end(),
                                             [&](auto& e) { return IstNachher(ordner, *j, e); });
            if (alleNeu && !j->eintraege.empty()) {
                j->zustand = Zustand::Getan;
                Schreiben(ordner, *j);
                ::unlink(Marke(ordner, nummer).c_str());
                continue;
            }
            // A change in place cut off by the kill is undone here too: its old bytes are kept.
            for (Eintrag* e : InFolge(*j, true)) {
                if (Knoten(basis / e->name) == e->nach && e->nach != 0) {
                    Setzen(ordner, nummer, *e, false);
                }
            }
            OrdnerAbgleichen(basis);
            Entfernen(ordner, *j);
            continue;
        }
        // An undo or redo under way: its versions are kept, so it is finished.
        const bool nachher = j->zustand == Zustand::VorLaeuft;
        for (Eintrag* e : InFolge(*j, !nachher)) {
            if (Knoten(basis / e->name) == (nachher ? e->vor : e->nach)) {
                Setzen(ordner, nummer, *e, nachher);
            }
        }
        OrdnerAbgleichen(basis);
        j->zustand = nachher ? Zustand::Getan : Zustand::Zurueck;
        Schreiben(ordner, *j);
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

// The step of this process for `ordner`, created on the first change. Under the lock.
Journal* Anlegen(const std::string& ordner, const std::string& beschreibung) {
    auto& offen = OffeneSchritte()[ordner];
    if (offen.angelegt) {
        return &offen.journal;
    }
    Aufloesen(ordner);
    // A new step ends what could be redone.
    long letzte = 0;
    for (long nummer : Nummern(ordner)) {
        letzte = nummer;
        auto j = Lesen(ordner, nummer);
        if (j && j->zustand == Zustand::Zurueck) {
            Entfernen(ordner, *j);
        }
    }
    // A scope names its step; a single change names it by its file.
    const std::string name = offen.tiefe > 0 && !offen.journal.beschreibung.empty()
                                 ? offen.journal.beschreibung
                                 : beschreibung;
    offen.journal = Journal{};
    offen.journal.nummer = letzte + 1;
    offen.journal.pid = ::getpid();
    offen.journal.beschreibung = name;
    offen.angelegt = true;
    return &offen.journal;
}

// Adds a file to the open step of `ordner` and writes the journal to disk. The old version is
// linked into the history first.
void Vermerken(const std::string& ordner, const std::string& name, ino_t nach, bool papierkorb,
               const std::string& beschreibung) {
    if (name.find('\n') != std::string::npos) {
        return;
    }
    Journal* j = Anlegen(ordner, beschreibung);
    auto vorhanden = std::find_if(j->eintraege.begin(), j->eintraege.end(),
                                  [&](const Eintrag& e) { return e.name == name && !e.bereich; });
    if (vorhanden != j->eintraege.end()) {
        // Changed again within the step: the step still goes back to the first version.
        vorhanden->nach = nach;
        vorhanden->papierkorb = papierkorb;
        Schreiben(ordner, *j);
        return;
    }
    Eintrag e;
    e.index = static_cast<int>(j->eintraege.size());
    e.name = name;
    e.nach = nach;
    e.papierkorb = papierkorb;
    const fs::path datei = fs::path(ordner) / name;
    e.vor = Knoten(datei);
    if (e.vor != 0 &&
        ::link(datei.c_str(), Version(ordner, j->nummer, e.index, false).c_str()) != 0) {
        return; // no hard links here: the change goes ahead without a way back
    }
    j->eintraege.push_back(e);
    if (!Schreiben(ordner, *j)) {
        j->eintraege.pop_back();
        ::unlink(Version(ordner, j->nummer, e.index, false).c_str());
    }
}

// Ends the open step of `ordner`: the files whose change did not happen leave it.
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
            }
        }
        j.eintraege = geblieben;
        if (j.eintraege.empty()) {
            Entfernen(ordner, j);
        } else {
            j.zustand = Zustand::Getan;
            Schreiben(ordner, j);
            ::unlink(Marke(ordner, j.nummer).c_str());
        }
    }
    alle.erase(it);
    ImHintergrundAufraeumen(ordner);
}

bool Aufzeichnen(const fs::path& ordnerPfad, const std::string& name) {
    if (ordnerPfad.filename() == VerlaufOrdnername) {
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

std::string Name(const Eintrag& e) {
    return e.name;
}

Verlaufsantwort Ausfuehren(const fs::path& ordnerPfad, const std::string& datei, bool rueck) {
    const std::string ordner = Schluessel(ordnerPfad);
    Verlaufsantwort antwort;
    std::error_code fehler;
    if (!fs::is_directory(Lager(ordner), fehler)) {
        antwort.meldung =
            rueck ? "Es gibt nichts rückgängig zu machen." : "Es gibt nichts zu wiederholen.";
        return antwort;
    }
    Lagersperre sperre(ordner);
    Aufloesen(ordner);
    // Undo and redo write into the track folder like every operation: hidden files that
    // killed runs left there go first.
    VerwaisteTemporaerdateienEntfernen(ordnerPfad);
    std::optional<Journal> gewaehlt;
    long hoechsteFolge = 0;
    std::vector<Journal> alle;
    for (long nummer : Nummern(ordner)) {
        auto j = Lesen(ordner, nummer);
        if (!j) {
            continue;
        }
        alle.push_back(*j);
        hoechsteFolge = std::max(hoechsteFolge, j->folge);
        const bool passt =
            datei.empty() || std::any_of(j->eintraege.begin(), j->eintraege.end(),
                                         [&](const Eintrag& e) { return e.name == datei; });
        if (!passt) {
            continue;
        }
        if (rueck && j->zustand == Zustand::Getan) {
            gewaehlt = j;
        } else if (!rueck && j->zustand == Zustand::Zurueck &&
                   (!gewaehlt || j->folge > gewaehlt->folge)) {
            gewaehlt = j;
        }
    }
    if (!gewaehlt) {
        antwort.meldung =
            rueck ? "Es gibt nichts rückgängig zu machen." : "Es gibt nichts zu wiederholen.";
        return antwort;
    }
    Journal& j = *gewaehlt;
    const fs::path basis(ordner);
    for (const auto& e : j.eintraege) {
        // A file changed in place by a later step still has its inode: that step must be
        // undone first.
        const bool spaeterAmOrt = std::any_of(alle.begin(), alle.end(), [&](const Journal& a) {
            return a.nummer > j.nummer && a.zustand == Zustand::Getan &&
                   std::any_of(a.eintraege.begin(), a.eintraege.end(),
                               [&](const Eintrag& b) { return b.bereich && b.name == e.name; });
        });
        // A change in place that a replacement of its file followed is taken back after it: the
        // replacement's check covers the file as it is.
        if (e.bereich && rueck && Spaeter(j, e)) {
            continue;
        }
        const bool unveraendert =
            !spaeterAmOrt &&
            (e.bereich ? Stand(ordner, j.nummer, e) ==
                             (rueck ? Bereichsstand::Nachher : Bereichsstand::Vorher)
                       : Knoten(basis / e.name) == (rueck ? e.nach : e.vor));
        if (!unveraendert) {
            antwort.meldung = e.name + " wurde seitdem verändert; " + j.beschreibung +
                              (rueck ? " kann nicht rückgängig gemacht werden."
                                     : " kann nicht wiederholt werden.");
            return antwort;
        }
    }
    if (rueck) {
        // The version that goes away is kept first, for redo.
        for (const auto& e : j.eintraege) {
            const fs::path nach = Version(ordner, j.nummer, e.index, true);
            if (e.bereich) {
                continue; // its bytes after the change are kept since it was made
            }
            if (e.nach != 0 && Knoten(nach) != e.nach) {
                ::unlink(nach.c_str());
                if (::link((basis / e.name).c_str(), nach.c_str()) != 0) {
                    antwort.meldung = j.beschreibung + " kann nicht rückgängig gemacht werden.";
                    return antwort;
                }
            }
        }
        j.folge = hoechsteFolge + 1;
    }
    j.zustand = rueck ? Zustand::RueckLaeuft : Zustand::VorLaeuft;
    j.pid = ::getpid();
    if (!Schreiben(ordner, j)) {
        antwort.meldung = "Der Verlauf konnte nicht geschrieben werden.";
        return antwort;
    }
    bool gelungen = true;
    for (Eintrag* e : InFolge(j, rueck)) {
        gelungen = Setzen(ordner, j.nummer, *e, !rueck) && gelungen;
    }
    OrdnerAbgleichen(basis);
    j.zustand = rueck ? Zustand::Zurueck : Zustand::Getan;
    Schreiben(ordner, j);
    antwort.erledigt = gelungen;
    antwort.meldung = (rueck ? "Rückgängig: " : "Wiederholt: ") + j.beschreibung;
    for (const auto& e : j.eintraege) {
        if ((rueck ? e.vor : e.nach) != 0 && (datei.empty() || e.name == datei)) {
            antwort.datei = Name(e);
            break;
        }
    }
    if (antwort.datei.empty()) {
        for (const auto& e : j.eintraege) {
            if ((rueck ? e.vor : e.nach) != 0) {
                antwort.datei = Name(e);
                break;
            }
        }
    }
    return antwort;
}

} // namespace

Schritt::Schritt(const fs::path& ordner, std::string beschreibung) : ordner_(Schluessel(ordner)) {
    std::lock_guard sperre(Mutex());
    auto& offen = OffeneSchritte()[ordner_];
    if (offen.tiefe++ == 0 && !offen.angelegt) {
        offen.journal.beschreibung = std::move(beschreibung);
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

void VersionBewahren(const fs::path& ziel, int neuFd) {
    const std::string ordner = Schluessel(ziel.parent_path());
    const std::string name = ziel.filename().string();
    std::lock_guard sperre(Mutex());
    // Outside a scope only a changed track is a step: a new file there is a recording or a
    // rescued take, which may land in any folder (the home folder too).
    if (!ImSchritt(ordner) &&
        (!Aufzeichnen(fs::path(ordner), name) || Knoten(fs::path(ordner) / name) == 0)) {
        return;
    }
    struct stat neu {};
    if (::fstat(neuFd, &neu) != 0) {
        return;
    }
    Lagersperre lager(ordner);
    if (!lager.Gehalten()) {
        return;
    }
    Vermerken(ordner, name, neu.st_ino, false, "Änderung von " + name);
    Haken("vor-umbenennen");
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
    // Outside a scope only a track is a step, as for a replacement.
    if ((!ImSchritt(ordner) && !Aufzeichnen(fs::path(ordner), name)) ||
        name.find('\n') != std::string::npos || anzahl <= 0 || anzahl > AmOrtHoechstens ||
        position < 0) {
        return Bereichsersetzung::NichtHier;
    }
    // Only a regular file of the user's own with one name and the owner's write bit: a link, a
    // second name (whose other name would change too), a file made read-only or someone else's
    // take the replacement's way, with its refusals.
    const int fd =
        ::open((fs::path(ordner) / name).c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        return Bereichsersetzung::NichtHier;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 ||
        (st.st_mode & S_IWUSR) == 0 || st.st_uid != ::geteuid() || st.st_size < AmOrtAbGroesse ||
        position + anzahl > st.st_size || anzahl > st.st_size / AmOrtAnteil) {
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
    Eintrag e;
    e.index = static_cast<int>(j->eintraege.size());
    e.name = name;
    e.vor = e.nach = st.st_ino;
    e.bereich = true;
    e.position = position;
    e.groesse = st.st_size;
    const fs::path vorher = Version(ordner, j->nummer, e.index, false);
    const fs::path nachher = Version(ordner, j->nummer, e.index, true);
    bool bereit = VersionSchreiben(vorher, *alt) && VersionSchreiben(nachher, neu);
    if (bereit) {
        const int marke = ::open(Marke(ordner, j->nummer).c_str(),
                                 O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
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
        ::fdatasync(fd);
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
    DIR* lager = ::opendir(Lager(ordner).c_str());
    if (!lager) {
        return;
    }
    bool markiert = false;
    while (dirent* eintrag = ::readdir(lager)) {
        markiert = markiert || std::string_view(eintrag->d_name).ends_with(".anort");
    }
    ::closedir(lager);
    if (markiert) {
        std::lock_guard sperre(Mutex());
        Lagersperre lagersperre(ordner);
        Aufloesen(ordner);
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
    Lagersperre lager(ordner);
    if (!lager.Gehalten()) {
        return;
    }
    const std::string beschreibung = "Umbenennen von " + altName + " in " + neuName;
    Vermerken(ordner, altName, 0, false, beschreibung);
    Vermerken(ordner, neuName, knoten, false, beschreibung);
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
    Lagersperre lager(ordner);
    if (lager.Gehalten()) {
        Vermerken(ordner, name, 0, false, "Löschen von " + name);
    }
    const bool entfernt = ::unlink((fs::path(ordner) / name).c_str()) == 0;
    if (!ImSchritt(ordner)) {
        Abschliessen(ordner);
    }
    return entfernt;
}

bool InDenPapierkorb(const fs::path& datei) {
    const std::string ordner = Schluessel(datei.parent_path());
    const std::string name = datei.filename().string();
    std::lock_guard sperre(Mutex());
    Lagersperre lager(ordner);
    if (lager.Gehalten()) {
        Vermerken(ordner, name, 0, true, "Löschen von " + name);
    }
    QString imPapierkorb;
    const bool verschoben = QFile::moveToTrash(
        QString::fromStdString((fs::path(ordner) / name).string()), &imPapierkorb);
    auto& alle = OffeneSchritte();
    auto it = alle.find(ordner);
    if (verschoben && it != alle.end() && it->second.angelegt) {
        for (auto& e : it->second.journal.eintraege) {
            if (e.name == name) {
                e.papierkorbPfad = imPapierkorb.toStdString();
            }
        }
        Schreiben(ordner, it->second.journal);
    }
    if (!ImSchritt(ordner)) {
        Abschliessen(ordner);
    }
    return verschoben;
}

std::vector<Verlaufsschritt> VerlaufLesen(const fs::path& ordnerPfad) {
    const std::string ordner = Schluessel(ordnerPfad);
    std::vector<Verlaufsschritt> schritte;
    std::error_code fehler;
    if (!fs::is_directory(Lager(ordner), fehler)) {
        return schritte;
    }
    Lagersperre sperre(ordner);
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
    std::error_code fehler;
    if (!fs::is_directory(Lager(ordner), fehler)) {
        return;
    }
    Lagersperre sperre(ordner);
    Aufloesen(ordner);
    std::vector<Journal> schritte;
    std::map<long, bool> bekannt;
    for (long nummer : Nummern(ordner)) {
        if (auto j = Lesen(ordner, nummer)) {
            bekannt[nummer] = true;
            schritte.push_back(*j);
        }
    }
    // Versions of no journal (a kill while a step was dropped) and unfinished journal files.
    std::uintmax_t belegt = 0;
    std::map<long, std::uintmax_t> groesse;
    for (const auto& eintrag : fs::directory_iterator(Lager(ordner), fehler)) {
        const std::string name = eintrag.path().filename().string();
        if (name == "sperre" || name.ends_with(".schritt")) {
            continue;
        }
        const long nummer = std::strtol(name.c_str(), nullptr, 10);
        const auto& offen = OffeneSchritte();
        auto it = offen.find(ordner);
        const bool inArbeit = it != offen.end() && it->second.journal.nummer == nummer;
        if (!bekannt.contains(nummer) && !inArbeit) {
            ::unlink(eintrag.path().c_str());
            continue;
        }
        struct stat st {};
        if (::lstat(eintrag.path().c_str(), &st) == 0 && st.st_nlink == 1) {
            // Held only by the history: its blocks are what keeping it costs.
            groesse[nummer] += static_cast<std::uintmax_t>(st.st_blocks) * 512;
            belegt += static_cast<std::uintmax_t>(st.st_blocks) * 512;
        }
    }
    std::size_t anzahl = schritte.size();
    for (const auto& j : schritte) {
        if (anzahl <= VerlaufMindestschritte ||
            (belegt <= VerlaufPlatz && anzahl <= VerlaufHoechstschritte)) {
            break;
        }
        Entfernen(ordner, j);
        belegt -= std::min(belegt, groesse[j.nummer]);
        --anzahl;
    }
}

void VerlaufAbwarten() {
    std::unique_lock sperre(Wartemutex());
    Wartebedingung().wait(sperre, [] { return laufendeAufraeumer == 0; });
}

void VerlaufTesthaken(void (*haken)(const char*)) {
    testhaken = haken;
}

} // namespace sonabel
