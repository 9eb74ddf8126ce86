#include "shell/dialoge.h"

#include "core/pfade.h"
#include "shell/hauptfenster.h"
#include "shell/hilfe.h"
#include "shell/hilfetext.h"
#include "shell/meldungen.h"
#include "shell/optionen.h"
#include "shell/startinfo.h"

#include <QApplication>
#include <QMetaObject>

namespace sonabel {

namespace {

// Dialogs open over the window the user is in: a dialog's help over that dialog.
QWidget* Elternfenster(Hauptfenster& fenster) {
    QWidget* modal = QApplication::activeModalWidget();
    return modal ? modal : fenster.Fenster();
}

// A shipped file is missing: the program cannot go on. Closing the main window lets it clean
// up as on every end; the queued exit also ends a program whose event loop is not yet running.
void ProgrammBeenden(Hauptfenster& fenster) {
    if (QWidget* haupt = fenster.Fenster()) {
        haupt->close();
    }
    QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
}

} // namespace

std::optional<std::string> Form1Hilfethema(int tabIndex) {
    return Hilfethema(Hilfefenster::form1, tabIndex);
}

void HilfeZeigen(Hauptfenster& fenster) {
    QWidget* eltern = Elternfenster(fenster);
    std::string pfad = Datendatei("sonabel.hilfe");
    auto text = HilfetextLesen(pfad, fenster.Zustand().hilfethema);
    if (!text) {
        Meldung(eltern, QStringLiteral("Die Hilfedatei %1 fehlt!").arg(QString::fromStdString(pfad)));
        ProgrammBeenden(fenster);
        return;
    }
    Hilfe hilfe(eltern, QString::fromStdString(*text));
    hilfe.exec();
}

void StartinfoZeigen(Hauptfenster& fenster) {
    QWidget* eltern = Elternfenster(fenster);
    std::string pfad = Datendatei("Sb2011.sti");
    auto text = StartinfoLesen(pfad);
    if (!text) {
        Meldung(eltern,
                QStringLiteral("Die Systemdatei %1 fehlt!").arg(QString::fromStdString(pfad)));
        ProgrammBeenden(fenster);
        return;
    }
    Startinfo info(eltern, QString::fromStdString(*text));
    info.exec();
}

void CmdOptionenClick(Hauptfenster& fenster) {
    fenster.WiedergabeStoppen();
    {
        Optionen optionen(fenster);
        optionen.exec();
    }
    fenster.ListeAktualisieren();
    fenster.NaechsterTrackname();
}

} // namespace sonabel
