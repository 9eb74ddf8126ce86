/*
 * Editorsteuerung turns the editor's keys into player calls and edits of one track. Laden resets
 * the marks and opens the track, and every other method relies on the state it keeps: the length
 * in ms, W (w_) as the step unit, block start and end, the insertion point (-1 for none), the
 * resume position and the paused flag. Keys move these marks and play short previews. Editing
 * commands go through Ausfuehren, which releases every file the player holds, runs the work via
 * ansicht_.Arbeiten and reopens the track.
 */
#include "editor/editorsteuerung.h"

#include "core/dateien.h"
#include "core/verlauf.h"
#include "core/zahl.h"
#include "lautheit/lautheit.h"
#include "wav/wav.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace sonabel {

namespace fs = std::filesystem;

namespace {

// A number the user typed and nothing else: digits with an optional decimal point or comma,
// blanks around it.
std::optional<double> Dezimalzahl(std::string text) {
    // " 1,5 " becomes "1.5" after the comma swap and the trim, and is read as 1.5.
    std::replace(text.begin(), text.end(), ',', '.');
    const auto anfang = text.find_first_not_of(' ');
    if (anfang == std::string::npos) {
        return std::nullopt;
    }
    text = text.substr(anfang, text.find_last_not_of(' ') - anfang + 1);
    char* ende = nullptr;
    const double wert = std::strtod(text.c_str(), &ende);
    // strtod would also accept exponents, hex, "inf" and "nan", so any text holding those letters
    // is refused. For example, "1e3" and "0x10" both give nullopt.
    if (text.empty() || ende != text.c_str() + text.size() || !std::isfinite(wert) ||
        text.find_first_of("eExXnN") != std::string::npos) {
        return std::nullopt;
    }
    return wert;
}

// The number an answer begins with, a comma taken as the decimal point; whatever follows is
// ignored, so that a default text such as "1 bis 3" or an answer such as "3 Sekunden" reads
// as its first number.
std::optional<double> Zahl(std::string text) {
    std::replace(text.begin(), text.end(), ',', '.');
    return FuehrendeZahl(text);
}

} // namespace

std::optional<double> ZeitsprungSekunden(const std::string& antwort) {
    // Only a plain number before the colon is taken as minutes; otherwise the whole answer goes to
    // Zahl. "1:30" gives 60 + 30 = 90 s, and the default "0:00 bis 3:25" reads as 0 min plus 0 s.
    const auto doppelpunkt = antwort.find(':');
    const auto minuten = doppelpunkt == std::string::npos
                             ? std::nullopt
                             : Dezimalzahl(antwort.substr(0, doppelpunkt));
    if (!minuten) {
        return Zahl(antwort);
    }
    auto rest = Zahl(antwort.substr(doppelpunkt + 1));
    if (!rest) {
        return std::nullopt;
    }
    // Minutes past a double's range and seconds of the other sign would add to NaN.
    const double summe = *minuten * 60 + *rest;
    return std::isnan(summe) ? std::nullopt : std::optional<double>(summe);
}

Editorsteuerung::Editorsteuerung(Wiedergabemodell& wiedergabe, Editoransicht& ansicht)
    : spieler_(wiedergabe), ansicht_(ansicht) {}

void Editorsteuerung::Laden(const fs::path& spur, const fs::path& ordner,
                            std::int64_t sprungweite) {
    // Each track starts with no markers and no block, so nothing from the previous track carries
    // over.
    marken_.Leeren();
    spur_ = spur;
    ordner_ = ordner;
    w_ = sprungweite;
    // -1 means no insertion point. EinfuegenPruefen refuses until Pause, Zeitsprung or a block-end
    // key while paused sets one.
    einfuegepunkt_ = -1;
    blockanfang_ = blockende_ = fortsetzposition_ = 0;
    pausiert_ = false;
    const auto geoeffnet = Oeffnen();
    // Oeffnen takes laenge_ from the player. Zero or less means the track did not open, and
    // PruefenGeoeffnet then blocks the playing keys.
    if (laenge_ <= 0) {
        ansicht_.Melden(NichtGeoeffnet);
    } else if (!BearbeitbaresFormat(geoeffnet)) {
        // It plays, but no key changes it: said now rather than at the first edit, with the
        // format the track really has.
        ansicht_.Melden(NichtBearbeitbarMeldung(geoeffnet));
    }
}

