/*
 * Tests start-up and the loading of settings inside a throwaway folder tree. Startumgebung creates
 * a program folder holding both required files, a configuration folder and a runtime folder, and
 * points the Startvorgaben at them. The cases cover a missing or broken settings file replaced by
 * the default line, a valid file kept as it is, a configuration folder that cannot be written,
 * missing required files, a failed copy of the wait sound, a track folder that cannot be created,
 * and a file named on the command line.
 */
#include "core/pfade.h"
#include "shell/start.h"
#include "sitzung/einstellungen.h"
#include "tests/fixtures.h"
#include "tests/umgebungswert.h"

#include <QByteArray>
#include <gtest/gtest.h>

using namespace sonabel;

namespace {

// A program folder with both required files, a configuration folder and a runtime folder.
struct Startumgebung {
    TestOrdner ordner;
    Startvorgaben vorgaben;
    Startumgebung() {
        std::filesystem::create_directories(ordner.Pfad("programm"));
        std::filesystem::create_directories(ordner.Pfad("konfig"));
        std::filesystem::create_directories(ordner.Pfad("laufzeit"));
        vorgaben.programmordner = ordner.OrdnerText() + "programm/";
        vorgaben.pegelwart = vorgaben.programmordner + "pegelwart";
        vorgaben.wartesignalQuelle = vorgaben.programmordner + "warten.sbw";
        vorgaben.konfigurationsordner = ordner.OrdnerText() + "konfig/";
        vorgaben.laufzeitordner = ordner.OrdnerText() + "laufzeit/";
        // The folder "hier" is not created here; the current folder is only used as text when a
        // relative name is resolved.
        vorgaben.aktuellerOrdner = ordner.OrdnerText() + "hier";
        // An empty file is enough, because start-up only checks that this file is there.
        DateiSchreiben(vorgaben.pegelwart, "");
        // The content "ton" lets a test check that the copy holds the same bytes.
        DateiSchreiben(vorgaben.wartesignalQuelle, "ton");
    }
    std::string Einstellungsdatei() const { return vorgaben.konfigurationsordner + "sonabel.dat"; }
    // The line is written exactly as given, so each test decides whether it ends in CR LF.
    void Einstellungen(const std::string& zeile) { DateiSchreiben(Einstellungsdatei(), zeile); }
};

} // namespace

TEST(Einstellungen, FehlendeOderKaputteDateiWirdStillDurchDieVorgabeErsetzt) {
    struct Fall {
        const char* name;
        std::optional<std::string> inhalt; // nullopt: no file
    };
    // Every case must end with the file rewritten to the default line and its values loaded:
    // quality 13 and the folder Aufnahmen in the home folder.
    const Fall faelle[] = {
        {"fehlt", std::nullopt},
        {"leer", ""},
        {"Unsinn", "\x01\x02 kein Text"},
        {"vier Felder", "/musik/ , 13 , 100 , 1"},
        {"Zahl kaputt", "/musik/ , dreizehn , 100 , 1 , 1"},
        {"Modus ausserhalb", "/musik/ , 56 , 100 , 1 , 1"},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        // Each case gets a fresh environment, so a file rewritten in one case cannot affect the
        // next.
        Startumgebung u;
        if (fall.inhalt) {
            u.Einstellungen(*fall.inhalt);
        }
        auto ergebnis = EinstellungenLaden(u.Einstellungsdatei());
        ASSERT_TRUE(ergebnis.einstellungen);
        EXPECT_FALSE(ergebnis.meldung);
        // The file on disk, not only the values returned, must hold the default line with CR LF.
        EXPECT_EQ(DateiLesen(u.Einstellungsdatei()), StandardEinstellungsZeile() + "\r\n");
        EXPECT_EQ(ergebnis.einstellungen->qualitaet, 13);
        EXPECT_EQ(ergebnis.einstellungen->aufnahmeordner, Heimordner() + "Aufnahmen/");
    }
}

