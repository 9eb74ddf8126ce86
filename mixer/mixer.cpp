/*
 * Builds and runs the mixer window, in which the user chooses two tracks of the recording folder,
 * their start delays, a lowering level, and then mixes and previews them. Selection changes in the
 * track list drive two slots: WahlAnsagen keeps each entry's screen reader text current, and
 * LstDateienClick plays a short sound and has TrackwahlLesen store the first two selected entries
 * as ersteName_/zweiteName_ with their rows. Any step that touches the track files first calls
 * MixerGeraeteSchliessen to close the player. CmdMischenClick builds a Mischauftrag from that
 * choice and the three lists, and hands it to Mischanzeige together with callbacks for messages,
 * hiding the controls, busy work and playback. CmdMixerClick is the entry point from the main
 * window.
 */
#include "mixer/mixer.h"

#include "core/pfade.h"
#include "fenster/beschaeftigt.h"
#include "fenster/hauptfenster.h"
#include "fenster/listenansage.h"
#include "fenster/meldungen.h"
#include "fenster/verlaufsfrage.h"
#include "mixer/mischen.h"
#include "processing/frmniveau.h"
#include "sitzung/trackliste.h"

#include <QAccessible>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

namespace sonabel {

namespace {

// Row 0 is made current so that each list opens with an entry on which the arrow keys start.
QListWidget* Auswahlliste(QWidget* eltern, const char* name, const QStringList& eintraege) {
    auto* liste = new QListWidget(eltern);
    liste->setObjectName(name);
    liste->addItems(eintraege);
    liste->setCurrentRow(0);
    return liste;
}

// A label and the list it names: Qt's lists take no name from their label, so the screen
// reader is given it as well.
void Beschriften(QLabel* beschriftung, QListWidget* liste, const QString& text) {
    beschriftung->setText(text);
    beschriftung->setBuddy(liste);
    liste->setAccessibleName(text);
}

// What the screen reader says of a track entry: its name and whether it is chosen (the list
// shows the name alone); and the state alone as its description.
QString Wahlzustand(const QListWidgetItem* eintrag) {
    // The returned text is also what WahlAnsagen compares against the stored description to find
    // entries whose state changed.
    return eintrag->isSelected() ? QStringLiteral("ausgewählt")
                                 : QStringLiteral("nicht ausgewählt");
}
void WahlBeschriften(QListWidgetItem* eintrag) {
    // For example, an unselected "block.wav" reads "block.wav nicht ausgewählt", while the list
    // itself shows only "block.wav".
    eintrag->setData(Qt::AccessibleTextRole, eintrag->text() + ' ' + Wahlzustand(eintrag));
    eintrag->setData(Qt::AccessibleDescriptionRole, Wahlzustand(eintrag));
}

// The texts keep the order of the vector, so a row index in the list is also an index into that
// vector, which Auftrag relies on.
QStringList Texte(const std::vector<int>& millisekunden) {
    QStringList texte;
    for (int ms : millisekunden) {
        texte << QString::number(ms);
    }
    return texte;
}

} // namespace

mixer::mixer(Hauptfenster& fenster) : Dialograhmen(fenster) {
    setObjectName("mixer");
    setWindowTitle(QStringLiteral("Mixer"));
    setWindowState(windowState() | Qt::WindowMaximized);
    auto knopf = [this](const char* name, const char* beschriftung) {
        auto* k = new QPushButton(QString::fromUtf8(beschriftung), this);
        k->setObjectName(name);
        // Enter on a focused button clicks it.
        k->setAutoDefault(true);
        return k;
    };
    auto label = [this](const char* name, const char* text) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setObjectName(name);
        return l;
    };
    // Created in the order of the focus indices, which is the tab order.
    LblInfo = label("LblInfo", "Welche Tracks sollen gemischt werden");
    LstDateien = new QListWidget(this);
    LstDateien->setObjectName("LstDateien");
    // MultiSelection lets Space toggle one entry without clearing the others, so more than two
    // entries can be selected; TrackwahlLesen uses only the first two in list order.
    LstDateien->setSelectionMode(QAbstractItemView::MultiSelection);
    CmdLautEins = knopf("CmdLautEins", "&Lautstärke erste Datei ändern");
    CmdLautZwei = knopf("CmdLautZwei", "Lautstärke zweite Datei ändern");
    LblDateiEins = label("LblDateiEins", "Startverzögerung erste Datei");
    LstDateiEins = Auswahlliste(this, "LstDateiEins", Texte(VerzoegerungenEins()));
    LblDateiZwei = label("LblDateiZwei", "Startverzögerung zweite Datei");
    LstDateiZwei = Auswahlliste(this, "LstDateiZwei", Texte(VerzoegerungenZwei()));
    LblAbsenken = label("LblAbsenken", "Absenkung der Hauptdatei auf");
    QStringList absenkungen;
    for (const char* eintrag : Absenkungen()) {
        absenkungen << QString::fromUtf8(eintrag);
    }
    LstAbsenken = Auswahlliste(this, "LstAbsenken", absenkungen);
    // This overrides the row 0 that Auswahlliste set, so the window opens with no lowering.
    LstAbsenken->setCurrentRow(KeineAbsenkung);
    CmdWiedergabe = knopf("CmdWiedergabe", "&Wiedergabe");
    CmdAbbruch = knopf("CmdAbbruch", "&Abbruch");
    CmdMischen = knopf("CmdMischen", "&Mischen/Vorhören");
    CmdHilfe = knopf("CmdHilfe", "&Hilfe");
    CmdListe = knopf("CmdListe", "&1 = Liste ");
    CmdReview = knopf("CmdReview", "&Rückspulen");
    CmdCue = knopf("CmdCue", "&Vorspulen");
    CmdMoment = knopf("CmdMoment", "Moment bitte ...");
    BusyknopfSetzen(CmdMoment);
    LblWahl = new Ansagezeile(this);
    LblWahl->setObjectName("LblWahl");
    // The screen reader names each list by the label before it.
    for (auto [beschriftung, liste] : {std::pair{LblInfo, LstDateien},
                                       {LblDateiEins, LstDateiEins},
                                       {LblDateiZwei, LstDateiZwei},
                                       {LblAbsenken, LstAbsenken}}) {
        Beschriften(beschriftung, liste, beschriftung->text());
    }

