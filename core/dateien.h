#pragma once
// Every file the program writes goes through here: created exclusively, never through a link,
// under a name nobody can predict, and renamed over its target in one step once it is on the
// disk. Operations on a track hold an advisory lock on it for their whole length.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace sonabel {

// True when the length of the file can be read: a file of 0 bytes exists, a folder does not.
bool DateiVorhanden(const std::filesystem::path& pfad);

// The one generator of unique names: `vorne` + this process's id + "-" + 16 random hex
// digits + `hinten`. The process id lets a later run tell leftovers of dead processes from
// files still being written; the random part keeps the name unpredictable.
std::string EindeutigerName(std::string_view vorne, std::string_view hinten);

inline constexpr const char* GesperrtMeldung =
    "Die Datei wird gerade von einem anderen Vorgang bearbeitet.";
// "Die Datei NAME ist schreibgeschützt ..." for a target the user has made read-only.
std::string SchreibgeschuetztMeldung(const std::string& name);

enum class Ersetzungsfehler {
    Keiner,
    Schreibgeschuetzt, // the target exists without write permission for its owner
    Dateifehler,       // the file could not be created, written or renamed
    OhneVerlauf,       // the old version could not be kept for undo; nothing was replaced
};

enum class Ordnerabgleich { Sofort, Spaeter };

// A file written beside its target and renamed over it in one step, so that a crash or a
// failure in the middle never leaves the user without the old file. The constructor creates
// the new file: unnamed (O_TMPFILE) where the file system allows it, so that a kill leaves
// nothing behind, else under a hidden unique name, exclusively and without following links.
// Until the replacement succeeds the target is untouched; the destructor throws an unfinished
// file away. The result keeps the target's mode and, where permitted, its owner and group; a
// target without write permission is refused before anything is created.
class SichereErsetzung {
  public:
    // `temporaer` is no longer used: every new file gets an unpredictable name of its own.
    explicit SichereErsetzung(std::filesystem::path ziel, std::filesystem::path temporaer = {});
    ~SichereErsetzung();
    SichereErsetzung(const SichereErsetzung&) = delete;
    SichereErsetzung& operator=(const SichereErsetzung&) = delete;

    // True when the new file is open for writing.
    bool Bereit() const { return fd_ >= 0; }
    Ersetzungsfehler Fehler() const { return fehler_; }
    // The German message for the failure, naming the target.
    std::string Meldung() const;
    const std::filesystem::path& Ziel() const { return ziel_; }
    // The open new file (read and write); -1 when it could not be created.
    int Deskriptor() const { return fd_; }
    // A path under which the new file can be opened again while it is written (its entry in
    // /proc/self/fd, which no one else can plant); empty when it could not be created.
    const std::filesystem::path& TemporaererPfad() const { return temporaer_; }

    // Flushes the new file to disk and renames it over the target, then syncs the folder.
    // False on failure; the target is then as it was.
    bool Uebernehmen();
    // The two halves, for several files replaced together (the parts of a split): first
    // every file Bereitstellen (on the disk, mode set, under its hidden name), then every one
    // Einsetzen in one quick pass, then the folder synced once (OrdnerAbgleichen).
    bool Bereitstellen();
    bool Einsetzen(Ordnerabgleich abgleich = Ordnerabgleich::Sofort);
    // Gives up: removes the new file, the target stays as it was.
    void Verwerfen();

  private:
    std::filesystem::path ziel_;
    std::filesystem::path temporaer_;
    std::string zielname_;
    std::string versteckt_; // the hidden name once the file has one
    int ordnerFd_ = -1;
    int fd_ = -1;
    bool unbenannt_ = false;
    bool zielVorhanden_ = false;
    bool attributeErben_ = false; // the new file takes the old one's owner and mode
    mode_t modus_ = 0;
    uid_t besitzer_ = 0;
    gid_t gruppe_ = 0;
    bool bereitgestellt_ = false;
    bool erledigt_ = false;
    Ersetzungsfehler fehler_ = Ersetzungsfehler::Keiner;
};

// Replaces `ziel` with `inhalt` through a SichereErsetzung: for the small files (settings, the
// peak file). False when it could not be written; `ziel` is then as it was.
bool DateiErsetzen(const std::filesystem::path& ziel, std::string_view inhalt);

// True when a new file can be created in `ordner`. The probe has no name anyone could plant a
// link at, and nothing is left behind.
bool Schreibprobe(const std::filesystem::path& ordner);

// Flushes a folder's entries to disk, so that a rename in it survives a power cut.
bool OrdnerAbgleichen(const std::filesystem::path& ordner);

// Renames `quelle` over `ziel` atomically after flushing `quelle` to disk, then syncs the
// folder.
bool AtomarUmbenennen(const std::filesystem::path& quelle, const std::filesystem::path& ziel);

// Removes the hidden temporary files in `ordner` that processes no longer running left
// behind (a kill between naming and renaming). Files of running processes stay.
void VerwaisteTemporaerdateienEntfernen(const std::filesystem::path& ordner);

// Closing the last reference to a large file frees its blocks inside the close (about 0.4 s for
// a 1 GB track here). These hand such a close to one background thread, so that the user never
// waits for it; the process waits for that thread when it exits. `ImHintergrundEntfernen`
// removes a name and lets the background thread free what it held (nothing when the name was
// not the last one).
void ImHintergrundSchliessen(int fd);
void ImHintergrundEntfernen(const std::filesystem::path& pfad);
// Waits until every close handed over so far is done (tests, benchmarks).
void HintergrundSchliessenAbwarten();

// For tests: forces the named temporary files that file systems without O_TMPFILE get.
void NurBenannteTemporaerdateien(bool an);

enum class Sperrart { Gemeinsam, Exklusiv };

// An advisory lock (flock) on a file or folder, held while the object lives. Another process,
// or another thread of this one, that wants it meanwhile is refused at once; within one
// thread it may be taken again (an operation that calls another). A path that does not exist
// needs no lock: the object then counts as held, and the operation fails on its own terms.
class Sperre {
  public:
    Sperre(const std::filesystem::path& pfad, Sperrart art);
    ~Sperre();
    Sperre(const Sperre&) = delete;
    Sperre& operator=(const Sperre&) = delete;
    bool Gehalten() const { return gehalten_; }

  private:
    bool gehalten_ = false;
    bool eingetragen_ = false;
    dev_t geraet_ = 0;
    ino_t knoten_ = 0;
};

// What an operation on one track holds: its folder shared (so that no merge or split of the
// folder runs meanwhile) and the track exclusively. Taking it also clears leftovers of dead
// processes from the folder and settles a change in place that one of them left half written.
class Spursperre {
  public:
    explicit Spursperre(const std::filesystem::path& spur);
    bool Gehalten() const { return ordner_.Gehalten() && spur_.Gehalten(); }

  private:
    Sperre ordner_;
    Sperre spur_;
};

// What an operation on a whole folder holds (merge, split): the folder exclusively.
class Ordnersperre {
  public:
    explicit Ordnersperre(const std::filesystem::path& ordner);
    bool Gehalten() const { return ordner_.Gehalten(); }

  private:
    Sperre ordner_;
};

} // namespace sonabel
