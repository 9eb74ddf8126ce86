#pragma once
// The mixer window "Mixer": two tracks of the track folder chosen with Space, their start
// delays, how far the track that starts first is lowered, the level of either track, playback
// with cue and review, and "Mischen/Vorhören", which writes gemischt.wav and plays it.
#include "fenster/ansage.h"
#include "fenster/dialograhmen.h"
#include "media/wiedergabemodell.h"

#include <memory>
#include <string>

class QLabel;
class QListWidget;
class QPushButton;

namespace sonabel {

struct Mischauftrag;

class mixer : public Dialograhmen {
    Q_OBJECT
  public:
    explicit mixer(Hauptfenster& fenster);
    ~mixer() override;

    QLabel* LblInfo;
    QListWidget* LstDateien;
    QPushButton* CmdLautEins;
    QPushButton* CmdLautZwei;
    QLabel* LblDateiEins;
    QListWidget* LstDateiEins;
    QLabel* LblDateiZwei;
    QListWidget* LstDateiZwei;
    QLabel* LblAbsenken;
    QListWidget* LstAbsenken;
    QPushButton* CmdWiedergabe;
    QPushButton* CmdAbbruch;
    QPushButton* CmdMischen;
    QPushButton* CmdHilfe;
    QPushButton* CmdListe;
    QPushButton* CmdReview;
    QPushButton* CmdCue;
    QPushButton* CmdMoment;
    // Says the chosen state of the entry the user is on when Space changes it.
    Ansagezeile* LblWahl;

    // The two chosen tracks (file names), empty until chosen.
    const std::string& ErsteDatei() const { return ersteName_; }
    const std::string& ZweiteDatei() const { return zweiteName_; }

    void reject() override;

  protected:
    void FokusErhalten(QWidget* steuerelement) override;
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;

  private:
    void MixerListeFuellen();
    void TrackwahlLesen();
    // Every track entry tells the screen reader whether it is chosen; the current entry says a
    // change at once.
    void WahlAnsagen();
    void MixerGeraeteSchliessen();
    void LstDateienClick();
    void LautstaerkeAendern(const std::string& name);
    void CmdWiedergabeClick();
    void Spulen(int richtung);
    void CmdMischenClick();
    Mischauftrag Auftrag() const;
    std::string Pfad(const std::string& name) const;

    std::string ersteName_, zweiteName_;
    int ersterIndex_ = -1, zweiterIndex_ = -1;
    Wiedergabemodell wiedergabe_{StandardSpieler()};
    std::unique_ptr<Beschaeftigt> beschaeftigt_;
};

// The main window's "&Mixer": refused when the track folder holds no WAV file; puts the
// confirmation sound there as gemischt.wav when that name is free; then the mixer window, and
// afterwards the rebuilt track list.
void CmdMixerClick(Hauptfenster& fenster);

} // namespace sonabel