    // The grid has rows 0–1 for the info label and track list, row 2 for the volume buttons, rows
    // 3–4 for each delay or lowering label above its list, rows 5–6 for eight buttons, and row 7
    // for the announcement line.
    auto* raster = new QGridLayout(this);
    raster->addWidget(LblInfo, 0, 0, 1, 3);
    raster->addWidget(LstDateien, 1, 0, 1, 3);
    raster->addWidget(CmdLautEins, 2, 0);
    raster->addWidget(CmdLautZwei, 2, 1);
    const std::pair<QLabel*, QListWidget*> listen[] = {
        {LblDateiEins, LstDateiEins}, {LblDateiZwei, LstDateiZwei}, {LblAbsenken, LstAbsenken}};
    for (int spalte = 0; spalte < 3; ++spalte) {
        raster->addWidget(listen[spalte].first, 3, spalte);
        raster->addWidget(listen[spalte].second, 4, spalte);
    }
    QPushButton* knoepfe[] = {CmdWiedergabe, CmdAbbruch, CmdMischen, CmdHilfe,
                              CmdListe,      CmdReview,  CmdCue,     CmdMoment};
    for (int i = 0; i < 8; ++i) {
        // There are four buttons to a row: i / 4 picks the row and i % 4 the column, so CmdListe
        // (i = 4) goes to row 6, column 0.
        raster->addWidget(knoepfe[i], 5 + i / 4, i % 4);
    }
    raster->addWidget(LblWahl, 7, 0, 1, 4);

    // The main window's caption is empty while this window is open.
    fenster_.Fenster()->setWindowTitle(QString());
    MixerListeFuellen();
    ThemenSetzen(Hilfefenster::mixer);
    // Alt+2 to Alt+6 reach the controls without an access key of their own.
    installEventFilter(this);
    // Only children that exist now get the filter; a widget added later would not react to Alt+2
    // to Alt+6.
    for (QWidget* kind : findChildren<QWidget*>()) {
        kind->installEventFilter(this);
    }
    // Qt calls the slots in the order they were connected, so each entry's text is updated before
    // the sound plays and the choice is read again.
    connect(LstDateien, &QListWidget::itemSelectionChanged, this, &mixer::WahlAnsagen);
    connect(LstDateien, &QListWidget::itemSelectionChanged, this, &mixer::LstDateienClick);
    // The lambda reads the name at click time, so it uses the choice that is current then, or an
    // empty name that LautstaerkeAendern refuses.
    connect(CmdLautEins, &QPushButton::clicked, this, [this] { LautstaerkeAendern(ersteName_); });
    connect(CmdLautZwei, &QPushButton::clicked, this, [this] { LautstaerkeAendern(zweiteName_); });
    connect(CmdWiedergabe, &QPushButton::clicked, this, &mixer::CmdWiedergabeClick);
    connect(CmdAbbruch, &QPushButton::clicked, this, &mixer::reject);
    connect(CmdMischen, &QPushButton::clicked, this, &mixer::CmdMischenClick);
    connect(CmdHilfe, &QPushButton::clicked, this, &mixer::HilfeZeigen);
    connect(CmdListe, &QPushButton::clicked, this, [this] {
        MixerGeraeteSchliessen();
        LstDateien->setFocus();
    });
    connect(CmdReview, &QPushButton::clicked, this, [this] { Spulen(-1); });
    connect(CmdCue, &QPushButton::clicked, this, [this] { Spulen(1); });
}