void Editorsteuerung::Schliessen() {
    spieler_.Anhalten();
    spieler_.Schliessen();
    // The block file is closed too, since BlockAnhoeren may have opened it.
    spieler_.DateiSchliessen(Blockdatei().string());
}

bool Editorsteuerung::PruefenGeoeffnet() {
    if (laenge_ > 0) {
        return true;
    }
    ansicht_.Melden(NichtGeoeffnet);
    return false;
}

std::string Editorsteuerung::Statustext() {
    // Shows whole seconds: a length of 125400 ms gives Editorzeit(125).
    return "Dauer: " + Editorzeit(laenge_ / 1000) + "  " +
           (formattext_.empty() ? "" : formattext_ + "  ") + "Position:";
}

std::string Editorsteuerung::Positionstext() {
    return "  " + Editorzeit(spieler_.Position() / 1000);
}

void Editorsteuerung::Wiedergabe() {
    if (!PruefenGeoeffnet()) {
        return;
    }
    pausiert_ = false;
    ansicht_.PausiertZeigen(false);
    ansicht_.StatuszeileAendern();
    // Always plays from the start of the track, unlike Fortsetzen.
    spieler_.Spielen(0);
    ansicht_.StatusuhrSchalten(true);
}

void Editorsteuerung::Pause() {
    // One position becomes the insertion point, the resume point and the block end. A following
    // insertion, block or resume therefore all refer to where the user paused.
    const std::int64_t position = spieler_.Position();
    einfuegepunkt_ = position;
    fortsetzposition_ = position;
    blockende_ = position;
    pausiert_ = true;
    ansicht_.PausiertZeigen(true);
    ansicht_.StatusuhrSchalten(false);
    spieler_.Unterbrechen();
}

void Editorsteuerung::Fortsetzen() {
    pausiert_ = false;
    ansicht_.PausiertZeigen(false);
    spieler_.Spielen(fortsetzposition_);
    ansicht_.StatuszeileAendern();
    ansicht_.StatusuhrSchalten(true);
}

void Editorsteuerung::Springen(Sprung sprung) {
    if (!PruefenGeoeffnet()) {
        return;
    }
    ansicht_.PausiertZeigen(false);
    std::int64_t weite = 0;
    switch (sprung) {
    case Sprung::SchnellZurueck:
        // With W = 100, the slow jumps move 10000 ms and the fast ones 50000 ms from the current
        // position.
        weite = -w_ * 500;
        break;
    case Sprung::LangsamZurueck:
        weite = -w_ * 100;
        break;
    case Sprung::LangsamVor:
        weite = w_ * 100;
        break;
    case Sprung::SchnellVor:
        weite = w_ * 500;
        break;
    }
    spieler_.Spielen(spieler_.Position() + weite);
}

void Editorsteuerung::Dateianfang() {
    if (!PruefenGeoeffnet()) {
        return;
    }
    ansicht_.PausiertZeigen(false);
    spieler_.Anhalten();
    // The block end goes to the end of the opening just heard: 7 W, which is 700 ms with W = 100.
    blockende_ = w_ * 7;
    // The user hears the first 7 W ms, and the player waits at the start.
    spieler_.SpielenUndWarten(0, w_ * 7);
    spieler_.Suchen(0);
}

void Editorsteuerung::Dateiende() {
    if (!PruefenGeoeffnet()) {
        return;
    }
    ansicht_.PausiertZeigen(false);
    // Clamped to 0, so a track shorter than 7 W plays from its start.
    spieler_.Spielen(std::max<std::int64_t>(laenge_ - w_ * 7, 0));
}

std::string Editorsteuerung::ZeitsprungVorgabe() {
    pausiert_ = false;
    spieler_.Anhalten();
    // Playing stops while the user answers. The default shows the range from 0:00 to the length in
    // whole seconds.
    return "0:00 bis " + Editorzeit(laenge_ / 1000);
}

