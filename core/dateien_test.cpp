/*
 * Tests the file layer end to end: safe replacement (run in both unnamed and named-fallback
 * modes), keeping of mode and owner, refusal of read-only targets, links planted at guessable
 * names, the two-phase batch replacement, unique names, cleanup of orphaned temporary files, track
 * and folder locks across threads and processes, range copying and DateiVorhanden. Each test works
 * in a fresh TestOrdner. It checks that nothing was left behind by comparing the folder's file
 * list with the names it expects.
 */
#include "core/dateien.h"

#include "core/bereichkopie.h"
#include "tests/fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace sonabel;
namespace fs = std::filesystem;

namespace {

// Runs every test of the replacement twice: with unnamed files and with the named fallback.
class Ersetzungsart : public ::testing::TestWithParam<bool> {
  protected:
    // SetUp applies the parameter. TearDown switches the named-only mode off again so the setting
    // does not carry into the tests that follow.
    void SetUp() override { NurBenannteTemporaerdateien(GetParam()); }
    void TearDown() override { NurBenannteTemporaerdateien(false); }
};

// false lets the replacement use unnamed files where the file system allows it; true forces the
// hidden named files.
INSTANTIATE_TEST_SUITE_P(UnbenanntUndBenannt, Ersetzungsart, ::testing::Values(false, true));

// Keeps the permission bits together with setuid, setgid and sticky. The stat result is not
// checked, so a missing file yields 0.
mode_t Modus(const fs::path& pfad) {
    struct stat st {};
    ::stat(pfad.c_str(), &st);
    return st.st_mode & 07777;
}

// The id of a process that has ended.
pid_t BeendeterProzess() {
    // The child exits at once and the parent reaps it, so the returned id belongs to a process
    // that has ended.
    pid_t kind = ::fork();
    if (kind == 0) {
        ::_exit(0);
    }
    ::waitpid(kind, nullptr, 0);
    return kind;
}

} // namespace

// The first block writes through TemporaererPfad and checks that the target still reads "alt"
// until Uebernehmen. The second block writes "halb" and lets the destructor run without taking it
// over: the target keeps "neu" and the folder holds only the track.
TEST_P(Ersetzungsart, LaesstZielUnveraendertBisZurUebernahmeUndHinterlaesstNichts) {
    TestOrdner ordner;
    auto ziel = ordner.Pfad("Track001.wav");
    DateiSchreiben(ziel, "alt");
    {
        SichereErsetzung ersetzung(ziel);
        ASSERT_TRUE(ersetzung.Bereit());
        DateiSchreiben(ersetzung.TemporaererPfad(), "neu");
        EXPECT_EQ(DateiLesen(ziel), "alt");
        ASSERT_TRUE(ersetzung.Uebernehmen());
    }
    EXPECT_EQ(DateiLesen(ziel), "neu");
    EXPECT_EQ(ordner.Dateien(), std::vector<std::string>{"Track001.wav"});
    {
        SichereErsetzung ersetzung(ziel);
        DateiSchreiben(ersetzung.TemporaererPfad(), "halb");
    }
    EXPECT_EQ(DateiLesen(ziel), "neu");
    EXPECT_EQ(ordner.Dateien(), std::vector<std::string>{"Track001.wav"});
}

