/*
 * Checks the help, start-info and options dialogs by real key presses against a test main window
 * that keeps a session and counts the calls the dialogs make into it. Each test gives a
 * Dialogbediener handlers for the modal windows it expects; a handler inspects and operates its
 * dialog while the call under Waehrend is blocked in it. The test then checks the number of
 * dialogs seen, the session and the files in a temporary folder. OptionenLauf wraps that sequence
 * for the options dialog and asserts its side effects on every opening.
 */
#include "shell/dialoge.h"

#include "core/pfade.h"
#include "core/verlauf.h"
#include "fenster/hauptfenster.h"
#include "fenster/hilfe.h"
#include "processing/verarbeitung.h"
#include "shell/optionen.h"
#include "shell/startinfo.h"
#include "tests/dialoge.h"
#include "tests/fixtures.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace sonabel {
namespace {

namespace fs = std::filesystem;

// The main window as the dialogs see it: session state, a parent widget and counters of the
// calls they make.
class FalschesHauptfenster : public Hauptfenster {
  public:
    // Title and visibility are set up front: the options tests see the title emptied while the
    // dialog is open and restored after, and the missing-file test sees the window hidden.
    FalschesHauptfenster() {
        haupt.setWindowTitle(QString::fromUtf8(Programmtitel));
        haupt.show();
    }
    // Only the session and the parent widget are real; stopping playback, rebuilding the list and
    // naming the next track are counted, and the other hooks do nothing or return an empty list.
    Sitzung& Zustand() override { return sitzung; }
    QWidget* Fenster() override { return &haupt; }
    void KnoepfeVerbergen() override {}
    void KnoepfeZeigen() override {}
    void BusyanzeigeZeigen() override {}
    void BusyanzeigeVerbergen() override {}
    void WiedergabeStoppen() override { ++stopps; }
    void WartesignalStarten() override {}
    void WartesignalStoppen() override {}
    void WartesignalErneuern() override {}
    void ListeAktualisieren() override { ++listen; }
    void NaechsterTrackname() override { ++namen; }
    QStringList ListenEintraege() const override { return {}; }
    void ListeFokussieren() override {}
    void AufnahmeknopfFokussieren() override {}
    void LaufbandZeigen(const QString&) override {}

    QWidget haupt;
    Sitzung sitzung;
    // Read by OptionenLauf::Oeffnen, which expects each to be exactly 1 after one opening, so a
    // reused window needs them reset.
    int stopps = 0;
    int listen = 0;
    int namen = 0;
};

// Records a failure naming the missing child but still returns null, so callers guard the pointers
// with ASSERT_TRUE before using them.
template <typename T> T* Kind(QWidget* fenster, const char* name) {
    auto* kind = fenster->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(kind, nullptr) << name;
    return kind;
}

// Access keys need the dialog to be the active window.
void Aktivieren(QWidget* fenster) {
    fenster->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(fenster));
}

