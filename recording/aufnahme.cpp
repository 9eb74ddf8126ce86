/*
 * Drives the capture device through text commands to the media layer, and handles what surrounds a
 * take: the recording clock, the peak file exchanged with pegelwart, the level of a take and the
 * check of the timer's answer. A take begins with AufnahmeStarten, which opens the device, applies
 * the format built by AufnahmeSetBefehl and records. AufnahmeSpeichern later stops, saves and
 * closes it, falling back to a rescue file first in the home folder, then in the track folder.
 * SpeicherfehlerText turns that result into the user's message. The clock functions change only
 * the Sitzung passed in.
 */
#include "recording/aufnahme.h"

#include "core/dateien.h"
#include "core/pfade.h"
#include "core/text.h"
#include "media/medien.h"
#include "wav/wav.h"

#include <QDateTime>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <fstream>
#include <unistd.h>

namespace sonabel {

namespace fs = std::filesystem;

std::string AufnahmeSetBefehl(int modus) {
    // at() throws std::out_of_range for an index outside the table; AufnahmeStarten checks the
    // range before it calls this.
    const Aufnahmemodus& m = Aufnahmemodi().at(static_cast<std::size_t>(modus));
    // Bits times channels times rate, over 8, rounded: 16 bits, 2 channels and 44100 Hz give
    // 176400.
    long bytesProSekunde =
        std::lround(static_cast<double>(m.bits) * m.kanaele * m.samplesProSekunde / 8.0);
    return "set capture time format milliseconds bitspersample " + std::to_string(m.bits) +
           " samplespersec " + std::to_string(m.samplesProSekunde) + " channels " +
           std::to_string(m.kanaele) + " bytespersec " + std::to_string(bytesProSekunde) +
           " alignment 4";
}

void AufnahmeStarten(int modus) {
    if (modus < 0 || modus >= AnzahlAufnahmemodi) {
        return;
    }
    // Every later command here addresses the alias capture, and the format must be set before
    // record starts.
    MedienBefehl("open new type waveaudio alias capture");
    MedienBefehl(AufnahmeSetBefehl(modus));
    MedienBefehl("record capture");
}

namespace {

bool Sichern(const fs::path& pfad) {
    // Success needs both a zero error code and the file actually present at the path afterwards.
    return MedienBefehl("save capture " + PfadImBefehl(pfad.string())).fehler == 0 &&
           DateiVorhanden(pfad);
}

} // namespace

Speicherergebnis AufnahmeSpeichern(const std::string& ziel, const std::string& aufnahmeordner) {
    Speicherergebnis ergebnis;
    // Stop comes first so the saved take ends here; close follows on both paths, so the device is
    // released whether or not anything was written.
    MedienBefehl("stop capture");
    // An empty ziel is never tried and goes straight to the rescue loop.
    fs::path zielPfad(ziel);
    // The media layer's save writes beside the track under a name of its own and renames it
    // onto the track in one step.
    if (!ziel.empty() && Sichern(zielPfad)) {
        ergebnis.gespeichert = true;
        MedienBefehl("close capture");
        return ergebnis;
    }
    // The track could not be written: the take is kept where the user can find it.
    std::string zeit = QDateTime::currentDateTime().toString("yyyy-MM-dd-HHmmss").toStdString();
    // The home folder is tried first, then aufnahmeordner; an empty entry such as the default is
    // skipped, and the first folder that takes the file ends the loop.
    for (const std::string& ordner : {Heimordner(), aufnahmeordner}) {
        if (ordner.empty()) {
            continue;
        }
        fs::path rettung =
            fs::path(ordner) / EindeutigerName("Sonabel-Aufnahme-gerettet-" + zeit + "-", ".wav");
        if (Sichern(rettung)) {
            ergebnis.gerettet = rettung.string();
            // A plain string comparison, so when both folders are the same string, a file kept in
            // the home folder is reported as in the track folder.
            ergebnis.imAufnahmeordner = ordner == aufnahmeordner;
            break;
        }
    }
    // When both attempts fail, gerettet stays empty and the take is gone once the device closes.
    MedienBefehl("close capture");
    return ergebnis;
}

std::string SpeicherfehlerText(const std::string& ziel, const Speicherergebnis& ergebnis) {
    std::string text = "Die Aufnahme konnte nicht als " + ziel + " gespeichert werden.";
    if (!ergebnis.gerettet.empty()) {
        const char* ort = ergebnis.imAufnahmeordner ? "im Aufnahmeordner" : "in Ihrem Heimordner";
        return text + "\nSie wurde stattdessen " + ort + " in der Datei " + ergebnis.gerettet +
               " aufbewahrt.";
    }
    return text + "\nAuch eine Ersatzdatei konnte nicht geschrieben werden; die Aufnahme ist "
                  "verloren.";
}

bool UhrWeiterzaehlen(Sitzung& sitzung, bool aufnahmeLaeuft) {
    if (!aufnahmeLaeuft) {
        return false;
    }
    // laufendeSekunden counts the whole take and never wraps, while uhrSekunden rolls into
    // uhrMinuten: 59 ticks to 0 and the minute goes up by one.
    sitzung.uhrSekunden += 1;
    sitzung.laufendeSekunden += 1;
    if (sitzung.uhrSekunden >= 60) {
        sitzung.uhrSekunden = 0;
        sitzung.uhrMinuten += 1;
    }
    return true;
}

std::string UhrText(const std::string& name, std::int32_t minuten, std::int32_t sekunden) {
    // Only the seconds get a leading zero: 2 and 5 give "2:05", 12 and 10 give "12:10".
    return name + " " + std::to_string(minuten) + ":" + (sekunden < 10 ? "0" : "") +
           std::to_string(sekunden);
}

std::string Peekdatei(const std::string& laufzeitordner) {
    return laufzeitordner + "peekdatei";
}

std::string Laufflag(const std::string& laufzeitordner) {
    return Peekdatei(laufzeitordner) + ".tmp";
}

bool PeekdateiSchreiben(const std::string& pfad, int pegel) {
    // Written beside and renamed, so that the reader never sees half a number.
    return DateiErsetzen(pfad, " " + std::to_string(pegel) + " \r\n");
}

std::optional<Pegelanzeige> PeekdateiLesen(const std::string& pfad) {
    std::ifstream ein(pfad, std::ios::binary);
    std::string zeile;
    if (!ein || !std::getline(ein, zeile)) {
        return std::nullopt;
    }
    Pegelanzeige anzeige;
    // Trimming strips the blanks and CR around the number: " 57 \r\n" leaves "57".
    anzeige.text = Getrimmt(zeile);
    if (anzeige.text.empty()) {
        return std::nullopt;
    }
    auto [rest, fehler] = std::from_chars(anzeige.text.data(),
                                          anzeige.text.data() + anzeige.text.size(), anzeige.wert);
    // The whole trimmed text must be one number: "x1" fails at its first character, and any
    // trailing rest is refused too.
    if (fehler != std::errc() || rest != anzeige.text.data() + anzeige.text.size()) {
        return std::nullopt;
    }
    // A single digit is padded: "5" shows as "05 %", while "100" stays "100 %".
    if (anzeige.text.size() == 1) {
        anzeige.text = "0" + anzeige.text;
    }
    anzeige.text += " %";
    return anzeige;
}

int PegelProzent(std::int16_t groesster) {
    // Negatives clamp to 0 and integer division cuts: 328 gives 32800 / 32767 = 1, 327 gives 0.
    return std::max(0, static_cast<int>(groesster)) * 100 / 32767;
}

std::int16_t GroessterWert(const fs::path& wav) {
    std::error_code fehler;
    // A take of 45 bytes or less holds no whole sample.
    if (fs::file_size(wav, fehler) <= WavKopf::Groesse + 1 || fehler) {
        return 0;
    }
    std::ifstream ein(wav, std::ios::binary);
    if (!ein.seekg(WavKopf::Groesse)) {
        return 0;
    }
    // Little-endian: the low byte comes first, and the cast to int16 restores the sign from the
    // high byte.
    auto wert = [](char lo, char hi) {
        return static_cast<std::int16_t>(static_cast<unsigned char>(lo) |
                                         static_cast<unsigned char>(hi) << 8);
    };
    std::int16_t groesster = 0;
    std::vector<char> puffer(1 << 16);
    // A read that ends in the middle of a sample keeps its odd byte here, to pair with the first
    // byte of the next read.
    char uebrig = 0;
    bool hatUebrig = false;
    // The short read that sets eof still has its gcount bytes handled before the loop ends.
    while (ein) {
        ein.read(puffer.data(), static_cast<std::streamsize>(puffer.size()));
        auto n = static_cast<std::size_t>(ein.gcount());
        std::size_t i = 0;
        if (hatUebrig && n > 0) {
            groesster = std::max(groesster, wert(uebrig, puffer[0]));
            i = 1;
            hatUebrig = false;
        }
        for (; i + 1 < n; i += 2) {
            groesster = std::max(groesster, wert(puffer[i], puffer[i + 1]));
        }
        if (i < n) {
            uebrig = puffer[i];
            hatUebrig = true;
        }
    }
    // A last odd byte pairs with a zero beyond the end.
    if (hatUebrig) {
        groesster = std::max(groesster, wert(uebrig, 0));
    }
    return groesster;
}

std::optional<Zeitfenster> TimerAntwortPruefen(const std::string& antwort) {
    const std::string s = Getrimmt(antwort);
    // Two times with one separator make exactly 11 characters, with colons at 2 and 8; a doubled
    // blank makes 12 and is refused.
    if (s.size() != 11 || s[2] != ':' || s[8] != ':') {
        return std::nullopt;
    }
    std::string t;
    for (char c : s) {
        if (c != ' ' && c != ':') {
            t += c;
        }
    }
    if (t.size() != 8 ||
        !std::all_of(t.begin(), t.end(), [](unsigned char c) { return std::isdigit(c) != 0; })) {
        return std::nullopt;
    }
    // The digits read as hhmm numbers: "23:30 00:10" gives 2330 and 10.
    int start = std::stoi(t.substr(0, 4)), stop = std::stoi(t.substr(4, 4));
    // Minutes of 60 never come on a clock: such a time would wait for ever.
    if (start == stop || start > 2359 || stop > 2400 || start % 100 > 59 || stop % 100 > 59) {
        return std::nullopt;
    }
    // Stop may lie before start (23:30 to 00:10 runs past midnight), and 24:00 is accepted only as
    // a stop; both texts are cut from the trimmed answer.
    return Zeitfenster{s.substr(0, 5), s.substr(6, 5)};
}

std::string TimerBestaetigung(const Zeitfenster& fenster) {
    return "Der Aufnahmetimer ist gestellt: die Aufnahme beginnt um " + fenster.start +
           " Uhr und endet um " + fenster.stop + " Uhr.";
}

std::string TimerHinweis() {
    return "Geben Sie die Start- und Endzeit in Stunden und Minuten \r\n"
           "als fünfstellige Zahlen ein. Zweistellige Stunden, gefolgt von einem \r\n"
           "Doppelpunkt und den Minuten. Zwischen den Zeiten bitte einen Leerraum.\r\n"
           "Beispiel: 09:03 11:00 oder 23:30 00:10\r\n"
           "Machen Sie keine Eingabe, ist der Timer nicht gesetzt!";
}

} // namespace sonabel