mixer::~mixer() = default;

// The name is appended without a separator, so aufnahmeordner must already end with one.
std::string mixer::Pfad(const std::string& name) const {
    return fenster_.Zustand().aufnahmeordner + name;
}

void mixer::MixerListeFuellen() {
    // The blocker stops clear() and the refill from sending itemSelectionChanged, so no
    // confirmation sound plays and TrackwahlLesen does not run while the list is rebuilt.
    QSignalBlocker ruhe(LstDateien);
    LstDateien->clear();
    for (const auto& name : TracksImOrdner(fenster_.Zustand().aufnahmeordner)) {
        auto* eintrag = new QListWidgetItem(Q(name), LstDateien);
        WahlBeschriften(eintrag);
    }
    // The first entry is the current one, not yet chosen.
    if (LstDateien->count() > 0) {
        LstDateien->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    }
}

void mixer::WahlAnsagen() {
    // An entry whose stored description already matches its state is skipped, so selection signals
    // that change nothing do not cause repeated announcements.
    for (int i = 0; i < LstDateien->count(); ++i) {
        QListWidgetItem* eintrag = LstDateien->item(i);
        if (eintrag->data(Qt::AccessibleDescriptionRole).toString() == Wahlzustand(eintrag)) {
            continue;
        }
        WahlBeschriften(eintrag);
        // The entry the user is on says its new state at once (Space chose it or took it
        // back); a changed name of a list entry the screen reader does not report.
        if (eintrag == LstDateien->currentItem() && LstDateien->hasFocus()) {
            LblWahl->Sagen(eintrag->data(Qt::AccessibleTextRole).toString());
        }
    }
}

void mixer::TrackwahlLesen() {
    ersteName_.clear();
    zweiteName_.clear();
    ersterIndex_ = zweiterIndex_ = -1;
    // The loop stops once a second row is found. Each conditional assignment fills the first slot
    // and then the second: if Space is pressed on rows 2, 1 and 0, all three are selected, but row
    // 0 becomes the first track and row 1 the second.
    for (int i = 0; i < LstDateien->count() && zweiterIndex_ < 0; ++i) {
        if (!LstDateien->item(i)->isSelected()) {
            continue;
        }
        (ersterIndex_ < 0 ? ersterIndex_ : zweiterIndex_) = i;
        (ersteName_.empty() ? ersteName_ : zweiteName_) = LstDateien->item(i)->text().toStdString();
    }
    // With fewer than two tracks the generic captions come back, even though ersteName_ may still
    // hold one name.
    if (zweiteName_.empty()) {
        CmdLautEins->setText(QStringLiteral("Lautstärke erste Datei ändern"));
        CmdLautZwei->setText(QStringLiteral("Lautstärke zweite Datei ändern"));
        Beschriften(LblDateiEins, LstDateiEins, QStringLiteral("Startverzögerung erste Datei"));
        Beschriften(LblDateiZwei, LstDateiZwei, QStringLiteral("Startverzögerung zweite Datei"));
        return;
    }
    CmdLautEins->setText(QStringLiteral("Lautstärke von %1 ändern!").arg(Q(ersteName_)));
    CmdLautZwei->setText(QStringLiteral("Lautstärke von %1 ändern!").arg(Q(zweiteName_)));
    Beschriften(LblDateiEins, LstDateiEins,
                QStringLiteral("Startverzögerung %1 in MS").arg(Q(ersteName_)));
    Beschriften(LblDateiZwei, LstDateiZwei,
                QStringLiteral("Startverzögerung %1 in MS").arg(Q(zweiteName_)));
    // These controls are shown again whenever two tracks are chosen.
    for (QWidget* w : std::initializer_list<QWidget*>{CmdLautEins, CmdLautZwei, LblDateiEins,
                                                      LblDateiZwei, LstDateiEins, LstDateiZwei}) {
        w->show();
    }
}

