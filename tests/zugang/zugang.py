"""Shared parts of the checks that hear sonabel as a blind user does.

scripts/zugang.sh prepares the virtual screen, the window manager, the private D-Bus session and
the accessibility bus and then runs a check with Debian's Python, which has pyatspi. Here: the
tracks and the settings of a run, starting the program, the focus events of the accessibility
bus, keys through xdotool, waiting for conditions, and the tally of passed and failed checks.
"""

import array
import math
import os
import shutil
import subprocess
import time
import traceback
import wave

import pyatspi
from gi.repository import GLib

PROGRAMMTITEL = "Sonabel 2013 pro"
TMP = os.environ["SONABEL_ZUGANG_TMP"]
BUILD = os.environ["SONABEL_BUILD"]

# The buttons of the main window in their tab order: name as the screen reader says it, access
# key. The list follows "X Programmende" in the tab order.
KNOEPFE = [
    ("Aufnehmen", "A"),
    ("Bearbeiten", "B"),
    ("Löschen", "L"),
    ("Umbenennen", "U"),
    ("Optionen", "O"),
    ("Hilfe", "H"),
    ("Volumen", "V"),
    ("Weicher Start", "S"),
    ("Weiches Ende", "D"),
    ("Niveau", "N"),
    ("Tracks optimieren", "T"),
    ("Zusammenfassen", "Z"),
    ("PausenSchnitt", "P"),
    ("Klänge", "Ä"),
    ("MP3 Fenster", "3"),
    ("Konvert nach Mp3", "K"),
    ("2 Kanäle umkehren", "2"),
    ("Wiedergabe", "W"),
    ("Copy", "C"),
    ("Mixer", "M"),
    ("1 = Liste ", "1"),
    ("Kopfdaten", "F"),
    ("Aufnahmetimer", "I"),
    ("Balance", "E"),
    ("X Programmende", "X"),
    ("4 Lautheit", "4"),
    ("Lautheit angleichen", "G"),
]
# Shown only while recording or working.
VERBORGENE_KNOEPFE = ["Pause", "Fortsetzen", "Stop", "Moment bitte..."]
LISTENNAME = "Aufnahmen"
BUSYTEXT = "Moment bitte..."

# The tracks of a run: file name, bits, rate, channels, seconds, format text. Raising the level of
# Track001.wav is the long operation; its length is given by the check. The lower-case name must
# be listed first: the list sorts without regard to case.
TRACKS = [
    ("Track001.wav", 16, 44100, 2, None, "16Bit 44,1Khz Stereo"),
    ("Track002.wav", 16, 22050, 1, 3, "16Bit 22,05Khz Mono"),
    ("interview.wav", 8, 11025, 1, 1, "8Bit 11,025Khz Mono"),
]
NAECHSTER_TRACK = "Track003.wav"
LANGER_TRACK = "Track001.wav"


# ---- Tally -------------------------------------------------------------------------------------


class Bilanz:
    def __init__(self):
        self.bestanden = 0
        self.fehler = 0

    def pruefe(self, name, bedingung, detail=""):
        if bedingung:
            self.bestanden += 1
            print("ok      " + name, flush=True)
        else:
            self.fehler += 1
            print("FEHLER  " + name + (": " + detail if detail else ""), flush=True)
        return bool(bedingung)

    def hinweis(self, text):
        print("Hinweis " + text, flush=True)

    def ende(self):
        print("%d passed, %d failed" % (self.bestanden, self.fehler), flush=True)
        return 1 if self.fehler or not self.bestanden else 0


# ---- Files of a run ----------------------------------------------------------------------------


