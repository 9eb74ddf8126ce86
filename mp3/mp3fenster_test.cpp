// The MP3 window and the main window's MP3 buttons, driven by keys offscreen against a stand-in
// for the main window, with the real lame.
#include "core/verlauf.h"
#include "media/medien.h"
#include "media/prozess.h"
#include "mp3/mp3.h"
#include "mp3/mp3fenster.h"
#include "tests/dialoge.h"
#include "tests/falsches_hauptfenster.h"
#include "tests/fixtures.h"
#include "wav/wav.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <fstream>

namespace sonabel {
namespace {

namespace fs = std::filesystem;

// An MP3 of `sekunden` seconds of a tone, made by lame from a generated WAV.
void Mp3Schreiben(const fs::path& mp3, double sekunden = 0.3) {
    const fs::path wav = mp3.string() + ".quelle.wav";
    WavSchreiben(wav, Sinus(static_cast<int>(44100 * sekunden), 2, 440, 8000));
    ASSERT_EQ(StartenUndWarten({"lame", "--quiet", "-b", "128", wav.string(), mp3.string()}), 0);
    fs::remove(wav);
}

// The bit rate in kbit/s of an MPEG-1 layer III file's first frame (lame writes no ID3 tag).
int Bitrate(const fs::path& mp3) {
    static constexpr int raten[] = {0,   32,  40,  48,  56,  64,  80, 96,
                                    112, 128, 160, 192, 224, 256, 320};
    std::ifstream datei(mp3, std::ios::binary);
    unsigned char kopf[4] = {};
    datei.read(reinterpret_cast<char*>(kopf), 4);
    return raten[(kopf[2] >> 4) & 15];
}

// An access key of the window; after a dialog has closed the window is made active again
// first, as the user's window manager does.
void Zugriffstaste(QWidget& fenster, Qt::Key taste) {
    fenster.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&fenster));
    QTest::keyClick(QApplication::focusWidget(), taste, Qt::AltModifier);
}

QStringList Eintraege(const QListWidget* liste) {
    QStringList texte;
    for (int i = 0; i < liste->count(); ++i) {
        texte << liste->item(i)->text();
    }
    return texte;
}

std::string Modus(const std::string& geraet) {
    return MedienBefehl("status " + geraet + " mode").antwort;
}

std::string Geraet(const TestOrdner& ordner, const std::string& name) {
    return "\"" + ordner.Pfad(name).string() + "\"";
}

TEST(MP3Fenster, ListeZaehlerUndTastenDerListe) {
    TestOrdner ordner;
    Mp3Schreiben(ordner.Pfad("b.mp3"));
    Mp3Schreiben(ordner.Pfad("A.mp3"));
    WavSchreiben(ordner.Pfad("A.wav"), {1, 2});
    FalschesHauptfenster fenster(ordner);
    {
        MP3Fenster mp3(fenster);
        EXPECT_EQ(mp3.windowTitle(), "MP3Fenster");
        EXPECT_EQ(fenster.Fenster()->windowTitle(), "");
        EXPECT_EQ(Eintraege(mp3.LstDateien), (QStringList{"A.mp3 * schon konvertiert", "b.mp3"}));
        EXPECT_EQ(mp3.LblInfozeile->text(), "2 Dateien. Davon 1 im WAVE-Format.");
        Zeigen(mp3);
        ASSERT_TRUE(QTest::qWaitFor([&] { return mp3.LstDateien->hasFocus(); }));
        EXPECT_EQ(mp3.LstDateien->currentRow(), 0);
        EXPECT_EQ(fenster.Zustand().hilfethema, "*$$*Listenfeld der MP3-Dateien");

        QTest::keyClick(mp3.LstDateien, Qt::Key_Space);
        EXPECT_EQ(mp3.Wiedergabe().Geraet(), Geraet(ordner, "A.mp3"));
        EXPECT_EQ(Modus(Geraet(ordner, "A.mp3")), "playing");
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(mp3.LstDateien, Qt::Key_Plus);
        }
        EXPECT_EQ(mp3.Wiedergabe().Tempo(), 1030);
        QTest::keyClick(mp3.LstDateien, Qt::Key_Period);
        QTest::keyClick(mp3.LstDateien, Qt::Key_Minus);
        EXPECT_EQ(mp3.Wiedergabe().Tempo(), 990);
        // The buttons do the same and leave the focus in the list.
        Zugriffstaste(mp3, Qt::Key_S);
        ASSERT_TRUE(QTest::qWaitFor([&] { return mp3.Wiedergabe().Tempo() == 1000; }));
        EXPECT_TRUE(mp3.LstDateien->hasFocus());

        // The next file is played at the speed set; the one before is closed.
        QTest::keyClick(mp3.LstDateien, Qt::Key_Down);
        QTest::keyClick(mp3.LstDateien, Qt::Key_Return);
        EXPECT_EQ(mp3.Wiedergabe().Geraet(), Geraet(ordner, "b.mp3"));
        EXPECT_EQ(Modus(Geraet(ordner, "b.mp3")), "playing");
        EXPECT_NE(MedienBefehl("status " + Geraet(ordner, "A.mp3") + " mode").fehler, 0);
        EXPECT_EQ(mp3.Wiedergabe().Tempo(), 1000);

        QTest::keyClick(mp3.LstDateien, Qt::Key_Escape);
        EXPECT_EQ(mp3.result(), QDialog::Rejected);
        EXPECT_EQ(fenster.Fenster()->windowTitle(), Programmtitel);
    }
    EXPECT_NE(MedienBefehl("status " + Geraet(ordner, "b.mp3") + " mode").fehler, 0);
}