TEST(HilfeFenster, ZeigtDenAbschnittZeilenweiseUndSchliesstMitEscape) {
    FalschesHauptfenster fenster;
    // The expected text starts with this topic less its "*$$*" prefix and ends with the "*** Ende
    // ***" line.
    fenster.sitzung.hilfethema = "*$$*Blockanfang";
    bool geschlossen = false;
    Dialogbediener schritt({[&](QWidget* modal) {
        EXPECT_EQ(modal->objectName(), "Hilfe");
        EXPECT_EQ(modal->windowTitle(), "Hilfe");
        auto* text = Kind<QPlainTextEdit>(modal, "TxtHlp");
        auto* knopf = Kind<QPushButton>(modal, "CmdAbbruch");
        ASSERT_TRUE(text && knopf);
        EXPECT_EQ(knopf->text(), "&Hilfe Verlassen");
        EXPECT_TRUE(text->isReadOnly());
        // The text field, not the button, holds the focus when the help opens, so reading can
        // begin at once.
        EXPECT_EQ(modal->focusWidget(), text);
        QStringList zeilen = text->toPlainText().split('\n');
        ASSERT_GE(zeilen.size(), 3);
        EXPECT_EQ(zeilen.front(), "Blockanfang");
        EXPECT_EQ(zeilen.back(), "*** Ende ***");
        // The cursor walks the text line by line, so the screen reader can read each line.
        EXPECT_EQ(text->textCursor().blockNumber(), 0);
        QTest::keyClick(text, Qt::Key_Down);
        EXPECT_EQ(text->textCursor().blockNumber(), 1);
        EXPECT_EQ(text->textCursor().block().text(), zeilen[1]);
        QTest::keyClick(text, Qt::Key_Escape);
        // Checked inside the handler, where HilfeZeigen is still blocked in the dialog; after
        // Waehrend it has returned.
        geschlossen = !modal->isVisible();
    }});
    schritt.Waehrend([&] { HilfeZeigen(fenster); });
    EXPECT_EQ(schritt.Anzahl(), 1);
    EXPECT_TRUE(geschlossen);
    // No modal window may be left open once the help has returned.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Enter on "Hilfe Verlassen" closes the help, as Space does; Enter while reading the text
// does nothing.
TEST(HilfeFenster, EnterAufHilfeVerlassenSchliesst) {
    for (Qt::Key taste : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        // A fresh window and session per key, so one key's result cannot carry into the next.
        FalschesHauptfenster fenster;
        fenster.sitzung.hilfethema = "*$$*Aufnehmen";
        bool offenNachEnterImText = false;
        bool geschlossen = false;
        Dialogbediener schritt({[&](QWidget* modal) {
            auto* text = Kind<QPlainTextEdit>(modal, "TxtHlp");
            auto* knopf = Kind<QPushButton>(modal, "CmdAbbruch");
            ASSERT_TRUE(text && knopf);
            Aktivieren(modal);
            // Return in the text comes first and must leave the help open before the focus moves
            // on.
            QTest::keyClick(text, Qt::Key_Return);
            offenNachEnterImText = modal->isVisible();
            QTest::keyClick(text, Qt::Key_Tab);
            // Tab from the text must land on the button directly, or the key below would go
            // elsewhere.
            ASSERT_EQ(QApplication::focusWidget(), knopf);
            QTest::keyClick(knopf, taste);
            // Waits up to a second, since the dialog need not be hidden yet when keyClick returns.
            geschlossen = QTest::qWaitFor([&] { return !modal->isVisible(); }, 1000);
        }});
        schritt.Waehrend([&] { HilfeZeigen(fenster); });
        EXPECT_EQ(schritt.Anzahl(), 1);
        EXPECT_TRUE(offenNachEnterImText);
        EXPECT_TRUE(geschlossen) << taste;
    }
}

TEST(HilfeFenster, UnbekanntesThemaZeigtNurDasEnde) {
    // No topic is set in this session, so no section matches and the help holds only the end line.
    FalschesHauptfenster fenster;
    QString gezeigt;
    Dialogbediener schritt({[&](QWidget* modal) {
        gezeigt = Kind<QPlainTextEdit>(modal, "TxtHlp")->toPlainText();
        Aktivieren(modal);
        // Alt+H is the access key of "&Hilfe Verlassen".
        QTest::keyClick(modal, Qt::Key_H, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !modal->isVisible(); }));
    }});
    schritt.Waehrend([&] { HilfeZeigen(fenster); });
    EXPECT_EQ(schritt.Anzahl(), 1);
    EXPECT_EQ(gezeigt, "*** Ende ***");
}

