#include "shell/form1.h"

#include "core/verlauf.h"
#include "editor/oeffnen.h"
#include "effects/frmklang.h"
#include "fenster/beschaeftigt.h"
#include "fenster/hilfe.h"
#include "fenster/listenansage.h"
#include "fenster/meldungen.h"
#include "fenster/tasten.h"
#include "fenster/verlaufsfrage.h"
#include "kopf/kopfdaten.h"
#include "lautheit/lautheitfenster.h"
#include "mixer/mixer.h"
#include "mp3/mp3fenster.h"
#include "processing/aktionen.h"
#include "shell/dateiaktionen.h"
#include "shell/dialoge.h"
#include "sitzung/trackliste.h"
#include "wav/wav.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <optional>

namespace sonabel {

namespace fs = std::filesystem;

namespace {

// What a button's GotFocus does besides storing the focus index.
enum class Fokusart { NurMerken, Stoppen, Aufnahme, Nichts };

struct Knopfregel {
    const char* name;
    int tabIndex;
    Fokusart fokus;
};

// Every focusable control with its TabIndex; the order of this table is the tab order.
constexpr Knopfregel kKnopfregeln[] = {
    {"CmdRec", 0, Fokusart::Aufnahme},           {"CmdBearbeiten", 1, Fokusart::NurMerken},
    {"CmdLöschen", 2, Fokusart::Stoppen},        {"CmdUmbenennen", 3, Fokusart::Stoppen},
    {"CmdOptionen", 4, Fokusart::Stoppen},       {"CmdHilfe", 5, Fokusart::NurMerken},
    {"CmdVolumen", 6, Fokusart::NurMerken},      {"CmdWeicherStart", 7, Fokusart::NurMerken},
    {"CmdWeichesEnde", 8, Fokusart::NurMerken},  {"CmdNiveau", 9, Fokusart::NurMerken},
    {"CmdTrackOpti", 10, Fokusart::NurMerken},   {"CmdZusammenfassen", 11, Fokusart::NurMerken},
    {"CmdPSchnitt", 12, Fokusart::NurMerken},    {"CmdKlang", 13, Fokusart::Stoppen},
    {"CmdMP3", 14, Fokusart::NurMerken},         {"CmdNachMp3", 15, Fokusart::NurMerken},
    {"CmdKanalTausch", 16, Fokusart::NurMerken}, {"CmdWiedergabe", 17, Fokusart::NurMerken},
    {"CmdCopy", 18, Fokusart::Stoppen},          {"CmdMixer", 19, Fokusart::NurMerken},
    {"CmdLstSprung", 20, Fokusart::NurMerken},   {"CmdKopfdaten", 21, Fokusart::Nichts},
    {"CmdTimer", 22, Fokusart::Stoppen},         {"CmdBalance", 23, Fokusart::Stoppen},
    {"CmdEnde", 24, Fokusart::Stoppen},          {"CmdLautheit", 35, Fokusart::Stoppen},
    {"CmdAngleichen", 36, Fokusart::Stoppen},    {"LstDateien", 25, Fokusart::Nichts},
    {"CmdRecstop", 27, Fokusart::NurMerken},     {"CmdPause", 29, Fokusart::NurMerken},
    {"CmdFortsetzen", 30, Fokusart::NurMerken},  {"CmdMoment", 31, Fokusart::Nichts},
    {"LblPeek", 32, Fokusart::Nichts},
};

const Knopfregel* RegelVon(const QObject* objekt) {
    if (!objekt) {
        return nullptr;
    }
    QByteArray name = objekt->objectName().toUtf8();
    for (const auto& regel : kKnopfregeln) {
        if (name == regel.name) {
            return &regel;
        }
    }
    return nullptr;
}

} // namespace

form1::form1(QWidget* eltern) : QWidget(eltern) {
    setObjectName("form1");
    setWindowTitle(QString::fromUtf8(Programmtitel));
    wiedergabe_ = new Wiedergabemodell(StandardSpieler(), *this, this);
    KnoepfeAnlegen();

    aufnahme_ = new Aufnahmemodell(sitzung_, *this, this);
    // The level is read by Tab: its name says what the number is.
    LblPeek->setAccessibleName("Pegel");
    LblPeek->setFocusPolicy(Qt::TabFocus);
    KnopfVerbinden(CmdRec, &form1::CmdRecClick);
    KnopfVerbinden(CmdRecstop, &form1::CmdRecstopClick);
    KnopfVerbinden(CmdPause, &form1::CmdPauseClick);
    KnopfVerbinden(CmdFortsetzen, &form1::CmdFortsetzenClick);
    KnopfVerbinden(CmdTimer, &form1::CmdTimerClick);

    installEventFilter(this);
    for (QWidget* kind : findChildren<QWidget*>()) {
        kind->installEventFilter(this);
    }
}

form1::~form1() = default;

QPushButton* form1::Knopf(const char* name, const char* beschriftung) {
    auto* knopf = new QPushButton(QString::fromUtf8(beschriftung), this);
    knopf->setObjectName(QString::fromUtf8(name));
    // Enter on a focused button clicks it only when it is autoDefault.
    knopf->setAutoDefault(true);
    return knopf;
}

namespace {

// The buttons whose Click changes files, with the name of their step in the folder's history:
// every file one click replaces, creates or removes is undone together. `spur`: the step is
// named after the selected track. `fragen`: the click itself changes files, so it is asked
// first whether the old state can be kept for undo; a button that opens a window leaves that to
// the window, which asks when it changes something. `art`: an operation over every track keeps
// each finished track as a step of its own when it is cut off.
struct Schrittname {
    const char* knopf;
    const char* schritt;
    bool spur;
    bool fragen;
    Schrittart art = Schrittart::Ganz;
};
constexpr Schrittname kSchrittnamen[] = {
    {"CmdVolumen", "Maximieren", true, true},
    {"CmdWeicherStart", "Weicher Start", true, true},
    {"CmdWeichesEnde", "Weiches Ende", true, true},
    {"CmdNiveau", "Niveau", true, false},
    {"CmdTrackOpti", "Optimieren", false, true, Schrittart::JeDatei},
    {"CmdZusammenfassen", "Zusammenfassen", false, true},
    {"CmdPSchnitt", "Pausenschnitt", true, true},
    {"CmdKanalTausch", "Kanaltausch", true, true},
    {"CmdBalance", "Balance", true, false},
    {"CmdKopfdaten", "Kopfdaten", true, false},
    {"CmdKlang", "Klangeffekt", true, false},
    {"CmdMixer", "Mischen", false, false},
    {"CmdMP3", "MP3-Fenster", false, false},
    // The Trash keeps a deleted track even where the history cannot: no question.
    {"CmdLöschen", "Löschen", true, false},
    {"CmdCopy", "Kopieren", true, true},
    {"CmdAngleichen", "Lautheit angleichen", false, true, Schrittart::JeDatei},
};
// An MP3 the program makes is no step: it changes no track, and the MP3 window deletes MP3s
// without the history, which would leave a step that undo could no longer take back.

// The room a copy of the old state would take: the selected track, or for an operation over
// the folder its largest track.
std::uintmax_t Kopiergroesse(const Sitzung& sitzung, bool spur) {
    if (spur) {
        return Dateigroesse(sitzung.aktuelleDatei);
    }
    std::uintmax_t groesste = 0;
    for (const auto& name : TracksImOrdner(sitzung.aufnahmeordner)) {
        groesste = std::max(groesste, Dateigroesse(sitzung.aufnahmeordner + name));
    }
    return groesste;
}

} // namespace

void form1::KnopfVerbinden(QPushButton* knopf, std::function<void()> klick) {
    const std::string name = knopf->objectName().toStdString();
    const auto* eintrag = std::find_if(std::begin(kSchrittnamen), std::end(kSchrittnamen),
                                       [&](const Schrittname& s) { return name == s.knopf; });
    const Schrittname* schrittname = eintrag == std::end(kSchrittnamen) ? nullptr : eintrag;
    connect(knopf, &QPushButton::clicked, this, [this, klick = std::move(klick), schrittname] {
        // A click already on its way when an operation began (an access key's press
        // animation) must not start a second one inside it.
        if (Beschaeftigt::Aktiv()) {
            return;
        }
        // Asked only when the click will change something: without a track it says so itself.
        std::optional<OhneVerlauf> ohneVerlauf;
        if (schrittname && schrittname->fragen && !sitzung_.aufnahmeordner.empty() &&
            !(schrittname->spur && sitzung_.aktuelleDatei.empty())) {
            if (!VerlaufFragen(this, sitzung_.aufnahmeordner,
                               Kopiergroesse(sitzung_, schrittname->spur), ohneVerlauf)) {
                RuhefokusSetzen();
                return;
            }
        }
        std::optional<Schritt> schritt;
        if (schrittname && !sitzung_.aufnahmeordner.empty()) {
            schritt.emplace(sitzung_.aufnahmeordner,
                            schrittname->spur && !sitzung_.gewaehlterDateiname.empty()
                                ? std::string(schrittname->schritt) + " von " +
                                      sitzung_.gewaehlterDateiname
                                : std::string(schrittname->schritt),
                            schrittname->art);
        }
        klick();
    });
}

void form1::KnopfVerbinden(QPushButton* knopf, void (form1::*klick)()) {
    KnopfVerbinden(knopf, [this, klick] { (this->*klick)(); });
}

void form1::VerlaufSchritt(bool rueckgaengig) {
    if (sitzung_.aufnahmeordner.empty() || Beschaeftigt::Aktiv()) {
        return;
    }
    WiedergabeStoppen();
    // An operation like any other: it waits for the tracks' locks and copies kept versions
    // back, so it runs on the worker while "Moment bitte..." holds the focus.
    Beschaeftigt beschaeftigt(*this);
    const Verlaufsantwort antwort = beschaeftigt.Ausfuehren(
        [rueckgaengig, ordner = sitzung_.aufnahmeordner](const Fortschritt&) {
            return rueckgaengig ? Rueckgaengig(ordner) : Wiederholen(ordner);
        });
    beschaeftigt.Beenden();
    // Done or refused, the user hears what happened, under the name of what was asked.
    Meldung(this, Q(antwort.meldung), rueckgaengig ? "Rückgängig" : "Wiederholen");
    sitzung_.tastenSchlucken = true;
    ListeAktualisieren();
    NaechsterTrackname();
    if (!antwort.datei.empty()) {
        ListeneintragWaehlen(antwort.datei);
    }
    ListeFokussieren();
}

void form1::KnoepfeAnlegen() {
    CmdRec = Knopf("CmdRec", "&Aufnehmen");
    CmdBalance = Knopf("CmdBalance", "Balanc&e");
    CmdBearbeiten = Knopf("CmdBearbeiten", "&Bearbeiten");
    CmdKopfdaten = Knopf("CmdKopfdaten", "Kop&fdaten");
    CmdLoeschen = Knopf("CmdLöschen", "&Löschen");
    CmdUmbenennen = Knopf("CmdUmbenennen", "&Umbenennen");
    CmdOptionen = Knopf("CmdOptionen", "&Optionen");
    CmdHilfe = Knopf("CmdHilfe", "&Hilfe");
    CmdVolumen = Knopf("CmdVolumen", "&Volumen");
    CmdWeicherStart = Knopf("CmdWeicherStart", "Weicher &Start");
    CmdWeichesEnde = Knopf("CmdWeichesEnde", "Weiches En&de");
    CmdNiveau = Knopf("CmdNiveau", "&Niveau");
    CmdTrackOpti = Knopf("CmdTrackOpti", "&Tracks optimieren");
    CmdZusammenfassen = Knopf("CmdZusammenfassen", "&Zusammenfassen");
    CmdPSchnitt = Knopf("CmdPSchnitt", "&PausenSchnitt");
    CmdKlang = Knopf("CmdKlang", "Kl&änge");
    CmdMP3 = Knopf("CmdMP3", "MP&3 Fenster");
    CmdNachMp3 = Knopf("CmdNachMp3", "&Konvert nach Mp3");
    CmdKanalTausch = Knopf("CmdKanalTausch", "&2 Kanäle umkehren");
    CmdWiedergabe = Knopf("CmdWiedergabe", "&Wiedergabe");
    CmdCopy = Knopf("CmdCopy", "&Copy");
    CmdMixer = Knopf("CmdMixer", "&Mixer");
    CmdLstSprung = Knopf("CmdLstSprung", "&1 = Liste ");
    CmdTimer = Knopf("CmdTimer", "Aufnahmet&imer");
    CmdEnde = Knopf("CmdEnde", "&X Programmende");
    knoepfe25_ = {CmdRec,         CmdBalance,  CmdBearbeiten, CmdKopfdaten,      CmdLoeschen,
                  CmdUmbenennen,  CmdOptionen, CmdHilfe,      CmdVolumen,        CmdWeicherStart,
                  CmdWeichesEnde, CmdNiveau,   CmdTrackOpti,  CmdZusammenfassen, CmdPSchnitt,
                  CmdKlang,       CmdMP3,      CmdNachMp3,    CmdKanalTausch,    CmdWiedergabe,
                  CmdCopy,        CmdMixer,    CmdLstSprung,  CmdTimer,          CmdEnde};
    // Loudness: every letter of "Lautheit" is another button's access key already.
    CmdLautheit = Knopf("CmdLautheit", "&4 Lautheit");
    CmdAngleichen = Knopf("CmdAngleichen", "Lautheit an&gleichen");
    knoepfe25_ << CmdLautheit << CmdAngleichen;

    CmdPause = Knopf("CmdPause", "&Pause");
    CmdFortsetzen = Knopf("CmdFortsetzen", "&Fortsetzen");
    CmdRecstop = Knopf("CmdRecstop", "&Stop");
    CmdMoment = Knopf("CmdMoment", "Moment bitte...");
    for (QPushButton* knopf : {CmdPause, CmdFortsetzen, CmdRecstop, CmdMoment}) {
        knopf->hide();
    }

    LstDateien = new QListWidget(this);
    LstDateien->setObjectName("LstDateien");
    LstDateien->setAccessibleName("Aufnahmen");
    LstDateien->setSelectionMode(QAbstractItemView::SingleSelection);
    Label1 = new QLabel("0Mb 0:00", this);
    Label1->setObjectName("Label1");
    LblDateiname = new QLabel(this);
    LblDateiname->setObjectName("LblDateiname");
    LblPeek = new QLabel("xx", this);
    LblPeek->setObjectName("LblPeek");
    LblPeek->hide();
    LblLaufband = new QLabel("Label2", this);
    LblLaufband->setObjectName("LblLaufband");
    LblLaufband->hide();

    auto* raster = new QGridLayout(this);
    constexpr int spalten = 5;
    for (int i = 0; i < knoepfe25_.size(); ++i) {
        raster->addWidget(knoepfe25_[i], i / spalten, i % spalten);
    }
    int zeile = (static_cast<int>(knoepfe25_.size()) + spalten - 1) / spalten;
    raster->addWidget(CmdRecstop, zeile, 0);
    raster->addWidget(CmdPause, zeile, 1);
    raster->addWidget(CmdFortsetzen, zeile, 2);
    raster->addWidget(CmdMoment, zeile, 3);
    raster->addWidget(LstDateien, 0, spalten, zeile + 1, 1);
    raster->addWidget(LblDateiname, zeile + 1, 0, 1, 2);
    raster->addWidget(Label1, zeile + 1, 2, 1, 2);
    raster->addWidget(LblPeek, zeile + 1, 4);
    raster->addWidget(LblLaufband, zeile + 1, spalten);
    raster->setColumnStretch(spalten, 2);
    TabfolgeSetzen();

    KnopfVerbinden(CmdWiedergabe, &form1::CmdWiedergabeClick);
    KnopfVerbinden(CmdCopy, &form1::CmdCopyClick);
    KnopfVerbinden(CmdUmbenennen, &form1::CmdUmbenennenClick);
    KnopfVerbinden(CmdLoeschen, &form1::CmdLoeschenClick);
    KnopfVerbinden(CmdLstSprung, &form1::CmdLstSprungClick);
    KnopfVerbinden(CmdHilfe, &form1::CmdHilfeClick);
    KnopfVerbinden(CmdEnde, &form1::CmdEndeClick);
    const std::pair<QPushButton*, void (*)(Hauptfenster&)> verarbeitung[] = {
        {CmdVolumen, CmdVolumenClick},
        {CmdTrackOpti, CmdTrackOptiClick},
        {CmdWeicherStart, CmdWeicherStartClick},
        {CmdWeichesEnde, CmdWeichesEndeClick},
        {CmdNiveau, CmdNiveauClick},
        {CmdZusammenfassen, CmdZusammenfassenClick},
        {CmdPSchnitt, CmdPSchnittClick},
        {CmdKanalTausch, CmdKanalTauschClick},
        {CmdBalance, CmdBalanceClick},
        {CmdOptionen, CmdOptionenClick},
        {CmdBearbeiten, CmdBearbeitenClick},
        {CmdNachMp3, NachMp3Konvertieren},
        {CmdMP3, CmdMP3Click},
        {CmdKopfdaten, CmdKopfdatenClick},
        {CmdKlang, CmdKlangClick},
        {CmdMixer, CmdMixerClick},
        {CmdLautheit, CmdLautheitClick},
        {CmdAngleichen, CmdAngleichenClick},
    };
    for (auto [knopf, klick] : verarbeitung) {
        KnopfVerbinden(knopf, [this, klick = klick] { klick(*this); });
    }
    connect(LstDateien, &QListWidget::itemSelectionChanged, this, [this] {
        if (!listeWirdGebaut_) {
            LstDateienClick();
        }
    });
}

void form1::TabfolgeSetzen() {
    QWidget* vorher = nullptr;
    for (const auto& regel : kKnopfregeln) {
        auto* widget = findChild<QWidget*>(QString::fromUtf8(regel.name));
        if (vorher && widget) {
            setTabOrder(vorher, widget);
        }
        vorher = widget;
    }
}

int form1::TabIndex(const QWidget* widget) const {
    const Knopfregel* regel = RegelVon(widget);
    return regel ? regel->tabIndex : -1;
}

QWidget* form1::ControlMitTabIndex(int index) const {
    for (const auto& regel : kKnopfregeln) {
        if (regel.tabIndex == index) {
            return findChild<QWidget*>(QString::fromUtf8(regel.name));
        }
    }
    return nullptr;
}

bool form1::Starten(const Startvorgaben& vorgaben) {
    for (const auto& meldung : sonabel::Starten(sitzung_, vorgaben)) {
        Meldung(this, Q(meldung.text), Q(meldung.titel));
        if (meldung.ende) {
            std::error_code fehler;
            if (!sitzung_.wartesignalPfad.empty()) {
                fs::remove(sitzung_.wartesignalPfad, fehler);
            }
            return false;
        }
    }
    wartesignal_.PfadSetzen(sitzung_.wartesignalPfad);
    if (sitzung_.einstellungen.startinfo != 0) {
        StartinfoZeigen(*this);
    }
    Label1->setText("0Mb 0:00");
    ListeAktualisieren();
    NaechsterTrackname();
    // The first control to get the focus; its GotFocus opens a file named on the command line.
    CmdRec->setFocus();
    return true;
}

// ---- Helpers the other windows use -------------------------------------------------------

void form1::KnoepfeVerbergen() {
    // A focus on one of them would run through every button as each is hidden, and the screen
    // reader would drop what follows; it goes once to where it stays.
    if (knoepfe25_.contains(QApplication::focusWidget())) {
        if (LstDateien->count() > 0) {
            ListeFokussieren();
        } else {
            QApplication::focusWidget()->clearFocus();
        }
    }
    for (QPushButton* knopf : knoepfe25_) {
        knopf->hide();
    }
}

void form1::KnoepfeZeigen() {
    for (QPushButton* knopf : knoepfe25_) {
        knopf->show();
    }
}

void form1::BusyanzeigeZeigen() {
    CmdMoment->show();
    CmdMoment->setFocus();
}

void form1::ListeVerbergen() {
    LstDateien->hide();
}

void form1::ListeZeigen() {
    LstDateien->show();
}

void form1::BusyanzeigeVerbergen() {
    if (CmdMoment->hasFocus()) {
        RuhefokusSetzen();
    }
    CmdMoment->hide();
}

void form1::RuhefokusSetzen() {
    // Where the focus rests after work: the track list, or "Aufnehmen" when there are no tracks.
    if (LstDateien->count() > 0) {
        ListeFokussieren();
    } else {
        CmdRec->show();
        CmdRec->setFocus();
    }
}

void form1::Protokoll(const std::string& befehl) {
    if (medienProtokoll) {
        medienProtokoll(befehl);
    }
}

void form1::WiedergabeStoppen() {
    wiedergabe_->Stoppen();
    if (!sitzung_.aktuelleDatei.empty()) {
        // The track may also be playing through a player of its own, named by its path.
        wiedergabe_->DateiSchliessen(sitzung_.aktuelleDatei);
    }
}

void form1::WartesignalStarten() {
    if (!wartesignal_.Pfad().empty()) {
        wartesignal_.Starten();
    }
}

void form1::WartesignalStoppen() {
    if (!wartesignal_.Pfad().empty()) {
        wartesignal_.Stoppen();
    }
}

void form1::WartesignalErneuern() {
    if (!wartesignal_.Pfad().empty()) {
        wartesignal_.Erneuern();
    }
}

void form1::LaufbandZeigen(const QString& text) {
    LblLaufband->setText(text);
    LblLaufband->setVisible(!text.isEmpty());
}

QStringList form1::ListenEintraege() const {
    QStringList texte;
    for (int i = 0; i < LstDateien->count(); ++i) {
        texte << LstDateien->item(i)->text();
    }
    return texte;
}

void form1::AufnahmeknopfFokussieren() {
    CmdRec->setFocus();
}

void form1::ListeFokussieren() {
    if (LstDateien->count() == 0) {
        CmdRec->show();
        CmdRec->setFocus();
        return;
    }
    LstDateien->show();
    if (LstDateien->hasFocus()) {
        // No focus event follows; select the remembered entry all the same.
        LstDateienGotFocus();
        ListeneintragAnsagen();
    } else if (!isActiveWindow()) {
        // Right after a dialog: the focus comes back with the window, and that is no GotFocus;
        // the remembered entry is selected now, so that the list says it then.
        LstDateienGotFocus();
        LstDateien->setFocus();
    } else {
        LstDateien->setFocus();
    }
}

void form1::ListeneintragWaehlen(const std::string& dateiname) {
    for (int i = 0; i < LstDateien->count(); ++i) {
        if (DateinameAusEintrag(LstDateien->item(i)->text().toStdString()) == dateiname) {
            sitzung_.gemerkterListenindex = i;
            EintragWaehlen(i);
            return;
        }
    }
}

// ---- Track list ---------------------------------------------------------------------------

void form1::ListeAktualisieren() {
    Trackliste liste = TracklisteLesen(sitzung_.aufnahmeordner);
    listeWirdGebaut_ = true;
    LstDateien->clear();
    for (const auto& eintrag : liste.eintraege) {
        LstDateien->addItem(Q(eintrag));
    }
    // The rebuilt list shows the remembered entry selected again (without choosing it anew),
    // so that the focus coming back to the list from another window announces that entry.
    if (!sitzung_.aktuelleDatei.empty() && sitzung_.gemerkterListenindex >= 0 &&
        LstDateien->count() > 0) {
        LstDateien->setCurrentRow(std::min(sitzung_.gemerkterListenindex, LstDateien->count() - 1));
    }
    listeWirdGebaut_ = false;
    sitzung_.gesamtSekunden = 0;
    if (liste.eintraege.empty()) {
        sitzung_.aktuelleDatei.clear();
        LstDateien->hide();
        return;
    }
    // A list that has entries again must be reachable by Tab.
    LstDateien->show();
    Datenmenge menge = GesamtMenge(liste.gesamtBytes);
    sitzung_.gesamtSekunden = liste.gesamtSekunden;
    sitzung_.gesamtMengeText = menge.zahl;
    sitzung_.gesamtEinheit = menge.einheit;
    Label1->setText(Q(GesamtText(menge, liste.gesamtSekunden + sitzung_.laufendeSekunden)));
}

void form1::NaechsterTrackname() {
    if (auto name = FreierTrackname(sitzung_.aufnahmeordner)) {
        sitzung_.naechsterTrackname = *name;
        sitzung_.naechsterTrackpfad = sitzung_.aufnahmeordner + *name;
        LblDateiname->setText(Q(*name));
    } else {
        // No name left: the recording must not overwrite Track999.wav.
        sitzung_.naechsterTrackname.clear();
        sitzung_.naechsterTrackpfad.clear();
        LblDateiname->setText(QString::fromUtf8(KeinFreierTrackname));
    }
}

void form1::LstDateienClick() {
    auto auswahl = LstDateien->selectedItems();
    if (auswahl.isEmpty()) {
        sitzung_.gemerkterListenindex = -1;
        sitzung_.gewaehlterDateiname.clear();
        sitzung_.aktuelleDatei.clear();
        return;
    }
    sitzung_.gemerkterListenindex = LstDateien->row(auswahl.first());
    sitzung_.gewaehlterDateiname =
        DateinameAusEintrag(auswahl.first()->text().toStdString()).value_or(std::string());
    sitzung_.aktuelleDatei = sitzung_.aufnahmeordner + sitzung_.gewaehlterDateiname;
}

void form1::EintragWaehlen(int index) {
    if (index < 0 || index >= LstDateien->count()) {
        LstDateien->clearSelection();
        LstDateien->setCurrentItem(nullptr);
    } else {
        LstDateien->setCurrentRow(index);
    }
    LstDateienClick();
}

void form1::AuswahlPruefen() {
    const int letzter = LstDateien->count() - 1;
    if (letzter < 0) {
        return;
    }
    sitzung_.gemerkterListenindex = std::clamp(sitzung_.gemerkterListenindex, 0, letzter);
    auto auswahl = LstDateien->selectedItems();
    if (auswahl.isEmpty() || LstDateien->row(auswahl.first()) != sitzung_.gemerkterListenindex) {
        EintragWaehlen(sitzung_.gemerkterListenindex);
    }
}

void form1::LstDateienGotFocus() {
    LstDateien->show();
    int letzter = LstDateien->count() - 1;
    if (sitzung_.gemerkterListenindex > letzter) {
        sitzung_.gemerkterListenindex = letzter;
    }
    // A list with entries always has one selected: the user hears it and acts on it.
    if (sitzung_.gemerkterListenindex < 0) {
        sitzung_.gemerkterListenindex = 0;
    }
    EintragWaehlen(sitzung_.gemerkterListenindex);
    if (!sitzung_.kommandozeilendatei.empty()) {
        sitzung_.kommandozeilendatei.clear();
        CmdWiedergabeClick();
    }
}

void form1::ListeneintragAnsagen() {
    sonabel::ListeneintragAnsagen(LstDateien);
}

// ---- Playback -----------------------------------------------------------------------------

void form1::CmdWiedergabeClick() {
    WiedergabeStoppen();
    if (wiedergabe_->UeberspringenVerbrauchen()) {
        return;
    }
    if (sitzung_.aktuelleDatei.empty()) {
        Meldung(this, "Sie haben noch keine Datei zum Abspielen gewählt!");
        return;
    }
    sitzung_.gemerkterListenindex = LstDateien->currentRow();
    wiedergabe_->Abspielen(sitzung_.aktuelleDatei);
    LstDateien->setFocus();
}

void form1::Umschalten() {
    if (wiedergabe_->Ueberspringen()) {
        return;
    }
    if (!wiedergabe_->Umschalten()) {
        CmdWiedergabeClick();
    }
}

void form1::Springen(std::int32_t millisekunden) {
    wiedergabe_->Springen(millisekunden);
}

// ---- Copy, rename, delete -----------------------------------------------------------------

void form1::CmdCopyClick() {
    if (sitzung_.aktuelleDatei.empty()) {
        Meldung(this, "Sie haben keine Datei zum Kopieren gewählt!");
        return;
    }
    WiedergabeStoppen();
    sitzung_.tastenSchlucken = true;
    QString antwort;
    if (!Eingabe(this, "Datei wohin kopieren?", "", Q(sitzung_.aufnahmeordner), antwort) ||
        antwort.isEmpty()) {
        return;
    }
    Beschaeftigt beschaeftigt(*this);
    std::string ziel =
        KopierzielAufloesen(antwort.toStdString(), sitzung_.aufnahmeordner, sitzung_.aktuelleDatei);
    const bool kopiert =
        beschaeftigt.Ausfuehren([&, quelle = sitzung_.aktuelleDatei](const Fortschritt&) {
            return DateiKopieren(quelle, ziel);
        });
    beschaeftigt.Beenden();
    if (!kopiert) {
        Meldung(this, "Allgemeiner Kopierfehler!");
    }
    const std::string gewaehlt = sitzung_.gewaehlterDateiname;
    ListeAktualisieren();
    NaechsterTrackname();
    // A copy in the track folder is selected, so that the list names it; else the original
    // stays selected.
    ListeneintragWaehlen(gewaehlt);
    if (kopiert &&
        fs::path(ziel).parent_path() == fs::path(sitzung_.aufnahmeordner).parent_path()) {
        ListeneintragWaehlen(fs::path(ziel).filename().string());
    }
    ListeFokussieren();
}

void form1::CmdUmbenennenClick() {
    if (sitzung_.aktuelleDatei.empty()) {
        Meldung(this, "Sie haben keine Datei zum umbenennen gewählt!");
        return;
    }
    WiedergabeStoppen();
    QString antwort;
    if (!Eingabe(this, "Umbenennen", "Bitte neuen Dateinamen eingeben",
                 Q(sitzung_.gewaehlterDateiname), antwort)) {
        // Cancel changes nothing.
        ListeFokussieren();
        return;
    }
    std::string neuerName = antwort.trimmed().toStdString();
    Umbenennung ergebnis =
        neuerName.empty()
            ? Umbenennung::Fehler
            : UmbenennenOhneErsetzen(sitzung_.aufnahmeordner + sitzung_.gewaehlterDateiname,
                                     sitzung_.aufnahmeordner + neuerName);
    if (ergebnis == Umbenennung::ZielVorhanden) {
        ListeFokussieren();
        return;
    }
    if (ergebnis == Umbenennung::Fehler) {
        Meldung(this, "Die Datei kann nicht umbenannt werden.", "Information");
    }
    sitzung_.tastenSchlucken = true;
    ListeAktualisieren();
    NaechsterTrackname();
    if (ergebnis == Umbenennung::Erledigt) {
        // The renamed file is selected under its new name, so the list says it.
        ListeneintragWaehlen(fs::path(neuerName).filename().string());
    } else {
        ListeneintragWaehlen(sitzung_.gewaehlterDateiname);
    }
    ListeFokussieren();
}

void form1::CmdLoeschenClick() {
    wiedergabe_->UeberspringenSetzen();
    sitzung_.uhrSekunden = sitzung_.uhrMinuten = sitzung_.laufendeSekunden = 0;
    Label1->setText("0Mb 0:00");
    if (sitzung_.aktuelleDatei.empty()) {
        Meldung(this, "Sie haben keine Datei zum Löschen gewählt!");
        return;
    }
    KnoepfeVerbergen();
    WiedergabeStoppen();
    bool ja = Frage(this, Q("Soll " + sitzung_.gewaehlterDateiname + " gelöscht werden?"),
                    "Sicherheitsabfrage");
    KnoepfeZeigen();
    if (ja) {
        sitzung_.aktuelleDatei = sitzung_.aufnahmeordner + sitzung_.gewaehlterDateiname;
        // Into the desktop's Trash, and a step of the history: undo brings it back.
        if (!InDenPapierkorb(sitzung_.aktuelleDatei)) {
            // The track stays where it is, and so does the list.
            Meldung(this, Q(PapierkorbFehlerMeldung(sitzung_.gewaehlterDateiname)));
            ListeFokussieren();
            return;
        }
        ListeAktualisieren();
        if (LstDateien->count() == 0) {
            sitzung_.naechsterTrackname = "Track001.wav";
            sitzung_.naechsterTrackpfad = sitzung_.aufnahmeordner + "Track001.wav";
            LblDateiname->setText("Track001.wav");
            CmdRec->setFocus();
            return;
        }
        NaechsterTrackname();
        LstDateien->setFocus();
        // A Space press makes the list announce its selection again.
        QCoreApplication::postEvent(
            LstDateien, new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " "));
    }
    // One up, but never off the list: the first entry stays selected.
    sitzung_.gemerkterListenindex = std::max(sitzung_.gemerkterListenindex - 1, 0);
    EintragWaehlen(sitzung_.gemerkterListenindex);
    ListeFokussieren();
    sitzung_.uhrSekunden = 0;
}

