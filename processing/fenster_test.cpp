// The windows and the main window's buttons of the track operations, driven by keys offscreen
// against a small stand-in for the main window.
#include "core/verlauf.h"
#include "fenster/hauptfenster.h"
#include "processing/aktionen.h"
#include "processing/balance.h"
#include "processing/frmniveau.h"
#include "processing/pausenfilter.h"
#include "sitzung/trackliste.h"
#include "tests/dialoge.h"
#include "tests/falsches_hauptfenster.h"
#include "tests/fixtures.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace sonabel {
namespace {

namespace fs = std::filesystem;

// Builds `anzahl` samples that all hold `wert`; for example, Werte(8, 1000) gives eight samples of
// 1000.
std::vector<std::int16_t> Werte(std::size_t anzahl, std::int16_t wert) {
    return std::vector<std::int16_t>(anzahl, wert);
}

// The level window starts on row 9 ("100 Prozent"). Five Down presses reach row 14, which is (14 +
// 1) x 10 = 150 Prozent, and Return accepts. Only the file handed to the constructor is scaled. In
// the expected samples, 3 x 1.5 = 4.5 becomes 4, 5 x 1.5 = 7.5 becomes 8, and 10000 becomes 15000.
TEST(FrmNiveau, OeffnetBei100ProzentUndSkaliertMitEnter) {
    TestOrdner ordner;
    FalschesHauptfenster fenster(ordner);
    WavSchreiben(ordner.Pfad("Track001.wav"), {3, 5, 30000, 10000});
    WavSchreiben(ordner.Pfad("Track002.wav"), {3, 5});
    // The window changes the file it is given, whatever the main window has selected.
    fenster.Waehlen("Track002.wav");
    // 30000 x 1.5 would not fit and keeps its value.
    FrmNiveau niveau(fenster, ordner.Pfad("Track001.wav"));
    EXPECT_EQ(niveau.windowTitle(), "Niveau festlegen");
    // The constructor has emptied the main window's caption. The caption is back to Programmtitel
    // once OK has finished.
    EXPECT_EQ(fenster.Fenster()->windowTitle(), "");
    // Twenty entries run from 10 to 200 in steps of 10, so row 19 is "200 Prozent".
    ASSERT_EQ(niveau.LstNiveau->count(), 20);
    EXPECT_EQ(niveau.LstNiveau->currentItem()->text(), "100 Prozent");
    EXPECT_EQ(niveau.LstNiveau->item(19)->text(), "200 Prozent");
    Zeigen(niveau);
    niveau.LstNiveau->setFocus();
    // Giving the list the focus goes through the Dialograhmen event filter, which writes the
    // list's topic into the main window's state.
    EXPECT_EQ(fenster.Zustand().hilfethema, "*$$*Niveau festlegen");
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(niveau.LstNiveau, Qt::Key_Down);
    }
    EXPECT_EQ(niveau.LstNiveau->currentItem()->text(), "150 Prozent");
    QTest::keyClick(niveau.LstNiveau, Qt::Key_Return);
    EXPECT_EQ(niveau.result(), QDialog::Accepted);
    EXPECT_EQ(WavSamplesLesen(ordner.Pfad("Track001.wav")),
              (std::vector<std::int16_t>{4, 8, 30000, 15000}));
    EXPECT_EQ(WavSamplesLesen(ordner.Pfad("Track002.wav")), (std::vector<std::int16_t>{3, 5}));
    // The main window's selection stays on Track002, even though Track001 was the file that
    // changed.
    EXPECT_EQ(fenster.Zustand().aktuelleDatei, ordner.OrdnerText() + "Track002.wav");
    EXPECT_EQ(fenster.Fenster()->windowTitle(), Programmtitel);
    // The wait signal is started and stopped around the rewrite.
    EXPECT_TRUE(fenster.Aufgerufen("WartesignalStarten"));
    EXPECT_TRUE(fenster.Aufgerufen("WartesignalStoppen"));
    // The busy button is hidden once the OK has finished.
    EXPECT_TRUE(niveau.CmdMoment->isHidden());
}

