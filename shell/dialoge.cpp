#include "shell/dialoge.h"

#include "core/pfade.h"
#include "fenster/hauptfenster.h"
#include "fenster/hilfe.h"
#include "fenster/hilfetext.h"
#include "shell/optionen.h"
#include "shell/startinfo.h"

namespace sonabel {

std::optional<std::string> Form1Hilfethema(int tabIndex) {
    return Hilfethema(Hilfefenster::form1, tabIndex);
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
    const std::string gewaehlt = fenster.Zustand().gewaehlterDateiname;
    fenster.ListeAktualisieren();
    fenster.NaechsterTrackname();
    // However the options closed, the list has a selected entry that exists and says it.
    fenster.ListeneintragWaehlen(gewaehlt);
    fenster.ListeFokussieren();
}

} // namespace sonabel
