/*
 * Klangfenster: lists each Klangeffekt, renders the selected one from the current track into a
 * preview file in the recording folder, and plays it at once; Wiederholen replays that file.
 * Rendering runs inside Beschaeftigt, and its Aktiv state blocks both a second render and closing
 * the window while the work runs. All playback goes through the shared wiedergabe_, which is
 * closed before a render and on close. CmdKlangClick opens the window modally with the main
 * caption blanked, then rebuilds the main window's list and restores its caption.
 */
#include "effects/frmklang.h"

#include "effects/klangeffekte.h"
#include "fenster/beschaeftigt.h"
#include "fenster/hauptfenster.h"
#include "fenster/listenansage.h"
#include "fenster/meldungen.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace sonabel {

// All widgets are given the dialog as parent, so Qt deletes them with it.
FrmKlang::FrmKlang(Hauptfenster& fenster)
    : Dialograhmen(fenster), LstKlang(new QListWidget(this)),
      CmdVorhoeren(new QPushButton(QStringLiteral("&Vorhören"), this)),
      CmdWiederholen(new QPushButton(QStringLiteral("&Wiederholen"), this)),
      CmdAbbruch(new QPushButton(QStringLiteral("&Abbruch"), this)),
      CmdHilfe(new QPushButton(QStringLiteral("&Hilfe"), this)),
      CmdMoment(new QPushButton(QStringLiteral("Moment bitte ..."), this)) {
    setObjectName("FrmKlang");
    setWindowTitle(QStringLiteral("Klangfenster"));
    setWindowState(windowState() | Qt::WindowMaximized);
    LstKlang->setObjectName("LstKlang");
    LstKlang->setAccessibleName(QStringLiteral("Klänge"));
    CmdVorhoeren->setObjectName("CmdVorhören");
    CmdWiederholen->setObjectName("CmdWiederholen");
    CmdAbbruch->setObjectName("CmdAbbruch");
    CmdHilfe->setObjectName("CmdHilfe");
    CmdMoment->setObjectName("CmdMoment");
    CmdVorhoeren->setDefault(true);
    BusyknopfSetzen(CmdMoment);

    auto* knoepfe = new QHBoxLayout;
    for (auto* knopf : {CmdVorhoeren, CmdWiederholen, CmdAbbruch, CmdHilfe, CmdMoment}) {
        knoepfe->addWidget(knopf);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LstKlang);
    layout->addLayout(knoepfe);

    // The main window's caption is empty while this window is open.
    fenster_.Fenster()->setWindowTitle(QString());
    // Rows are added in the order of Klangeffekte(), so the current row serves directly as the
    // effect index in CmdVorhoerenClick.
    for (const Klangeffekt& effekt : Klangeffekte()) {
        LstKlang->addItem(QString::fromUtf8(effekt.eintrag));
    }
    LstKlang->setCurrentRow(0);
    ThemenSetzen(Hilfefenster::FrmKlang);
    // Space anywhere in the window ends a replay.
    installEventFilter(this);
    // The filter is installed only on children that exist at this point. Key events go to the
    // focused child first, so the filter must sit on each child, not just on the dialog.
    for (QWidget* kind : findChildren<QWidget*>()) {
        kind->installEventFilter(this);
    }
    connect(CmdVorhoeren, &QPushButton::clicked, this, &FrmKlang::CmdVorhoerenClick);
    connect(CmdWiederholen, &QPushButton::clicked, this, &FrmKlang::CmdWiederholenClick);
    connect(CmdAbbruch, &QPushButton::clicked, this, &FrmKlang::reject);
    connect(CmdHilfe, &QPushButton::clicked, this, &FrmKlang::CmdHilfeClick);
}

std::string FrmKlang::Vorhoerpfad() const {
    return fenster_.Zustand().aufnahmeordner + Vorhoerdateiname;
}

// Only the first time LstKlang gains focus does it jump back to row 0; later focus keeps the
// user's choice.
void FrmKlang::FokusErhalten(QWidget* steuerelement) {
    if (steuerelement != LstKlang) {
        return;
    }
    if (!ersterFokus_) {
        LstKlang->setCurrentRow(0);
        ersterFokus_ = true;
    }
}

bool FrmKlang::eventFilter(QObject* objekt, QEvent* ereignis) {
    // Acts on the real release of Space and ignores auto-repeats. The base filter's result is
    // returned, so the key still reaches its widget.
    if (ereignis->type() == QEvent::KeyRelease &&
        static_cast<QKeyEvent*>(ereignis)->key() == Qt::Key_Space &&
        !static_cast<QKeyEvent*>(ereignis)->isAutoRepeat()) {
        wiedergabe_.Schliessen();
    }
    return Dialograhmen::eventFilter(objekt, ereignis);
}