// Escape rejects the window. The file is compared byte for byte with its earlier contents, and the
// reject override restores the caption.
TEST(FrmNiveau, EscapeLaesstDieDateiUnveraendert) {
    TestOrdner ordner;
    FalschesHauptfenster fenster(ordner);
    WavSchreiben(ordner.Pfad("Track001.wav"), {3, 5});
    const auto vorher = DateiLesen(ordner.Pfad("Track001.wav"));
    fenster.Waehlen("Track001.wav");
    FrmNiveau niveau(fenster, ordner.Pfad("Track001.wav"));
    Zeigen(niveau);
    QTest::keyClick(niveau.LstNiveau, Qt::Key_Escape);
    EXPECT_EQ(niveau.result(), QDialog::Rejected);
    EXPECT_EQ(DateiLesen(ordner.Pfad("Track001.wav")), vorher);
    EXPECT_EQ(fenster.Fenster()->windowTitle(), Programmtitel);
}

// Where the old state cannot be kept for undo (a history folder that others may write is not
// used), the windows ask before they change the track: No leaves the track and the window, with
// the focus back in the list; Yes changes it without a step.
template <typename Fenster> void FragtVorDerAenderungOhneWegZurueck(int schritteRunter) {
    // Eight samples of 1000 give the scaled versions something to change. `vorher` holds the raw
    // bytes, so any rewrite shows up.
    TestOrdner ordner;
    FalschesHauptfenster fenster(ordner);
    WavSchreiben(ordner.Pfad("Track001.wav"), Werte(8, 1000));
    const auto vorher = DateiLesen(ordner.Pfad("Track001.wav"));
    fs::create_directory(ordner.Pfad(VerlaufOrdnername));
    // fs::perms::all gives read, write and execute to owner, group and others, which sets up the
    // history-folder case the template's comment describes.
    fs::permissions(ordner.Pfad(VerlaufOrdnername), fs::perms::all);
    fenster.Waehlen("Track001.wav");
    std::unique_ptr<Fenster> dialog;
    // The level window takes the file path explicitly. Balance is built from the main window alone
    // and works on its selection.
    if constexpr (std::is_same_v<Fenster, FrmNiveau>) {
        dialog = std::make_unique<Fenster>(fenster, ordner.Pfad("Track001.wav"));
    } else {
        dialog = std::make_unique<Fenster>(fenster);
    }
    // `template` is needed because the type of `dialog` depends on the template parameter. The
    // object name picks the list of each window.
    auto* liste = dialog->template findChild<QListWidget*>(
        std::is_same_v<Fenster, FrmNiveau> ? "LstNiveau" : "LstVolumen");
    ASSERT_TRUE(liste);
    Zeigen(*dialog);
    liste->setFocus();
    // FrmNiveau moves 5 rows to 150 Prozent, and Balance stays on its default of 110 Prozent. In
    // both cases the Yes path produces a file that differs from `vorher`.
    for (int i = 0; i < schritteRunter; ++i) {
        QTest::keyClick(liste, Qt::Key_Down);
    }
    {
        // One answer, No, is queued for the one message box expected while Return is pressed in
        // the list.
        Dialogbediener dialoge({Druecken(QMessageBox::No)});
        dialoge.Waehrend([&] { QTest::keyClick(liste, Qt::Key_Return); });
        ASSERT_EQ(dialoge.Anzahl(), 1);
        EXPECT_TRUE(dialoge.Text(0).startsWith(QString::fromUtf8(OhneRueckgaengigFrage)));
    }
    EXPECT_EQ(DateiLesen(ordner.Pfad("Track001.wav")), vorher);
    // After No the window is still open. Showing it again and waiting for the list's focus checks
    // that the focus went back there.
    EXPECT_TRUE(dialog->isVisible());
    Zeigen(*dialog);
    EXPECT_TRUE(QTest::qWaitFor([&] { return liste->hasFocus(); }));
    {
        Dialogbediener dialoge({Druecken(QMessageBox::Yes)});
        dialoge.Waehrend([&] { QTest::keyClick(liste, Qt::Key_Return); });
        ASSERT_EQ(dialoge.Anzahl(), 1);
    }
    // Yes changes the file, but no history entry is written, so the change has no undo step.
    EXPECT_NE(DateiLesen(ordner.Pfad("Track001.wav")), vorher);
    EXPECT_TRUE(VerlaufLesen(ordner.Wurzel()).empty());
    // The window is closed before the test ends.
    dialog->reject();
}

