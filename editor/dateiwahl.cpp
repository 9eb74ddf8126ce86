/*
 * Builds the insertion's file choice. The list is filled from WavDateienZurWahl, and the first
 * entry is selected and kept as a full path in gewaehlteDatei_. Moving in the list, OK, Abbruch
 * and focus arriving on OK each first close the previewed file in the player, so the player is not
 * left holding a file once the choice changes or the dialog ends. Enter in the list acts as OK,
 * and Abbruch clears the path, which is how a caller tells a cancel from a choice.
 */
#include "editor/dateiwahl.h"

#include "editor/editorsteuerung.h"
#include "fenster/listenansage.h"
#include "sitzung/trackliste.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace sonabel {

namespace fs = std::filesystem;

std::vector<std::string> WavDateienZurWahl(const fs::path& ordner, const std::string& ausgenommen) {
    std::vector<std::string> namen;
    std::error_code fehler;
    // With the error_code overload, an unreadable folder yields no entries instead of throwing, so
    // the choice is then empty.
    for (const auto& eintrag : fs::directory_iterator(ordner, fehler)) {
        std::string name = eintrag.path().filename().string();
        std::string klein = name;
        std::transform(klein.begin(), klein.end(), klein.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // The suffix test uses a lower-case copy, so "TRACK.WAV" counts, while the exclusion
        // compares the name as written. The size above 4 keeps a bare ".wav" out.
        if (eintrag.is_regular_file(fehler) && klein.size() > 4 &&
            klein.compare(klein.size() - 4, 4, ".wav") == 0 && name != ausgenommen) {
            namen.push_back(std::move(name));
        }
    }
    WieTracklisteSortieren(namen);
    return namen;
}

Dateiwahl::Dateiwahl(QWidget* eltern, Wiedergabemodell& wiedergabe, const fs::path& ordner,
                     const std::string& ausgenommen)
    : QDialog(eltern), LblName(new QLabel(QStringLiteral("Block oder andere Datei wählen:"), this)),
      LstDateien(new QListWidget(this)), CmdOk(new QPushButton(QStringLiteral("OK"), this)),
      CmdAbbruch(new QPushButton(QStringLiteral("Abbruch"), this)),
      CmdWiedergabe(new QPushButton(QStringLiteral("&Wiedergabe"), this)), wiedergabe_(wiedergabe),
      ordner_(ordner) {
    setObjectName("Dateiwahl");
    setWindowTitle(QStringLiteral("Sonabel"));
    LblName->setObjectName("LblName");
    LstDateien->setObjectName("LstDateien");
    CmdOk->setObjectName("CmdOk");
    CmdAbbruch->setObjectName("CmdAbbruch");
    CmdWiedergabe->setObjectName("CmdWiedergabe");
    LblName->setBuddy(LstDateien);
    LstDateien->setAccessibleName(LblName->text());
    for (auto* knopf : {CmdOk, CmdAbbruch, CmdWiedergabe}) {
        // autoDefault lets Enter press whichever of these buttons has the focus.
        knopf->setAutoDefault(true);
    }
    auto* knoepfe = new QHBoxLayout;
    knoepfe->addWidget(CmdOk);
    knoepfe->addWidget(CmdAbbruch);
    knoepfe->addWidget(CmdWiedergabe);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LblName);
    layout->addWidget(LstDateien);
    layout->addLayout(knoepfe);

    for (const auto& name : WavDateienZurWahl(ordner, ausgenommen)) {
        LstDateien->addItem(QString::fromStdString(name));
    }
    // The first row is selected before the signals are connected, so gewaehlteDatei_ is set here
    // directly rather than through LstDateienClick.
    if (LstDateien->count() > 0) {
        LstDateien->setCurrentRow(0);
        gewaehlteDatei_ = (ordner_ / LstDateien->item(0)->text().toStdString()).string();
    }
    connect(LstDateien, &QListWidget::currentRowChanged, this, &Dateiwahl::LstDateienClick);
    connect(CmdOk, &QPushButton::clicked, this, &Dateiwahl::CmdOkClick);
    connect(CmdAbbruch, &QPushButton::clicked, this, &Dateiwahl::reject);
    connect(CmdWiedergabe, &QPushButton::clicked, this, [this] {
        // An empty folder leaves nothing to play. The focus goes back to the list so the arrow
        // keys keep moving the choice.
        if (!gewaehlteDatei_.empty()) {
            wiedergabe_.DateiAbspielen(gewaehlteDatei_);
        }
        LstDateien->setFocus();
    });
    // Opened with the focus in the list: the screen reader hears the file it would take.
    ListeSagtAuswahl(LstDateien);
    LstDateien->installEventFilter(this);
    CmdOk->installEventFilter(this);
    LstDateien->setFocus();
}

void Dateiwahl::VorhoerenBeenden() {
    if (!gewaehlteDatei_.empty()) {
        wiedergabe_.DateiSchliessen(gewaehlteDatei_);
    }
}

void Dateiwahl::LstDateienClick() {
    // The previous file's preview is closed before the path is replaced, because VorhoerenBeenden
    // closes whatever gewaehlteDatei_ names.
    VorhoerenBeenden();
    auto* eintrag = LstDateien->currentItem();
    gewaehlteDatei_ = eintrag ? (ordner_ / eintrag->text().toStdString()).string() : std::string();
}

void Dateiwahl::CmdOkClick() {
    VorhoerenBeenden();
    accept();
}

void Dateiwahl::reject() {
    VorhoerenBeenden();
    // Cleared only after the preview is closed, since closing needs the path. The empty path is
    // what GewaehlteDatei reports after Abbruch.
    gewaehlteDatei_.clear();
    QDialog::reject();
}

bool Dateiwahl::eventFilter(QObject* objekt, QEvent* ereignis) {
    if (objekt == LstDateien && ereignis->type() == QEvent::KeyPress) {
        const int taste = static_cast<QKeyEvent*>(ereignis)->key();
        // Enter in the list takes the current file at once. Returning true keeps the list from
        // handling the key as well.
        if (taste == Qt::Key_Return || taste == Qt::Key_Enter) {
            CmdOkClick();
            return true;
        }
    }
    // Reaching OK ends the preview, so the player no longer has open the file about to be
    // inserted.
    if (objekt == CmdOk && ereignis->type() == QEvent::FocusIn) {
        VorhoerenBeenden();
    }
    return QDialog::eventFilter(objekt, ereignis);
}

} // namespace sonabel
