/*
 * The editor window: it builds the buttons, lays them out in a grid, maps plain keys to buttons
 * and implements the Editoransicht hooks through which Editorsteuerung reports messages, pause
 * state, status text and the short preview. A key press reaches eventFilter, goes to
 * TasteGedrueckt and clicks the mapped button. That button either calls the steuerung_ method
 * directly or goes through Bearbeiten, which asks about history, opens a history step and runs the
 * file operation under the busy guard. Three timers drive the position display, the end of the
 * short preview and the renewal of the wait signal. CmdBearbeitenClick checks the selected file
 * and runs the editor modally from the main window.
 */
#include "editor/form2.h"

#include "core/verlauf.h"

#include "core/dateien.h"
#include "core/text.h"
#include "editor/dateiwahl.h"
#include "fenster/hauptfenster.h"
#include "fenster/meldungen.h"
#include "fenster/tasten.h"
#include "fenster/verlaufsfrage.h"
#include "media/wartesignal.h"
#include "processing/frmniveau.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <optional>

namespace sonabel {

namespace fs = std::filesystem;

// Creates a button owned by the form, with autoDefault so Enter presses whichever button has the
// focus. A null `klick` leaves it unconnected here; the constructor wires those buttons later
// through `verbinden` and `springen`, and CmdMoment stays without any action.
QPushButton* Form2::Knopf(const char* name, const char* beschriftung, void (Form2::*klick)()) {
    auto* knopf = new QPushButton(QString::fromUtf8(beschriftung), this);
    knopf->setObjectName(QString::fromUtf8(name));
    knopf->setAutoDefault(true);
    if (klick) {
        connect(knopf, &QPushButton::clicked, this, klick);
    }
    return knopf;
}

Form2::Form2(Hauptfenster& fenster, Spieler& spieler)
    : Dialograhmen(fenster), wiedergabe_(spieler), steuerung_(wiedergabe_, *this) {
    setObjectName("Form2");
    setWindowTitle(QStringLiteral("Bearbeitung"));
    // `s` is used only at the end, for Laden, once every widget exists.
    auto& s = steuerung_;
    using F = Form2;
    // Tab order as the help topics count the controls.
    CmdBlockAnfang = Knopf("CmdBlockAnfang", "F1 = Blockanfang", nullptr);
    // CmdBlockEnde goes through a Form2 member that only calls BlockendeSetzen; the other F-key
    // buttons with nullptr are wired below instead.
    CmdBlockEnde = Knopf("CmdBlockEnde", "F5 = BlockEnde", &F::CmdBlockEndeClick);
    CmdBlockLoeschen = Knopf("CmdBlockLöschen", "&lösche Block", &F::CmdBlockLoeschenClick);
    CmdStilleRein = Knopf("CmdStilleRein", "&Stille/Sek.", &F::CmdStilleReinClick);
    CmdBlockAnfangRueck = Knopf("CmdBlockAnfangRück", "F2 = Anfang zurück", nullptr);
    CmdBlockAnfangVor = Knopf("CmdBlockAnfangVor", "F3 = Anfang vor", nullptr);
    CmdBlockEndeRueck = Knopf("CmdBlockEndeRück", "F6 = Ende zurück", nullptr);
    CmdBlockEndeVor = Knopf("CmdBlockEndeVor", "F7 = Ende vor", nullptr);
    CmdSchnellReview = Knopf("CmdSchnellReview", "F9 = schnell rev", nullptr);
    CmdlangsamReview = Knopf("CmdlangsamReview", "F10 = langsam rev", nullptr);
    CmdLangsamCue = Knopf("CmdLangsamCue", "F11 = langsam Cue", nullptr);
    CmdSchnellCue = Knopf("CmdSchnellCue", "F12 = schnell cue", nullptr);
    CmdBlockAnhoeren = Knopf("CmdBlockAnhören", "F4 = Block anhören", nullptr);
    CmdDateiAnfang = Knopf("CmdDateiAnfang", "a = Zum Datei&anfang ", nullptr);
    CmdDateiEnde = Knopf("CmdDateiEnde", "e = zum Dat&eiEnde", nullptr);
    CmdAbbruch = Knopf("CmdAbbruch", "ESC = abbrechen", &F::CmdAbbruchClick);
    CmdWiedergabe = Knopf("CmdWiedergabe", "w = &Wiedergabe ", nullptr);
    CmdPause = Knopf("CmdPause", "p = &Pausenfunktion", nullptr);
    CmdResume = Knopf("CmdResume", "r = Resumefunktion", nullptr);
    CmdOhneBlockvorhoeren = Knopf("CmdOhneBlockvorhören", "F8 = v&orhören", nullptr);
    CmdBlockSpeichern =
        Knopf("CmdBlockSpeichern", "b = &Block Speichern", &F::CmdBlockSpeichernClick);
    CmdBlockEinfuegen = Knopf("CmdBlockEinfügen", "Date&i einfügen", &F::CmdBlockEinfuegenClick);
    CmdBlockNiveau = Knopf("CmdBlockNiveau", "Block&Niveau", &F::CmdBlockNiveauClick);
    CmdBlockaustauschen =
        Knopf("CmdBlockaustauschen", "Block&tausch", &F::CmdBlockaustauschenClick);
    CmdKnack = Knopf("CmdKnack", "Entkna&cken", &F::CmdKnackClick);
    CmdHilfe = Knopf("CmdHilfe", "&Hilfe", &F::CmdHilfeClick);
    CmdZeitsprung = Knopf("CmdZeitsprung", "Zeitspr&ung", &F::CmdZeitsprungClick);
    CmdMarkeSetzen = Knopf("CmdMarkeSetzen", "&Markieren", &F::CmdMarkeSetzenClick);
    CmdZerlegen = Knopf("CmdZerlegen", "&Zerlegen", &F::CmdZerlegenClick);
    CmdGehzuMarke = Knopf("CmdGehzuMarke", "&Gehe zur Marke", &F::CmdGehzuMarkeClick);
    // Every letter of "Lautheit" is another button's key already.
    CmdBlockLautheit = Knopf("CmdBlockLautheit", "k = Bloc&k-Lautheit", &F::CmdBlockLautheitClick);
    // The busy button takes the focus while a track is rewritten, so that the screen reader
    // says it; hidden otherwise.
    CmdMoment = Knopf("CmdMoment", "Moment bitte.", nullptr);
    BusyknopfSetzen(CmdMoment);
    // The editor opens unpaused, so only the pause button is offered; PausiertZeigen swaps the two
    // buttons from here on.
    CmdResume->hide();
    ThemenSetzen(Hilfefenster::Form2);
    // Keeps the cancel button from becoming the dialog's default when it has the focus, so Enter
    // on it does not end the editor.
    CmdAbbruch->setAutoDefault(false);

    // The keys and buttons that run a function of the editor directly.
    auto verbinden = [this](QPushButton* knopf, void (Editorsteuerung::*funktion)()) {
        // The member-function pointer is called on steuerung_ at click time; these buttons run
        // without the busy guard and without a history step.
        connect(knopf, &QPushButton::clicked, this, [this, funktion] { (steuerung_.*funktion)(); });
    };
    verbinden(CmdBlockAnfang, &Editorsteuerung::BlockanfangSetzen);
    verbinden(CmdBlockAnfangRueck, &Editorsteuerung::BlockanfangZurueck);
    verbinden(CmdBlockAnfangVor, &Editorsteuerung::BlockanfangVor);
    verbinden(CmdBlockEndeRueck, &Editorsteuerung::BlockendeZurueck);
    verbinden(CmdBlockEndeVor, &Editorsteuerung::BlockendeVor);
    verbinden(CmdBlockAnhoeren, &Editorsteuerung::BlockAnhoeren);
    verbinden(CmdOhneBlockvorhoeren, &Editorsteuerung::OhneBlockVorhoeren);
    verbinden(CmdDateiAnfang, &Editorsteuerung::Dateianfang);
    verbinden(CmdDateiEnde, &Editorsteuerung::Dateiende);
    verbinden(CmdWiedergabe, &Editorsteuerung::Wiedergabe);
    verbinden(CmdPause, &Editorsteuerung::Pause);
    verbinden(CmdResume, &Editorsteuerung::Fortsetzen);
    auto springen = [this](QPushButton* knopf, Editorsteuerung::Sprung sprung) {
        connect(knopf, &QPushButton::clicked, this,
                [this, sprung] { steuerung_.Springen(sprung); });
    };
    springen(CmdSchnellReview, Editorsteuerung::Sprung::SchnellZurueck);
    springen(CmdlangsamReview, Editorsteuerung::Sprung::LangsamZurueck);
    springen(CmdLangsamCue, Editorsteuerung::Sprung::LangsamVor);
    springen(CmdSchnellCue, Editorsteuerung::Sprung::SchnellVor);

    // The key map: virtual key -> the button whose operation it runs.
    tasten_ = {
        {TasteRueck, CmdBlockLoeschen},
        {TasteEntf, CmdBlockLoeschen},
        {TasteBuchstabe('L'), CmdBlockLoeschen},
        {TasteBildAuf, CmdSchnellReview},
        {TasteF(9), CmdSchnellReview},
        {TasteBildAb, CmdSchnellCue},
        {TasteF(12), CmdSchnellCue},
        {TasteEnde, CmdDateiEnde},
        {TasteBuchstabe('E'), CmdDateiEnde},
        {TastePos1, CmdDateiAnfang},
        {TasteBuchstabe('A'), CmdDateiAnfang},
        {TasteBuchstabe('B'), CmdBlockSpeichern},
        {TasteBuchstabe('C'), CmdKnack},
        {TasteBuchstabe('G'), CmdGehzuMarke},
        {TasteBuchstabe('I'), CmdBlockEinfuegen},
        {TasteBuchstabe('K'), CmdBlockLautheit},
        {TasteBuchstabe('M'), CmdMarkeSetzen},
        {TasteBuchstabe('N'), CmdBlockNiveau},
        {TasteBuchstabe('S'), CmdStilleRein},
        {TasteBuchstabe('T'), CmdBlockaustauschen},
        {TasteBuchstabe('U'), CmdZeitsprung},
        {TasteBuchstabe('W'), CmdWiedergabe},
        {TasteBuchstabe('Z'), CmdZerlegen},
        {TasteF(1), CmdBlockAnfang},
        {TasteF(2), CmdBlockAnfangRueck},
        {TasteF(3), CmdBlockAnfangVor},
        {TasteF(4), CmdBlockAnhoeren},
        {TasteF(5), CmdBlockEnde},
        {TasteF(6), CmdBlockEndeRueck},
        {TasteF(7), CmdBlockEndeVor},
        {TasteF(8), CmdOhneBlockvorhoeren},
        {TasteF(10), CmdlangsamReview},
        {TasteF(11), CmdLangsamCue},
    };

    LblDateiname = new QLabel(this);
    LblDateiname->setObjectName("LblDateiname");
    LblStatus = new QLabel(this);
    LblStatus->setObjectName("LblStatus");
    // Read-only position field; TimerStatus rewrites it, and StatuszeileAendern gives it the
    // status line as its accessible name.
    TxtStatus = new QLineEdit(QStringLiteral("0:00"), this);
    TxtStatus->setObjectName("TxtStatus");
    TxtStatus->setReadOnly(true);
    LblStatus->setBuddy(TxtStatus);

    // Four columns: button i goes to row i / 4, column i % 4. CmdPause at index 17 sits at row 4,
    // column 1, and the 32nd entry, CmdMoment at index 31, sits at row 7, column 3.
    auto* raster = new QGridLayout;
    const QList<QPushButton*> knoepfe = {CmdBlockAnfang,
                                         CmdBlockEnde,
                                         CmdBlockLoeschen,
                                         CmdStilleRein,
                                         CmdBlockAnfangRueck,
                                         CmdBlockAnfangVor,
                                         CmdBlockEndeRueck,
                                         CmdBlockEndeVor,
                                         CmdSchnellReview,
                                         CmdlangsamReview,
                                         CmdLangsamCue,
                                         CmdSchnellCue,
                                         CmdBlockAnhoeren,
                                         CmdDateiAnfang,
                                         CmdDateiEnde,
                                         CmdAbbruch,
                                         CmdWiedergabe,
                                         CmdPause,
                                         CmdResume,
                                         CmdOhneBlockvorhoeren,
                                         CmdBlockSpeichern,
                                         CmdBlockEinfuegen,
                                         CmdBlockNiveau,
                                         CmdBlockaustauschen,
                                         CmdKnack,
                                         CmdHilfe,
                                         CmdZeitsprung,
                                         CmdMarkeSetzen,
                                         CmdZerlegen,
                                         CmdGehzuMarke,
                                         CmdBlockLautheit,
                                         CmdMoment};
    for (int i = 0; i < knoepfe.size(); ++i) {
        raster->addWidget(knoepfe[i], i / 4, i % 4);
    }
    auto* statuszeile = new QHBoxLayout;
    statuszeile->addWidget(LblStatus);
    statuszeile->addWidget(TxtStatus);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LblDateiname);
    layout->addLayout(statuszeile);
    layout->addLayout(raster);
    // Tab order follows the grid list, and the last button leads on to the position field.
    QWidget* vorher = nullptr;
    for (QWidget* w : knoepfe) {
        if (vorher) {
            setTabOrder(vorher, w);
        }
        vorher = w;
    }
    setTabOrder(vorher, TxtStatus);

