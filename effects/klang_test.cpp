// Real sound on the private sound server (scripts/klangserver.sh): the preview of the effects
// window and the mix of the mixer window are heard at once, bit for bit, on the sink.
#include "core/pfade.h"
#include "effects/frmklang.h"
#include "media/medien.h"
#include "mixer/mixer.h"
#include "tests/dialoge.h"
#include "tests/echter_klang.h"
#include "tests/falsches_hauptfenster.h"
#include "tests/fixtures.h"
#include "tests/mitschnitt.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

// The ALSA plugin leaves allocations behind when unloaded (see media/klang_test.cpp).
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}

namespace sonabel {
namespace {

using Werte = std::vector<std::int16_t>;

// Noise without a silent value, different on both channels.
Werte Rauschen(std::size_t werte, unsigned saat) {
    Werte s;
    unsigned x = saat;
    for (std::size_t i = 0; i < werte; ++i) {
        x = x * 1103515245U + 12345U;
        auto wert = static_cast<std::int16_t>(static_cast<int>((x >> 16) % 16001) - 8000);
        s.push_back(wert == 0 ? std::int16_t{1} : wert);
    }
    return s;
}

class Klangwiedergabe : public EchterKlangTest {
  protected:
    TestOrdner ordner;
};

TEST_F(Klangwiedergabe, EnterImKlangfensterSpieltDieVorschau) {
    WavSchreiben(ordner.Pfad("Track001.wav"), Rauschen(44100, 7));
    FalschesHauptfenster fenster(ordner);
    fenster.Waehlen("Track001.wav");
    FrmKlang klang(fenster);
    Zeigen(klang);
    klang.LstKlang->setFocus();
    // Only the left channel: the right one is silent in the preview.
    klang.LstKlang->setCurrentRow(6);
    Mitschnitt mitschnitt(ordner.Pfad("mitschnitt.wav"));
    QTest::keyClick(klang.LstKlang, Qt::Key_Return);
    const auto vorschau = ordner.Pfad("vorhören.wav").string();
    ASSERT_TRUE(mitschnitt.AbwartenBisGespielt(vorschau));
    const Werte gehoert = mitschnitt.Beenden();
    const Werte erwartet = WavSamplesLesen(vorschau);
    EXPECT_EQ(erwartet[1], 0);
    EXPECT_GE(Fundstelle(gehoert, erwartet), 0) << "Die Vorschau fehlt in der Aufnahme.";
}

TEST_F(Klangwiedergabe, MischenImMixerSpieltDieMischung) {
    WavSchreiben(ordner.Pfad("Track001.wav"), Rauschen(44100, 8));
    WavSchreiben(ordner.Pfad("Track002.wav"), Rauschen(44100, 9));
    FalschesHauptfenster fenster(ordner);
    mixer m(fenster);
    Zeigen(m);
    m.LstDateien->setFocus();
    for (int zeile : {0, 1}) {
        m.LstDateien->setCurrentRow(zeile, QItemSelectionModel::NoUpdate);
        QTest::keyClick(m.LstDateien, Qt::Key_Space);
    }
    // The confirmation sound of each choice has ended before the mix is heard.
    const std::string doppel = PfadImBefehl(Datendatei("doppel.wav"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return MedienBefehl("status " + doppel + " mode").antwort != "playing"; }, 10000));
    Mitschnitt mitschnitt(ordner.Pfad("mitschnitt.wav"));
    QTest::keyClick(m.LstDateien, Qt::Key_M, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == m.CmdMischen; }));
    ASSERT_TRUE(mitschnitt.AbwartenBisGespielt("TempMCI"));
    const Werte gehoert = mitschnitt.Beenden();
    const Werte erwartet = WavSamplesLesen(ordner.Pfad("gemischt.wav"));
    ASSERT_EQ(erwartet.size(), 44100u);
    EXPECT_GE(Fundstelle(gehoert, erwartet), 0) << "Die Mischung fehlt in der Aufnahme.";
}

} // namespace
} // namespace sonabel