TEST(StartinfoFenster, SchliesstMitEnterUndEscape) {
    for (Qt::Key taste : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        FalschesHauptfenster fenster;
        Dialogbediener schritt({[&](QWidget* modal) {
            EXPECT_EQ(modal->windowTitle(), "Sonabel");
            auto* text = Kind<QPlainTextEdit>(modal, "TxtInfo");
            auto* knopf = Kind<QPushButton>(modal, "CmdOkay");
            ASSERT_TRUE(text && knopf);
            // The OK button is the default, which lets Return and Enter typed in the text close
            // the window.
            EXPECT_TRUE(knopf->isDefault());
            EXPECT_TRUE(text->toPlainText().contains("Alt+A"));
            EXPECT_EQ(modal->focusWidget(), text);
            QTest::keyClick(text, taste);
            // Checked with no wait, so each key must close the window within its own key event.
            EXPECT_FALSE(modal->isVisible()) << taste;
        }});
        schritt.Waehrend([&] { StartinfoZeigen(fenster); });
        EXPECT_EQ(schritt.Anzahl(), 1);
    }
}

TEST(Lesefelder, HabenEinenNamenFuerDenBildschirmleser) {
    // Both windows are built directly and never shown: the fields' accessible names must come from
    // the widgets themselves, and Tab must be able to reach them.
    Hilfe hilfe(nullptr, "Text");
    Startinfo info(nullptr, "Text");
    for (QWidget* feld :
         {static_cast<QWidget*>(hilfe.TxtHlp), static_cast<QWidget*>(info.TxtInfo)}) {
        QAccessibleInterface* zugang = QAccessible::queryAccessibleInterface(feld);
        ASSERT_NE(zugang, nullptr);
        EXPECT_FALSE(zugang->text(QAccessible::Name).isEmpty()) << feld->objectName().toStdString();
        EXPECT_TRUE(feld->focusPolicy() & Qt::TabFocus);
    }
}

// A missing shipped file ends the program after its message: the main window closes and the
// event loop ends with an error code.
TEST(FehlendeDateien, MeldungDannProgrammende) {
    TestOrdner ordner;
    // Both paths lie in a fresh test folder and are never written, so each file is missing.
    const std::string hilfe = ordner.Pfad("sonabel.hilfe").string();
    const std::string info = ordner.Pfad("Sb2011.sti").string();
    const std::vector<std::pair<std::function<void(Hauptfenster&)>, QString>> faelle = {
        {[&](Hauptfenster& f) { HilfeAnzeigen(f, hilfe); },
         QString::fromStdString("Die Hilfedatei " + hilfe + " fehlt!")},
        {[&](Hauptfenster& f) { StartinfoAnzeigen(f, info); },
         QString::fromStdString("Die Systemdatei " + info + " fehlt!")},
    };
    for (const auto& [zeigen, meldung] : faelle) {
        FalschesHauptfenster fenster;
        // One message is expected and confirmed; its text must name the missing path.
        Dialogbediener bestaetigen({Bestaetigen});
        bestaetigen.Waehrend([&] { zeigen(fenster); });
        EXPECT_EQ(bestaetigen.Text(0), meldung);
        EXPECT_FALSE(fenster.haupt.isVisible());
        // A backstop: if the missing file set off no program end, this timer ends the loop with 99
        // after five seconds and the check for 1 fails instead of hanging.
        QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
        EXPECT_EQ(QCoreApplication::exec(), 1);
    }
}

struct OptionenLauf {
    FalschesHauptfenster fenster;
    TestOrdner ordner;