    // Every 500 ms while StatusuhrSchalten(true) holds, the field shows the current position text.
    TimerStatus = new QTimer(this);
    TimerStatus->setObjectName("TimerStatus");
    TimerStatus->setInterval(500);
    connect(TimerStatus, &QTimer::timeout, this,
            [this] { TxtStatus->setText(Q(steuerung_.Positionstext())); });
    // Single shot: 900 ms after KurzvorschauStarten, KurzvorschauEnde stops the preview. Starting
    // it again while it runs restarts the 900 ms.
    TimerVh = new QTimer(this);
    TimerVh->setObjectName("TimerVh");
    TimerVh->setInterval(900);
    TimerVh->setSingleShot(true);
    connect(TimerVh, &QTimer::timeout, this, [this] { steuerung_.KurzvorschauEnde(); });
    // The first tick comes after 100 ms, and Timer1Tick then stretches the interval to 15 s.
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &Form2::Timer1Tick);

    // Filters the form and every child that exists at this point, so a key reaches eventFilter
    // whichever button holds the focus. Widgets created later are not filtered.
    installEventFilter(this);
    for (QWidget* kind : findChildren<QWidget*>()) {
        kind->installEventFilter(this);
    }

    // Load: the caption of the main window is empty while the editor is open.
    Timer1->start();
    fenster_.Fenster()->setWindowTitle(QString());
    const auto& sitzung = fenster_.Zustand();
    LblDateiname->setText(Q("aktuelle Datei: " + sitzung.aktuelleDatei));
    // Laden runs last because the hooks it can reach, such as Melden and StatuszeileAendern, use
    // the widgets built above.
    setWindowState(Qt::WindowMaximized);
    s.Laden(sitzung.aktuelleDatei, sitzung.aufnahmeordner, sitzung.einstellungen.sprungweite);
}

