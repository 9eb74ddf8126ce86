/*
 * Button handlers of the main window that process the chosen track or all tracks. Most of them
 * share one pattern: check `Zustand().aktuelleDatei`, stop playback, run the work inside a
 * `Beschaeftigt` with a progress callback, call `Beenden`, show the result's message, then restore
 * the buttons or list and return the focus to the list. Session state (`aktuelleDatei`,
 * `aufnahmeordner`, `tastenSchlucken`) is read from `fenster.Zustand()` and, in places, written
 * back to it. Every message is owned by the main window, so it appears over it.
 */
#include "processing/aktionen.h"

#include "fenster/beschaeftigt.h"
#include "fenster/hauptfenster.h"
#include "fenster/meldungen.h"
#include "processing/balance.h"
#include "processing/frmniveau.h"
#include "processing/pausenfilter.h"
#include "processing/verarbeitung.h"
#include "sitzung/trackliste.h"

#include <QCoreApplication>
#include <chrono>

namespace sonabel {

namespace {

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// An empty `titel` is passed on as it is; callers give "Information" only where that caption is
// wanted.
void Melden(Hauptfenster& fenster, const std::string& text, const QString& titel = {}) {
    Meldung(fenster.Fenster(), Text(text), titel);
}

// The file names of the track list's entries, in list order; entries without '*' are skipped.
std::vector<std::string> Listennamen(const Hauptfenster& fenster) {
    std::vector<std::string> namen;
    for (const auto& eintrag : fenster.ListenEintraege()) {
        if (auto name = DateinameAusEintrag(eintrag.toStdString())) {
            namen.push_back(*name);
        }
    }
    return namen;
}

// Handles the events already queued once, so that the window's changes made just before (stopped
// playback, a closed dialog) take effect before a modal window or the long work begins.
void EreignisseEinmal() {
    QCoreApplication::processEvents();
}

} // namespace

// With no track chosen, the focus goes to the record button rather than the list, and nothing is
// stopped.
void CmdVolumenClick(Hauptfenster& fenster) {
    const std::string spur = fenster.Zustand().aktuelleDatei;
    if (spur.empty()) {
        Melden(fenster, "Sie haben keine Datei gewählt!", QStringLiteral("Information"));
        fenster.AufnahmeknopfFokussieren();
        return;
    }
    fenster.WiedergabeStoppen();
    Beschaeftigt beschaeftigt(fenster);
    auto ergebnis =
        beschaeftigt.Ausfuehren([&](const Fortschritt& f) { return VolumenMaximieren(spur, f); });
    beschaeftigt.Beenden();
    Melden(fenster, ergebnis.meldung);
    // When the track was already at full volume, the buttons are not shown again.
    if (ergebnis.status != Status::BereitsMaximal) {
        fenster.KnoepfeZeigen();
    }
    fenster.ListeFokussieren();
}

void CmdTrackOptiClick(Hauptfenster& fenster) {
    // The buttons are hidden before the question, so every path below must show them again.
    fenster.KnoepfeVerbergen();
    const auto eintraege = fenster.ListenEintraege();
    const auto anzahl = static_cast<std::size_t>(eintraege.size());
    if (!Frage(fenster.Fenster(),
               QStringLiteral("Sollen die %1 Tracks nun lautstärkemäßig optimiert werden?")
                   .arg(anzahl),
               QStringLiteral("Abfrage"), Standardknopf::Nein)) {
        fenster.KnoepfeZeigen();
        fenster.ListeFokussieren();
        return;
    }
    // The elapsed time is truncated to whole seconds for the report; for example, 95.7 s becomes
    // 95.
    const auto beginn = std::chrono::steady_clock::now();
    Beschaeftigt beschaeftigt(fenster);
    // A track that cannot be raised is named at the end; an already loud one is skipped.
    std::string probleme;
    std::size_t erledigt = 0;
    auto& sitzung = fenster.Zustand();
    for (const auto& name : Listennamen(fenster)) {
        fenster.LaufbandZeigen(Text(name));
        // Each track becomes the current file in turn; after the loop the last one stays current.
        sitzung.aktuelleDatei = sitzung.aufnahmeordner + name;
        auto ergebnis =
            beschaeftigt.Ausfuehren([spur = sitzung.aktuelleDatei](const Fortschritt& f) {
                return VolumenMaximieren(spur, f);
            });
        if (Erfolgreich(ergebnis)) {
            ++erledigt;
        } else {
            // Each failure adds one line "name: message" after the report; for example, two failed
            // tracks give two extra lines.
            probleme += "\n" + name + ": " + ergebnis.meldung;
        }
    }
    // The running label is cleared before the busy state ends, so the last track name does not
    // stay on screen.
    fenster.LaufbandZeigen({});
    beschaeftigt.Beenden();
    const auto sekunden =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - beginn)
            .count();
    Melden(fenster, OptimierungsBericht(erledigt, sekunden,
                                        {sitzung.gesamtMengeText, sitzung.gesamtEinheit}) +
                        probleme);
    fenster.KnoepfeZeigen();
    fenster.ListeFokussieren();
}