    OptionenLauf() {
        // The configuration folder and both recording folders point into the test folder, so each
        // run starts from a folder of its own.
        fenster.sitzung.konfigurationsordner = ordner.OrdnerText();
        fenster.sitzung.einstellungen.aufnahmeordner = ordner.OrdnerText();
        fenster.sitzung.aufnahmeordner = ordner.OrdnerText();
    }
    // Opens the dialog as the main window's button does and runs `bedienen` in it.
    void Oeffnen(const std::function<void(Optionen*)>& bedienen) {
        Dialogbediener schritt({[&](QWidget* modal) {
            auto* optionen = qobject_cast<Optionen*>(modal);
            ASSERT_NE(optionen, nullptr);
            // While the options are open the main window's title is empty.
            EXPECT_TRUE(fenster.haupt.windowTitle().isEmpty());
            Aktivieren(optionen);
            bedienen(optionen);
            // A handler that left the dialog open is reported and the dialog rejected, so the
            // blocking call returns.
            if (optionen->isVisible()) {
                ADD_FAILURE() << "Optionen noch offen";
                optionen->reject();
            }
        }});
        schritt.Waehrend([&] { CmdOptionenClick(fenster); });
        EXPECT_EQ(schritt.Anzahl(), 1);
        EXPECT_EQ(fenster.haupt.windowTitle(), QString::fromUtf8(Programmtitel));
        // Whether saved or cancelled, one opening stops playback once and rebuilds the list and
        // the next track name once each.
        EXPECT_EQ(fenster.stopps, 1);
        EXPECT_EQ(fenster.listen, 1);
        EXPECT_EQ(fenster.namen, 1);
    }
    fs::path Einstellungsdatei() const { return fenster.sitzung.EinstellungsDatei(); }
};

TEST(OptionenDialog, SteuerelementeMitNamenUndRollen) {
    OptionenLauf lauf;
    // In these tests the list row equals the quality number: 13 shows "16Bit 44,1Khz Stereo", and
    // one Down from it saves 14.
    lauf.fenster.sitzung.einstellungen.sprungweite = 100;
    lauf.fenster.sitzung.einstellungen.qualitaet = 13;
    lauf.Oeffnen([](Optionen* o) {
        EXPECT_EQ(o->windowTitle(), "Optionen");
        EXPECT_EQ(o->LblOrdner->buddy(), o->TxtOrdner);
        EXPECT_EQ(o->CheckPiepser->text(), "Akkustische &Übersteuerungsanzeige");
        EXPECT_EQ(o->CmdOkay->text(), "Änderung &speichern");
        EXPECT_TRUE(o->CmdOkay->isDefault());
        EXPECT_EQ(o->LstModi->count(), 56);
        EXPECT_EQ(o->LstModi->currentItem()->text(), "16Bit 44,1Khz Stereo");
        EXPECT_EQ(o->LstSprung->count(), 25);
        // One Down from 100 gives 110 in a test below, and the last of the 25 entries is 250.
        EXPECT_EQ(o->LstSprung->currentItem()->text(), "Sprungweite 100");
        EXPECT_EQ(o->LstSprung->item(24)->text(), "Sprungweite 250");
        for (QWidget* w : std::initializer_list<QWidget*>{o->TxtOrdner, o->LstModi, o->LstSprung,
                                                          o->CheckInfo, o->CheckPiepser}) {
            QAccessibleInterface* zugang = QAccessible::queryAccessibleInterface(w);
            ASSERT_NE(zugang, nullptr);
            EXPECT_FALSE(zugang->text(QAccessible::Name).isEmpty())
                << w->objectName().toStdString();
        }
        // Tab walks the controls in the order of their help topics.
        EXPECT_EQ(QApplication::focusWidget(), o->TxtOrdner);
        for (QWidget* naechstes : std::initializer_list<QWidget*>{
                 o->LstModi, o->LstSprung, o->CheckInfo, o->CheckPiepser, o->CmdVerlauf, o->CmdOkay,
                 o->CmdAbbruch, o->CmdHilfe}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), naechstes)
                << naechstes->objectName().toStdString();
        }
        QTest::keyClick(o, Qt::Key_Escape);
    });
    // Escape closes without saving, so no settings file is written.
    EXPECT_FALSE(fs::exists(lauf.Einstellungsdatei()));
}