void mixer::MixerGeraeteSchliessen() {
    // Each chosen track and the mix file are closed by path before the player itself; empty names
    // are skipped.
    for (const std::string& name : {ersteName_, zweiteName_, std::string(Mischdateiname)}) {
        if (!name.empty()) {
            wiedergabe_.DateiSchliessen(Pfad(name));
        }
    }
    wiedergabe_.Schliessen();
}

void mixer::LstDateienClick() {
    // A short confirmation sound for each track chosen.
    QListWidgetItem* eintrag = LstDateien->currentItem();
    if (eintrag && eintrag->isSelected()) {
        wiedergabe_.DateiAbspielen(Datendatei("doppel.wav"));
    }
    TrackwahlLesen();
}

void mixer::FokusErhalten(QWidget* steuerelement) {
    if (steuerelement == LstDateien) {
        {
            // The remembered rows are selected again with signals blocked, so returning to the
            // list plays no sound and does not read the choice again; WahlAnsagen then brings the
            // entry texts in line with the selection.
            QSignalBlocker ruhe(LstDateien);
            for (int index : {ersterIndex_, zweiterIndex_}) {
                if (index >= 0 && index < LstDateien->count()) {
                    LstDateien->item(index)->setSelected(true);
                }
            }
        }
        WahlAnsagen();
    } else if (steuerelement == LstDateiEins || steuerelement == LstDateiZwei ||
               steuerelement == CmdAbbruch) {
        // Moving to a delay list or to Abbruch stops any playback.
        MixerGeraeteSchliessen();
    }
}

bool mixer::eventFilter(QObject* objekt, QEvent* ereignis) {
    if (ereignis->type() == QEvent::KeyPress) {
        auto* taste = static_cast<QKeyEvent*>(ereignis);
        QWidget* ziel = nullptr;
        // Only Alt on its own matches; Alt+Shift+2, for example, falls through to Dialograhmen.
        if (taste->modifiers() == Qt::AltModifier) {
            switch (taste->key()) {
            case Qt::Key_2:
                ziel = CmdLautEins;
                break;
            case Qt::Key_3:
                ziel = CmdLautZwei;
                break;
            case Qt::Key_4:
                ziel = LstDateiEins;
                break;
            case Qt::Key_5:
                ziel = LstDateiZwei;
                break;
            case Qt::Key_6:
                ziel = LstAbsenken;
                break;
            default:
                break;
            }
        }
        if (ziel) {
            ziel->setFocus(Qt::ShortcutFocusReason);
            // Returning true consumes the key press, so the widget that had focus never receives
            // it.
            return true;
        }
    }
    return Dialograhmen::eventFilter(objekt, ereignis);
}

void mixer::LautstaerkeAendern(const std::string& name) {
    if (name.empty()) {
        Meldung(this, QStringLiteral("Sie haben noch keine Datei gewählt!"));
        return;
    }
    // The player is closed before the level window, which works on the same file.
    MixerGeraeteSchliessen();
    const bool geaendert = NiveauFensterZeigen(fenster_, Pfad(name));
    // This puts back the empty main-window caption that belongs to the mixer being open.
    fenster_.Fenster()->setWindowTitle(QString());
    // Said only when the track did change: a cancelled or refused change is no change.
    if (geaendert) {
        Meldung(this, QStringLiteral("Lautstärkenänderung erledigt!"));
    }
}

void mixer::CmdWiedergabeClick() {
    // This plays the list's current entry, which may be neither of the chosen tracks.
    if (LstDateien->count() == 0 || !LstDateien->currentItem()) {
        Meldung(this, QStringLiteral("Sie haben noch keine Datei gewählt!"));
        LstDateien->setFocus();
        return;
    }
    // Played apart from the chosen tracks, which stay as they are.
    wiedergabe_.Abspielen(Pfad(LstDateien->currentItem()->text().toStdString()));
}

void mixer::Spulen(int richtung) {
    // The jump is direction × sprungweite × 600; with sprungweite 5, Cue jumps +3000 and Review
    // −3000. The multiplication is done in 64 bits.
    wiedergabe_.Springen(richtung * std::int64_t{fenster_.Zustand().einstellungen.sprungweite} *
                         600);
}

