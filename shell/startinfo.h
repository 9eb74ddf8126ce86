#pragma once
// The start info shown at start-up.
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace sonabel {

// Shows the introduction; OK, Enter or Esc closes it.
class Startinfo : public QDialog {
    Q_OBJECT
  public:
    Startinfo(QWidget* eltern, const QString& text);

    QPlainTextEdit* TxtInfo;
    QPushButton* CmdOkay;

  protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;
};

} // namespace sonabel
