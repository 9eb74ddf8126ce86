"""Checks what the screen reader says in the windows beside the main window, as a listening user
walks them with the keys: the MP3 conversion both ways heard as work ("Moment bitte..." before the
closing message), the editor's help on the resume button, its file choice saying the file it
would take, its K saying the loudness of the block and its Ctrl+Z saying the step it took back,
and the mixer's track list saying the entry the user is on with whether it is chosen.
Orca runs headless with a German locale as in orca.py; its own speech is what is checked.
"""

import os
import re
import sys

from orca import DEBUGDATEI, einheitlich, orca_beenden, orca_laeuft, stelle
from zugang import (BUSYTEXT, LANGER_TRACK, TMP, Bus, Programm, ausfuehren, lauf_vorbereiten,
                    taste)

ERLEDIGT = "Konvertierung erledigt!"
MP3_EINTRAG = LANGER_TRACK[:-4] + ".mp3 * schon konvertiert"
AUFNAHMEN = os.path.join(TMP, "Aufnahmen")


def wav_dateien_ausser(ausgenommen):
    """The WAV files of the track folder but one, as the editor's file choice offers them."""
    return [n for n in os.listdir(AUFNAHMEN)
            if n.lower().endswith(".wav") and n != ausgenommen]


def gewaehlt(text):
    """An entry of the mixer said as chosen: "NAME.wav ausgewählt", not "nicht ausgewählt"."""
    return ".wav ausgewählt" in text


def nicht_gewaehlt(text):
    return ".wav nicht ausgewählt" in text


# The walk: keys, what Orca must say after them (a text it contains, a tuple of alternatives, or
# a test of one utterance), and the name of the check (None: a step on the way, which ends the
# walk when it is not heard). Each step searches Orca's speech from after what the step before
# it heard, so a step without keys checks the order of two utterances.
#
# The track list starts on the first entry; Down selects the long track, which is converted.
WEG = [
    (["alt+1"], ".wav * ", None),
    (["Down"], LANGER_TRACK, None),
    # To MP3 from the main window: the quality, all tracks or this one, then the work.
    (["alt+k"], "Welche Konvertierungsqualität", None),
    (["ctrl+a", "3", "Return"], "Alle Wave-Dateien konvertieren", None),
    (["Return"], BUSYTEXT, "Konvert nach Mp3: Orca sagt \"%s\", während lame läuft" % BUSYTEXT),
    ([], ERLEDIGT, "Konvert nach Mp3: danach die Meldung \"%s\"" % ERLEDIGT),
    (["Return"], LANGER_TRACK, "Konvert nach Mp3: danach wieder der Eintrag"),
    # Back to WAV in the MP3 window, while the file plays: the question, then the work.
    (["alt+3"], MP3_EINTRAG, None),
    (["space"], None, None),
    (["alt+k"], "schon im WAVE-Format vor", None),
    (["Return"], BUSYTEXT, "MP3-Fenster: Orca sagt \"%s\", während lame läuft" % BUSYTEXT),
    ([], ERLEDIGT, "MP3-Fenster: danach die Meldung \"%s\"" % ERLEDIGT),
    (["Return"], MP3_EINTRAG, None),
    (["Escape"], LANGER_TRACK, None),
    # The editor on the long track: the focus to the pause button, P pauses and the focus goes to
    # the resume button; its help is its own.
    (["alt+b"], "Bearbeitung", None),
    ("pause", "Pausenfunktion", None),
    (["p"], "Resumefunktion", None),
    (["alt+h"], "Resume Bearbeitung", "Bearbeitung: Alt+H auf \"r = Resumefunktion\" zeigt "
                                      "dessen Hilfe"),
    (["Escape"], "Resumefunktion", None),
    # I offers the other files; the list says the one it would take.
    (["i"], lambda t: any(n in t for n in wav_dateien_ausser(LANGER_TRACK)),
     "Dateiwahl: Orca sagt die gewählte Datei"),
    (["Escape"], "Resumefunktion", None),
    # K says the loudness of the marked block, and that there is none before F1 and F5 mark it:
    # the block from the pause to a second of playing.
    (["k"], "kein Block markiert", "Bearbeitung: K ohne Block sagt, dass keiner markiert ist"),
    (["Return"], "Resumefunktion", None),
    (["F1"], None, None),
    (["w"], None, None),
    (["F5"], None, None),
    (["k"], "Block: Lautheit minus", "Bearbeitung: K sagt die Lautheit des Blocks"),
    (["Return"], None, None),
    # C covers a click at the block's start; Ctrl+Z takes it back and says which step of which
    # track it took back.
    (["c"], None, None),
    (["ctrl+z"], "Rückgängig: Knackser überdecken in " + LANGER_TRACK,
     "Bearbeitung: Strg+Z sagt, welcher Schritt des Tracks zurückgenommen wurde"),
    (["Return"], None, None),
    (["Escape"], ".wav * ", None),
    # The mixer: every entry with its state, said when Space changes it, again when the user
    # comes back to it and when the focus comes back after the refusal of one track alone.
    (["alt+m"], nicht_gewaehlt, "Mixer: die Liste sagt ihren Eintrag beim Öffnen"),
    (["Down"], nicht_gewaehlt, None),
    (["space"], gewaehlt, "Mixer: die Leertaste sagt \"ausgewählt\""),
    (["Up"], nicht_gewaehlt, None),
    (["Down"], gewaehlt, "Mixer: der gewählte Eintrag sagt \"ausgewählt\""),
    (["alt+m"], "Bitte den zweiten Track zum Mischen wählen", None),
    (["Return"], gewaehlt, "Mixer: nach der Meldung sagt die Liste ihren Eintrag"),
    (["space"], nicht_gewaehlt, "Mixer: die Leertaste sagt \"nicht ausgewählt\""),
    (["Up"], nicht_gewaehlt, None),
    (["Down"], nicht_gewaehlt, "Mixer: ein abgewählter Eintrag sagt \"nicht ausgewählt\""),
    (["Escape"], ".wav * ", None),
]


