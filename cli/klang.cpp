// The sound effects' preview and the echo, written as vorhören.wav beside the track.
#include "cli/handler.h"
#include "effects/klangeffekte.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace sonabel::cli {

namespace fs = std::filesystem;

namespace {
constexpr double GroessterFaktor = 32768.0;
} // namespace

int Effekt(Argumente a) {
    auto nummer = Gelesen<int>(a[1]);
    if (!nummer || *nummer < 0 || *nummer >= AnzahlKlangeffekte || *nummer == EchoEintrag) {
        return Aufruf("NUMMER muss eine Zahl von 0 bis 13 außer 5 sein (5 ist: sonabel-cli echo).");
    }
    double faktor = 0.0;
    if (a.size() == 3) {
        // Beyond ±32768 both distortions give what they give at it: every sample overdriven,
        // none or all silenced. Neither "nan" nor "inf" is a factor.
        auto gelesen = Gelesen<double>(a[2]);
        if (!gelesen || !(*gelesen >= -GroessterFaktor && *gelesen <= GroessterFaktor)) {
            return Aufruf("FAKTOR muss eine Zahl von -32768 bis 32768 sein, zum Beispiel 2 oder "
                          "0.5.");
        }
        faktor = *gelesen;
    }
    const fs::path datei{std::string(a[0])};
    return Melden(EffektVorhoeren(datei, fs::absolute(datei).parent_path(), *nummer, faktor));
}

int Echo(Argumente a) {
    // The longest echo depends on the track's byte rate; the operation names it.
    auto millisekunden = Gelesen<std::int64_t>(a[1]);
    if (!millisekunden || *millisekunden < 0) {
        return Aufruf("MS muss eine ganze Zahl ab 0 sein.");
    }
    const fs::path datei{std::string(a[0])};
    return Melden(EchoErzeugen(datei, fs::absolute(datei).parent_path(), *millisekunden));
}

} // namespace sonabel::cli