// The owner is set and checked only when running as root, since chown to other ids needs that
// privilege. Mode 0600 must survive DateiErsetzen. Mode 0444 then makes the constructor refuse
// before creating anything: Uebernehmen fails, and content, mode and file list stay unchanged.
TEST_P(Ersetzungsart, BehaeltModusUndBesitzerUndLehntSchreibgeschuetztesAb) {
    TestOrdner ordner;
    auto ziel = ordner.Pfad("Track001.wav");
    DateiSchreiben(ziel, "alt");
    ::chmod(ziel.c_str(), 0600);
    const bool darfBesitzerSetzen = ::geteuid() == 0;
    if (darfBesitzerSetzen) {
        ASSERT_EQ(::chown(ziel.c_str(), 4321, 4322), 0);
    }
    ASSERT_TRUE(DateiErsetzen(ziel, "neu"));
    EXPECT_EQ(DateiLesen(ziel), "neu");
    EXPECT_EQ(Modus(ziel), 0600u);
    if (darfBesitzerSetzen) {
        struct stat st {};
        ::stat(ziel.c_str(), &st);
        EXPECT_EQ(st.st_uid, 4321u);
        EXPECT_EQ(st.st_gid, 4322u);
    }

    ::chmod(ziel.c_str(), 0444);
    SichereErsetzung ersetzung(ziel);
    EXPECT_FALSE(ersetzung.Bereit());
    EXPECT_EQ(ersetzung.Fehler(), Ersetzungsfehler::Schreibgeschuetzt);
    EXPECT_EQ(ersetzung.Meldung(),
              "Die Datei Track001.wav ist schreibgeschützt und wird nicht verändert.");
    EXPECT_FALSE(ersetzung.Uebernehmen());
    EXPECT_EQ(DateiLesen(ziel), "neu");
    EXPECT_EQ(Modus(ziel), 0444u);
    EXPECT_EQ(ordner.Dateien(), std::vector<std::string>{"Track001.wav"});
}

// Each guessable temporary name already holds a link to opfer. The replacement must create its
// file exclusively and without following links, so opfer keeps "geheim" and the target ends up a
// regular file.
TEST_P(Ersetzungsart, FolgtKeinemGelegtenLinkUndErsetztEinenLinkAlsZiel) {
    TestOrdner ordner;
    auto opfer = ordner.Pfad("opfer.txt");
    DateiSchreiben(opfer, "geheim");
    // Links at every name an attacker could guess, including the fixed names of old versions.
    for (const char* name :
         {"Track001.wavtmp", "Track001.wav.tmp", ".sonabel-1-0000000000000000.tmp"}) {
        fs::create_symlink(opfer, ordner.Pfad(name));
    }
    ASSERT_TRUE(DateiErsetzen(ordner.Pfad("Track001.wav"), "neu"));
    EXPECT_EQ(DateiLesen(opfer), "geheim");
    EXPECT_EQ(DateiLesen(ordner.Pfad("Track001.wav")), "neu");
    EXPECT_FALSE(fs::is_symlink(ordner.Pfad("Track001.wav")));
}

// A link planted at the target's name in a shared folder, to someone else's world-writable
// file: the new file is the writer's own with the usual mode, and the other file stays.
TEST_P(Ersetzungsart, GelegterLinkGibtWederBesitzerNochModusWeiter) {
    // umask is fixed at 022 so a newly created file gets 0666 & ~022 = 0644, which is the mode
    // checked below. The old mask is restored at the end.
    const mode_t maske = ::umask(022);
    for (bool hart : {false, true}) {
        SCOPED_TRACE(hart ? "harter Link" : "symbolischer Link");
        TestOrdner ordner;
        auto fremd = ordner.Pfad("fremd.wav");
        DateiSchreiben(fremd, "fremd");
        ::chmod(fremd.c_str(), 0666);
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(fremd.c_str(), 4321, 4322), 0);
        }
        auto ziel = ordner.Pfad("gemischt.wav");
        if (hart) {
            // A hard link shares fremd's inode, so writing through it would change fremd. Renaming
            // a new file over the name replaces only the entry, leaving fremd with "fremd".
            fs::create_hard_link(fremd, ziel);
        } else {
            fs::create_symlink(fremd, ziel);
        }
        // The checks after this call expect the new file to have mode 0644 and the process's own
        // uid and gid, not the link target's 0666 or its owner.
        ASSERT_TRUE(DateiErsetzen(ziel, "neu"));
        EXPECT_EQ(DateiLesen(ziel), "neu");
        EXPECT_EQ(DateiLesen(fremd), "fremd");
        struct stat st {};
        ASSERT_EQ(::lstat(ziel.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0644u);
        EXPECT_EQ(st.st_uid, ::geteuid());
        EXPECT_EQ(st.st_gid, ::getegid());
    }
    ::umask(maske);
}

