"""Checks what the screen reader says over one short path: start, move through the track list,
raise a track's level. Orca runs headless with a German locale and writes every utterance to its
debug file; the speech must hold the selected entry, "Moment bitte..." while the operation runs,
the message at its end and the entry again afterwards, and the undo and redo of it.
"""

import contextlib
import fcntl
import os
import pty
import re
import signal
import subprocess
import sys
import threading
import time

from zugang import (BUSYTEXT, LANGER_TRACK, NAECHSTER_TRACK, PROGRAMMTITEL, TMP, Bus, Programm,
                    alle, ausfuehren, lauf_vorbereiten, programm_suchen, taste)

DEBUGDATEI = os.path.join(TMP, "orca-debug.txt")
FERTIG = "Die Optimierung ist fertig!"


SPRECHZEILE = re.compile(r"SPEECH OUTPUT: '(.*)' ?\{'established")


class Mitschrift:
    """Orca's debug output as it is written, and every utterance in it. Orca writes to a
    terminal, so that each line arrives at once instead of in blocks; a thread copies it into the
    debug file and collects the utterances."""

    def __init__(self):
        self.haupt, self.neben = pty.openpty()
        self.datei = open(DEBUGDATEI, "wb")
        self.saetze = []
        self.zeilen = []
        self.faden = threading.Thread(target=self._lesen, daemon=True)
        self.faden.start()

    def _lesen(self):
        rest = b""
        # An utterance with line breaks (a message of two lines) spans several lines of the log.
        offen = None
        while True:
            try:
                daten = os.read(self.haupt, 65536)
            except OSError:
                break
            if not daten:
                break
            self.datei.write(daten)
            self.datei.flush()
            *zeilen, rest = (rest + daten).split(b"\n")
            for zeile in zeilen:
                zeile = zeile.decode("utf-8", "replace").rstrip()
                self.zeilen = self.zeilen[-20:] + [zeile]
                if offen is not None:
                    offen += " " + zeile
                elif "SPEECH OUTPUT: '" in zeile:
                    offen = zeile
                else:
                    continue
                treffer = SPRECHZEILE.search(offen)
                if treffer:
                    self.saetze.append(treffer.group(1))
                    offen = None
                elif len(offen) > 5000:
                    offen = None

    def gesprochen(self):
        return list(self.saetze)

    def schliessen(self):
        os.close(self.neben)
        self.faden.join(10)
        os.close(self.haupt)
        self.datei.close()


def a11y_adresse():
    ergebnis = subprocess.run(
        ["dbus-send", "--session", "--print-reply=literal", "--dest=org.a11y.Bus",
         "/org/a11y/bus", "org.a11y.Bus.GetAddress"], capture_output=True, text=True)
    return ergebnis.stdout.strip()


def angemeldete_ereignisse(adresse):
    """The events that clients of the accessibility bus listen for."""
    ergebnis = subprocess.run(
        ["dbus-send", "--bus=" + adresse, "--print-reply", "--dest=org.a11y.atspi.Registry",
         "/org/a11y/atspi/registry", "org.a11y.atspi.Registry.GetRegisteredEvents"],
        capture_output=True, text=True)
    return ergebnis.stdout


def einheitlich(text):
    return " ".join(text.split())


def stelle(saetze, text, ab=0):
    """Index of the first utterance from ab on that contains text, or -1."""
    gesucht = einheitlich(text)
    for i in range(ab, len(saetze)):
        if gesucht in einheitlich(saetze[i]):
            return i
    return -1


def orca_beenden(orca):
    """Orca ends on SIGTERM once its main loop runs Python code again: a key press makes it. A
    second SIGTERM makes it end at once. Its lines are complete either way, as each line is
    written when it is made."""
    for versuch in range(2):
        orca.send_signal(signal.SIGTERM)
        ende = time.monotonic() + 8
        while orca.poll() is None and time.monotonic() < ende:
            taste("shift")
            try:
                orca.wait(0.3)
            except subprocess.TimeoutExpired:
                pass
        if orca.poll() is not None:
            return versuch == 0
    orca.kill()
    orca.wait()
    return False


