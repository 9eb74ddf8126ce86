// Lists that say their selected entry when they get the focus, heard through Qt's
// accessibility events in this process.
#include "fenster/listenansage.h"

#include <QAccessible>
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QtGui/private/qguiapplication_p.h>
#include <gtest/gtest.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <utility>
#include <vector>

namespace sonabel {
namespace {

std::vector<std::pair<QObject*, int>> fokusmeldungen;
void FokusMerken(QAccessibleEvent* ereignis) {
    if (ereignis->type() == QAccessible::Focus) {
        fokusmeldungen.emplace_back(ereignis->object(), ereignis->child());
    }
}

// Qt's accessibility is off offscreen; the platform's switch turns it on for one test.
class Ansagetest : public ::testing::Test {
  protected:
    void SetUp() override {
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
        ASSERT_TRUE(QAccessible::isActive());
        alterHandler_ = QAccessible::installUpdateHandler(FokusMerken);
        auto* layout = new QVBoxLayout(&fenster);
        knopf = new QPushButton("&Ok", &fenster);
        liste = new QListWidget(&fenster);
        liste->addItems({"10 Prozent", "20 Prozent", "30 Prozent", "40 Prozent"});
        layout->addWidget(knopf);
        layout->addWidget(liste);
        fenster.show();
        fenster.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&fenster));
        knopf->setFocus();
        fokusmeldungen.clear();
    }
    void TearDown() override {
        QAccessible::installUpdateHandler(alterHandler_);
        QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(false);
    }
    // Whether the list was announced with entry `zeile` after the focus came to it.
    bool EintragAngesagt(int zeile) {
        return QTest::qWaitFor(
            [&] {
                return !fokusmeldungen.empty() && fokusmeldungen.back().first == liste &&
                       fokusmeldungen.back().second == zeile;
            },
            1000);
    }

    QWidget fenster;
    QPushButton* knopf = nullptr;
    QListWidget* liste = nullptr;

  private:
    QAccessible::UpdateHandler alterHandler_ = nullptr;
};

TEST_F(Ansagetest, ListeSagtIhreAuswahlBeiJedemFokus) {
    liste->setCurrentRow(2);
    ListeSagtAuswahl(liste);
    ListeSagtAuswahl(liste); // twice is harmless: one announcement per focus
    QTest::keyClick(knopf, Qt::Key_Tab);
    ASSERT_TRUE(liste->hasFocus());
    EXPECT_TRUE(EintragAngesagt(2));
    // The focus comes back after the user moved the selection: the new entry is said.
    QTest::keyClick(liste, Qt::Key_Down);
    QTest::keyClick(liste, Qt::Key_Backtab);
    ASSERT_TRUE(knopf->hasFocus());
    fokusmeldungen.clear();
    QTest::keyClick(knopf, Qt::Key_Tab);
    EXPECT_TRUE(EintragAngesagt(3));
}

TEST_F(Ansagetest, AuswahlDesFokushandlersWirdGesagt) {
    // A window's focus handler that proposes an entry runs before the announcement.
    struct Vorschlag : QObject {
        QListWidget* liste;
        bool eventFilter(QObject*, QEvent* ereignis) override {
            if (ereignis->type() == QEvent::FocusIn && liste->selectedItems().isEmpty()) {
                liste->setCurrentRow(1);
            }
            return false;
        }
    } vorschlag;
    vorschlag.liste = liste;
    ListeSagtAuswahl(liste);
    liste->installEventFilter(&vorschlag);
    ASSERT_TRUE(liste->selectedItems().isEmpty());
    QTest::keyClick(knopf, Qt::Key_Tab);
    EXPECT_TRUE(EintragAngesagt(1));
}

// The announcement itself, without Qt's own events around it: nothing for a list without a
// selected entry, and nothing for a list without the focus (the screen reader must not be sent
// into a list the user is not in).
TEST_F(Ansagetest, OhneAuswahlOderOhneFokusKeineAnsage) {
    QTest::keyClick(knopf, Qt::Key_Tab);
    ASSERT_TRUE(liste->hasFocus());
    liste->clearSelection();
    QCoreApplication::processEvents();
    fokusmeldungen.clear();
    ListeneintragAnsagen(liste);
    EXPECT_TRUE(fokusmeldungen.empty());

    liste->setCurrentRow(1);
    knopf->setFocus();
    QCoreApplication::processEvents();
    fokusmeldungen.clear();
    ListeneintragAnsagen(liste);
    EXPECT_TRUE(fokusmeldungen.empty());

    liste->setFocus();
    QCoreApplication::processEvents();
    fokusmeldungen.clear();
    ListeneintragAnsagen(liste);
    ASSERT_EQ(fokusmeldungen.size(), 1u);
    EXPECT_EQ(fokusmeldungen.front(), (std::pair<QObject*, int>{liste, 1}));
}

} // namespace
} // namespace sonabel