TEST(OptionenDialog, RelativerPfadWirdAbgelehnt) {
    OptionenLauf lauf;
    QString meldung;
    lauf.Oeffnen([&](Optionen* o) {
        o->TxtOrdner->setText("Aufnahmen/neu");
        o->LstSprung->setFocus();
        Dialogbediener bestaetigen({Bestaetigen});
        // Return in the jump list means save; the relative folder stops it at a message, and the
        // dialog stays open with the folder field focused and its text kept.
        bestaetigen.Waehrend([&] { QTest::keyClick(o->LstSprung, Qt::Key_Return); });
        meldung = bestaetigen.Text(0);
        EXPECT_TRUE(o->isVisible());
        Aktivieren(o);
        EXPECT_EQ(QApplication::focusWidget(), o->TxtOrdner);
        EXPECT_EQ(o->TxtOrdner->text(), "Aufnahmen/neu");
        QTest::keyClick(o->TxtOrdner, Qt::Key_Escape);
    });
    EXPECT_EQ(meldung, "Bei der Eingabe des Aufnahmeordners muss der vollständige Pfad\n"
                       "ab / angegeben werden.");
    // The rejected path leaves the session's folder unchanged.
    EXPECT_EQ(lauf.fenster.sitzung.einstellungen.aufnahmeordner, lauf.ordner.OrdnerText());
    EXPECT_FALSE(fs::exists(lauf.Einstellungsdatei()));
}

TEST(OptionenDialog, SpeichernLegtDenOrdnerAnUndSchreibtDieEinstellungen) {
    OptionenLauf lauf;
    lauf.fenster.sitzung.einstellungen.sprungweite = 100;
    const std::string neu = lauf.ordner.OrdnerText() + "neu";
    lauf.Oeffnen([&](Optionen* o) {
        // Leading and trailing blanks are dropped and a slash appended, so the saved folder is neu
        // + "/".
        o->TxtOrdner->setText(QString::fromStdString("  " + neu + "  "));
        o->LstModi->setFocus();
        QTest::keyClick(o->LstModi, Qt::Key_Down);
        o->LstSprung->setFocus();
        QTest::keyClick(o->LstSprung, Qt::Key_Down);
        EXPECT_EQ(o->LstSprung->currentItem()->text(), "Sprungweite 110");
        QTest::keyClick(o->LstSprung, Qt::Key_Return);
    });
    const Sitzung& s = lauf.fenster.sitzung;
    EXPECT_EQ(s.einstellungen.aufnahmeordner, neu + "/");
    EXPECT_EQ(s.aufnahmeordner, neu + "/");
    EXPECT_EQ(s.einstellungen.qualitaet, 14);
    EXPECT_EQ(s.einstellungen.sprungweite, 110);
    EXPECT_TRUE(fs::is_directory(neu));
    // The new folder is created, and no "sb.tmp" may remain in it.
    EXPECT_FALSE(fs::exists(neu + "/sb.tmp"));
    // One line: the folder, the quality 14, the jump width 110 and the two switches, both still 1,
    // ending in CR LF.
    EXPECT_EQ(DateiLesen(lauf.Einstellungsdatei()), neu + "/, 14 , 110 , 1 , 1 \r\n");
}

// The chosen quality stays when the focus leaves the list and comes back, by Shift+Tab or
// from the help, and it is the quality that is saved.
TEST(OptionenDialog, GewaehlteQualitaetBleibtBeimFokuswechsel) {
    OptionenLauf lauf;
    lauf.Oeffnen([&](Optionen* o) {
        QTest::keyClick(o->TxtOrdner, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), o->LstModi);
        // With no quality set in the session, the list starts on row 13.
        EXPECT_EQ(o->LstModi->currentRow(), 13);
        QTest::keyClick(o->LstModi, Qt::Key_Down);
        QTest::keyClick(o->LstModi, Qt::Key_Tab);
        QTest::keyClick(o->LstSprung, Qt::Key_Backtab);
        ASSERT_EQ(QApplication::focusWidget(), o->LstModi);
        EXPECT_EQ(o->LstModi->currentRow(), 14);
        QTest::keyClick(o->LstModi, Qt::Key_Down);
        Dialogbediener hilfe({[](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); }});
        // Alt+H opens the help for the focused list; escaping it must bring the focus back to the
        // list with row 15 still chosen.
        hilfe.Waehrend([&] { QTest::keyClick(o, Qt::Key_H, Qt::AltModifier); });
        EXPECT_EQ(hilfe.Anzahl(), 1);
        Aktivieren(o);
        EXPECT_EQ(QApplication::focusWidget(), o->LstModi);
        EXPECT_EQ(o->LstModi->currentRow(), 15);
        QTest::keyClick(o->LstModi, Qt::Key_Return);
    });
    // Row 15 chosen is quality 15 saved.
    EXPECT_EQ(lauf.fenster.sitzung.einstellungen.qualitaet, 15);
}

