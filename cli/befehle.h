#pragma once
// The one command table of sonabel-cli: each row names the command word, its arguments as the
// usage line shows them, how many it takes, what it does (for --help) and the handler that
// runs it. A command is added in one row; --help, the usage errors and the dispatch follow.
#include "cli/befehlszeile.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace sonabel {

inline constexpr std::size_t Beliebig = static_cast<std::size_t>(-1);

struct Befehl {
    std::string_view wort;
    const char* argumente;    // the usage after the word: "DATEI PROZENT", "DATEI MS [MS ...]"
    std::size_t mindestens;   // arguments after the word
    std::size_t hoechstens;   // or Beliebig
    const char* beschreibung; // German, one or more lines without indentation
    int (*ausfuehren)(Argumente argumente); // called with a count inside the bounds
    // What the command does to its file, as its step in the folder's history names it
    // ("Maximieren" becomes "Maximieren von Track001.wav"); none for commands that only read,
    // and for the editor's, which name their steps as the editor's keys do (cli/editor.cpp).
    const char* schritt = nullptr;
    // The options the command takes besides its arguments ("--ersetzen"), blank-separated;
    // the usage shows them after the arguments.
    const char* optionen = nullptr;
};

std::span<const Befehl> Befehle();

// "sonabel-cli WORT ARGUMENTE [OPTION]" of a row, as the usage error and --help show it.
std::string Aufrufzeile(const Befehl& befehl);

// The whole --help text, made from the table.
std::string Hilfetext();

// Runs sonabel-cli with `argumente` (without the program name) and returns the exit status.
int Ausfuehren(std::span<const std::string_view> argumente);

} // namespace sonabel