void Editorsteuerung::Zeitsprung(const std::string& antwort) {
    if (antwort.empty() || !PruefenGeoeffnet()) {
        return;
    }
    const auto sekunden = ZeitsprungSekunden(antwort);
    // Written as !(x >= 0) so that NaN is refused along with negative values.
    if (!sekunden || !(*sekunden >= 0)) {
        ansicht_.Melden("Ungültige Eingabe!");
        return;
    }
    // Compared before rounding: digits beyond any length read as infinity.
    if (!(*sekunden < static_cast<double>(laenge_ / 1000 + 1))) {
        ansicht_.Melden("Diese Zeitangabe liegt außerhalb der Audiodatei!");
        return;
    }
    // For a length of 125400 ms the limit is 126 s. 125.4 passes and rounds to 125. 125.6 passes
    // the first test but rounds to 126, which is past 125 and is refused below.
    const auto ziel = static_cast<std::int64_t>(std::llround(*sekunden));
    if (laenge_ / 1000 < ziel) {
        ansicht_.Melden("Diese Zeitangabe liegt außerhalb der Audiodatei!");
        return;
    }
    // The user hears 0.9 s from the time and stays paused there: resume, insertions and
    // markers start at it.
    const std::int64_t ms = ziel * 1000;
    blockende_ = ms;
    einfuegepunkt_ = ms;
    fortsetzposition_ = ms;
    pausiert_ = true;
    ansicht_.PausiertZeigen(true);
    ansicht_.StatusuhrSchalten(false);
    spieler_.Spielen(ms);
    ansicht_.KurzvorschauStarten();
}

void Editorsteuerung::KurzvorschauEnde() {
    spieler_.Anhalten();
}

void Editorsteuerung::BlockanfangSetzen() {
    // Taken from the player's current position, whether playing or paused.
    blockanfang_ = spieler_.Position();
}

void Editorsteuerung::BlockendeSetzen() {
    // The position first: the mark is where the user pressed the key.
    const std::int64_t position = spieler_.Position();
    // A new block: the saved one no longer plays under F4.
    spieler_.DateiSchliessen(Blockdatei().string());
    // A long saved block is freed in the background, not while the key waits.
    ImHintergrundEntfernen(Blockdatei());
    blockende_ = position;
    fortsetzposition_ = position;
    ansicht_.PausiertZeigen(true);
    ansicht_.StatusuhrSchalten(false);
    spieler_.Anhalten();
}

void Editorsteuerung::BlockanfangZurueck() {
    // Moves the start back by W and plays from 10 W before it. With W = 100 and a start of 50, the
    // start becomes -50, is reported and set to 1, and play begins at 1.
    blockanfang_ -= w_;
    if (blockanfang_ <= 0) {
        ansicht_.Melden("Der Blockanfang liegt am Dateianfang");
        blockanfang_ = 1;
    }
    const std::int64_t anfang = std::max<std::int64_t>(blockanfang_ - 10 * w_, 1);
    spieler_.Anhalten();
    spieler_.Spielen(anfang);
    ansicht_.KurzvorschauStarten();
}

void Editorsteuerung::BlockanfangVor() {
    const std::int64_t alt = blockanfang_;
    // Moves the start on by 10 W but plays from the old start, so the user hears the stretch just
    // passed over.
    blockanfang_ = alt + 10 * w_;
    if (blockanfang_ < laenge_) {
        spieler_.Anhalten();
        spieler_.Spielen(std::max<std::int64_t>(alt, 1));
        ansicht_.KurzvorschauStarten();
        return;
    }
    // The start stays behind the end: no block until F1 sets it again.
    ansicht_.Melden("Der Blockanfang liegt am Dateiende");
}

void Editorsteuerung::BlockendeZurueck() {
    // Each press moves the end by 10 W. At either edge the end is clamped to 1 or to the length,
    // with a message and no preview.
    blockende_ -= 10 * w_;
    if (pausiert_) {
        // While paused, the insertion and resume points follow the player's position from before
        // the preview moves it.
        einfuegepunkt_ = fortsetzposition_ = spieler_.Position();
    }
    if (blockende_ <= 0) {
        ansicht_.Melden("Das Blockende liegt am Dateianfang!");
        blockende_ = 1;
        return;
    }
    spieler_.Anhalten();
    spieler_.Spielen(blockende_);
    ansicht_.KurzvorschauStarten();
}