void form1::KopfListeZeigen() {
    auto liste = KopfListe(sitzung_.aktuelleDatei);
    if (!liste) {
        Meldung(this, "Die Kopfdaten der Datei können nicht gelesen werden.");
        return;
    }
    Meldung(this, Q(*liste).replace("\r\n", "\n"));
}

// ---- Buttons ------------------------------------------------------------------------------

void form1::CmdLstSprungClick() {
    if (LstDateien->count() > 0) {
        LstDateien->show();
        LstDateien->setFocus();
    } else {
        Meldung(this, "Es sind noch keine WAVE-Audiodateien vorhanden!");
    }
}

void form1::CmdHilfeClick() {
    if (auto thema = Form1Hilfethema(fokusindex_)) {
        sitzung_.hilfethema = *thema;
        // The access key moved the focus to the help button; the control asked about gets it
        // back.
        if (QWidget* control = ControlMitTabIndex(fokusindex_)) {
            control->setFocus();
        }
    }
    HilfeZeigen(*this);
}

void form1::CmdEndeClick() {
    WiedergabeStoppen();
    close();
}

void form1::CmdRecClick() {
    aufnahme_->Starten();
}

void form1::CmdRecstopClick() {
    aufnahme_->Stoppen();
}

void form1::CmdPauseClick() {
    aufnahme_->Pausieren();
}