@contextlib.contextmanager
def orca_laeuft(bilanz, bus):
    """Orca with its transcript, from the moment it listens for focus changes on the
    accessibility bus (then the bus listens too); yields (orca, mitschrift), orca None when it
    did not come up (counted as a failure). On leaving, Orca is ended if it still runs and the
    transcript is closed; its utterances stay readable."""
    mitschrift = Mitschrift()
    orca = subprocess.Popen(["orca", "--debug-file", "/dev/stdout", "-d", "speech", "-d", "braille"],
                            stdout=mitschrift.neben, stderr=mitschrift.neben,
                            stdin=subprocess.DEVNULL)
    try:
        adresse = a11y_adresse()

        def angemeldet():
            ereignisse = angemeldete_ereignisse(adresse)
            return all(e in ereignisse for e in ["Object:StateChanged:Focused", "Window:Activate"])

        bereit = bus.warte(lambda: orca.poll() is not None or angemeldet(), 30)
        if not bilanz.pruefe("Orca meldet sich am Bus an", bereit and orca.poll() is None,
                             "Orca beendet mit %r" % orca.poll()):
            yield None, mitschrift
            return
        bus.lauschen()
        yield orca, mitschrift
    finally:
        if orca.poll() is None:
            orca.kill()
            orca.wait()
        mitschrift.schliessen()


# What Orca must say when the focus comes to each list of the dialogs: the key, what Orca says
# after it, a name for the check (None: a step on the way). A list says its selected entry, not
# only "Liste mit N Einträgen". Back in the main window Orca says its title, or, when the focus
# lands in the track list at once, the list's entry: either marks the way back.
ZURUECK = (PROGRAMMTITEL, ".wav * ")
DIALOGLISTEN = [
    (["alt+o"], "Aufnahmeordner", None),
    (["Tab"], "16Bit 44,1Khz Stereo", "Optionen: die Aufnahmequalität"),
    (["Tab"], "Sprungweite 100", "Optionen: die Sprungweite"),
    (["Escape"], ZURUECK, None),
    (["alt+n"], "100 Prozent", "Niveau: das gewählte Niveau"),
    (["Escape"], ZURUECK, None),
    (["alt+p"], "Absolute Stille", "Pausenschnitt: die Schwelle"),
    (["Tab"], "Schnitt bei drei Sekunden Pause", "Pausenschnitt: die Pausenzeit"),
    (["Escape"], ZURUECK, None),
    (["alt+e"], "Bearbeite den linken Kanal", "Balance: der Kanal"),
    (["Tab"], "Lautstärke auf 110 Prozent", "Balance: die Lautstärke"),
    (["Escape"], ZURUECK, None),
    # A text field is read to its last character, with its selection.
    (["alt+f"], "44100 ausgewählt", "Kopfdaten: die Frequenz ganz"),
    (["Escape"], ZURUECK, None),
]
# Loudness of a short track, after the recording (whose new track is then selected): the spoken
# measurement, the target list, the result. From a button first, so that Alt+1 moves the focus
# (and Orca speaks) wherever it was.
LAUTHEIT = [
    (["shift+Tab"], "Druckknopf", None),
    (["alt+1"], ".wav * ", None),
    (["Up"], "Track002.wav", None),
    (["alt+4"], "Track002.wav: Lautheit minus", "Lautheit: die Messung wird vorgelesen"),
    (["Return"], ZURUECK, None),
    (["alt+g"], "LUFS, Podcast", "Lautheit angleichen: das gewählte Ziel"),
    (["Return"], "LUFS gebracht", "Lautheit angleichen: das Ergebnis wird vorgelesen"),
    (["Return"], ZURUECK, None),
]
PEGEL = re.compile(r"Pegel \d+ %")


def schritte_hoeren(bilanz, bus, mitschrift, schritte):
    """Presses each step's keys and waits for what Orca must say; a step with a name is a check,
    one without ends the walk when it is not heard. False when the walk ended early."""
    for tasten, text, name in schritte:
        ab = len(mitschrift.gesprochen())
        taste(*tasten)
        texte = text if isinstance(text, tuple) else (text,)
        gehoert = bool(bus.warte(lambda: any(stelle(mitschrift.gesprochen(), t, ab) >= 0
                                             for t in texte), 15))
        if name:
            bilanz.pruefe("Orca sagt den gewählten Eintrag: %s \"%s\"" % (name, text), gehoert,
                          " | ".join(mitschrift.gesprochen()[ab:]))
        elif not gehoert:
            bilanz.pruefe("Orca sagt nach %s \"%s\"" % ("+".join(tasten), " oder ".join(texte)), False,
                          " | ".join(mitschrift.gesprochen()[ab:]))
            return False
    return True


