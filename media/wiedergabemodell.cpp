#include "media/wiedergabemodell.h"

#include "media/medien.h"

#include <QTimer>

namespace sonabel {

Wiedergabemodell::Wiedergabemodell(Wiedergabehaken& haken, QObject* eltern)
    : QObject(eltern), haken_(haken), takt_(new QTimer(this)) {
    connect(takt_, &QTimer::timeout, this, &Wiedergabemodell::Takt);
}

void Wiedergabemodell::ZustandSetzen(Wiedergabezustand zustand) {
    if (zustand_ != zustand) {
        zustand_ = zustand;
        haken_.ZustandGeaendert(zustand);
    }
}

void Wiedergabemodell::Abspielen(const std::string& datei, std::int32_t ab) {
    datei_ = datei;
    fortsetzposition_ = 0;
    haken_.Spielerbefehl("open " + datei);
    MedienOeffnen(datei);
    haken_.Spielerbefehl("play " + std::to_string(ab));
    MedienAbspielen(ab);
    ZustandSetzen(Wiedergabezustand::Spielt);
}

void Wiedergabemodell::Pausieren() {
    if (zustand_ != Wiedergabezustand::Spielt) {
        return;
    }
    haken_.Spielerbefehl("pause");
    MedienPause();
    // Where the player stands once paused, what is still on its way to the listener included.
    fortsetzposition_ = MedienPosition();
    ZustandSetzen(Wiedergabezustand::Pausiert);
}

void Wiedergabemodell::Fortsetzen() {
    if (zustand_ != Wiedergabezustand::Pausiert) {
        return;
    }
    haken_.Spielerbefehl("resume");
    MedienFortsetzen();
    ZustandSetzen(Wiedergabezustand::Spielt);
}

bool Wiedergabemodell::Umschalten() {
    switch (zustand_) {
    case Wiedergabezustand::Nichts:
        return false;
    case Wiedergabezustand::Spielt:
        Pausieren();
        break;
    case Wiedergabezustand::Pausiert:
        Fortsetzen();
        break;
    }
    return true;
}

void Wiedergabemodell::Springen(std::int32_t millisekunden) {
    const std::int32_t ziel = MedienPosition() + millisekunden;
    haken_.Spielerbefehl("play " + std::to_string(ziel));
    MedienAbspielen(ziel);
    if (zustand_ != Wiedergabezustand::Nichts) {
        ZustandSetzen(Wiedergabezustand::Spielt);
    }
}

void Wiedergabemodell::Stoppen() {
    haken_.Spielerbefehl("stop");
    MedienStop();
    MedienSchliessen();
    ZustandSetzen(Wiedergabezustand::Nichts);
}

std::int32_t Wiedergabemodell::Position() const {
    return MedienPosition();
}

void Wiedergabemodell::PositionstaktSetzen(int millisekunden) {
    if (millisekunden <= 0) {
        takt_->stop();
        return;
    }
    takt_->start(millisekunden);
}

void Wiedergabemodell::Takt() {
    if (zustand_ == Wiedergabezustand::Spielt) {
        haken_.PositionGeaendert(MedienPosition());
    }
}

bool Wiedergabemodell::UeberspringenVerbrauchen() {
    const bool war = ueberspringen_;
    ueberspringen_ = false;
    return war;
}

} // namespace sonabel
