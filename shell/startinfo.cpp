/*
 * Shows the start-up introduction as a modal dialog. StartinfoAnzeigen reads the text file; if it
 * is missing, it reports this through FehlendeDateiMelden and stops. Otherwise it runs a Startinfo
 * dialog parented by the main window. The dialog closes on OK, or on Return, Enter or Escape typed
 * in the text field, which its event filter catches.
 */
#include "shell/startinfo.h"

#include "fenster/hilfe.h"
#include "fenster/hilfetext.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>

namespace sonabel {

void StartinfoAnzeigen(Hauptfenster& fenster, const std::string& datei) {
    auto text = StartinfoLesen(datei);
    if (!text) {
        FehlendeDateiMelden(
            fenster,
            QStringLiteral("Die Systemdatei %1 fehlt!").arg(QString::fromStdString(datei)));
        return;
    }
    Startinfo info(Dialogeltern(fenster), QString::fromStdString(*text));
    // exec blocks until the dialog is accepted or closed, so the dialog can live on the stack of
    // this function.
    info.exec();
}

Startinfo::Startinfo(QWidget* eltern, const QString& text) : QDialog(eltern) {
    setObjectName("Startinfo");
    setWindowTitle(QStringLiteral("Sonabel"));
    TxtInfo = Lesefeld(this, "TxtInfo", QStringLiteral("Startinfo"), text);
    CmdOkay = new QPushButton(QStringLiteral("OK"), this);
    CmdOkay->setObjectName("CmdOkay");
    CmdOkay->setDefault(true);
    connect(CmdOkay, &QPushButton::clicked, this, &QDialog::accept);
    // Routes the text field's key presses through eventFilter first, so the closing keys work
    // while the field has focus.
    TxtInfo->installEventFilter(this);

    LesefensterAnordnen(this, TxtInfo, CmdOkay);
}

bool Startinfo::eventFilter(QObject* objekt, QEvent* ereignis) {
    if (objekt == TxtInfo && ereignis->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(ereignis)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            accept();
            // Returning true consumes the key, so the text field never sees it. Other keys and
            // other objects go on to the base filter.
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(objekt, ereignis);
}

} // namespace sonabel
