#include "recording/aufnahmesteuerung.h"

#include "core/dateien.h"
#include "core/pfade.h"
#include "fenster/meldungen.h"
#include "media/medien.h"
#include "shell/trackliste.h"
#include "wav/wav.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <fstream>

namespace sonabel {

namespace fs = std::filesystem;

namespace {
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The level label shows the reading; the screen reader reads its name, so the name carries the
// reading too: "Pegel 57 %".
void PegelZeigen(QLabel* label, const QString& text) {
    label->setText(text);
    label->setAccessibleName(text.startsWith(QStringLiteral("Pegel"))
                                 ? text
                                 : QStringLiteral("Pegel ") + text);
}
} // namespace

Aufnahmesteuerung::Aufnahmesteuerung(Hauptfenster& fenster, const Aufnahmebedienung& b)
    : QObject(fenster.Fenster()), fenster_(fenster), b_(b) {
    Timer5RecStart = new QTimer(this);
    Timer5RecStart->setObjectName("Timer5RecStart");
    Timer5RecStart->setInterval(1000);
    Timer5RecStop = new QTimer(this);
    Timer5RecStop->setObjectName("Timer5RecStop");
    Timer5RecStop->setInterval(60000);
    stopVerzoegerung_ = new QTimer(this);
    stopVerzoegerung_->setSingleShot(true);
    connect(stopVerzoegerung_, &QTimer::timeout, this, &Aufnahmesteuerung::ZeitgesteuertBeenden);
    connect(b_.Timer1, &QTimer::timeout, this, &Aufnahmesteuerung::Timer1Tick);
    connect(b_.Timer2, &QTimer::timeout, this, &Aufnahmesteuerung::Timer2Tick);
    connect(b_.Timer3, &QTimer::timeout, this, &Aufnahmesteuerung::Timer3Tick);
    connect(Timer5RecStart, &QTimer::timeout, this, &Aufnahmesteuerung::Timer5RecStartTick);
    connect(Timer5RecStop, &QTimer::timeout, this, &Aufnahmesteuerung::Timer5RecStopTick);
    // The level is read by Tab: its name says what the number is.
    b_.LblPeek->setAccessibleName("Pegel");
    b_.LblPeek->setFocusPolicy(Qt::TabFocus);
    b_.LblPeek->hide();
}

void Aufnahmesteuerung::CmdRecClick() {
    // A start time that comes during a recording must not end the running take.
    if (zustand_ != Zustand::Ruht) {
        return;
    }
    Sitzung& s = fenster_.Zustand();
    fenster_.WiedergabeStoppen();
    fenster_.NaechsterTrackname();
    if (s.naechsterTrackpfad.empty()) {
        Meldung(fenster_.Fenster(), KeinTracknameFrei, "Information");
        return;
    }
    // Without the overload beep no level is measured; before the first reading the label has
    // no value yet.
    PegelZeigen(b_.LblPeek, s.einstellungen.piepser == 1 ? QStringLiteral("Pegel")
                                                          : QStringLiteral("Pegel aus"));
    b_.LblPeek->show();
    b_.CmdPause->show();
    b_.CmdRecstop->show();
    b_.CmdRecstop->setFocus();
    fenster_.ListeVerbergen();
    fenster_.KnoepfeVerbergen();
    zustand_ = Zustand::Nimmt;
    laeuft_ = true;
    s.uhrSekunden = s.uhrMinuten = s.laufendeSekunden = 0;
    b_.Timer1->start();
    MedienBefehl("close recwave");
    DateiErsetzen(Laufflag(s.laufzeitordner), "1\r\n");
    PeekdateiSchreiben(Peekdatei(s.laufzeitordner), 1);
    b_.Timer3->start();
    if (s.einstellungen.piepser == 1) {
        versteckterStart({s.programmordner + "pegelwart"});
    }
    ziel_ = s.naechsterTrackpfad;
    AufnahmeStarten(s.einstellungen.qualitaet);
}

void Aufnahmesteuerung::Speichern() {
    Sitzung& s = fenster_.Zustand();
    Speicherergebnis ergebnis = AufnahmeSpeichern(ziel_, s.aufnahmeordner);
    if (!ergebnis.gespeichert) {
        Meldung(fenster_.Fenster(), Q(SpeicherfehlerText(ziel_, ergebnis)), "Fehlermeldung");
    }
}

void Aufnahmesteuerung::CmdRecstopClick() {
    // A second stop (the timer's after one by hand) must not touch the saved track.
    if (zustand_ == Zustand::Ruht) {
        return;
    }
    Sitzung& s = fenster_.Zustand();
    b_.Timer3->stop();
    std::error_code fehler;
    fs::remove(Laufflag(s.laufzeitordner), fehler);
    fenster_.KnoepfeZeigen();
    fenster_.ListeZeigen();
    laeuft_ = false;
    zustand_ = Zustand::Ruht;
    b_.Timer1->stop();
    // A failed save is reported while the focus is still on "Stop".
    Speichern();
    s.laufendeSekunden = 0;
    fenster_.ListeAktualisieren();
    fenster_.NaechsterTrackname();
    // The new track is selected and the list says its name; the recording controls go only
    // once the focus has left them.
    fenster_.ListeneintragWaehlen(fs::path(ziel_).filename().string());
    fenster_.ListeFokussieren();
    for (QWidget* w : {static_cast<QWidget*>(b_.LblPeek), static_cast<QWidget*>(b_.CmdFortsetzen),
                       static_cast<QWidget*>(b_.CmdPause), static_cast<QWidget*>(b_.CmdRecstop)}) {
        w->hide();
    }
}

void Aufnahmesteuerung::CmdPauseClick() {
    if (!laeuft_) {
        return;
    }
    if (MedienBefehl("pause capture").fehler != 0) {
        Meldung(fenster_.Fenster(), "Die Pausenfunktion ist nicht möglich.", "Information");
        return;
    }
    laeuft_ = false;
    zustand_ = Zustand::Pausiert;
    b_.CmdPause->hide();
    b_.CmdRecstop->hide();
    b_.CmdFortsetzen->show();
    b_.CmdFortsetzen->setFocus();
    b_.CmdRec->hide();
}

void Aufnahmesteuerung::CmdFortsetzenClick() {
    if (zustand_ != Zustand::Pausiert) {
        return;
    }
    laeuft_ = true;
    if (MedienBefehl("resume capture").fehler != 0) {
        Meldung(fenster_.Fenster(), "Die Fortsetzen-Funktion ist nicht möglich.", "Information");
        return;
    }
    zustand_ = Zustand::Nimmt;
    b_.CmdFortsetzen->hide();
    b_.CmdPause->show();
    b_.CmdRecstop->show();
    b_.CmdRecstop->setFocus();
}

void Aufnahmesteuerung::Timer1Tick() {
    Sitzung& s = fenster_.Zustand();
    if (!UhrWeiterzaehlen(s, laeuft_)) {
        return;
    }
    b_.LblDateiname->setText(Q(UhrText(s.naechsterTrackname, s.uhrMinuten, s.uhrSekunden)));
    b_.Label1->setText(
        Q(GesamtText({s.gesamtMengeText, s.gesamtEinheit}, s.gesamtSekunden + s.laufendeSekunden)));
}

void Aufnahmesteuerung::Timer3Tick() {
    const Sitzung& s = fenster_.Zustand();
    if (s.einstellungen.piepser != 1) {
        return;
    }
    auto anzeige = PeekdateiLesen(Peekdatei(s.laufzeitordner));
    if (!anzeige) {
        return; // being rewritten by pegelwart: the next tick reads it
    }
    QString text = Q(anzeige->text);
    if (b_.LblPeek->text() != text) {
        PegelZeigen(b_.LblPeek, text);
    }
    if (anzeige->wert > Warnpegel) {
        versteckterStart({Hilfsprogramm("SBbeep")});
    }
}

bool Aufnahmesteuerung::Stilleaufnahme() {
    Sitzung& s = fenster_.Zustand();
    auto* eintrag = b_.LstDateien->currentItem();
    std::optional<int> modus;
    if (eintrag != nullptr) {
        modus = UnterstuetzterModus(eintrag->text().toStdString());
    }
    if (!modus) {
        Meldung(fenster_.Fenster(), "Die Datei hat ein nicht unterstütztes Format!");
        return false;
    }
    MedienBefehl("close recwave");
    ziel_ = s.aufnahmeordner + "stille.wav";
    AufnahmeStarten(*modus);
    b_.Timer2->start();
    return true;
}

void Aufnahmesteuerung::Timer2Tick() {
    b_.Timer2->stop();
    Speichern();
}

void Aufnahmesteuerung::CmdTimerClick() {
    for (;;) {
        QString antwort;
        if (!Eingabe(fenster_.Fenster(), TimerTitel, TimerFrage, "", antwort) ||
            antwort.trimmed().isEmpty()) {
            // Nothing set: the focus goes where it stays, not back to a button to hide later.
            fenster_.ListeFokussieren();
            return;
        }
        antwort = antwort.trimmed();
        if (auto fenster = TimerAntwortPruefen(antwort.toStdString())) {
            zeitfenster = *fenster;
            Timer5RecStop->stop();
            Timer5RecStart->start();
            // The user hears that the timer is set and when it acts.
            Meldung(fenster_.Fenster(), Q(TimerBestaetigung(zeitfenster)), TimerTitel);
            return;
        }
        Meldung(fenster_.Fenster(), Q(TimerHinweis()).replace("\r\n", "\n"));
    }
}

void Aufnahmesteuerung::Timer5RecStartTick() {
    if (uhr().toString("HH:mm").toStdString() != zeitfenster.start) {
        return;
    }
    Timer5RecStart->stop();
    // A take the user started by hand is theirs: the timer neither ends it nor starts another.
    if (zustand_ != Zustand::Ruht) {
        return;
    }
    CmdRecClick();
    // Only a start that happened arms the stop; a refused one (no track name left) does not.
    if (zustand_ == Zustand::Nimmt) {
        Timer5RecStop->start();
    }
}

void Aufnahmesteuerung::Timer5RecStopTick() {
    // Midnight typed as 24:00 is the clock's 00:00.
    std::string stop = zeitfenster.stop == "24:00" ? "00:00" : zeitfenster.stop;
    if (uhr().toString("HH:mm").toStdString() != stop) {
        return;
    }
    Timer5RecStop->stop();
    stopVerzoegerung_->start(stopVerzoegerungMs);
}

void Aufnahmesteuerung::ZeitgesteuertBeenden() {
    CmdRecstopClick();
    Meldung(fenster_.Fenster(), "Die zeitgesteuerte Aufnahme ist beendet!");
}

void Aufnahmesteuerung::Beenden() {
    Timer5RecStart->stop();
    Timer5RecStop->stop();
    stopVerzoegerung_->stop();
    b_.Timer2->stop();
    if (zustand_ != Zustand::Ruht) {
        CmdRecstopClick();
    }
}

} // namespace sonabel