def dialoge_hoeren(bilanz, bus, mitschrift, gesagt):
    """Walks the lists of the dialogs, the level of a recording and the loudness of a track as a
    listening user."""
    if not schritte_hoeren(bilanz, bus, mitschrift, DIALOGLISTEN):
        return
    if os.environ.get("SONABEL_KLANGSERVER") != "1":
        bilanz.hinweis("Kein Klangserver: der Pegel einer Aufnahme wird nicht gehört")
        return
    # Recording: Tab from "Stop" over "Pause" to the level, which Orca must say with its value.
    ab = len(mitschrift.gesprochen())
    taste("alt+a")
    if not bilanz.pruefe("Alt+A nimmt auf, der Fokus auf \"Stop\"", gesagt("Stop", ab, 15) >= 0,
                         " | ".join(mitschrift.gesprochen()[ab:])):
        return
    ab = len(mitschrift.gesprochen())
    taste("Tab")
    gesagt("Pause", ab)

    # The first reading comes 800 ms after the start; the user tabs to the level after it.
    def gemessen():
        app = programm_suchen()
        return app is not None and any(PEGEL.search(label.name or "")
                                       for label in alle(app, "label"))

    bus.warte(gemessen, 10)
    ab = len(mitschrift.gesprochen())
    taste("Tab")
    gesagt("Pegel", ab)

    def pegel():
        return any(PEGEL.search(einheitlich(t)) for t in mitschrift.gesprochen()[ab:])

    gehoert = gesagt("%", ab, 5) >= 0 and pegel()
    bilanz.pruefe("Tab auf den Pegel: Orca sagt den Wert (\"Pegel 57 %\")", gehoert,
                  " | ".join(mitschrift.gesprochen()[ab:]))
    # S stops; the list then names the new track.
    ab = len(mitschrift.gesprochen())
    taste("s")
    if gesagt(NAECHSTER_TRACK, ab, 15) >= 0:
        schritte_hoeren(bilanz, bus, mitschrift, LAUTHEIT)


