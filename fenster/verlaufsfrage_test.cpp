// The question before a change that could not be undone, on a small window driven by keys.
#include "fenster/verlaufsfrage.h"

#include "fenster/meldungen.h"
#include "tests/dialoge.h"
#include "tests/fixtures.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace sonabel {
namespace {

namespace fs = std::filesystem;

TEST(Verlaufsfrage, FragtNurOhneWegZurueckUndNurJaGehtOhneIhnWeiter) {
    TestOrdner ordner;
    const fs::path spuren = ordner.Pfad("spuren");
    fs::create_directories(spuren);
    QWidget fenster;
    auto* layout = new QVBoxLayout(&fenster);
    auto* feld = new QLineEdit(&fenster);
    auto* anderes = new QLineEdit(&fenster);
    layout->addWidget(feld);
    layout->addWidget(anderes);
    Zeigen(fenster);
    feld->setFocus();

    // A history that can keep the old state: no question, and the change keeps its way back.
    {
        std::optional<OhneVerlauf> ohneVerlauf;
        Dialogbediener dialoge;
        bool weiter = false;
        dialoge.Waehrend([&] { weiter = VerlaufFragen(&fenster, spuren, 0, ohneVerlauf); });
        EXPECT_TRUE(weiter);
        EXPECT_EQ(dialoge.Anzahl(), 0);
        EXPECT_FALSE(ohneVerlauf);
    }

    // A history folder that others may write is not used: the user is asked, with the reason.
    fs::create_directory(spuren / VerlaufOrdnername);
    fs::permissions(spuren / VerlaufOrdnername, fs::perms::all);
    const std::string grund = VerlaufBereit(spuren).grund;
    ASSERT_FALSE(grund.empty());
    struct Fall {
        const char* name;
        Dialogbediener::Handler antwort;
        bool weiter;
    };
    const Fall faelle[] = {
        {"Enter sagt Nein", Bestaetigen, false},
        {"Nein", Druecken(QMessageBox::No), false},
        {"Ja", Druecken(QMessageBox::Yes), true},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        std::optional<OhneVerlauf> ohneVerlauf;
        Dialogbediener dialoge({fall.antwort});
        bool weiter = !fall.weiter;
        dialoge.Waehrend([&] { weiter = VerlaufFragen(&fenster, spuren, 0, ohneVerlauf); });
        ASSERT_EQ(dialoge.Anzahl(), 1);
        EXPECT_EQ(dialoge.Titel(0), "Sicherheitsabfrage");
        EXPECT_EQ(dialoge.Text(0), QString::fromUtf8(OhneRueckgaengigFrage) + "\n" + Q(grund));
        EXPECT_EQ(weiter, fall.weiter);
        EXPECT_EQ(ohneVerlauf.has_value(), fall.weiter);
        // Only while the Yes lives are the folder's changes made without a way back.
        EXPECT_EQ(VerlaufBereit(spuren).bereit, fall.weiter);
        ohneVerlauf.reset();
        EXPECT_FALSE(VerlaufBereit(spuren).bereit);
        // The focus is back on the control that had it.
        Zeigen(fenster);
        EXPECT_TRUE(QTest::qWaitFor([&] { return feld->hasFocus(); }));
    }
}

} // namespace
} // namespace sonabel