namespace {

// Shared by soft start and soft end; only `richtung` differs.
void Blenden(Hauptfenster& fenster, Blende richtung) {
    const std::string spur = fenster.Zustand().aktuelleDatei;
    if (spur.empty()) {
        Melden(fenster, "Sie haben keine Datei zum Ein- oder Ausblenden gewählt!");
        return;
    }
    fenster.WiedergabeStoppen();
    // A track that will be refused is refused before the busy button and the wait sound start.
    if (auto abgelehnt = BlendenPruefen(spur)) {
        Melden(fenster, abgelehnt->meldung);
        fenster.ListeFokussieren();
        return;
    }
    Beschaeftigt beschaeftigt(fenster);
    auto ergebnis = beschaeftigt.Ausfuehren(
        [&](const Fortschritt& f) { return sonabel::Blenden(spur, richtung, f); });
    beschaeftigt.Beenden();
    Melden(fenster, ergebnis.meldung);
    fenster.ListeFokussieren();
}

} // namespace

void CmdWeicherStartClick(Hauptfenster& fenster) {
    Blenden(fenster, Blende::Ein);
}

void CmdWeichesEndeClick(Hauptfenster& fenster) {
    Blenden(fenster, Blende::Aus);
}

void CmdNiveauClick(Hauptfenster& fenster) {
    const auto& sitzung = fenster.Zustand();
    // Two checks with different messages: first no current file at all, then no chosen file name.
    if (sitzung.aktuelleDatei.empty()) {
        Melden(fenster, "Sie haben noch keine Datei gewählt!");
        return;
    }
    if (sitzung.gewaehlterDateiname.empty()) {
        Melden(fenster, "Sie haben keine Datei gewählt!", QStringLiteral("Information"));
        return;
    }
    fenster.WiedergabeStoppen();
    EreignisseEinmal();
    if (NiveauFensterZeigen(fenster, sitzung.aktuelleDatei)) {
        Melden(fenster, "Die Datei wurde erfolgreich bearbeitet.");
    }
    fenster.ListeFokussieren();
}

void CmdZusammenfassenClick(Hauptfenster& fenster) {
    fenster.WiedergabeStoppen();
    // An earlier sample.wav is not one of the tracks; it is replaced only when the new one is
    // complete, so answering No keeps it.
    fenster.ListeAktualisieren();
    auto namen = Listennamen(fenster);
    // Case is ignored, so "SAMPLE.WAV" is excluded as well as "Sample.wav".
    std::erase_if(namen, [](const std::string& name) {
        return QString::fromStdString(name).compare(Sammeldateiname, Qt::CaseInsensitive) == 0;
    });
    // With fewer than two tracks left, `Zusammenfassen` is still called, and only its message is
    // shown; the list was not hidden, so nothing needs restoring.
    if (namen.size() < 2) {
        Melden(fenster, Zusammenfassen(fenster.Zustand().aufnahmeordner, namen).meldung);
        return;
    }
    fenster.ListeVerbergen();
    const bool ja = Frage(fenster.Fenster(),
                          QStringLiteral("Sollen die %1 Tracks nun zu einer einzigen\r\n"
                                         "Datei mit Namen Sample.wav zusammengefasst werden?")
                              .arg(namen.size()),
                          QStringLiteral("Abfrage"), Standardknopf::Nein);
    // The Enter that answered must not start playback in the list.
    fenster.Zustand().tastenSchlucken = true;
    if (!ja) {
        fenster.ListeZeigen();
        fenster.KnoepfeZeigen();
        fenster.ListeFokussieren();
        return;
    }
    Beschaeftigt beschaeftigt(fenster);
    fenster.LaufbandZeigen(QStringLiteral(" "));
    auto ergebnis = beschaeftigt.Ausfuehren(
        [&, ordner = fenster.Zustand().aufnahmeordner](const Fortschritt& f) {
            // `Zusammenfassen` reports each track name as it reaches it, and the label update is
            // passed through `Beschaeftigt::ImFenster`.
            return Zusammenfassen(ordner, namen, f, [&fenster](const std::string& name) {
                Beschaeftigt::ImFenster([&fenster, name] { fenster.LaufbandZeigen(Text(name)); });
            });
        });
    fenster.LaufbandZeigen({});
    beschaeftigt.Beenden();
    Melden(fenster, ergebnis.meldung);
    fenster.ListeZeigen();
    fenster.KnoepfeZeigen();
    // Rebuilt after the message, so the new combined file appears in the list and the next track
    // name is derived from it.
    fenster.ListeAktualisieren();
    fenster.NaechsterTrackname();
    fenster.ListeFokussieren();
}

