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
// The last steps of a folder that are always kept.
inline constexpr std::size_t VerlaufMindestschritte = 20;
// Older steps are dropped, oldest first, while the versions that only the history still holds
// take more than this, or while there are more than VerlaufHoechstschritte steps.
inline constexpr std::uintmax_t VerlaufPlatz = std::uintmax_t{1} << 30;
inline constexpr std::size_t VerlaufHoechstschritte = 200;

// The scope of one user action on the files of `ordner`. Scopes of the same folder nest: the
// outermost one names the step.
class Schritt {
  public:
    Schritt(const std::filesystem::path& ordner, std::string beschreibung);
    ~Schritt();
    Schritt(const Schritt&) = delete;
    Schritt& operator=(const Schritt&) = delete;

  private:
    std::string ordner_;
};

// Called by the safe replacement just before the new file (open as `neuFd`) is renamed over
// `ziel`, and after it. Keeps the old version and records the change, synced to disk.
void VersionBewahren(const std::filesystem::path& ziel, int neuFd);
void VersionEingesetzt(const std::filesystem::path& ziel);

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

// Moves `datei` to the desktop's Trash and records it as a step (undo brings it back). False
// when it could not be moved; the file then stays.
bool InDenPapierkorb(const std::filesystem::path& datei);

struct Verlaufsschritt {
    long nummer = 0;
    std::string beschreibung;
    bool zurueckgenommen = false;
    std::vector<std::string> dateien; // the names it touched
};
// The steps of a folder, oldest first.
std::vector<Verlaufsschritt> VerlaufLesen(const std::filesystem::path& ordner);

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