void form1::CmdFortsetzenClick() {
    aufnahme_->Fortsetzen();
}

void form1::CmdTimerClick() {
    for (;;) {
        QString antwort;
        if (!Eingabe(this, TimerTitel, TimerFrage, "", antwort) || antwort.trimmed().isEmpty()) {
            // Nothing set: the focus goes where it stays, not back to a button to hide later.
            ListeFokussieren();
            return;
        }
        if (auto zeiten = TimerAntwortPruefen(antwort.trimmed().toStdString())) {
            aufnahme_->TimerSetzen(*zeiten);
            // The user hears that the timer is set and when it acts.
            Meldung(this, Q(TimerBestaetigung(*zeiten)), TimerTitel);
            return;
        }
        Meldung(this, Q(TimerHinweis()).replace("\r\n", "\n"));
    }
}

// ---- What the recording shows ------------------------------------------------------------

void form1::AufnahmeVorbereiten() {
    WiedergabeStoppen();
    NaechsterTrackname();
}

void form1::ZustandGeaendert(Aufnahmezustand zustand) {
    // Each change shows the new controls and moves the focus before anything is hidden, so
    // that the focus moves once and never through a button on its way out.
    switch (zustand) {
    case Aufnahmezustand::Nimmt:
        LblPeek->show();
        CmdPause->show();
        CmdRecstop->show();
        CmdRecstop->setFocus();
        CmdFortsetzen->hide();
        ListeVerbergen();
        KnoepfeVerbergen();
        break;
    case Aufnahmezustand::Pausiert:
        CmdFortsetzen->show();
        CmdFortsetzen->setFocus();
        CmdPause->hide();
        CmdRecstop->hide();
        CmdRec->hide();
        break;
    case Aufnahmezustand::Ruht:
        KnoepfeZeigen();
        ListeZeigen();
        break;
    }
}