VERBORGEN = re.compile(r"EVENT MANAGER: object:state-changed:showing for \[push button \| [^\]]+\]"
                       r".*\(0, 0,")
FOKUS = re.compile(r"EVENT MANAGER: object:state-changed:focused for \[(.*)\] in .*\(1, 0,")
MELDUNG = re.compile(r"EVENT MANAGER: window:activate for \[alert ")
BUSYFOKUS = "push button | %s" % BUSYTEXT


def busyfokus_pruefen(ab_byte):
    """What Orca's log tells of the way to the closing message, from ab_byte on: how many
    buttons were hidden before the busy button's focus reached Orca (each takes Orca's time, and
    under load the focus comes too late to be spoken), and what else got the focus before the
    message (it would take "Moment bitte..." away before it is said). None when the busy button
    got no focus."""
    with open(DEBUGDATEI, "rb") as datei:
        datei.seek(ab_byte)
        zeilen = datei.read().decode("utf-8", "replace").splitlines()
    verborgen = 0
    busy = False
    danach = []
    for zeile in zeilen:
        fokus = FOKUS.search(zeile)
        if not busy:
            if fokus and fokus.group(1) == BUSYFOKUS:
                busy = True
            elif VERBORGEN.search(zeile):
                verborgen += 1
        elif MELDUNG.search(zeile):
            break
        elif fokus:
            danach.append(fokus.group(1))
    return (verborgen, danach) if busy else None


def passt(erwartet, satz):
    if callable(erwartet):
        return erwartet(einheitlich(satz))
    texte = erwartet if isinstance(erwartet, tuple) else (erwartet,)
    return any(einheitlich(t) in einheitlich(satz) for t in texte)


def weg_gehen(bilanz, bus, mitschrift):
    ab = 0
    ab_byte = 0

    def finden(erwartet, frist):
        gefunden = bus.warte(lambda: next(
            (i + 1 for i, s in enumerate(mitschrift.gesprochen()[ab:], ab) if passt(erwartet, s)),
            None), frist)
        return gefunden - 1 if gefunden else -1

    for tasten, erwartet, name in WEG:
        if tasten == "pause":
            # Tab until the pause button has the focus.
            for _ in range(40):
                ab = len(mitschrift.gesprochen())
                taste("Tab")
                if finden(erwartet, 3) >= 0:
                    break
            else:
                bilanz.pruefe("Tab erreicht \"%s\"" % erwartet, False)
                return
            ab = len(mitschrift.gesprochen())
            continue
        if tasten:
            ab = len(mitschrift.gesprochen())
            ab_byte = os.path.getsize(DEBUGDATEI)
            taste(*tasten)
        if erwartet is None:
            bus.warte(lambda: False, 1)
            ab = len(mitschrift.gesprochen())
            continue
        stelle_ = finden(erwartet, 30)
        gesagt = " | ".join(mitschrift.gesprochen()[ab:])
        if name:
            bilanz.pruefe("Orca: " + name, stelle_ >= 0, gesagt)
        if erwartet == BUSYTEXT:
            # Read once the message is there.
            finden(ERLEDIGT, 60)
            befund = busyfokus_pruefen(ab_byte)
            bilanz.pruefe("Orca: \"%s\" bekommt den Fokus, ohne dass vorher Knöpfe "
                          "verschwinden, und behält ihn bis zur Meldung" % BUSYTEXT,
                          befund == (0, []),
                          "(verborgene Knöpfe davor, Fokus danach): %r" % (befund,))
        elif stelle_ < 0:
            bilanz.pruefe("Orca sagt nach %s, was erwartet wird" % "+".join(tasten), False,
                          gesagt)
            return
        if stelle_ >= 0:
            ab = stelle_ + 1


def main(bilanz):
    # Ten minutes of sound: lame works some seconds each way, so that the busy button keeps the
    # focus until the screen reader gets to it.
    pfad, _ = lauf_vorbereiten(bilanz, 600)
    bus = Bus()
    with orca_laeuft(bilanz, bus) as (orca, mitschrift):
        if orca is None:
            return
        with Programm(pfad, bus) as programm:
            if not programm.start_abwarten(bilanz, bus.marke()):
                return
            bus.warte(lambda: stelle(mitschrift.gesprochen(), "Aufnehmen") >= 0, 10)
            weg_gehen(bilanz, bus, mitschrift)
            bilanz.pruefe("Orca endet auf SIGTERM", orca_beenden(orca),
                          "Orca: " + " | ".join(mitschrift.zeilen[-5:]))


if __name__ == "__main__":
    sys.exit(ausfuehren(main))
