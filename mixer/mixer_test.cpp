// The mixer window and the main window's "&Mixer", driven by keys offscreen against a small
// stand-in for the main window.
#include "mixer/mixer.h"

#include "core/verlauf.h"
#include "processing/frmniveau.h"
#include "tests/dialoge.h"
#include "tests/falsches_hauptfenster.h"
#include "tests/fixtures.h"
#include "tests/zugangsereignisse.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace sonabel {
namespace {

namespace fs = std::filesystem;
using Werte = std::vector<std::int16_t>;

struct Mixerfenster : ::testing::Test {
    void SetUp() override {
        WavSchreiben(ordner.Pfad("Track001.wav"), Werte(40000, 1000));
        WavSchreiben(ordner.Pfad("Track002.wav"), Werte(40000, 2000));
        WavSchreiben(ordner.Pfad("block.wav"), Werte(40000, 5));
    }
    // Space on the entries `zeilen` of the track list, in this order.
    void Waehlen(mixer& m, std::initializer_list<int> zeilen) {
        m.LstDateien->setFocus();
        for (int zeile : zeilen) {
            m.LstDateien->setCurrentRow(zeile, QItemSelectionModel::NoUpdate);
            QTest::keyClick(m.LstDateien, Qt::Key_Space);
        }
    }

    TestOrdner ordner;
    FalschesHauptfenster fenster{ordner};
};

TEST_F(Mixerfenster, OeffnetMitListenUndOhneWahl) {
    mixer m(fenster);
    EXPECT_EQ(m.windowTitle(), "Mixer");
    EXPECT_EQ(fenster.Fenster()->windowTitle(), "");
    ASSERT_EQ(m.LstDateien->count(), 3);
    EXPECT_EQ(m.LstDateien->item(0)->text(), "block.wav");
    EXPECT_EQ(m.LstDateien->item(2)->text(), "Track002.wav");
    EXPECT_EQ(m.LstDateien->currentRow(), 0);
    EXPECT_TRUE(m.LstDateien->selectedItems().isEmpty());
    EXPECT_EQ(m.LstDateiEins->count(), 36);
    EXPECT_EQ(m.LstDateiEins->currentItem()->text(), "0");
    EXPECT_EQ(m.LstDateiEins->item(6)->text(), "1000");
    EXPECT_EQ(m.LstDateiZwei->count(), 40);
    EXPECT_EQ(m.LstDateiZwei->item(39)->text(), "30000");
    EXPECT_EQ(m.LstAbsenken->count(), 11);
    EXPECT_EQ(m.LstAbsenken->currentItem()->text(), "Keine Absenkung");
    // Each list is named by the label before it.
    EXPECT_EQ(m.LstDateien->accessibleName(), "Welche Tracks sollen gemischt werden");
    EXPECT_EQ(m.LstDateiEins->accessibleName(), "Startverzögerung erste Datei");
    EXPECT_EQ(m.LstAbsenken->accessibleName(), "Absenkung der Hauptdatei auf");
    EXPECT_EQ(m.LblDateiZwei->buddy(), m.LstDateiZwei);
    EXPECT_TRUE(m.CmdMoment->isHidden());
    Zeigen(m);
    QTest::keyClick(&m, Qt::Key_Escape);
    EXPECT_EQ(m.result(), QDialog::Rejected);
    EXPECT_EQ(fenster.Fenster()->windowTitle(), Programmtitel);
}

TEST_F(Mixerfenster, AltZweiBisSechsErreichenDieSteuerelemente) {
    mixer m(fenster);
    Zeigen(m);
    m.LstDateien->setFocus();
    const std::pair<Qt::Key, QWidget*> faelle[] = {{Qt::Key_4, m.LstDateiEins},
                                                   {Qt::Key_2, m.CmdLautEins},
                                                   {Qt::Key_5, m.LstDateiZwei},
                                                   {Qt::Key_3, m.CmdLautZwei},
                                                   {Qt::Key_6, m.LstAbsenken}};
    for (const auto& [taste, ziel] : faelle) {
        QTest::keyClick(QApplication::focusWidget(), taste, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), ziel) << ziel->objectName().toStdString();
    }
    EXPECT_EQ(fenster.Zustand().hilfethema, "*$$*Absenken der Hauptdatei");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_1, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == m.LstDateien; }));
}