// "Verlauf leeren" says what the history of the track folder holds and empties it only after
// Yes; the options stay open with the focus on the button.
TEST(OptionenDialog, VerlaufLeerenSagtDenUmfangUndLeertNurNachJa) {
    OptionenLauf lauf;
    const fs::path spur = lauf.ordner.Pfad("Track001.wav");
    // A real track is needed so the two processing steps below have something to change and
    // record.
    WavSchreiben(spur, Sinus(44100 * 3, 2, 440, 8000));
    const QString titel = "Verlauf leeren";
    std::vector<QString> texte;
    lauf.Oeffnen([&](Optionen* o) {
        EXPECT_EQ(o->CmdVerlauf->text(), "Verlauf &leeren");
        // Presses Alt+L from wherever the focus is, collects every message's text after checking
        // its title, and requires the focus back on the button.
        auto leeren = [&](std::vector<Dialogbediener::Handler> antworten) {
            Dialogbediener dialoge(std::move(antworten));
            dialoge.Waehrend([&] {
                Aktivieren(o);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::AltModifier);
            });
            for (int i = 0; i < dialoge.Anzahl(); ++i) {
                EXPECT_EQ(dialoge.Titel(i), titel);
                texte.push_back(dialoge.Text(i));
            }
            Aktivieren(o);
            EXPECT_TRUE(QTest::qWaitFor([&] { return o->CmdVerlauf->hasFocus(); }));
        };
        // With an empty history only an information message appears and there is nothing to
        // confirm.
        leeren({Bestaetigen});
        ASSERT_EQ(texte.size(), 1u);
        EXPECT_EQ(texte[0], "Der Verlauf ist leer; es gibt nichts rückgängig zu machen.");

        // Two changes of the track: two steps, which No keeps and Yes removes.
        ASSERT_EQ(VolumenMaximieren(spur).status, Status::Fertig);
        ASSERT_EQ(NiveauAendern(spur, 0.5).status, Status::Fertig);
        ASSERT_EQ(VerlaufLesen(lauf.ordner.Wurzel()).size(), 2u);
        const Verlaufsumfang umfang = VerlaufUmfang(lauf.ordner.Wurzel());
        const QString frage = QString::fromStdString(
            "Der Verlauf hält 2 Schritte und belegt " + GroesseText(umfang.bytes) + " (höchstens " +
            GroesseText(umfang.grenze) +
            ").\nSoll der Verlauf geleert werden? Danach lässt sich nichts mehr rückgängig "
            "machen.");
        texte.clear();
        // No keeps both steps: the question is the only message.
        leeren({Druecken(QMessageBox::No)});
        EXPECT_EQ(texte, std::vector<QString>{frage});
        EXPECT_EQ(VerlaufLesen(lauf.ordner.Wurzel()).size(), 2u);
        texte.clear();
        // Yes empties the history and is followed by a message of its own.
        leeren({Druecken(QMessageBox::Yes), Bestaetigen});
        ASSERT_EQ(texte.size(), 2u);
        EXPECT_EQ(texte[0], frage);
        EXPECT_FALSE(texte[1].isEmpty());
        EXPECT_TRUE(VerlaufLesen(lauf.ordner.Wurzel()).empty());
        // The options stay open after emptying and are closed by Escape.
        EXPECT_TRUE(o->isVisible());
        QTest::keyClick(o, Qt::Key_Escape);
    });
}