Form2::~Form2() = default;

void Form2::Melden(const std::string& text) {
    Meldung(this, Q(text));
}

// Focus moves only when the hidden button held it. Pausing with the focus on CmdPause puts it on
// CmdResume; pausing from F4 leaves the focus on F4.
void Form2::PausiertZeigen(bool pausiert) {
    // Show before hide: the focus never passes through a hidden button.
    QPushButton* zeigen = pausiert ? CmdResume : CmdPause;
    QPushButton* verbergen = pausiert ? CmdPause : CmdResume;
    // Read before hide(), since hiding a focused widget moves the focus elsewhere.
    const bool hatteFokus = verbergen->hasFocus();
    zeigen->show();
    if (hatteFokus) {
        zeigen->setFocus();
    }
    verbergen->hide();
}

void Form2::StatusuhrSchalten(bool an) {
    if (an) {
        TimerStatus->start();
    } else {
        TimerStatus->stop();
    }
}

void Form2::KurzvorschauStarten() {
    TimerVh->start();
}

void Form2::StatuszeileAendern() {
    // The same text becomes the field's accessible name, so the field is announced together with
    // the length and format.
    LblStatus->setText(Q(steuerung_.Statustext()));
    TxtStatus->setAccessibleName(LblStatus->text());
}

// Outside Bearbeiten no guard exists and the work runs right here. Inside, the busy guard runs it,
// and the progress argument the guard passes is ignored.
Ergebnis Form2::Arbeiten(const std::function<Ergebnis()>& arbeit) {
    if (!beschaeftigt_) {
        return arbeit();
    }
    return beschaeftigt_->Ausfuehren([&arbeit](const Fortschritt&) { return arbeit(); });
}

