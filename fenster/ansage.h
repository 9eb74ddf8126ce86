#pragma once
// A line that the screen reader says when its text changes, without taking the focus: for a
// change on the control the user is on that the screen reader does not report by itself (Orca
// 43 answers Space on a list entry only when the key arrives as "space", and Qt sends " "). It
// reaches the screen reader as a notification that appears; the focus stays where it is.
#include <QLabel>

namespace sonabel {

class Ansagezeile : public QLabel {
    Q_OBJECT

  public:
    explicit Ansagezeile(QWidget* eltern);

    // Shows text and has it said, even when it is the same text as before.
    void Sagen(const QString& text);
};

} // namespace sonabel
