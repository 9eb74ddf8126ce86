/*
 * A modal window that changes the playback rate, bit depth and channel count in the selected
 * track's header, which can be heard at once and taken back. The constructor first saves the
 * track's old header to a side file; only when that works does it fill the controls from the track
 * and set bereit_, and CmdKopfdatenClick shows the window only then. Enter or "Wiedergabe" writes
 * the new header under the busy button and then plays the track. Moving focus on stops that
 * preview. "Änderung verwerfen" writes the saved header back and closes, while "Zurück" or Escape
 * closes and keeps what was written.
 */
#include "kopf/kopfdaten.h"

#include "core/text.h"
#include "fenster/beschaeftigt.h"
#include "fenster/hauptfenster.h"
#include "fenster/meldungen.h"
#include "fenster/verlaufsfrage.h"
#include "kopf/kopfeditor.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

#include <algorithm>

namespace sonabel {

namespace {

// The accessible name is the label text with its last character cut off, so every caller passes
// text ending in a colon: "Bit-Rate:" gives "Bit-Rate".
QLabel* Beschriftung(const char* text, QWidget* fuer, QWidget* eltern) {
    auto* label = new QLabel(QString::fromUtf8(text), eltern);
    label->setBuddy(fuer);
    fuer->setAccessibleName(label->text().chopped(1)); // without the colon
    return label;
}

} // namespace

kopfdaten::kopfdaten(Hauptfenster& fenster)
    : Dialograhmen(fenster), TxtFrequenz(new QLineEdit(this)), LstBits(new QListWidget(this)),
      LstMonoStereo(new QListWidget(this)),
      CmdWiedergabe(new QPushButton(QStringLiteral("&Wiedergabe"), this)),
      CmdVerwerfen(new QPushButton(QStringLiteral("&Änderung verwerfen"), this)),
      CmdZurueck(new QPushButton(QStringLiteral("Zurück"), this)),
      CmdMoment(new QPushButton(QStringLiteral("Moment bitte..."), this)) {
    setObjectName("kopfdaten");
    setWindowTitle(QStringLiteral("Kopfdaten bearbeiten"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowState(Qt::WindowMaximized);
    LblFrequenz = Beschriftung("Wiedergabefrequenz:", TxtFrequenz, this);
    LblBits = Beschriftung("Bit-Rate:", LstBits, this);
    LblMonoStereo = Beschriftung("Aufnahmetechnik:", LstMonoStereo, this);
    LblFrequenz->setObjectName("LblFrequenz");
    LblBits->setObjectName("LblBits");
    LblMonoStereo->setObjectName("LblMonoStereo");
    TxtFrequenz->setObjectName("TxtFrequenz");
    // Six characters let a value one digit too long, such as 100000, reach the range check and its
    // message instead of being cut short.
    TxtFrequenz->setMaxLength(6);
    LstBits->setObjectName("LstBits");
    // The rows follow KopfBittiefen's order, so a row index maps straight back to a depth, both
    // below and in NeuenKopfSchreiben.
    for (int bits : KopfBittiefen()) {
        LstBits->addItem(QString::number(bits));
    }
    LstMonoStereo->setObjectName("LstMonoStereo");
    LstMonoStereo->addItems({QStringLiteral("Mono"), QStringLiteral("Stereo")});
    CmdWiedergabe->setObjectName("CmdWiedergabe");
    CmdVerwerfen->setObjectName("CmdVerwerfen");
    CmdZurueck->setObjectName("CmdZurück");
    CmdMoment->setObjectName("CmdMoment");
    for (auto* knopf : {CmdWiedergabe, CmdVerwerfen, CmdZurueck, CmdMoment}) {
        knopf->setAutoDefault(false);
    }
    // With autoDefault off on every button and this one the default, Enter in the text field or
    // either list triggers the preview.
    CmdWiedergabe->setDefault(true);
    BusyknopfSetzen(CmdMoment);

    auto* raster = new QGridLayout(this);
    raster->addWidget(LblFrequenz, 0, 0);
    raster->addWidget(TxtFrequenz, 0, 1);
    raster->addWidget(LblBits, 1, 0);
    raster->addWidget(LstBits, 1, 1);
    raster->addWidget(LblMonoStereo, 2, 0);
    raster->addWidget(LstMonoStereo, 2, 1);
    auto* knoepfe = new QHBoxLayout;
    for (auto* knopf : {CmdWiedergabe, CmdVerwerfen, CmdZurueck, CmdMoment}) {
        knoepfe->addWidget(knopf);
    }
    raster->addLayout(knoepfe, 3, 0, 1, 2);
    setTabOrder(TxtFrequenz, LstBits);
    setTabOrder(LstBits, LstMonoStereo);
    setTabOrder(LstMonoStereo, CmdWiedergabe);
    setTabOrder(CmdWiedergabe, CmdVerwerfen);
    setTabOrder(CmdVerwerfen, CmdZurueck);
    // Moving on from the preview ends it.
    for (QWidget* steuerelement :
         std::initializer_list<QWidget*>{TxtFrequenz, LstBits, LstMonoStereo, CmdZurueck}) {
        // CmdWiedergabe and CmdVerwerfen are not filtered: focusing them does not end the preview,
        // and CmdVerwerfenClick stops it itself.
        steuerelement->installEventFilter(this);
    }
    connect(CmdWiedergabe, &QPushButton::clicked, this, &kopfdaten::CmdWiedergabeClick);
    connect(CmdVerwerfen, &QPushButton::clicked, this, &kopfdaten::CmdVerwerfenClick);
    // Zurück closes through the overridden reject, so the playback stops and an applied header
    // stays.
    connect(CmdZurueck, &QPushButton::clicked, this, &kopfdaten::reject);

    // The old header is saved before the window can change anything. On failure bereit_ stays
    // false, and the caller then never calls exec.
    auto gesichert = AltkopfSichern(Spur(), Altkopf());
    if (gesichert.status != Kopfstatus::Fertig) {
        Meldung(fenster_.Fenster(), Q(gesichert.meldung));
        return;
    }
    // The track's own values: Enter without a change writes the header it has. A value the
    // lists do not offer leaves its list without a selection and stays as it is.
    angaben_ = KopfangabenLesen(Spur()).value_or(Kopfangaben{});
    TxtFrequenz->setText(QString::number(angaben_.samplesProSekunde));
    const auto& tiefen = KopfBittiefen();
    const auto tiefe = std::find(tiefen.begin(), tiefen.end(), angaben_.bits);
    // A depth that is not offered gives row -1, which NeuenKopfSchreiben reads as "keep
    // angaben_.bits".
    LstBits->setCurrentRow(tiefe == tiefen.end() ? -1 : static_cast<int>(tiefe - tiefen.begin()));
    // One channel selects row 0 (Mono) and two select row 1 (Stereo); any other count gives -1 and
    // is kept unchanged.
    LstMonoStereo->setCurrentRow(angaben_.kanaele == 1 ? 0 : angaben_.kanaele == 2 ? 1 : -1);
    TxtFrequenz->setFocus();
    bereit_ = true;
}

// The name is trimmed here on each call, and Altkopf derives the side file's path from it, so both
// always name the same track.
std::string kopfdaten::Spur() const {
    return Getrimmt(fenster_.Zustand().aktuelleDatei);
}

std::string kopfdaten::Altkopf() const {
    return AltkopfPfad(fenster_.Zustand().laufzeitordner, Spur());
}

// The FocusIn of the four filtered controls stops the playback, except when focus returns through
// window activation or a popup. The base class still gets every event.
bool kopfdaten::eventFilter(QObject* objekt, QEvent* ereignis) {
    // Coming back from a message box or another window is no move on: the preview that was
    // started meanwhile goes on.
    if (ereignis->type() == QEvent::FocusIn) {
        const auto grund = static_cast<QFocusEvent*>(ereignis)->reason();
        if (grund != Qt::ActiveWindowFocusReason && grund != Qt::PopupFocusReason) {
            wiedergabe_.Stoppen();
        }
    }
    return Dialograhmen::eventFilter(objekt, ereignis);
}

void kopfdaten::CmdWiedergabeClick() {
    NeuenKopfSchreiben();
    // Heard at once, also when the new header was refused.
    wiedergabe_.Abspielen(Spur());
}

void kopfdaten::NeuenKopfSchreiben() {
    // The player is closed before the text is even checked; CmdWiedergabeClick starts it again
    // afterwards.
    wiedergabe_.Schliessen();
    // Only a whole number within the allowed range passes; anything else shows FrequenzMeldung and
    // writes nothing.
    auto frequenz = FrequenzAusText(TxtFrequenz->text().toStdString());
    if (!frequenz) {
        Meldung(this, QString::fromUtf8(FrequenzMeldung));
        return;
    }
    const int bitzeile = LstBits->currentRow();
    const int kanalzeile = LstMonoStereo->currentRow();
    // A list without a selection keeps the value read at the opening; row 0 of the channel list is
    // Mono, so row + 1 is the channel count.
    const Kopfangaben angaben{*frequenz,
                              bitzeile < 0 ? angaben_.bits
                                           : KopfBittiefen()[static_cast<std::size_t>(bitzeile)],
                              kanalzeile < 0 ? angaben_.kanaele : kanalzeile + 1};
    // A change whose old state cannot be kept for undo goes ahead only when the user says so.
    std::optional<OhneVerlauf> ohneVerlauf;
    // False means the user declined, and nothing is written.
    if (!VerlaufFragen(this, std::filesystem::path(Spur()).parent_path(), Dateigroesse(Spur()),
                       ohneVerlauf)) {
        return;
    }
    // The header goes into a copy of the track that replaces it: for a long track that takes
    // a moment.
    QPointer<QWidget> vorher = focusWidget();
    Beschaeftigt beschaeftigt(fenster_, *this);
    auto ergebnis = beschaeftigt.Ausfuehren([&, spur = Spur()](const Fortschritt&) {
        // The qualification is needed: unqualified, the name would find this member function,
        // which takes no arguments.
        return sonabel::NeuenKopfSchreiben(spur, angaben);
    });
    // The busy state ends before any message box appears.
    beschaeftigt.Beenden();
    if (ergebnis.status != Kopfstatus::Fertig) {
        Meldung(this, Q(ergebnis.meldung), QStringLiteral("Information"));
    }
    // Back to where the user was before "Moment bitte..." goes away.
    if (vorher) {
        // The QPointer is null if that widget was destroyed meanwhile, so focus is restored only
        // to a live widget.
        vorher->setFocus();
    }
}

void kopfdaten::CmdVerwerfenClick() {
    wiedergabe_.Stoppen();
    // This can fail, for example with Kopfstatus::Veraltet when the track changed since the
    // saving. The window then closes anyway after the message.
    auto ergebnis = AltkopfZurueckschreiben(Spur(), Altkopf());
    if (ergebnis.status != Kopfstatus::Fertig) {
        Meldung(this, Q(ergebnis.meldung), QStringLiteral("Information"));
    }
    Dialograhmen::reject();
}

void kopfdaten::reject() {
    wiedergabe_.Stoppen();
    Dialograhmen::reject();
}

// The empty check is on the untrimmed name. The editor lives in its own block, so it and its
// player are gone before the list is rebuilt. The list is rebuilt even when the window never
// opened.
void CmdKopfdatenClick(Hauptfenster& fenster) {
    if (fenster.Zustand().aktuelleDatei.empty()) {
        Meldung(fenster.Fenster(), QStringLiteral("Sie haben noch keine Datei gewählt!"));
        return;
    }
    fenster.WiedergabeStoppen();
    {
        kopfdaten editor(fenster);
        if (editor.Bereit()) {
            editor.exec();
        }
    }
    fenster.ListeAktualisieren();
    fenster.ListeFokussieren();
}

} // namespace sonabel
