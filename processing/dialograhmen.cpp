/*
 * Keeps a help topic for each control registered through ThemaSetzen and filters that control's
 * focus events. On FocusIn, the control's topic goes into the main window's state, the control
 * becomes the one LetztesSteuerelementFokussieren returns to, and FokusErhalten runs. While the
 * busy flag is set, a close request is ignored.
 */
#include "processing/dialograhmen.h"

#include "shell/hauptfenster.h"

#include <QCloseEvent>

namespace sonabel {

Dialograhmen::Dialograhmen(Hauptfenster& fenster) : QDialog(fenster.Fenster()), fenster_(fenster) {}

void Dialograhmen::ThemaSetzen(QWidget* steuerelement, const char* thema) {
    themen_.insert(steuerelement, QString::fromUtf8(thema));
    steuerelement->installEventFilter(this);
}

void Dialograhmen::LetztesSteuerelementFokussieren() {
    if (letztes_) {
        letztes_->setFocus();
    }
}

bool Dialograhmen::eventFilter(QObject* objekt, QEvent* ereignis) {
    if (ereignis->type() == QEvent::FocusIn) {
        auto* steuerelement = static_cast<QWidget*>(objekt);
        auto thema = themen_.constFind(steuerelement);
        if (thema != themen_.constEnd()) {
            fenster_.Zustand().hilfethema = thema->toStdString();
            letztes_ = steuerelement;
            FokusErhalten(steuerelement);
        }
    }
    // The event is always passed on and never consumed, so the control still handles its own focus
    // as usual.
    return QDialog::eventFilter(objekt, ereignis);
}

void Dialograhmen::closeEvent(QCloseEvent* ereignis) {
    if (beschaeftigt_) {
        ereignis->ignore();
        return;
    }
    QDialog::closeEvent(ereignis);
}

} // namespace sonabel