void Form2::Timer1Tick() {
    // Bearbeiten sets this back to 100 ms, so each operation renews the signal soon after it
    // starts.
    Timer1->setInterval(15000);
    const std::string& pfad = fenster_.Zustand().wartesignalPfad;
    // With no wait-signal path configured there is nothing to renew.
    if (pfad.empty()) {
        return;
    }
    Wartesignal(pfad).Erneuern();
}

// True means the key is consumed. False lets Qt handle it, for example Space clicking the focused
// button.
bool Form2::TasteGedrueckt(int taste) {
    if (taste == TasteLeertaste) {
        // Pause when the pause button has the focus, else resume when it is offered. Space on
        // any other button then does what that button does.
        if (CmdPause->isVisible() && CmdPause->hasFocus()) {
            steuerung_.Pause();
            return true;
        }
        if (CmdResume->isVisible()) {
            steuerung_.Fortsetzen();
            return true;
        }
        return false;
    }
    // P is consumed even while paused, when the pause button is hidden, so it never reaches the
    // key map or the focused button.
    if (taste == TasteBuchstabe('P')) {
        if (CmdPause->isVisible()) {
            CmdPause->click();
        }
        return true;
    }
    if (taste == TasteBuchstabe('R')) {
        if (CmdResume->isVisible()) {
            CmdResume->click();
        }
        return true;
    }
    // Minus puts the focus on the read-only position field.
    if (taste == TasteMinus) {
        if (TxtStatus->isVisible()) {
            TxtStatus->setFocus();
        }
        return true;
    }
    // Unmapped keys return false and keep their normal Qt handling.
    auto knopf = tasten_.find(taste);
    if (knopf == tasten_.end()) {
        return false;
    }
    knopf->second->click();
    return true;
}

