#pragma once
// The level window "Niveau festlegen": scales the samples of the session's current file by a
// percentage from 10 to 200. Opened by the main window, the mixer and the editor.
#include "fenster/dialograhmen.h"
#include "processing/verarbeitung.h"

class QListWidget;
class QPushButton;

namespace sonabel {

class FrmNiveau : public Dialograhmen {
    Q_OBJECT
  public:
    explicit FrmNiveau(Hauptfenster& fenster);

    QListWidget* LstNiveau;
    QPushButton* CmdOk;
    QPushButton* CmdAbbruch;
    QPushButton* CmdHilfe;
    QPushButton* CmdMoment;

    // The outcome of the last OK.
    const Ergebnis& LetztesErgebnis() const { return ergebnis_; }
    void reject() override;

  private:
    void CmdOkClick();
    void CmdHilfeClick();
    Ergebnis ergebnis_{Status::Abgebrochen, {}};
};

// Shows the level window modally for the session's current file. True when the file was
// changed; false when the window was cancelled or closed, or the change was refused (the
// window has then told the user why).
bool NiveauFensterZeigen(Hauptfenster& fenster);

} // namespace sonabel