TEST(FrmNiveau, FragtVorDerAenderungOhneWegZurueck) {
    FragtVorDerAenderungOhneWegZurueck<FrmNiveau>(5);
}

TEST(Balance, FragtVorDerAenderungOhneWegZurueck) {
    FragtVorDerAenderungOhneWegZurueck<Balance>(0);
}

// The threshold list starts on "Absolute Stille" and the time list has no selection. Even so,
// Optionen() already reports threshold 500 and length 3.
TEST(Pausenfilter, ListenUndDieVorgabeBeimFokus) {
    TestOrdner ordner;
    FalschesHauptfenster fenster(ordner);
    Pausenfilter filter(fenster);
    EXPECT_EQ(filter.windowTitle(), "Pausenschnitt festlegen");
    ASSERT_EQ(filter.LstSchwelle->count(), 7);
    EXPECT_EQ(filter.LstSchwelle->currentItem()->text(), "Absolute Stille");
    EXPECT_TRUE(filter.LstZeit->selectedItems().isEmpty());
    EXPECT_EQ(filter.Optionen().schwelle, 500);
    EXPECT_EQ(filter.Optionen().laenge, 3);
    Zeigen(filter);
    filter.LstSchwelle->setFocus();
    // Two Down presses move the threshold from 500 to 1500 in Optionen().
    QTest::keyClick(filter.LstSchwelle, Qt::Key_Down);
    QTest::keyClick(filter.LstSchwelle, Qt::Key_Down);
    QTest::keyClick(filter.LstSchwelle, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), filter.LstZeit);
    EXPECT_EQ(fenster.Zustand().hilfethema, "*$$*Pausenzeit festlegen");
    // The time list gets its default entry when it receives the focus, although nothing was
    // selected before.
    EXPECT_EQ(filter.LstZeit->currentItem()->text(), "Schnitt bei drei Sekunden Pause");
    // One row up from "drei Sekunden" gives length 2.
    QTest::keyClick(filter.LstZeit, Qt::Key_Up);
    EXPECT_EQ(filter.Optionen().schwelle, 1500);
    EXPECT_EQ(filter.Optionen().laenge, 2);
    // The chosen length stays when the focus comes back, by Shift+Tab or from the help.
    QTest::keyClick(filter.LstZeit, Qt::Key_Backtab);
    QTest::keyClick(filter.LstSchwelle, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), filter.LstZeit);
    EXPECT_EQ(filter.Optionen().laenge, 2);
    // Alt+H opens the help as a modal window, and the queued handler closes it with Escape.
    Dialogbediener hilfe({[](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); }});
    hilfe.Waehrend([&] { QTest::keyClick(&filter, Qt::Key_H, Qt::AltModifier); });
    EXPECT_EQ(hilfe.Anzahl(), 1);
    // After the help closes, the window is shown again. The focus returns to the time list and the
    // chosen length is unchanged.
    Zeigen(filter);
    EXPECT_EQ(QApplication::focusWidget(), filter.LstZeit);
    EXPECT_EQ(filter.Optionen().laenge, 2);
    QTest::keyClick(filter.LstZeit, Qt::Key_Return);
    EXPECT_EQ(filter.result(), QDialog::Accepted);
}

