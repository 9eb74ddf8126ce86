/*
 * Base for the modal dialogs: each control given a help topic gets this dialog as its event
 * filter, and its FocusIn writes that topic into the session and remembers the control in
 * letztes_. HilfeZeigen and BusyanzeigeVerbergen both send the focus back to that remembered
 * control, so the help and the busy guard return the user to where they were. The busy button is
 * only shown or hidden when BusyknopfSetzen gave one.
 */
#include "fenster/dialograhmen.h"

#include "fenster/hauptfenster.h"
#include "fenster/hilfe.h"
#include "fenster/listenansage.h"

#include <QEvent>
#include <QListWidget>
#include <QPushButton>

namespace sonabel {

// The main window's widget becomes the Qt parent; fenster_ is kept for the session state and for
// opening help.
Dialograhmen::Dialograhmen(Hauptfenster& fenster) : QDialog(fenster.Fenster()), fenster_(fenster) {}

void Dialograhmen::ThemenSetzen(Hilfefenster tabelle) {
    for (const Hilfethemenzeile& zeile : Hilfethementabelle(tabelle)) {
        // Rows whose object name matches no child are skipped, so a table may list controls that
        // this dialog lacks.
        if (auto* steuerelement = findChild<QWidget*>(QString::fromUtf8(zeile.steuerelement))) {
            ThemaSetzen(steuerelement, zeile.thema);
        }
    }
}

void Dialograhmen::ThemaSetzen(QWidget* steuerelement, const char* thema) {
    // A second call for the same control replaces its topic in the hash.
    themen_.insert(steuerelement, QString::fromUtf8(thema));
    steuerelement->installEventFilter(this);
}

void Dialograhmen::LetztesSteuerelementFokussieren() {
    if (letztes_) {
        letztes_->setFocus();
    }
}

void Dialograhmen::HilfeZeigen() {
    // Refocusing first means that when the modal help closes, the user is back on that control.
    LetztesSteuerelementFokussieren();
    sonabel::HilfeZeigen(fenster_);
}

void Dialograhmen::BusyknopfSetzen(QPushButton* knopf) {
    busyknopf_ = knopf;
    busyknopf_->hide();
}

void Dialograhmen::BusyanzeigeZeigen() {
    // Without a busy button nothing is shown and the focus stays where it is.
    if (busyknopf_) {
        busyknopf_->show();
        busyknopf_->setFocus();
    }
}

void Dialograhmen::BusyanzeigeVerbergen() {
    if (!busyknopf_) {
        return;
    }
    // The focus is moved before hiding, so Qt does not pass it on to some other control by itself.
    if (busyknopf_->hasFocus()) {
        LetztesSteuerelementFokussieren();
    }
    busyknopf_->hide();
}

void Dialograhmen::showEvent(QShowEvent* ereignis) {
    // Done at show time so that lists built in a derived constructor are found too.
    for (QListWidget* liste : findChildren<QListWidget*>()) {
        ListeSagtAuswahl(liste);
    }
    QDialog::showEvent(ereignis);
}

bool Dialograhmen::eventFilter(QObject* objekt, QEvent* ereignis) {
    if (ereignis->type() == QEvent::FocusIn) {
        // Only ThemaSetzen installs this filter, and it takes a QWidget*.
        auto* steuerelement = static_cast<QWidget*>(objekt);
        auto thema = themen_.constFind(steuerelement);
        if (thema != themen_.constEnd()) {
            // HilfeAnzeigen reads this field to pick the section.
            fenster_.Zustand().hilfethema = thema->toStdString();
            letztes_ = steuerelement;
            FokusErhalten(steuerelement);
        }
    }
    // Nothing is consumed, so the control still receives its focus.
    return QDialog::eventFilter(objekt, ereignis);
}

} // namespace sonabel