// ShortcutOverride is filtered as well as KeyPress, so that during busy work no shortcut or
// mnemonic fires. `eigenesFenster` limits everything to widgets whose window is this form;
// separate dialog windows such as the file choice keep their own keys.
bool Form2::eventFilter(QObject* objekt, QEvent* ereignis) {
    if (ereignis->type() == QEvent::KeyPress || ereignis->type() == QEvent::ShortcutOverride) {
        auto* taste = static_cast<QKeyEvent*>(ereignis);
        const bool eigenesFenster =
            objekt == this ||
            (objekt->isWidgetType() && static_cast<QWidget*>(objekt)->window() == this);
        // Both event types are accepted and swallowed, so nothing runs until the guard ends.
        if (eigenesFenster && Beschaeftigt::Aktiv()) {
            // While a track is rewritten no other key runs anything.
            ereignis->accept();
            return true;
        }
        // Exactly Ctrl with Z or Y, no auto-repeat. Holding Ctrl+Z therefore undoes one step per
        // press, not one per repeat.
        if (eigenesFenster && ereignis->type() == QEvent::KeyPress && !taste->isAutoRepeat() &&
            Umschaltmaske(taste->modifiers()) == MaskeStrg &&
            (taste->key() == Qt::Key_Z || taste->key() == Qt::Key_Y)) {
            const bool rueckgaengig = taste->key() == Qt::Key_Z;
            // nullopt: undo and redo ask no history question and open no new step, but they still
            // run under the busy guard.
            Bearbeiten(std::nullopt, [this, rueckgaengig](const Fortschritt&) {
                return steuerung_.VerlaufSchritt(rueckgaengig);
            });
            return true;
        }
        // The keypad flag is masked off, so the numpad minus counts as a plain Minus. Any other
        // modifier, or an auto-repeat, lets the key pass through to the base class.
        if (eigenesFenster && ereignis->type() == QEvent::KeyPress &&
            Umschaltmaske(taste->modifiers() & ~Qt::KeypadModifier) == 0 &&
            !taste->isAutoRepeat()) {
            if (TasteGedrueckt(VirtuelleTaste(taste->key()))) {
                return true;
            }
        }
    }
    return Dialograhmen::eventFilter(objekt, ereignis);
}

