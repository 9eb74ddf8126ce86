#include "fenster/meldungen.h"
#include "fenster/textfeldzugang.h"
#include "media/medien.h"
#include "shell/beendigung.h"
#include "shell/form1.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>

#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

// The manual page is made from this text at build time.
constexpr const char* Hilfetext =
    "Aufruf: sonabel [DATEI]\n"
    "\n"
    "Nimmt WAV-Dateien auf, spielt sie ab und bearbeitet sie, ganz mit der Tastatur und so,\n"
    "dass ein Bildschirmleser wie Orca jedes Fenster vorliest. Alt+H gibt die Hilfe zu dem\n"
    "Element, das den Fokus hat.\n"
    "\n"
    "Mit DATEI ist der Ordner dieser Datei in dieser Sitzung der Trackordner; eine MP3-Datei\n"
    "wird im MP3-Fenster gewählt und abgespielt, sobald dessen Liste den Fokus hat.\n"
    "\n"
    "Optionen:\n"
    "  --help     zeigt diese Hilfe und endet\n"
    "  --version  zeigt die Version und endet\n"
    "\n"
    "Die Einstellungen stehen in ~/.config/sonabel/ (oder $XDG_CONFIG_HOME/sonabel/).\n"
    "\n"
    "Rückgabewert: 0 nach dem Schließen des Fensters, 1 wenn Sonabel nicht starten konnte.\n";

} // namespace

int main(int argc, char** argv) {
    // Answered before any window or sound device is opened, also without a display.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(Hilfetext, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("sonabel " SONABEL_VERSION);
        return 0;
    }
    // A write past the file-size limit fails like one on a full disk and is reported as such.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    sonabel::TextfelderGanzLesbar();
    // German buttons in message and input boxes ("Ja", "Nein", "Abbrechen").
    QTranslator qtDeutsch;
    if (qtDeutsch.load(QLocale(QLocale::German, QLocale::Germany), "qtbase", "_",
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        app.installTranslator(&qtDeutsch);
    }
    std::vector<std::string> argumente;
    for (const QString& argument : app.arguments().mid(1)) {
        argumente.push_back(argument.toStdString());
    }
    sonabel::form1 fenster;
    // Ending by a signal closes the window first, also from inside an open dialog.
    bool beendet = false;
    sonabel::Beendigungssignale signale([&fenster, &beendet] {
        beendet = true;
        fenster.close();
        QCoreApplication::exit(0);
    });
    if (!fenster.Starten(sonabel::StandardStartvorgaben(argumente))) {
        return 1;
    }
    if (beendet) {
        return 0;
    }
    fenster.showMaximized();
    // Once, after the window is there, so that the screen reader reads it over the window;
    // every file operation keeps working without sound.
    QTimer::singleShot(0, &fenster, [&fenster] {
        if (auto hinweis = sonabel::MedienHinweis()) {
            sonabel::Meldung(&fenster, QString::fromStdString(*hinweis), "Information");
        }
    });
    int status = app.exec();
    // Also when the program ends without closing its window.
    if (const std::string& warten = fenster.Zustand().wartesignalPfad; !warten.empty()) {
        std::remove(warten.c_str());
    }
    return status;
}
