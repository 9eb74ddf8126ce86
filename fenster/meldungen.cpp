/*
 * Wraps QMessageBox and QInputDialog in calls that block in exec() and return the user's choice.
 * Titel puts the program title in place of any empty title.
 */
#include "fenster/meldungen.h"

#include "sitzung/sitzung.h"

#include <QInputDialog>
#include <QLineEdit>

namespace sonabel {

namespace {
// Programmtitel comes from sitzung.h as UTF-8 text.
QString Titel(const QString& titel) {
    return titel.isEmpty() ? QString::fromUtf8(Programmtitel) : titel;
}
} // namespace

void Meldung(QWidget* eltern, const QString& text, const QString& titel) {
    QMessageBox box(QMessageBox::NoIcon, Titel(titel), text, QMessageBox::Ok, eltern);
    box.exec();
}

bool Frage(QWidget* eltern, const QString& text, const QString& titel, Standardknopf standard) {
    QMessageBox box(QMessageBox::Question, Titel(titel), text, QMessageBox::Yes | QMessageBox::No,
                    eltern);
    // This button is the one Enter presses.
    box.setDefaultButton(standard == Standardknopf::Ja ? QMessageBox::Yes : QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

bool Eingabe(QWidget* eltern, const QString& titel, const QString& frage, const QString& vorgabe,
             QString& antwort) {
    QInputDialog dialog(eltern);
    dialog.setWindowTitle(Titel(titel));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setLabelText(frage);
    dialog.setTextValue(vorgabe);
    // The screen reader names the input box by its question, or by the title when there is no
    // question; unnamed it says only "Text".
    if (auto* feld = dialog.findChild<QLineEdit*>()) {
        feld->setAccessibleName(frage.isEmpty() ? Titel(titel) : frage);
    }
    // When the dialog is cancelled, `antwort` keeps its old value.
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    antwort = dialog.textValue();
    return true;
}

} // namespace sonabel
