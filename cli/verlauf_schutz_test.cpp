// Undo that can destroy nothing: it acts only on files exactly as its step left them, trusts no
// history it did not make itself, refuses what it cannot keep, says when it fails and leaves the
// step where it was. Each case as a user (or someone who hands them a folder) meets it, through
// sonabel-cli in processes of its own.
#include "core/dateien.h"
#include "core/verlauf.h"
#include "tests/cli_lauf.h"
#include "tests/fixtures.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <map>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace sonabel {
namespace {

namespace fs = std::filesystem;

std::string Spur(const fs::path& pfad) {
    return DateiLesen(pfad);
}

void Vorbereiten(const TestOrdner& o) {
    WavSchreiben(o.Pfad("Track001.wav"), Sinus(30000, 2, 440, 6000));
    WavSchreiben(o.Pfad("Track002.wav"), Sinus(20000, 2, 550, 5000));
}

fs::path Lager(const TestOrdner& o) {
    return o.Pfad(VerlaufOrdnername);
}

ino_t Knoten(const fs::path& pfad) {
    struct stat st {};
    return ::lstat(pfad.c_str(), &st) == 0 ? st.st_ino : 0;
}

bool Enthaelt(const std::string& text, const std::string& teil) {
    return text.find(teil) != std::string::npos;
}

// Writes over the first bytes of the samples, keeping the inode, as `dd conv=notrunc` does.
void AmOrtUeberschreiben(const fs::path& pfad) {
    const int fd = ::open(pfad.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const std::string fremd(64, 'x');
    ASSERT_EQ(::pwrite(fd, fremd.data(), fremd.size(), 100), 64);
    ::close(fd);
}

// Sets or clears the immutable flag, which stops even root from changing a folder's entries.
bool Unveraenderlich(const fs::path& pfad, bool an) {
    const int fd = ::open(pfad.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
        return false;
    }
    int flags = 0;
    bool gut = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = an ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    gut = gut && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return gut;
}

// Another program changed the track after the step, or it is gone: undo refuses, names what
// happened, and keeps both the file as it is and the kept version (the step stays listed).
TEST(Verlaufsschutz, UndoNurWennDieDateiIstWieDerSchrittSieLiess) {
    struct Fall {
        const char* name;
        void (*aendern)(const TestOrdner&);
        const char* meldung;
    };
    const Fall faelle[] = {
        {"am Ort überschrieben",
         [](const TestOrdner& o) { AmOrtUeberschreiben(o.Pfad("Track001.wav")); },
         "wurde nach dem Schritt von einem anderen Programm verändert"},
        {"gleich lang neu geschrieben (cp)",
         [](const TestOrdner& o) {
             // The same length and the same inode: only the times tell.
             const auto bytes = DateiLesen(o.Pfad("Track001.wav"));
             ::truncate(o.Pfad("Track001.wav").c_str(), 0);
             const int fd = ::open(o.Pfad("Track001.wav").c_str(), O_WRONLY);
             ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
             ::close(fd);
         },
         "wurde nach dem Schritt von einem anderen Programm verändert"},
        {"gelöscht und neu angelegt",
         [](const TestOrdner& o) {
             fs::remove(o.Pfad("Track001.wav"));
             WavSchreiben(o.Pfad("Track001.wav"), Sinus(30000, 2, 900, 4000));
         },
         "wurde nach dem Schritt von einem anderen Programm verändert"},
        {"von Hand gelöscht", [](const TestOrdner& o) { fs::remove(o.Pfad("Track001.wav")); },
         "Track001.wav gibt es nicht mehr"},
    };
    for (const auto& fall : faelle) {
        TestOrdner o;
        Vorbereiten(o);
        ASSERT_EQ(Starten({"volumen", Q(o.Pfad("Track001.wav"))}).status, 0);
        fall.aendern(o);
        const bool da = fs::exists(o.Pfad("Track001.wav"));
        const std::string jetzt = da ? Spur(o.Pfad("Track001.wav")) : "";
        const auto rueck = Starten({"rueckgaengig", Q(o.Pfad("Track001.wav"))});
        EXPECT_EQ(rueck.status, 1) << fall.name;
        EXPECT_TRUE(Enthaelt(rueck.fehler, fall.meldung)) << fall.name << ": " << rueck.fehler;
        EXPECT_EQ(fs::exists(o.Pfad("Track001.wav")), da) << fall.name;
        if (da) {
            EXPECT_EQ(Spur(o.Pfad("Track001.wav")), jetzt) << fall.name;
        }
        // The kept version is still there for the user to reach.
        EXPECT_TRUE(fs::exists(Lager(o) / "00000001-0.vor")) << fall.name;
        EXPECT_TRUE(Enthaelt(Starten({"verlauf", Q(o.Wurzel())}).ausgabe, "Maximieren von"))
            << fall.name;
    }
}

// A refused step says so once; the next undo of the folder reaches the older step of another
// track. A step whose file the program removed for its own use blocks nothing either.
TEST(Verlaufsschutz, EinBlockierterSchrittSperrtDieAelterenNicht) {
    TestOrdner o;
    Vorbereiten(o);
    const auto zwei = Spur(o.Pfad("Track002.wav"));
    ASSERT_EQ(Starten({"niveau", Q(o.Pfad("Track002.wav")), "50"}).status, 0);
    ASSERT_EQ(Starten({"volumen", Q(o.Pfad("Track001.wav"))}).status, 0);
    AmOrtUeberschreiben(o.Pfad("Track001.wav"));
    const auto erste = Rueckgaengig(o.Wurzel());
    EXPECT_FALSE(erste.erledigt);
    EXPECT_TRUE(Enthaelt(erste.meldung, "Track001.wav wurde nach dem Schritt")) << erste.meldung;
    const auto zweite = Rueckgaengig(o.Wurzel());
    EXPECT_TRUE(zweite.erledigt) << zweite.meldung;
    EXPECT_EQ(zweite.meldung, "Rückgängig: Niveau von Track002.wav");
    EXPECT_EQ(Spur(o.Pfad("Track002.wav")), zwei);
    EXPECT_TRUE(Enthaelt(Starten({"verlauf", Q(o.Wurzel())}).ausgabe, "(seitdem verändert)"));

    // The program's own files (the silence take, the level take, the effect preview) are never
    // steps.
    TestOrdner p;
    Vorbereiten(p);
    ASSERT_EQ(Starten({"volumen", Q(p.Pfad("Track001.wav"))}).status, 0);
    ASSERT_EQ(Starten({"effekt", Q(p.Pfad("Track002.wav")), "0"}).status, 0);
    ASSERT_TRUE(fs::exists(p.Pfad("vorhören.wav")));
    fs::remove(p.Pfad("vorhören.wav"));
    for (const char* eigene : {"stille.wav", "peek.wav"}) {
        WavSchreiben(p.Pfad(eigene), Sinus(1000, 2, 300, 3000));
        ASSERT_TRUE(DateiErsetzen(p.Pfad(eigene), DateiLesen(p.Pfad("Track002.wav"))));
        fs::remove(p.Pfad(eigene));
    }
    EXPECT_EQ(VerlaufLesen(p.Wurzel()).size(), 1u);
    EXPECT_EQ(Rueckgaengig(p.Wurzel()).meldung, "Rückgängig: Maximieren von Track001.wav");
}

// A history planted in the folder (from a stick, an archive, a shared place) never acts outside
// it: not through a Trash path, not through a name with a path, not as a link to another folder,
// not when others may write it.
TEST(Verlaufsschutz, EinFremderVerlaufHandeltNieAusserhalb) {
    TestOrdner aussen;
    DateiSchreiben(aussen.Pfad("brief.txt"), "x");
    DateiSchreiben(aussen.Pfad(".versteckt"), "y");
    fs::create_directories(aussen.Pfad("sub"));
    const auto aussenVorher = aussen.Dateien();

    // A journal whose file went to a "Trash" that is any folder, and one with a path as name.
    for (const std::string art : {"papierkorb", "pfad"}) {
        TestOrdner o;
        Vorbereiten(o);
        fs::create_directories(Lager(o));
        const fs::path version = Lager(o) / "00000001-0.vor";
        WavSchreiben(version, Sinus(1000, 2, 300, 3000));
        const std::string name = art == "pfad"
                                     ? "../" + aussen.Wurzel().filename().string() + "/neu.wav"
                                     : "Track009.wav";
        DateiSchreiben(Lager(o) / "00000001.schritt",
                       "sonabel-verlauf 1\nzustand getan\npid 0\nfolge 0\nbeschreibung Löschen\n"
                       "e 0 " +
                           std::to_string(Knoten(version)) + " 0 1 " + name + "\n" + "t 0 " +
                           aussen.Pfad("brief.txt").string() + "\n");
        Starten({"rueckgaengig", Q(o.Pfad("Track009.wav"))});
        Rueckgaengig(o.Wurzel());
        EXPECT_EQ(aussen.Dateien(), aussenVorher) << art;
        EXPECT_TRUE(fs::exists(aussen.Pfad("brief.txt"))) << art;
        EXPECT_FALSE(fs::exists(aussen.Pfad("neu.wav"))) << art;
    }

    // A history that is a link to another folder, or a folder others may write: not used; the
    // change is refused, since it could not be undone, unless the user says so.
    for (const std::string art : {"link", "offen", "fremd"}) {
        TestOrdner o;
        Vorbereiten(o);
        if (art == "link") {
            fs::create_directory_symlink(aussen.Wurzel(), Lager(o));
        } else if (art == "offen") {
            fs::create_directories(Lager(o));
            fs::permissions(Lager(o), fs::perms::all);
        } else {
            // Another user's (only root can give it away; elsewhere this case has nothing to do).
            fs::create_directories(Lager(o));
            if (::chown(Lager(o).c_str(), 65534, 65534) != 0) {
                continue;
            }
        }
        const auto vorher = Spur(o.Pfad("Track001.wav"));
        const auto lauf = Starten({"volumen", Q(o.Pfad("Track001.wav"))});
        EXPECT_EQ(lauf.status, 1) << art;
        EXPECT_TRUE(Enthaelt(lauf.fehler, "wird nicht benutzt")) << art << lauf.fehler;
        EXPECT_TRUE(Enthaelt(lauf.fehler, "--ohne-rueckgaengig")) << art << lauf.fehler;
        EXPECT_EQ(Spur(o.Pfad("Track001.wav")), vorher) << art;
        EXPECT_EQ(Starten({"verlauf", Q(o.Wurzel())}).status, 0) << art;
        EXPECT_EQ(aussen.Dateien(), aussenVorher) << art;
        EXPECT_TRUE(fs::exists(aussen.Pfad(".versteckt"))) << art;
        const auto trotzdem =
            Starten({"volumen", Q(o.Pfad("Track001.wav")), "--ohne-rueckgaengig"});
        EXPECT_EQ(trotzdem.status, 0) << art << trotzdem.fehler;
        EXPECT_NE(Spur(o.Pfad("Track001.wav")), vorher) << art;
        EXPECT_EQ(aussen.Dateien(), aussenVorher) << art;
        EXPECT_EQ(Starten({"rueckgaengig", Q(o.Pfad("Track001.wav"))}).status, 1) << art;
    }
}

// Undo is an operation: while another holds the track it is refused with the busy message, and
// the step stays to be undone afterwards.
TEST(Verlaufsschutz, UndoWartetAufKeineAndereOperation) {
    TestOrdner o;
    Vorbereiten(o);
    const auto vorher = Spur(o.Pfad("Track001.wav"));
    ASSERT_EQ(Starten({"volumen", Q(o.Pfad("Track001.wav"))}).status, 0);
    const auto nachher = Spur(o.Pfad("Track001.wav"));
    {
        Spursperre andere(o.Pfad("Track001.wav"));
        ASSERT_TRUE(andere.Gehalten());
        const auto rueck = Starten({"rueckgaengig", Q(o.Pfad("Track001.wav"))});
        EXPECT_EQ(rueck.status, 1);
        EXPECT_EQ(rueck.fehler, std::string(GesperrtMeldung) + "\n");
        EXPECT_EQ(Spur(o.Pfad("Track001.wav")), nachher);
    }
    EXPECT_EQ(Starten({"rueckgaengig", Q(o.Pfad("Track001.wav"))}).status, 0);
    EXPECT_EQ(Spur(o.Pfad("Track001.wav")), vorher);
}

// An undo that cannot write (the folder made unchangeable) says so, exits 1 and leaves the step
// where it was: once the folder can be written again, it goes through.
TEST(Verlaufsschutz, EinMisslungenesUndoBleibtStehen) {
    TestOrdner o;
    Vorbereiten(o);
    const auto vorher = Spur(o.Pfad("Track001.wav"));
    ASSERT_EQ(Starten({"volumen", Q(o.Pfad("Track001.wav"))}).status, 0);
    const auto nachher = Spur(o.Pfad("Track001.wav"));
    if (!Unveraenderlich(o.Wurzel(), true)) {
        GTEST_SKIP() << "the immutable flag needs root on ext4";
    }
    const auto rueck = Starten({"rueckgaengig", Q(o.Pfad("Track001.wav"))});
    ASSERT_TRUE(Unveraenderlich(o.Wurzel(), false));
    EXPECT_EQ(rueck.status, 1);
    EXPECT_TRUE(Enthaelt(rueck.fehler, "kann nicht rückgängig gemacht werden")) << rueck.fehler;
    EXPECT_FALSE(Enthaelt(rueck.ausgabe, "Rückgängig:")) << rueck.ausgabe;
    EXPECT_EQ(Spur(o.Pfad("Track001.wav")), nachher);
    EXPECT_FALSE(Enthaelt(Starten({"verlauf", Q(o.Wurzel())}).ausgabe, "(zurückgenommen)"));
    EXPECT_EQ(Starten({"rueckgaengig", Q(o.Pfad("Track001.wav"))}).status, 0);
    EXPECT_EQ(Spur(o.Pfad("Track001.wav")), vorher);
}

// Mode and owner survive undo, redo and the next operation: the track has one name again.
TEST(Verlaufsschutz, RechteUeberlebenUndo) {
    TestOrdner o;
    Vorbereiten(o);
    const fs::path spur = o.Pfad("Track001.wav");
    ::chmod(spur.c_str(), 0640);
    auto modus = [&] {
        struct stat st {};
        ::stat(spur.c_str(), &st);
        return std::make_pair(st.st_mode & 07777, st.st_nlink);
    };
    ASSERT_EQ(Starten({"volumen", Q(spur)}).status, 0);
    EXPECT_EQ(modus(), std::make_pair(0640u, nlink_t{1}));
    ASSERT_EQ(Starten({"rueckgaengig", Q(spur)}).status, 0);
    EXPECT_EQ(modus(), std::make_pair(0640u, nlink_t{1}));
    ASSERT_EQ(Starten({"niveau", Q(spur), "50"}).status, 0);
    EXPECT_EQ(modus(), std::make_pair(0640u, nlink_t{1}));
    ASSERT_EQ(Starten({"rueckgaengig", Q(spur)}).status, 0);
    ASSERT_EQ(Starten({"wiederholen", Q(spur)}).status, 0);
    EXPECT_EQ(modus(), std::make_pair(0640u, nlink_t{1}));
}

// What a kill or a planted file leaves in the history never hangs, crashes or swallows the next
// step: a FIFO or a link where a journal or version should be, a version grown huge, numbers out
// of range, an orphan version of the next number, a journal that cannot be written.
TEST(Verlaufsschutz, UeberbleibselUndFallenImVerlauf) {
    struct Fall {
        const char* name;
        void (*pflanzen)(const TestOrdner&);
        int schritte; // steps listed after "niveau" ran (-1: niveau is refused)
    };
    const Fall faelle[] = {
        {"FIFO als Journal",
         [](const TestOrdner& o) { ::mkfifo((Lager(o) / "00000009.schritt").c_str(), 0600); }, 2},
        {"FIFO als Sperre",
         [](const TestOrdner& o) {
             fs::remove(Lager(o) / "sperre");
             ::mkfifo((Lager(o) / "sperre").c_str(), 0600);
         },
         -1},
        {"verwaiste Version der nächsten Nummer",
         [](const TestOrdner& o) {
             fs::create_hard_link(o.Pfad("Track001.wav"), Lager(o) / "00000002-0.vor");
             DateiSchreiben(Lager(o) / "00000005.schritt.neu", "halb");
             DateiSchreiben(Lager(o) / "00000007.anort", "");
         },
         2},
        {"folge zu groß",
         [](const TestOrdner& o) {
             DateiSchreiben(Lager(o) / "00000003.schritt",
                            "sonabel-verlauf 1\nzustand zurueck\npid 0\nfolge "
                            "9223372036854775807\nbeschreibung x\ne 0 0 5 0 Track002.wav\n");
         },
         2},
        {"Link als Journal",
         [](const TestOrdner& o) {
             fs::create_symlink("/etc/passwd", Lager(o) / "00000004.schritt");
         },
         2},
        {"höchste Nummer",
         [](const TestOrdner& o) {
             DateiSchreiben(Lager(o) / "99999999.schritt",
                            "sonabel-verlauf 1\nzustand getan\npid 0\nfolge 0\nbeschreibung "
                            "x\ne 0 0 5 0 Track002.wav\n");
         },
         -1},
    };
    for (const auto& fall : faelle) {
        TestOrdner o;
        Vorbereiten(o);
        ASSERT_EQ(Starten({"volumen", Q(o.Pfad("Track001.wav"))}).status, 0);
        fall.pflanzen(o);
        const auto vorher = Spur(o.Pfad("Track001.wav"));
        const auto niveau = Starten({"niveau", Q(o.Pfad("Track001.wav")), "50"});
        if (fall.schritte < 0) {
            // Nothing changes that could not be undone.
            EXPECT_EQ(niveau.status, 1) << fall.name;
            EXPECT_EQ(Spur(o.Pfad("Track001.wav")), vorher) << fall.name;
            continue;
        }
        EXPECT_EQ(niveau.status, 0) << fall.name << niveau.fehler;
        std::size_t schritte = 0;
        for (const auto& s : VerlaufLesen(o.Wurzel())) {
            schritte += s.beschreibung.ends_with("Track001.wav");
        }
        EXPECT_EQ(schritte, static_cast<std::size_t>(fall.schritte)) << fall.name;
        const auto rueck = Starten({"rueckgaengig", Q(o.Pfad("Track001.wav"))});
        EXPECT_EQ(rueck.status, 0) << fall.name << rueck.fehler;
        EXPECT_EQ(rueck.ausgabe, "Rückgängig: Niveau von Track001.wav\n") << fall.name;
        EXPECT_EQ(Spur(o.Pfad("Track001.wav")), vorher) << fall.name;
        EXPECT_EQ(Starten({"wiederholen", Q(o.Pfad("Track002.wav"))}).status, 1) << fall.name;
    }

    // A history that cannot be written (made unchangeable; read-only does not stop root): the
    // change is refused, not made without its step.
    {
        TestOrdner o;
        Vorbereiten(o);
        ASSERT_EQ(Starten({"volumen", Q(o.Pfad("Track001.wav"))}).status, 0);
        const auto vorher = Spur(o.Pfad("Track001.wav"));
        if (Unveraenderlich(Lager(o), true)) {
            const auto niveau = Starten({"niveau", Q(o.Pfad("Track001.wav")), "50"});
            ASSERT_TRUE(Unveraenderlich(Lager(o), false));
            EXPECT_EQ(niveau.status, 1) << niveau.fehler;
            EXPECT_EQ(Spur(o.Pfad("Track001.wav")), vorher);
            EXPECT_EQ(VerlaufLesen(o.Wurzel()).size(), 1u);
        }
    }

    // A version grown huge (or swapped) is not what the step kept: refused, never read whole.
    TestOrdner o;
    Vorbereiten(o);
    ASSERT_EQ(Starten({"volumen", Q(o.Pfad("Track001.wav"))}).status, 0);
    ASSERT_EQ(::truncate((Lager(o) / "00000001-0.vor").c_str(), std::int64_t{1} << 41), 0);
    const auto nachher = Spur(o.Pfad("Track001.wav"));
    const auto rueck = Starten({"rueckgaengig", Q(o.Pfad("Track001.wav"))});
    EXPECT_EQ(rueck.status, 1) << rueck.fehler;
    EXPECT_EQ(Spur(o.Pfad("Track001.wav")), nachher);
}

// The history says what it holds and is emptied on request; nothing can be undone afterwards.
TEST(Verlaufsschutz, VerlaufSagtSeinenUmfangUndWirdGeleert) {
    TestOrdner o;
    Vorbereiten(o);
    ASSERT_EQ(Starten({"volumen", Q(o.Pfad("Track001.wav"))}).status, 0);
    const auto liste = Starten({"verlauf", Q(o.Wurzel())});
    EXPECT_TRUE(Enthaelt(liste.ausgabe, "Der Verlauf in " + Lager(o).string() + " belegt"))
        << liste.ausgabe;
    EXPECT_GT(VerlaufUmfang(o.Wurzel()).bytes, 100000u);
    const auto leeren = Starten({"verlauf", Q(o.Wurzel()), "--leeren"});
    EXPECT_EQ(leeren.status, 0);
    EXPECT_TRUE(Enthaelt(leeren.ausgabe, "Der Verlauf wurde geleert")) << leeren.ausgabe;
    EXPECT_TRUE(Enthaelt(Starten({"verlauf", Q(o.Wurzel())}).ausgabe, "Es gibt keine Schritte."));
    EXPECT_EQ(Starten({"rueckgaengig", Q(o.Pfad("Track001.wav"))}).status, 1);
    EXPECT_EQ(VerlaufUmfang(o.Wurzel()).bytes, 0u);
}

// Undo and redo are called with a track: no name and a folder are wrong calls, not the newest
// step of some other file.
TEST(Verlaufsschutz, UndoOhneDateiIstEinFalscherAufruf) {
    TestOrdner o;
    Vorbereiten(o);
    ASSERT_EQ(Starten({"volumen", Q(o.Pfad("Track001.wav"))}).status, 0);
    const auto nachher = Spur(o.Pfad("Track001.wav"));
    for (const QString& arg : {QString(""), Q(o.Wurzel()), Q(o.Wurzel()) + "/"}) {
        EXPECT_EQ(Starten({"rueckgaengig", arg}).status, 2) << arg.toStdString();
        EXPECT_EQ(Starten({"wiederholen", arg}).status, 2) << arg.toStdString();
    }
    EXPECT_EQ(Spur(o.Pfad("Track001.wav")), nachher);
}

} // namespace
} // namespace sonabel
