#pragma once
// The header editor "Kopfdaten bearbeiten": the playback rate, bit depth and channel count that
// the selected track's header claims are changed and heard at once; "Änderung verwerfen" puts
// back the header the track had when the window opened.
#include "fenster/dialograhmen.h"
#include "kopf/kopfeditor.h"
#include "media/wiedergabemodell.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace sonabel {

class kopfdaten : public Dialograhmen {
    Q_OBJECT
  public:
    explicit kopfdaten(Hauptfenster& fenster);

    // False when the old header could not be saved: the window then must not open, since its
    // change could not be taken back (the message was shown).
    bool Bereit() const { return bereit_; }

    QLabel* LblFrequenz;
    QLineEdit* TxtFrequenz;
    QLabel* LblBits;
    QListWidget* LstBits;
    QLabel* LblMonoStereo;
    QListWidget* LstMonoStereo;
    QPushButton* CmdWiedergabe;
    QPushButton* CmdVerwerfen;
    QPushButton* CmdZurueck;
    QPushButton* CmdMoment;

    void reject() override;

  protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;

  private:
    void CmdWiedergabeClick();
    void NeuenKopfSchreiben();
    void CmdVerwerfenClick();
    std::string Spur() const;
    std::string Altkopf() const;

    bool bereit_ = false;
    Kopfangaben angaben_; // as the track's header said at the opening
    Wiedergabemodell wiedergabe_{StandardSpieler()};
};

// The Click of CmdKopfdaten: opens the header editor on the selected track, then rebuilds the
// list, which shows the format the header now claims.
void CmdKopfdatenClick(Hauptfenster& fenster);

} // namespace sonabel