def wav_schreiben(pfad, bits, rate, kanaele, sekunden):
    """A quiet 441 Hz sine (a whole period is 100 frames at 44100 Hz), at a tenth of full scale."""
    periode = max(1, round(rate / 441))
    if bits == 16:
        werte = [int(3000 * math.sin(2 * math.pi * i / periode)) for i in range(periode)]
        rahmen = array.array("h", [w for w in werte for _ in range(kanaele)]).tobytes()
    else:
        werte = [128 + int(12 * math.sin(2 * math.pi * i / periode)) for i in range(periode)]
        rahmen = bytes(w for w in werte for _ in range(kanaele))
    sekunde = rahmen * (rate // periode) + rahmen[: (rate % periode) * len(rahmen) // periode]
    with wave.open(pfad, "wb") as w:
        w.setnchannels(kanaele)
        w.setsampwidth(bits // 8)
        w.setframerate(rate)
        for _ in range(sekunden):
            w.writeframes(sekunde)


def eintragstext(pfad, bytes_pro_sekunde, formattext):
    """The list entry the user hears for a file: name, size, duration and format."""
    laenge = os.path.getsize(pfad)
    groesse, stufe = laenge, 0
    while groesse > 1000 and stufe < 4:
        groesse = round(groesse / 1000)  # halves to the even number
        stufe += 1
    einheit = ["Byt ", "KB  ", "MB  ", "GB  ", "KGB "][stufe]
    sekunden = laenge // bytes_pro_sekunde
    dauer = "%d:%02d" % (sekunden // 60, sekunden % 60)
    return "%s * %d%s  %s  %s" % (os.path.basename(pfad), groesse, einheit, dauer, formattext)


def lauf_vorbereiten(bilanz, lang_sekunden):
    """Program folder, track folder and settings of this run; returns (program, entries).
    Track001.wav lasts lang_sekunden.

    The program runs from a copy of the build's program folder, so that a rebuild during the run
    cannot change it."""
    programm = os.path.join(TMP, "programm")
    os.makedirs(programm)
    for name in ["sonabel", "pegelwart", "SBbeep", "sonabel-medien", "warten.sbw",
                 "sonabel.hilfe", "Sb2011.sti", "doppel.wav"]:
        quelle = os.path.join(BUILD, name)
        if os.path.isfile(quelle):
            shutil.copy2(quelle, programm)
    if not os.path.exists(os.path.join(programm, "warten.sbw")):
        # The windows are under test here, not the shipped files.
        bilanz.hinweis("warten.sbw fehlt im Buildordner; eine stille Ersatzdatei wird benutzt")
        wav_schreiben(os.path.join(programm, "warten.sbw"), 16, 44100, 2, 1)

    ordner = os.path.join(TMP, "Aufnahmen")
    os.makedirs(ordner)
    eintraege = {}
    for name, bits, rate, kanaele, sekunden, formattext in TRACKS:
        pfad = os.path.join(ordner, name)
        wav_schreiben(pfad, bits, rate, kanaele, sekunden or lang_sekunden)
        eintraege[name] = eintragstext(pfad, rate * kanaele * bits // 8, formattext)

    konfig = os.path.join(os.environ["XDG_CONFIG_HOME"], "sonabel")
    os.makedirs(konfig, exist_ok=True)
    # Start-info switch 0: no start-info window.
    with open(os.path.join(konfig, "sonabel.dat"), "wb") as datei:
        datei.write((ordner + "/ , 13 , 100 , 0 , 1\r\n").encode())
    return os.path.join(programm, "sonabel"), eintraege


# ---- Events and waiting ------------------------------------------------------------------------


class Ereignis:
    def __init__(self, typ, rolle, name, quelle):
        self.typ, self.rolle, self.name, self.quelle = typ, rolle, name, quelle

    def __repr__(self):
        return "%s %s %r" % (self.typ, self.rolle, self.name)


class Bus:
    """Focus and window events of the accessibility bus, in the order they arrive."""

    def __init__(self):
        self.ereignisse = []
        self._kontext = GLib.MainContext.default()
        # Wakes the blocking main-loop iteration regularly, so that waits can see their deadline.
        GLib.timeout_add(20, lambda: True)

    def lauschen(self):
        pyatspi.Registry.registerEventListener(
            self._ereignis, "object:state-changed:focused", "object:state-changed:showing",
            "window:activate")

    def _ereignis(self, e):
        if e.type.startswith("object:state-changed") and not e.detail1:
            return
        try:
            rolle, name = e.source.getRoleName(), e.source.name
        except Exception:  # the object may be gone already
            rolle, name = "?", "?"
        typ = "fokus" if e.type.startswith("object:state-changed:focused") else \
            "erscheint" if e.type.startswith("object:state-changed:showing") else "fenster"
        self.ereignisse.append(Ereignis(typ, rolle, name, e.source))

    def marke(self):
        return len(self.ereignisse)

    def druecke(self, *tasten):
        """Presses keys; returns the mark of the events that follow them."""
        marke = self.marke()
        taste(*tasten)
        return marke

    def fokus_seit(self, marke):
        return [e for e in self.ereignisse[marke:] if e.typ == "fokus"]

    def letzter_fokus(self):
        fokus = self.fokus_seit(0)
        return fokus[-1] if fokus else None

    def warte(self, bedingung, frist=10.0):
        """Lets events arrive until bedingung() gives a true value (returned) or the time is up
        (None)."""
        ende = time.monotonic() + frist
        while True:
            while self._kontext.pending():
                self._kontext.iteration(False)
            ergebnis = bedingung()
            if ergebnis:
                return ergebnis
            if time.monotonic() > ende:
                return None
            self._kontext.iteration(True)

    def warte_fokus(self, marke, rolle, name=None, frist=10.0, nach=None):
        """The first focus event since marke on an object of this role (and name); with nach, only
        one that follows a focus event matching nach=(role, name)."""

        def suche():
            fokus = self.fokus_seit(marke)
            if nach:
                stellen = [i for i, e in enumerate(fokus)
                           if e.rolle == nach[0] and (nach[1] is None or e.name == nach[1])]
                if not stellen:
                    return None
                fokus = fokus[stellen[0] + 1:]
            for e in fokus:
                if e.rolle == rolle and (name is None or e.name == name):
                    return e
            return None

        return self.warte(suche, frist)


def taste(*tasten):
    subprocess.run(["xdotool", "key", "--delay", "30"] + list(tasten), check=True)


def x_fokus_name():
    ergebnis = subprocess.run(["xdotool", "getwindowfocus", "getwindowname"],
                              capture_output=True, text=True)
    return ergebnis.stdout.strip() if ergebnis.returncode == 0 else ""


def programm_suchen():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "sonabel":
            return app
    return None


def hauptfenster(app):
    for kind in app:
        if kind is not None and kind.name == PROGRAMMTITEL:
            return kind
    return None


def alle(wurzel, rolle):
    """Every object of this role below wurzel, in tree order."""
    gefunden = []

    def gehe(objekt):
        for kind in objekt:
            if kind is None:
                continue
            if kind.getRoleName() == rolle:
                gefunden.append(kind)
            gehe(kind)

    gehe(wurzel)
    return gefunden


def sichtbar(objekt):
    return objekt.getState().contains(pyatspi.STATE_SHOWING)


def zugriffstaste(objekt):
    """The access key the screen reader announces, as "Alt+X", or ""."""
    try:
        aktion = objekt.queryAction()
    except NotImplementedError:
        return ""
    for i in range(aktion.nActions):
        bindung = aktion.getKeyBinding(i)
        if bindung:
            return bindung
    return ""


def vorgelesener_text(objekt):
    """The text of a field as Orca reads it: it takes the text up to the end of the last run of
    text attributes, so a field whose runs end early is read short."""
    text = objekt.queryText()
    anzahl = text.characterCount
    ende = 0
    for stelle in range(anzahl):
        _, _, bis = text.getAttributes(stelle)
        ende = max(ende, bis)
    return text.getText(0, min(ende, anzahl)), text.getText(0, -1)


def fenster_von(objekt):
    """The top-level window an object lives in."""
    while objekt is not None:
        eltern = objekt.parent
        if eltern is None or eltern.getRoleName() == "application":
            return objekt
        objekt = eltern
    return None


def meldungstext(fenster):
    return " ".join(label.name for label in alle(fenster, "label") if label.name)


class Programm:
    """sonabel as a process of this run; ended on leaving the with block."""

    def __init__(self, pfad, bus):
        self.pfad, self.bus = pfad, bus
        self.prozess = None

    def __enter__(self):
        self.protokoll = open(os.path.join(TMP, "sonabel.log"), "w")
        self.prozess = subprocess.Popen([self.pfad], stdout=self.protokoll,
                                        stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        return self

    def __exit__(self, *fehler):
        if self.prozess.poll() is None:
            self.prozess.terminate()
            try:
                self.prozess.wait(5)
            except subprocess.TimeoutExpired:
                self.prozess.kill()
                self.prozess.wait()
        self.protokoll.close()

    def ausgabe(self):
        self.protokoll.flush()
        with open(self.protokoll.name, errors="replace") as datei:
            return datei.read()[-2000:]

    def start_abwarten(self, bilanz, marke):
        """Waits for the window and its first focus, on the accessibility bus and in X. A message
        box shown at start (for example: no sound device) is noted and closed."""
        bus = self.bus

        def bereit():
            if self.prozess.poll() is not None:
                return "beendet"
            letzter = bus.letzter_fokus()
            if letzter is None or bus.marke() <= marke:
                return None
            fenster = fenster_von(letzter.quelle)
            if fenster is not None and fenster.getRoleName() == "alert":
                return "meldung"
            if fenster is not None and fenster.name == PROGRAMMTITEL and \
                    x_fokus_name() == PROGRAMMTITEL:
                return "fenster"
            return None

        for _ in range(3):
            zustand = bus.warte(bereit, 30)
            if zustand == "meldung":
                fenster = fenster_von(bus.letzter_fokus().quelle)
                bilanz.hinweis("Meldung beim Start: " + meldungstext(fenster))
                marke = bus.marke()
                taste("Return")
                continue
            break
        if zustand != "fenster":
            bilanz.pruefe("sonabel startet und zeigt sein Fenster", False,
                          "Zustand %s; Ausgabe: %s" % (zustand, self.ausgabe()))
            return False
        return True


def ausfuehren(pruefung):
    """Runs pruefung(bilanz); an unexpected error counts as a failure, and the summary line is
    printed in any case."""
    bilanz = Bilanz()
    try:
        pruefung(bilanz)
    except Exception:
        traceback.print_exc()
        bilanz.pruefe("Prüfung ohne unerwarteten Fehler durchlaufen", False)
    return bilanz.ende()
