#pragma once
// The busy guard: while an operation runs, one object holds the focus on "Moment bitte...",
// plays the wait sound and refuses every other key of the window.
//
// How a window uses it:
//
//     void CmdEtwasClick(Hauptfenster& fenster) {
//         fenster.WiedergabeStoppen();
//         Ergebnis ergebnis;
//         {
//             Beschaeftigt beschaeftigt(fenster);   // or (fenster, *this) in a dialog
//             ergebnis = Etwas(spur, beschaeftigt.BlockFortschritt());
//             beschaeftigt.Beenden();               // wait sound off, keys free again
//             Meldung(fenster.Fenster(), ...);      // "Moment bitte..." keeps the focus below
//             fenster.ListeFokussieren();           // where the focus stays
//         }                                         // only now "Moment bitte..." disappears
//     }
//
// A window with its own busy control (a dialog) implements `Beschaeftigungsfenster`; a
// `Dialograhmen` does so already once it was given its busy button. The main window's interface
// `Hauptfenster` is one as well.
//
// Refused while the guard lives, in the guarded window and the main window: key presses and
// releases, access keys (Alt+letter), Escape (it neither cancels nor ends the program
// mid-operation) and closing the window. The screen reader's own keys are not touched: it sees
// every key before the window does.
#include "core/fortschritt.h"

#include <QObject>
#include <QPointer>

#include <vector>

class QWidget;

namespace sonabel {

class Hauptfenster;

// What a window offers the busy guard.
class Beschaeftigungsfenster {
  public:
    virtual ~Beschaeftigungsfenster() = default;
    // The window whose keys are refused.
    virtual QWidget* Fenster() = 0;
    // Shows the busy control "Moment bitte..." and gives it the focus, so that the screen
    // reader says it.
    virtual void BusyanzeigeZeigen() = 0;
    // Hides it; a focus still on it goes first to the window's resting place (never through
    // hidden or passing controls).
    virtual void BusyanzeigeVerbergen() = 0;
};

class Beschaeftigt {
  public:
    // The main window shows its own busy button.
    explicit Beschaeftigt(Hauptfenster& fenster);
    // A dialog shows its own; the wait sound is the main window's.
    Beschaeftigt(Hauptfenster& fenster, Beschaeftigungsfenster& anzeige);
    ~Beschaeftigt();
    Beschaeftigt(const Beschaeftigt&) = delete;
    Beschaeftigt& operator=(const Beschaeftigt&) = delete;

    // For the operation: once per block, lets pending window events run (refused keys
    // included) and renews the wait sound.
    Fortschritt BlockFortschritt();
    // The work is done: stops the wait sound and frees the keys. "Moment bitte..." stays with
    // the focus until the guard ends, so a message shown now is the next thing heard.
    void Beenden();

    // True while any guard's work is running (between its start and Beenden()).
    static bool Aktiv();

  private:
    class Tastensperre;
    void Anfangen();

    Hauptfenster& fenster_;
    Beschaeftigungsfenster& anzeige_;
    std::vector<QPointer<QObject>> gesperrt_;
    QObject* sperre_ = nullptr;
    bool laeuft_ = false;
};

} // namespace sonabel
