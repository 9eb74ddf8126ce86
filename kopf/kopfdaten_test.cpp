// The header editor's window, driven by keys offscreen against a stand-in for the main window.
#include "kopf/kopfdaten.h"
#include "kopf/kopfeditor.h"
#include "media/medien.h"
#include "tests/dialoge.h"
#include "tests/falsches_hauptfenster.h"
#include "tests/fixtures.h"
#include "wav/wav.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace sonabel {
namespace {

// The item texts in row order.
QStringList Eintraege(const QListWidget* liste) {
    QStringList texte;
    for (int i = 0; i < liste->count(); ++i) {
        texte << liste->item(i)->text();
    }
    return texte;
}

class Kopfdatenfenster : public ::testing::Test {
  protected:
    Kopfdatenfenster() : fenster(ordner) {
        fenster.Zustand().laufzeitordner = laufzeit.OrdnerText();
        WavSchreiben(spur(), Sinus(4410, 2, 440, 8000));
        fenster.Waehlen("Track001.wav");
        vorher = DateiLesen(spur());
    }
    // Every media device is closed, so no preview outlives the test.
    ~Kopfdatenfenster() override { MedienBefehl("close all"); }
    std::filesystem::path spur() const { return ordner.Pfad("Track001.wav"); }
    // Key clicks and the focus reasons the event filter checks need an active window, so
    // activation is awaited.
    void Zeigen(QWidget& w) {
        w.activateWindow();
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    // Text typed after selectAll replaces the whole field.
    void Frequenz(kopfdaten& editor, const QString& text) {
        editor.TxtFrequenz->setFocus();
        editor.TxtFrequenz->selectAll();
        QTest::keyClicks(editor.TxtFrequenz, text);
    }
    bool Spielt() { return MedienBefehl("status TempMCI mode").antwort == "playing"; }

    TestOrdner ordner;
    TestOrdner laufzeit;
    FalschesHauptfenster fenster;
    std::string vorher;
};

TEST_F(Kopfdatenfenster, ZeigtDenKopfUndSichertIhn) {
    kopfdaten editor(fenster);
    ASSERT_TRUE(editor.Bereit());
    EXPECT_EQ(editor.windowTitle(), "Kopfdaten bearbeiten");
    EXPECT_EQ(editor.TxtFrequenz->text(), "44100");
    EXPECT_EQ(editor.LstBits->currentItem()->text(), "16");
    EXPECT_EQ(editor.LstMonoStereo->currentItem()->text(), "Stereo");
    EXPECT_EQ(editor.TxtFrequenz->maxLength(), 6);
    // The side file starts with the track's 44 header bytes.
    EXPECT_EQ(DateiLesen(AltkopfPfad(laufzeit.OrdnerText(), spur())).substr(0, 44),
              vorher.substr(0, 44));
    // The depths are listed in ascending order.
    EXPECT_EQ(Eintraege(editor.LstBits), (QStringList{"8", "16", "24", "32"}));
    // The labels name their controls for the screen reader.
    EXPECT_EQ(editor.TxtFrequenz->accessibleName(), "Wiedergabefrequenz");
    EXPECT_EQ(editor.LstBits->accessibleName(), "Bit-Rate");
    EXPECT_EQ(editor.LstMonoStereo->accessibleName(), "Aufnahmetechnik");
}

// 22050 Hz with Enter: the header says so at once and the track plays; "Änderung verwerfen"
// gives back every byte.
TEST_F(Kopfdatenfenster, AnwendenHoerenUndVerwerfen) {
    kopfdaten editor(fenster);
    Zeigen(editor);
    Frequenz(editor, "22050");
    QTest::keyClick(editor.TxtFrequenz, Qt::Key_Tab);
    // Tab leads from the text field to the bit list and on to the channel list, as set by the tab
    // order. Return then triggers the default button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down); // 16 -> 24
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up); // Stereo -> Mono
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    KanonischerKopfErwartet(spur(), 24, 22050, 1);
    // Every byte after the header is unchanged.
    EXPECT_EQ(DateiLesen(spur()).substr(44), vorher.substr(44));
    EXPECT_TRUE(Spielt());
    EXPECT_TRUE(editor.isVisible());
    // Moving on ends the preview.
    editor.TxtFrequenz->setFocus();
    // A focus change that is not a window activation stops the preview.
    EXPECT_FALSE(Spielt());

