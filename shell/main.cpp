#include "fenster/meldungen.h"
#include "media/medien.h"
#include "shell/beendigung.h"
#include "shell/form1.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>

#include <csignal>
#include <cstdio>

int main(int argc, char** argv) {
    // A write past the file-size limit fails like one on a full disk and is reported as such.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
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
