/*
 * Drives the modal dialogs that a widget test opens, without a person at the keyboard. Waehrend
 * runs the test's action with two timers: a 10 ms tick polls for the active modal widget, and a
 * single-shot limit watches how long a dialog stays open. Pruefen marks each new dialog with a
 * property, records its title and text, and hands it to the next handler or rejects it. Zeitablauf
 * rejects a dialog that nobody answered in time. The free functions build or act as handlers;
 * Zeigen brings a window forward before keys are sent to it.
 */
#include "tests/dialoge.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QtCore/qtestsupport_core.h>

#include <gtest/gtest.h>

namespace sonabel {

// A failed wait here ends only this function; the calling test goes on unless it checks for a
// fatal failure itself.
void Zeigen(QWidget& fenster) {
    fenster.show();
    fenster.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&fenster));
}

namespace {

// Dialogs are told apart by this mark, never by address: a new dialog may be built where the
// last one stood.
constexpr const char* Marke = "sonabelDialog";
// No property means the dialog is unseen, InArbeit means a handler is still running on it, and
// Beantwortet means its handler has returned.
constexpr int InArbeit = 1;
constexpr int Beantwortet = 2;

// A QDialog is rejected so that its exec() returns Rejected; any other modal widget is only
// closed.
void Schliessen(QWidget* w) {
    if (auto* dialog = qobject_cast<QDialog*>(w)) {
        dialog->reject();
    } else {
        w->close();
    }
}

} // namespace

Dialogbediener::Dialogbediener(std::vector<Handler> handler) : handler_(std::move(handler)) {}

// Both timers fire only while an event loop runs, either inside the exec() of a dialog that `tun`
// opens or during the final qWaitFor. Example: with two handlers and only one dialog seen, the
// final wait times out and reports 1 missing dialog.
void Dialogbediener::Waehrend(const std::function<void()>& tun) {
    QTimer takt;
    QTimer grenze;
    grenze.setSingleShot(true);
    QObject::connect(&takt, &QTimer::timeout, [&] { Pruefen(grenze); });
    QObject::connect(&grenze, &QTimer::timeout, [&] { Zeitablauf(grenze); });
    takt.start(10);
    grenze.start(GrenzeMs);
    tun();
    if (!QTest::qWaitFor([&] { return naechster_ >= handler_.size(); }, GrenzeMs)) {
        zeitUeberschritten_ = true;
        ADD_FAILURE() << handler_.size() - naechster_ << " erwartete Dialoge nicht erschienen";
    }
}

// The dialog is held in a QPointer because a handler can destroy it, which leaves the pointer null
// so that the last step is skipped. The mark is set before the handler runs: a handler that spins
// the event loop re-enters this method, and the mark keeps the same dialog from being handled
// twice. Restarting the limit gives each new dialog its full GrenzeMs.
void Dialogbediener::Pruefen(QTimer& grenze) {
    QPointer<QWidget> dialog = QApplication::activeModalWidget();
    if (!dialog || dialog->property(Marke).isValid()) {
        return;
    }
    dialog->setProperty(Marke, InArbeit);
    grenze.start(GrenzeMs);
    // For any other dialog type the text stays empty; an input box gives the value it opened with.
    Gesehen g{dialog->windowTitle(), {}};
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
        g.text = box->text();
    } else if (auto* eingabe = qobject_cast<QInputDialog*>(dialog)) {
        g.text = eingabe->textValue();
    }
    gesehen_.push_back(g);
    if (naechster_ < handler_.size()) {
        // The index advances before the call, so a dialog that this handler opens gets the
        // following handler.
        Handler handler = handler_[naechster_++];
        handler(dialog);
    } else {
        ADD_FAILURE() << "unerwarteter Dialog: " << g.titel.toStdString() << " | "
                      << g.text.toStdString();
        Schliessen(dialog);
    }
    if (dialog) {
        dialog->setProperty(Marke, Beantwortet);
    }
}

// The limit is single-shot, so this runs once each time it was last started.
void Dialogbediener::Zeitablauf(QTimer& grenze) {
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog) {
        return;
    }
    if (dialog->property(Marke).toInt() == InArbeit) {
        // A handler is still at work on it; dialogs it opens have their own limit.
        grenze.start(GrenzeMs);
        return;
    }
    zeitUeberschritten_ = true;
    ADD_FAILURE() << "Dialog nach " << GrenzeMs
                  << " ms noch offen: " << dialog->windowTitle().toStdString();
    Schliessen(dialog);
}

// An index out of range gives an empty QString rather than failing.
QString Dialogbediener::Titel(int i) const {
    return i >= 0 && i < Anzahl() ? gesehen_[static_cast<std::size_t>(i)].titel : QString();
}

QString Dialogbediener::Text(int i) const {
    return i >= 0 && i < Anzahl() ? gesehen_[static_cast<std::size_t>(i)].text : QString();
}

QStringList Dialogbediener::Texte() const {
    QStringList texte;
    for (const Gesehen& g : gesehen_) {
        texte << g.text;
    }
    return texte;
}

// Enter goes to the dialog itself, as a user's key does, so it triggers whatever the dialog does
// on Enter.
void Bestaetigen(QWidget* dialog) {
    QTest::keyClick(dialog, Qt::Key_Enter);
}

// The handler fails and closes the dialog when the dialog is not a message box or has no such
// button.
Dialogbediener::Handler Druecken(QMessageBox::StandardButton knopf) {
    return [knopf](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        QAbstractButton* taste = box ? box->button(knopf) : nullptr;
        if (!taste) {
            ADD_FAILURE() << "kein Knopf " << knopf << " in " << dialog->metaObject()->className();
            Schliessen(dialog);
            return;
        }
        taste->click();
    };
}

// The first QLineEdit child of an input box is filled, and Enter on it confirms the box. A dialog
// of another kind fails and is closed.
Dialogbediener::Handler Antworten(const QString& antwort) {
    return [antwort](QWidget* dialog) {
        auto* zeile =
            qobject_cast<QInputDialog*>(dialog) ? dialog->findChild<QLineEdit*>() : nullptr;
        if (!zeile) {
            ADD_FAILURE() << "keine Eingabebox: " << dialog->metaObject()->className();
            Schliessen(dialog);
            return;
        }
        zeile->setText(antwort);
        QTest::keyClick(zeile, Qt::Key_Enter);
    };
}

// This suits dialogs that have no default button or no key path; a widget that is not a QDialog
// fails the test and is closed.
void Annehmen(QWidget* dialog) {
    if (auto* d = qobject_cast<QDialog*>(dialog)) {
        d->accept();
    } else {
        ADD_FAILURE() << "kein Dialog: " << dialog->metaObject()->className();
        dialog->close();
    }
}

} // namespace sonabel
