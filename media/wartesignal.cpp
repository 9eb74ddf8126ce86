/*
 * Drives the wait sound by media commands addressed by its quoted path; Erneuern asks for the
 * position and, once it is past 20000 ms, closes and replays the sound from its start.
 */
#include "media/wartesignal.h"

#include "media/medien.h"

#include <cstdlib>

namespace sonabel {

void Wartesignal::Starten() {
    MedienBefehl("play " + PfadImBefehl(pfad_));
}

void Wartesignal::Erneuern() {
    MedienErgebnis e = MedienBefehl("status " + PfadImBefehl(pfad_) + " position");
    // A failed status query counts as position 0, so it causes no restart.
    long position = e.fehler == 0 ? std::strtol(e.antwort.c_str(), nullptr, 10) : 0;
    if (position > 20000) {
        MedienBefehl("close " + PfadImBefehl(pfad_));
        MedienBefehl("play " + PfadImBefehl(pfad_));
    }
}

void Wartesignal::Stoppen() {
    MedienBefehl("stop " + PfadImBefehl(pfad_));
}

} // namespace sonabel