TEST_F(Mixerfenster, LeertasteWaehltDieErstenZweiInListenreihenfolge) {
    mixer m(fenster);
    Zeigen(m);
    Waehlen(m, {2, 1, 0});
    EXPECT_EQ(m.ErsteDatei(), "block.wav");
    EXPECT_EQ(m.ZweiteDatei(), "Track001.wav");
    EXPECT_EQ(m.CmdLautEins->text(), "Lautstärke von block.wav ändern!");
    EXPECT_EQ(m.CmdLautZwei->text(), "Lautstärke von Track001.wav ändern!");
    EXPECT_EQ(m.LblDateiEins->text(), "Startverzögerung block.wav in MS");
    EXPECT_EQ(m.LblDateiZwei->text(), "Startverzögerung Track001.wav in MS");
    EXPECT_EQ(m.LstDateiZwei->accessibleName(), "Startverzögerung Track001.wav in MS");
    // Space again takes two choices back: one track alone resets the captions.
    Waehlen(m, {0, 1});
    EXPECT_EQ(m.ErsteDatei(), "Track002.wav");
    EXPECT_EQ(m.ZweiteDatei(), "");
    EXPECT_EQ(m.CmdLautEins->text(), "Lautstärke erste Datei ändern");
    EXPECT_EQ(m.LblDateiZwei->text(), "Startverzögerung zweite Datei");
    Dialogbediener bediener({Bestaetigen});
    bediener.Waehrend([&] { QTest::keyClick(m.LstDateien, Qt::Key_M, Qt::AltModifier); });
    ASSERT_EQ(bediener.Anzahl(), 1);
    EXPECT_EQ(bediener.Text(0), "Bitte den zweiten Track zum Mischen wählen!");
    EXPECT_EQ(m.focusWidget(), m.LstDateien);
    EXPECT_FALSE(fs::exists(ordner.Pfad("gemischt.wav")));
}

// The screen reader hears each track entry with its state, and the entry the user is on: when
// the window opens with nothing chosen, after Space at once, and when the focus comes back
// after the refusal of a mix without two tracks.
TEST_F(Mixerfenster, EintraegeSagenObSieGewaehltSind) {
    Zugangsereignisse zugang;
    mixer m(fenster);
    auto gesagt = [&](int zeile) {
        return m.LstDateien->item(zeile)->data(Qt::AccessibleTextRole).toString();
    };
    Zeigen(m);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m.LstDateien->hasFocus(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return zugang.ZuletztFokussiert(m.LstDateien, 0); }, 1000));
    EXPECT_EQ(gesagt(0), "block.wav nicht ausgewählt");
    EXPECT_EQ(m.LstDateien->item(0)->text(), "block.wav");

    m.LstDateien->setCurrentRow(1, QItemSelectionModel::NoUpdate);
    zugang.Vergessen();
    QTest::keyClick(m.LstDateien, Qt::Key_Space);
    EXPECT_EQ(gesagt(1), "Track001.wav ausgewählt");
    EXPECT_EQ(gesagt(2), "Track002.wav nicht ausgewählt");
    // The new state is said at once by a notification that appears; the focus stays.
    auto angesagt = [&] {
        QAccessibleInterface* ansage = QAccessible::queryAccessibleInterface(m.LblWahl);
        return zugang.Gemeldet(QAccessible::ObjectShow, m.LblWahl, -1) && ansage &&
                       ansage->role() == QAccessible::Notification
                   ? ansage->text(QAccessible::Name)
                   : QString();
    };
    EXPECT_EQ(angesagt(), "Track001.wav ausgewählt");
    EXPECT_TRUE(m.LstDateien->hasFocus());
    zugang.Vergessen();
    QTest::keyClick(m.LstDateien, Qt::Key_Space);
    EXPECT_EQ(gesagt(1), "Track001.wav nicht ausgewählt");
    EXPECT_EQ(angesagt(), "Track001.wav nicht ausgewählt");
    // Only the entry the user is on speaks up; the others change quietly.
    zugang.Vergessen();
    m.LstDateien->item(0)->setSelected(true);
    EXPECT_EQ(gesagt(0), "block.wav ausgewählt");
    EXPECT_EQ(angesagt(), QString());
    m.LstDateien->item(0)->setSelected(false);

    // Nothing chosen: the entry the user is on is said all the same.
    Dialogbediener bediener({Bestaetigen});
    zugang.Vergessen();
    bediener.Waehrend([&] { QTest::keyClick(m.LstDateien, Qt::Key_M, Qt::AltModifier); });
    EXPECT_EQ(bediener.Text(0), "Bitte den zweiten Track zum Mischen wählen!");
    m.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m.LstDateien->hasFocus(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return zugang.ZuletztFokussiert(m.LstDateien, 1); }, 1000));
}

