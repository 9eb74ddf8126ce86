// The input boxes as the screen reader meets them.
#include "fenster/meldungen.h"

#include "tests/dialoge.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace sonabel {
namespace {

// The input box is named by its question, or by its title when it asks none (the copy box asks
// "Datei wohin kopieren?" in its title only); the typed answer comes back.
TEST(Eingabe, EingabefeldHatEinenNamenUndGibtDieAntwort) {
    const struct {
        const char* titel;
        const char* frage;
        const char* name;
    } faelle[] = {
        {"Datei wohin kopieren?", "", "Datei wohin kopieren?"},
        {"Umbenennen", "Bitte neuen Dateinamen eingeben", "Bitte neuen Dateinamen eingeben"},
    };
    for (const auto& f : faelle) {
        QWidget eltern;
        eltern.show();
        QString name;
        QString antwort;
        Dialogbediener bediener({[&](QWidget* modal) {
            auto* feld = modal->findChild<QLineEdit*>();
            ASSERT_NE(feld, nullptr);
            QAccessibleInterface* zugang = QAccessible::queryAccessibleInterface(feld);
            ASSERT_NE(zugang, nullptr);
            name = zugang->text(QAccessible::Name);
            EXPECT_EQ(feld->text(), "/tmp/");
            Antworten("/tmp/neu.wav")(modal);
        }});
        bool ok = false;
        bediener.Waehrend([&] {
            ok = Eingabe(&eltern, QString::fromUtf8(f.titel), QString::fromUtf8(f.frage), "/tmp/",
                         antwort);
        });
        EXPECT_EQ(bediener.Anzahl(), 1);
        EXPECT_EQ(name, QString::fromUtf8(f.name)) << f.titel;
        EXPECT_TRUE(ok);
        EXPECT_EQ(antwort, "/tmp/neu.wav");
    }
}

} // namespace
} // namespace sonabel
