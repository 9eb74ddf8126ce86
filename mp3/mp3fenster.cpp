/*
 * Runs the MP3 dialog and the main window's conversion to MP3. MP3Fenster lists the MP3 files of
 * the session's recording folder, plays the selected one through wiedergabe_, converts one or all
 * of them to WAV, or deletes one. Each such operation first closes playback, runs lame inside a
 * Beschaeftigt, then shows a message and rebuilds the list with Mp3ListeFuellen, which keeps the
 * selection. CmdMP3Click opens the dialog modally and refreshes the main window's list once it has
 * closed. NachMp3Konvertieren encodes the current track, or every listed track, to MP3 at a bit
 * rate the user enters.
 */
#include "mp3/mp3fenster.h"

#include "core/text.h"
#include "fenster/beschaeftigt.h"
#include "fenster/hauptfenster.h"
#include "fenster/meldungen.h"
#include "fenster/verlaufsfrage.h"
#include "mp3/mp3.h"
#include "sitzung/trackliste.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <filesystem>

namespace sonabel {

namespace fs = std::filesystem;

namespace {

// The end of a run over several files: done, or done with the files that failed named.
QString Abschlussmeldung(const std::vector<std::string>& fehlgeschlagen) {
    // With no failures, the fixed success text is shown.
    if (fehlgeschlagen.empty()) {
        return QString::fromUtf8(KonvertierungErledigt);
    }
    QString text = QStringLiteral("Konvertierung beendet. Nicht konvertiert werden konnte");
    // Singular or plural: one failure gives "konnte:", two or more append "n" and give "konnten:".
    text += fehlgeschlagen.size() == 1 ? QStringLiteral(":") : QStringLiteral("n:");
    for (const auto& name : fehlgeschlagen) {
        // Each failed file name goes on its own line after a CRLF.
        text += QStringLiteral("\r\n") + Q(name);
    }
    return text;
}

} // namespace

// Every widget is created with this dialog as its parent, so Qt deletes them together with the
// dialog.
MP3Fenster::MP3Fenster(Hauptfenster& fenster)
    : Dialograhmen(fenster), LstDateien(new QListWidget(this)), LblInfozeile(new QLabel(this)),
      CmdNachWav(new QPushButton(QStringLiteral("&Konvert nach WAVE"), this)),
      CmdAlleNachWave(new QPushButton(QStringLiteral("Alle nach Wa&ve "), this)),
      CmdWiedergabe(new QPushButton(QStringLiteral("&Wiedergabe"), this)),
      CmdSchneller(new QPushButton(QStringLiteral("&Schneller"), this)),
      CmdLangsamer(new QPushButton(QStringLiteral("&Langsamer"), this)),
      CmdNormal(new QPushButton(QStringLiteral("&Normal"), this)),
      CmdLoeschen(new QPushButton(QStringLiteral("&Entfernen"), this)),
      CmdAbbruch(new QPushButton(QStringLiteral("&Abbruch"), this)),
      CmdHilfe(new QPushButton(QStringLiteral("&Hilfe"), this)),
      CmdMoment(new QPushButton(QStringLiteral("Moment bitte..."), this)) {
    setObjectName("MP3Fenster");
    setWindowTitle(QStringLiteral("MP3Fenster"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowState(Qt::WindowMaximized);
    LstDateien->setObjectName("LstDateien");
    LstDateien->setAccessibleName(QStringLiteral("MP3-Dateien"));
    LstDateien->setSelectionMode(QAbstractItemView::SingleSelection);
    LblInfozeile->setObjectName("LblInfozeile");
    const std::pair<QPushButton*, const char*> knoepfe[] = {{CmdNachWav, "CmdNachWav"},
                                                            {CmdWiedergabe, "CmdWiedergabe"},
                                                            {CmdAbbruch, "CmdAbbruch"},
                                                            {CmdLoeschen, "CmdLöschen"},
                                                            {CmdAlleNachWave, "CmdAlleNachWave"},
                                                            {CmdHilfe, "CmdHilfe"},
                                                            {CmdSchneller, "CmdSchneller"},
                                                            {CmdLangsamer, "CmdLangsamer"},
                                                            {CmdNormal, "CmdNormal"},
                                                            {CmdMoment, "CmdMoment"}};
    for (auto [knopf, name] : knoepfe) {
        knopf->setObjectName(QString::fromUtf8(name));
        // With autoDefault off, a focused button does not become the dialog's default. Enter
        // therefore always means CmdWiedergabe, set just below.
        knopf->setAutoDefault(false);
    }
    CmdWiedergabe->setDefault(true);
    BusyknopfSetzen(CmdMoment);

    auto* raster = new QGridLayout(this);
    // The list spans rows 0–5 of column 0. The buttons fill columns 1 and 2, CmdMoment spans both
    // button columns in row 5, and the info line runs across all three columns in row 6.
    raster->addWidget(LstDateien, 0, 0, 6, 1);
    raster->addWidget(CmdWiedergabe, 0, 1);
    raster->addWidget(CmdSchneller, 1, 1);
    raster->addWidget(CmdLangsamer, 2, 1);
    raster->addWidget(CmdNormal, 3, 1);
    raster->addWidget(CmdNachWav, 0, 2);
    raster->addWidget(CmdAlleNachWave, 1, 2);
    raster->addWidget(CmdLoeschen, 2, 2);
    raster->addWidget(CmdHilfe, 3, 2);
    raster->addWidget(CmdAbbruch, 4, 2);
    raster->addWidget(CmdMoment, 5, 1, 1, 2);
    raster->addWidget(LblInfozeile, 6, 0, 1, 3);
    // Stretch 2 on column 0 alone gives the list all the spare width.
    raster->setColumnStretch(0, 2);
    // The order of the focus indices of the help topics.
    QWidget* reihe[] = {LstDateien,      CmdNachWav, CmdWiedergabe, CmdAbbruch,   CmdLoeschen,
                        CmdAlleNachWave, CmdHilfe,   CmdSchneller,  CmdLangsamer, CmdNormal};
    // Each widget is chained after its predecessor, starting at index 1. CmdMoment and
    // LblInfozeile are not part of the chain.
    for (std::size_t i = 1; i < std::size(reihe); ++i) {
        setTabOrder(reihe[i - 1], reihe[i]);
    }
    ThemenSetzen(Hilfefenster::MP3Fenster);
    // Key presses on the list reach eventFilter before the list handles them. This is what makes
    // Space, +, - and . work there.
    LstDateien->installEventFilter(this);

    connect(CmdWiedergabe, &QPushButton::clicked, this, &MP3Fenster::CmdWiedergabeClick);
    connect(CmdSchneller, &QPushButton::clicked, this,
            [this] { Tempo(&Mp3Wiedergabe::Schneller); });
    connect(CmdLangsamer, &QPushButton::clicked, this,
            [this] { Tempo(&Mp3Wiedergabe::Langsamer); });
    connect(CmdNormal, &QPushButton::clicked, this, &MP3Fenster::CmdNormalClick);
    connect(CmdNachWav, &QPushButton::clicked, this, &MP3Fenster::Mp3NachWav);
    connect(CmdAlleNachWave, &QPushButton::clicked, this, &MP3Fenster::CmdAlleNachWaveClick);
    connect(CmdLoeschen, &QPushButton::clicked, this, &MP3Fenster::Mp3Loeschen);
    // Abbruch goes through the reject override, which restores the main window's title and stops
    // playback.
    connect(CmdAbbruch, &QPushButton::clicked, this, &MP3Fenster::reject);
    connect(CmdHilfe, &QPushButton::clicked, this, &MP3Fenster::CmdHilfeClick);

    // The main window's title stays empty while this dialog is open; reject puts Programmtitel
    // back.
    fenster_.Fenster()->setWindowTitle(QString());
    // At this point the list has no current row (-1), so Mp3ListeFuellen only fills it; row 0 is
    // then selected here.
    Mp3ListeFuellen();
    if (LstDateien->count() > 0) {
        LstDateien->setCurrentRow(0);
    }
    LstDateien->setFocus();
}

MP3Fenster::~MP3Fenster() {
    // Closes playback so nothing keeps playing after the dialog is gone.
    wiedergabe_.Schliessen();
}

std::string MP3Fenster::Pfad(const std::string& name) const {
    // Plain string concatenation, so this relies on aufnahmeordner already ending in a separator.
    return fenster_.Zustand().aufnahmeordner + name;
}

std::string MP3Fenster::GewaehlteDatei() const {
    auto* eintrag = LstDateien->currentItem();
    // A current item that is not selected counts as no choice, just like no item at all.
    if (!eintrag || !eintrag->isSelected()) {
        return {};
    }
    // The entry text can carry more than the file name, for example the converted marker checked
    // in Mp3NachWav. Only the extracted file name is returned.
    return Mp3DateinameAusEintrag(eintrag->text().toStdString());
}

void MP3Fenster::Mp3ListeFuellen() {
    // The file selected before stays selected; a deleted one gives way to its neighbour.
    const std::string vorher = GewaehlteDatei();
    // The row is read before clear(), which throws it away.
    const int zeile = LstDateien->currentRow();
    const auto liste = Mp3ListeLesen(fenster_.Zustand().aufnahmeordner);
    LstDateien->clear();
    for (const auto& eintrag : liste.eintraege) {
        LstDateien->addItem(Q(eintrag));
    }
    LblInfozeile->setText(Q(Mp3Infozeile(liste)));
    // An empty folder, or no row before the refill, leaves nothing selected.
    if (LstDateien->count() == 0 || zeile < 0) {
        return;
    }
    // Matching by file name lets the selection follow its file even when the file's position in
    // the list has changed.
    for (int i = 0; i < LstDateien->count(); ++i) {
        if (Mp3DateinameAusEintrag(LstDateien->item(i)->text().toStdString()) == vorher) {
            LstDateien->setCurrentRow(i);
            return;
        }
    }
    // The previous file is gone. Example: row 4 of 5 is deleted, 4 entries remain, and min(4, 3)
    // selects the new last row, 3.
    LstDateien->setCurrentRow(std::min(zeile, LstDateien->count() - 1));
}

void MP3Fenster::CmdWiedergabeClick() {
    // The focus goes back to the list, whichever button or key started playback.
    LstDateien->setFocus();
    const std::string name = GewaehlteDatei();
    if (name.empty()) {
        return;
    }
    wiedergabe_.Abspielen(Pfad(name));
}

void MP3Fenster::Tempo(std::optional<std::string> (Mp3Wiedergabe::*aenderung)()) {
    LstDateien->setFocus();
    // The member pointer is called on wiedergabe_. A returned string is a message to show; nullopt
    // means the change happened with nothing to say.
    if (auto meldung = (wiedergabe_.*aenderung)()) {
        Meldung(this, Q(*meldung));
        // The message box took the focus, so the list gets it back.
        LstDateien->setFocus();
    }
}

void MP3Fenster::CmdNormalClick() {
    LstDateien->setFocus();
    wiedergabe_.TempoNormal();
}

void MP3Fenster::Mp3NachWav() {
    // lame reads the file while it is decoded: what plays stops first, as before every
    // operation.
    wiedergabe_.Schliessen();
    const std::string name = GewaehlteDatei();
    if (name.empty()) {
        Meldung(this, QStringLiteral("Sie haben keine Datei zum Konvertieren gewählt."),
                QStringLiteral("Information"));
        LstDateien->setFocus();
        return;
    }
    // An entry ending in the converted marker already has its WAV. Declining the question leaves
    // everything as it was.
    if (LstDateien->currentItem()->text().endsWith(QString::fromUtf8(KonvertiertMarke)) &&
        !Frage(this,
               QStringLiteral("Die Datei liegt schon im WAVE-Format vor.\r\n"
                              "Soll sie nochmal konvertiert werden?"),
               QStringLiteral("Abfrage"))) {
        LstDateien->setFocus();
        return;
    }
    // The WAV it writes may replace one beside the MP3.
    std::optional<OhneVerlauf> ohneVerlauf;
    // VerlaufFragen gets the size of the WAV that may be overwritten and returns false to cancel.
    // ohneVerlauf stays in scope until the function returns.
    if (!VerlaufFragen(this, fenster_.Zustand().aufnahmeordner, Dateigroesse(WavName(Pfad(name))),
                       ohneVerlauf)) {
        return;
    }
    Beschaeftigt beschaeftigt(fenster_, *this);
    // The lambda captures both paths by value and runs under Beschaeftigt with progress reporting.
    auto ergebnis = beschaeftigt.Ausfuehren(
        [mp3 = Pfad(name), lame = LameProgramm(fenster_.Zustand().programmordner)](
            const Fortschritt& f) { return Mp3Dekodieren(mp3, lame, f); });
    // The busy state ends before the message, so the message box is not shown while work is still
    // flagged.
    beschaeftigt.Beenden();
    // "Moment bitte..." keeps the focus while the message is read; only then is the list
    // rebuilt (a new current entry is announced as if it had the focus) and focused.
    Meldung(this, ergebnis.status == Mp3Status::Fertig ? QString::fromUtf8(KonvertierungErledigt)
                                                       : Q(ergebnis.meldung));
    Mp3ListeFuellen();
    LstDateien->setFocus();
}

void MP3Fenster::CmdAlleNachWaveClick() {
    wiedergabe_.Schliessen();
    // A WAV already beside its MP3 may be a track the user has worked on: each is replaced only
    // when the user says so, asked once before the run starts.
    std::vector<std::string> namen;
    for (int i = 0; i < LstDateien->count(); ++i) {
        std::string name = Mp3DateinameAusEintrag(LstDateien->item(i)->text().toStdString());
        const fs::path wav = WavName(Pfad(name));
        std::error_code fehler;
        // symlink_status with an error_code never throws. A dangling link counts as existing, and
        // a status error counts as absent.
        if (fs::exists(fs::symlink_status(wav, fehler)) &&
            !Frage(this, Q(wav.filename().string() + " gibt es schon. Ersetzen?"),
                   QStringLiteral("Abfrage"), Standardknopf::Nein)) {
            continue;
        }
        namen.push_back(std::move(name));
    }
    // Only the largest WAV among those to be replaced goes to VerlaufFragen, and the question is
    // asked once. The value is 0 when none of them exist yet.
    std::uintmax_t groesste = 0;
    for (const auto& name : namen) {
        groesste = std::max(groesste, Dateigroesse(WavName(Pfad(name))));
    }
    std::optional<OhneVerlauf> ohneVerlauf;
    // When every file was skipped, the question is not asked. The loop then runs zero times, and
    // the success text is shown.
    if (!namen.empty() &&
        !VerlaufFragen(this, fenster_.Zustand().aufnahmeordner, groesste, ohneVerlauf)) {
        return;
    }
    const std::string lame = LameProgramm(fenster_.Zustand().programmordner);
    std::vector<std::string> fehlgeschlagen;
    std::optional<std::string> abbruch;
    Beschaeftigt beschaeftigt(fenster_, *this);
    // A file that fails does not stop the run; a missing coder does.
    for (const auto& name : namen) {
        auto ergebnis = beschaeftigt.Ausfuehren(
            [&, mp3 = Pfad(name)](const Fortschritt& f) { return Mp3Dekodieren(mp3, lame, f); });
        // A missing lame ends the whole run, and its message replaces the summary.
        if (ergebnis.status == Mp3Status::LameFehlt) {
            abbruch = ergebnis.meldung;
            break;
        }
        // Only Fehlgeschlagen is listed as a failure. Every other status except LameFehlt counts
        // as converted.
        if (ergebnis.status == Mp3Status::Fehlgeschlagen) {
            fehlgeschlagen.push_back(name);
        }
    }
    beschaeftigt.Beenden();
    Meldung(this, abbruch ? Q(*abbruch) : Abschlussmeldung(fehlgeschlagen));
    Mp3ListeFuellen();
    LstDateien->setFocus();
}

void MP3Fenster::Mp3Loeschen() {
    // The selection is checked before playback closes, so with no file chosen, playback keeps
    // running.
    const std::string name = GewaehlteDatei();
    if (name.empty()) {
        Meldung(this, QStringLiteral("Sie haben keine Datei zum Löschen gewählt!"),
                QStringLiteral("Information"));
        LstDateien->setFocus();
        return;
    }
    wiedergabe_.Schliessen();
    if (!Frage(this, QStringLiteral("Soll %1 gelöscht werden?").arg(Q(name)),
               QStringLiteral("Sicherheitsabfrage"))) {
        LstDateien->setFocus();
        return;
    }
    std::error_code fehler;
    // The error code is ignored; whether any MP3 files remain decides what happens next.
    fs::remove(Pfad(name), fehler);
    // Once the last MP3 file is deleted, the dialog closes through reject.
    if (!Mp3Vorhanden(fenster_.Zustand().aufnahmeordner)) {
        Meldung(this,
                QStringLiteral("Das war dieletzte Mp3-datei.\r\n"
                               "Sie kehren nun ins Startmenü zurück."),
                QStringLiteral("Ifnromation"));
        reject();
        return;
    }
    Mp3ListeFuellen();
    LstDateien->setFocus();
}

void MP3Fenster::CmdHilfeClick() {
    // The title is empty while the help is shown and set again afterwards.
    setWindowTitle(QString());
    HilfeZeigen();
    setWindowTitle(QStringLiteral("MP3-Fenster"));
}

void MP3Fenster::reject() {
    fenster_.Fenster()->setWindowTitle(QString::fromUtf8(Programmtitel));
    wiedergabe_.Schliessen();
    Dialograhmen::reject();
}

// Only the list receiving the focus triggers the command-line playback.
void MP3Fenster::FokusErhalten(QWidget* steuerelement) {
    if (steuerelement != LstDateien) {
        return;
    }
    // Started with an MP3 file: it is selected and played as soon as the list has the focus.
    std::string& datei = fenster_.Zustand().kommandozeilendatei;
    const QString klein = Q(datei).toLower();
    if (!klein.endsWith(QStringLiteral(".mp3"))) {
        return;
    }
    // The comparison uses the lower-case name after the last '/'. Example: "/x/Lied.MP3" becomes
    // "lied.mp3".
    const QString name = klein.mid(klein.lastIndexOf('/') + 1);
    datei.clear();
    for (int i = 0; i < LstDateien->count(); ++i) {
        // The entry's prefix of the same length is compared without case, because entries may
        // carry extra text after the name. When nothing matches, the selection stays as it was,
        // and playback is still queued.
        if (LstDateien->item(i)->text().left(name.size()).toLower() == name) {
            LstDateien->setCurrentRow(i);
            break;
        }
    }
    // Queued, so playback starts only after the focus event has been fully handled.
    QMetaObject::invokeMethod(this, &MP3Fenster::CmdWiedergabeClick, Qt::QueuedConnection);
}

bool MP3Fenster::eventFilter(QObject* objekt, QEvent* ereignis) {
    if (objekt == LstDateien && ereignis->type() == QEvent::KeyPress) {
        auto* taste = static_cast<QKeyEvent*>(ereignis);
        // Combinations with Ctrl or Alt pass straight to the frame, so they keep their usual
        // meaning.
        if (taste->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
            return Dialograhmen::eventFilter(objekt, ereignis);
        }
        switch (taste->key()) {
        case Qt::Key_Space:
            CmdWiedergabeClick();
            // Returning true consumes the key, so the list does not act on it as well.
            return true;
        case Qt::Key_Plus:
            Tempo(&Mp3Wiedergabe::Schneller);
            return true;
        case Qt::Key_Minus:
            Tempo(&Mp3Wiedergabe::Langsamer);
            return true;
        case Qt::Key_Period:
            CmdNormalClick();
            return true;
        default:
            break;
        }
    }
    return Dialograhmen::eventFilter(objekt, ereignis);
}

void CmdMP3Click(Hauptfenster& fenster) {
    // The main window's playback stops before the MP3 files are touched.
    fenster.WiedergabeStoppen();
    if (!Mp3Vorhanden(fenster.Zustand().aufnahmeordner)) {
        // The command-line file is dropped, so it is not picked up later.
        fenster.Zustand().kommandozeilendatei.clear();
        Meldung(fenster.Fenster(), QStringLiteral("Es sind keine MP3-Tracks vorhanden!"));
        return;
    }
    {
        // The inner scope destroys the dialog, which closes its playback, before the main window's
        // list is refreshed.
        MP3Fenster mp3(fenster);
        mp3.exec();
    }
    fenster.ListeAktualisieren();
    fenster.NaechsterTrackname();
    fenster.ListeFokussieren();
}

void NachMp3Konvertieren(Hauptfenster& fenster) {
    fenster.WiedergabeStoppen();
    Sitzung& sitzung = fenster.Zustand();
    if (sitzung.aktuelleDatei.empty()) {
        Meldung(fenster.Fenster(),
                QStringLiteral("Sie haben keine Datei zum Konvertieren gewählt."),
                QStringLiteral("Information"));
        return;
    }
    QString antwort;
    std::optional<int> kbps;
    // When the user cancels, kbps stays empty, so a cancel gets the same "invalid input" message
    // as an unusable answer.
    if (Eingabe(fenster.Fenster(), QStringLiteral("Welche Konvertierungsqualität?"), QString(),
                QString::fromUtf8(BitratenVorgabe), antwort)) {
        kbps = BitrateZurAntwort(antwort.toStdString());
    }
    if (!kbps) {
        Meldung(fenster.Fenster(), QStringLiteral("Ungültige Eingabe!"));
        return;
    }
    // The buttons go before the question, as for every operation that hides them: the screen
    // reader takes in their hiding while the question is read, and after the answer the focus
    // moves once, to "Moment bitte...", which is then heard.
    fenster.KnoepfeVerbergen();
    // No is the default, so pressing Enter converts only the current track.
    const bool alle = Frage(fenster.Fenster(), QStringLiteral("Alle Wave-Dateien konvertieren?"),
                            QStringLiteral("Abfrage"), Standardknopf::Nein);
    std::vector<std::string> spuren;
    if (alle) {
        for (const auto& eintrag : fenster.ListenEintraege()) {
            // List entries that yield no file name are skipped. Each name that does is trimmed and
            // prefixed with the recording folder.
            if (auto name = DateinameAusEintrag(eintrag.toStdString())) {
                spuren.push_back(sitzung.aufnahmeordner + Getrimmt(*name));
            }
        }
    } else {
        spuren.push_back(Getrimmt(sitzung.aktuelleDatei));
    }

    const std::string lame = LameProgramm(sitzung.programmordner);
    std::vector<std::string> fehlgeschlagen;
    std::optional<std::string> meldung;
    Beschaeftigt beschaeftigt(fenster);
    for (const auto& spur : spuren) {
        auto ergebnis = beschaeftigt.Ausfuehren(
            [&](const Fortschritt& f) { return Mp3Kodieren(spur, *kbps, lame, f); });
        if (ergebnis.status == Mp3Status::LameFehlt) {
            meldung = ergebnis.meldung;
            break;
        }
        if (ergebnis.status == Mp3Status::Fehlgeschlagen) {
            // One track alone: its own message says what went wrong.
            if (spuren.size() == 1) {
                meldung = ergebnis.meldung;
            }
            fehlgeschlagen.push_back(fs::path(spur).filename().string());
        }
    }
    beschaeftigt.Beenden();
    // "Moment bitte..." keeps the focus while the message is read; only then come the buttons
    // and the rebuilt list (a new current entry is announced as if it had the focus), and the
    // list gets the focus.
    Meldung(fenster.Fenster(), meldung ? Q(*meldung) : Abschlussmeldung(fehlgeschlagen));
    // The buttons reappear only after the message has been read, as the comment above explains.
    fenster.KnoepfeZeigen();
    fenster.ListeAktualisieren();
    fenster.NaechsterTrackname();
    fenster.ListeFokussieren();
}

} // namespace sonabel
