#include "shell/form1.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    sonabel::form1 fenster;
    fenster.show();
    return app.exec();
}
