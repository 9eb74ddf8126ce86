#include "core/dateien.h"

#include "core/ergebnis.h"
#include "core/verlauf.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace sonabel {

namespace fs = std::filesystem;

bool DateiVorhanden(const fs::path& pfad) {
    std::error_code fehler;
    [[maybe_unused]] auto laenge = fs::file_size(pfad, fehler);
    return !fehler;
}

namespace {

// Hidden temporary files: ".sonabel-<pid>-<16 hex>.tmp".
constexpr std::string_view TemporaerVorne = ".sonabel-";
constexpr std::string_view TemporaerHinten = ".tmp";

std::atomic<bool> nurBenannt{false};

std::uint64_t Zufall() {
    std::uint64_t wert = 0;
    if (::getrandom(&wert, sizeof wert, 0) == static_cast<ssize_t>(sizeof wert)) {
        return wert;
    }
    // No entropy source: still unique in this process, and hard enough to guess in time.
    static std::atomic<std::uint64_t> zaehler{0};
    timespec zeit{};
    ::clock_gettime(CLOCK_MONOTONIC, &zeit);
    return (static_cast<std::uint64_t>(zeit.tv_nsec) << 20) ^
           static_cast<std::uint64_t>(zeit.tv_sec) ^ (zaehler++ * 0x9E3779B97F4A7C15ull);
}

std::string OrdnerText(const fs::path& ziel) {
    fs::path ordner = ziel.parent_path();
    return ordner.empty() ? std::string(".") : ordner.string();
}

bool ProzessLebt(long pid) {
    if (pid <= 0) {
        return false;
    }
    return pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

// The process id in a name of ours, or -1 when the name is not one of our temporary files.
// Also knows the names of earlier versions: ".NAME.<pid>.<counter>.tmp".
long PidAusName(std::string_view name) {
    auto zahl = [](std::string_view text) -> long {
        if (text.empty() || text.size() > 10) {
            return -1;
        }
        long wert = 0;
        for (char c : text) {
            if (c < '0' || c > '9') {
                return -1;
            }
            wert = wert * 10 + (c - '0');
        }
        return wert;
    };
    if (!name.ends_with(TemporaerHinten) || !name.starts_with('.')) {
        return -1;
    }
    name.remove_suffix(TemporaerHinten.size());
    if (name.starts_with(TemporaerVorne)) {
        name.remove_prefix(TemporaerVorne.size());
        const auto strich = name.find('-');
        if (strich == std::string_view::npos || name.size() - strich - 1 != 16) {
            return -1;
        }
        return zahl(name.substr(0, strich));
    }
    const auto letzter = name.rfind('.');
    if (letzter == std::string_view::npos || zahl(name.substr(letzter + 1)) < 0) {
        return -1;
    }
    const auto vorletzter = name.rfind('.', letzter - 1);
    if (vorletzter == std::string_view::npos || vorletzter == 0) {
        return -1;
    }
    return zahl(name.substr(vorletzter + 1, letzter - vorletzter - 1));
}

} // namespace

namespace {

// The one background closer: a thread started at the first handed-over close, joined at exit.
struct Schliesser {
    std::mutex mutex;
    std::condition_variable bedingung;
    std::deque<int> warteschlange;
    int inArbeit = 0;
    bool ende = false;
    std::atomic<bool> gestartet{false};
    std::atomic<pid_t> prozess{0}; // a child after fork() has no closer thread: it closes at once
    std::thread faden;
};

Schliesser& DerSchliesser() {
    // Never destroyed: a late close after the exit handler is done at once instead.
    static auto* schliesser = new Schliesser;
    return *schliesser;
}

void SchliesserArbeit() {
    auto& s = DerSchliesser();
    std::unique_lock sperre(s.mutex);
    for (;;) {
        s.bedingung.wait(sperre, [&] { return s.ende || !s.warteschlange.empty(); });
        if (s.warteschlange.empty()) {
            return;
        }
        const int fd = s.warteschlange.front();
        s.warteschlange.pop_front();
        ++s.inArbeit;
        sperre.unlock();
        ::close(fd);
        sperre.lock();
        --s.inArbeit;
        s.bedingung.notify_all();
    }
}

void SchliesserBeenden() {
    auto& s = DerSchliesser();
    if (s.prozess != ::getpid()) {
        return;
    }
    {
        std::lock_guard sperre(s.mutex);
        s.ende = true;
    }
    s.bedingung.notify_all();
    if (s.faden.joinable()) {
        s.faden.join();
    }
}

} // namespace

void ImHintergrundSchliessen(int fd) {
    if (fd < 0) {
        return;
    }
    auto& s = DerSchliesser();
    if (s.gestartet && s.prozess != ::getpid()) {
        ::close(fd);
        return;
    }
    {
        std::lock_guard sperre(s.mutex);
        if (!s.ende) {
            if (!s.gestartet) {
                try {
                    s.faden = std::thread(SchliesserArbeit);
                    s.gestartet = true;
                    s.prozess = ::getpid();
                    std::atexit(SchliesserBeenden);
                } catch (const std::system_error&) {
                }
            }
            if (s.gestartet) {
                s.warteschlange.push_back(fd);
                s.bedingung.notify_all();
                return;
            }
        }
    }
    ::close(fd);
}

void ImHintergrundEntfernen(const fs::path& pfad) {
    // Held open across the unlink, the file is freed by the close, not by the unlink.
    const int fd = ::open(pfad.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    ::unlink(pfad.c_str());
    ImHintergrundSchliessen(fd);
}

void HintergrundSchliessenAbwarten() {
    auto& s = DerSchliesser();
    if (s.prozess != ::getpid()) {
        return;
    }
    std::unique_lock sperre(s.mutex);
    s.bedingung.wait(sperre, [&] { return s.warteschlange.empty() && s.inArbeit == 0; });
}

std::string EindeutigerName(std::string_view vorne, std::string_view hinten) {
    char zufall[17];
    std::snprintf(zufall, sizeof zufall, "%016llx", static_cast<unsigned long long>(Zufall()));
    return std::string(vorne) + std::to_string(::getpid()) + "-" + zufall + std::string(hinten);
}

std::string SchreibgeschuetztMeldung(const std::string& name) {
    return "Die Datei " + name + " ist schreibgeschützt und wird nicht verändert.";
}

void NurBenannteTemporaerdateien(bool an) {
    nurBenannt = an;
}

bool OrdnerAbgleichen(const fs::path& ordner) {
    const std::string text = ordner.empty() ? std::string(".") : ordner.string();
    int fd = ::open(text.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool gut = ::fsync(fd) == 0;
    ::close(fd);
    return gut;
}

void VerwaisteTemporaerdateienEntfernen(const fs::path& ordner) {
    const std::string text = ordner.empty() ? std::string(".") : ordner.string();
    int fd = ::open(text.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    DIR* verzeichnis = ::fdopendir(fd);
    if (!verzeichnis) {
        ::close(fd);
        return;
    }
    while (dirent* eintrag = ::readdir(verzeichnis)) {
        const long pid = PidAusName(eintrag->d_name);
        if (pid > 0 && !ProzessLebt(pid)) {
            // unlinkat never follows a link: a planted link is removed, not its target.
            ::unlinkat(::dirfd(verzeichnis), eintrag->d_name, 0);
        }
    }
    ::closedir(verzeichnis);
}

bool AtomarUmbenennen(const fs::path& quelle, const fs::path& ziel) {
    int fd = ::open(quelle.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return false;
    }
    bool gut = ::fsync(fd) == 0;
    ::close(fd);
    if (!gut || ::rename(quelle.c_str(), ziel.c_str()) != 0) {
        return false;
    }
    return OrdnerAbgleichen(ziel.parent_path());
}

SichereErsetzung::SichereErsetzung(fs::path ziel, fs::path) : ziel_(std::move(ziel)) {
    zielname_ = ziel_.filename().string();
    ordnerFd_ = ::open(OrdnerText(ziel_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (ordnerFd_ < 0 || zielname_.empty() || zielname_ == "." || zielname_ == "..") {
        fehler_ = Ersetzungsfehler::Dateifehler;
        return;
    }
    struct stat alt {};
    // A link at the target's name is replaced, never followed: what it points to, whoever
    // planted it, gives the new file neither its owner nor its mode, nor a refusal.
    if (::fstatat(ordnerFd_, zielname_.c_str(), &alt, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(alt.st_mode)) {
        // The owner's write bit says whether the user wants the file changed; root could
        // write it anyway, so the permission check of the system does not tell.
        if ((alt.st_mode & S_IWUSR) == 0) {
            fehler_ = Ersetzungsfehler::Schreibgeschuetzt;
            return;
        }
        zielVorhanden_ = true;
        // A second name of someone else's file (a hard link planted in a shared folder) does not
        // hand over its owner and mode either.
        attributeErben_ = alt.st_nlink == 1;
        modus_ = alt.st_mode & 07777;
        besitzer_ = alt.st_uid;
        gruppe_ = alt.st_gid;
    }
    if (!nurBenannt) {
        fd_ = ::openat(ordnerFd_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        unbenannt_ = fd_ >= 0;
    }
    for (int versuch = 0; fd_ < 0 && versuch < 16; ++versuch) {
        // No unnamed files here (an older kernel, some network and FUSE file systems).
        versteckt_ = EindeutigerName(TemporaerVorne, TemporaerHinten);
        fd_ = ::openat(ordnerFd_, versteckt_.c_str(),
                       O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd_ < 0) {
        versteckt_.clear();
        fehler_ = Ersetzungsfehler::Dateifehler;
        return;
    }
    temporaer_ = "/proc/self/fd/" + std::to_string(fd_);
    if (::access(temporaer_.c_str(), F_OK) != 0) {
        // Without /proc the named file is the only way back to it.
        temporaer_ = versteckt_.empty() ? fs::path() : ziel_.parent_path() / versteckt_;
    }
}

SichereErsetzung::~SichereErsetzung() {
    if (!erledigt_) {
        Verwerfen();
    }
    if (ordnerFd_ >= 0) {
        ::close(ordnerFd_);
    }
}

std::string SichereErsetzung::Meldung() const {
    if (fehler_ == Ersetzungsfehler::Schreibgeschuetzt) {
        return SchreibgeschuetztMeldung(zielname_);
    }
    if (fehler_ == Ersetzungsfehler::OhneVerlauf) {
        return OhneVerlaufMeldung(zielname_);
    }
    return "Die Datei " + zielname_ + " konnte nicht geschrieben werden.";
}

bool SichereErsetzung::Bereitstellen() {
    if (bereitgestellt_) {
        return true;
    }
    if (erledigt_ || fd_ < 0) {
        return false;
    }
    if (attributeErben_) {
        // The owner first: changing it clears the set-id bits that the mode then restores.
        if (::fchown(fd_, besitzer_, gruppe_) != 0) {
            [[maybe_unused]] int nurGruppe = ::fchown(fd_, static_cast<uid_t>(-1), gruppe_);
        }
        if (::fchmod(fd_, modus_) != 0) {
            Verwerfen();
            return false;
        }
    }
    if (::fsync(fd_) != 0) {
        fehler_ = Ersetzungsfehler::Dateifehler;
        Verwerfen();
        return false;
    }
    if (unbenannt_) {
        // Linking onto an existing name fails, so the file gets a hidden unique name first
        // and is renamed over the target after. Linking through /proc needs no privilege.
        const std::string proc = "/proc/self/fd/" + std::to_string(fd_);
        bool verlinkt = false;
        for (int versuch = 0; !verlinkt && versuch < 16; ++versuch) {
            versteckt_ = EindeutigerName(TemporaerVorne, TemporaerHinten);
            verlinkt = ::linkat(AT_FDCWD, proc.c_str(), ordnerFd_, versteckt_.c_str(),
                                AT_SYMLINK_FOLLOW) == 0 ||
                       ::linkat(fd_, "", ordnerFd_, versteckt_.c_str(), AT_EMPTY_PATH) == 0;
            if (!verlinkt && errno != EEXIST) {
                break;
            }
        }
        if (!verlinkt) {
            versteckt_.clear();
            fehler_ = Ersetzungsfehler::Dateifehler;
            Verwerfen();
            return false;
        }
    }
    bereitgestellt_ = true;
    return true;
}

bool SichereErsetzung::Einsetzen(Ordnerabgleich abgleich) {
    if (!Bereitstellen()) {
        return false;
    }
    // Renaming over the last name of a large file frees its blocks inside the rename (about
    // 0.3 s for 256 MB here). Held open, the old file is freed when it is closed, which a
    // background thread does, so that the user does not wait for it; a crash meanwhile leaves
    // an orphan that the file system frees itself.
    const int alt = zielVorhanden_ ? ::openat(ordnerFd_, zielname_.c_str(),
                                              O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK)
                                   : -1;
    // The old version goes into the folder's history (a hard link), on the disk before the
    // rename, so that the change can be undone.
    if (!VersionBewahren(ziel_, fd_)) {
        VersionEingesetzt(ziel_);
        if (alt >= 0) {
            ::close(alt);
        }
        fehler_ = Ersetzungsfehler::OhneVerlauf;
        Verwerfen();
        return false;
    }
    const bool umbenannt =
        ::renameat(ordnerFd_, versteckt_.c_str(), ordnerFd_, zielname_.c_str()) == 0;
    VersionEingesetzt(ziel_);
    if (!umbenannt) {
        if (alt >= 0) {
            ::close(alt);
        }
        fehler_ = Ersetzungsfehler::Dateifehler;
        Verwerfen();
        return false;
    }
    ImHintergrundSchliessen(alt);
    versteckt_.clear();
    erledigt_ = true;
    ::close(fd_);
    fd_ = -1;
    if (abgleich == Ordnerabgleich::Sofort) {
        // The new file is in place whatever this says; only a failing disk makes it fail.
        [[maybe_unused]] int abgeglichen = ::fsync(ordnerFd_);
    }
    return true;
}

bool SichereErsetzung::Uebernehmen() {
    return !erledigt_ && Einsetzen(Ordnerabgleich::Sofort);
}

void SichereErsetzung::Verwerfen() {
    if (!versteckt_.empty() && ordnerFd_ >= 0) {
        ::unlinkat(ordnerFd_, versteckt_.c_str(), 0);
        versteckt_.clear();
    }
    if (fd_ >= 0) {
        // An unfinished large file is freed by this close.
        ImHintergrundSchliessen(fd_);
        fd_ = -1;
    }
    erledigt_ = true;
}

bool DateiErsetzen(const fs::path& ziel, std::string_view inhalt) {
    SichereErsetzung ersetzung(ziel);
    for (std::size_t geschrieben = 0; ersetzung.Bereit() && geschrieben < inhalt.size();) {
        const ssize_t n = ::write(ersetzung.Deskriptor(), inhalt.data() + geschrieben,
                                  inhalt.size() - geschrieben);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        geschrieben += static_cast<std::size_t>(n);
    }
    return ersetzung.Uebernehmen();
}

bool Schreibprobe(const fs::path& ordner) {
    SichereErsetzung probe(ordner / ".sonabel-probe");
    const bool gut = probe.Bereit() && ::write(probe.Deskriptor(), "\n", 1) == 1;
    probe.Verwerfen();
    return gut;
}

// ---- Locks --------------------------------------------------------------------------------

namespace {

struct GehalteneSperre {
    pid_t prozess = 0; // a child after fork() inherits the table, not the locks' meaning
    std::thread::id faden;
    bool exklusiv = false;
    int anzahl = 0;
    int fd = -1;
};

std::mutex sperrenMutex;
std::map<std::pair<dev_t, ino_t>, GehalteneSperre>& Gehaltene() {
    static std::map<std::pair<dev_t, ino_t>, GehalteneSperre> gehaltene;
    return gehaltene;
}

} // namespace

Sperre::Sperre(const fs::path& pfad, Sperrart art) {
    const std::string text = pfad.empty() ? std::string(".") : pfad.string();
    // A track that was replaced between opening and locking is opened again, so that the
    // lock always sits on what the name means now.
    for (int versuch = 0; versuch < 8; ++versuch) {
        int fd = ::open(text.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
            if (fd >= 0) {
                ::close(fd);
            }
            gehalten_ = true; // nothing to lock
            return;
        }
        const auto schluessel = std::make_pair(st.st_dev, st.st_ino);
        std::lock_guard<std::mutex> lock(sperrenMutex);
        auto& gehaltene = Gehaltene();
        if (auto it = gehaltene.find(schluessel);
            it != gehaltene.end() && it->second.prozess != ::getpid()) {
            gehaltene.erase(it);
        }
        if (auto it = gehaltene.find(schluessel); it != gehaltene.end()) {
            ::close(fd);
            // Shared locks are shared by the threads of this process too; an exclusive one
            // only by the thread that holds it, for the operations it calls.
            const bool teilen = art == Sperrart::Gemeinsam && !it->second.exklusiv;
            if (!teilen && it->second.faden != std::this_thread::get_id()) {
                return;
            }
            ++it->second.anzahl;
            gehalten_ = eingetragen_ = true;
            geraet_ = st.st_dev;
            knoten_ = st.st_ino;
            return;
        }
        const int wie = art == Sperrart::Exklusiv ? LOCK_EX : LOCK_SH;
        if (::flock(fd, wie | LOCK_NB) != 0) {
            ::close(fd);
            return;
        }
        struct stat jetzt {};
        if (::stat(text.c_str(), &jetzt) != 0 || jetzt.st_dev != st.st_dev ||
            jetzt.st_ino != st.st_ino) {
            ::close(fd);
            continue;
        }
        gehaltene[schluessel] = GehalteneSperre{::getpid(), std::this_thread::get_id(),
                                                art == Sperrart::Exklusiv, 1, fd};
        gehalten_ = eingetragen_ = true;
        geraet_ = st.st_dev;
        knoten_ = st.st_ino;
        return;
    }
}

Sperre::~Sperre() {
    if (!eingetragen_) {
        return;
    }
    std::lock_guard<std::mutex> lock(sperrenMutex);
    auto& gehaltene = Gehaltene();
    auto it = gehaltene.find({geraet_, knoten_});
    if (it != gehaltene.end() && --it->second.anzahl == 0) {
        // The lock of a track that was replaced meanwhile sits on the old file: when this is
        // its last reference, the close frees it, so it is closed in the background. A lock on
        // a file that still has a name is released at once, for the next operation.
        struct stat st {};
        if (::fstat(it->second.fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 0) {
            ImHintergrundSchliessen(it->second.fd);
        } else {
            ::close(it->second.fd);
        }
        gehaltene.erase(it);
    }
}

namespace {
fs::path OrdnerVon(const fs::path& spur) {
    fs::path ordner = spur.parent_path();
    return ordner.empty() ? fs::path(".") : ordner;
}
} // namespace

Spursperre::Spursperre(const fs::path& spur)
    : ordner_(OrdnerVon(spur), Sperrart::Gemeinsam), spur_(spur, Sperrart::Exklusiv) {
    if (Gehalten()) {
        VerwaisteTemporaerdateienEntfernen(OrdnerVon(spur));
        // A change in place that a killed process left half written is undone before anyone
        // reads the track.
        AmOrtAufloesen(OrdnerVon(spur));
    }
}

Ordnersperre::Ordnersperre(const fs::path& ordner) : ordner_(ordner, Sperrart::Exklusiv) {
    if (Gehalten()) {
        VerwaisteTemporaerdateienEntfernen(ordner);
        AmOrtAufloesen(ordner);
    }
}

} // namespace sonabel
