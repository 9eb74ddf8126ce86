// Runs media commands, given as arguments or as lines on standard input, and prints for each
// the error number and the answer, for example:
//   sonabel-medien 'open "a.wav" type waveaudio alias TempMCI' 'status TempMCI length'
#include "media/medien.h"

#include <iostream>
#include <string>

namespace {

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
