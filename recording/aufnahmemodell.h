#pragma once
// The recording as a window offers it, without widgets: resting, recording, paused; the clock
// and the level display; the silence take for the editor; the timed recording; and what
// happens to a running take when the window closes. The window implements the hooks (what it
// shows, where the focus goes, the messages) and sends the user's keys here.
#include "media/prozess.h"
#include "recording/aufnahme.h"
#include "sitzung/sitzung.h"

#include <QObject>
#include <QTime>

#include <functional>
#include <string>
#include <vector>

class QTimer;

namespace sonabel {

enum class Aufnahmezustand { Ruht, Nimmt, Pausiert };

// What the window does when the recording changes.
class Aufnahmehaken {
  public:
    virtual ~Aufnahmehaken() = default;
    // Before a take starts: every player lets go of its track, and the session learns the next
    // free track name (empty when none is left).
    virtual void AufnahmeVorbereiten() {}
    // The state has changed (the model already is in it). Recording: the recording controls
    // show and the focus moves once, to "Stop"; paused: to "Fortsetzen". Resting: the command
    // buttons and the list come back while the focus stays where it is, because a failed save
    // is still to be reported there.
    virtual void ZustandGeaendert(Aufnahmezustand) {}
    // The take ended on its track `pfad` (saved, or reported): the window rebuilds the list,
    // says the new track and then lets the recording controls go.
    virtual void AufnahmeBeendet(const std::string& /*pfad*/) {}
    // The level display: "Pegel", "Pegel aus" or a reading such as "57 %".
    virtual void PegelGeaendert(const std::string&) {}
    // Once a second while recording: "Track004.wav 2:05" and the totals line.
    virtual void UhrGeaendert(const std::string& /*uhr*/, const std::string& /*gesamt*/) {}
    virtual void Melden(const std::string& text, const std::string& titel) = 0;
};

class Aufnahmemodell : public QObject {
    Q_OBJECT
  public:
    Aufnahmemodell(Sitzung& sitzung, Aufnahmehaken& haken, QObject* eltern = nullptr);

    Aufnahmezustand Zustand() const { return zustand_; }
    // The recording-running flag: true while the capture runs and is not paused.
    bool Laeuft() const { return laeuft_; }
    const std::string& Aufnahmeziel() const { return ziel_; }

    // The four recording keys. Each does nothing in a state where it has no meaning: a second
    // start must not end the running take, a second stop must not touch the saved track.
    void Starten();
    void Stoppen();
    void Pausieren();
    void Fortsetzen();
    // Starts the silence take in the format of the track list entry `eintrag`; false (after a
    // message) when the format is not supported. Timer2 saves it 1190 ms later.
    bool Stilleaufnahme(const std::string& eintrag);
    // Arms the timed recording: its start is waited for, a stop still armed is dropped.
    void TimerSetzen(const Zeitfenster& fenster);
    // The window closes: a running or paused take is saved onto its track first.
    void Beenden();

    void Timer1Tick();
    void Timer2Tick();
    void Timer3Tick();
    void Timer5RecStartTick();
    void Timer5RecStopTick();

    QTimer* Timer1;         // clock, 1000 ms
    QTimer* Timer2;         // end of the silence take, 1190 ms
    QTimer* Timer3;         // level display, 800 ms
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
    void ZustandSetzen(Aufnahmezustand zustand);
    void Speichern();
    void ZeitgesteuertBeenden();

    Sitzung& sitzung_;
    Aufnahmehaken& haken_;
    QTimer* stopVerzoegerung_;
    Aufnahmezustand zustand_ = Aufnahmezustand::Ruht;
    bool laeuft_ = false;
    std::string ziel_;
    std::string pegel_;
};

} // namespace sonabel