// Enter on a focused button does what the button does: "Abbruch" cancels without writing the
// settings, "Hilfe" opens the help and the options stay open; anywhere else Enter saves.
TEST(OptionenDialog, EnterAufEinemKnopfTutWasDerKnopfTut) {
    {
        OptionenLauf lauf;
        lauf.fenster.sitzung.einstellungen.sprungweite = 100;
        lauf.Oeffnen([](Optionen* o) {
            o->LstSprung->setFocus();
            // A changed jump width must not reach the session when Abbruch closes the dialog.
            QTest::keyClick(o->LstSprung, Qt::Key_Down);
            o->CmdAbbruch->setFocus();
            QTest::keyClick(o->CmdAbbruch, Qt::Key_Return);
            EXPECT_FALSE(o->isVisible());
            EXPECT_EQ(o->result(), QDialog::Rejected);
        });
        EXPECT_FALSE(fs::exists(lauf.Einstellungsdatei()));
        EXPECT_EQ(lauf.fenster.sitzung.einstellungen.sprungweite, 100);
    }
    {
        OptionenLauf lauf;
        QString gezeigt;
        lauf.Oeffnen([&](Optionen* o) {
            o->CmdHilfe->setFocus();
            Dialogbediener hilfe({[&](QWidget* modal) {
                gezeigt = Kind<QPlainTextEdit>(modal, "TxtHlp")->toPlainText();
                QTest::keyClick(modal, Qt::Key_Escape);
            }});
            hilfe.Waehrend([&] { QTest::keyClick(o->CmdHilfe, Qt::Key_Return); });
            EXPECT_EQ(hilfe.Anzahl(), 1);
            EXPECT_TRUE(o->isVisible());
            o->reject();
        });
        // The help button's own topic is shown, whose section begins with "Hilfe".
        EXPECT_TRUE(gezeigt.startsWith("Hilfe\n")) << gezeigt.toStdString();
        EXPECT_FALSE(fs::exists(lauf.Einstellungsdatei()));
    }
    {
        OptionenLauf lauf;
        lauf.Oeffnen([](Optionen* o) {
            o->CheckInfo->setFocus();
            // Return on a check box counts as save, so the settings file appears.
            QTest::keyClick(o->CheckInfo, Qt::Key_Return);
            EXPECT_EQ(o->result(), QDialog::Accepted);
        });
        EXPECT_TRUE(fs::exists(lauf.Einstellungsdatei()));
    }
}

TEST(OptionenDialog, OrdnerDerNichtAngelegtWerdenKannWirdAbgelehnt) {
    OptionenLauf lauf;
    DateiSchreiben(lauf.ordner.Pfad("datei"), "kein Ordner");
    // A folder under a missing parent and a path that is a plain file both fail to be created.
    for (const std::string name : {"fehlt/neu", "datei"}) {
        const std::string ordner = lauf.ordner.OrdnerText() + name + "/";
        // Oeffnen expects each counter at 1, so they are reset before each opening on the same
        // window.
        lauf.fenster.stopps = lauf.fenster.listen = lauf.fenster.namen = 0;
        QString meldung;
        lauf.Oeffnen([&](Optionen* o) {
            o->TxtOrdner->setText(QString::fromStdString(ordner));
            o->CheckInfo->setFocus();
            Dialogbediener bestaetigen({Bestaetigen});
            // Alt+S is the access key of "Änderung &speichern".
            bestaetigen.Waehrend([&] { QTest::keyClick(o, Qt::Key_S, Qt::AltModifier); });
            meldung = bestaetigen.Text(0);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !meldung.isEmpty(); }));
            EXPECT_TRUE(o->isVisible());
            // After the message the folder field is emptied and gets the focus back.
            EXPECT_TRUE(o->TxtOrdner->text().isEmpty());
            Aktivieren(o);
            EXPECT_EQ(QApplication::focusWidget(), o->TxtOrdner);
            QTest::keyClick(o->TxtOrdner, Qt::Key_Escape);
        });
        EXPECT_EQ(meldung.toStdString(),
                  "Der Aufnahmeordner " + ordner + " kann nicht erstellt werden!");
        EXPECT_FALSE(fs::exists(lauf.Einstellungsdatei()));
    }
}

