/*
 * Builds the modal dialog for the pause cut, with a background-noise list and a pause-length list,
 * which PausenfilterZeigen runs and then reads through Optionen. While the dialog is open the main
 * window's title is blank: construction clears it, and accept and reject both restore
 * Programmtitel before closing. The pause list starts with no selected row. FokusErhalten proposes
 * the third row each time that list takes the focus.
 */
#include "processing/pausenfilter.h"

#include "fenster/hauptfenster.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace sonabel {

Pausenfilter::Pausenfilter(Hauptfenster& fenster)
    : Dialograhmen(fenster),
      LblInfo(new QLabel(QStringLiteral("Grad der Hintergrundgeräusche festlegen"), this)),
      LstSchwelle(new QListWidget(this)), LstZeit(new QListWidget(this)),
      CmdOk(new QPushButton(QStringLiteral("OK"), this)),
      CmdAbbruch(new QPushButton(QStringLiteral("Abbruch"), this)),
      cmdHilfe(new QPushButton(QStringLiteral("&Hilfe"), this)) {
    setObjectName("Pausenfilter");
    setWindowTitle(QStringLiteral("Pausenschnitt festlegen"));
    LblInfo->setObjectName("LblInfo");
    LstSchwelle->setObjectName("LstSchwelle");
    LstZeit->setObjectName("LstZeit");
    CmdOk->setObjectName("CmdOk");
    CmdAbbruch->setObjectName("CmdAbbruch");
    cmdHilfe->setObjectName("cmdHilfe");
    // The buddy lets the label's shortcut move focus to the threshold list.
    LblInfo->setBuddy(LstSchwelle);
    // A buddy label does not name a list for the screen reader; the name must be set.
    LstSchwelle->setAccessibleName(LblInfo->text().remove(QLatin1Char('&')));
    LstZeit->setAccessibleName(QStringLiteral("Pausenzeit festlegen"));
    CmdOk->setDefault(true);

    LstSchwelle->addItems({QStringLiteral("Absolute Stille"),
                           QStringLiteral("Sehr leise Hintergrundgeräusche"),
                           QStringLiteral("Leise Hintergrundgeräusche"),
                           QStringLiteral("Wahrnehmbare Hintergrundgeräusche"),
                           QStringLiteral("deutliche Hintergrundgeräusche"),
                           QStringLiteral("laute Hintergrundgeräusche"),
                           QStringLiteral("sehr laute Hintergrundgeräusche")});
    LstSchwelle->setCurrentRow(0);
    LstZeit->addItems({QStringLiteral("Schnitt bei einer Sekunde Pause"),
                       QStringLiteral("Schnitt bei zwei Sekunden Pause"),
                       QStringLiteral("Schnitt bei drei Sekunden Pause"),
                       QStringLiteral("Schnitt bei vier Sekunden Pause"),
                       QStringLiteral("Schnitt bei mehr als fünf Sekunden Pause")});
    // Row -1 leaves no selection, so Optionen falls back to a length of 3 until the list is
    // focused or clicked.
    LstZeit->setCurrentRow(-1);

    auto* knoepfe = new QHBoxLayout;
    for (auto* knopf : {CmdOk, CmdAbbruch, cmdHilfe}) {
        knoepfe->addWidget(knopf);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LblInfo);
    layout->addWidget(LstSchwelle);
    layout->addWidget(LstZeit);
    layout->addLayout(knoepfe);

    ThemaSetzen(LstSchwelle, "*$$*Schwellenwert festlegen");
    ThemaSetzen(LstZeit, "*$$*Pausenzeit festlegen");
    ThemaSetzen(CmdOk, "*$$*Pausenschnitt durchführen");
    ThemaSetzen(CmdAbbruch, "*$$*Abbruch Pausenschnitt");
    ThemaSetzen(cmdHilfe, "*$$*Hilfe");
    connect(CmdOk, &QPushButton::clicked, this, &Pausenfilter::accept);
    connect(CmdAbbruch, &QPushButton::clicked, this, &Pausenfilter::reject);
    connect(cmdHilfe, &QPushButton::clicked, this, [this] { HilfeZeigen(); });
    // This blank title lasts until accept or reject put the program title back.
    fenster_.Fenster()->setWindowTitle(QString());
}

void Pausenfilter::FokusErhalten(QWidget* steuerelement) {
    // Each time the pause list gets the focus, three seconds are proposed.
    if (steuerelement == LstZeit) {
        LstZeit->setCurrentRow(2);
    }
}

Pausenoptionen Pausenfilter::Optionen() const {
    // The length is read from the selection, not the current row, so a current row without a
    // selection counts as none chosen.
    const auto zeilen = LstZeit->selectionModel()->selectedRows();
    // Threshold row r gives 500 (r + 1): row 0 gives 500, row 3 gives 2000, row 6 gives 3500. A
    // missing current row (-1) is clamped to 0. The length is the selected row plus one, so the
    // last row gives 5.
    return {std::max(LstSchwelle->currentRow(), 0) * 500 + 500,
            zeilen.isEmpty() ? 3 : zeilen.first().row() + 1};
}

void Pausenfilter::accept() {
    // The title is restored before the base class closes the dialog.
    fenster_.Fenster()->setWindowTitle(QString::fromUtf8(Programmtitel));
    Dialograhmen::accept();
}

void Pausenfilter::reject() {
    fenster_.Fenster()->setWindowTitle(QString::fromUtf8(Programmtitel));
    Dialograhmen::reject();
}

std::optional<Pausenoptionen> PausenfilterZeigen(Hauptfenster& fenster) {
    Pausenfilter filter(fenster);
    // Any result other than Accepted counts as cancelled.
    if (filter.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    // The options are read after exec returns but while the widgets still exist, since filter is
    // destroyed when this function returns.
    return filter.Optionen();
}

} // namespace sonabel
