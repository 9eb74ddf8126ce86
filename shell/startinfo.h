#pragma once
// The start info shown at start-up.
#include <QDialog>

#include <string>

class QPlainTextEdit;
class QPushButton;

namespace sonabel {

class Hauptfenster;

// Shows the start-info file modally; a missing file is reported and ends the program.
void StartinfoAnzeigen(Hauptfenster& fenster, const std::string& datei);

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
