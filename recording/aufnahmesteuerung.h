#pragma once
// The recording as the main window offers it: the Clicks of its four buttons, the clock and
// level display, the silence take for the editor, the timed recording and what happens to a
// running take when the window closes.
#include "fenster/hauptfenster.h"
#include "media/prozess.h"
#include "recording/aufnahme.h"

#include <QObject>
#include <QTime>

#include <functional>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;
class QTimer;

namespace sonabel {

// The controls of the main window that the recording uses.
struct Aufnahmebedienung {
    QPushButton* CmdRec;
    QPushButton* CmdPause;
    QPushButton* CmdFortsetzen;
    QPushButton* CmdRecstop;
    QListWidget* LstDateien;
    QLabel* LblPeek;
    QLabel* LblDateiname;
    QLabel* Label1;
    QTimer* Timer1; // clock, 1000 ms
    QTimer* Timer2; // end of the silence take, 1190 ms
    QTimer* Timer3; // level display, 800 ms
};

class Aufnahmesteuerung : public QObject {
    Q_OBJECT
  public:
    Aufnahmesteuerung(Hauptfenster& fenster, const Aufnahmebedienung& b);

    enum class Zustand { Ruht, Nimmt, Pausiert };
    Zustand Aufnahmezustand() const { return zustand_; }
    // The recording-running flag: true while the capture runs and is not paused.
    bool Laeuft() const { return laeuft_; }
    const std::string& Aufnahmeziel() const { return ziel_; }

    void CmdRecClick();
    void CmdRecstopClick();
    void CmdPauseClick();
    void CmdFortsetzenClick();
    void CmdTimerClick();
    // Starts the silence take in the format of the selected track; false (after a message)
    // when the format is not supported. Timer2 saves it 1190 ms later.
    bool Stilleaufnahme();
    // The window closes: a running or paused take is saved onto its track first.
    void Beenden();

    void Timer1Tick();
    void Timer2Tick();
    void Timer3Tick();
    void Timer5RecStartTick();
    void Timer5RecStopTick();

    QTimer* Timer5RecStart; // 1000 ms, waits for the start time
    QTimer* Timer5RecStop;  // 60000 ms, waits for the stop time
    Zeitfenster zeitfenster;

    // Replaceable for tests: the hidden start of pegelwart and SBbeep, the clock of the timed
    // recording, the pause between the stop time and the timed stop (a timer: the window stays
    // responsive meanwhile).
    std::function<bool(const std::vector<std::string>&)> versteckterStart = VersteckterStart;
    std::function<QTime()> uhr = [] { return QTime::currentTime(); };
    int stopVerzoegerungMs = 900;

  private:
    void Speichern();
    void ZeitgesteuertBeenden();
    Hauptfenster& fenster_;
    Aufnahmebedienung b_;
    QTimer* stopVerzoegerung_;
    Zustand zustand_ = Zustand::Ruht;
    bool laeuft_ = false;
    std::string ziel_;
};

} // namespace sonabel