// Qt's accessibility is off offscreen; the platform's switch turns it on in this process.
std::vector<std::pair<QObject*, int>> fokusmeldungen;
// Records the object and child index of every accessibility Focus event and ignores all other
// event types. For a list, the child is the row that is announced.
void FokusMerken(QAccessibleEvent* ereignis) {
    if (ereignis->type() == QAccessible::Focus) {
        fokusmeldungen.emplace_back(ereignis->object(), ereignis->child());
    }
}

// Every list of the three windows says its selected entry when it gets the focus, so that the
// user hears the current choice and not only "Liste mit 20 Einträgen".
TEST(Fensterlisten, SagenIhreAuswahlBeimFokus) {
    using Fabrik = std::function<std::unique_ptr<QDialog>(Hauptfenster&)>;
    // The level window is built on whatever file the fake main window's state holds as current.
    const Fabrik niveau = [](Hauptfenster& f) {
        return std::make_unique<FrmNiveau>(f, f.Zustand().aktuelleDatei);
    };
    const Fabrik filter = [](Hauptfenster& f) { return std::make_unique<Pausenfilter>(f); };
    const Fabrik balance = [](Hauptfenster& f) { return std::make_unique<Balance>(f); };
    // The cases hold references to the three factories, which live until the end of the test.
    // Pausenfilter and Balance each appear twice, once for each of their lists.
    const struct {
        const Fabrik& fabrik;
        const char* liste;
        const char* eintrag;
    } faelle[] = {
        {niveau, "LstNiveau", "100 Prozent"},
        {filter, "LstSchwelle", "Absolute Stille"},
        {filter, "LstZeit", "Schnitt bei drei Sekunden Pause"},
        {balance, "LstKanal", "Bearbeite den linken Kanal"},
        {balance, "LstVolumen", "Lautstärke auf 110 Prozent"},
    };
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
    ASSERT_TRUE(QAccessible::isActive());
    // installUpdateHandler returns the handler that was installed before. That handler is put back
    // at the end, so later tests in the process get the usual behaviour.
    auto alterHandler = QAccessible::installUpdateHandler(FokusMerken);
    for (const auto& f : faelle) {
        // A fresh folder, main window and dialog are made for each case, so no state carries over
        // between lists.
        TestOrdner ordner;
        FalschesHauptfenster fenster(ordner);
        auto dialog = f.fabrik(fenster);
        auto* liste = dialog->findChild<QListWidget*>(QString::fromLatin1(f.liste));
        ASSERT_NE(liste, nullptr) << f.liste;
        Zeigen(*dialog);
        auto* knopf = dialog->findChild<QPushButton*>(QStringLiteral("CmdAbbruch"));
        ASSERT_NE(knopf, nullptr);
        // The focus first goes to the Cancel button and the test waits for it. This makes the
        // list's setFocus a real focus change that produces a Focus event.
        knopf->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return knopf->hasFocus(); }));
        // Events from earlier focus moves are discarded, so only the move to the list counts.
        fokusmeldungen.clear();
        liste->setFocus(Qt::TabFocusReason);
        // Waits up to 1000 ms for the last Focus event to name the list itself with its current
        // row as the child, which means the selected entry is announced rather than only the list.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return !fokusmeldungen.empty() && fokusmeldungen.back().first == liste &&
                       fokusmeldungen.back().second == liste->currentRow();
            },
            1000))
            << f.liste;
        ASSERT_NE(liste->currentItem(), nullptr) << f.liste;
        EXPECT_EQ(liste->currentItem()->text(), QString::fromUtf8(f.eintrag));
    }
    // The handler is restored and accessibility is switched off again, in that order, so other
    // tests run as before.
    QAccessible::installUpdateHandler(alterHandler);
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(false);
}

