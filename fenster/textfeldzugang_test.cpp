#include "fenster/textfeldzugang.h"

#include <QAccessible>
#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>

namespace sonabel {
namespace {

// Orca finds the text of a field by the runs of its text attributes: every run must end where
// the text ends, or the last character is not read.
TEST(Textfeldzugang, DieAttributeDeckenDenGanzenText) {
    QWidget fenster;
    auto* feld = new QLineEdit(QStringLiteral("44100"), &fenster);
    feld->selectAll();
    QAccessibleInterface* zugang = QAccessible::queryAccessibleInterface(feld);
    ASSERT_NE(zugang, nullptr);
    QAccessibleTextInterface* text = zugang->textInterface();
    ASSERT_NE(text, nullptr);
    for (int stelle : {0, 2, 4, 5}) {
        int anfang = -1;
        int ende = -1;
        text->attributes(stelle, &anfang, &ende);
        EXPECT_EQ(anfang, 0) << "an Stelle " << stelle;
        EXPECT_EQ(ende, 5) << "an Stelle " << stelle;
    }
    EXPECT_EQ(text->text(0, text->characterCount()), QStringLiteral("44100"));
    EXPECT_EQ(zugang->text(QAccessible::Value), QStringLiteral("44100"));
    int anfang = -1;
    int ende = -1;
    ASSERT_EQ(text->selectionCount(), 1);
    text->selection(0, &anfang, &ende);
    EXPECT_EQ(std::make_pair(anfang, ende), std::make_pair(0, 5));
    EXPECT_EQ(text->cursorPosition(), 5);
    int wortAnfang = -1;
    int wortEnde = -1;
    EXPECT_EQ(text->textAtOffset(4, QAccessible::WordBoundary, &wortAnfang, &wortEnde),
              QStringLiteral("44100"));
    EXPECT_TRUE(zugang->state().editable);

    // What the screen reader changes arrives in the field.
    zugang->editableTextInterface()->replaceText(0, 5, QStringLiteral("48000"));
    EXPECT_EQ(feld->text(), QStringLiteral("48000"));
    feld->setReadOnly(true);
    EXPECT_TRUE(zugang->state().readOnly);
    zugang->editableTextInterface()->deleteText(0, 5);
    EXPECT_EQ(feld->text(), QStringLiteral("48000"));
}

} // namespace
} // namespace sonabel