// Order: remember the focus, ask the history question, restart Timer1, open the step, run under
// the guard, report the message, then set the focus. A refused question returns before anything
// has changed.
void Form2::Bearbeiten(std::optional<Editorschritt> was,
                       const std::function<Ergebnis(const Fortschritt&)>& operation,
                       QWidget* fokusDanach) {
    // An explicit `fokusDanach` wins; otherwise the focus returns to wherever the key was pressed.
    QWidget* fokus = fokusDanach ? fokusDanach : QApplication::focusWidget();
    // A change whose old state cannot be kept for undo goes ahead only when the user says so.
    std::optional<OhneVerlauf> ohneVerlauf;
    // The question gets the track's folder and its size. Steps without `was` (undo, redo,
    // loudness) skip it.
    if (was && !VerlaufFragen(this, steuerung_.Spur().parent_path(),
                              Dateigroesse(steuerung_.Spur()), ohneVerlauf)) {
        return;
    }
    Timer1->setInterval(100);
    Timer1->start();
    // Every file one key changes is one step of the folder's history, named by what the key
    // did, so that undo says it.
    std::optional<Schritt> schritt;
    if (was) {
        // The step stays open until Bearbeiten returns, so it covers the whole operation and any
        // messages shown while it runs.
        schritt.emplace(steuerung_.Spur().parent_path(), Schrittname(*was, steuerung_.Spur()));
    }
    Beschaeftigt beschaeftigt(fenster_, *this);
    // Set only around the operation, so that Arbeiten runs work under this guard; it is cleared
    // before Beenden so that later calls run directly.
    beschaeftigt_ = &beschaeftigt;
    Ergebnis ergebnis = operation(Fortschritt{});
    beschaeftigt_ = nullptr;
    beschaeftigt.Beenden();
    // An empty message reports nothing.
    if (!ergebnis.meldung.empty()) {
        Melden(ergebnis.meldung);
    }
    // From "Moment bitte..." straight to where the user goes on, before it disappears.
    if (!fokus || fokus == CmdMoment || !fokus->isVisible()) {
        // Covers no focus, the busy button, and a hidden target, such as CmdResume after an
        // operation left the track unpaused. In each case the focus goes to whichever of pause and
        // resume is shown.
        fokus = CmdResume->isVisible() ? CmdResume : CmdPause;
    }
    fokus->setFocus();
}

void Form2::CmdBlockEndeClick() {
    steuerung_.BlockendeSetzen();
}

void Form2::CmdBlockLoeschenClick() {
    // A start of 5000 ms with an end of 5000 ms, or any start past the end, counts as no block;
    // the message comes before any history question.
    if (steuerung_.Blockanfang() >= steuerung_.Blockende()) {
        Melden(KeinBlockZumLoeschen);
        return;
    }
    Bearbeiten(
        Editorschritt::BlockLoeschen,
        [this](const Fortschritt& f) { return steuerung_.BlockLoeschen(f); }, CmdResume);
}

void Form2::CmdBlockSpeichernClick() {
    Bearbeiten(Editorschritt::BlockSpeichern,
               [this](const Fortschritt& f) { return steuerung_.BlockSpeichern(f); });
}

void Form2::CmdBlockaustauschenClick() {
    Bearbeiten(Editorschritt::BlockTauschen,
               [this](const Fortschritt& f) { return steuerung_.BlockTauschen(f); });
}

void Form2::CmdKnackClick() {
    if (steuerung_.Blockanfang() >= steuerung_.Blockende()) {
        Melden(KnackpunktNichtMarkiert);
        return;
    }
    Bearbeiten(Editorschritt::Entknacken,
               [this](const Fortschritt& f) { return steuerung_.Entknacken(f); });
}