void Editorsteuerung::BlockendeVor() {
    blockende_ += 10 * w_;
    if (pausiert_) {
        einfuegepunkt_ = fortsetzposition_ = spieler_.Position();
    }
    if (blockende_ > laenge_) {
        ansicht_.Melden("Das Blockende liegt am DateiEnde!");
        blockende_ = laenge_;
        return;
    }
    spieler_.Anhalten();
    spieler_.Spielen(blockende_);
    ansicht_.KurzvorschauStarten();
}

void Editorsteuerung::BlockAnhoeren() {
    ansicht_.PausiertZeigen(true);
    spieler_.Anhalten();
    // A saved block file takes precedence over the marks, so after BlockSpeichern this plays what
    // BlockTauschen would write back.
    if (DateiVorhanden(Blockdatei())) {
        spieler_.DateiAbspielen(Blockdatei().string());
        return;
    }
    if (blockanfang_ >= blockende_) {
        ansicht_.Melden(KeinBlockMarkiert);
        return;
    }
    spieler_.Spielen(blockanfang_, blockende_);
}

void Editorsteuerung::OhneBlockVorhoeren() {
    spieler_.Anhalten();
    if (blockanfang_ >= blockende_) {
        ansicht_.Melden(KeinBlockMarkiert);
        return;
    }
    // Plays up to 100 W before the block and 100 W after it, back to back with the block skipped,
    // so the user hears the track as a deletion would leave it. Both ends are clamped to the
    // track.
    const std::int64_t nachher = std::min(blockende_ + 100 * w_, laenge_);
    const std::int64_t vorher = std::max<std::int64_t>(blockanfang_ - 100 * w_, 0);
    spieler_.SpielenUndWarten(vorher, blockanfang_);
    spieler_.SpielenUndWarten(blockende_, nachher);
}

std::optional<sonabel::Spur> Editorsteuerung::Oeffnen() {
    spieler_.Oeffnen(spur_.string());
    // The length comes from the player and the format from reading the file itself. A file that
    // cannot be read leaves an empty format text, which Statustext then omits.
    laenge_ = spieler_.Laenge();
    auto geoeffnet = SpurOeffnen(spur_);
    formattext_ = geoeffnet ? FormatText(*geoeffnet) : std::string();
    ansicht_.StatuszeileAendern();
    return geoeffnet;
}

void Editorsteuerung::Neuladen() {
    // An undone step may bring back another format.
    Oeffnen();
}

Ergebnis Editorsteuerung::VerlaufSchritt(bool rueckgaengig) {
    return Ausfuehren([&] {
        // Only the steps that changed this track: another track's change is not the editor's.
        const std::string datei = spur_.filename().string();
        const auto antwort =
            rueckgaengig ? Rueckgaengig(ordner_, datei) : Wiederholen(ordner_, datei);
        // A done step maps to Fertig and anything else to Abgelehnt, with the history's message
        // kept either way.
        return Ergebnis{antwort.erledigt ? Status::Fertig : Status::Abgelehnt, antwort.meldung};
    });
}

Ergebnis Editorsteuerung::Ausfuehren(const std::function<Ergebnis()>& operation,
                                     const fs::path& auchSchliessen) {
    // No player may hold the track or the block while they are rewritten.
    spieler_.Anhalten();
    spieler_.Schliessen();
    spieler_.DateiSchliessen(Blockdatei().string());
    // A second file, such as the insertion source, is released as well when one is given.
    if (!auchSchliessen.empty()) {
        spieler_.DateiSchliessen(auchSchliessen.string());
    }
    Ergebnis ergebnis = ansicht_.Arbeiten(operation);
    // The track is reopened whatever the result, so laenge_ and the format match the file as it
    // now is.
    Neuladen();
    return ergebnis;
}

