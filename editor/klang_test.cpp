// The editor on the private sound server (scripts/klangserver.sh): a listener records the
// sink's monitor as it plays and presses F1 and F5 the moment it hears each click, as a user
// does; the marks must land on the clicks, and F4 must then play exactly the block.
#include "editor/form2.h"
#include "media/medien.h"
#include "tests/editor_testhilfen.h"
#include "tests/fixtures.h"
#include "tests/hoerer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <cstdlib>
#include <cstring>

// The ALSA plugin that PortAudio loads leaves a few allocations behind when it is unloaded.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}

namespace sonabel {
namespace {

TEST(EditorKlang, F1UndF5TreffenDieGehoertenKnackeUndF4SpieltGenauDenBlock) {
    if (!KlangserverLaeuft()) {
        GTEST_SKIP() << KeinKlangserver;
    }
    EchtenKlangEinsetzen();
    ASSERT_EQ(MedienHinweis(), std::nullopt);
    TestOrdner ordner;
    const std::vector<int> knacke = {1000, 2600};
    const auto muster = Knackspur(KnackspurRate * 4, knacke);
    WavSchreiben(ordner.Pfad("Track001.wav"), muster);
    FalschesHauptfenster fenster(ordner);
    fenster.Waehlen("Track001.wav");
    Hoerer hoerer(2);
    ASSERT_TRUE(hoerer.Bereit());
    {
        Medienspieler spieler;
        Form2 form(fenster, spieler);
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        form.CmdWiedergabe->setFocus();
        auto taste = [&](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };
        taste(Qt::Key_W);
        // At each click a key, the moment the listener hears it. The listener's own reaction
        // time is noted, so that each mark is compared with what was heard at the key press.
        const auto spaeter = MarkenNachGehoer(hoerer, taste);
        ASSERT_EQ(spaeter.size(), 2u);
        const auto& s = form.Steuerung();
        std::cerr << "Blockanfang " << s.Blockanfang() << " ms, Blockende " << s.Blockende()
                  << " ms; Knacke bei 1000 und 2600 ms, gehört " << spaeter[0] << " und "
                  << spaeter[1] << " ms vor dem Tastendruck\n";
        EXPECT_NEAR(static_cast<double>(s.Blockanfang()), 1000.0 + spaeter[0], 20.0);
        EXPECT_NEAR(static_cast<double>(s.Blockende()), 2600.0 + spaeter[1], 20.0);

        // F4 plays the block: exactly its frames, then nothing.
        Hoerer ganz(100);
        ASSERT_TRUE(ganz.Bereit());
        QTest::qWait(200);
        ganz.Lesen();
        ganz.alles.clear();
        taste(Qt::Key_F4);
        QElapsedTimer warten;
        warten.start();
        while (warten.elapsed() < s.Blockende() - s.Blockanfang() + 800) {
            ganz.Lesen();
            QTest::qWait(10);
        }
        ganz.Lesen();
        const auto& gehoert = ganz.alles;
        std::vector<std::int16_t> block;
        for (std::size_t i = 0; i + 1 < gehoert.size(); i += 2) {
            if (gehoert[i] != 0 || gehoert[i + 1] != 0) {
                block.push_back(gehoert[i]);
                block.push_back(gehoert[i + 1]);
            }
        }
        const auto anfang = static_cast<std::size_t>(s.Blockanfang() * KnackspurRate / 1000);
        const auto ende = static_cast<std::size_t>(s.Blockende() * KnackspurRate / 1000);
        ASSERT_GE(block.size(), 2u);
        // Frame by frame in order from the block's first to its last: the server may drop whole
        // quanta (multiples of 128 frames) on a loaded machine, nothing else may differ.
        std::size_t erwartet = anfang;
        int luecken = 0;
        bool exakt = true;
        for (std::size_t g = 0; g + 1 < block.size() && exakt; g += 2) {
            auto gleich = [&](std::size_t m) {
                return m < ende && block[g] == muster[m * 2] && block[g + 1] == muster[m * 2 + 1];
            };
            if (gleich(erwartet)) {
                ++erwartet;
                continue;
            }
            std::size_t sprung = 128;
            while (sprung <= 2048 && !gleich(erwartet + sprung)) {
                sprung += 128;
            }
            exakt = sprung <= 2048 && g > 0;
            ++luecken;
            erwartet += sprung + 1;
        }
        EXPECT_TRUE(exakt) << "Der gehörte Block weicht vom markierten ab.";
        EXPECT_EQ(erwartet, ende) << "Der gehörte Block endet nicht am Blockende.";
        EXPECT_LE(luecken, 3);
        form.reject();
    }
    MedienBefehl("close all");
    TestklangEinsetzen();
}

} // namespace
} // namespace sonabel