void FrmKlang::CmdVorhoerenClick() {
    const int eintrag = LstKlang->currentRow();
    // The row is -1 when nothing is selected. Aktiv stops a second render from starting while one
    // is running.
    if (eintrag < 0 || eintrag >= AnzahlKlangeffekte || Beschaeftigt::Aktiv()) {
        return;
    }
    const Klangeffekt& effekt = Klangeffekte()[eintrag];
    const std::string vorschau = Vorhoerpfad();
    // The preview is about to be replaced: a replay and a preview still playing end first.
    wiedergabe_.Schliessen();
    wiedergabe_.DateiSchliessen(vorschau);

    // A cancelled or empty answer counts as 0: a factor of 1, an echo without delay.
    double faktor = 0.0;
    std::int64_t millisekunden = 0;
    // Only the echo and effects marked mitFaktor ask for a value; every other effect keeps 0.
    if (eintrag == EchoEintrag || effekt.mitFaktor) {
        QString antwort;
        Eingabe(this, {}, QString::fromUtf8(eintrag == EchoEintrag ? EchoFrage : FaktorFrage), {},
                antwort);
        if (eintrag == EchoEintrag) {
            millisekunden = Echolaenge(antwort.toStdString());
        } else {
            faktor = Verzerrungsfaktor(antwort.toStdString());
        }
    }
    // The track and folder are copied before the busy section; the lambda reads them, together
    // with the answer values, by reference.
    const std::string spur = fenster_.Zustand().aktuelleDatei;
    const std::string ordner = fenster_.Zustand().aufnahmeordner;
    Ergebnis ergebnis;
    {
        Beschaeftigt beschaeftigt(fenster_, *this);
        ergebnis = beschaeftigt.Ausfuehren([&](const Fortschritt& f) {
            return eintrag == EchoEintrag ? EchoErzeugen(spur, ordner, millisekunden, f)
                                          : EffektVorhoeren(spur, ordner, eintrag, faktor, f);
        });
        // Beenden runs before Meldung, so a failure message appears only after the busy state has
        // ended.
        beschaeftigt.Beenden();
        if (ergebnis.status != Status::Fertig) {
            Meldung(this, Q(ergebnis.meldung));
        }
    }
    // The preview is played only after a finished render; after a failure the old file, if any, is
    // not played.
    if (ergebnis.status == Status::Fertig) {
        // Heard at once, through the file's own device, not the main window's player.
        wiedergabe_.DateiOeffnen(vorschau);
        wiedergabe_.DateiAbspielen(vorschau);
    }
    LstKlang->setFocus();
}

void FrmKlang::CmdWiederholenClick() {
    wiedergabe_.Abspielen(Vorhoerpfad());
}

// The window title is empty while help is shown and is restored when HilfeZeigen returns.
void FrmKlang::CmdHilfeClick() {
    setWindowTitle(QString());
    HilfeZeigen();
    setWindowTitle(QStringLiteral("Klangfenster"));
}

void FrmKlang::reject() {
    // Escape and Abbruch both end up here, so the window cannot be closed while a render is
    // running.
    if (Beschaeftigt::Aktiv()) {
        return;
    }
    fenster_.Fenster()->setWindowTitle(QString::fromUtf8(Programmtitel));
    // A preview or a replay still playing ends with the window.
    for (const std::string& pfad : {Vorhoerpfad(), fenster_.Zustand().aktuelleDatei}) {
        wiedergabe_.DateiSchliessen(pfad);
    }
    wiedergabe_.Schliessen();
    Dialograhmen::reject();
}

void CmdKlangClick(Hauptfenster& fenster) {
    // With no file selected, the user gets a message, focus moves to the recording button, and the
    // window does not open.
    if (fenster.Zustand().aktuelleDatei.empty()) {
        Meldung(fenster.Fenster(), QStringLiteral("Sie haben keine Datei gewählt."));
        fenster.AufnahmeknopfFokussieren();
        return;
    }
    fenster.Fenster()->setWindowTitle(QString());
    fenster.WiedergabeStoppen();
    {
        // Scoped so the dialog is destroyed, and its playback ended, before the main list is
        // rebuilt.
        FrmKlang klang(fenster);
        klang.exec();
    }
    fenster.ListeAktualisieren();
    fenster.NaechsterTrackname();
    fenster.Fenster()->setWindowTitle(QString::fromUtf8(Programmtitel));
    fenster.ListeFokussieren();
}

} // namespace sonabel
