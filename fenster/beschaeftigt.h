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
//             ergebnis = beschaeftigt.Ausfuehren(
//                 [&](const Fortschritt& f) { return Etwas(spur, f); });   // on a worker
//             beschaeftigt.Beenden();               // wait sound off, keys free again
//             Meldung(fenster.Fenster(), ...);      // "Moment bitte..." keeps the focus below
//             fenster.ListeFokussieren();           // where the focus stays
//         }                                         // only now "Moment bitte..." disappears
//     }
//
// The core call runs on a worker thread while the window's thread waits in its own event
// loop: the screen reader keeps getting answers ("Moment bitte..." is read), the wait sound is
// renewed from a timer, and the keys stay refused. So the call must touch no widget and no
// other object of the window's thread; it gets its arguments by value or from locals that
// nothing changes meanwhile. A hook that has to reach the window (a text to show) posts to it
// with `ImFenster`.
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

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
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

    // Runs `arbeit` (called with a `Fortschritt`) on a worker thread and returns its result;
    // meanwhile the window's events run (refused keys included) and the wait sound is renewed.
    // An exception of `arbeit` is thrown again here.
    template <typename Arbeit> auto Ausfuehren(Arbeit&& arbeit) {
        using Wert = std::invoke_result_t<Arbeit&, const Fortschritt&>;
        if constexpr (std::is_void_v<Wert>) {
            AufArbeiter([&arbeit](const Fortschritt& f) { arbeit(f); });
        } else {
            std::optional<Wert> wert;
            AufArbeiter([&arbeit, &wert](const Fortschritt& f) { wert.emplace(arbeit(f)); });
            return std::move(*wert);
        }
    }
    // For a hook called on the worker: runs `was` on the window's thread, in order with the
    // other posted events and before the waiting Ausfuehren returns.
    static void ImFenster(std::function<void()> was);
    // The work is done: stops the wait sound and frees the keys. "Moment bitte..." stays with
    // the focus until the guard ends, so a message shown now is the next thing heard.
    void Beenden();

    // True while any guard's work is running (between its start and Beenden()).
    static bool Aktiv();

  private:
    class Tastensperre;
    void Anfangen();
    void AufArbeiter(const std::function<void(const Fortschritt&)>& arbeit);
    void WartesignalPruefen();

    Hauptfenster& fenster_;
    Beschaeftigungsfenster& anzeige_;
    std::vector<QPointer<QObject>> gesperrt_;
    QObject* sperre_ = nullptr;
    bool laeuft_ = false;
};

} // namespace sonabel