// Balance opens on the left channel at 110 Prozent, with 30 volume steps. Every Return applies the
// step again while the window stays open.
TEST(Balance, OeffnetLinksBei110ProzentUndVeraendertNurDiesenKanal) {
    TestOrdner ordner;
    FalschesHauptfenster fenster(ordner);
    // The expected values change only every other sample, the first of each pair: 1000 x 1.1 =
    // 1100, then 1100 x 1.1 = 1210.
    WavSchreiben(ordner.Pfad("Track001.wav"), {1000, 1000, 1000, 1000});
    fenster.Waehlen("Track001.wav");
    Balance balance(fenster);
    EXPECT_EQ(balance.windowTitle(), "Balance");
    EXPECT_EQ(balance.LstKanal->currentItem()->text(), "Bearbeite den linken Kanal");
    EXPECT_EQ(balance.LstVolumen->currentItem()->text(), "Lautstärke auf 110 Prozent");
    EXPECT_EQ(balance.LstVolumen->count(), 30);
    Zeigen(balance);
    balance.LstVolumen->setFocus();
    QTest::keyClick(balance.LstVolumen, Qt::Key_Return);
    EXPECT_EQ(WavSamplesLesen(ordner.Pfad("Track001.wav")),
              (std::vector<std::int16_t>{1100, 1000, 1100, 1000}));
    // Each step changes the track again, and the window stays open for the next.
    QTest::keyClick(balance.LstVolumen, Qt::Key_Return);
    EXPECT_EQ(WavSamplesLesen(ordner.Pfad("Track001.wav")),
              (std::vector<std::int16_t>{1210, 1000, 1210, 1000}));
    EXPECT_TRUE(balance.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), balance.LstVolumen);
    // Focusing the help button sets its own topic, which shows that the buttons are registered
    // with the focus filter too.
    balance.CmdHilfe->setFocus();
    EXPECT_EQ(fenster.Zustand().hilfethema, "*$$*Hilfe");
    // Escape on the list closes the window.
    QTest::keyClick(balance.LstVolumen, Qt::Key_Escape);
    EXPECT_FALSE(balance.isVisible());
}

// With no file selected, each button shows only its own message, answered with Ok, and never
// starts the wait signal.
TEST(Aktionen, OhneGewaehlteDateiNurDieMeldung) {
    struct Fall {
        void (*click)(Hauptfenster&);
        const char* meldung;
    };
    const Fall faelle[] = {
        {CmdVolumenClick, "Sie haben keine Datei gewählt!"},
        {CmdWeicherStartClick, "Sie haben keine Datei zum Ein- oder Ausblenden gewählt!"},
        {CmdWeichesEndeClick, "Sie haben keine Datei zum Ein- oder Ausblenden gewählt!"},
        {CmdNiveauClick, "Sie haben noch keine Datei gewählt!"},
        {CmdPSchnittClick, "Sie haben keine Datei zum Zerlegen gewählt!"},
        {CmdKanalTauschClick, "Sie haben noch keine Datei gewählt!"},
        {CmdBalanceClick, "Sie haben keine Datei zum Bearbeiten markiert!"},
    };
    for (const auto& fall : faelle) {
        TestOrdner ordner;
        FalschesHauptfenster fenster(ordner);
        Dialogbediener dialoge({Druecken(QMessageBox::Ok)});
        dialoge.Waehrend([&] { fall.click(fenster); });
        EXPECT_EQ(dialoge.Texte(), QStringList{QString::fromUtf8(fall.meldung)});
        EXPECT_FALSE(fenster.Aufgerufen("WartesignalStarten")) << fall.meldung;
    }
}

