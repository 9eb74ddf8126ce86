#include "fenster/hilfe.h"

#include "core/pfade.h"
#include "fenster/hauptfenster.h"
#include "fenster/hilfetext.h"
#include "fenster/meldungen.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sonabel {

QWidget* Dialogeltern(Hauptfenster& fenster) {
    QWidget* modal = QApplication::activeModalWidget();
    return modal ? modal : fenster.Fenster();
}

void FehlendeDateiMelden(Hauptfenster& fenster, const QString& meldung) {
    Meldung(Dialogeltern(fenster), meldung);
    // Closing the main window lets it clean up as on every end; the queued exit also ends a
    // program whose event loop is not running yet (the start info comes before it).
    if (QWidget* haupt = fenster.Fenster()) {
        haupt->close();
    }
    QMetaObject::invokeMethod(
        qApp, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
}

void HilfeAnzeigen(Hauptfenster& fenster, const std::string& hilfedatei) {
    auto text = HilfetextLesen(hilfedatei, fenster.Zustand().hilfethema);
    if (!text) {
        FehlendeDateiMelden(
            fenster,
            QStringLiteral("Die Hilfedatei %1 fehlt!").arg(QString::fromStdString(hilfedatei)));
        return;
    }
    Hilfe hilfe(Dialogeltern(fenster), QString::fromStdString(*text));
    hilfe.exec();
}

void HilfeZeigen(Hauptfenster& fenster) {
    HilfeAnzeigen(fenster, Datendatei("sonabel.hilfe"));
}

QPlainTextEdit* Lesefeld(QWidget* eltern, const QString& name, const QString& sprechname,
                         const QString& text) {
    auto* feld = new QPlainTextEdit(eltern);
    feld->setObjectName(name);
    feld->setAccessibleName(sprechname);
    feld->setReadOnly(true);
    // Without keyboard interaction a read-only box has no cursor, and the screen reader could
    // only read the text whole.
    feld->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    feld->setFocusPolicy(Qt::StrongFocus);
    feld->setTabChangesFocus(true);
    QString zeilen = text;
    zeilen.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    feld->setPlainText(zeilen);
    feld->moveCursor(QTextCursor::Start);
    return feld;
}

void LesefensterAnordnen(QDialog* fenster, QPlainTextEdit* text, QPushButton* knopf) {
    auto* knoepfe = new QHBoxLayout;
    knoepfe->addStretch();
    knoepfe->addWidget(knopf);
    auto* layout = new QVBoxLayout(fenster);
    layout->addWidget(text);
    layout->addLayout(knoepfe);
    fenster->resize(640, 420);
    text->setFocus();
}

Hilfe::Hilfe(QWidget* eltern, const QString& text) : QDialog(eltern) {
    setObjectName("Hilfe");
    setWindowTitle(QStringLiteral("Hilfe"));
    TxtHlp = Lesefeld(this, "TxtHlp", QStringLiteral("Hilfetext"), text);
    CmdAbbruch = new QPushButton(QStringLiteral("&Hilfe Verlassen"), this);
    CmdAbbruch->setObjectName("CmdAbbruch");
    // Enter on the button closes the help, as Space and Escape do.
    CmdAbbruch->setAutoDefault(true);
    connect(CmdAbbruch, &QPushButton::clicked, this, &QDialog::reject);
    TxtHlp->installEventFilter(this);

    LesefensterAnordnen(this, TxtHlp, CmdAbbruch);
}

bool Hilfe::eventFilter(QObject* objekt, QEvent* ereignis) {
    if (objekt == TxtHlp && ereignis->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(ereignis)->key()) {
        case Qt::Key_Escape:
            reject();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter while reading does nothing; only on the button does it close the help.
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(objekt, ereignis);
}

} // namespace sonabel
