// The level measuring program, started hidden by sonabel while a recording runs. It shows no
// window; only an error message appears, in a message box when there is a display, else on
// the error output.
#include "core/pfade.h"
#include "recording/pegelwart.h"

#include <QApplication>
#include <QMessageBox>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <thread>

namespace {

void Melden(int& argc, char** argv, const std::string& text) {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    bool anzeige = (x && *x) || (wayland && *wayland);
    if (!anzeige) {
        std::cerr << "pegelwart: Fehlermeldung: " << text << std::endl;
        return;
    }
    QApplication app(argc, argv);
    QMessageBox::critical(nullptr, "Fehlermeldung", QString::fromStdString(text));
}

// The manual page is made from this text at build time.
constexpr const char* Hilfetext =
    "Aufruf: pegelwart\n"
    "\n"
    "Misst während einer Aufnahme den Pegel für sonabel. sonabel startet pegelwart selbst,\n"
    "unsichtbar; ein Aufruf von Hand ist nicht nötig. pegelwart zeigt kein Fenster und\n"
    "spricht mit sonabel nur über die Dateien peekdatei und peekdatei.tmp im Laufzeitordner\n"
    "($XDG_RUNTIME_DIR/sonabel/ oder /tmp/sonabel-BENUTZERNUMMER/). Nur eine Fehlermeldung\n"
    "erscheint, in einem Meldungsfenster, wenn es eine Anzeige gibt, sonst auf der\n"
    "Fehlerausgabe.\n"
    "\n"
    "Optionen:\n"
    "  --help     zeigt diese Hilfe und endet\n"
    "  --version  zeigt die Version und endet\n"
    "\n"
    "Rückgabewert: 0 wenn sonabel die Messung beendet hat, 1 bei einem Fehler.\n";

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::cout << Hilfetext;
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::cout << "pegelwart " SONABEL_VERSION "\n";
        return 0;
    }
    std::string grund;
    auto ordner = sonabel::Laufzeitordner(&grund);
    if (!ordner) {
        Melden(argc, argv, grund);
        return 1;
    }
    sonabel::Pegelwartumgebung umgebung;
    umgebung.laufzeitordner = *ordner;
    umgebung.warten = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    umgebung.melden = [&](const std::string& text) { Melden(argc, argv, text); };
    return sonabel::PegelwartLaufen(umgebung);
}
