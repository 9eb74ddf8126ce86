/*
 * Runs pegelwart's measuring loop: each cycle waits 100 ms and returns 0 once the run flag is
 * gone. Otherwise it records about one second through the alias recwave as 44100 Hz 16-bit stereo
 * and saves it as peek.wav in the runtime folder. It then writes that take's largest value, as
 * percent, into the peak file.
 */
#include "recording/pegelwart.h"

#include "core/dateien.h"
#include "media/medien.h"
#include "recording/aufnahme.h"

namespace sonabel {

int PegelwartLaufen(const Pegelwartumgebung& u) {
    const std::string peekdatei = Peekdatei(u.laufzeitordner);
    const std::string laufflag = Laufflag(u.laufzeitordner);
    const std::string aufnahme = u.laufzeitordner + "peek.wav";
    // The measuring take's format: the scan below reads 16-bit samples.
    const std::string rate = "44100", bits = "16", kanaele = "2";
    auto fehler = [&](const char* text) {
        MedienBefehl("close recwave");
        u.melden(text);
        return 1;
    };
    // The run flag is checked only at the top of a cycle, so a flag deleted mid-cycle still lets
    // the current second be recorded, saved and measured.
    for (;;) {
        u.warten(100);
        if (!DateiVorhanden(laufflag)) {
            return 0;
        }
        // A recwave still open from an earlier cycle is closed first, so the alias is free for the
        // new take.
        MedienBefehl("close recwave");
        if (MedienBefehl("open new type waveaudio alias recwave").fehler != 0) {
            return fehler("Fehler beim Anlegen der Pegelwartdatei!");
        }
        MedienBefehl("seek recwave to start");
        MedienBefehl("set recwave samplespersec " + rate);
        MedienBefehl("set recwave bitspersample " + bits);
        MedienBefehl("set recwave channels " + kanaele);
        if (MedienBefehl("record recwave").fehler != 0) {
            return fehler("Fehler beim Aufnehmen der Pegelwartdatei!");
        }
        u.warten(1000);
        if (MedienBefehl("stop recwave").fehler != 0) {
            return fehler("Fehler beim Beenden der Pegelwartaufnahme.");
        }
        if (MedienBefehl("save recwave " + PfadImBefehl(aufnahme)).fehler != 0) {
            return fehler("Fehler beim Speichern der Pegelwartdatei.");
        }
        // A failed close reports directly instead of through fehler, which would issue a second
        // close.
        if (MedienBefehl("close recwave").fehler != 0) {
            u.melden("Fehler beim Schließen der Pegelwartaufnahme.");
            return 1;
        }
        PeekdateiSchreiben(peekdatei, PegelProzent(GroessterWert(aufnahme)));
    }
}

} // namespace sonabel
