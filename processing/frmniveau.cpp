/*
 * Builds the level window: a list of 20 percentages with 100 Prozent preselected, plus OK, Cancel,
 * Help and a busy button. OK first asks about the undo history. It then rewrites the target file
 * through Beschaeftigt with the chosen factor, and either accepts or shows the refusal and closes.
 * The constructor empties the main window's caption, and the OK and reject paths set it back to
 * Programmtitel.
 */
#include "processing/frmniveau.h"

#include "fenster/hauptfenster.h"
#include "fenster/meldungen.h"
#include "fenster/verlaufsfrage.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace sonabel {

FrmNiveau::FrmNiveau(Hauptfenster& fenster, std::filesystem::path ziel)
    : Dialograhmen(fenster), LstNiveau(new QListWidget(this)),
      CmdOk(new QPushButton(QStringLiteral("&Ok"), this)),
      CmdAbbruch(new QPushButton(QStringLiteral("&Abbrechen"), this)),
      CmdHilfe(new QPushButton(QStringLiteral("&Hilfe"), this)),
      CmdMoment(new QPushButton(QStringLiteral("Moment bitte ..."), this)), ziel_(std::move(ziel)) {
    setObjectName("FrmNiveau");
    setWindowTitle(QStringLiteral("Niveau festlegen"));
    LstNiveau->setObjectName("LstNiveau");
    LstNiveau->setAccessibleName(QStringLiteral("Niveau festlegen"));
    CmdOk->setObjectName("CmdOk");
    CmdAbbruch->setObjectName("CmdAbbruch");
    CmdHilfe->setObjectName("CmdHilfe");
    CmdMoment->setObjectName("CmdMoment");
    CmdOk->setDefault(true);
    BusyknopfSetzen(CmdMoment);

    auto* knoepfe = new QHBoxLayout;
    for (auto* knopf : {CmdOk, CmdAbbruch, CmdHilfe, CmdMoment}) {
        knoepfe->addWidget(knopf);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LstNiveau);
    layout->addLayout(knoepfe);

    for (int prozent = 10; prozent <= 200; prozent += 10) {
        LstNiveau->addItem(QString::number(prozent) + QStringLiteral(" Prozent"));
    }
    // Row 9 is "100 Prozent", the entry that leaves the samples at their level.
    LstNiveau->setCurrentRow(9);
    ThemenSetzen(Hilfefenster::FrmNiveau);
    connect(CmdOk, &QPushButton::clicked, this, &FrmNiveau::CmdOkClick);
    connect(CmdAbbruch, &QPushButton::clicked, this, &FrmNiveau::reject);
    connect(CmdHilfe, &QPushButton::clicked, this, &FrmNiveau::CmdHilfeClick);
    // The main window's caption is empty while this window is open.
    fenster_.Fenster()->setWindowTitle(QString());
}

void FrmNiveau::reject() {
    fenster_.Fenster()->setWindowTitle(QString::fromUtf8(Programmtitel));
    ergebnis_ = {Status::Abgebrochen, {}};
    Dialograhmen::reject();
}

void FrmNiveau::CmdOkClick() {
    std::optional<OhneVerlauf> ohneVerlauf;
    // When the question is declined, the method returns and the window stays open with the file
    // unchanged.
    if (!VerlaufFragen(this, ziel_.parent_path(), Dateigroesse(ziel_), ohneVerlauf)) {
        return;
    }
    fenster_.Fenster()->setWindowTitle(QString::fromUtf8(Programmtitel));
    Beschaeftigt beschaeftigt(fenster_, *this);
    // "150 Prozent" gives 1.5: the entries run from 10 to 200 in steps of 10.
    const int prozent = (std::max(LstNiveau->currentRow(), 0) + 1) * 10;
    ergebnis_ = beschaeftigt.Ausfuehren([&, ziel = ziel_](const Fortschritt& f) {
        return NiveauAendern(ziel, ProzentFaktor(prozent), f);
    });
    // The busy phase ends before the window accepts or shows the message box.
    beschaeftigt.Beenden();
    if (ergebnis_.status == Status::Fertig) {
        accept();
        return;
    }
    Meldung(this, QString::fromStdString(ergebnis_.meldung));
    // Calls the base reject directly, skipping the override, so ergebnis_ keeps the refusal status
    // and message instead of being reset to Abgebrochen. The caption was already restored.
    Dialograhmen::reject();
}

void FrmNiveau::CmdHilfeClick() {
    fenster_.Fenster()->setWindowTitle(QString());
    HilfeZeigen();
}

bool NiveauFensterZeigen(Hauptfenster& fenster, const std::filesystem::path& ziel) {
    FrmNiveau niveau(fenster, ziel);
    niveau.exec();
    // exec() has returned, so the last result decides: only a successful OK leaves Status::Fertig,
    // while Cancel and Escape reset it to Abgebrochen.
    return niveau.LetztesErgebnis().status == Status::Fertig;
}

} // namespace sonabel