Mischauftrag mixer::Auftrag() const {
    Mischauftrag auftrag;
    // A track that is not chosen leaves its field of the order at its default value.
    if (!ersteName_.empty()) {
        auftrag.erste = Pfad(ersteName_);
    }
    if (!zweiteName_.empty()) {
        auftrag.zweite = Pfad(zweiteName_);
    }
    auftrag.verzoegerungEins =
        VerzoegerungenEins()[static_cast<std::size_t>(std::max(LstDateiEins->currentRow(), 0))];
    auftrag.verzoegerungZwei =
        VerzoegerungenZwei()[static_cast<std::size_t>(std::max(LstDateiZwei->currentRow(), 0))];
    // The lowering is passed as the row index itself, not as the row's text.
    auftrag.absenkung = std::max(LstAbsenken->currentRow(), 0);
    return auftrag;
}

void mixer::CmdMischenClick() {
    // While a mix is running, a second Alt+M is ignored.
    if (Beschaeftigt::Aktiv()) {
        return;
    }
    MixerGeraeteSchliessen();
    // The choice is read again here, so the mix uses the selection as it is at this moment.
    TrackwahlLesen();
    const std::string ordner = fenster_.Zustand().aufnahmeordner;
    // The mix replaces the previous one: asked first when that cannot be kept for undo.
    std::optional<OhneVerlauf> ohneVerlauf;
    // VerlaufFragen receives the size of the existing mix file; if it returns false, nothing is
    // mixed. ohneVerlauf lives until this method returns, which is after Mischen.
    if (!VerlaufFragen(this, ordner, Dateigroesse(std::filesystem::path(ordner) / Mischdateiname),
                       ohneVerlauf)) {
        return;
    }
    Mischanzeige anzeige;
    anzeige.melden = [this](const std::string& text) {
        Meldung(this, Q(text));
        // Setting the focus to the list triggers FokusErhalten, which selects the remembered rows
        // again.
        LstDateien->setFocus();
    };
    // The busy guard shows "Moment bitte ..." with the focus and plays the wait sound; only
    // then is the choice hidden, so that the focus never runs through hidden controls.
    anzeige.auswahlVerbergen = [this] {
        beschaeftigt_ = std::make_unique<Beschaeftigt>(fenster_, *this);
        for (const char* name : Mischanzeige::Auswahl) {
            findChild<QWidget*>(QString::fromUtf8(name))->hide();
        }
    };
    anzeige.auswahlZeigen = [this] {
        // The busy guard is ended before the controls reappear, and destroyed only after that.
        beschaeftigt_->Beenden();
        for (const char* name : Mischanzeige::Auswahl) {
            findChild<QWidget*>(QString::fromUtf8(name))->show();
        }
        beschaeftigt_.reset();
    };
    anzeige.arbeiten = [this](const std::function<void()>& mischen) {
        if (beschaeftigt_) {
            // Without a busy guard the mix runs directly. The progress argument is ignored in
            // either case.
            beschaeftigt_->Ausfuehren([&mischen](const Fortschritt&) { mischen(); });
        } else {
            mischen();
        }
    };
    anzeige.abspielen = [this](const std::filesystem::path& ergebnis) {
        wiedergabe_.Abspielen(ergebnis.string());
        // The result plays while the focus stays on CmdMischen, so the user can mix again at once.
        CmdMischen->setFocus();
    };
    anzeige.Mischen(Auftrag(), ordner);
}

void mixer::reject() {
    // Escape and Abbruch do nothing while a mix is running.
    if (Beschaeftigt::Aktiv()) {
        return;
    }
    fenster_.Fenster()->setWindowTitle(QString::fromUtf8(Programmtitel));
    MixerGeraeteSchliessen();
    Dialograhmen::reject();
}

void CmdMixerClick(Hauptfenster& fenster) {
    const std::string ordner = fenster.Zustand().aufnahmeordner;
    // The folder is checked before anything is stopped or created, so the refusal leaves the main
    // window untouched.
    if (TracksImOrdner(ordner).empty()) {
        Meldung(fenster.Fenster(), QStringLiteral("Keine Wave-Dateien zum Mischen vorhanden!"));
        return;
    }
    fenster.WiedergabeStoppen();
    // The mix file is put in place before the dialog is built, so its name already appears in the
    // track list.
    MischdateiAnlegen(ordner, Datendatei("doppel.wav"));
    {
        // The inner scope destroys the dialog, and with it its player, before the main list is
        // rebuilt.
        mixer dialog(fenster);
        dialog.exec();
    }
    fenster.ListeAktualisieren();
    fenster.NaechsterTrackname();
    fenster.ListeFokussieren();
}

} // namespace sonabel
