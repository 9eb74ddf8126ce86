#pragma once
// The level window "Niveau festlegen": scales the samples of the file it is given by a
// percentage from 10 to 200. Opened by the main window (the selected track), the mixer (a track
// chosen there) and the editor (the block file).
#include "fenster/dialograhmen.h"
#include "processing/verarbeitung.h"

#include <filesystem>

class QListWidget;
class QPushButton;

namespace sonabel {

class FrmNiveau : public Dialograhmen {
    Q_OBJECT
  public:
    FrmNiveau(Hauptfenster& fenster, std::filesystem::path ziel);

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
    std::filesystem::path ziel_;
    Ergebnis ergebnis_{Status::Abgebrochen, {}};
};

// Shows the level window modally for `ziel`. True when the file was changed; false when the
// window was cancelled or closed, or the change was refused (the window has then told the user
// why).
bool NiveauFensterZeigen(Hauptfenster& fenster, const std::filesystem::path& ziel);

} // namespace sonabel