void form1::AufnahmeBeendet(const std::string& pfad) {
    ListeAktualisieren();
    NaechsterTrackname();
    // The new track is selected and the list says its name; the recording controls go only
    // once the focus has left them.
    ListeneintragWaehlen(fs::path(pfad).filename().string());
    ListeFokussieren();
    for (QWidget* w :
         std::initializer_list<QWidget*>{LblPeek, CmdFortsetzen, CmdPause, CmdRecstop}) {
        w->hide();
    }
}

void form1::PegelGeaendert(const std::string& text) {
    // The screen reader reads the label's name, so the name carries the reading too:
    // "Pegel 57 %".
    QString anzeige = Q(text);
    LblPeek->setText(anzeige);
    LblPeek->setAccessibleName(
        anzeige.startsWith(QStringLiteral("Pegel")) ? anzeige : QStringLiteral("Pegel ") + anzeige);
}

void form1::UhrGeaendert(const std::string& uhr, const std::string& gesamt) {
    LblDateiname->setText(Q(uhr));
    Label1->setText(Q(gesamt));
}

void form1::Melden(const std::string& text, const std::string& titel) {
    Meldung(this, Q(text), Q(titel));
}

void form1::closeEvent(QCloseEvent* ereignis) {
    // A take still running is saved onto its track; nothing recorded is lost by closing.
    aufnahme_->Beenden();
    wiedergabe_->Schliessen();
    std::error_code fehler;
    if (!sitzung_.wartesignalPfad.empty()) {
        fs::remove(sitzung_.wartesignalPfad, fehler);
    }
    if (!sitzung_.einstellungen.aufnahmeordner.empty()) {
        fs::remove(sitzung_.einstellungen.aufnahmeordner + "sonabel.tmp", fehler);
    }
    ereignis->accept();
}

