// The settings line on any text: whatever it accepts, it must read back the same from the line
// the options dialog would write for it.
#include "fuzz/pruefen.h"
#include "sitzung/einstellungen.h"
#include "wav/wav.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    using namespace sonabel;
    const std::string zeile(reinterpret_cast<const char*>(daten), groesse);
    const auto gelesen = EinstellungenAusZeile(zeile);
    if (!gelesen) {
        return 0;
    }
    FUZZ_PRUEFEN(!gelesen->aufnahmeordner.empty());
    FUZZ_PRUEFEN(gelesen->qualitaet >= 0 && gelesen->qualitaet < AnzahlAufnahmemodi);
    const auto wieder = EinstellungenAusZeile(EinstellungsZeile(*gelesen));
    FUZZ_PRUEFEN(wieder.has_value());
    FUZZ_PRUEFEN(wieder->aufnahmeordner == gelesen->aufnahmeordner);
    FUZZ_PRUEFEN(wieder->qualitaet == gelesen->qualitaet);
    FUZZ_PRUEFEN(wieder->sprungweite == gelesen->sprungweite);
    FUZZ_PRUEFEN(wieder->startinfo == gelesen->startinfo);
    FUZZ_PRUEFEN(wieder->piepser == gelesen->piepser);
    return 0;
}
