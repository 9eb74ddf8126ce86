/*
 * Drives one recording take through resting, recording and paused, and reports every change to the
 * hooks instead of to widgets. Starting writes a run flag and a level file into the runtime
 * folder, may launch pegelwart, and opens the capture. Stopping removes the flag, returns to
 * resting and saves the capture onto the target track. Timer1 advances the clock, Timer3 polls the
 * level file and Timer2 ends the silence take. The two Timer5 timers and a single-shot delay run a
 * timed take between a start time and a stop time.
 */
#include "recording/aufnahmemodell.h"

#include "core/dateien.h"
#include "core/pfade.h"
#include "media/medien.h"
#include "sitzung/trackliste.h"
#include "wav/wav.h"

#include <QTimer>

#include <filesystem>

namespace sonabel {

namespace fs = std::filesystem;

namespace {
// The timer is owned by eltern, so it is deleted with the model. Its object name lets it be looked
// up by name. It is not started here.
QTimer* Takt(QObject* eltern, const char* name, int millisekunden) {
    auto* takt = new QTimer(eltern);
    takt->setObjectName(QString::fromLatin1(name));
    takt->setInterval(millisekunden);
    return takt;
}
} // namespace

Aufnahmemodell::Aufnahmemodell(Sitzung& sitzung, Aufnahmehaken& haken, QObject* eltern)
    : QObject(eltern), sitzung_(sitzung), haken_(haken) {
    Timer1 = Takt(this, "Timer1", 1000);
    Timer2 = Takt(this, "Timer2", 1190);
    Timer2->setSingleShot(true);
    Timer3 = Takt(this, "Timer3", 800);
    Timer5RecStart = Takt(this, "Timer5RecStart", 1000);
    Timer5RecStop = Takt(this, "Timer5RecStop", 60000);
    // The interval set here is overridden: Timer5RecStopTick passes stopVerzoegerungMs again on
    // each start, so a value changed after construction still applies.
    stopVerzoegerung_ = Takt(this, "Stopverzoegerung", stopVerzoegerungMs);
    stopVerzoegerung_->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &Aufnahmemodell::Timer1Tick);
    connect(Timer2, &QTimer::timeout, this, &Aufnahmemodell::Timer2Tick);
    connect(Timer3, &QTimer::timeout, this, &Aufnahmemodell::Timer3Tick);
    connect(Timer5RecStart, &QTimer::timeout, this, &Aufnahmemodell::Timer5RecStartTick);
    connect(Timer5RecStop, &QTimer::timeout, this, &Aufnahmemodell::Timer5RecStopTick);
    connect(stopVerzoegerung_, &QTimer::timeout, this, &Aufnahmemodell::ZeitgesteuertBeenden);
}

// Every state change goes through here, so laeuft_ and the hook always match zustand_. laeuft_ is
// true only in Nimmt, which holds the clock while paused.
void Aufnahmemodell::ZustandSetzen(Aufnahmezustand zustand) {
    zustand_ = zustand;
    laeuft_ = zustand == Aufnahmezustand::Nimmt;
    haken_.ZustandGeaendert(zustand);
}

void Aufnahmemodell::Starten() {
    if (zustand_ != Aufnahmezustand::Ruht) {
        return;
    }
    // The hook must run before the check, because it is what fills naechsterTrackpfad; an empty
    // path means no track name is free.
    haken_.AufnahmeVorbereiten();
    if (sitzung_.naechsterTrackpfad.empty()) {
        haken_.Melden(KeinTracknameFrei, "Information");
        return;
    }
    // Without the overload beep no level is measured; before the first reading the display
    // has no value yet.
    pegel_ = sitzung_.einstellungen.piepser == 1 ? "Pegel" : "Pegel aus";
    haken_.PegelGeaendert(pegel_);
    ZustandSetzen(Aufnahmezustand::Nimmt);
    // The clock is reset before Timer1 starts, so the first tick counts from zero.
    sitzung_.uhrSekunden = sitzung_.uhrMinuten = sitzung_.laufendeSekunden = 0;
    Timer1->start();
    MedienBefehl("close recwave");
    DateiErsetzen(Laufflag(sitzung_.laufzeitordner), "1\r\n");
    PeekdateiSchreiben(Peekdatei(sitzung_.laufzeitordner), 1);
    Timer3->start();
    if (sitzung_.einstellungen.piepser == 1) {
        versteckterStart({sitzung_.programmordner + "pegelwart"});
    }
    // The target is fixed now, so this take is saved onto the same track however the session's
    // next name changes later.
    ziel_ = sitzung_.naechsterTrackpfad;
    AufnahmeStarten(sitzung_.einstellungen.qualitaet);
}

void Aufnahmemodell::Speichern() {
    Speicherergebnis ergebnis = AufnahmeSpeichern(ziel_, sitzung_.aufnahmeordner);
    if (!ergebnis.gespeichert) {
        haken_.Melden(SpeicherfehlerText(ziel_, ergebnis), "Fehlermeldung");
    }
}

void Aufnahmemodell::Stoppen() {
    if (zustand_ == Aufnahmezustand::Ruht) {
        return;
    }
    // Timer3 stops first, so no reading arrives after the take. A missing flag file only sets the
    // error code and is ignored.
    Timer3->stop();
    std::error_code fehler;
    fs::remove(Laufflag(sitzung_.laufzeitordner), fehler);
    // The hook hears Ruht before the save, so any save error is reported after the state change.
    // AufnahmeBeendet always comes last.
    ZustandSetzen(Aufnahmezustand::Ruht);
    Timer1->stop();
    Speichern();
    sitzung_.laufendeSekunden = 0;
    haken_.AufnahmeBeendet(ziel_);
}