void form1::KommandozeileBehandeln() {
    const std::string& datei = sitzung_.kommandozeilendatei;
    QString klein = Q(datei).toLower();
    if (klein.endsWith(".wav")) {
        QString name = Q(datei.substr(datei.rfind('/') + 1)).toLower();
        for (int i = 0; i < LstDateien->count(); ++i) {
            if (LstDateien->item(i)->text().left(name.size()).toLower() == name) {
                sitzung_.gemerkterListenindex = i;
                break;
            }
        }
        ListeFokussieren();
    } else if (klein.endsWith(".mp3")) {
        CmdMP3->click();
    }
}

// ---- Keys and focus -----------------------------------------------------------------------

void form1::FokusindexMerken(QWidget* widget) {
    int index = TabIndex(widget);
    // The help button reached by its access key keeps the index of the control whose help the
    // user asks for.
    if (index >= 0 && !(widget == CmdHilfe && hilfeUeberZugriffstaste_)) {
        fokusindex_ = index;
    }
}

void form1::FokusErhalten(QWidget* widget, Qt::FocusReason grund) {
    if (widget == LstDateien) {
        // After Qt's own announcement of the list.
        QMetaObject::invokeMethod(this, &form1::ListeneintragAnsagen, Qt::QueuedConnection);
    }
    // Returning from another window or a popup is no GotFocus, except the very first focus.
    bool erster = std::exchange(ersterFokus_, false);
    if (!erster && (grund == Qt::ActiveWindowFocusReason || grund == Qt::PopupFocusReason)) {
        if (widget == LstDateien) {
            // No GotFocus, but the entry the list says must exist and be the selected file.
            AuswahlPruefen();
        }
        return;
    }
    hilfeUeberZugriffstaste_ = widget == CmdHilfe && grund == Qt::ShortcutFocusReason;
    if (widget == LstDateien) {
        LstDateienGotFocus();
        return;
    }
    const Knopfregel* regel = RegelVon(widget);
    if (!regel || regel->fokus == Fokusart::Nichts) {
        return;
    }
    if (regel->fokus == Fokusart::Aufnahme && !sitzung_.kommandozeilendatei.empty()) {
        // The list takes the focus and plays the file: this focus must not stop it again.
        KommandozeileBehandeln();
        return;
    }
    FokusindexMerken(widget);
    if (regel->fokus != Fokusart::NurMerken) {
        WiedergabeStoppen();
    }
}

