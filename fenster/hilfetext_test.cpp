/*
 * Tests the help-file lookup against an in-memory file, the two file readers against a temporary
 * folder, and the per-window topic tables. The parameterized suite runs each Suchfall's topic
 * through HilfetextSuchen over a fresh stream of Hilfedatei and compares the whole returned text.
 * The other tests check that a missing file gives nullopt, that the start-info reader ends every
 * line with CR LF, and that the topic tables map focus indices to keys.
 */
#include "fenster/hilfetext.h"
#include "tests/fixtures.h"

#include <gtest/gtest.h>

#include <sstream>

namespace sonabel {
namespace {

// One line for each edge case: a header line before any key, padded text lines, a key with blanks
// around it and a CR LF ending, a section with no lines right before the next key, and a last
// section that ends without a newline.
const char* Hilfedatei = "Kopfzeile, die keinem Thema gehört\n"
                         "*$$*Niveau\n"
                         "  Erste Zeile  \n"
                         "Zweite Zeile\n"
                         "   *$$*Balance   \r\n"
                         "Kanal wählen\r\n"
                         "*$$*Leer\n"
                         "*$$*Letztes\n"
                         "ohne Abschluss\n"
                         "noch eine";

// The name becomes the test's name through the lambda below. It must therefore be a valid gtest
// name, which is why the names use underscores and no blanks.
struct Suchfall {
    const char* name;
    const char* thema;
    const char* erwartet;
};

class HilfetextSuche : public ::testing::TestWithParam<Suchfall> {};

// Each case builds its own stream, so no case starts from another's read position.
TEST_P(HilfetextSuche, ZeigtDenAbschnittOderNurDasEnde) {
    std::istringstream datei(Hilfedatei);
    EXPECT_EQ(HilfetextSuchen(datei, GetParam().thema), GetParam().erwartet);
}

// Trace of the first case: "*$$*Niveau" collects the two trimmed lines and stops at the padded
// "*$$*Balance" line. "*$$*Leer" meets "*$$*Letztes" at once, so it yields only its title and the
// end marker.
INSTANTIATE_TEST_SUITE_P(
    Faelle, HilfetextSuche,
    ::testing::Values(Suchfall{"Gefunden_BisZumNaechstenThema", "*$$*Niveau",
                               "Niveau\r\nErste Zeile\r\nZweite Zeile\r\n*** Ende ***"},
                      Suchfall{"LeerzeichenUmDenSchluessel_UndCrLf", "*$$*Balance",
                               "Balance\r\nKanal wählen\r\n*** Ende ***"},
                      Suchfall{"AbschnittOhneZeilen", "*$$*Leer", "Leer\r\n*** Ende ***"},
                      Suchfall{"DateiEndetImAbschnitt", "*$$*Letztes",
                               "Letztes\r\nohne Abschluss\r\nnoch eine\r\n*** Ende ***"},
                      Suchfall{"AndereSchreibweise", "*$$*niveau", "*** Ende ***"},
                      Suchfall{"Unbekannt", "*$$*Gibt es nicht", "*** Ende ***"},
                      // An empty topic must not match the first empty or blank line of the file.
                      Suchfall{"KeinThema", "", "*** Ende ***"},
                      Suchfall{"ZeileOhneKennung", "Zweite Zeile", "*** Ende ***"}),
    [](const auto& fall) { return std::string(fall.param.name); });

// The first line starts with the key but is a different whole line, so it is skipped. The section
// after the real key ends at "*$$*x".
TEST(HilfetextSuche, TextZeileMitGleichemWortIstKeinThema) {
    // Only a whole trimmed line equal to the key starts a section.
    std::istringstream datei("*$$*Niveau festlegen\nListe\n*$$*Niveau\nKnopf\n*$$*x\n");
    EXPECT_EQ(HilfetextSuchen(datei, "*$$*Niveau"), "Niveau\r\nKnopf\r\n*** Ende ***");
}

// The files are never created. EXPECT_FALSE on the optional checks that it holds no value.
TEST(Hilfedateien, FehlendeDateiIstKeinText) {
    TestOrdner ordner;
    EXPECT_FALSE(HilfetextLesen(ordner.Pfad("fehlt.hilfe").string(), "*$$*Hilfe"));
    EXPECT_FALSE(StartinfoLesen(ordner.Pfad("fehlt.sti").string()));
}

// Leading blanks and the empty line are kept. LF and the missing final newline both become CR LF.
TEST(Hilfedateien, StartinfoWirdGanzMitCrLfGelesen) {
    TestOrdner ordner;
    DateiSchreiben(ordner.Pfad("info.sti"), "Erste\r\n  eingerückt\n\nLetzte");
    EXPECT_EQ(StartinfoLesen(ordner.Pfad("info.sti").string()),
              "Erste\r\n  eingerückt\r\n\r\nLetzte\r\n");
}

// Indices 26 and 34 fall inside form1's range but have no row, so they give nullopt, as -1 does.
TEST(Hilfethemen, Form1KenntNurDieKnoepfe) {
    EXPECT_EQ(Hilfethema(Hilfefenster::form1, 0), "*$$*Aufnehmen");
    EXPECT_EQ(Hilfethema(Hilfefenster::form1, 24), "*$$*Ende");
    EXPECT_EQ(Hilfethema(Hilfefenster::form1, 25), "*$$*Listenfeld");
    EXPECT_EQ(Hilfethema(Hilfefenster::form1, 35), "*$$*Lautheit");
    EXPECT_EQ(Hilfethema(Hilfefenster::form1, 36), "*$$*Lautheit angleichen");
    // The labels and anything else leave the topic as it was.
    for (int index : {-1, 26, 34}) {
        EXPECT_FALSE(Hilfethema(Hilfefenster::form1, index)) << index;
    }
    EXPECT_FALSE(Hilfethema(Hilfefenster::Form2, 28));
    EXPECT_EQ(Hilfethema(Hilfefenster::Form2, 29), "*$$*Gehe zur Marke");
    // The resume button has a topic of its own, not the pause button's.
    EXPECT_EQ(Hilfethema(Hilfefenster::Form2, 30), "*$$*Resume Bearbeitung");
}

// Comparing neighbours with a strict less-than checks both that each table is sorted and that no
// index appears twice. Each table's rows must therefore stay in ascending index order.
TEST(Hilfethemen, IndizesSindJeFensterEindeutig) {
    for (auto fenster :
         {Hilfefenster::form1, Hilfefenster::Form2, Hilfefenster::MP3Fenster, Hilfefenster::mixer,
          Hilfefenster::FrmKlang, Hilfefenster::Optionen, Hilfefenster::Pausenfilter,
          Hilfefenster::FrmNiveau, Hilfefenster::Balance}) {
        auto tabelle = Hilfethementabelle(fenster);
        ASSERT_FALSE(tabelle.empty());
        for (std::size_t i = 1; i < tabelle.size(); ++i) {
            EXPECT_LT(tabelle[i - 1].index, tabelle[i].index) << tabelle[i].steuerelement;
        }
        for (const auto& zeile : tabelle) {
            EXPECT_TRUE(std::string(zeile.thema).starts_with(Themenkennung)) << zeile.thema;
        }
    }
}

} // namespace
} // namespace sonabel
