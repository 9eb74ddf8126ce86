/*
 * Lets the user change the recording folder, the recording quality and the jump width, switch two
 * options and empty the undo history of the current track folder. The constructor fills each
 * control from the session's settings and connects the buttons. The two check boxes write into the
 * session at once, while CmdOkayClick first checks the typed folder with VollstaendigerOrdner and
 * OrdnerAnlegen and only then stores quality, jump width and folder and writes the settings file.
 * The constructor clears the main window's caption, and done restores it however the dialog ends.
 */
#include "shell/optionen.h"

#include "core/pfade.h"
#include "core/text.h"
#include "core/verlauf.h"
#include "fenster/hauptfenster.h"
#include "fenster/meldungen.h"
#include "sitzung/einstellungen.h"
#include "wav/wav.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <cerrno>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace sonabel {

namespace {

// The number of jump widths offered: 10, 20, and so on up to 250 (10 * 25).
constexpr int AnzahlSprungweiten = 25;

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// True only when stat succeeds and the path is a folder; a missing path or a refused stat gives
// false.
bool IstOrdner(const std::string& pfad) {
    struct stat info {};
    return ::stat(pfad.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

std::optional<std::string> VollstaendigerOrdner(const std::string& eingabe) {
    std::string ordner = Getrimmt(eingabe);
    if (ordner.empty()) {
        return std::nullopt;
    }
    // With the home folder "/home/anna/", "~" gives "/home/anna/" (substr(1) is empty) and
    // "~/Musik" gives "/home/anna/Musik". A form such as "~name" is not expanded and is refused by
    // the next check.
    if (ordner == "~" || ordner.starts_with("~/")) {
        ordner = Heimordner() + ordner.substr(ordner.size() > 1 ? 2 : 1);
    }
    if (!ordner.starts_with('/')) {
        return std::nullopt;
    }
    // The path always ends in exactly the '/' it had or one added, so file names can be appended
    // directly.
    if (ordner.back() != '/') {
        ordner += '/';
    }
    return ordner;
}

bool OrdnerAnlegen(const std::string& ordner) {
    // The process umask reduces mode 0777. Only the last level is made; a missing parent makes
    // mkdir fail with another errno, which gives false.
    if (::mkdir(ordner.c_str(), 0777) == 0) {
        return true;
    }
    // A folder that is already there is fine; a file of that name is not.
    return errno == EEXIST && IstOrdner(ordner);
}

Optionen::Optionen(Hauptfenster& fenster) : Dialograhmen(fenster) {
    setObjectName("Optionen");
    setWindowTitle(QStringLiteral("Optionen"));
    fenster_.Fenster()->setWindowTitle(QString());
    const Einstellungen& einstellungen = fenster_.Zustand().einstellungen;

    LblOrdner = new QLabel(QStringLiteral("Aufnahmeordner:"), this);
    LblOrdner->setObjectName("LblOrdner");
    TxtOrdner = new QLineEdit(this);
    TxtOrdner->setObjectName("TxtOrdner");
    TxtOrdner->setAccessibleName(QStringLiteral("Aufnahmeordner"));
    LblOrdner->setBuddy(TxtOrdner);

    LstModi = new QListWidget(this);
    LstModi->setObjectName("LstModi");
    LstModi->setAccessibleName(QStringLiteral("Aufnahmequalität"));
    for (const Aufnahmemodus& modus : Aufnahmemodi()) {
        // The mode table ends at the first entry without a name, so list row i is table entry i,
        // the index that qualitaet stores.
        if (modus.name == nullptr || *modus.name == '\0') {
            break;
        }
        LstModi->addItem(QString::fromUtf8(modus.name));
    }

    LstSprung = new QListWidget(this);
    LstSprung->setObjectName("LstSprung");
    LstSprung->setAccessibleName(QStringLiteral("Sprungweite"));
    // Row i stands for jump width 10 * (i + 1): row 0 is 10, row 24 is 250. The constructor and
    // CmdOkayClick convert with this same rule.
    for (int i = 0; i < AnzahlSprungweiten; ++i) {
        LstSprung->addItem(QStringLiteral("Sprungweite %1").arg(10 * (i + 1)));
    }

    CheckInfo = new QCheckBox(QStringLiteral("Startinfo zur Hilfe anzeigen"), this);
    CheckInfo->setObjectName("CheckInfo");
    CheckPiepser = new QCheckBox(QStringLiteral("Akkustische &Übersteuerungsanzeige"), this);
    CheckPiepser->setObjectName("CheckPiepser");

    // Says what the history holds, and empties it when the user says so.
    CmdVerlauf = new QPushButton(QStringLiteral("Verlauf &leeren"), this);
    CmdVerlauf->setObjectName("CmdVerlauf");
    CmdOkay = new QPushButton(QStringLiteral("Änderung &speichern"), this);
    CmdOkay->setObjectName("CmdOkay");
    CmdOkay->setDefault(true);
    // Enter on a focused button does what that button does (Qt's auto-default): "Abbruch"
    // cancels and "Hilfe" opens the help; from anywhere else Enter saves.
    CmdAbbruch = new QPushButton(QStringLiteral("&Abbruch"), this);
    CmdAbbruch->setObjectName("CmdAbbruch");
    CmdHilfe = new QPushButton(QStringLiteral("&Hilfe"), this);
    CmdHilfe->setObjectName("CmdHilfe");

    auto* layout = new QGridLayout(this);
    layout->addWidget(LblOrdner, 0, 0);
    layout->addWidget(TxtOrdner, 0, 1);
    layout->addWidget(LstModi, 1, 0);
    layout->addWidget(LstSprung, 1, 1);
    layout->addWidget(CheckInfo, 2, 0, 1, 2);
    layout->addWidget(CheckPiepser, 3, 0, 1, 2);
    layout->addWidget(CmdVerlauf, 4, 0, 1, 2);
    auto* knoepfe = new QHBoxLayout;
    knoepfe->addWidget(CmdOkay);
    knoepfe->addWidget(CmdAbbruch);
    knoepfe->addWidget(CmdHilfe);
    layout->addLayout(knoepfe, 5, 0, 1, 2);

    // setTabOrder is applied to each neighbouring pair, so Tab walks the controls in the order of
    // this list.
    QWidget* vorher = nullptr;
    for (QWidget* steuerelement :
         {static_cast<QWidget*>(TxtOrdner), static_cast<QWidget*>(LstModi),
          static_cast<QWidget*>(LstSprung), static_cast<QWidget*>(CheckInfo),
          static_cast<QWidget*>(CheckPiepser), static_cast<QWidget*>(CmdVerlauf),
          static_cast<QWidget*>(CmdOkay), static_cast<QWidget*>(CmdAbbruch),
          static_cast<QWidget*>(CmdHilfe)}) {
        if (vorher) {
            setTabOrder(vorher, steuerelement);
        }
        vorher = steuerelement;
    }
    ThemenSetzen(Hilfefenster::Optionen);

    // Any nonzero startinfo checks its box, but piepser checks its box only when it is exactly 1.
    CheckInfo->setChecked(einstellungen.startinfo != 0);
    CheckPiepser->setChecked(einstellungen.piepser == 1);
    // The switches take effect at once; only saving writes them to the settings file.
    connect(CheckInfo, &QCheckBox::clicked, this,
            [this](bool an) { fenster_.Zustand().einstellungen.startinfo = an ? 1 : 0; });
    // clicked is sent for the user's own changes and not for setChecked, so the values set above
    // are not written back.
    connect(CheckPiepser, &QCheckBox::clicked, this,
            [this](bool an) { fenster_.Zustand().einstellungen.piepser = an ? 1 : 0; });
    // Integer division drops the remainder: 40 and 45 both select row 3. CmdOkayClick keeps the
    // stored value when no row is current.
    LstSprung->setCurrentRow(einstellungen.sprungweite / 10 - 1);
    TxtOrdner->setText(Text(einstellungen.aufnahmeordner));
    // Selected once: the user's choice stays when the list gets the focus again.
    LstModi->setCurrentRow(einstellungen.qualitaet);

    connect(CmdVerlauf, &QPushButton::clicked, this, &Optionen::CmdVerlaufClick);
    connect(CmdOkay, &QPushButton::clicked, this, &Optionen::CmdOkayClick);
    connect(CmdAbbruch, &QPushButton::clicked, this, &QDialog::reject);
    connect(CmdHilfe, &QPushButton::clicked, this, [this] { HilfeZeigen(); });
    TxtOrdner->setFocus();
}

void Optionen::done(int ergebnis) {
    // However the dialog closes, the main window gets its caption back.
    fenster_.Fenster()->setWindowTitle(QString::fromUtf8(Programmtitel));
    Dialograhmen::done(ergebnis);
}

void Optionen::CmdOkayClick() {
    // The checks run in this order: full path, no comma, folder present or creatable. Each failure
    // shows a message, puts the focus back in the field and leaves the dialog open without saving
    // anything.
    auto ordner = VollstaendigerOrdner(TxtOrdner->text().toStdString());
    if (!ordner) {
        Meldung(this, QStringLiteral("Bei der Eingabe des Aufnahmeordners muss der vollständige "
                                     "Pfad\nab / angegeben werden."));
        TxtOrdner->setFocus();
        return;
    }
    // The settings line separates its fields by commas and cannot hold a folder with one.
    if (ordner->find(',') != std::string::npos) {
        Meldung(this, QStringLiteral("Der Aufnahmeordner darf kein Komma enthalten!"));
        TxtOrdner->setFocus();
        return;
    }
    // Unlike the two checks above, a folder that cannot be created also clears the field.
    if (!OrdnerAnlegen(*ordner)) {
        Meldung(
            this,
            QStringLiteral("Der Aufnahmeordner %1 kann nicht erstellt werden!").arg(Text(*ordner)));
        TxtOrdner->clear();
        TxtOrdner->setFocus();
        return;
    }
    // Touches the folder once with a probe file that leaves nothing behind; a folder that
    // cannot be written is still accepted.
    Schreibprobe(*ordner);

    Sitzung& sitzung = fenster_.Zustand();
    Einstellungen& einstellungen = sitzung.einstellungen;
    // A current row of -1 means that no row is selected; the stored quality then stays as it was.
    if (LstModi->currentRow() >= 0) {
        einstellungen.qualitaet = static_cast<std::int16_t>(LstModi->currentRow());
    }
    if (LstSprung->currentRow() >= 0) {
        // Row 3 becomes 40, the reverse of the row chosen in the constructor.
        einstellungen.sprungweite = LstSprung->currentRow() * 10 + 10;
    }
    einstellungen.aufnahmeordner = *ordner;
    // The session's track folder changes as well, so a folder taken from the command line is
    // replaced for the rest of this run.
    sitzung.aufnahmeordner = *ordner;
    // A failed write is only reported; the dialog still closes with accept because the values are
    // already in the session.
    if (!EinstellungenSchreiben(sitzung.EinstellungsDatei(), einstellungen)) {
        Meldung(this, QStringLiteral("Die Einstellungen können nicht in %1 gespeichert werden!"
                                     "\nSie gelten nur bis zum Programmende.")
                          .arg(Text(sitzung.EinstellungsDatei())));
    }
    accept();
}

void Optionen::CmdVerlaufClick() {
    // The history of the folder the tracks are in now, not of one typed but not yet saved.
    const std::string ordner = fenster_.Zustand().aufnahmeordner;
    const QString titel = QStringLiteral("Verlauf leeren");
    // Without a track folder, VerlaufUmfang is not called and a default-constructed Verlaufsumfang
    // is used.
    const Verlaufsumfang umfang = ordner.empty() ? Verlaufsumfang{} : VerlaufUmfang(ordner);
    // With zero steps the user is only told that the history is empty; no question is asked.
    if (umfang.schritte == 0) {
        Meldung(this, QStringLiteral("Der Verlauf ist leer; es gibt nichts rückgängig zu machen."),
                titel);
        CmdVerlauf->setFocus();
        return;
    }
    // One step reads "einen Schritt"; any other count is filled in, e.g. 3 gives "3 Schritte".
    const QString schritte = umfang.schritte == 1
                                 ? QStringLiteral("einen Schritt")
                                 : QStringLiteral("%1 Schritte").arg(umfang.schritte);
    const QString frage =
        QStringLiteral("Der Verlauf hält %1 und belegt %2 (höchstens %3).\n"
                       "Soll der Verlauf geleert werden? Danach lässt sich nichts mehr "
                       "rückgängig machen.")
            .arg(schritte, Text(GroesseText(umfang.bytes)), Text(GroesseText(umfang.grenze)));
    // Nein is the default answer, so Enter alone keeps the history. After a yes, the message from
    // VerlaufLeeren is shown whatever it says.
    if (Frage(this, frage, titel, Standardknopf::Nein)) {
        Meldung(this, Text(VerlaufLeeren(ordner).meldung), titel);
    }
    // Both ways out of this method put the focus back on this button after the message boxes.
    CmdVerlauf->setFocus();
}

} // namespace sonabel
