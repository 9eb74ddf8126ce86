#pragma once
// The options dialog: the recording folder, the quality, the jump width, the two switches, and
// emptying the undo history of the track folder.
#include "fenster/dialograhmen.h"

#include <optional>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace sonabel {

// The folder typed by the user as the program stores it: blanks around it removed, a leading
// "~/" (or "~" alone) replaced by the home folder, a trailing '/' appended. nullopt when it is
// not a full path from '/'.
std::optional<std::string> VollstaendigerOrdner(const std::string& eingabe);

// Creates the last level of `ordner` when it is missing. True when a folder is there afterwards.
bool OrdnerAnlegen(const std::string& ordner);

class Optionen : public Dialograhmen {
    Q_OBJECT
  public:
    explicit Optionen(Hauptfenster& fenster);

    QLabel* LblOrdner;
    QLineEdit* TxtOrdner;
    QListWidget* LstModi;
    QListWidget* LstSprung;
    QCheckBox* CheckInfo;
    QCheckBox* CheckPiepser;
    QPushButton* CmdVerlauf;
    QPushButton* CmdOkay;
    QPushButton* CmdAbbruch;
    QPushButton* CmdHilfe;

    void done(int ergebnis) override;

  private:
    void CmdOkayClick();
    void CmdVerlaufClick();
};

} // namespace sonabel
