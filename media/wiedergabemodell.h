#pragma once
// The one way a window plays: one file as a window offers it (nothing started, playing,
// paused; the place a paused file resumes from; jumps; a position clock while it plays; the one
// play that a delete asks to be skipped), the player's single moves for a window that keeps
// its own play state (the editor), and files played beside the track by their path. No
// widgets: the model speaks to a `Spieler`; the window implements the hooks (what it shows or
// logs) and sends the user's keys here.
#include "media/spieler.h"

#include <QObject>

#include <cstdint>
#include <optional>
#include <string>

class QTimer;

namespace sonabel {

enum class Wiedergabezustand { Nichts, Spielt, Pausiert };

// What the window does when playing changes. Every hook may be left as it is.
class Wiedergabehaken {
  public:
    virtual ~Wiedergabehaken() = default;
    // Each move of the track's player as it is made: "open <path>", "play <ms>" (with
    // " to <ms>", " wait"), "pause", "resume", "stop", "seek <ms>", "close".
    virtual void Spielerbefehl(const std::string&) {}
    virtual void ZustandGeaendert(Wiedergabezustand) {}
    // While playing, once per tick of the position clock: the heard position in ms.
    virtual void PositionGeaendert(std::int32_t) {}
};

class Wiedergabemodell : public QObject {
    Q_OBJECT
  public:
    Wiedergabemodell(Spieler& spieler, Wiedergabehaken& haken, QObject* eltern = nullptr);
    // Without hooks: a window that shows nothing of the playing.
    explicit Wiedergabemodell(Spieler& spieler, QObject* eltern = nullptr);

    Wiedergabezustand Zustand() const { return zustand_; }
    const std::string& Datei() const { return datei_; }

    // Opens `datei` on the player and plays it from `ab` ms.
    void Abspielen(const std::string& datei, std::int64_t ab = 0);
    // Pauses a playing file and keeps the place; resumes a paused one from there.
    void Pausieren();
    void Fortsetzen();
    // Space: pause or resume. False when nothing was started: the window chooses what to play.
    bool Umschalten();
    // Plays on from the heard position plus `millisekunden` (negative: back); the player
    // refuses a place before the start.
    void Springen(std::int64_t millisekunden);
    // Stops and closes the player; nothing is started afterwards.
    void Stoppen();
    // Closes the player (which ends what it plays).
    void Schliessen();

    // The player's single moves, for a window that keeps its own play state: open without
    // playing; play the open file from `von` (to `bis`); the same, returning once heard; stop
    // with the file still open; pause where it stands; seek.
    void Oeffnen(const std::string& datei);
    void Spielen(std::int64_t von, std::optional<std::int64_t> bis = {});
    void SpielenUndWarten(std::int64_t von, std::int64_t bis);
    void Anhalten();
    void Unterbrechen();
    void Suchen(std::int64_t ms);
    // The length of the open file in ms; 0 when it could not be opened.
    std::int64_t Laenge() const;

    // A file beside the track, through a player of its own (see `Spieler`).
    void DateiOeffnen(const std::string& pfad) { spieler_.DateiOeffnen(pfad); }
    void DateiTempo(const std::string& pfad, int tausendstel) {
        spieler_.DateiTempo(pfad, tausendstel);
    }
    void DateiAbspielen(const std::string& pfad) { spieler_.DateiAbspielen(pfad); }
    void DateiSchliessen(const std::string& pfad) { spieler_.DateiSchliessen(pfad); }

    // Where a paused file resumes; 0 before the first pause.
    std::int32_t Fortsetzposition() const { return fortsetzposition_; }
    // The heard position of the player in ms.
    std::int32_t Position() const;
    // Every `millisekunden` while playing the window hears the position; 0 switches it off.
    void PositionstaktSetzen(int millisekunden);

    // A delete asks the next play to be skipped: the next Click only clears the flag, and Space
    // does nothing meanwhile.
    void UeberspringenSetzen() { ueberspringen_ = true; }
    bool Ueberspringen() const { return ueberspringen_; }
    // True (and cleared) when a skip was asked for.
    bool UeberspringenVerbrauchen();

  private:
    void ZustandSetzen(Wiedergabezustand zustand);
    void DateiSetzen(const std::string& datei);
    void Takt();

    Spieler& spieler_;
    Wiedergabehaken& haken_;
    Wiedergabezustand zustand_ = Wiedergabezustand::Nichts;
    std::string datei_;
    std::int32_t fortsetzposition_ = 0;
    bool ueberspringen_ = false;
    QTimer* takt_;
};

} // namespace sonabel