    editor.CmdVerwerfen->setFocus();
    // Space clicks the focused button.
    QTest::keyClick(editor.CmdVerwerfen, Qt::Key_Space);
    EXPECT_EQ(DateiLesen(spur()), vorher);
    EXPECT_FALSE(editor.isVisible());
    // No copy or leftover file stays beside the track.
    EXPECT_EQ(ordner.Dateien(), (std::vector<std::string>{"Track001.wav"}));
}

TEST_F(Kopfdatenfenster, UnzulaessigeFrequenzWirdAbgelehntUndDochGehoert) {
    kopfdaten editor(fenster);
    Zeigen(editor);
    // One value below the range and one above: each is refused with the message and leaves the
    // file as it was, yet the track still plays.
    for (const char* text : {"999", "100000"}) {
        Frequenz(editor, text);
        Dialogbediener dialoge({Druecken(QMessageBox::Ok)});
        dialoge.Waehrend([&] { QTest::keyClick(editor.TxtFrequenz, Qt::Key_Return); });
        EXPECT_EQ(dialoge.Texte(), QStringList{"Unzulässige Eingabe. Es sind nur Werte zwischen\r\n"
                                               "1000 und 99999 zulässig!"});
        EXPECT_EQ(DateiLesen(spur()), vorher);
        // Coming back through window activation does not stop the preview.
        Zeigen(editor); // back from the message: the preview goes on
        EXPECT_TRUE(Spielt());
    }
    // Escape keeps an applied change.
    Frequenz(editor, "1000");
    QTest::keyClick(editor.TxtFrequenz, Qt::Key_Return);
    // Escape goes through reject, which keeps the applied header.
    QTest::keyClick(editor.TxtFrequenz, Qt::Key_Escape);
    EXPECT_FALSE(editor.isVisible());
    KanonischerKopfErwartet(spur(), 16, 1000, 2);
}

// A track of 24 or 32 bits opens with its own values, and Enter with a new rate keeps its bits
// and channels.
TEST_F(Kopfdatenfenster, ZeigtJedeBittiefeWieSieIst) {
    for (const WavFormat format : {WavFormat{24, 48000, 1}, WavFormat{32, 96000, 2}}) {
        // Each round writes a track in its own format, then checks that the editor shows that
        // format's values.
        WavRohSchreiben(spur(), std::string(9600, '\x20'), format);
        kopfdaten editor(fenster);
        ASSERT_TRUE(editor.Bereit());
        EXPECT_EQ(editor.TxtFrequenz->text(), QString::number(format.rate));
        EXPECT_EQ(editor.LstBits->currentItem()->text(), QString::number(format.bits));
        // The row is the channel count minus one.
        EXPECT_EQ(editor.LstMonoStereo->currentRow(), format.kanaele - 1);
        Zeigen(editor);
        Frequenz(editor, "44100");
        QTest::keyClick(editor.TxtFrequenz, Qt::Key_Return);
        KanonischerKopfErwartet(spur(), format.bits, 44100, format.kanaele);
        // Escape closes this window before the next round overwrites the track.
        QTest::keyClick(editor.TxtFrequenz, Qt::Key_Escape);
    }
}

TEST_F(Kopfdatenfenster, KlickOhneDateiUndMitListenaufbau) {
    fenster.Waehlen("");
    // With no file chosen, only the message appears and no window opens.
    fenster.Zustand().aktuelleDatei.clear();
    {
        Dialogbediener dialoge({Druecken(QMessageBox::Ok)});
        dialoge.Waehrend([&] { CmdKopfdatenClick(fenster); });
        EXPECT_EQ(dialoge.Texte(), QStringList{"Sie haben noch keine Datei gewählt!"});
    }
    fenster.Waehlen("Track001.wav");
    // Only the calls of the second click are recorded.
    fenster.aufrufe.clear();
    // The window is rejected as soon as it shows.
    Dialogbediener dialoge({[](QWidget* w) { static_cast<QDialog*>(w)->reject(); }});
    dialoge.Waehrend([&] { CmdKopfdatenClick(fenster); });
    EXPECT_EQ(dialoge.Titel(0), "Kopfdaten bearbeiten");
    // The list is rebuilt and focused only after the window has closed.
    EXPECT_EQ(fenster.aufrufe, (std::vector<std::string>{"WiedergabeStoppen", "ListeAktualisieren",
                                                         "ListeFokussieren"}));
}

} // namespace
} // namespace sonabel
