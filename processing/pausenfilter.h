#pragma once
// The dialog "Pausenschnitt festlegen": how loud the background of a pause may be and how long
// a pause must last before the track is cut there.
#include "fenster/dialograhmen.h"
#include "processing/verarbeitung.h"

#include <optional>

class QLabel;
class QListWidget;
class QPushButton;

namespace sonabel {

class Pausenfilter : public Dialograhmen {
    Q_OBJECT
  public:
    explicit Pausenfilter(Hauptfenster& fenster);

    QLabel* LblInfo;
    QListWidget* LstSchwelle;
    QListWidget* LstZeit;
    QPushButton* CmdOk;
    QPushButton* CmdAbbruch;
    QPushButton* cmdHilfe;

    // Threshold: 500 for "Absolute Stille" up to 3500; length: 1 to 5, 3 when none is chosen.
    Pausenoptionen Optionen() const;
    void accept() override;
    void reject() override;

  protected:
    void FokusErhalten(QWidget* steuerelement) override;
};

// Shows the dialog modally; nullopt when it was cancelled.
std::optional<Pausenoptionen> PausenfilterZeigen(Hauptfenster& fenster);

} // namespace sonabel
