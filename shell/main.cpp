#include "shell/form1.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>

int main(int argc, char** argv) {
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
    if (!fenster.Starten(sonabel::StandardStartvorgaben(argumente))) {
        return 1;
    }
    fenster.showMaximized();
    int status = app.exec();
    // Also when the program ends without closing its window.
    if (const std::string& warten = fenster.Zustand().wartesignalPfad; !warten.empty()) {
        std::remove(warten.c_str());
    }
    return status;
}