// The whole road by keys: two tracks, the second 100 ms later, the first lowered to 50 %.
// Playing another track before does not change what is mixed.
TEST_F(Mixerfenster, MischenMitTastenSchreibtUndSpieltDasErgebnis) {
    mixer m(fenster);
    Zeigen(m);
    Waehlen(m, {1, 2});
    m.LstDateien->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    QTest::keyClick(m.LstDateien, Qt::Key_W, Qt::AltModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_5, Qt::AltModifier);
    QTest::keyClick(m.LstDateiZwei, Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_6, Qt::AltModifier);
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(m.LstAbsenken, Qt::Key_Up);
    }
    EXPECT_EQ(m.LstAbsenken->currentItem()->text(), "50 %");
    fenster.aufrufe.clear();
    QTest::keyClick(m.LstAbsenken, Qt::Key_M, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(ordner.Pfad("gemischt.wav")); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == m.CmdMischen; }));
    const Werte aus = WavSamplesLesen(ordner.Pfad("gemischt.wav"));
    // 100 ms: 4410 frames of the first track alone.
    ASSERT_EQ(aus.size(), 40000u + 8820u);
    EXPECT_EQ(aus[0], 1000);
    EXPECT_EQ(aus[8819], 1000);
    EXPECT_EQ(aus[8820], 2800);
    EXPECT_EQ(aus[8820 + 31179], 2800);
    // Past the end of the first track, and the second track's rest as it is.
    EXPECT_EQ(aus[8820 + 31180], 2000);
    EXPECT_EQ(aus.back(), 2000);
    EXPECT_EQ(fenster.aufrufe,
              (std::vector<std::string>{"WartesignalStarten", "WartesignalStoppen"}));
    EXPECT_TRUE(m.CmdMoment->isHidden());
    for (QWidget* w : std::initializer_list<QWidget*>{m.LstDateien, m.LstDateiEins, m.LblInfo,
                                                      m.CmdAbbruch, m.CmdWiedergabe}) {
        EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
    }
    EXPECT_EQ(WavSamplesLesen(ordner.Pfad("Track001.wav")), Werte(40000, 1000));
}

// Where the old state cannot be kept for undo (a history folder that others may write is not
// used), mixing asks first: No writes nothing, Yes mixes without a step.
TEST_F(Mixerfenster, MischenOhneWegZurueckNurNachJa) {
    fs::create_directory(ordner.Pfad(VerlaufOrdnername));
    fs::permissions(ordner.Pfad(VerlaufOrdnername), fs::perms::all);
    mixer m(fenster);
    Zeigen(m);
    Waehlen(m, {1, 2});
    {
        Dialogbediener dialoge({Druecken(QMessageBox::No)});
        dialoge.Waehrend([&] { QTest::keyClick(m.LstDateien, Qt::Key_M, Qt::AltModifier); });
        ASSERT_EQ(dialoge.Anzahl(), 1);
        EXPECT_TRUE(dialoge.Text(0).startsWith(QString::fromUtf8(OhneRueckgaengigFrage)));
    }
    EXPECT_FALSE(fs::exists(ordner.Pfad("gemischt.wav")));
    EXPECT_TRUE(m.isVisible());
    Zeigen(m);
    {
        Dialogbediener dialoge({Druecken(QMessageBox::Yes)});
        dialoge.Waehrend([&] { QTest::keyClick(m.LstDateien, Qt::Key_M, Qt::AltModifier); });
        ASSERT_EQ(dialoge.Anzahl(), 1);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(ordner.Pfad("gemischt.wav")); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m.CmdMoment->isHidden(); }));
    EXPECT_TRUE(VerlaufLesen(ordner.Wurzel()).empty());
}

TEST_F(Mixerfenster, GemischtWavKannNichtGemischtWerden) {
    WavSchreiben(ordner.Pfad("gemischt.wav"), Werte(100, 9));
    mixer m(fenster);
    Zeigen(m);
    ASSERT_EQ(m.LstDateien->item(1)->text(), "gemischt.wav");
    Waehlen(m, {1, 2});
    Dialogbediener bediener({Bestaetigen});
    bediener.Waehrend([&] { QTest::keyClick(m.LstDateien, Qt::Key_M, Qt::AltModifier); });
    ASSERT_EQ(bediener.Anzahl(), 1);
    EXPECT_EQ(bediener.Text(0), "Die Audiodatei gemischt.wav kann nicht zum Mischen verwendet "
                                "werden!\nBitte umbenennen und den vorgang wiederholen!");
    EXPECT_EQ(WavSamplesLesen(ordner.Pfad("gemischt.wav")), Werte(100, 9));
}