TEST(OptionenDialog, SchalterGiltNachAbbruchWeiterOhneGeschriebenZuWerden) {
    OptionenLauf lauf;
    lauf.Oeffnen([](Optionen* o) {
        EXPECT_TRUE(o->CheckPiepser->isChecked());
        o->CheckPiepser->setFocus();
        // Space unticks the switch, which starts ticked.
        QTest::keyClick(o->CheckPiepser, Qt::Key_Space);
        EXPECT_FALSE(o->CheckPiepser->isChecked());
        QTest::keyClick(o, Qt::Key_A, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !o->isVisible(); }));
    });
    // After cancelling, the switch still holds in the session but is never written to the settings
    // file.
    EXPECT_EQ(lauf.fenster.sitzung.einstellungen.piepser, 0);
    EXPECT_EQ(lauf.fenster.sitzung.einstellungen.startinfo, 1);
    EXPECT_FALSE(fs::exists(lauf.Einstellungsdatei()));
}

TEST(OptionenDialog, HilfeZeigtDasThemaDesFokussiertenElements) {
    OptionenLauf lauf;
    QString gezeigt;
    lauf.Oeffnen([&](Optionen* o) {
        // The focused jump list picks the help topic.
        o->LstSprung->setFocus();
        // The options window already bears its mark, so only the help is taken.
        Dialogbediener hilfe({[&](QWidget* modal) {
            gezeigt = Kind<QPlainTextEdit>(modal, "TxtHlp")->toPlainText();
            EXPECT_EQ(modal->parentWidget(), o);
            QTest::keyClick(modal, Qt::Key_Escape);
        }});
        hilfe.Waehrend([&] { QTest::keyClick(o, Qt::Key_H, Qt::AltModifier); });
        EXPECT_EQ(hilfe.Anzahl(), 1);
        // The options window is the active modal again and keeps its title once the help closes.
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeModalWidget() == o; }));
        EXPECT_EQ(o->windowTitle(), "Optionen");
        QTest::keyClick(o, Qt::Key_Escape);
    });
    EXPECT_TRUE(gezeigt.startsWith("Sprungweite festlegen\n")) << gezeigt.toStdString();
    // The session keeps the topic with its "*$$*" prefix.
    EXPECT_EQ(lauf.fenster.sitzung.hilfethema, "*$$*Sprungweite festlegen");
}

TEST(Ordnereingabe, WirdZumVollstaendigenPfad) {
    const std::string heim = Heimordner();
    // Blanks and tabs around the path go and a slash is added; "~" alone and "~/" stand for the
    // home folder, which already ends in a slash; relative, empty, blank, another user's "~" and
    // drive paths give nullopt.
    const std::vector<std::pair<std::string, std::optional<std::string>>> faelle = {
        {" /a/b ", "/a/b/"},
        {"/a/b/", "/a/b/"},
        {"\t/x\t", "/x/"},
        {"~/Aufnahmen", heim + "Aufnahmen/"},
        {"~", heim},
        {"a/b", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"~anna/x", std::nullopt},
        {"C:\\Aufnahmen", std::nullopt},
    };
    for (const auto& [eingabe, erwartet] : faelle) {
        EXPECT_EQ(VollstaendigerOrdner(eingabe), erwartet) << "'" << eingabe << "'";
    }
}

} // namespace
} // namespace sonabel
