// The header editor: the given format in the track's own format chunk; the samples and every
// other chunk stay.
#include "cli/handler.h"
#include "kopf/kopfeditor.h"
#include "wav/wav.h"

#include <algorithm>
#include <string>

namespace sonabel::cli {

int Kopf(Argumente a) {
    auto frequenz = Gelesen<int>(a[1]);
    if (!frequenz || *frequenz < KleinsteWiedergabefrequenz ||
        *frequenz > GroessteWiedergabefrequenz) {
        return Aufruf("RATE muss eine Zahl von 1000 bis 99999 sein.");
    }
    const auto& tiefen = KopfBittiefen();
    auto tiefe = Gelesen<int>(a[2]);
    if (!tiefe || std::find(tiefen.begin(), tiefen.end(), *tiefe) == tiefen.end()) {
        return Aufruf("BITS muss 8, 16, 24 oder 32 sein.");
    }
    auto anzahl = Gelesen<int>(a[3]);
    if (!anzahl || (*anzahl != 1 && *anzahl != 2)) {
        return Aufruf("KANAELE muss 1 oder 2 sein.");
    }
    const std::string datei(a[0]);
    auto ergebnis = NeuenKopfSchreiben(datei, {*frequenz, *tiefe, *anzahl});
    if (ergebnis.status != Kopfstatus::Fertig) {
        return Melden(false, ergebnis.meldung);
    }
    return Melden(true, Formatbeschreibung(datei));
}

} // namespace sonabel::cli
