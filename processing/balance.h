#pragma once
// The window "Balance": makes one channel of the current track louder or quieter, rewrites the
// track and plays it at once, so that the user hears the result and can take another step.
#include "fenster/dialograhmen.h"
#include "media/wiedergabemodell.h"
#include "processing/verarbeitung.h"

class QListWidget;
class QPushButton;

namespace sonabel {

class Balance : public Dialograhmen {
    Q_OBJECT
  public:
    explicit Balance(Hauptfenster& fenster);

    QListWidget* LstKanal;
    QListWidget* LstVolumen;
    QPushButton* CmdVorUndSpei;
    QPushButton* CmdAbbruch;
    QPushButton* CmdHilfe;
    QPushButton* CmdMoment;

    void done(int ergebnis) override;

  private:
    void CmdVorUndSpeiClick();
    Wiedergabemodell wiedergabe_{StandardSpieler()};
};

} // namespace sonabel
