#pragma once
// The MP3 window "MP3-Fenster" and the main window's two MP3 buttons: CmdNachMp3 converts the
// selected track or all tracks to MP3, CmdMP3 opens the window, which lists the MP3 files of
// the track folder, plays them at an adjustable speed, converts them back to WAV and deletes
// them.
#include "fenster/dialograhmen.h"
#include "media/wiedergabemodell.h"
#include "mp3/mp3wiedergabe.h"

#include <string>

class QLabel;
class QListWidget;
class QPushButton;

namespace sonabel {

class MP3Fenster : public Dialograhmen {
    Q_OBJECT
  public:
    explicit MP3Fenster(Hauptfenster& fenster);
    ~MP3Fenster() override;

    QListWidget* LstDateien;
    QLabel* LblInfozeile;
    QPushButton* CmdNachWav;
    QPushButton* CmdAlleNachWave;
    QPushButton* CmdWiedergabe;
    QPushButton* CmdSchneller;
    QPushButton* CmdLangsamer;
    QPushButton* CmdNormal;
    QPushButton* CmdLoeschen;
    QPushButton* CmdAbbruch;
    QPushButton* CmdHilfe;
    QPushButton* CmdMoment;

    const Mp3Wiedergabe& Wiedergabe() const { return wiedergabe_; }
    void reject() override;

  protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;
    void FokusErhalten(QWidget* steuerelement) override;

  private:
    void Mp3ListeFuellen();
    void CmdWiedergabeClick();
    void Tempo(std::optional<std::string> (Mp3Wiedergabe::*aenderung)());
    void CmdNormalClick();
    void Mp3NachWav();
    void CmdAlleNachWaveClick();
    void Mp3Loeschen();
    void CmdHilfeClick();
    // The file of the selected entry; empty when none is selected.
    std::string GewaehlteDatei() const;
    std::string Pfad(const std::string& name) const;

    Wiedergabemodell spieler_{StandardSpieler()};
    Mp3Wiedergabe wiedergabe_{spieler_};
};

// The Click of CmdNachMp3: asks for the bit rate and whether all tracks are meant, then
// converts the selected track or every track of the list, one lame run after the other.
void NachMp3Konvertieren(Hauptfenster& fenster);
// The Click of CmdMP3: opens the MP3 window when the track folder holds MP3 files.
void CmdMP3Click(Hauptfenster& fenster);

} // namespace sonabel