TEST(Aktionen, VolumenMitWartesignalBusyanzeigeUndMeldung) {
    TestOrdner ordner;
    FalschesHauptfenster fenster(ordner);
    // The peak of 10000 is raised to 32000, and 5000 is scaled by the same factor of 3.2 to 16000.
    WavSchreiben(ordner.Pfad("Track001.wav"), {10000, 5000});
    fenster.Waehlen("Track001.wav");
    {
        Dialogbediener dialoge({Druecken(QMessageBox::Ok)});
        dialoge.Waehrend([&] { CmdVolumenClick(fenster); });
        // The expected text ends with a space, so the comparison is exact to that character.
        EXPECT_EQ(dialoge.Texte(), QStringList{"Die Optimierung ist fertig! "});
    }
    EXPECT_EQ(WavSamplesLesen(ordner.Pfad("Track001.wav")),
              (std::vector<std::int16_t>{32000, 16000}));
    // The busy button keeps the focus through the message and goes only once the focus is on
    // the list, so that the screen reader hears one move.
    EXPECT_EQ(fenster.aufrufe,
              (std::vector<std::string>{"WiedergabeStoppen", "BusyanzeigeZeigen",
                                        "WartesignalStarten", "WartesignalStoppen", "KnoepfeZeigen",
                                        "ListeFokussieren", "BusyanzeigeVerbergen"}));
    EXPECT_GT(fenster.bloecke, 0);
}

// "Tracks optimieren" counts only the tracks that are at full level afterwards; the refused
// one is named below the count.
TEST(Aktionen, TracksOptimierenZaehltNurWasGetanWurde) {
    TestOrdner ordner;
    WavSchreiben(ordner.Pfad("Track001.wav"), {10000, 5000});
    DateiSchreiben(ordner.Pfad("Track002.wav"), "kein WAV");
    // Track003 already peaks at 32766 and still counts, as the expected total of 2 shows. Track002
    // holds text, not a WAV.
    WavSchreiben(ordner.Pfad("Track003.wav"), {32766, 100});
    FalschesHauptfenster fenster(ordner);
    // The first answer is Yes to the question that starts the run, and the second is Ok to the
    // summary.
    Dialogbediener dialoge({Druecken(QMessageBox::Yes), Druecken(QMessageBox::Ok)});
    dialoge.Waehrend([&] { CmdTrackOptiClick(fenster); });
    ASSERT_EQ(dialoge.Anzahl(), 2);
    // The summary counts 2 of the three files, and the refused Track002 appears after a newline
    // followed by its name.
    EXPECT_TRUE(dialoge.Text(1).startsWith("Alle 2 Dateien wurden bearbeitet."))
        << dialoge.Text(1).toStdString();
    EXPECT_TRUE(dialoge.Text(1).contains("\nTrack002.wav: ")) << dialoge.Text(1).toStdString();
}

// A fade that will be refused says so at once: no busy button, no wait sound before it.
TEST(Aktionen, BlendenLehntVorDemBusyknopfAb) {
    // The same check runs for both fade buttons, each with a new folder and fake main window.
    for (auto click : {CmdWeicherStartClick, CmdWeichesEndeClick}) {
        TestOrdner ordner;
        WavSchreiben(ordner.Pfad("Track001.wav"), Stille(1000, 2));
        FalschesHauptfenster fenster(ordner);
        fenster.Waehlen("Track001.wav");
        Dialogbediener dialoge({Druecken(QMessageBox::Ok)});
        dialoge.Waehrend([&] { click(fenster); });
        EXPECT_EQ(dialoge.Texte(),
                  QStringList{
                      "Die Datei ist kleiner als 700KB und kann daher\nnicht bearbeitet werden."});
        // The message box is the only thing shown. Neither the busy display nor the wait signal
        // was started before it.
        EXPECT_FALSE(fenster.Aufgerufen("BusyanzeigeZeigen"));
        EXPECT_FALSE(fenster.Aufgerufen("WartesignalStarten"));
    }
}

