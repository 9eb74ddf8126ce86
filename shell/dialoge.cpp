#include "shell/dialoge.h"

#include "core/pfade.h"
#include "fenster/hauptfenster.h"
#include "shell/hilfe.h"
#include "shell/hilfetext.h"
#include "shell/optionen.h"
#include "shell/startinfo.h"

namespace sonabel {

std::optional<std::string> Form1Hilfethema(int tabIndex) {
    return Hilfethema(Hilfefenster::form1, tabIndex);
}

void HilfeZeigen(Hauptfenster& fenster) {
    HilfeAnzeigen(fenster, Datendatei("sonabel.hilfe"));
}

void StartinfoZeigen(Hauptfenster& fenster) {
    StartinfoAnzeigen(fenster, Datendatei("Sb2011.sti"));
}

void CmdOptionenClick(Hauptfenster& fenster) {
    fenster.WiedergabeStoppen();
    {
        Optionen optionen(fenster);
        optionen.exec();
    }
    fenster.ListeAktualisieren();
    fenster.NaechsterTrackname();
}

} // namespace sonabel