// After both Bereitstellen calls the folder holds two entries and the first target name does not
// exist yet. Both Einsetzen calls defer the folder sync with Spaeter, and one OrdnerAbgleichen
// flushes both renames.
TEST(SichereErsetzung, MehrereDateienErstBereitstellenDannInEinemZugEinsetzen) {
    TestOrdner ordner;
    SichereErsetzung a(ordner.Pfad("t0000001.wav"));
    SichereErsetzung b(ordner.Pfad("t0000002.wav"));
    ASSERT_EQ(::write(a.Deskriptor(), "a", 1), 1);
    ASSERT_EQ(::write(b.Deskriptor(), "b", 1), 1);
    ASSERT_TRUE(a.Bereitstellen());
    ASSERT_TRUE(b.Bereitstellen());
    EXPECT_TRUE(ordner.Dateien().size() == 2u && !fs::exists(ordner.Pfad("t0000001.wav")));
    ASSERT_TRUE(a.Einsetzen(Ordnerabgleich::Spaeter));
    ASSERT_TRUE(b.Einsetzen(Ordnerabgleich::Spaeter));
    EXPECT_TRUE(OrdnerAbgleichen(ordner.Wurzel()));
    EXPECT_EQ(ordner.Dateien(), (std::vector<std::string>{"t0000001.wav", "t0000002.wav"}));
}

// Two calls must differ. The prefix is ".sonabel-", the pid and "-", followed by 16 hex digits and
// the 4 characters of ".tmp".
TEST(EindeutigerName, ZufaelligMitProzessnummer) {
    const std::string a = EindeutigerName(".sonabel-", ".tmp");
    const std::string b = EindeutigerName(".sonabel-", ".tmp");
    EXPECT_NE(a, b);
    const std::string vorne = ".sonabel-" + std::to_string(::getpid()) + "-";
    EXPECT_TRUE(a.starts_with(vorne)) << a;
    EXPECT_EQ(a.size(), vorne.size() + 16 + 4) << a;
}

// Both naming forms carrying a dead pid must go. These stay: the same forms with the live pid, the
// track itself, a hidden name without a pid, and an unhidden name with the dead pid.
TEST(VerwaisteTemporaerdateien, NurDieToterProzesseVerschwinden) {
    TestOrdner ordner;
    const auto tot = std::to_string(BeendeterProzess());
    const auto lebt = std::to_string(::getpid());
    const std::vector<std::string> weg = {".sonabel-" + tot + "-0123456789abcdef.tmp",
                                          ".Track001.wav." + tot + ".7.tmp"};
    const std::vector<std::string> bleiben = {
        ".sonabel-" + lebt + "-0123456789abcdef.tmp", ".Track001.wav." + lebt + ".7.tmp",
        "Track001.wav", ".versteckt.tmp", "sonabel-" + tot + "-0123456789abcdef.tmp"};
    for (const auto& name : weg) {
        DateiSchreiben(ordner.Pfad(name), "x");
    }
    for (const auto& name : bleiben) {
        DateiSchreiben(ordner.Pfad(name), "x");
    }
    VerwaisteTemporaerdateienEntfernen(ordner.Wurzel());
    // The expectation is sorted to match the order in which ordner.Dateien lists the files.
    auto erwartet = bleiben;
    std::sort(erwartet.begin(), erwartet.end());
    EXPECT_EQ(ordner.Dateien(), erwartet);
}