TEST(Einstellungen, GueltigeDateiBleibtUnveraendert) {
    Startumgebung u;
    u.Einstellungen("/musik/aufnahmen/ , 5 , 40 , 0 , 2\r\n");
    auto ergebnis = EinstellungenLaden(u.Einstellungsdatei());
    ASSERT_TRUE(ergebnis.einstellungen);
    EXPECT_EQ(ergebnis.einstellungen->aufnahmeordner, "/musik/aufnahmen/");
    EXPECT_EQ(ergebnis.einstellungen->qualitaet, 5);
    EXPECT_EQ(ergebnis.einstellungen->sprungweite, 40);
    EXPECT_EQ(ergebnis.einstellungen->startinfo, 0);
    EXPECT_EQ(ergebnis.einstellungen->piepser, 2);
    // A valid line stays exactly as written, CR LF included.
    EXPECT_EQ(DateiLesen(u.Einstellungsdatei()), "/musik/aufnahmen/ , 5 , 40 , 0 , 2\r\n");
}

TEST(Einstellungen, UnbeschreibbarerOrdnerEndetMitMeldungStattSchleife) {
    // A configuration "folder" that is a plain file: nothing can be written into it, also not
    // by a privileged user.
    TestOrdner ordner;
    // A plain file named konfig means that konfig/sonabel.dat can never be created.
    // EinstellungenLaden must then stop after its rounds with a message that ends start-up.
    DateiSchreiben(ordner.Pfad("konfig"), "");
    auto ergebnis = EinstellungenLaden(ordner.OrdnerText() + "konfig/sonabel.dat");
    EXPECT_FALSE(ergebnis.einstellungen);
    ASSERT_TRUE(ergebnis.meldung);
    EXPECT_TRUE(ergebnis.meldung->ende);
    EXPECT_NE(ergebnis.meldung->text.find("kann weder geschrieben noch gelesen werden"),
              std::string::npos);
}

TEST(Start, LeereKonfigurationLegtVorgabeUndAufnahmeordnerAn) {
    Startumgebung u;
    auto heim = u.ordner.OrdnerText() + "heim";
    std::filesystem::create_directories(heim);
    // HOME points into the test folder, so the default track folder heim/Aufnahmen/ is created
    // there.
    Umgebungswert heimWert("HOME", heim);
    Sitzung sitzung;
    auto meldungen = Starten(sitzung, u.vorgaben);
    EXPECT_TRUE(meldungen.empty());
    // The default line holds, in order, the folder, quality 13, jump width 100, start info 1 and
    // piepser 1, matching the field order checked in GueltigeDateiBleibtUnveraendert.
    EXPECT_EQ(DateiLesen(u.Einstellungsdatei()), heim + "/Aufnahmen/ , 13 , 100 , 1 , 1\r\n");
    EXPECT_EQ(sitzung.aufnahmeordner, heim + "/Aufnahmen/");
    EXPECT_TRUE(std::filesystem::is_directory(heim + "/Aufnahmen"));
    // The write probe must leave no sonabel.tmp behind.
    EXPECT_FALSE(std::filesystem::exists(heim + "/Aufnahmen/sonabel.tmp"));
    EXPECT_EQ(sitzung.wartesignalPfad, u.ordner.OrdnerText() + "laufzeit/warten.mp3");
    EXPECT_EQ(DateiLesen(sitzung.wartesignalPfad), "ton");
    EXPECT_TRUE(sitzung.kommandozeilendatei.empty());
    EXPECT_EQ(sitzung.einstellungen.startinfo, 1);
}

TEST(Start, FehlendePflichtdateiEndetMitIhrerMeldung) {
    // Runs once without pegelwart and once without warten.sbw; each run must stop start-up with
    // exactly its own message.
    for (bool pegelwartFehlt : {true, false}) {
        SCOPED_TRACE(pegelwartFehlt ? "pegelwart" : "warten.sbw");
        Startumgebung u;
        const auto& v = u.vorgaben;
        std::filesystem::remove(pegelwartFehlt ? v.pegelwart : v.wartesignalQuelle);
        std::string erwartet =
            pegelwartFehlt
                ? "Sonabel ist nicht komplett installiert. \nEs fehlt das Modul: " + v.pegelwart
                : "Im Programmordner: " + v.programmordner +
                      "\nfehlt die Systemdatei: warten.sbw\nDer Programmstart ist "
                      "daher nicht möglich";
        Sitzung sitzung;
        auto meldungen = Starten(sitzung, v);
        ASSERT_EQ(meldungen.size(), 1u);
        EXPECT_TRUE(meldungen[0].ende);
        EXPECT_EQ(meldungen[0].text, erwartet);
        // Start-up ends before the settings step, so no settings file is written.
        EXPECT_FALSE(std::filesystem::exists(u.Einstellungsdatei()));
    }
}

