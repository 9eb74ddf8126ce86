#pragma once
// Undo and redo of every change to a file. The previous versions of a track folder are kept in
// the hidden folder `.sonabel-verlauf` inside it (same file system): a hard link of the old
// file, made just before the safe replacement renames the new file in, so keeping a version
// costs no copy and the old file's blocks are not freed while the user waits. A small edit of a
// large file written in place (BereichErsetzen) keeps the bytes before and after it instead.
//
// One step is one user action: every file it replaced, created or removed. An operation (or
// the Click that runs it) holds a `Schritt` for the folder; every replacement inside attaches
// to it. A replacement outside any scope is a step of its own. Each step is a small journal
// file, written and synced before the rename it describes, and marked done afterwards; a step
// that a killed process left unfinished is settled by the next reader: when every file of it
// is the new one, it is kept, else every file goes back to the old version and the step goes.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sonabel {

inline constexpr const char* VerlaufOrdnername = ".sonabel-verlauf";
// Older steps are dropped, oldest first, while the versions that only the history still holds
// take more than a VerlaufAnteil-th of the file system or VerlaufHoechstensPlatz, whichever is
// less, or while there are more than VerlaufHoechstschritte steps. The newest step always stays.
inline constexpr std::uintmax_t VerlaufHoechstensPlatz = std::uintmax_t{4} << 30;
inline constexpr std::uintmax_t VerlaufAnteil = 10;
inline constexpr std::size_t VerlaufHoechstschritte = 200;

// How a step of several files settles when a kill cuts it off: all or nothing (a split, whose
// parts belong together), or each file on its own (an operation over every track of a folder,
// whose finished tracks stay, each as a step of its own).
enum class Schrittart { Ganz, JeDatei };

// The scope of one user action on the files of `ordner`. Scopes of the same folder nest: the
// outermost one names the step.
class Schritt {
  public:
    Schritt(const std::filesystem::path& ordner, std::string beschreibung,
            Schrittart art = Schrittart::Ganz);
    ~Schritt();
    Schritt(const Schritt&) = delete;
    Schritt& operator=(const Schritt&) = delete;

  private:
    std::string ordner_;
};

// Called by the safe replacement just before the new file (open as `neuFd`) is renamed over
// `ziel`, and after it. Keeps the old version and records the change, synced to disk. False
// when the old version could not be kept (the history is not the user's own, the disk is full,
// no link and no room for a copy): the replacement must then not happen, unless the user chose
// to go on without a way back (OhneVerlauf). LetzterVerlaufsgrund says why, in German.
bool VersionBewahren(const std::filesystem::path& ziel, int neuFd);
void VersionEingesetzt(const std::filesystem::path& ziel);
std::string LetzterVerlaufsgrund();

// A change that keeps a file's length written over its bytes in place, for the few bytes of a
// header or a declick in a large track, where a replacement would copy the whole file. The
// bytes before and after the change go into the history (synced), then the journal, then the
// new bytes are written and synced; a kill at any moment leaves the old bytes, the new ones, or
// a journal that the next reader (AmOrtAufloesen, undo, the next step) settles by writing the
// old ones back. Undo and redo write the kept bytes. The caller holds the file's lock.
// `NichtHier` when it cannot be done so (nothing written): a file that is no plain file of the
// user's own with one name and the owner's write bit, a file smaller than AmOrtAbGroesse, a
// range too large (more than AmOrtHoechstens bytes, or more than a AmOrtAnteil-th of the file)
// or beyond the end, a file
// already changed in the open step, a folder without a history. The caller then replaces the
// file as ever. `Fehler`: the write failed and the old bytes are back.
enum class Bereichsersetzung { Geschrieben, NichtHier, Fehler };
inline constexpr std::int64_t AmOrtHoechstens = std::int64_t{32} << 20;
inline constexpr std::int64_t AmOrtAnteil = 8;
// Below this a file is replaced as ever: copying it costs no more than the syncs of the history.
inline constexpr std::int64_t AmOrtAbGroesse = std::int64_t{2} << 20;
Bereichsersetzung BereichErsetzen(const std::filesystem::path& ziel, std::int64_t position,
                                  std::string_view neu);
// Settles the changes in place that a killed process left in `ordner`'s history, if there are
// any (cheap otherwise). Taking a track's lock calls it, before the track is read.
void AmOrtAufloesen(const std::filesystem::path& ordner);

// Records a rename of `alt` to `neu` (same folder) before it happens; VerlaufAbschliessen after.
void UmbenennungVermerken(const std::filesystem::path& alt, const std::filesystem::path& neu);
// Ends a change recorded outside a scope (after a rename, whether it succeeded or not).
void VerlaufAbschliessen(const std::filesystem::path& ordner);