def main(bilanz):
    # The screen reader says the busy button only when the focus is still on it by the time it
    # gets to the event; 40 minutes of audio keep it there for about a second.
    pfad, eintraege = lauf_vorbereiten(bilanz, 2400)
    eintrag = eintraege[LANGER_TRACK]
    erster = sorted(eintraege.values(), key=str.casefold)[0]
    bus = Bus()

    with orca_laeuft(bilanz, bus) as (orca, mitschrift):
        if orca is None:
            return
        with Programm(pfad, bus) as programm:
            if not programm.start_abwarten(bilanz, bus.marke()):
                return

            # As a user who listens: each key once Orca has said what the last one brought.
            def gesagt(text, ab, frist=10):
                gefunden = bus.warte(
                    lambda: stelle(mitschrift.gesprochen(), text, ab) + 1, frist)
                return gefunden - 1 if gefunden else -1

            gesagt("Aufnehmen", 0)
            # An access key from a button that is then hidden: the focus must move once, so
            # that Orca does not drop the question as a flood of focus changes.
            ab = len(mitschrift.gesprochen())
            taste("alt+t")
            frage = gesagt("lautstärkemäßig optimiert werden", ab, 15)
            bilanz.pruefe("Orca liest die Frage nach Alt+T auf \"Aufnehmen\"", frage >= 0,
                          " | ".join(mitschrift.gesprochen()[ab:]))
            # At most the button of the access key itself, no walk through the hidden ones.
            knoepfe = [t for t in mitschrift.gesprochen()[ab:frage] if "Druckknopf" in t]
            bilanz.pruefe("Vor der Frage nennt Orca höchstens einen Knopf", len(knoepfe) <= 1,
                          " | ".join(mitschrift.gesprochen()[ab:frage]))
            ab = len(mitschrift.gesprochen())
            taste("Escape")
            bilanz.pruefe("Nach Nein sagt Orca den gewählten Eintrag der Liste",
                          gesagt(erster, ab) >= 0, " | ".join(mitschrift.gesprochen()[ab:]))
            # Back to a button, so that Alt+1 moves the focus into the list again.
            ab = len(mitschrift.gesprochen())
            taste("shift+Tab")
            gesagt("Programmende", ab)
            weg = {}
            ab = len(mitschrift.gesprochen())
            taste("alt+1")
            weg["Alt+1"] = gesagt(erster, ab) >= 0
            ab = len(mitschrift.gesprochen())
            taste("Down")
            weg["Pfeil runter"] = gesagt(eintrag, ab) >= 0
            ab = len(mitschrift.gesprochen())
            marke = bus.druecke("alt+v")
            weg["Alt+V Fokus"] = bus.warte_fokus(marke, "push button", BUSYTEXT, 15) is not None
            weg["Alt+V Meldung"] = gesagt(FERTIG, ab, 20) >= 0
            ab = len(mitschrift.gesprochen())
            taste("Return")
            weg["Enter"] = gesagt(eintrag, ab) >= 0
            bilanz.pruefe("Der Weg durch die Liste und Volumen läuft durch", all(weg.values()),
                          "Schritte %r; Fokus zuletzt: %r" % (weg, bus.letzter_fokus()))
            # Undo and redo of the operation are heard, each with the track it touched.
            for tasten, text in [("ctrl+z", "Rückgängig: Maximieren von " + LANGER_TRACK),
                                 ("ctrl+y", "Wiederholt: Maximieren von " + LANGER_TRACK)]:
                ab = len(mitschrift.gesprochen())
                taste(tasten)
                bilanz.pruefe("Orca liest nach %s \"%s\"" % (tasten, text), gesagt(text, ab, 15) >= 0,
                              " | ".join(mitschrift.gesprochen()[ab:]))
                ab = len(mitschrift.gesprochen())
                taste("Return")
                gesagt(eintrag, ab)
            # Another operation holds the track (a lock as every operation takes it): Ctrl+Z
            # waits for nothing and Orca says why.
            with open(os.path.join(TMP, "Aufnahmen", LANGER_TRACK), "rb") as gesperrt:
                fcntl.flock(gesperrt, fcntl.LOCK_EX | fcntl.LOCK_NB)
                text = "Die Datei wird gerade von einem anderen Vorgang bearbeitet."
                ab = len(mitschrift.gesprochen())
                taste("ctrl+z")
                bilanz.pruefe("Orca liest nach ctrl+z auf einem gesperrten Track \"%s\"" % text,
                              gesagt(text, ab, 15) >= 0, " | ".join(mitschrift.gesprochen()[ab:]))
                ab = len(mitschrift.gesprochen())
                taste("Return")
                gesagt(eintrag, ab)
            # Another program writes into the track in place after the step: Ctrl+Z leaves the
            # track alone, and Orca says why.
            with open(os.path.join(TMP, "Aufnahmen", LANGER_TRACK), "r+b") as datei:
                datei.seek(100)
                datei.write(b"anders")
            text = "von einem anderen Programm verändert"
            ab = len(mitschrift.gesprochen())
            taste("ctrl+z")
            bilanz.pruefe("Orca liest nach ctrl+z auf einem fremd geänderten Track \"%s\"" % text,
                          gesagt(text, ab, 15) >= 0, " | ".join(mitschrift.gesprochen()[ab:]))
            ab = len(mitschrift.gesprochen())
            taste("Return")
            gesagt(eintrag, ab)
            dialoge_hoeren(bilanz, bus, mitschrift, gesagt)
            # Orca ends while the program still runs: the key presses that wake it reach a window.
            bilanz.pruefe("Orca endet auf SIGTERM", orca_beenden(orca),
                          "Orca: " + " | ".join(mitschrift.zeilen[-5:]))

    saetze = mitschrift.gesprochen()
    vorher = stelle(saetze, eintrag)
    moment = stelle(saetze, BUSYTEXT)
    meldung = stelle(saetze, FERTIG, max(moment, 0))
    danach = stelle(saetze, eintrag, max(moment, meldung, vorher) + 1)
    # What Orca said, without the echo of the keys that moved it on.
    alles = " | ".join(s for s in saetze if s.strip() != "Umschalt links")
    bilanz.pruefe("Orca sagt den Fenstertitel", stelle(saetze, PROGRAMMTITEL) >= 0, alles)
    bilanz.pruefe("Orca spricht Deutsch", stelle(saetze, "Druckknopf") >= 0 or
                  stelle(saetze, "Liste mit") >= 0, alles)
    bilanz.pruefe("Orca sagt den gewählten Eintrag ganz", vorher >= 0, alles)
    bilanz.pruefe("Orca sagt \"%s\", während die Arbeit läuft" % BUSYTEXT,
                  moment > vorher >= 0, alles)
    bilanz.pruefe("Orca liest die Meldung \"%s\"" % FERTIG, meldung >= 0, alles)
    bilanz.pruefe("Orca sagt nach der Meldung den Eintrag wieder", danach > meldung >= 0, alles)
    # A text field reached by its access key is read once, with its label: not its value alone
    # first (the selection Qt makes on the way in).
    bilanz.pruefe("Orca liest den Wert eines Textfelds einmal, mit seinem Namen",
                  not any(einheitlich(s) == "44100" for s in saetze), alles)


if __name__ == "__main__":
    sys.exit(ausfuehren(main))