Ergebnis Editorsteuerung::BlockLoeschen(const Fortschritt& fortschritt) {
    if (blockanfang_ >= blockende_) {
        return {Status::Abgelehnt, KeinBlockZumLoeschen};
    }
    const std::int64_t position = spieler_.Position();
    const std::int64_t von = blockanfang_;
    const std::int64_t bis = blockende_;
    auto ergebnis =
        Ausfuehren([&] { return sonabel::BlockLoeschen(spur_, von, bis, fortschritt); });
    if (ergebnis.status == Status::Fertig) {
        // Resume goes on where the user was, in the shortened track.
        const std::int64_t danach =
            position >= bis ? position - (bis - von) : std::min(position, von);
        einfuegepunkt_ = fortsetzposition_ = danach;
        // Both marks at 0 mean no block, so the keys that need one refuse until new marks are set.
        blockanfang_ = blockende_ = 0;
        ansicht_.PausiertZeigen(true);
        ansicht_.StatusuhrSchalten(false);
    }
    return ergebnis;
}

Ergebnis Editorsteuerung::BlockSpeichern(const Fortschritt& fortschritt) {
    // Only the block is rewritten: the track may go on playing.
    spieler_.DateiSchliessen(Blockdatei().string());
    ImHintergrundEntfernen(Blockdatei());
    return ansicht_.Arbeiten([&] {
        return sonabel::BlockSpeichern(spur_, Blockdatei(), blockanfang_, blockende_, fortschritt);
    });
}

void Editorsteuerung::BlockniveauGeaendert() {
    einfuegepunkt_ = blockanfang_;
}

Ergebnis Editorsteuerung::BlockTauschen(const Fortschritt& fortschritt) {
    if (!DateiVorhanden(Blockdatei())) {
        return {Status::Abgelehnt, KeinBlockZumAustauschen};
    }
    // The saved block goes where a block is marked; marks that L reset mark none, and the start
    // of the track is no place the user chose.
    if (blockanfang_ >= blockende_) {
        return {Status::Abgelehnt, KeinBlockMarkiert};
    }
    return Ausfuehren(
        [&] { return sonabel::BlockTauschen(spur_, Blockdatei(), blockanfang_, fortschritt); });
}

std::optional<Ergebnis> Editorsteuerung::EinfuegenPruefen() {
    spieler_.Anhalten();
    // An insertion needs a point set by Pause, Zeitsprung or a block-end key while paused.
    if (einfuegepunkt_ < 0) {
        return Ergebnis{Status::Abgelehnt, KeinEinfuegepunkt};
    }
    std::error_code fehler;
    const auto groesse = fs::file_size(spur_, fehler);
    // A failed size query counts as too small. 31999 bytes or fewer gives ZuKlein; 32000 passes.
    if (fehler || groesse <= 31999) {
        return Ergebnis{Status::ZuKlein, DateiZuKlein};
    }
    return std::nullopt;
}

Ergebnis Editorsteuerung::DateiEinfuegen(const fs::path& quelle, const Fortschritt& fortschritt) {
    if (auto abgelehnt = EinfuegenPruefen()) {
        return *abgelehnt;
    }
    auto ergebnis = Ausfuehren(
        [&] { return sonabel::DateiEinfuegen(spur_, einfuegepunkt_, quelle, fortschritt); },
        quelle);
    if (ergebnis.status == Status::Fertig) {
        // After success the point is cleared, so the next insertion is refused until a new point
        // is set.
        einfuegepunkt_ = -1;
    }
    return ergebnis;
}

Ergebnis Editorsteuerung::StilleEinfuegen(const std::string& antwort,
                                          const Fortschritt& fortschritt) {
    auto wert = Zahl(antwort);
    // Values of 1e9 or more, infinities and NaN become 0 and fall to the range test, which keeps
    // llround in range. "2,6" reads as 2.6 and rounds to 3; "0,4" rounds to 0 and is refused.
    const std::int64_t sekunden = wert && std::fabs(*wert) < 1e9 ? std::llround(*wert) : 0;
    if (sekunden < 1 || sekunden > 32000) {
        return {Status::Abgelehnt, StilleBereich};
    }
    if (auto abgelehnt = EinfuegenPruefen()) {
        return *abgelehnt;
    }
    auto ergebnis = Ausfuehren(
        [&] { return sonabel::StilleEinfuegen(spur_, einfuegepunkt_, sekunden, fortschritt); });
    if (ergebnis.status == Status::Fertig) {
        einfuegepunkt_ = -1;
    }
    return ergebnis;
}