void Aufnahmemodell::Pausieren() {
    if (zustand_ != Aufnahmezustand::Nimmt) {
        return;
    }
    // The state changes only when the device accepts the pause; on refusal the take keeps
    // recording.
    if (MedienBefehl("pause capture").fehler != 0) {
        haken_.Melden("Die Pausenfunktion ist nicht möglich.", "Information");
        return;
    }
    ZustandSetzen(Aufnahmezustand::Pausiert);
}

void Aufnahmemodell::Fortsetzen() {
    if (zustand_ != Aufnahmezustand::Pausiert) {
        return;
    }
    // A resume the device refused leaves the take paused, and its clock standing.
    if (MedienBefehl("resume capture").fehler != 0) {
        haken_.Melden("Die Fortsetzen-Funktion ist nicht möglich.", "Information");
        return;
    }
    ZustandSetzen(Aufnahmezustand::Nimmt);
}

void Aufnahmemodell::Timer1Tick() {
    if (!UhrWeiterzaehlen(sitzung_, laeuft_)) {
        return;
    }
    // The totals line counts the running take on top of the session total, for example 600 + 125
    // seconds.
    haken_.UhrGeaendert(
        UhrText(sitzung_.naechsterTrackname, sitzung_.uhrMinuten, sitzung_.uhrSekunden),
        GesamtText({sitzung_.gesamtMengeText, sitzung_.gesamtEinheit},
                   sitzung_.gesamtSekunden + sitzung_.laufendeSekunden));
}

void Aufnahmemodell::Timer3Tick() {
    if (sitzung_.einstellungen.piepser != 1) {
        return;
    }
    auto anzeige = PeekdateiLesen(Peekdatei(sitzung_.laufzeitordner));
    if (!anzeige) {
        return; // being rewritten by pegelwart: the next tick reads it
    }
    if (anzeige->text != pegel_) {
        pegel_ = anzeige->text;
        haken_.PegelGeaendert(pegel_);
    }
    // Each tick above Warnpegel launches one beep, so at most one every 800 ms.
    if (anzeige->wert > Warnpegel) {
        versteckterStart({Hilfsprogramm("SBbeep")});
    }
}

bool Aufnahmemodell::Stilleaufnahme(const std::string& eintrag) {
    std::optional<int> modus;
    // An empty entry gets no mode and takes the unsupported-format path.
    if (!eintrag.empty()) {
        modus = UnterstuetzterModus(eintrag);
    }
    if (!modus) {
        haken_.Melden("Die Datei hat ein nicht unterstütztes Format!", "");
        return false;
    }
    MedienBefehl("close recwave");
    // The silence take leaves zustand_ alone, so the recording keys and the clock are unaffected
    // by it.
    ziel_ = sitzung_.aufnahmeordner + "stille.wav";
    AufnahmeStarten(*modus);
    Timer2->start();
    return true;
}

void Aufnahmemodell::Timer2Tick() {
    Timer2->stop();
    Speichern();
}

void Aufnahmemodell::TimerSetzen(const Zeitfenster& fenster) {
    zeitfenster = fenster;
    // Dropping the armed stop keeps an earlier window from ending a take that the new window
    // starts.
    Timer5RecStop->stop();
    Timer5RecStart->start();
}

void Aufnahmemodell::Timer5RecStartTick() {
    // Matching is to the minute. For a start of "07:30", the first tick at 07:30:xx fires, and
    // stopping the timer makes it fire once per setting.
    if (uhr().toString("HH:mm").toStdString() != zeitfenster.start) {
        return;
    }
    Timer5RecStart->stop();
    // A take the user started by hand is theirs: the timer neither ends it nor starts another.
    if (zustand_ != Aufnahmezustand::Ruht) {
        return;
    }
    Starten();
    // Only a start that happened arms the stop; a refused one (no track name left) does not.
    if (zustand_ == Aufnahmezustand::Nimmt) {
        Timer5RecStop->start();
    }
}

void Aufnahmemodell::Timer5RecStopTick() {
    // Midnight typed as 24:00 is the clock's 00:00.
    std::string stop = zeitfenster.stop == "24:00" ? "00:00" : zeitfenster.stop;
    if (uhr().toString("HH:mm").toStdString() != stop) {
        return;
    }
    Timer5RecStop->stop();
    // The take ends stopVerzoegerungMs later (900 ms unless changed), in ZeitgesteuertBeenden.
    stopVerzoegerung_->start(stopVerzoegerungMs);
}

void Aufnahmemodell::ZeitgesteuertBeenden() {
    Stoppen();
    haken_.Melden("Die zeitgesteuerte Aufnahme ist beendet!", "");
}

void Aufnahmemodell::Beenden() {
    // All scheduled timers stop first, so none can start or save a take after closing. Then a
    // running or paused take is saved through Stoppen.
    Timer5RecStart->stop();
    Timer5RecStop->stop();
    stopVerzoegerung_->stop();
    Timer2->stop();
    if (zustand_ != Aufnahmezustand::Ruht) {
        Stoppen();
    }
}

} // namespace sonabel
