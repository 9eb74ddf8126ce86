// The level measuring program, started hidden by sonabel while a recording runs. It shows no
// window; only an error message appears, in a message box when there is a display, else on
// the error output.
#include "core/pfade.h"
#include "recording/pegelwart.h"

#include <QApplication>
#include <QMessageBox>

#include <chrono>
#include <cstdlib>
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

} // namespace

int main(int argc, char** argv) {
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