// Block level works on the saved block file; when it is missing, the block is saved first as its
// own history step.
void Form2::CmdBlockNiveauClick() {
    if (!DateiVorhanden(steuerung_.Blockdatei())) {
        // Saved without the save's own message; a refusal is said.
        Ergebnis gespeichert;
        Bearbeiten(Editorschritt::BlockSpeichern, [this, &gespeichert](const Fortschritt& f) {
            gespeichert = steuerung_.BlockSpeichern(f);
            // A successful save's message is dropped so that only the level outcome is said; a
            // refusal keeps its message and ends the click below.
            Ergebnis still = gespeichert;
            if (still.status == Status::Fertig) {
                still.meldung.clear();
            }
            return still;
        });
        if (gespeichert.status != Status::Fertig) {
            return;
        }
    }
    const bool geaendert = NiveauFensterZeigen(fenster_, steuerung_.Blockdatei());
    // The main caption is emptied again after the level window, as it is while the editor is open.
    fenster_.Fenster()->setWindowTitle(QString());
    // Called whether or not the level changed.
    steuerung_.BlockniveauGeaendert();
    if (geaendert) {
        Melden("Blockniveau wurde angepast!");
    }
}

void Form2::CmdBlockEinfuegenClick() {
    // A returned Ergebnis means refusal: either no insertion point or a size check failed.
    if (auto abgelehnt = steuerung_.EinfuegenPruefen()) {
        Melden(abgelehnt->meldung);
        return;
    }
    const fs::path spur = steuerung_.Spur();
    const fs::path ordner = fenster_.Zustand().aufnahmeordner;
    // Asks for candidates in the recording folder, passing the track's own name; an empty list
    // ends the click before any dialog opens.
    if (WavDateienZurWahl(ordner, spur.filename().string()).empty()) {
        Melden("Keine Wave-Datei zum Einfügen vorhanden und \nkein Blockzum einfügen markiert!");
        return;
    }
    std::string gewaehlt;
    {
        // The chooser lives in its own block, so it is destroyed before the insertion runs; an
        // empty choice means cancel.
        Dateiwahl wahl(this, wiedergabe_, ordner, spur.filename().string());
        wahl.exec();
        gewaehlt = wahl.GewaehlteDatei();
    }
    if (gewaehlt.empty()) {
        return;
    }
    Bearbeiten(Editorschritt::DateiEinfuegen, [this, gewaehlt](const Fortschritt& f) {
        return steuerung_.DateiEinfuegen(gewaehlt, f);
    });
}

void Form2::CmdStilleReinClick() {
    QString antwort;
    if (!Eingabe(this, QString(),
                 QStringLiteral("Wie viele Sekunden Stille sollen eingefügt werden?"), QString(),
                 antwort)) {
        // A cancelled box still goes on with an empty answer, after the history question;
        // StilleEinfuegen decides what an empty answer does.
        antwort.clear();
    }
    const std::string text = antwort.toStdString();
    Bearbeiten(Editorschritt::StilleEinfuegen,
               [this, text](const Fortschritt& f) { return steuerung_.StilleEinfuegen(text, f); });
}

void Form2::CmdZeitsprungClick() {
    const std::string vorgabe = steuerung_.ZeitsprungVorgabe();
    QString antwort;
    // The default text comes from ZeitsprungVorgabe; Cancel ends the click, and an OK answer is
    // passed on trimmed.
    if (!Eingabe(this, QStringLiteral("Gehe zur Zeitposition"), QString(), Q(vorgabe), antwort)) {
        return;
    }
    steuerung_.Zeitsprung(antwort.trimmed().toStdString());
}

void Form2::CmdMarkeSetzenClick() {
    steuerung_.MarkeSetzen();
}

