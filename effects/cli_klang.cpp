/*
 * Parses the effekt, echo and mischen commands of sonabel-cli and hands each to EffektVorhoeren,
 * EchoErzeugen or ZweiTracksMischen, with the folder of the (first) input file as the output
 * folder. KlangBefehl picks the handler by the command word. Each handler checks the argument
 * count first, then each number in order, and returns through Aufruf at the first bad one, before
 * any file work starts. The outcome of the work is passed to Melden.
 */
#include "effects/cli_klang.h"

#include "effects/klangeffekte.h"
#include "mixer/mischen.h"
#include "processing/cli/befehlszeile.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>

namespace sonabel {

namespace fs = std::filesystem;

const char* const KlangHilfetext =
    "  effekt DATEI NUMMER [FAKTOR]  schreibt den Klangeffekt NUMMER (0 bis 13 ohne 5, in\n"
    "                                der Reihenfolge des Klangfensters) in vorhören.wav;\n"
    "                                FAKTOR ist der Verzerrungsfaktor der Effekte 10 und 11\n"
    "                                (fehlt er oder ist er 0, gilt 1)\n"
    "  echo DATEI MS                 schreibt die Datei mit einem Echo nach MS Millisekunden\n"
    "                                in vorhören.wav\n"
    "  mischen DATEI1 DATEI2 VERZOEGERUNG1 VERZOEGERUNG2 ABSENKUNG\n"
    "                                mischt zwei Dateien gleichen Formats in gemischt.wav.\n"
    "                                VERZOEGERUNG: Startverzögerung in Millisekunden (0 bis\n"
    "                                30000); die früher beginnende Datei wird, während die\n"
    "                                andere spielt, auf ABSENKUNG Prozent abgesenkt (0, 10,\n"
    "                                ... 90) oder gar nicht (keine)\n";

namespace {

// A number counts only when from_chars consumes the whole text, so "12abc", "" or a value outside
// the range of Zahl all yield nullopt. Leading spaces and a leading plus sign are refused as well.
template <typename Zahl> std::optional<Zahl> Lesen(std::string_view text) {
    Zahl wert{};
    auto [ende, fehler] = std::from_chars(text.data(), text.data() + text.size(), wert);
    if (fehler != std::errc() || ende != text.data() + text.size()) {
        return std::nullopt;
    }
    return wert;
}

// Made absolute first so that a bare name such as "Track001.wav" yields the current directory
// rather than an empty parent path.
fs::path OrdnerVon(const fs::path& datei) {
    return fs::absolute(datei).parent_path();
}

int Effekt(const std::vector<std::string_view>& a) {
    if (a.size() != 3 && a.size() != 4) {
        return Aufruf("Aufruf: sonabel-cli effekt DATEI NUMMER [FAKTOR]");
    }
    auto nummer = Lesen<int>(a[2]);
    // Valid numbers run from 0 to AnzahlKlangeffekte - 1. EchoEintrag is excluded because the echo
    // needs a delay in milliseconds and has its own command.
    if (!nummer || *nummer < 0 || *nummer >= AnzahlKlangeffekte || *nummer == EchoEintrag) {
        return Aufruf("NUMMER muss eine Zahl von 0 bis 13 außer 5 sein (5 ist: sonabel-cli echo).");
    }
    // A missing FAKTOR is passed on as 0, the same as an explicit 0.
    double faktor = 0.0;
    if (a.size() == 4) {
        auto gelesen = Lesen<double>(a[3]);
        if (!gelesen) {
            return Aufruf("FAKTOR muss eine Zahl sein, zum Beispiel 2 oder 0.5.");
        }
        faktor = *gelesen;
    }
    const fs::path datei{std::string(a[1])};
    return Melden(EffektVorhoeren(datei, OrdnerVon(datei), *nummer, faktor));
}

int Echo(const std::vector<std::string_view>& a) {
    if (a.size() != 3) {
        return Aufruf("Aufruf: sonabel-cli echo DATEI MS");
    }
    // Any whole number that fits into int64 is passed on, negative ones included; its range is
    // left to EchoErzeugen.
    auto millisekunden = Lesen<std::int64_t>(a[2]);
    if (!millisekunden) {
        return Aufruf("MS muss eine ganze Zahl sein.");
    }
    const fs::path datei{std::string(a[1])};
    return Melden(EchoErzeugen(datei, OrdnerVon(datei), *millisekunden));
}

int Mischen(const std::vector<std::string_view>& a) {
    if (a.size() != 6) {
        return Aufruf("Aufruf: sonabel-cli mischen DATEI1 DATEI2 VERZOEGERUNG1 VERZOEGERUNG2 "
                      "ABSENKUNG");
    }
    Mischauftrag auftrag;
    auftrag.erste = std::string(a[1]);
    auftrag.zweite = std::string(a[2]);
    // Reads a[3] into verzoegerungEins and a[4] into verzoegerungZwei. Each must lie in
    // 0..LaengsteVerzoegerung inclusive, so 0 is accepted and a value of -1 is refused.
    for (int k = 0; k < 2; ++k) {
        auto ms = Lesen<int>(a[3 + k]);
        if (!ms || *ms < 0 || *ms > LaengsteVerzoegerung) {
            return Aufruf("Die VERZOEGERUNG muss eine Zahl von 0 bis 30000 sein.");
        }
        (k == 0 ? auftrag.verzoegerungEins : auftrag.verzoegerungZwei) = *ms;
    }
    // "keine" maps to KeineAbsenkung. Otherwise the percentage is stored in tens: 30 becomes 3,
    // while 35 (35 % 10 = 5) and 100 are refused.
    if (a[5] == "keine") {
        auftrag.absenkung = KeineAbsenkung;
    } else {
        auto prozent = Lesen<int>(a[5]);
        if (!prozent || *prozent < 0 || *prozent > 90 || *prozent % 10 != 0) {
            return Aufruf("ABSENKUNG muss 0, 10, ... 90 oder keine sein.");
        }
        auftrag.absenkung = *prozent / 10;
    }
    // The mix is written into the folder of the first file, whatever folder the second file is in.
    return Melden(ZweiTracksMischen(auftrag, OrdnerVon(auftrag.erste)));
}

} // namespace

// Returns nullopt for an empty list or an unknown word, so the caller can try its other command
// sets.
std::optional<int> KlangBefehl(const std::vector<std::string_view>& argumente) {
    if (argumente.empty()) {
        return std::nullopt;
    }
    if (argumente[0] == "effekt") {
        return Effekt(argumente);
    }
    if (argumente[0] == "echo") {
        return Echo(argumente);
    }
    if (argumente[0] == "mischen") {
        return Mischen(argumente);
    }
    return std::nullopt;
}

} // namespace sonabel
