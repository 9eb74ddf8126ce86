#pragma once
// The help window and the read-only text box it shares with the start info.
#include <QDialog>

#include <string>

class QPlainTextEdit;
class QPushButton;

namespace sonabel {

class Hauptfenster;

// The window dialogs open over: the modal dialog the user is in (a dialog's help opens over
// that dialog), else the main window.
QWidget* Dialogeltern(Hauptfenster& fenster);

// A shipped file is missing: shows `meldung`, then ends the program.
void FehlendeDateiMelden(Hauptfenster& fenster, const QString& meldung);

// Shows the help window modally with the section of the session's help topic from
// `hilfedatei`; a missing file is reported and ends the program.
void HilfeAnzeigen(Hauptfenster& fenster, const std::string& hilfedatei);
// The same with the shipped help file "sonabel.hilfe"; every window's help goes through here.
void HilfeZeigen(Hauptfenster& fenster);

// A read-only, multi-line text box that the screen reader reads line by line: it takes the
// focus, shows a keyboard cursor that the arrow keys move, and Tab leaves it. CR LF of the
// text become line breaks; the cursor starts on the first line.
QPlainTextEdit* Lesefeld(QWidget* eltern, const QString& name, const QString& sprechname,
                         const QString& text);

// The layout of the two reading windows: the text box above, the button at the right below;
// the text box has the focus.
void LesefensterAnordnen(QDialog* fenster, QPlainTextEdit* text, QPushButton* knopf);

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