void Form2::CmdGehzuMarkeClick() {
    auto vorgabe = steuerung_.MarkeVorgabe();
    // nullopt: there is no marker, and the message has already been shown.
    if (!vorgabe) {
        return;
    }
    QString antwort;
    if (!Eingabe(this, QStringLiteral("Gehe zur Marke"), QString(), Q(*vorgabe), antwort)) {
        // As with silence, a cancelled box passes an empty answer on.
        antwort.clear();
    }
    steuerung_.GeheZurMarke(antwort.trimmed().toStdString());
}

void Form2::CmdBlockLautheitClick() {
    if (steuerung_.Blockanfang() >= steuerung_.Blockende()) {
        Melden(KeinBlockMarkiert);
        return;
    }
    // A long block is measured under the busy guard, as the operations run.
    Bearbeiten(std::nullopt, [this](const Fortschritt& f) { return steuerung_.BlockLautheit(f); });
}

void Form2::CmdZerlegenClick() {
    Bearbeiten(Editorschritt::Zerlegen,
               [this](const Fortschritt& f) { return steuerung_.Zerlegen(f); });
}

void Form2::CmdHilfeClick() {
    // The caption is empty while help is shown and is then restored.
    setWindowTitle(QString());
    HilfeZeigen();
    setWindowTitle(QStringLiteral("Bearbeitung"));
}

void Form2::CmdAbbruchClick() {
    reject();
}

void Form2::reject() {
    // Escape, the cancel button and the close box all do nothing while a track is being rewritten.
    if (Beschaeftigt::Aktiv()) {
        return;
    }
    // `geschlossen_` makes the teardown run once: timers stop, the editor closes the track and the
    // main caption returns, even if reject is reached more than once.
    if (!geschlossen_) {
        geschlossen_ = true;
        TimerStatus->stop();
        TimerVh->stop();
        Timer1->stop();
        steuerung_.Schliessen();
        fenster_.Fenster()->setWindowTitle(QString::fromUtf8(Programmtitel));
    }
    Dialograhmen::reject();
}

void Form2::closeEvent(QCloseEvent* ereignis) {
    // The close box ends the editor as Escape does.
    if (Beschaeftigt::Aktiv()) {
        // Ignored, so the window stays open until the busy work ends.
        ereignis->ignore();
        return;
    }
    reject();
    ereignis->accept();
}

// Opens the editor for the main window's current file, refusing an empty selection and the two
// files the editor itself uses.
void CmdBearbeitenClick(Hauptfenster& fenster) {
    auto& sitzung = fenster.Zustand();
    if (sitzung.aktuelleDatei.empty()) {
        Meldung(fenster.Fenster(), QStringLiteral("Sie haben keine Datei zum Bearbeiten markiert!"),
                QStringLiteral("Information"));
        fenster.AufnahmeknopfFokussieren();
        return;
    }
    // Playback in the main window stops before the editor opens a player of its own.
    fenster.WiedergabeStoppen();
    const std::string name = Klein(sitzung.gewaehlterDateiname);
    // A starts-with test on the lowercased name: "Block.WAV" is refused, while "Blockflöte.wav" is
    // not.
    if (name.rfind("block.wav", 0) == 0) {
        Meldung(fenster.Fenster(),
                QStringLiteral("Die Datei Block.wav kann nicht bearbeitet werden,\nweil sie im "
                               "Bearbeitenfenster selbst erzeugt wird.\nBitte die Datei mit dem "
                               "Befehl ALT-U umbenennen"));
        fenster.ListeFokussieren();
        return;
    }
    if (name.rfind("stille.wav", 0) == 0) {
        Meldung(
            fenster.Fenster(),
            QStringLiteral("Stille.wav ist eine Systemdatei und kann nicht bearbeitet werden,"));
        fenster.ListeFokussieren();
        return;
    }
    // The editor may add files listed before the track (block.wav): the track stays selected by
    // its name, not by its place in the list.
    const std::string gewaehlt = sitzung.gewaehlterDateiname;
    {
        // The editor runs modally and is destroyed at the end of this block, before the list is
        // refreshed.
        Form2 editor(fenster, StandardSpieler());
        editor.exec();
    }
    fenster.ListeAktualisieren();
    fenster.NaechsterTrackname();
    fenster.ListeneintragWaehlen(gewaehlt);
    fenster.ListeFokussieren();
}

} // namespace sonabel
