// Runs media commands, given as arguments or as lines on standard input, and prints for each
// the error number and the answer, for example:
//   sonabel-medien 'open "a.wav" type waveaudio alias TempMCI' 'status TempMCI length'
#include "media/medien.h"

#include <cstring>
#include <iostream>
#include <string>

namespace {

// The manual page is made from this text at build time.
constexpr const char* Hilfetext =
    "Aufruf: sonabel-medien [BEFEHL]...\n"
    "\n"
    "Führt Medienbefehle aus, so wie sonabel sie zum Abspielen und Aufnehmen gibt, und gibt\n"
    "für jeden eine Zeile aus: die Fehlernummer (0 bei Erfolg) und, wenn es eine gibt, die\n"
    "Antwort. Ohne BEFEHL liest sonabel-medien die Befehle zeilenweise von der\n"
    "Standardeingabe; leere Zeilen und Zeilen, die mit # beginnen, werden übergangen. Am\n"
    "Ende werden alle geöffneten Geräte geschlossen.\n"
    "\n"
    "Optionen:\n"
    "  --help     zeigt diese Hilfe und endet\n"
    "  --version  zeigt die Version und endet\n"
    "\n"
    "Beispiel:\n"
    "  sonabel-medien 'open \"a.wav\" type waveaudio alias TempMCI' 'status TempMCI length'\n"
    "\n"
    "Rückgabewert: immer 0; ob ein Befehl gelang, sagt seine Fehlernummer.\n";

void Ausfuehren(const std::string& befehl) {
    if (befehl.empty() || befehl[0] == '#') {
        return;
    }
    sonabel::MedienErgebnis e = sonabel::MedienBefehl(befehl);
    std::cout << e.fehler;
    if (!e.antwort.empty()) {
        std::cout << ' ' << e.antwort;
    }
    std::cout << std::endl;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::cout << Hilfetext;
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::cout << "sonabel-medien " SONABEL_VERSION "\n";
        return 0;
    }
    if (auto hinweis = sonabel::MedienHinweis()) {
        std::cerr << *hinweis << std::endl;
    }
    if (argc > 1) {
        for (int i = 1; i < argc; ++i) {
            Ausfuehren(argv[i]);
        }
    } else {
        for (std::string zeile; std::getline(std::cin, zeile);) {
            if (!zeile.empty() && zeile.back() == '\r') {
                zeile.pop_back();
            }
            Ausfuehren(zeile);
        }
    }
    sonabel::MedienBefehl("close all");
    return 0;
}
