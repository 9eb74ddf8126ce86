/*
 * Builds the "Balance" window and carries out its save button: the user picks a channel and a
 * loudness from 10 to 300 percent, BalanceAendern applies that to the current track, and the
 * result is played at once. Each click first stops any running preview and calls VerlaufFragen
 * with the track's folder and size, giving up when it returns false. The work then runs under
 * Beschaeftigt, and a failure is reported by message instead of playing. done stops playback
 * before the window closes.
 */
#include "processing/balance.h"

#include "fenster/hauptfenster.h"
#include "fenster/hilfe.h"
#include "fenster/meldungen.h"
#include "fenster/verlaufsfrage.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace sonabel {

Balance::Balance(Hauptfenster& fenster)
    : Dialograhmen(fenster), LstKanal(new QListWidget(this)), LstVolumen(new QListWidget(this)),
      CmdVorUndSpei(new QPushButton(QStringLiteral("&Vorhören/Speichern"), this)),
      CmdAbbruch(new QPushButton(QStringLiteral("&Abbrechen"), this)),
      CmdHilfe(new QPushButton(QStringLiteral("&Hilfe"), this)),
      CmdMoment(new QPushButton(QStringLiteral("Moment bitte..."), this)) {
    setObjectName("Balance");
    setWindowTitle(QStringLiteral("Balance"));
    setWindowState(Qt::WindowMaximized);
    LstKanal->setObjectName("LstKanal");
    LstVolumen->setObjectName("LstVolumen");
    CmdVorUndSpei->setObjectName("CmdVorUndSpei");
    CmdAbbruch->setObjectName("CmdAbbruch");
    CmdHilfe->setObjectName("CmdHilfe");
    CmdMoment->setObjectName("CmdMoment");
    LstKanal->setAccessibleName(QStringLiteral("Kanal"));
    LstVolumen->setAccessibleName(QStringLiteral("Lautstärke"));
    CmdVorUndSpei->setDefault(true);
    BusyknopfSetzen(CmdMoment);

    LstKanal->addItems({QStringLiteral("Bearbeite den linken Kanal"),
                        QStringLiteral("Bearbeite den rechten Kanal")});
    LstKanal->setCurrentRow(0);
    // Thirty entries, where row r stands for (r + 1) x 10 percent.
    for (int prozent = 10; prozent <= 300; prozent += 10) {
        LstVolumen->addItem(QStringLiteral("Lautstärke auf ") + QString::number(prozent) +
                            QStringLiteral(" Prozent"));
    }
    // Row 10 preselects 110 percent.
    LstVolumen->setCurrentRow(10);

    auto* knoepfe = new QHBoxLayout;
    for (auto* knopf : {CmdVorUndSpei, CmdAbbruch, CmdHilfe, CmdMoment}) {
        knoepfe->addWidget(knopf);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LstKanal);
    layout->addWidget(LstVolumen);
    layout->addLayout(knoepfe);

    ThemaSetzen(CmdHilfe, "*$$*Hilfe");
    connect(CmdVorUndSpei, &QPushButton::clicked, this, &Balance::CmdVorUndSpeiClick);
    connect(CmdAbbruch, &QPushButton::clicked, this, &Balance::reject);
    // The topic is stored in the main window's state before HilfeZeigen is called, so the help
    // opens on this window's topic.
    connect(CmdHilfe, &QPushButton::clicked, this, [this] {
        fenster_.Zustand().hilfethema = "*$$*Balance";
        sonabel::HilfeZeigen(fenster_);
    });
}

void Balance::done(int ergebnis) {
    // Ends a preview that is still playing.
    wiedergabe_.Schliessen();
    Dialograhmen::done(ergebnis);
}

void Balance::CmdVorUndSpeiClick() {
    // Any row but 1, also no selection, means the left channel.
    const Kanal kanal = LstKanal->currentRow() == 1 ? Kanal::Rechts : Kanal::Links;
    // Stops the preview of an earlier step before the track is rewritten.
    wiedergabe_.Schliessen();
    const std::string& spur = fenster_.Zustand().aktuelleDatei;
    std::optional<OhneVerlauf> ohneVerlauf;
    if (!VerlaufFragen(this, std::filesystem::path(spur).parent_path(), Dateigroesse(spur),
                       ohneVerlauf)) {
        return;
    }
    Beschaeftigt beschaeftigt(fenster_, *this);
    // "Lautstärke auf 110 Prozent" gives 1.1: the entries run from 10 to 300 in steps of 10.
    const int prozent = (std::max(LstVolumen->currentRow(), 0) + 1) * 10;
    auto ergebnis = beschaeftigt.Ausfuehren([&](const Fortschritt& f) {
        return BalanceAendern(spur, kanal, ProzentFaktor(prozent), f);
    });
    beschaeftigt.Beenden();
    if (ergebnis.status != Status::Fertig) {
        Meldung(this, QString::fromStdString(ergebnis.meldung));
    } else {
        // Only a finished run is played; on any other status the message is shown instead.
        wiedergabe_.Abspielen(spur);
    }
    // Focus goes back to the loudness list, so the next step can be picked at once.
    LstVolumen->setFocus();
}

} // namespace sonabel