TEST(Start, WartesignalKopieFehltDannMeldungUndWeiterOhneWartesignal) {
    Startumgebung u;
    u.Einstellungen(u.ordner.OrdnerText() + "spuren/ , 13 , 100 , 0 , 1");
    // A folder where the copy should go: it cannot be replaced by a file.
    std::filesystem::create_directories(u.ordner.Pfad("laufzeit/warten.mp3/drin"));
    Sitzung sitzung;
    auto meldungen = Starten(sitzung, u.vorgaben);
    // The failed copy gives one message without ende, and start-up still takes its track folder
    // from the settings.
    ASSERT_EQ(meldungen.size(), 1u);
    EXPECT_FALSE(meldungen[0].ende);
    EXPECT_NE(meldungen[0].text.find("ohne Wartesignal"), std::string::npos);
    EXPECT_TRUE(sitzung.wartesignalPfad.empty());
    EXPECT_EQ(sitzung.aufnahmeordner, u.ordner.OrdnerText() + "spuren/");
}

TEST(Start, AufnahmeordnerNichtAnlegbarEndetUndLoeschtEinstellungen) {
    Startumgebung u;
    // Only one level is created: a folder whose parent is missing cannot be.
    std::string ordner = u.ordner.OrdnerText() + "fehlt/spuren/";
    u.Einstellungen(ordner + " , 13 , 100 , 1 , 1");
    Sitzung sitzung;
    auto meldungen = Starten(sitzung, u.vorgaben);
    ASSERT_EQ(meldungen.size(), 1u);
    EXPECT_TRUE(meldungen[0].ende);
    EXPECT_EQ(meldungen[0].titel, "Information");
    EXPECT_EQ(meldungen[0].text, "Der Ordner: " + ordner +
                                     " kann nicht angelegt werden.\nSonabel muss daher beendet "
                                     "werden.");
    // The settings file is deleted so that the next start uses the default folder.
    EXPECT_FALSE(std::filesystem::exists(u.Einstellungsdatei()));
}

TEST(Start, KommandozeileBestimmtAufnahmeordnerDiesesLaufs) {
    Startumgebung u;
    u.Einstellungen(u.ordner.OrdnerText() + "spuren/ , 13 , 100 , 1 , 1");
    std::filesystem::create_directories(u.ordner.Pfad("hier/Alben"));
    // The name arrives split into two arguments. Joining them and removing the quotes gives
    // "Alben/Mein Lied.WAV", resolved against "hier" with its case kept.
    u.vorgaben.argumente = {"\"Alben/Mein", "Lied.WAV\""};
    Sitzung sitzung;
    EXPECT_TRUE(Starten(sitzung, u.vorgaben).empty());
    EXPECT_EQ(sitzung.kommandozeilendatei, u.ordner.OrdnerText() + "hier/Alben/Mein Lied.WAV");
    EXPECT_EQ(sitzung.aufnahmeordner, u.ordner.OrdnerText() + "hier/Alben/");
    // Only the session's track folder follows the command line; the loaded settings and the file
    // on disk keep spuren/.
    EXPECT_EQ(sitzung.einstellungen.aufnahmeordner, u.ordner.OrdnerText() + "spuren/");
    EXPECT_EQ(DateiLesen(u.Einstellungsdatei()),
              u.ordner.OrdnerText() + "spuren/ , 13 , 100 , 1 , 1");
}

TEST(Start, OrdnerMitTildeUndOhneSchraegstrich) {
    Umgebungswert heimWert("HOME", "/home/anna");
    // With HOME set to /home/anna, "~/Musik" becomes "/home/anna/Musik/". A folder that already
    // ends in '/' is returned unchanged.
    EXPECT_EQ(OrdnerAufbereiten("~/Musik"), "/home/anna/Musik/");
    EXPECT_EQ(OrdnerAufbereiten("/daten/spuren/"), "/daten/spuren/");
    EXPECT_EQ(KommandozeilenDatei({"/a/B.wav"}, "/x"), "/a/B.wav");
    // An absolute name is returned as given. A relative name is normalised against the current
    // folder, with or without its trailing '/'. No arguments give an empty name.
    EXPECT_EQ(KommandozeilenDatei({"./b/../C.Wav"}, "/x/"), "/x/C.Wav");
    EXPECT_EQ(KommandozeilenDatei({}, "/x"), "");
}