TEST(MP3Fenster, EinzelnUndAlleNachWaveAuchNachEinemFehler) {
    TestOrdner ordner;
    Mp3Schreiben(ordner.Pfad("a.mp3"));
    DateiSchreiben(ordner.Pfad("b.mp3"), std::string(3000, 'x'));
    Mp3Schreiben(ordner.Pfad("c.mp3"));
    FalschesHauptfenster fenster(ordner);
    MP3Fenster mp3(fenster);
    Zeigen(mp3);
    // What plays is stopped and closed before lame reads the file.
    QTest::keyClick(mp3.LstDateien, Qt::Key_Space);
    ASSERT_EQ(Modus(Geraet(ordner, "a.mp3")), "playing");
    {
        // The message is read while "Moment bitte..." is there; the list is rebuilt after it,
        // since a new current entry is announced to the screen reader as if it had the focus.
        Dialogbediener dialoge({[&mp3](QWidget* meldung) {
            EXPECT_TRUE(mp3.CmdMoment->isVisible());
            EXPECT_EQ(mp3.LstDateien->currentItem()->text(), "a.mp3");
            Druecken(QMessageBox::Ok)(meldung);
        }});
        dialoge.Waehrend([&] { Zugriffstaste(mp3, Qt::Key_K); });
        EXPECT_EQ(dialoge.Texte(), QStringList{"Konvertierung erledigt!"});
    }
    EXPECT_NE(MedienBefehl("status " + Geraet(ordner, "a.mp3") + " mode").fehler, 0);
    KanonischerKopfErwartet(ordner.Pfad("a.wav"), 16, 44100, 2);
    EXPECT_EQ(mp3.LstDateien->currentItem()->text(), "a.mp3 * schon konvertiert");
    EXPECT_TRUE(fenster.Aufgerufen("WartesignalStarten"));
    EXPECT_TRUE(fenster.Aufgerufen("WartesignalStoppen"));
    {
        Dialogbediener dialoge({Druecken(QMessageBox::No)});
        dialoge.Waehrend([&] { Zugriffstaste(mp3, Qt::Key_K); });
        EXPECT_EQ(dialoge.Texte(), QStringList{"Die Datei liegt schon im WAVE-Format vor.\r\n"
                                               "Soll sie nochmal konvertiert werden?"});
        EXPECT_EQ(dialoge.Titel(0), "Abfrage");
    }
    // A WAV beside its MP3 is replaced only when the user says so, asked once for each.
    WavSchreiben(ordner.Pfad("a.wav"), {1, 2});
    WavSchreiben(ordner.Pfad("c.wav"), {3, 4});
    const std::string bearbeitet = DateiLesen(ordner.Pfad("a.wav"));
    {
        Dialogbediener dialoge(
            {Druecken(QMessageBox::No), Druecken(QMessageBox::Yes), Druecken(QMessageBox::Ok)});
        dialoge.Waehrend([&] { Zugriffstaste(mp3, Qt::Key_V); });
        EXPECT_EQ(dialoge.Texte(),
                  (QStringList{"a.wav gibt es schon. Ersetzen?", "c.wav gibt es schon. Ersetzen?",
                               "Konvertierung beendet. Nicht konvertiert werden konnte:\r\n"
                               "b.mp3"}));
    }
    EXPECT_EQ(DateiLesen(ordner.Pfad("a.wav")), bearbeitet);
    KanonischerKopfErwartet(ordner.Pfad("c.wav"), 16, 44100, 2);
    EXPECT_GT(fs::file_size(ordner.Pfad("c.wav")), 10000u);
    EXPECT_EQ(ordner.Dateien(),
              (std::vector<std::string>{"a.mp3", "a.wav", "b.mp3", "c.mp3", "c.wav"}));
    EXPECT_EQ(mp3.LblInfozeile->text(), "3 Dateien. Davon 2 im WAVE-Format.");
    EXPECT_EQ(mp3.focusWidget(), mp3.LstDateien);
}

