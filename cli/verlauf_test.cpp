// Undo and redo over every kind of step, each undo in a process of its own (as after a
// restart), a kill on either side of the rename or in a write in place, and the desktop's Trash.
#include "core/dateien.h"
#include "core/verlauf.h"
#include "editor/bearbeitung.h"
#include "kopf/kopfeditor.h"
#include "processing/verarbeitung.h"
#include "shell/dateiaktionen.h"
#include "shell/start.h"
#include "tests/cli_lauf.h"
#include "tests/fixtures.h"
#include "tests/wavmuster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <span>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace sonabel {
namespace {

namespace fs = std::filesystem;

// An environment variable set for a test and the processes it starts, put back after.
class Umgebung {
  public:
    Umgebung(const char* name, const std::string& wert) : name_(name) {
        if (const char* vorher = std::getenv(name)) {
            vorher_ = vorher;
        }
        ::setenv(name, wert.c_str(), 1);
    }
    ~Umgebung() { vorher_ ? ::setenv(name_, vorher_->c_str(), 1) : ::unsetenv(name_); }
    Umgebung(const Umgebung&) = delete;
    Umgebung& operator=(const Umgebung&) = delete;

  private:
    const char* name_;
    std::optional<std::string> vorher_;
};

// Every file of the folder that the list or a file manager shows, with its size and a hash
// of its bytes (short enough to read in a failure).
std::map<std::string, std::pair<std::size_t, std::size_t>> Inhalt(const TestOrdner& o) {
    std::map<std::string, std::pair<std::size_t, std::size_t>> inhalt;
    for (const auto& e : fs::directory_iterator(o.Wurzel())) {
        const std::string name = e.path().filename().string();
        if (!name.starts_with('.')) {
            const auto bytes = DateiLesen(e.path());
            inhalt[name] = {bytes.size(), std::hash<std::string>{}(bytes)};
        }
    }
    return inhalt;
}

void Vorbereiten(const TestOrdner& o) {
    std::vector<std::int16_t> werte;
    for (int stueck = 0; stueck < 3; ++stueck) {
        auto ton = Sinus(60000, 2, 300 + 100 * stueck, 9000);
        werte.insert(werte.end(), ton.begin(), ton.end());
        werte.resize(werte.size() + 32000 * 8, 0);
    }
    WavSchreiben(o.Pfad("Track001.wav"), werte);
    WavSchreiben(o.Pfad("Track002.wav"), Sinus(20000, 2, 500, 3000));
    // An older part, which the split replaces with its own.
    WavSchreiben(o.Pfad("t0000004.wav"), std::vector<std::int16_t>(10, 4));
}

// Each kind of step through sonabel-cli: undo (a new process) gives back every file byte for
// byte, parts it made are gone and parts it removed are back; redo gives the result again; a
// second undo has nothing left and says so.
TEST(Verlauf, JedeArtVonSchrittLaesstSichZuruecknehmenUndWiederholen) {
    const QStringList faelle[] = {
        {"volumen", "%"},
        {"block-loeschen", "%", "100", "900"},
        {"kopf", "%", "22050", "16", "2"},
        {"pausenschnitt", "%", "500", "1"},
        {"zusammenfassen", "&"},
    };
    for (const auto& fall : faelle) {
        TestOrdner o;
        Vorbereiten(o);
        QStringList argumente;
        for (const auto& a : fall) {
            argumente << (a == "%" ? Q(o.Pfad("Track001.wav")) : a == "&" ? Q(o.Wurzel()) : a);
        }
        const auto vorher = Inhalt(o);
        ASSERT_EQ(Starten(argumente).status, 0) << fall[0].toStdString();
        const auto nachher = Inhalt(o);
        ASSERT_NE(nachher, vorher) << fall[0].toStdString();

        // The step of a folder command is found through any file it touched.
        const QString datei = fall[0] == "zusammenfassen"  ? Q(o.Pfad("sample.wav"))
                              : fall[0] == "pausenschnitt" ? Q(o.Pfad("t0000004.wav"))
                                                           : Q(o.Pfad("Track001.wav"));
        const auto rueck = Starten({"rueckgaengig", datei});
        EXPECT_EQ(rueck.status, 0) << fall[0].toStdString() << rueck.fehler;
        EXPECT_EQ(rueck.ausgabe.rfind("Rückgängig: ", 0), 0u) << rueck.ausgabe;
        EXPECT_EQ(Inhalt(o), vorher) << fall[0].toStdString();

        EXPECT_EQ(Starten({"wiederholen", datei}).status, 0);
        EXPECT_EQ(Inhalt(o), nachher) << fall[0].toStdString();
        EXPECT_EQ(Starten({"rueckgaengig", datei}).status, 0);
        EXPECT_EQ(Inhalt(o), vorher) << fall[0].toStdString();
        const auto nichts = Starten({"rueckgaengig", datei});
        EXPECT_EQ(nichts.status, 1);
        EXPECT_EQ(nichts.fehler, "Es gibt nichts rückgängig zu machen.\n");
    }
}

// Two steps on two tracks: each file's undo takes its own step; the listing names both; a new
// step ends what could be redone.
TEST(Verlauf, JedeDateiHatIhreSchritteUndDerVerlaufNenntSie) {
    TestOrdner o;
    Vorbereiten(o);
    const auto eins = DateiLesen(o.Pfad("Track001.wav"));
    const auto zwei = DateiLesen(o.Pfad("Track002.wav"));
    ASSERT_EQ(Starten({"volumen", Q(o.Pfad("Track001.wav"))}).status, 0);
    ASSERT_EQ(Starten({"niveau", Q(o.Pfad("Track002.wav")), "50"}).status, 0);
    const auto zweiNeu = DateiLesen(o.Pfad("Track002.wav"));

    const auto liste = Starten({"verlauf", Q(o.Wurzel())});
    EXPECT_EQ(liste.status, 0);
    EXPECT_NE(liste.ausgabe.find("Maximieren von Track001.wav"), std::string::npos);
    EXPECT_NE(liste.ausgabe.find("Niveau von Track002.wav"), std::string::npos);

    EXPECT_EQ(Starten({"rueckgaengig", Q(o.Pfad("Track001.wav"))}).status, 0);
    EXPECT_EQ(DateiLesen(o.Pfad("Track001.wav")), eins);
    EXPECT_EQ(DateiLesen(o.Pfad("Track002.wav")), zweiNeu);
    EXPECT_NE(Starten({"verlauf", Q(o.Wurzel())}).ausgabe.find("(zurückgenommen)"),
              std::string::npos);

    EXPECT_EQ(Starten({"rueckgaengig", Q(o.Pfad("Track002.wav"))}).status, 0);
    EXPECT_EQ(DateiLesen(o.Pfad("Track002.wav")), zwei);
    // A new change: nothing is left to redo.
    ASSERT_EQ(Starten({"volumen", Q(o.Pfad("Track002.wav"))}).status, 0);
    const auto nichts = Starten({"wiederholen", Q(o.Pfad("Track001.wav"))});
    EXPECT_EQ(nichts.status, 1);
    EXPECT_EQ(nichts.fehler, "Es gibt nichts zu wiederholen.\n");
}

// A rename and a delete from the main window, undone by sonabel-cli in another process; the
// deleted track lies in the desktop's Trash (a private one) until undo takes it back.
TEST(Verlauf, UmbenennenUndLoeschenInDenPapierkorb) {
    TestOrdner o;
    Vorbereiten(o);
    const auto inhalt = DateiLesen(o.Pfad("Track002.wav"));
    ASSERT_EQ(UmbenennenOhneErsetzen(o.Pfad("Track002.wav").string(), o.Pfad("Lied.wav").string()),
              Umbenennung::Erledigt);
    EXPECT_EQ(Starten({"rueckgaengig", Q(o.Pfad("Lied.wav"))}).status, 0);
    EXPECT_FALSE(fs::exists(o.Pfad("Lied.wav")));
    EXPECT_EQ(DateiLesen(o.Pfad("Track002.wav")), inhalt);

    // A private home Trash for this test and the processes it starts.
    const fs::path daten = o.Pfad("xdg");
    fs::create_directories(daten);
    Umgebung xdg("XDG_DATA_HOME", daten.string());
    ASSERT_TRUE(InDenPapierkorb(o.Pfad("Track002.wav")));
    EXPECT_FALSE(fs::exists(o.Pfad("Track002.wav")));
    const fs::path imKorb = daten / "Trash" / "files" / "Track002.wav";
    EXPECT_EQ(DateiLesen(imKorb), inhalt);
    EXPECT_TRUE(fs::exists(daten / "Trash" / "info" / "Track002.wav.trashinfo"));

    const auto rueck = Starten({"rueckgaengig", Q(o.Pfad("Track002.wav"))});
    EXPECT_EQ(rueck.ausgabe, "Rückgängig: Löschen von Track002.wav\n");
    EXPECT_EQ(DateiLesen(o.Pfad("Track002.wav")), inhalt);
    EXPECT_FALSE(fs::exists(imKorb));
    EXPECT_FALSE(fs::exists(daten / "Trash" / "info" / "Track002.wav.trashinfo"));
}

ino_t Knoten(const fs::path& pfad) {
    struct stat st {};
    return ::stat(pfad.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The small edits of a large track (declick, exchange of a block, header): written in place (the
// track keeps its inode), byte for byte what the copy gives (made where the track has a second
// name, which the copy leaves alone), and undone and redone by other processes.
TEST(Verlauf, AenderungAmOrtGleichDerKopieUndLaesstSichZuruecknehmen) {
    const QStringList faelle[] = {
        {"entknacken", "%", "500"},
        {"block-tauschen", "%", "1500"},
        {"kopf", "%", "22050", "8", "1"},
    };
    for (const auto& fall : faelle) {
        const std::string name = fall[0].toStdString();
        TestOrdner o, kopie;
        for (const TestOrdner* ordner : {&o, &kopie}) {
            Vorbereiten(*ordner);
            WavSchreiben(ordner->Pfad("block.wav"), Sinus(20000, 2, 700, 5000));
        }
        fs::create_hard_link(kopie.Pfad("Track001.wav"), kopie.Pfad("zweiter-name"));
        auto argumente = [&](const TestOrdner& ordner) {
            QStringList a;
            for (const auto& arg : fall) {
                a << (arg == "%" ? Q(ordner.Pfad("Track001.wav")) : arg);
            }
            return a;
        };
        const auto vorher = DateiLesen(o.Pfad("Track001.wav"));
        ASSERT_GE(vorher.size(), static_cast<std::size_t>(AmOrtAbGroesse)) << name;
        const ino_t knoten = Knoten(o.Pfad("Track001.wav"));
        ASSERT_EQ(Starten(argumente(o)).status, 0) << name;
        ASSERT_EQ(Starten(argumente(kopie)).status, 0) << name;
        const auto nachher = DateiLesen(o.Pfad("Track001.wav"));
        EXPECT_NE(nachher, vorher) << name;
        EXPECT_EQ(Knoten(o.Pfad("Track001.wav")), knoten) << name;
        EXPECT_EQ(nachher, DateiLesen(kopie.Pfad("Track001.wav"))) << name;
        EXPECT_EQ(DateiLesen(kopie.Pfad("zweiter-name")), vorher) << name;

        EXPECT_EQ(Starten({"rueckgaengig", Q(o.Pfad("Track001.wav"))}).status, 0) << name;
        EXPECT_EQ(DateiLesen(o.Pfad("Track001.wav")), vorher) << name;
        EXPECT_EQ(Starten({"wiederholen", Q(o.Pfad("Track001.wav"))}).status, 0) << name;
        EXPECT_EQ(DateiLesen(o.Pfad("Track001.wav")), nachher) << name;
        // Changed since by hand where the step wrote: undo does not write over it.
        {
            const auto stelle =
                std::mismatch(vorher.begin(), vorher.end(), nachher.begin()).first - vorher.begin();
            BinaerDatei datei(o.Pfad("Track001.wav"), BinaerDatei::Modus::LesenUndSchreiben);
            const std::string fremd(8, 'x');
            ASSERT_TRUE(datei.Schreiben(stelle + 1, fremd.data(), 8));
        }
        const auto fremd = DateiLesen(o.Pfad("Track001.wav"));
        const auto rueck = Starten({"rueckgaengig", Q(o.Pfad("Track001.wav"))});
        EXPECT_EQ(rueck.status, 1) << name;
        EXPECT_NE(rueck.fehler.find("von einem anderen Programm verändert"), std::string::npos)
            << rueck.fehler;
        EXPECT_EQ(DateiLesen(o.Pfad("Track001.wav")), fremd) << name;
    }
}

// `bytes` with the time stamp of each "PEAK" chunk zeroed: the copy stamps the second in which
// it wrote new peaks.
std::string OhneZeitstempel(std::string bytes) {
    const auto befund = WavLesen(std::as_bytes(std::span(bytes.data(), bytes.size())));
    if (befund) {
        for (const auto& chunk : befund.gliederung->chunks) {
            if (chunk.Kennung() == "PEAK") {
                bytes.replace(static_cast<std::size_t>(chunk.anfang + 12), 4, 4, '\0');
            }
        }
    }
    return bytes;
}

// Each layout of a large track and each small edit: the result is byte for byte that of the
// copy (made where the track has a second name); it is written in place exactly where writing the
// track anew would change no byte but the edited ones: not where the size fields are stale, nor
// where a PEAK chunk, before or after the samples, would get other peaks.
TEST(Verlauf, AmOrtNurWoDieKopieSonstNichtsAendert) {
    using namespace muster;
    const std::string fmt16 = Chunk("fmt ", Fmt(2, 44100, 16));
    const std::string fmt8 = Chunk("fmt ", Fmt(1, 16000, 8));
    const std::size_t n = 3000000;
    // Bytes that repeat in no period a declick or block could hide in.
    auto Samples = [](std::size_t bytes) {
        std::string daten(bytes, '\0');
        for (std::size_t i = 0; i < bytes; ++i) {
            daten[i] = static_cast<char>((i * 7 + i / 251) % 253);
        }
        return daten;
    };
    struct Layout {
        const char* name;
        std::string bytes;
        std::string fmt;
        bool samplesAmOrt;        // declick and block exchange in place
        bool kopfAmOrt = true;    // a header of another rate in place
        bool kanaeleAmOrt = true; // a header of another channel count in place
    };
    // The first frame at full scale in both channels: every later peak is smaller or later, so
    // a PEAK chunk naming it stays right whatever the edits and the header change (mono: the
    // first value) write; one of zeros is stale.
    std::string spitzeVorn = Samples(n);
    spitzeVorn.replace(0, 4, std::string("\x00\x80\x00\x80", 4));
    const std::string peakRichtig = Chunk("PEAK", Le(1, 4) + Le(77, 4) + Le(0x3f800000, 4) +
                                                      Le(0, 4) + Le(0x3f800000, 4) + Le(0, 4));
    const std::string peakVeraltet = Chunk("PEAK", Le(1, 4) + Le(77, 4) + std::string(16, '\0'));
    const std::string liste = Chunk("LIST", "INFOisft");
    std::string veraltet = Riff(fmt16 + Chunk("data", Samples(n)));
    veraltet.replace(40, 4, Le(0, 4)); // an unfinished recording
    std::string riffFalsch = Riff(fmt16 + Chunk("data", Samples(n)));
    riffFalsch.replace(4, 4, Le(1234, 4));
    const Layout layouts[] = {
        {"schlicht", Riff(fmt16 + Chunk("data", Samples(n))), fmt16, true},
        {"LIST danach", Riff(fmt16 + Chunk("data", Samples(n)) + Chunk("LIST", "INFOisft")), fmt16,
         true},
        {"ungerade mit Füllbyte", Riff(fmt8 + Chunk("data", Samples(n + 1)) + Chunk("id3 ", "x")),
         fmt8, true},
        {"Datengröße veraltet", veraltet, fmt16, false},
        {"RIFF-Größe falsch", riffFalsch, fmt16, false},
        // With another channel count a PEAK chunk becomes JUNK: after the samples that is a change
        // beyond the bytes before them, before the samples its peaks no longer count.
        {"PEAK danach stimmt", Riff(fmt16 + Chunk("data", spitzeVorn) + peakRichtig), fmt16, true,
         true, false},
        {"PEAK danach veraltet", Riff(fmt16 + Chunk("data", spitzeVorn) + peakVeraltet + liste),
         fmt16, false, false, false},
        {"LIST und PEAK davor stimmt",
         Riff(fmt16 + liste + peakRichtig + Chunk("data", spitzeVorn)), fmt16, true},
        {"PEAK davor veraltet", Riff(fmt16 + peakVeraltet + Chunk("data", spitzeVorn)), fmt16,
         false, false, true},
    };
    enum class Art { Klang, Kopf, Kanaele };
    struct Aenderung {
        const char* name;
        std::function<bool(const fs::path&)> tun;
        Art art;
    };
    const Aenderung aenderungen[] = {
        {"entknacken", [](const fs::path& p) { return Erfolgreich(Entknacken(p, 1000)); },
         Art::Klang},
        {"block-tauschen",
         [](const fs::path& p) {
             return Erfolgreich(BlockTauschen(p, p.parent_path() / "block.wav", 500));
         },
         Art::Klang},
        {"kopf Rate",
         [](const fs::path& p) {
             auto angaben = KopfangabenLesen(p);
             angaben->samplesProSekunde = 22050;
             return NeuenKopfSchreiben(p, *angaben).status == Kopfstatus::Fertig;
         },
         Art::Kopf},
        {"kopf mono",
         [](const fs::path& p) {
             return NeuenKopfSchreiben(p, {22050, 16, 1}).status == Kopfstatus::Fertig;
         },
         Art::Kanaele},
    };
    for (const auto& layout : layouts) {
        for (const auto& aenderung : aenderungen) {
            const std::string wo = std::string(layout.name) + " " + aenderung.name;
            TestOrdner o, kopie;
            for (const TestOrdner* ordner : {&o, &kopie}) {
                DateiSchreiben(ordner->Pfad("Track001.wav"), layout.bytes);
                DateiSchreiben(ordner->Pfad("block.wav"),
                               Riff(layout.fmt + Chunk("data", std::string(20000, '\x55'))));
            }
            fs::create_hard_link(kopie.Pfad("Track001.wav"), kopie.Pfad("zweiter-name"));
            const ino_t knoten = Knoten(o.Pfad("Track001.wav"));
            ASSERT_TRUE(aenderung.tun(o.Pfad("Track001.wav"))) << wo;
            ASSERT_TRUE(aenderung.tun(kopie.Pfad("Track001.wav"))) << wo;
            const auto ergebnis = DateiLesen(o.Pfad("Track001.wav"));
            EXPECT_NE(ergebnis, layout.bytes) << wo;
            EXPECT_EQ(OhneZeitstempel(ergebnis),
                      OhneZeitstempel(DateiLesen(kopie.Pfad("Track001.wav"))))
                << wo;
            EXPECT_EQ(DateiLesen(kopie.Pfad("zweiter-name")), layout.bytes) << wo;
            const bool amOrt = aenderung.art == Art::Klang  ? layout.samplesAmOrt
                               : aenderung.art == Art::Kopf ? layout.kopfAmOrt
                                                            : layout.kanaeleAmOrt;
            EXPECT_EQ(Knoten(o.Pfad("Track001.wav")) == knoten, amOrt) << wo;
        }
    }
}

// A large track keeps every refusal of the copy: one made read-only is refused and stays, one
// another operation holds is refused, a link at its name is replaced and never written through.
TEST(Verlauf, AmOrtBehaeltJedeAblehnung) {
    enum class Fall { Schreibgeschuetzt, Gesperrt, Link };
    for (Fall fall : {Fall::Schreibgeschuetzt, Fall::Gesperrt, Fall::Link}) {
        const int nummer = static_cast<int>(fall);
        TestOrdner o;
        Vorbereiten(o);
        const fs::path spur = o.Pfad("Track001.wav");
        const auto vorher = DateiLesen(spur);
        if (fall == Fall::Link) {
            fs::rename(spur, o.Pfad("echt.wav"));
            fs::create_symlink("echt.wav", spur);
        }
        if (fall == Fall::Schreibgeschuetzt) {
            fs::permissions(spur, fs::perms::owner_read | fs::perms::group_read);
        }
        Ergebnis ergebnis;
        if (fall == Fall::Gesperrt) {
            std::thread([&] {
                Spursperre andere(spur);
                ergebnis =
                    std::async(std::launch::async, [&] { return Entknacken(spur, 500); }).get();
            }).join();
        } else {
            ergebnis = Entknacken(spur, 500);
        }
        switch (fall) {
        case Fall::Schreibgeschuetzt:
            EXPECT_EQ(ergebnis.status, Status::Schreibgeschuetzt) << nummer;
            EXPECT_EQ(DateiLesen(spur), vorher);
            break;
        case Fall::Gesperrt:
            EXPECT_EQ(ergebnis.status, Status::Gesperrt) << nummer;
            EXPECT_EQ(DateiLesen(spur), vorher);
            break;
        case Fall::Link:
            EXPECT_EQ(ergebnis.status, Status::Fertig) << nummer;
            EXPECT_FALSE(fs::is_symlink(spur));
            EXPECT_NE(DateiLesen(spur), vorher);
            EXPECT_EQ(DateiLesen(o.Pfad("echt.wav")), vorher);
            break;
        }
    }
}

// One step that changes a large track in place and then replaces it: undo gives the track as it
// was before both, redo as after both.
TEST(Verlauf, AmOrtUndErsetztInEinemSchritt) {
    TestOrdner o;
    Vorbereiten(o);
    const fs::path spur = o.Pfad("Track001.wav");
    const auto vorher = DateiLesen(spur);
    const ino_t knoten = Knoten(spur);
    {
        Schritt schritt(o.Wurzel(), "Beides");
        ASSERT_TRUE(Erfolgreich(Entknacken(spur, 500)));
        EXPECT_EQ(Knoten(spur), knoten);
        ASSERT_TRUE(Erfolgreich(VolumenMaximieren(spur)));
    }
    const auto nachher = DateiLesen(spur);
    ASSERT_NE(nachher, vorher);
    ASSERT_EQ(VerlaufLesen(o.Wurzel()).size(), 1u);
    for (const bool rueck : {true, false, true}) {
        const auto antwort = rueck ? Rueckgaengig(o.Wurzel()) : Wiederholen(o.Wurzel());
        EXPECT_TRUE(antwort.erledigt) << antwort.meldung;
        EXPECT_TRUE(DateiLesen(spur) == (rueck ? vorher : nachher)) << antwort.meldung;
    }
}

void Toeten(const char* stelle) {
    const char* gesucht = std::getenv("SONABEL_TEST_HALT");
    if (gesucht && std::strcmp(gesucht, stelle) == 0) {
        ::raise(SIGKILL);
    }
}

// A process killed just before the rename leaves the old track and no step; killed just after
// it, the new track and its step, which a later process can undo.
TEST(Verlauf, TodVorOderNachDemUmbenennen) {
    for (const char* stelle : {"vor-umbenennen", "nach-umbenennen"}) {
        TestOrdner o;
        Vorbereiten(o);
        const auto alt = DateiLesen(o.Pfad("Track001.wav"));
        const pid_t kind = ::fork();
        ASSERT_GE(kind, 0);
        if (kind == 0) {
            ::setenv("SONABEL_TEST_HALT", stelle, 1);
            VerlaufTesthaken(Toeten);
            Schritt schritt(o.Wurzel(), "Maximieren von Track001.wav");
            VolumenMaximieren(o.Pfad("Track001.wav"));
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(kind, &status, 0), kind);
        ASSERT_TRUE(WIFSIGNALED(status)) << stelle;
        const auto jetzt = DateiLesen(o.Pfad("Track001.wav"));
        const auto schritte = VerlaufLesen(o.Wurzel());
        if (std::string(stelle) == "vor-umbenennen") {
            EXPECT_EQ(jetzt, alt);
            EXPECT_TRUE(schritte.empty());
            EXPECT_EQ(Starten({"rueckgaengig", Q(o.Pfad("Track001.wav"))}).status, 1);
        } else {
            EXPECT_NE(jetzt, alt);
            ASSERT_EQ(schritte.size(), 1u);
            EXPECT_EQ(schritte[0].beschreibung, "Maximieren von Track001.wav");
            EXPECT_EQ(Starten({"rueckgaengig", Q(o.Pfad("Track001.wav"))}).status, 0);
            EXPECT_EQ(DateiLesen(o.Pfad("Track001.wav")), alt);
        }
    }
}

// A step of several files killed halfway (the first in place, the second not): the next reader
// puts the first back, so the folder is as before and has no step.
TEST(Verlauf, HalberSchrittWirdZurueckgesetzt) {
    TestOrdner o;
    Vorbereiten(o);
    const auto vorher = Inhalt(o);
    const pid_t kind = ::fork();
    ASSERT_GE(kind, 0);
    if (kind == 0) {
        Schritt schritt(o.Wurzel(), "Beide");
        VolumenMaximieren(o.Pfad("Track001.wav"));
        ::setenv("SONABEL_TEST_HALT", "vor-umbenennen", 1);
        VerlaufTesthaken(Toeten);
        VolumenMaximieren(o.Pfad("Track002.wav"));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(kind, &status, 0), kind);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(VerlaufLesen(o.Wurzel()).empty());
    EXPECT_EQ(Inhalt(o), vorher);
}

// Kills at the n-th time the named place is reached (SONABEL_TEST_HALT_BEIM).
void ToetenBeim(const char* stelle) {
    static int erreicht = 0;
    const char* gesucht = std::getenv("SONABEL_TEST_HALT");
    const char* beim = std::getenv("SONABEL_TEST_HALT_BEIM");
    if (gesucht && beim && std::strcmp(gesucht, stelle) == 0 && ++erreicht == std::atoi(beim)) {
        ::raise(SIGKILL);
    }
}

// A split killed among its renames, before or after each part (older parts among them, the
// highest of which it deletes): the next reader leaves every part old or every part new, never
// a mix, and never loses an older part or its kept copy.
TEST(Verlauf, EinAbgebrochenerSchnittIstGanzAltOderGanzNeu) {
    TestOrdner neu;
    Vorbereiten(neu);
    ASSERT_EQ(Starten({"pausenschnitt", Q(neu.Pfad("Track001.wav")), "500", "1"}).status, 0);
    const auto nachher = Inhalt(neu);
    int alt = 0, ganzNeu = 0;
    for (const char* stelle : {"vor-umbenennen", "nach-umbenennen"}) {
        for (int beim = 1; beim <= 4; ++beim) {
            const std::string wo = std::string(stelle) + " " + std::to_string(beim);
            TestOrdner o;
            Vorbereiten(o);
            WavSchreiben(o.Pfad("t0000001.wav"), std::vector<std::int16_t>(10, 1));
            WavSchreiben(o.Pfad("t0000009.wav"), std::vector<std::int16_t>(10, 9));
            const auto vorher = Inhalt(o);
            const pid_t kind = ::fork();
            ASSERT_GE(kind, 0);
            if (kind == 0) {
                ::setenv("SONABEL_TEST_HALT", stelle, 1);
                ::setenv("SONABEL_TEST_HALT_BEIM", std::to_string(beim).c_str(), 1);
                VerlaufTesthaken(ToetenBeim);
                Schritt schritt(o.Wurzel(), "Pausenschnitt von Track001.wav");
                const auto befund = PausenSuchen(o.Pfad("Track001.wav"), {500, 1});
                PausenschnittSchreiben(o.Pfad("Track001.wav"), o.Wurzel(), befund);
                ::_exit(0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(kind, &status, 0), kind);
            { Spursperre naechste(o.Pfad("Track001.wav")); }
            const auto jetzt = Inhalt(o);
            const bool istAlt = jetzt == vorher;
            const bool istNeu = jetzt == nachher;
            EXPECT_TRUE(istAlt || istNeu) << wo;
            alt += istAlt;
            ganzNeu += istNeu;
            if (istNeu) {
                EXPECT_EQ(Starten({"rueckgaengig", Q(o.Pfad("t0000001.wav"))}).status, 0) << wo;
                EXPECT_TRUE(Inhalt(o) == vorher) << wo;
            }
        }
    }
    EXPECT_GT(alt, 0);
    EXPECT_GT(ganzNeu, 0);
}

// An operation over every track of a folder killed between two tracks: the track it finished
// stays, as a step of its own that says it was cut off; the one it was on stays as it was.
TEST(Verlauf, EinAbgebrochenerOrdnerschrittBehaeltJedenFertigenTrack) {
    TestOrdner o;
    Vorbereiten(o);
    const auto eins = DateiLesen(o.Pfad("Track001.wav"));
    const auto zwei = DateiLesen(o.Pfad("Track002.wav"));
    const pid_t kind = ::fork();
    ASSERT_GE(kind, 0);
    if (kind == 0) {
        ::setenv("SONABEL_TEST_HALT", "vor-umbenennen", 1);
        ::setenv("SONABEL_TEST_HALT_BEIM", "2", 1);
        VerlaufTesthaken(ToetenBeim);
        Schritt schritt(o.Wurzel(), "Optimieren", Schrittart::JeDatei);
        VolumenMaximieren(o.Pfad("Track001.wav"));
        VolumenMaximieren(o.Pfad("Track002.wav"));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(kind, &status, 0), kind);
    ASSERT_TRUE(WIFSIGNALED(status));
    { Spursperre naechste(o.Pfad("Track002.wav")); }
    EXPECT_FALSE(DateiLesen(o.Pfad("Track001.wav")) == eins);
    EXPECT_TRUE(DateiLesen(o.Pfad("Track002.wav")) == zwei);
    const auto schritte = VerlaufLesen(o.Wurzel());
    ASSERT_EQ(schritte.size(), 1u);
    EXPECT_EQ(schritte[0].beschreibung, "Optimieren: Track001.wav (abgebrochen)");
    const auto rueck = Starten({"rueckgaengig", Q(o.Pfad("Track001.wav"))});
    EXPECT_EQ(rueck.status, 0) << rueck.fehler;
    EXPECT_TRUE(DateiLesen(o.Pfad("Track001.wav")) == eins);
}

// A process killed in a change in place (after the journal, in the middle of the write, after
// it): the next operation's lock, or the next start of the program, leaves the old track or the
// new one, never a mix, and a new one can be undone.
TEST(Verlauf, TodBeimSchreibenAmOrt) {
    struct Fall {
        const char* name;
        std::function<void(const fs::path&)> aendern;
        bool neustart; // settled by the start of the program, else by the next lock
    };
    const Fall faelle[] = {
        {"entknacken", [](const fs::path& p) { Entknacken(p, 500); }, false},
        {"kopf",
         [](const fs::path& p) {
             NeuenKopfSchreiben(p, {22050, 8, 1});
         },
         true},
    };
    for (const auto& fall : faelle) {
        TestOrdner neu;
        Vorbereiten(neu);
        fall.aendern(neu.Pfad("Track001.wav"));
        const auto nachher = DateiLesen(neu.Pfad("Track001.wav"));
        for (const char* stelle : {"vor-schreiben", "im-schreiben", "nach-schreiben"}) {
            const std::string wo = std::string(fall.name) + " " + stelle;
            TestOrdner o;
            Vorbereiten(o);
            const auto vorher = DateiLesen(o.Pfad("Track001.wav"));
            const pid_t kind = ::fork();
            ASSERT_GE(kind, 0);
            if (kind == 0) {
                ::setenv("SONABEL_TEST_HALT", stelle, 1);
                VerlaufTesthaken(Toeten);
                fall.aendern(o.Pfad("Track001.wav"));
                ::_exit(0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(kind, &status, 0), kind);
            ASSERT_TRUE(WIFSIGNALED(status)) << wo;
            const auto gleich = DateiLesen(o.Pfad("Track001.wav"));
            if (std::string(stelle) == "im-schreiben") {
                // Half written: what the next operation must not read.
                EXPECT_NE(gleich, vorher) << wo;
                EXPECT_NE(gleich, nachher) << wo;
            }
            if (fall.neustart) {
                EXPECT_FALSE(AufnahmeordnerPruefen(o.Wurzel().string()).has_value()) << wo;
            } else {
                Spursperre naechste(o.Pfad("Track001.wav"));
            }
            const auto jetzt = DateiLesen(o.Pfad("Track001.wav"));
            const auto schritte = VerlaufLesen(o.Wurzel());
            if (std::string(stelle) == "nach-schreiben") {
                EXPECT_EQ(jetzt, nachher) << wo;
                ASSERT_EQ(schritte.size(), 1u) << wo;
                EXPECT_EQ(Starten({"rueckgaengig", Q(o.Pfad("Track001.wav"))}).status, 0) << wo;
                EXPECT_EQ(DateiLesen(o.Pfad("Track001.wav")), vorher) << wo;
            } else {
                EXPECT_EQ(jetzt, vorher) << wo;
                EXPECT_TRUE(schritte.empty()) << wo;
            }
        }
    }
}

} // namespace
} // namespace sonabel
