#pragma once
// What every command of sonabel-cli shares: the exit codes, the usage error and the report of
// an operation's result, so that all commands answer scripts alike.
#include "processing/verarbeitung.h"

#include <cstdio>
#include <string>

namespace sonabel {

inline constexpr int Erfolg = 0;       // done
inline constexpr int Fehlschlag = 1;   // refused or failed
inline constexpr int Aufruffehler = 2; // the call itself is wrong

// Names the fault of a call on stderr, with where to find help.
inline int Aufruf(const std::string& text) {
    std::fprintf(stderr, "%s\nHilfe: sonabel-cli --help\n", text.c_str());
    return Aufruffehler;
}

// Prints the window's message of a result, on stdout when it succeeded, else on stderr.
inline int Melden(const Ergebnis& ergebnis) {
    if (!ergebnis.meldung.empty()) {
        std::fprintf(Erfolgreich(ergebnis) ? stdout : stderr, "%s\n", ergebnis.meldung.c_str());
    }
    return Erfolgreich(ergebnis) ? Erfolg : Fehlschlag;
}

} // namespace sonabel
