/*
 * Checks the command reader and the media layer from outside. It covers the table from file
 * extension to device type, the one-pass parsing of command texts into Befehl fields, and the
 * German error texts. It also runs a scripted series of commands against one layer built on a test
 * sound driver and checks each command's error number and answer. The rows of that script share
 * the layer's state, so earlier opens, seeks and closes decide what later rows expect.
 */
#include "media/befehl.h"
#include "media/medien.h"
#include "media/medienschicht.h"
#include "tests/fixtures.h"

#include <gtest/gtest.h>

namespace sonabel {
namespace {

// Extensions compare without case ("Track001.WAV", "x.Mp3"). A path with a dot anywhere expects
// MPEGVideo, even when the dot is only in a directory name or nothing follows it. Only a path
// without any dot expects an empty type.
TEST(Geraetetyp, TabelleNachEndungOhneGrossKlein) {
    struct Fall {
        const char* pfad;
        const char* typ;
    };
    const Fall faelle[] = {
        {"/a/Track001.WAV", "waveaudio"},
        {"/a/b.wav", "waveaudio"},
        {"/a/x.mid", "Sequencer"},
        {"x.midi", "Sequencer"},
        {"x.rmi", "Sequencer"},
        {"x.cda", "CDAudio"},
        {"x.aif", "MPEGVideo"},
        {"x.aifc", "MPEGVideo"},
        {"x.aiff", "MPEGVideo"},
        {"x.au", "MPEGVideo"},
        {"x.Mp3", "MPEGVideo"},
        {"x.snd", "MPEGVideo"},
        {"x.wma", "MPEGVideo2"},
        {"x.mpeg", "MPEGVideo"},
        {"x.mpg", "MPEGVideo"},
        {"x.m1v", "MPEGVideo"},
        {"x.mp2", "MPEGVideo"},
        {"x.mpa", "MPEGVideo"},
        {"x.mpe", "MPEGVideo"},
        {"x.avi", "AVIVideo"},
        {"x.wmv", "MPEGVideo2"},
        {"x.ogg", "MPEGVideo"},
        {"/a.b/datei", "MPEGVideo"},
        {"/ohne/punkt", ""},
        {"x.", "MPEGVideo"},
    };
    for (const auto& f : faelle) {
        EXPECT_EQ(Geraetetyp(f.pfad), f.typ) << f.pfad;
    }
}

// Each field is filled from its own keyword: from and to give von and bis, wait sets warten, and
// type and alias fill typ and alias. A quoted path keeps its blanks and loses its quotes, and "to
// start" gives a target of 0. Of the set parameters only bitspersample, samplespersec and channels
// are checked, but bytespersec and alignment must still read without error.
TEST(Befehl, LiestParameterEinmal) {
    auto b = std::get<Befehl>(BefehlLesen("play TempMCI from 1200 to 3400 wait"));
    EXPECT_EQ(b.verb, Verb::Play);
    EXPECT_EQ(b.geraet, "TempMCI");
    EXPECT_EQ(b.von, 1200);
    EXPECT_EQ(b.bis, 3400);
    EXPECT_TRUE(b.warten);

    b = std::get<Befehl>(BefehlLesen("open \"/a b/c d.wav\" type waveaudio alias TempMCI"));
    EXPECT_EQ(b.geraet, "/a b/c d.wav");
    EXPECT_EQ(b.typ, "waveaudio");
    EXPECT_EQ(b.alias, "TempMCI");

    b = std::get<Befehl>(BefehlLesen("set capture time format milliseconds bitspersample 24 "
                                     "samplespersec 48000 channels 1 bytespersec 144000 "
                                     "alignment 4"));
    EXPECT_EQ(b.bits, 24);
    EXPECT_EQ(b.rate, 48000);
    EXPECT_EQ(b.kanaele, 1);

    b = std::get<Befehl>(BefehlLesen("seek recwave to start"));
    EXPECT_EQ(b.bis, 0);
    b = std::get<Befehl>(BefehlLesen("save capture \"/tmp/x y/Temp.wav\""));
    EXPECT_EQ(b.ziel, "/tmp/x y/Temp.wav");
    // A command ends at its first NUL, like an answer buffer.
    b = std::get<Befehl>(BefehlLesen(std::string_view("status TempMCI length\0garbage", 30)));
    EXPECT_EQ(b.frage, StatusFrage::Laenge);
}

// Every command through a layer without sound: error numbers that callers can test.
TEST(Befehl, FehlernummernTabelle) {
    // The folder holds a valid WAV whose name contains a blank, so commands must pass it through
    // PfadImBefehl. It also holds a file with non-WAV content to provoke FehlerFormat.
    TestOrdner ordner;
    std::string wav = ordner.Pfad("a b.wav").string();
    WavSchreiben(wav, Sinus(4410, 2, 440, 8000));
    DateiSchreiben(ordner.Pfad("kaputt.wav"), "kein WAV");
    Medienschicht schicht(std::make_unique<TestKlangtreiber>());
    struct Fall {
        std::string befehl;
        int fehler;
        std::string antwort;
    };
    // TempMCI exists only between its open and its close, so the status and play before the open,
    // and the second close, report FehlerUnbekanntesGeraet. Aliases compare without case:
    // "tempmci" counts as taken, and "TEMPMCI" gets an answer. On the bare file path, stop and
    // status report an unknown device, yet seek on that path succeeds and the status after it
    // answers "10".
    const Fall faelle[] = {
        {"", FehlerUnbekannterBefehl, ""},
        {"   ", FehlerUnbekannterBefehl, ""},
        {"hüpfe TempMCI", FehlerUnbekannterBefehl, ""},
        {"play", FehlerUnbekanntesGeraet, ""},
        {"play TempMCI", FehlerUnbekanntesGeraet, ""},
        {"status TempMCI length", FehlerUnbekanntesGeraet, ""},
        {"open \"" + wav, FehlerParameter, ""},
        {"open " + ordner.Pfad("fehlt.wav").string() + " type waveaudio alias TempMCI",
         FehlerDateiNichtGefunden, ""},
        {"open " + ordner.Pfad("kaputt.wav").string() + " type waveaudio alias TempMCI",
         FehlerFormat, ""},
        {"open " + PfadImBefehl(wav) + " type waveaudio alias TempMCI", MedienOk, ""},
        {"open " + PfadImBefehl(wav) + " type waveaudio alias tempmci", FehlerAliasVergeben, ""},
        {"set TempMCI time format milliseconds", MedienOk, ""},
        {"set TempMCI time format parsecs", FehlerParameter, ""},
        {"set TempMCI speed", FehlerParameter, ""},
        {"set TempMCI speed 0", FehlerParameter, ""},
        {"set TempMCI bitspersample 16", FehlerNichtMoeglich, ""},
        {"status TEMPMCI length", MedienOk, "100"},
        {"status TempMCI position", MedienOk, "0"},
        {"status TempMCI volume", FehlerParameter, ""},
        {"play TempMCI from", FehlerParameter, ""},
        {"play TempMCI from zehn", FehlerParameter, ""},
        {"play TempMCI from 99999", FehlerBereich, ""},
        {"play TempMCI from 10 to 20 sofort", FehlerParameter, ""},
        {"seek TempMCI", FehlerParameter, ""},
        {"seek TempMCI to 50", MedienOk, ""},
        {"status TempMCI position", MedienOk, "50"},
        {"record TempMCI", FehlerNichtMoeglich, ""},
        {"put TempMCI destination", MedienOk, ""},
        {"window TempMCI handle 0", MedienOk, ""},
        {"close TempMCI", MedienOk, ""},
        {"close TempMCI", FehlerUnbekanntesGeraet, ""},
        {"open new type waveaudio", FehlerParameter, ""},
        {"open new type MPEGVideo alias capture", FehlerNichtMoeglich, ""},
        {"open new type waveaudio alias capture", MedienOk, ""},
        {"set capture bitspersample 12", FehlerParameter, ""},
        {"set capture channels 3", FehlerParameter, ""},
        {"set capture samplespersec 12345", FehlerParameter, ""},
        {"set capture speed 1000", FehlerNichtMoeglich, ""},
        {"pause capture", FehlerNichtMoeglich, ""},
        {"resume capture", FehlerNichtMoeglich, ""},
        {"save capture", FehlerParameter, ""},
        {"delete capture from 0 to 10", FehlerNichtMoeglich, ""},
        {"seek capture to 10", FehlerNichtMoeglich, ""},
        {"close capture", MedienOk, ""},
        {"stop " + PfadImBefehl(wav), FehlerUnbekanntesGeraet, ""},
        {"status " + PfadImBefehl(wav) + " position", FehlerUnbekanntesGeraet, ""},
        {"seek " + PfadImBefehl(wav) + " to 10", MedienOk, ""},
        {"status " + PfadImBefehl(wav) + " position", MedienOk, "10"},
        {"close all", MedienOk, ""},
    };
    for (const auto& f : faelle) {
        // Both the number and the answer text are compared, so every error row also checks that no
        // answer text is left behind.
        MedienErgebnis e = schicht.Ausfuehren(f.befehl);
        EXPECT_EQ(e.fehler, f.fehler) << f.befehl;
        EXPECT_EQ(e.antwort, f.antwort) << f.befehl;
    }
}

// Every number from 1 through FehlerKlanggeraet must have a text of its own, different from the
// text given for an unknown number such as 12345.
TEST(Befehl, FehlertexteDeutsch) {
    EXPECT_EQ(MedienFehlertext(FehlerKeinKlanggeraet), "Es wurde kein Klanggerät gefunden.");
    EXPECT_EQ(MedienFehlertext(12345), "Unbekannte Fehlernummer.");
    for (int f = 1; f <= FehlerKlanggeraet; ++f) {
        EXPECT_NE(MedienFehlertext(f), MedienFehlertext(12345)) << f;
    }
}

} // namespace
} // namespace sonabel