// Where the old state cannot be kept for undo (a history folder that others may write is not
// used), a conversion to WAV asks first, one file or all: No writes nothing.
TEST(MP3Fenster, NachWaveOhneWegZurueckNurNachJa) {
    TestOrdner ordner;
    Mp3Schreiben(ordner.Pfad("a.mp3"));
    fs::create_directory(ordner.Pfad(VerlaufOrdnername));
    fs::permissions(ordner.Pfad(VerlaufOrdnername), fs::perms::all);
    FalschesHauptfenster fenster(ordner);
    MP3Fenster mp3(fenster);
    Zeigen(mp3);
    const QString frage = QString::fromUtf8(OhneRueckgaengigFrage);
    for (Qt::Key taste : {Qt::Key_K, Qt::Key_V}) {
        Dialogbediener dialoge({Druecken(QMessageBox::No)});
        dialoge.Waehrend([&] { Zugriffstaste(mp3, taste); });
        ASSERT_EQ(dialoge.Anzahl(), 1);
        EXPECT_TRUE(dialoge.Text(0).startsWith(frage)) << dialoge.Text(0).toStdString();
        EXPECT_FALSE(fs::exists(ordner.Pfad("a.wav")));
    }
    Dialogbediener dialoge({Druecken(QMessageBox::Yes), Druecken(QMessageBox::Ok)});
    dialoge.Waehrend([&] { Zugriffstaste(mp3, Qt::Key_K); });
    EXPECT_EQ(dialoge.Texte(), (QStringList{dialoge.Text(0), "Konvertierung erledigt!"}));
    EXPECT_TRUE(fs::exists(ordner.Pfad("a.wav")));
}

TEST(MP3Fenster, LoeschenBisZurLetztenDatei) {
    TestOrdner ordner;
    DateiSchreiben(ordner.Pfad("a.mp3"), "x");
    DateiSchreiben(ordner.Pfad("b.mp3"), "x");
    FalschesHauptfenster fenster(ordner);
    MP3Fenster mp3(fenster);
    Zeigen(mp3);
    {
        Dialogbediener dialoge({Druecken(QMessageBox::No)});
        dialoge.Waehrend([&] { Zugriffstaste(mp3, Qt::Key_E); });
        EXPECT_EQ(dialoge.Texte(), QStringList{"Soll a.mp3 gelöscht werden?"});
        EXPECT_EQ(dialoge.Titel(0), "Sicherheitsabfrage");
    }
    {
        Dialogbediener dialoge({Druecken(QMessageBox::Yes)});
        dialoge.Waehrend([&] { Zugriffstaste(mp3, Qt::Key_E); });
    }
    EXPECT_EQ(ordner.Dateien(), (std::vector<std::string>{"b.mp3"}));
    EXPECT_EQ(Eintraege(mp3.LstDateien), QStringList{"b.mp3"});
    EXPECT_EQ(mp3.LstDateien->currentRow(), 0);
    EXPECT_EQ(mp3.LblInfozeile->text(), "1 Dateien. Davon 0 im WAVE-Format.");
    {
        Dialogbediener dialoge({Druecken(QMessageBox::Yes), Druecken(QMessageBox::Ok)});
        dialoge.Waehrend([&] { Zugriffstaste(mp3, Qt::Key_E); });
        ASSERT_EQ(dialoge.Anzahl(), 2);
        EXPECT_EQ(dialoge.Text(1), "Das war dieletzte Mp3-datei.\r\n"
                                   "Sie kehren nun ins Startmenü zurück.");
        EXPECT_EQ(dialoge.Titel(1), "Ifnromation");
    }
    EXPECT_TRUE(ordner.Dateien().empty());
    EXPECT_FALSE(mp3.isVisible());
    EXPECT_EQ(fenster.Fenster()->windowTitle(), Programmtitel);
}

