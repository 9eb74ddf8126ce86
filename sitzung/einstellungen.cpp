/*
 * Reads and writes the one-line settings file. EinstellungenLesen takes the first line, and
 * EinstellungenAusZeile splits it at commas into five fields and checks each one.
 * EinstellungsZeile builds the line that EinstellungenSchreiben hands to DateiErsetzen. The first
 * comma always ends the folder field, so a folder containing a comma shifts every later field.
 */
#include "sitzung/einstellungen.h"

#include "core/dateien.h"
#include "core/pfade.h"
#include "core/text.h"
#include "wav/wav.h"

#include <charconv>
#include <fstream>
#include <limits>
#include <vector>

namespace sonabel {

namespace {

// Parses the trimmed field through long long and then checks the range of Zahl. Empty text, a
// non-digit tail such as "12abc", or a value such as 40000 for int16_t gives nullopt. A leading
// minus is accepted, so " -5 " gives -5.
template <typename Zahl> std::optional<Zahl> ZahlLesen(const std::string& feld) {
    std::string text = Getrimmt(feld);
    long long wert = 0;
    auto [ende, fehler] = std::from_chars(text.data(), text.data() + text.size(), wert);
    if (text.empty() || fehler != std::errc() || ende != text.data() + text.size() ||
        wert < std::numeric_limits<Zahl>::min() || wert > std::numeric_limits<Zahl>::max()) {
        return std::nullopt;
    }
    return static_cast<Zahl>(wert);
}

} // namespace

std::string StandardEinstellungsZeile() {
    return Heimordner() + "Aufnahmen/ , 13 , 100 , 1 , 1";
}

std::string EinstellungsZeile(const Einstellungen& e) {
    return e.aufnahmeordner + ", " + std::to_string(e.qualitaet) + " , " +
           std::to_string(e.sprungweite) + " , " + std::to_string(e.startinfo) + " , " +
           std::to_string(e.piepser) + " \r\n";
}

std::optional<Einstellungen> EinstellungenAusZeile(const std::string& zeile) {
    std::vector<std::string> felder;
    std::string::size_type anfang = 0;
    // Stops after five fields, so any text after the fifth comma is ignored. For example,
    // "a,1,2,3,4,extra" gives the fields a, 1, 2, 3 and 4.
    while (felder.size() < 5) {
        auto komma = zeile.find(',', anfang);
        // For a last field without a comma, npos as the count takes the rest of the line.
        felder.push_back(zeile.substr(anfang, komma == std::string::npos ? komma : komma - anfang));
        if (komma == std::string::npos) {
            break;
        }
        anfang = komma + 1;
    }
    if (felder.size() < 5) {
        return std::nullopt;
    }
    Einstellungen e;
    e.aufnahmeordner = Getrimmt(felder[0]);
    auto qualitaet = ZahlLesen<std::int16_t>(felder[1]);
    auto sprungweite = ZahlLesen<std::int32_t>(felder[2]);
    auto startinfo = ZahlLesen<std::int16_t>(felder[3]);
    auto piepser = ZahlLesen<std::int16_t>(felder[4]);
    // Only the quality mode is checked against the table size. Jump width, start-info and beep
    // values pass as any number of their type.
    if (e.aufnahmeordner.empty() || !qualitaet || !sprungweite || !startinfo || !piepser ||
        *qualitaet < 0 || *qualitaet >= AnzahlAufnahmemodi) {
        return std::nullopt;
    }
    e.qualitaet = *qualitaet;
    e.sprungweite = *sprungweite;
    e.startinfo = *startinfo;
    e.piepser = *piepser;
    return e;
}

std::optional<Einstellungen> EinstellungenLesen(const std::string& pfad) {
    std::ifstream datei(pfad);
    std::string zeile;
    // Only the first line counts. A file that cannot be opened, or an empty one, gives nullopt
    // just like a malformed line.
    if (!datei || !std::getline(datei, zeile)) {
        return std::nullopt;
    }
    return EinstellungenAusZeile(zeile);
}

bool EinstellungenSchreiben(const std::string& pfad, const Einstellungen& einstellungen) {
    return DateiErsetzen(pfad, EinstellungsZeile(einstellungen));
}

} // namespace sonabel