void form1::TasteLosgelassen(int taste, int maske) {
    FokusindexMerken(QApplication::focusWidget());
    bool alt = (maske & MaskeAlt) != 0;
    // Alt+E: the access key of "Balanc&e" clicks CmdBalance already.
    if (taste == 'E' && alt) {
        return;
    }
    // With Alt the letters are access keys, which click their buttons themselves.
    // The recording's state, not its buttons' visibility, decides what P, S and F do.
    const auto aufnahme = aufnahme_->Zustand();
    if (aufnahme == Aufnahmezustand::Nimmt && !alt) {
        if (taste == 'P') {
            CmdPause->click();
            return;
        }
        if (taste == 'S') {
            CmdRecstop->click();
            return;
        }
    }
    if (aufnahme == Aufnahmezustand::Pausiert && !alt && taste == 'F') {
        CmdFortsetzen->click();
        return;
    }
    if (!LstDateien->hasFocus()) {
        return;
    }
    if (std::exchange(sitzung_.tastenSchlucken, false)) {
        return;
    }
    if (taste == TasteEnter) {
        CmdWiedergabeClick();
    }
    if (taste == TasteF4 && maske == MaskeShift) {
        KopfListeZeigen();
        return;
    }
    if (taste == TasteF9 && maske == 0) {
        Springen(-20000);
    } else if (taste == TasteF12 && maske == 0) {
        Springen(15000);
    } else if (taste == TasteEntf) {
        CmdLoeschenClick();
    } else if (taste == TasteLeertaste) {
        Umschalten();
    }
}