Ergebnis Editorsteuerung::Entknacken(const Fortschritt& fortschritt) {
    if (blockanfang_ >= blockende_) {
        return {Status::Abgelehnt, KnackpunktNichtMarkiert};
    }
    // The block start is taken as the crack's position; the end only has to lie after it.
    return Ausfuehren([&] { return sonabel::Entknacken(spur_, blockanfang_, fortschritt); });
}

Ergebnis Editorsteuerung::BlockLautheit(const Fortschritt& fortschritt) {
    spieler_.Anhalten();
    if (blockanfang_ >= blockende_) {
        return {Status::Abgelehnt, KeinBlockMarkiert};
    }
    // Only read: the player keeps the track open.
    Lautheitsbefund befund;
    auto ergebnis = ansicht_.Arbeiten([&] {
        befund = BlockLautheitMessen(spur_, blockanfang_, blockende_, fortschritt);
        return befund.ergebnis;
    });
    if (ergebnis.status == Status::Fertig) {
        // On success the message is replaced by the loudness sentence for the measured values.
        ergebnis.meldung = LautheitSatz("Block", befund.werte);
    }
    return ergebnis;
}

void Editorsteuerung::MarkeSetzen() {
    // Markers are set only while paused: at the insertion point, or at the resume position when no
    // insertion point is set.
    if (!pausiert_) {
        ansicht_.StatusuhrSchalten(false);
        ansicht_.Melden("Zuerst muss P für Pause gedrückt werden!");
        return;
    }
    // The format is read from the file as it is now, and Setzen receives it along with the time.
    auto format = BearbeitbaresFormat(SpurOeffnen(spur_));
    if (!format) {
        ansicht_.Melden(FormatMeldung);
        return;
    }
    auto ergebnis =
        marken_.Setzen(einfuegepunkt_ >= 0 ? einfuegepunkt_ : fortsetzposition_, *format);
    if (!ergebnis.meldung.empty()) {
        ansicht_.Melden(ergebnis.meldung);
    }
}

std::optional<std::string> Editorsteuerung::MarkeVorgabe() {
    if (marken_.Anzahl() == 0) {
        ansicht_.Melden("Sie haben noch keine Marke mit ALT-M gesetzt!");
        return std::nullopt;
    }
    pausiert_ = false;
    spieler_.Anhalten();
    // The default names the valid range: "1" for one marker, "1 bis 3" for three.
    return marken_.Anzahl() == 1 ? std::string("1") : "1 bis " + std::to_string(marken_.Anzahl());
}

void Editorsteuerung::GeheZurMarke(const std::string& antwort) {
    // An empty answer reads as 0 and is refused like any number outside 1 to the marker count. "2"
    // picks the second marker, Marken()[1].
    auto wert = antwort.empty() ? std::optional<double>(0.0) : Zahl(antwort);
    const std::int64_t k = wert && std::fabs(*wert) < 1e9 ? std::llround(*wert) : 0;
    if (k < 1 || k > static_cast<std::int64_t>(marken_.Anzahl())) {
        ansicht_.Melden("Ungültige Eingabe!");
        return;
    }
    const std::int64_t zeit = marken_.Marken()[static_cast<std::size_t>(k - 1)];
    // The marker becomes block end and resume point, and the editor stays paused there as after
    // Zeitsprung.
    blockende_ = zeit;
    fortsetzposition_ = zeit;
    spieler_.Spielen(zeit);
    ansicht_.KurzvorschauStarten();
    pausiert_ = true;
    ansicht_.PausiertZeigen(true);
}

Ergebnis Editorsteuerung::Zerlegen(const Fortschritt& fortschritt) {
    ansicht_.StatusuhrSchalten(false);
    if (marken_.Anzahl() == 0) {
        // Without markers there is nothing to split at, so nothing is released or rewritten.
        return {Status::Abgelehnt, KeineMarkenZumZerlegen};
    }
    return Ausfuehren(
        [&] { return AnMarkenZerlegen(spur_, ordner_, marken_.Marken(), fortschritt); });
}

} // namespace sonabel