// While the first Spursperre lives, a second one in the same thread succeeds through re-entry.
// Another thread is refused. An Ordnersperre is refused too, because the track lock holds the
// folder shared. The forked child exits 0 only when it is refused.
TEST(Sperre, ZweiterVorgangWirdAbgewiesenAuchAusEinemAnderenProzess) {
    TestOrdner ordner;
    auto spur = ordner.Pfad("Track001.wav");
    DateiSchreiben(spur, "x");
    {
        Spursperre erste(spur);
        ASSERT_TRUE(erste.Gehalten());
        // The same thread may take it again (an operation calling another) ...
        EXPECT_TRUE(Spursperre(spur).Gehalten());
        // ... another thread may not, nor may the folder be taken whole.
        bool andererFaden = true;
        // The thread is joined before the flag is read, so the lambda's write is complete.
        std::thread([&] { andererFaden = Spursperre(spur).Gehalten(); }).join();
        EXPECT_FALSE(andererFaden);
        bool ordnerFrei = true;
        std::thread([&] { ordnerFrei = Ordnersperre(ordner.Wurzel()).Gehalten(); }).join();
        EXPECT_FALSE(ordnerFrei);
        // Another process is refused too (flock, not a lock of this process only).
        pid_t kind = ::fork();
        if (kind == 0) {
            ::_exit(Spursperre(spur).Gehalten() ? 1 : 0);
        }
        int status = -1;
        ::waitpid(kind, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Once the first lock's scope has ended, a lock from another thread succeeds.
    bool danach = false;
    std::thread([&] { danach = Spursperre(spur).Gehalten(); }).join();
    EXPECT_TRUE(danach);
}

// The held lock sits on the old file. After DateiErsetzen the name points to a new file, so
// another thread's Spursperre locks that new file and succeeds.
TEST(Sperre, FolgtEinerErsetzungDerSpur) {
    TestOrdner ordner;
    auto spur = ordner.Pfad("Track001.wav");
    DateiSchreiben(spur, "alt");
    Spursperre sperre(spur);
    ASSERT_TRUE(DateiErsetzen(spur, "neu"));
    // The name now means a new file; a lock on it is a lock on the new file.
    bool frei = false;
    std::thread([&] { frei = Spursperre(spur).Gehalten(); }).join();
    EXPECT_TRUE(frei);
}

TEST(BereichKopieren, KopiertGenauDenBereichAuchZwischenDateisystemen) {
    TestOrdner ordner;
    std::string inhalt;
    // Builds 300000 bytes from the pattern i*7, so any offset error changes the copied bytes.
    for (int i = 0; i < 300000; ++i) {
        inhalt += static_cast<char>(i * 7);
    }
    DateiSchreiben(ordner.Pfad("quelle"), inhalt);
    // /dev/shm is a second file system for the cross-file-system case. When the file cannot be
    // created there, that target is skipped.
    const fs::path ziele[] = {ordner.Pfad("ziel"),
                              fs::path("/dev/shm") / EindeutigerName("sonabel-test-", "")};
    for (const auto& ziel : ziele) {
        int von = ::open(ordner.Pfad("quelle").c_str(), O_RDONLY | O_CLOEXEC);
        int nach = ::open(ziel.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (nach < 0) {
            ::close(von);
            continue; // no /dev/shm here
        }
        ASSERT_EQ(::pwrite(nach, "kopf", 4, 0), 4);
        // Copies 250000 bytes from source offset 1000 to destination offset 4, just after "kopf".
        EXPECT_EQ(BereichKopieren(von, 1000, nach, 4, 250000), 250000);
        // Only 299990 to 300000 remains in the source, so 10 of the 100 requested bytes are
        // copied.
        EXPECT_EQ(BereichKopieren(von, 299990, nach, 250004, 100), 10); // the source ends
        ::close(von);
        ::close(nach);
        // The result is 4 + 250000 + 10 = 250014 bytes.
        EXPECT_EQ(DateiLesen(ziel), "kopf" + inhalt.substr(1000, 250000) + inhalt.substr(299990));
        fs::remove(ziel);
    }
}

// A 0-byte file counts as present. A missing name and the empty path, which names the folder
// itself, do not.
TEST(DateiVorhanden, LeereDateiJaOrdnerNein) {
    TestOrdner ordner;
    DateiSchreiben(ordner.Pfad("leer.wav"), "");
    EXPECT_TRUE(DateiVorhanden(ordner.Pfad("leer.wav")));
    EXPECT_FALSE(DateiVorhanden(ordner.Pfad("fehlt.wav")));
    EXPECT_FALSE(DateiVorhanden(ordner.Pfad("")));
}
