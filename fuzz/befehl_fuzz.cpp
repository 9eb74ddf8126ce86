// The media command parser on any text: it reads a command or names an error of its table.
#include "fuzz/pruefen.h"
#include "media/befehl.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    using namespace sonabel;
    const std::string_view text(reinterpret_cast<const char*>(daten), groesse);
    const auto befehl = BefehlLesen(text);
    if (const auto* gelesen = std::get_if<Befehl>(&befehl)) {
        FUZZ_PRUEFEN(gelesen->ausfuehren != nullptr); // every verb's row names its handler
    }
    if (const auto* fehler = std::get_if<Medienfehler>(&befehl)) {
        FUZZ_PRUEFEN(*fehler != MedienOk);
        FUZZ_PRUEFEN(MedienFehlertext(*fehler) != MedienFehlertext(-1));
    }
    if (auto woerter = Woerter(text)) {
        for (const auto& wort : *woerter) {
            FUZZ_PRUEFEN(wort.size() <= text.size());
        }
    }
    return 0;
}
