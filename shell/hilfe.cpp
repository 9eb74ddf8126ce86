/*
 * Builds the help dialog: one read-only text box made by Lesefeld and a single button that rejects
 * the dialog. The dialog also filters the key presses of the text box, so that Esc closes the
 * dialog while the focus is inside the box.
 */
#include "shell/hilfe.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace sonabel {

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
    // Tab moves the focus on instead of inserting a tab character, so the keyboard can leave the
    // box.
    feld->setTabChangesFocus(true);
    QString zeilen = text;
    // Each CR LF pair becomes one LF; a lone CR is left as it is.
    zeilen.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    feld->setPlainText(zeilen);
    feld->moveCursor(QTextCursor::Start);
    return feld;
}

Hilfe::Hilfe(QWidget* eltern, const QString& text) : QDialog(eltern) {
    setObjectName("Hilfe");
    setWindowTitle(QStringLiteral("Hilfe"));
    TxtHlp = Lesefeld(this, "TxtHlp", QStringLiteral("Hilfetext"), text);
    CmdAbbruch = new QPushButton(QStringLiteral("&Hilfe Verlassen"), this);
    CmdAbbruch->setObjectName("CmdAbbruch");
    // Not auto-default, so a focused button is not turned into the dialog's default for Enter.
    CmdAbbruch->setAutoDefault(false);
    connect(CmdAbbruch, &QPushButton::clicked, this, &QDialog::reject);
    // Key presses meant for the text box reach eventFilter first.
    TxtHlp->installEventFilter(this);

    auto* knoepfe = new QHBoxLayout;
    knoepfe->addStretch();
    knoepfe->addWidget(CmdAbbruch);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TxtHlp);
    layout->addLayout(knoepfe);
    resize(640, 420);
    TxtHlp->setFocus();
}

bool Hilfe::eventFilter(QObject* objekt, QEvent* ereignis) {
    if (objekt == TxtHlp && ereignis->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(ereignis)->key() == Qt::Key_Escape) {
        // Returning true keeps the Esc key from reaching the text box after the dialog is
        // rejected.
        reject();
        return true;
    }
    return QDialog::eventFilter(objekt, ereignis);
}

} // namespace sonabel
