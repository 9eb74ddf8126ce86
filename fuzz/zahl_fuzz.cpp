// The numbers a user types: the answers of the input boxes (the one leading-number rule, the
// editor's time jump, the frequency, bit rate, factor and echo boxes) and sonabel-cli's number
// arguments, on any text. Each gives a number in the range its caller relies on or none, and a
// time, however large, becomes a byte offset within the track for every recording format.
#include "cli/befehlszeile.h"
#include "core/zahl.h"
#include "editor/bearbeitung.h"
#include "editor/editorsteuerung.h"
#include "effects/klangeffekte.h"
#include "fuzz/pruefen.h"
#include "kopf/kopfeditor.h"
#include "mp3/mp3.h"
#include "wav/wav.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace {

using namespace sonabel;

bool Ziffer(char c) {
    return c >= '0' && c <= '9';
}

// Whether the text begins with a number by the rule, found without the parser.
bool BeginntMitZahl(std::string_view text) {
    std::size_t i = text.find_first_not_of(" \t");
    if (i == std::string_view::npos) {
        return false;
    }
    if (text[i] == '+' || text[i] == '-') {
        ++i;
    }
    if (i < text.size() && Ziffer(text[i])) {
        return true;
    }
    return i + 1 < text.size() && text[i] == '.' && Ziffer(text[i + 1]);
}

// A time in milliseconds as a byte offset of a track of every recording format.
void OffsetPruefen(std::int64_t ms, std::int64_t datenLaenge) {
    for (const auto& modus : Aufnahmemodi()) {
        Spurformat format{modus.bits, modus.samplesProSekunde, modus.kanaele, datenLaenge};
        const std::int64_t offset = DatenOffset(format, ms);
        FUZZ_PRUEFEN(offset >= 0 && offset <= datenLaenge);
        FUZZ_PRUEFEN(offset == datenLaenge || offset % format.Rahmen() == 0);
    }
}

// The CLI's whole-text reading: an int agrees with the 64-bit reading where that fits.
void CliZahlPruefen(std::string_view text) {
    const auto breit = Gelesen<std::int64_t>(text);
    const auto schmal = Gelesen<int>(text);
    const bool passt = breit && *breit >= std::numeric_limits<int>::min() &&
                       *breit <= std::numeric_limits<int>::max();
    FUZZ_PRUEFEN(schmal.has_value() == passt);
    FUZZ_PRUEFEN(!schmal || *schmal == *breit);
    if (breit) {
        // Digits and a leading '-' only: no blank, sign '+' or anything after the number.
        FUZZ_PRUEFEN(!text.empty() && text.find_first_not_of("-0123456789") == text.npos);
    }
    if (const auto kommazahl = Gelesen<double>(text); kommazahl && breit) {
        FUZZ_PRUEFEN(std::isfinite(*kommazahl));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    const std::string text(reinterpret_cast<const char*>(daten), groesse);

    const auto zahl = FuehrendeZahl(text);
    FUZZ_PRUEFEN(zahl.has_value() == BeginntMitZahl(text));
    FUZZ_PRUEFEN(!zahl || !std::isnan(*zahl));
    FUZZ_PRUEFEN(!std::isnan(Zahlwert(text)));
    if (const auto ganz = GanzeZahlImBereich(text, -7, 300)) {
        FUZZ_PRUEFEN(*ganz >= -7 && *ganz <= 300 && std::nearbyint(*zahl) == *ganz);
    }
    if (const auto frequenz = FrequenzAusText(text)) {
        FUZZ_PRUEFEN(*frequenz >= KleinsteWiedergabefrequenz &&
                     *frequenz <= GroessteWiedergabefrequenz);
    }
    if (const auto kbps = BitrateZurAntwort(text)) {
        FUZZ_PRUEFEN(IstMp3Bitrate(*kbps));
    }
    FUZZ_PRUEFEN(Verzerrungsfaktor(text) != 0.0 && !std::isnan(Verzerrungsfaktor(text)));
    const std::int64_t echo = Echolaenge(text);
    FUZZ_PRUEFEN(echo >= -(std::int64_t{1} << 53) && echo <= (std::int64_t{1} << 53));

    // The editor's time jump: seconds, never NaN; any whole millisecond count the user can
    // type lands inside the track.
    if (const auto sekunden = ZeitsprungSekunden(text)) {
        FUZZ_PRUEFEN(!std::isnan(*sekunden));
        if (std::fabs(*sekunden) < 9e15) {
            OffsetPruefen(std::llround(*sekunden * 1000), 1000 * 176400 + 3);
        }
    }
    CliZahlPruefen(text);
    if (const auto ms = Gelesen<std::int64_t>(text)) {
        OffsetPruefen(*ms, 0);
        OffsetPruefen(*ms, 0xFFFFFFFFLL - 44);
    }
    return 0;
}
