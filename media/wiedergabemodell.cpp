/*
 * Keeps a window's play state (Nichts, Spielt, Pausiert) in step with a Spieler. Each move first
 * reports its command text to the hooks, then calls the player, then sets the state, and
 * ZustandSetzen tells the hooks only of real changes. The single moves (Spielen, Anhalten,
 * Unterbrechen, Suchen) drive the same player for windows that keep their own state. A QTimer
 * owned by the model reports the position to the hooks on each tick, but only while playing.
 */
#include "media/wiedergabemodell.h"

#include <QTimer>

#include <algorithm>
#include <limits>

namespace sonabel {

namespace {

// The hooks of the constructor without hooks: the model keeps them by reference, and a
// function-local static outlives every model.
Wiedergabehaken& OhneHaken() {
    static Wiedergabehaken keine;
    return keine;
}

// Bis(9) gives " to 9"; no bound gives an empty string.
std::string Bis(std::optional<std::int64_t> bis) {
    return bis ? " to " + std::to_string(*bis) : std::string();
}

} // namespace

Wiedergabemodell::Wiedergabemodell(Spieler& spieler, Wiedergabehaken& haken, QObject* eltern)
    : QObject(eltern), spieler_(spieler), haken_(haken), takt_(new QTimer(this)) {
    // takt_ has the model as its Qt parent, so it is deleted together with the model.
    connect(takt_, &QTimer::timeout, this, &Wiedergabemodell::Takt);
}

Wiedergabemodell::Wiedergabemodell(Spieler& spieler, QObject* eltern)
    : Wiedergabemodell(spieler, OhneHaken(), eltern) {}

void Wiedergabemodell::ZustandSetzen(Wiedergabezustand zustand) {
    // A repeated state is not reported: playing a new file while one plays goes from Spielt to
    // Spielt and the hooks hear nothing.
    if (zustand_ != zustand) {
        zustand_ = zustand;
        haken_.ZustandGeaendert(zustand);
    }
}

void Wiedergabemodell::Abspielen(const std::string& datei, std::int64_t ab) {
    // From playing to playing the next file: the window hears of no change between them.
    DateiSetzen(datei);
    Spielen(ab);
}

void Wiedergabemodell::DateiSetzen(const std::string& datei) {
    datei_ = datei;
    // A new file forgets the resume point of the old one.
    fortsetzposition_ = 0;
    haken_.Spielerbefehl("open " + datei);
    spieler_.Oeffnen(datei);
}

void Wiedergabemodell::Pausieren() {
    if (zustand_ != Wiedergabezustand::Spielt) {
        return;
    }
    haken_.Spielerbefehl("pause");
    spieler_.Pause();
    // Where the player stands once paused, what is still on its way to the listener included.
    fortsetzposition_ = Position();
    ZustandSetzen(Wiedergabezustand::Pausiert);
}

void Wiedergabemodell::Fortsetzen() {
    if (zustand_ != Wiedergabezustand::Pausiert) {
        return;
    }
    haken_.Spielerbefehl("resume");
    spieler_.Fortsetzen();
    ZustandSetzen(Wiedergabezustand::Spielt);
}

bool Wiedergabemodell::Umschalten() {
    switch (zustand_) {
    case Wiedergabezustand::Nichts:
        // Nothing started: no command is sent and the caller decides what to play.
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

void Wiedergabemodell::Springen(std::int64_t millisekunden) {
    // The media layer counts in 32 bits: a jump far past either end stops at its limit.
    const std::int64_t ziel = std::clamp<std::int64_t>(std::int64_t{Position()} + millisekunden,
                                                       std::numeric_limits<std::int32_t>::min(),
                                                       std::numeric_limits<std::int32_t>::max());
    // Example: heard position 2,000,000,000 plus 600,000,000 is clamped to 2147483647 before it is
    // sent.
    haken_.Spielerbefehl("play " + std::to_string(ziel));
    spieler_.Abspielen(ziel);
    // A jump while nothing is started plays but leaves the state at Nichts.
    if (zustand_ != Wiedergabezustand::Nichts) {
        ZustandSetzen(Wiedergabezustand::Spielt);
    }
}

void Wiedergabemodell::Stoppen() {
    haken_.Spielerbefehl("stop");
    spieler_.Stop();
    // Stoppen closes the file as well; Anhalten below stops and leaves it open.
    spieler_.Schliessen();
    ZustandSetzen(Wiedergabezustand::Nichts);
}

void Wiedergabemodell::Schliessen() {
    haken_.Spielerbefehl("close");
    spieler_.Schliessen();
    ZustandSetzen(Wiedergabezustand::Nichts);
}

void Wiedergabemodell::Oeffnen(const std::string& datei) {
    DateiSetzen(datei);
    ZustandSetzen(Wiedergabezustand::Nichts);
}

void Wiedergabemodell::Spielen(std::int64_t von, std::optional<std::int64_t> bis) {
    haken_.Spielerbefehl("play " + std::to_string(von) + Bis(bis));
    spieler_.Abspielen(von, bis);
    ZustandSetzen(Wiedergabezustand::Spielt);
}

void Wiedergabemodell::SpielenUndWarten(std::int64_t von, std::int64_t bis) {
    haken_.Spielerbefehl("play " + std::to_string(von) + Bis(bis) + " wait");
    spieler_.AbspielenUndWarten(von, bis);
    // Heard to its end: the player stands still at `bis`.
    ZustandSetzen(Wiedergabezustand::Nichts);
}

void Wiedergabemodell::Anhalten() {
    haken_.Spielerbefehl("stop");
    spieler_.Stop();
    ZustandSetzen(Wiedergabezustand::Nichts);
}

void Wiedergabemodell::Unterbrechen() {
    haken_.Spielerbefehl("pause");
    spieler_.Pause();
    // The pause is always sent, but only Spielt becomes Pausiert; from Nichts or Pausiert the
    // state stays.
    if (zustand_ == Wiedergabezustand::Spielt) {
        ZustandSetzen(Wiedergabezustand::Pausiert);
    }
}

void Wiedergabemodell::Suchen(std::int64_t ms) {
    haken_.Spielerbefehl("seek " + std::to_string(ms));
    spieler_.Suchen(ms);
}

std::int64_t Wiedergabemodell::Laenge() const {
    return spieler_.Laenge();
}

std::int32_t Wiedergabemodell::Position() const {
    // Narrowed to 32 bits: a player position of 3,000,000,000 gives 2147483647.
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(spieler_.Position(), std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()));
}

void Wiedergabemodell::PositionstaktSetzen(int millisekunden) {
    // Zero or a negative interval stops the clock; starting a running QTimer again restarts it
    // with the new interval.
    if (millisekunden <= 0) {
        takt_->stop();
        return;
    }
    takt_->start(millisekunden);
}

void Wiedergabemodell::Takt() {
    if (zustand_ == Wiedergabezustand::Spielt) {
        // Ticks while paused or with nothing started report nothing.
        haken_.PositionGeaendert(Position());
    }
}

bool Wiedergabemodell::UeberspringenVerbrauchen() {
    // The flag is read and then cleared, so one request answers true exactly once.
    const bool war = ueberspringen_;
    ueberspringen_ = false;
    return war;
}

} // namespace sonabel
