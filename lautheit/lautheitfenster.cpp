/*
 * Builds the "Lautheit angleichen" dialog and the two main-window handlers that measure or adjust
 * loudness. CmdLautheitClick stops playback, measures the selected track under a Beschaeftigt
 * guard and reports the result. CmdAngleichenClick stops playback, opens FrmLautheit with the
 * session's current file and recording folder, and refreshes the track list only when the dialog
 * is accepted. In the dialog, CmdOkClick turns the chosen list row into a target from
 * Lautheitsziele. It then runs the single-track or the folder adjustment with StandardObergrenze
 * as the true-peak ceiling and keeps the outcome in ergebnis_.
 */
#include "lautheit/lautheitfenster.h"

#include "fenster/hauptfenster.h"
#include "fenster/meldungen.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace sonabel {

namespace fs = std::filesystem;

FrmLautheit::FrmLautheit(Hauptfenster& fenster, fs::path spur, fs::path ordner)
    : Dialograhmen(fenster), LstZiel(new QListWidget(this)), LblObergrenze(new QLabel(this)),
      OptDieserTrack(new QRadioButton(QStringLiteral("&Diesen Track"), this)),
      OptAlleTracks(new QRadioButton(QStringLiteral("Alle &Tracks"), this)),
      CmdOk(new QPushButton(QStringLiteral("&Ok"), this)),
      CmdAbbruch(new QPushButton(QStringLiteral("&Abbrechen"), this)),
      CmdHilfe(new QPushButton(QStringLiteral("&Hilfe"), this)),
      CmdMoment(new QPushButton(QStringLiteral("Moment bitte ..."), this)), spur_(std::move(spur)),
      ordner_(std::move(ordner)) {
    setObjectName("FrmLautheit");
    setWindowTitle(QStringLiteral("Lautheit angleichen"));
    LstZiel->setObjectName("LstZiel");
    LstZiel->setAccessibleName(QStringLiteral("Ziellautheit"));
    LblObergrenze->setObjectName("LblObergrenze");
    LblObergrenze->setText(QString::fromStdString(
        "Obergrenze der echten Spitze: " + Pegelzahl(StandardObergrenze) + " dBTP"));
    OptDieserTrack->setObjectName("OptDieserTrack");
    OptAlleTracks->setObjectName("OptAlleTracks");
    CmdOk->setObjectName("CmdOk");
    CmdAbbruch->setObjectName("CmdAbbruch");
    CmdHilfe->setObjectName("CmdHilfe");
    CmdMoment->setObjectName("CmdMoment");
    CmdOk->setDefault(true);
    BusyknopfSetzen(CmdMoment);

    // The labels pair with Lautheitsziele by index, so row i shows target i together with its use.
    const char* zwecke[] = {"Rundfunk", "Podcast", "Streaming"};
    for (std::size_t i = 0; i < std::size(Lautheitsziele); ++i) {
        LstZiel->addItem(
            QString::fromStdString(Pegelzahl(Lautheitsziele[i]) + " LUFS, " + zwecke[i]));
    }
    // Row 1 is preselected; the test expects it to read "minus 16,0 LUFS, Podcast".
    LstZiel->setCurrentRow(1);
    // With no selected track, only the all-tracks option can be chosen, and it is checked;
    // otherwise the single-track option starts checked.
    OptDieserTrack->setEnabled(!spur_.empty());
    (spur_.empty() ? OptAlleTracks : OptDieserTrack)->setChecked(true);

    auto* knoepfe = new QHBoxLayout;
    for (auto* knopf : {CmdOk, CmdAbbruch, CmdHilfe, CmdMoment}) {
        knoepfe->addWidget(knopf);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LstZiel);
    layout->addWidget(LblObergrenze);
    layout->addWidget(OptDieserTrack);
    layout->addWidget(OptAlleTracks);
    layout->addLayout(knoepfe);
    ThemenSetzen(Hilfefenster::FrmLautheit);
    connect(CmdOk, &QPushButton::clicked, this, &FrmLautheit::CmdOkClick);
    connect(CmdAbbruch, &QPushButton::clicked, this, &FrmLautheit::reject);
    connect(CmdHilfe, &QPushButton::clicked, this, &FrmLautheit::HilfeZeigen);
}

void FrmLautheit::CmdOkClick() {
    // currentRow is -1 when no row is current, and clamping turns that into row 0, the first
    // target; rows above 2 map to row 2.
    const double ziel = Lautheitsziele[std::clamp(LstZiel->currentRow(), 0, 2)];
    Beschaeftigt beschaeftigt(fenster_, *this);
    const bool alle = OptAlleTracks->isChecked();
    // The paths and choices are captured by value, so the work reads no widget or member of the
    // dialog.
    ergebnis_ = beschaeftigt.Ausfuehren(
        [&, alle, ziel, ordner = ordner_, spur = spur_](const Fortschritt& f) {
            return alle ? OrdnerAngleichen(ordner, ziel, StandardObergrenze, f)
                        : LautheitAngleichen(spur, ziel, StandardObergrenze, f);
        });
    // The guard is ended before the report box opens; accept then returns Accepted, which makes
    // CmdAngleichenClick refresh the list.
    beschaeftigt.Beenden();
    Meldung(this, QString::fromStdString(ergebnis_.meldung));
    accept();
}

void CmdLautheitClick(Hauptfenster& fenster) {
    const std::string spur = fenster.Zustand().aktuelleDatei;
    // With no selected file there is nothing to measure: the user is told, and focus moves to the
    // record button.
    if (spur.empty()) {
        Meldung(fenster.Fenster(), QStringLiteral("Sie haben keine Datei gewählt!"),
                QStringLiteral("Information"));
        fenster.AufnahmeknopfFokussieren();
        return;
    }
    fenster.WiedergabeStoppen();
    Beschaeftigt beschaeftigt(fenster);
    const auto befund =
        beschaeftigt.Ausfuehren([spur](const Fortschritt& f) { return LautheitMessen(spur, f); });
    beschaeftigt.Beenden();
    Meldung(fenster.Fenster(), QString::fromStdString(befund.ergebnis.meldung));
    fenster.ListeFokussieren();
}

void CmdAngleichenClick(Hauptfenster& fenster) {
    const auto& sitzung = fenster.Zustand();
    // An empty track list ends here with a message, and the dialog is never opened.
    if (fenster.ListenEintraege().isEmpty()) {
        Meldung(fenster.Fenster(), QStringLiteral("Im Ordner sind keine Tracks."),
                QStringLiteral("Information"));
        return;
    }
    fenster.WiedergabeStoppen();
    // Pending events are handled after playback stops and before the modal dialog runs its own
    // loop.
    QCoreApplication::processEvents();
    FrmLautheit frm(fenster, sitzung.aktuelleDatei, sitzung.aufnahmeordner);
    // Cancel (reject) leaves the list as it is; only an accepted run can have changed files.
    if (frm.exec() == QDialog::Accepted) {
        fenster.ListeAktualisieren();
    }
    fenster.ListeFokussieren();
}

} // namespace sonabel
