#pragma once
// The help window and the read-only text box it shares with the start info.
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace sonabel {

// A read-only, multi-line text box that the screen reader reads line by line: it takes the
// focus, shows a keyboard cursor that the arrow keys move, and Tab leaves it. CR LF of the
// text become line breaks; the cursor starts on the first line.
QPlainTextEdit* Lesefeld(QWidget* eltern, const QString& name, const QString& sprechname,
                         const QString& text);

// Shows one help section; Esc or "Hilfe Verlassen" closes it.
class Hilfe : public QDialog {
    Q_OBJECT
  public:
    Hilfe(QWidget* eltern, const QString& text);

    QPlainTextEdit* TxtHlp;
    QPushButton* CmdAbbruch;

  protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;
};

} // namespace sonabel