// The level of a chosen track through the level window; said done only when it was changed.
TEST_F(Mixerfenster, LautstaerkeDerErstenDatei) {
    // The main window's selected track is not the one the mixer changes, and stays selected.
    fenster.Waehlen("Track002.wav");
    mixer m(fenster);
    Zeigen(m);
    m.LstDateien->setFocus();
    Dialogbediener ohne({Bestaetigen});
    ohne.Waehrend([&] { QTest::keyClick(m.LstDateien, Qt::Key_L, Qt::AltModifier); });
    ASSERT_EQ(ohne.Anzahl(), 1);
    EXPECT_EQ(ohne.Text(0), "Sie haben noch keine Datei gewählt!");

    Waehlen(m, {1, 2});
    // The caption now names the track and has no access key; Alt+2 reaches the button.
    auto lautstaerke = [&] {
        QTest::keyClick(&m, Qt::Key_2, Qt::AltModifier);
        ASSERT_EQ(m.focusWidget(), m.CmdLautEins);
        QTest::keyClick(m.CmdLautEins, Qt::Key_Return);
    };
    auto niveau = [](Qt::Key taste) {
        return [taste](QWidget* dialog) {
            auto* frm = qobject_cast<FrmNiveau*>(dialog);
            ASSERT_TRUE(frm);
            frm->LstNiveau->setFocus();
            QTest::keyClick(frm->LstNiveau, Qt::Key_Down);
            QTest::keyClick(frm->LstNiveau, taste);
        };
    };
    Dialogbediener abgebrochen({niveau(Qt::Key_Escape)});
    abgebrochen.Waehrend(lautstaerke);
    EXPECT_EQ(abgebrochen.Anzahl(), 1);
    EXPECT_EQ(WavSamplesLesen(ordner.Pfad("Track001.wav"))[0], 1000);

    Dialogbediener geaendert({niveau(Qt::Key_Return), Bestaetigen});
    geaendert.Waehrend(lautstaerke);
    ASSERT_EQ(geaendert.Anzahl(), 2);
    EXPECT_EQ(geaendert.Text(1), "Lautstärkenänderung erledigt!");
    EXPECT_EQ(WavSamplesLesen(ordner.Pfad("Track001.wav"))[0], 1100);
    EXPECT_EQ(fenster.Zustand().aktuelleDatei, ordner.OrdnerText() + "Track002.wav");
    EXPECT_EQ(WavSamplesLesen(ordner.Pfad("Track002.wav"))[0], 2000);
}

TEST_F(Mixerfenster, MixerknopfOhneWaveDateienMeldetEs) {
    TestOrdner leer;
    FalschesHauptfenster ohne(leer);
    Dialogbediener bediener({Bestaetigen});
    bediener.Waehrend([&] { CmdMixerClick(ohne); });
    ASSERT_EQ(bediener.Anzahl(), 1);
    EXPECT_EQ(bediener.Text(0), "Keine Wave-Dateien zum Mischen vorhanden!");
    EXPECT_FALSE(ohne.Aufgerufen("ListeAktualisieren"));
}

// Opening the mixer puts the confirmation sound in place as gemischt.wav, so that the name is
// listed and taken.
TEST_F(Mixerfenster, MixerknopfLegtGemischtWavAn) {
    Dialogbediener bediener({[](QWidget* dialog) {
        auto* m = qobject_cast<mixer*>(dialog);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->LstDateien->item(1)->text(), "gemischt.wav");
        QTest::keyClick(m->LstDateien, Qt::Key_Escape);
    }});
    bediener.Waehrend([&] { CmdMixerClick(fenster); });
    EXPECT_EQ(bediener.Titel(0), "Mixer");
    EXPECT_TRUE(KanonischesPcm16(SpurOeffnen(ordner.Pfad("gemischt.wav"))));
    EXPECT_TRUE(fenster.Aufgerufen("WiedergabeStoppen"));
    EXPECT_TRUE(fenster.Aufgerufen("ListeAktualisieren"));
    EXPECT_TRUE(fenster.Aufgerufen("ListeFokussieren"));
}

} // namespace
} // namespace sonabel