bool form1::eventFilter(QObject* objekt, QEvent* ereignis) {
    auto* widget = qobject_cast<QWidget*>(objekt);
    if (!widget || widget->window() != this) {
        return false;
    }
    switch (ereignis->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // A key a control ignores travels on to its parents; act on it once, where it arrived.
        QWidget* fokus = QApplication::focusWidget();
        if (widget != (fokus && fokus->window() == this ? fokus : this)) {
            return false;
        }
        auto* taste = static_cast<QKeyEvent*>(ereignis);
        if (ereignis->type() == QEvent::KeyPress) {
            gedrueckt_.insert(taste->key());
            // Escape clicks the cancel button CmdEnde.
            if (taste->key() == Qt::Key_Escape && CmdEnde->isVisible()) {
                CmdEnde->click();
                return true;
            }
            // Undo and redo act on the press: many hands let go of Ctrl before the letter, and
            // the letter's release then comes without it.
            if ((taste->key() == Qt::Key_Z || taste->key() == Qt::Key_Y) &&
                Umschaltmaske(taste->modifiers()) == MaskeStrg) {
                gedrueckt_.remove(taste->key());
                if (!taste->isAutoRepeat() && aufnahme_->Zustand() == Aufnahmezustand::Ruht) {
                    VerlaufSchritt(taste->key() == Qt::Key_Z);
                }
                return true;
            }
            return false;
        }
        if (!taste->isAutoRepeat()) {
            if (!gedrueckt_.remove(taste->key())) {
                // Pressed in a dialog that has closed since: it acted there already. It is the
                // release the list was told to swallow, if any.
                FokusindexMerken(QApplication::focusWidget());
                if (LstDateien->hasFocus()) {
                    sitzung_.tastenSchlucken = false;
                }
                return false;
            }
            TasteLosgelassen(VirtuelleTaste(taste->key()), Umschaltmaske(taste->modifiers()));
        }
        return false;
    }
    case QEvent::FocusIn:
        FokusErhalten(widget, static_cast<QFocusEvent*>(ereignis)->reason());
        return false;
    default:
        return false;
    }
}

} // namespace sonabel
