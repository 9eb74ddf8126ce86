/*
 * Checks the one reading rule of typed numbers: a table of texts goes through FuehrendeZahl and
 * Zahlwert, then a second table goes through GanzeZahlImBereich with the bounds 0 to 6. Each text
 * of the first table is checked by both readers, and Zahlwert must give 0 wherever FuehrendeZahl
 * gives nullopt.
 */
#include "core/zahl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using namespace sonabel;

// Every input box reads its answer by this one rule.
TEST(Zahl, FuehrendeZahlLiestDenAnfangOhneExponent) {
    struct Fall {
        const char* text;
        std::optional<double> zahl;
    };
    // "1e308" and "2.5e-3" keep only the digits before the 'e', and "- 3" is refused because no
    // blank is skipped after the sign.
    const Fall faelle[] = {
        {"3 Sekunden", 3},
        {"  \t42", 42},
        {"+7", 7},
        {"-3", -3},
        {"2.5x", 2.5},
        {".5", 0.5},
        {"5.", 5},
        {"-.25", -0.25},
        {"2,5", 2},
        {"1=32  2=64", 1},
        {"1e308", 1},
        {"1E2", 1},
        {"2.5e-3", 2.5},
        {"0.1", 0.1}, // rounded as the compiler rounds the literal
        {"2.675", 2.675},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"abc", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"+.e5", std::nullopt},
        {"x3", std::nullopt},
        {"- 3", std::nullopt},
    };
    for (const auto& fall : faelle) {
        EXPECT_EQ(FuehrendeZahl(fall.text), fall.zahl) << '"' << fall.text << '"';
        EXPECT_EQ(Zahlwert(fall.text), fall.zahl.value_or(0.0)) << '"' << fall.text << '"';
    }
    // More digits than a double holds: infinity with its sign, never a wrapped value.
    const std::string riesig(400, '9');
    EXPECT_EQ(FuehrendeZahl(riesig), HUGE_VAL);
    EXPECT_EQ(FuehrendeZahl("-" + riesig), -HUGE_VAL);
}

TEST(Zahl, GanzeZahlImBereichRundetZurGeradenUndPrueftDieGrenzen) {
    struct Fall {
        const char* text;
        std::optional<int> zahl;
    };
    // Ties round to even, so "6.5" gives 6 and stays in range, while "6.6" gives 7 and is refused;
    // "99999999999" is refused by the double comparison before any cast to int.
    const Fall faelle[] = {
        {"2.5", 2}, {"3.5", 4},  {"-0.4", 0},         {"1", 1},   {"6", 6},
        {"6.5", 6}, {"6.6", {}}, {"0.49", 0},         {"-1", {}}, {"7", {}},
        {"1e1", 1}, {"", {}},    {"99999999999", {}},
    };
    for (const auto& fall : faelle) {
        EXPECT_EQ(GanzeZahlImBereich(fall.text, 0, 6), fall.zahl) << '"' << fall.text << '"';
    }
}
