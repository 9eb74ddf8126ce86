#pragma once
// What the windows and operations of the subsystems may ask of the main window. The main
// window implements it; tests may implement it with a small fake.
#include "fenster/beschaeftigt.h"
#include "sitzung/sitzung.h"

#include <QString>
#include <QStringList>

#include <string>

class QWidget;

namespace sonabel {

class Hauptfenster : public Beschaeftigungsfenster {
  public:
    virtual Sitzung& Zustand() = 0;
    // Parent for dialogs and message boxes; the window whose keys a busy guard refuses.
    QWidget* Fenster() override = 0;

    // Hide or show the 25 command buttons of the main window. Hiding first moves a focus that
    // sits on one of them to where it stays, so that the screen reader hears one change only.
    virtual void KnoepfeVerbergen() = 0;
    virtual void KnoepfeZeigen() = 0;
    // The busy button "Moment bitte..." (see Beschaeftigungsfenster); operations do not call
    // these themselves but hold a `Beschaeftigt`.
    // Stops and closes every player that may hold a track open.
    virtual void WiedergabeStoppen() = 0;
    // The wait sound: started and stopped by the busy guard, renewed once per block.
    virtual void WartesignalStarten() = 0;
    virtual void WartesignalStoppen() = 0;
    virtual void WartesignalErneuern() = 0;

    // Rebuild the track list and compute the next free track name.
    virtual void ListeAktualisieren() = 0;
    virtual void NaechsterTrackname() = 0;
    // The texts of the track list's entries, in list order.
    virtual QStringList ListenEintraege() const = 0;
    // Hide the track list while an operation must not be disturbed by it, show it again.
    virtual void ListeVerbergen() {}
    virtual void ListeZeigen() {}
    // Selects the entry of `dateiname` (a name in the track folder), so that the list says it
    // when it gets the focus; nothing when the list has no such entry.
    virtual void ListeneintragWaehlen(const std::string&) {}
    // Focus moves the operations end with. The list keeps a selected entry that exists (the
    // remembered one, else the nearest), and says it; without tracks "Aufnehmen" gets the focus.
    virtual void ListeFokussieren() = 0;
    virtual void AufnahmeknopfFokussieren() = 0;
    // The running-text label of a batch: shown with a text, hidden with an empty one.
    virtual void LaufbandZeigen(const QString& text) = 0;
};

} // namespace sonabel
