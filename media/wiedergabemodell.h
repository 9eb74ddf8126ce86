#pragma once
// The playing of one file as a window offers it: nothing started, playing, paused; the place a
// paused file resumes from; jumps; a position clock while it plays; and the one play that a
// delete asks to be skipped. No widgets: the window implements the hooks (what it shows or
// logs) and sends the user's keys here. The main window and the editor both use it.
#include <QObject>

#include <cstdint>
#include <string>

class QTimer;

namespace sonabel {

enum class Wiedergabezustand { Nichts, Spielt, Pausiert };

// What the window does when playing changes. Every hook may be left as it is.
class Wiedergabehaken {
  public:
    virtual ~Wiedergabehaken() = default;
    // Each player command as it is sent: "open <path>", "play <ms>", "pause", "resume", "stop".
    virtual void Spielerbefehl(const std::string&) {}
    virtual void ZustandGeaendert(Wiedergabezustand) {}
    // While playing, once per tick of the position clock: the heard position in ms.
    virtual void PositionGeaendert(std::int32_t) {}
};

class Wiedergabemodell : public QObject {
    Q_OBJECT
  public:
    explicit Wiedergabemodell(Wiedergabehaken& haken, QObject* eltern = nullptr);

    Wiedergabezustand Zustand() const { return zustand_; }
    const std::string& Datei() const { return datei_; }

    // Opens `datei` on the player and plays it from `ab` ms.
    void Abspielen(const std::string& datei, std::int32_t ab = 0);
    // Pauses a playing file and keeps the place; resumes a paused one from there.
    void Pausieren();
    void Fortsetzen();
    // Space: pause or resume. False when nothing was started: the window chooses what to play.
    bool Umschalten();
    // Plays on from the heard position plus `millisekunden` (negative: back); the player
    // refuses a place before the start.
    void Springen(std::int32_t millisekunden);
    // Stops and closes the player; nothing is started afterwards.
    void Stoppen();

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
    void Takt();

    Wiedergabehaken& haken_;
    Wiedergabezustand zustand_ = Wiedergabezustand::Nichts;
    std::string datei_;
    std::int32_t fortsetzposition_ = 0;
    bool ueberspringen_ = false;
    QTimer* takt_;
};

} // namespace sonabel
