#pragma once
// The effects window "Klangfenster": the list of effects, a preview of the chosen effect on the
// selected track (Enter), its replay, and back. Opened by the main window's "Kl&änge".
#include "fenster/dialograhmen.h"
#include "media/wiedergabemodell.h"

class QListWidget;
class QPushButton;

namespace sonabel {

class FrmKlang : public Dialograhmen {
    Q_OBJECT
  public:
    explicit FrmKlang(Hauptfenster& fenster);

    QListWidget* LstKlang;
    QPushButton* CmdVorhoeren;
    QPushButton* CmdWiederholen;
    QPushButton* CmdAbbruch;
    QPushButton* CmdHilfe;
    QPushButton* CmdMoment;

    void reject() override;

  protected:
    void FokusErhalten(QWidget* steuerelement) override;
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;

  private:
    void CmdVorhoerenClick();
    void CmdWiederholenClick();
    void CmdHilfeClick();
    std::string Vorhoerpfad() const;

    bool ersterFokus_ = false;
    Wiedergabemodell wiedergabe_{StandardSpieler()};
};

// The main window's "Kl&änge": refused without a selected track; otherwise the effects window,
// and afterwards the rebuilt track list, which then shows the preview file.
void CmdKlangClick(Hauptfenster& fenster);

} // namespace sonabel