// Started with an MP3 file (its name written in other letters than on disk): the window opens
// with that file selected and playing, and the command line is handled once.
TEST(MP3Fenster, DateiDerKommandozeileWirdGewaehltUndGespielt) {
    TestOrdner ordner;
    Mp3Schreiben(ordner.Pfad("a.mp3"));
    Mp3Schreiben(ordner.Pfad("Lied.mp3"));
    FalschesHauptfenster fenster(ordner);
    fenster.Zustand().kommandozeilendatei = ordner.Pfad("LIED.MP3").string();
    QString gewaehlt;
    std::string modus;
    Dialogbediener dialoge({[&](QWidget* dialog) {
        auto* mp3 = qobject_cast<MP3Fenster*>(dialog);
        ASSERT_NE(mp3, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !mp3->Wiedergabe().Geraet().empty(); }));
        gewaehlt = mp3->LstDateien->currentItem()->text();
        modus = Modus(mp3->Wiedergabe().Geraet());
        mp3->reject();
    }});
    dialoge.Waehrend([&] { CmdMP3Click(fenster); });
    EXPECT_EQ(gewaehlt, "Lied.mp3");
    EXPECT_EQ(modus, "playing");
    EXPECT_TRUE(fenster.Zustand().kommandozeilendatei.empty());
    EXPECT_EQ(fenster.aufrufe,
              (std::vector<std::string>{"WiedergabeStoppen", "ListeAktualisieren",
                                        "NaechsterTrackname", "ListeFokussieren"}));
}

// The help button shows the topic of the control the user was on, with the window's caption
// empty meanwhile and "MP3-Fenster" after.
TEST(MP3Fenster, HilfeZumLetztenSteuerelement) {
    TestOrdner ordner;
    DateiSchreiben(ordner.Pfad("a.mp3"), "x");
    FalschesHauptfenster fenster(ordner);
    MP3Fenster mp3(fenster);
    Zeigen(mp3);
    mp3.CmdSchneller->setFocus();
    EXPECT_EQ(fenster.Zustand().hilfethema, "*$$*Schneller");
    QString gezeigt;
    QString titel;
    Dialogbediener dialoge({[&](QWidget* hilfe) {
        auto* text = hilfe->findChild<QPlainTextEdit*>("TxtHlp");
        ASSERT_NE(text, nullptr);
        gezeigt = text->toPlainText();
        titel = mp3.windowTitle();
        static_cast<QDialog*>(hilfe)->reject();
    }});
    dialoge.Waehrend([&] { mp3.CmdHilfe->click(); });
    EXPECT_TRUE(gezeigt.startsWith("Schneller\nAlt+S oder Plus in der Liste"))
        << gezeigt.toStdString();
    EXPECT_EQ(titel, "");
    EXPECT_EQ(mp3.windowTitle(), "MP3-Fenster");
    EXPECT_EQ(mp3.focusWidget(), mp3.CmdSchneller);
}

TEST(MP3Fenster, OhneMp3DateienNurDieMeldung) {
    TestOrdner ordner;
    FalschesHauptfenster fenster(ordner);
    Dialogbediener dialoge({Druecken(QMessageBox::Ok)});
    dialoge.Waehrend([&] { CmdMP3Click(fenster); });
    EXPECT_EQ(dialoge.Texte(), QStringList{"Es sind keine MP3-Tracks vorhanden!"});
}