// Removes `datei` as a step of the history (part of the open scope, else one of its own).
bool EntfernenMitVerlauf(const std::filesystem::path& datei);
// Records in the open scope that `datei` will be removed later in it (its version kept now),
// so that a kill before the removal settles the whole step back, the removal included.
bool EntfernenVormerken(const std::filesystem::path& datei);

// Moves `datei` to the user's own Trash and records it as a step (undo brings it back). False
// when it could not be moved (no Trash of the user's own for it, or the move failed); the file
// then stays where it is: there is no fallback into another folder.
bool InDenPapierkorb(const std::filesystem::path& datei);
// What the user hears when InDenPapierkorb failed.
std::string PapierkorbFehlerMeldung(const std::string& name);

// The files the program writes and removes for its own use (the silence take, the level take,
// the editor's saved block, the effect preview): never recorded, so that no step depends on
// them and nothing blocks the steps before.
bool EigeneDatei(std::string_view name);

// Whether a change in `ordner` can be kept for undo now: its history is usable (a real folder
// of the user's own that nobody else may write) and the old version can be kept by a link, or
// by a copy where there is room for it. `grund` says why not, in German.
struct Verlaufsbereitschaft {
    bool bereit = true;
    std::string grund;
};
// `groesse`: the track's size, for the room a copy would take.
Verlaufsbereitschaft VerlaufBereit(const std::filesystem::path& ordner, std::uintmax_t groesse = 0);
// The question a window asks before a change that could not be undone.
inline constexpr const char* OhneRueckgaengigFrage =
    "Diese Änderung kann nicht rückgängig gemacht werden. Trotzdem ausführen?";
// While one lives, the changes of this process in `ordner` are made without a way back: the
// user chose it. Without it a change whose old version cannot be kept is refused (the safe
// replacement then fails with Ersetzungsfehler::OhneVerlauf and nothing is changed).
class OhneVerlauf {
  public:
    explicit OhneVerlauf(const std::filesystem::path& ordner);
    ~OhneVerlauf();
    OhneVerlauf(const OhneVerlauf&) = delete;
    OhneVerlauf& operator=(const OhneVerlauf&) = delete;

  private:
    std::string ordner_;
};

// How much the history of `ordner` holds: its steps and the bytes that only it keeps (what
// emptying it would free), and the most it may keep on that file system.
struct Verlaufsumfang {
    std::size_t schritte = 0;
    std::size_t zurueckgenommen = 0;
    std::uintmax_t bytes = 0;
    std::uintmax_t grenze = 0;
};
Verlaufsumfang VerlaufUmfang(const std::filesystem::path& ordner);
// Removes every step of `ordner`'s history (nothing can be undone afterwards). False when it
// could not (another operation holds a track of the folder, or the history is not the
// program's own); the message says why.
struct Leerung {
    bool erledigt = false;
    std::string meldung;
};
Leerung VerlaufLeeren(const std::filesystem::path& ordner);
// "1,2 GB" / "340 MB" / "12 KB": a size as the history's texts say it.
std::string GroesseText(std::uintmax_t bytes);

struct Verlaufsschritt {
    long nummer = 0;
    std::string beschreibung;
    bool zurueckgenommen = false;
    bool blockiert = false;           // its files changed since; undo passes it by
    std::vector<std::string> dateien; // the names it touched
};
// The steps of a folder, oldest first.
std::vector<Verlaufsschritt> VerlaufLesen(const std::filesystem::path& ordner);

// Undo and redo act only when every file of the step is exactly as the step (or its undo) left
// it: same inode, size, modification and status time. Otherwise they refuse and keep both the
// file and the kept version; a step refused so is passed by from then on, and so are the older
// steps of its files. They are operations on the step's tracks: refused while another holds one
// of them. A failure leaves the step where it was.
struct Verlaufsantwort {
    bool erledigt = false;
    std::string meldung; // "Rückgängig: Maximieren von Track003.wav", or why not
    std::string datei;   // the track to select afterwards, when it exists
};
// Undoes the last step of `ordner` that is not undone (only those touching `datei` when given),
// or redoes the step undone last.
Verlaufsantwort Rueckgaengig(const std::filesystem::path& ordner, const std::string& datei = {});
Verlaufsantwort Wiederholen(const std::filesystem::path& ordner, const std::string& datei = {});

// Drops what the limits above no longer keep. Runs on a thread of its own after each step, so
// that freeing the old files' blocks never keeps the user waiting.
void VerlaufAufraeumen(const std::filesystem::path& ordner);
// Waits for the clearing threads started so far (at the end of a command-line run).
void VerlaufAbwarten();

// For tests: called at the named places ("vor-umbenennen", "nach-umbenennen"; "vor-schreiben",
// "im-schreiben", "nach-schreiben" of a change in place), so that a test
// process can be killed exactly there.
void VerlaufTesthaken(void (*haken)(const char* stelle));

} // namespace sonabel
