#pragma once
// What the windows and operations of the subsystems may ask of the main window. The main
// window implements it; tests may implement it with a small fake.
#include "core/fortschritt.h"
#include "shell/sitzung.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace sonabel {

class Hauptfenster {
  public:
    virtual ~Hauptfenster() = default;

    virtual Sitzung& Zustand() = 0;
    // Parent for dialogs and message boxes.
    virtual QWidget* Fenster() = 0;

    // Hide or show the 25 command buttons of the main window.
    virtual void KnoepfeVerbergen() = 0;
    virtual void KnoepfeZeigen() = 0;
    // The busy button "Moment bitte...": shown and focused, so that the screen reader says it.
    virtual void BusyanzeigeZeigen() = 0;
    virtual void BusyanzeigeVerbergen() = 0;
    // Stops and closes every player that may hold a track open.
    virtual void WiedergabeStoppen() = 0;
    virtual void WartesignalStarten() = 0;
    virtual void WartesignalStoppen() = 0;
    // For long loops: lets pending window events run once and renews the wait sound.
    virtual Fortschritt BlockFortschritt() = 0;

    // Rebuild the track list and compute the next free track name.
    virtual void ListeAktualisieren() = 0;
    virtual void NaechsterTrackname() = 0;
    // The texts of the track list's entries, in list order.
    virtual QStringList ListenEintraege() const = 0;
    // Hide the track list while an operation must not be disturbed by it, show it again.
    virtual void ListeVerbergen() {}
    virtual void ListeZeigen() {}
    // Focus moves the operations end with.
    virtual void ListeFokussieren() = 0;
    virtual void AufnahmeknopfFokussieren() = 0;
    // The running-text label of a batch: shown with a text, hidden with an empty one.
    virtual void LaufbandZeigen(const QString& text) = 0;
};

} // namespace sonabel
