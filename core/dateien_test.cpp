#include "core/dateien.h"
#include "tests/fixtures.h"

#include <gtest/gtest.h>

using namespace sonabel;

TEST(SichereErsetzung, LaesstZielUnveraendertBisZurUebernahme) {
    TestOrdner ordner;
    auto ziel = ordner.Pfad("Track001.wav");
    DateiSchreiben(ziel, "alt");
    {
        SichereErsetzung ersetzung(ziel);
        DateiSchreiben(ersetzung.TemporaererPfad(), "neu");
        EXPECT_EQ(DateiLesen(ziel), "alt");
        ASSERT_TRUE(ersetzung.Uebernehmen());
    }
    EXPECT_EQ(DateiLesen(ziel), "neu");
    EXPECT_EQ(ordner.Dateien().size(), 1u);
}

TEST(SichereErsetzung, AbbruchRaeumtAufUndBehaeltAlteDatei) {
    TestOrdner ordner;
    auto ziel = ordner.Pfad("Track001.wav");
    DateiSchreiben(ziel, "alt");
    {
        SichereErsetzung ersetzung(ziel);
        DateiSchreiben(ersetzung.TemporaererPfad(), "halb");
    }
    EXPECT_EQ(DateiLesen(ziel), "alt");
    EXPECT_EQ(ordner.Dateien().size(), 1u);
}

TEST(DateiVorhanden, LeereDateiJaOrdnerNein) {
    TestOrdner ordner;
    DateiSchreiben(ordner.Pfad("leer.wav"), "");
    EXPECT_TRUE(DateiVorhanden(ordner.Pfad("leer.wav")));
    EXPECT_FALSE(DateiVorhanden(ordner.Pfad("fehlt.wav")));
    EXPECT_FALSE(DateiVorhanden(ordner.Pfad("")));
}
