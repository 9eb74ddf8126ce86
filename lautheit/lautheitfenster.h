#pragma once
// The main window's loudness buttons: "Lautheit" says the measurement of the selected track,
// and the window "Lautheit angleichen" brings the selected track or all tracks to a target.
#include "fenster/dialograhmen.h"
#include "lautheit/lautheit.h"

#include <filesystem>

class QListWidget;
class QPushButton;
class QRadioButton;
class QLabel;

namespace sonabel {

class FrmLautheit : public Dialograhmen {
    Q_OBJECT
  public:
    // `spur` is the selected track (may be empty: then only all tracks), `ordner` the folder.
    FrmLautheit(Hauptfenster& fenster, std::filesystem::path spur, std::filesystem::path ordner);

    QListWidget* LstZiel;
    QLabel* LblObergrenze;
    QRadioButton* OptDieserTrack;
    QRadioButton* OptAlleTracks;
    QPushButton* CmdOk;
    QPushButton* CmdAbbruch;
    QPushButton* CmdHilfe;
    QPushButton* CmdMoment;

    const Ergebnis& LetztesErgebnis() const { return ergebnis_; }

  private:
    void CmdOkClick();
    std::filesystem::path spur_;
    std::filesystem::path ordner_;
    Ergebnis ergebnis_{Status::Abgebrochen, {}};
};

// The Clicks of the main window's buttons.
void CmdLautheitClick(Hauptfenster& fenster);
void CmdAngleichenClick(Hauptfenster& fenster);

} // namespace sonabel
