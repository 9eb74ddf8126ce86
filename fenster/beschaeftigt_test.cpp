// The busy guard on a small window with an access key, driven by keys offscreen.
#include "fenster/beschaeftigt.h"
#include "fenster/hauptfenster.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace sonabel {
namespace {

// A window with one operation button ("&Volumen"), a busy button and a key counter.
class Testfenster : public QWidget, public Hauptfenster {
  public:
    Testfenster() {
        auto* layout = new QVBoxLayout(this);
        knopf = new QPushButton("&Volumen", this);
        busy = new QPushButton("Moment bitte...", this);
        layout->addWidget(knopf);
        layout->addWidget(busy);
        busy->hide();
        QObject::connect(knopf, &QPushButton::clicked, [this] { ++klicks; });
    }
    Sitzung& Zustand() override { return sitzung_; }
    QWidget* Fenster() override { return this; }
    void BusyanzeigeZeigen() override {
        busy->show();
        busy->setFocus();
    }
    void BusyanzeigeVerbergen() override {
        if (busy->hasFocus()) {
            knopf->setFocus();
        }
        busy->hide();
    }
    void KnoepfeVerbergen() override {}
    void KnoepfeZeigen() override {}
    void WiedergabeStoppen() override {}
    void WartesignalStarten() override { ++wartesignal; }
    void WartesignalStoppen() override { --wartesignal; }
    void WartesignalErneuern() override { ++erneuert; }
    void ListeAktualisieren() override {}
    void NaechsterTrackname() override {}
    QStringList ListenEintraege() const override { return {}; }
    void ListeFokussieren() override {}
    void AufnahmeknopfFokussieren() override {}
    void LaufbandZeigen(const QString&) override {}

    QPushButton* knopf;
    QPushButton* busy;
    int klicks = 0;
    int wartesignal = 0;
    std::atomic<int> erneuert = 0;
    int tasten = 0;
    int schliessversuche = 0;

  protected:
    void keyPressEvent(QKeyEvent*) override { ++tasten; }
    void closeEvent(QCloseEvent* ereignis) override {
        ++schliessversuche;
        ereignis->accept();
    }

  private:
    Sitzung sitzung_;
};

struct Guard : ::testing::Test {
    Testfenster fenster;
    void SetUp() override {
        fenster.show();
        fenster.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&fenster));
        fenster.knopf->setFocus();
    }
    // The keys a user presses while the work runs on the worker.
    void WaehrendDerArbeit(const std::function<void()>& tasten) {
        Beschaeftigt beschaeftigt(fenster);
        EXPECT_TRUE(Beschaeftigt::Aktiv());
        EXPECT_TRUE(fenster.busy->isVisible());
        EXPECT_TRUE(fenster.busy->hasFocus());
        EXPECT_EQ(fenster.wartesignal, 1);
        QTimer::singleShot(0, &fenster, tasten);
        // The work lasts until the keys were handled and the wait sound was looked at.
        const int wert = beschaeftigt.Ausfuehren([this](const Fortschritt&) {
            for (int i = 0; i < 500 && fenster.erneuert.load() < 2; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            return 7;
        });
        EXPECT_EQ(wert, 7);
        EXPECT_GE(fenster.erneuert.load(), 2);
        beschaeftigt.Beenden();
        EXPECT_FALSE(Beschaeftigt::Aktiv());
        EXPECT_EQ(fenster.wartesignal, 0);
        // Until the guard ends, "Moment bitte..." keeps the focus for the result to be heard.
        EXPECT_TRUE(fenster.busy->hasFocus());
    }
};

TEST_F(Guard, RefusesAccessKeysKeysAndClosingWhileWorkingAndFreesThemAfter) {
    WaehrendDerArbeit([this] {
        QTest::keyClick(fenster.busy, Qt::Key_V, Qt::AltModifier);
        QTest::keyClick(fenster.busy, Qt::Key_Escape);
        QTest::keyClick(fenster.busy, Qt::Key_X);
        fenster.close();
    });
    EXPECT_EQ(fenster.klicks, 0);
    EXPECT_EQ(fenster.tasten, 0);
    EXPECT_EQ(fenster.schliessversuche, 0);
    EXPECT_TRUE(fenster.isVisible());
    EXPECT_TRUE(fenster.busy->isHidden());
    EXPECT_TRUE(fenster.knopf->hasFocus());

    // Afterwards the same keys work again.
    QTest::keyClick(fenster.knopf, Qt::Key_V, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([this] { return fenster.klicks == 1; }));
    fenster.tasten = 0;
    QTest::keyClick(fenster.knopf, Qt::Key_X);
    EXPECT_EQ(fenster.tasten, 1);
}

// The work runs on a worker: the window's thread answers the screen reader meanwhile (it reads
// the busy button), its keys start nothing, and what the work posts to the window
// is shown before the result comes back.
TEST_F(Guard, WorkRunsOnAWorkerWhileTheWindowAnswers) {
    std::atomic<bool> gelesen = false;
    QString vorgelesen;
    int klicksWaehrenddessen = -1;
    QString laufband;
    const auto fensterfaden = std::this_thread::get_id();
    std::thread::id arbeitsfaden;
    {
        Beschaeftigt beschaeftigt(fenster);
        QTimer::singleShot(0, &fenster, [&] {
            // What the screen reader asks about the focused control.
            QWidget* fokus = QApplication::focusWidget();
            QAccessibleInterface* zugang = QAccessible::queryAccessibleInterface(fokus);
            vorgelesen = zugang ? zugang->text(QAccessible::Name) : QString();
            QTest::keyClick(fenster.busy, Qt::Key_V, Qt::AltModifier);
            QTest::keyClick(fenster.busy, Qt::Key_Space);
            klicksWaehrenddessen = fenster.klicks;
            gelesen = true;
        });
        beschaeftigt.Ausfuehren([&](const Fortschritt& fortschritt) {
            arbeitsfaden = std::this_thread::get_id();
            EXPECT_TRUE(fortschritt(1, 2));
            for (int i = 0; i < 500 && !gelesen; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            Beschaeftigt::ImFenster([&] { laufband = fenster.busy->text(); });
        });
        EXPECT_EQ(laufband, "Moment bitte...");
        beschaeftigt.Beenden();
    }
    EXPECT_NE(arbeitsfaden, fensterfaden);
    EXPECT_TRUE(gelesen);
    EXPECT_EQ(vorgelesen, "Moment bitte...");
    EXPECT_EQ(klicksWaehrenddessen, 0);
}

TEST_F(Guard, AnExceptionOfTheWorkComesBackToTheWindow) {
    Beschaeftigt beschaeftigt(fenster);
    EXPECT_THROW(beschaeftigt.Ausfuehren(
                     [](const Fortschritt&) -> int { throw std::runtime_error("kaputt"); }),
                 std::runtime_error);
    EXPECT_TRUE(Beschaeftigt::Aktiv());
}

} // namespace
} // namespace sonabel