TEST(Aktionen, ZusammenfassenNurNachJa) {
    TestOrdner ordner;
    FalschesHauptfenster fenster(ordner);
    WavSchreiben(ordner.Pfad("Track001.wav"), {1, 2});
    WavSchreiben(ordner.Pfad("Track002.wav"), {3, 4});
    // sample.wav already exists with one sample. After No its bytes must be unchanged; after Yes
    // it is replaced.
    WavSchreiben(ordner.Pfad("sample.wav"), {9});
    const auto altesSample = DateiLesen(ordner.Pfad("sample.wav"));
    {
        Dialogbediener dialoge({Druecken(QMessageBox::No)});
        dialoge.Waehrend([&] { CmdZusammenfassenClick(fenster); });
        EXPECT_EQ(dialoge.Texte(),
                  QStringList{"Sollen die 2 Tracks nun zu einer einzigen\r\n"
                              "Datei mit Namen Sample.wav zusammengefasst werden?"});
    }
    // No leaves sample.wav untouched but still shows the buttons again and sets tastenSchlucken in
    // the state.
    EXPECT_EQ(DateiLesen(ordner.Pfad("sample.wav")), altesSample);
    EXPECT_TRUE(fenster.Aufgerufen("KnoepfeZeigen"));
    EXPECT_TRUE(fenster.Zustand().tastenSchlucken);
    {
        Dialogbediener dialoge({Druecken(QMessageBox::Yes), Druecken(QMessageBox::Ok)});
        dialoge.Waehrend([&] { CmdZusammenfassenClick(fenster); });
        ASSERT_EQ(dialoge.Anzahl(), 2);
        EXPECT_EQ(dialoge.Text(1), "Alle Tracks wurden zusammengefasst.");
    }
    // The two tracks are joined in name order, so sample.wav holds 1, 2 followed by 3, 4.
    EXPECT_EQ(WavSamplesLesen(ordner.Pfad("sample.wav")), (std::vector<std::int16_t>{1, 2, 3, 4}));
    // Each track is passed to the ticker by name, and the next track name is fetched along the
    // way.
    EXPECT_TRUE(fenster.Aufgerufen("Laufband:Track002.wav"));
    EXPECT_TRUE(fenster.Aufgerufen("NaechsterTrackname"));
    // The run ends like the volume action: the list gets the focus, then the busy display is
    // hidden.
    EXPECT_EQ(fenster.aufrufe.back(), "BusyanzeigeVerbergen");
    EXPECT_EQ(fenster.aufrufe.end()[-2], "ListeFokussieren");
}

TEST(Aktionen, PausenschnittFragtUndZerlegt) {
    TestOrdner ordner;
    FalschesHauptfenster fenster(ordner);
    // A loud part, a run of zeros four times as long, and a second loud part of the same length
    // make one pause in the middle.
    auto werte = Werte(32000 * 3, 9000);
    werte.resize(werte.size() + 32000 * 12, 0);
    werte.resize(werte.size() + 32000 * 3, 9000);
    WavSchreiben(ordner.Pfad("Track001.wav"), werte);
    fenster.Waehlen("Track001.wav");
    // The first modal is expected to be the Pausenfilter window. The handler picks row 0 of the
    // time list and clicks OK. A failed ASSERT here only leaves the lambda.
    Dialogbediener dialoge({[](QWidget* w) {
                                auto* filter = qobject_cast<Pausenfilter*>(w);
                                ASSERT_NE(filter, nullptr);
                                filter->LstZeit->setCurrentRow(0);
                                filter->CmdOk->click();
                            },
                            Druecken(QMessageBox::Yes), Druecken(QMessageBox::Ok)});
    dialoge.Waehrend([&] { CmdPSchnittClick(fenster); });
    // The pause window first, then the two message boxes.
    ASSERT_EQ(dialoge.Anzahl(), 3);
    // The second dialog announces the pause that was found and is answered with Yes. The third
    // reports the split into 2 files.
    EXPECT_TRUE(dialoge.Text(1).startsWith("Es wurde eine Pause gefunden!"));
    EXPECT_EQ(dialoge.Text(2), "Die Wave-Datei wurde in 2 einzelne Dateien zerlegt!");
    // The second part is written as t0000002.wav, and the main window's list is refreshed
    // afterwards.
    EXPECT_TRUE(fs::exists(ordner.Pfad("t0000002.wav")));
    EXPECT_TRUE(fenster.Aufgerufen("ListeAktualisieren"));
}

} // namespace
} // namespace sonabel