void CmdPSchnittClick(Hauptfenster& fenster) {
    const std::string spur = fenster.Zustand().aktuelleDatei;
    if (spur.empty()) {
        Melden(fenster, "Sie haben keine Datei zum Zerlegen gewählt!");
        return;
    }
    fenster.WiedergabeStoppen();
    fenster.ListeVerbergen();
    auto optionen = PausenfilterZeigen(fenster);
    // A cancelled filter dialog brings the list back and changes nothing.
    if (!optionen) {
        fenster.ListeZeigen();
        fenster.ListeFokussieren();
        return;
    }
    EreignisseEinmal();
    Pausenbefund befund;
    // Stays false when the counting pass fails or the user answers No, so the writing pass then
    // never starts.
    bool ja = false;
    {
        // Counting pass; the question is asked while "Moment bitte..." still holds the focus.
        Beschaeftigt beschaeftigt(fenster);
        befund = beschaeftigt.Ausfuehren(
            [&](const Fortschritt& f) { return PausenSuchen(spur, *optionen, f); });
        beschaeftigt.Beenden();
        if (befund.ergebnis.status != Status::Fertig) {
            Melden(fenster, befund.ergebnis.meldung);
        } else {
            // Here Yes is the default, unlike the other questions in this file.
            ja = Frage(fenster.Fenster(), Text(befund.ergebnis.meldung),
                       QStringLiteral("Information"), Standardknopf::Ja);
        }
        fenster.ListeZeigen();
        fenster.ListeFokussieren();
    }
    if (!ja) {
        return;
    }
    // The first `Beschaeftigt` has gone out of scope by now, so the writing pass starts a busy
    // state of its own.
    Ergebnis ergebnis;
    {
        // Writing pass.
        Beschaeftigt beschaeftigt(fenster);
        const std::string ordner = fenster.Zustand().aufnahmeordner;
        ergebnis = beschaeftigt.Ausfuehren(
            [&](const Fortschritt& f) { return PausenschnittSchreiben(spur, ordner, befund, f); });
        beschaeftigt.Beenden();
        // The list is rebuilt before the message, so the new files are listed when the user
        // returns to it.
        fenster.ListeAktualisieren();
        fenster.NaechsterTrackname();
        Melden(fenster, ergebnis.meldung);
        fenster.ListeFokussieren();
    }
}

void CmdKanalTauschClick(Hauptfenster& fenster) {
    const std::string spur = fenster.Zustand().aktuelleDatei;
    if (spur.empty()) {
        Melden(fenster, "Sie haben noch keine Datei gewählt!");
        return;
    }
    fenster.WiedergabeStoppen();
    // Here the busy state begins before the buttons are hidden; `KnoepfeZeigen` follows the
    // message whatever the status.
    Beschaeftigt beschaeftigt(fenster);
    fenster.KnoepfeVerbergen();
    auto ergebnis =
        beschaeftigt.Ausfuehren([&, ordner = fenster.Zustand().aufnahmeordner](
                                    const Fortschritt& f) { return Kanaltausch(spur, ordner, f); });
    beschaeftigt.Beenden();
    Melden(fenster, ergebnis.meldung);
    fenster.KnoepfeZeigen();
    // The list is rebuilt and the next track name derived only when the swap reports `Fertig`.
    if (ergebnis.status == Status::Fertig) {
        fenster.ListeAktualisieren();
        fenster.NaechsterTrackname();
    }
    fenster.ListeFokussieren();
}

void CmdBalanceClick(Hauptfenster& fenster) {
    if (fenster.Zustand().aktuelleDatei.empty()) {
        Melden(fenster, "Sie haben keine Datei zum Bearbeiten markiert!",
               QStringLiteral("Information"));
        return;
    }
    fenster.WiedergabeStoppen();
    {
        Balance balance(fenster);
        balance.exec();
    }
    fenster.ListeFokussieren();
}

} // namespace sonabel