TEST(NachMp3Konvertieren, UngueltigeAntwortenStartenNichts) {
    TestOrdner ordner;
    WavSchreiben(ordner.Pfad("Track001.wav"), Sinus(4410, 2, 440, 8000));
    FalschesHauptfenster fenster(ordner);
    {
        Dialogbediener dialoge({Druecken(QMessageBox::Ok)});
        dialoge.Waehrend([&] { NachMp3Konvertieren(fenster); });
        EXPECT_EQ(dialoge.Texte(), QStringList{"Sie haben keine Datei zum Konvertieren gewählt."});
        EXPECT_EQ(dialoge.Titel(0), "Information");
    }
    fenster.Waehlen("Track001.wav");
    for (const char* antwort : {"0", "7", "-2", "", "drei"}) {
        Dialogbediener dialoge({Antworten(antwort), Druecken(QMessageBox::Ok)});
        dialoge.Waehrend([&] { NachMp3Konvertieren(fenster); });
        EXPECT_EQ(dialoge.Titel(0), "Welche Konvertierungsqualität?");
        EXPECT_EQ(dialoge.Text(0), "1=32  2=64  3=128  4=192  5=256  6=320KBit");
        EXPECT_EQ(dialoge.Text(1), "Ungültige Eingabe!") << antwort;
    }
    EXPECT_EQ(ordner.Dateien(), (std::vector<std::string>{"Track001.wav"}));
    EXPECT_FALSE(fenster.Aufgerufen("KnoepfeVerbergen"));
}

TEST(NachMp3Konvertieren, EinTrackOderAlleMitDerGewaehltenBitrate) {
    TestOrdner ordner;
    for (const char* name : {"Track001.wav", "Track002.wav", "Track003.wav"}) {
        WavSchreiben(ordner.Pfad(name), Sinus(4410, 2, 440, 8000));
    }
    FalschesHauptfenster fenster(ordner);
    fenster.Waehlen("Track002.wav");
    {
        Dialogbediener dialoge(
            {Antworten("3"), Druecken(QMessageBox::No), Druecken(QMessageBox::Ok)});
        dialoge.Waehrend([&] { NachMp3Konvertieren(fenster); });
        EXPECT_EQ(dialoge.Text(1), "Alle Wave-Dateien konvertieren?");
        EXPECT_EQ(dialoge.Text(2), "Konvertierung erledigt!");
    }
    EXPECT_EQ(ordner.Dateien(), (std::vector<std::string>{"Track001.wav", "Track002.mp3",
                                                          "Track002.wav", "Track003.wav"}));
    EXPECT_EQ(Bitrate(ordner.Pfad("Track002.mp3")), 128);

    // All tracks; one of them is no WAV at all and is named at the end.
    DateiSchreiben(ordner.Pfad("Track003.wav"), std::string(5000, 'x'));
    fenster.aufrufe.clear();
    // Where each dialog comes among the main window's calls: the buttons are hidden before the
    // question, and shown again and the list rebuilt only after the closing message, so that the
    // screen reader hears one focus move to "Moment bitte..." and then the message.
    auto notiert = [&fenster](const char* was, Dialogbediener::Handler antwort) {
        return [&fenster, was, antwort](QWidget* dialog) {
            fenster.aufrufe.push_back(was);
            antwort(dialog);
        };
    };
    {
        Dialogbediener dialoge({notiert("Eingabe", Antworten("6")),
                                notiert("Frage", Druecken(QMessageBox::Yes)),
                                notiert("Meldung", Druecken(QMessageBox::Ok))});
        dialoge.Waehrend([&] { NachMp3Konvertieren(fenster); });
        EXPECT_EQ(dialoge.Text(2),
                  "Konvertierung beendet. Nicht konvertiert werden konnte:\r\nTrack003.wav");
    }
    EXPECT_EQ(ordner.Dateien(),
              (std::vector<std::string>{"Track001.mp3", "Track001.wav", "Track002.mp3",
                                        "Track002.wav", "Track003.wav"}));
    EXPECT_EQ(Bitrate(ordner.Pfad("Track001.mp3")), 320);
    EXPECT_EQ(Bitrate(ordner.Pfad("Track002.mp3")), 320);
    EXPECT_EQ(fenster.aufrufe,
              (std::vector<std::string>{"WiedergabeStoppen", "Eingabe", "KnoepfeVerbergen", "Frage",
                                        "BusyanzeigeZeigen", "WartesignalStarten",
                                        "WartesignalStoppen", "Meldung", "KnoepfeZeigen",
                                        "ListeAktualisieren", "NaechsterTrackname",
                                        "ListeFokussieren", "BusyanzeigeVerbergen"}));
}

} // namespace
} // namespace sonabel
