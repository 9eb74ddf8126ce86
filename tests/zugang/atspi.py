"""Walks the main window as a blind user does and checks what the accessibility bus reports:
the title, every button's name and access key, the track list with its entries, the focus moving
with Tab and access keys, Enter, a message box read as an alert, the busy button taking the focus
while a long operation runs, the list entry announced when the focus comes back, and the
dialogs of the main window: every control named, Escape back to the main window; the MP3
window's list entries and counts line; every text field read to its last character; the editor's
file choice and the mixer's track list said with their entry.
"""

import os
import subprocess
import sys

import pyatspi

from zugang import (BUSYTEXT, KNOEPFE, LANGER_TRACK, LISTENNAME, NAECHSTER_TRACK, PROGRAMMTITEL,
                    TMP, VERBORGENE_KNOEPFE, Bus, Programm, alle, ausfuehren, fenster_von,
                    hauptfenster, lauf_vorbereiten, meldungstext, programm_suchen, sichtbar, taste,
                    vorgelesener_text, zugriffstaste)


def baum_pruefen(bilanz, fenster, eintraege):
    knoepfe = {k.name: k for k in alle(fenster, "push button")}
    for name, buchstabe in KNOEPFE:
        knopf = knoepfe.get(name)
        if not bilanz.pruefe("Knopf \"%s\" vorhanden und sichtbar" % name,
                             knopf is not None and sichtbar(knopf),
                             "Knöpfe: %s" % sorted(knoepfe)):
            continue
        bilanz.pruefe("Knopf \"%s\" hat die Zugriffstaste Alt+%s" % (name, buchstabe),
                      zugriffstaste(knopf).lower() == ("alt+" + buchstabe).lower(),
                      "angesagt wird %r" % zugriffstaste(knopf))
    for name in VERBORGENE_KNOEPFE:
        knopf = knoepfe.get(name)
        bilanz.pruefe("Knopf \"%s\" vorhanden und verborgen" % name,
                      knopf is not None and not sichtbar(knopf))
    unbenannt = [k for k in alle(fenster, "push button") if not k.name.strip()]
    bilanz.pruefe("Jeder Knopf hat einen Namen", not unbenannt, "%d ohne Namen" % len(unbenannt))
    # Two visible buttons with one access key: Alt+letter only moves the focus between them.
    tasten = {}
    for knopf in alle(fenster, "push button"):
        if sichtbar(knopf) and zugriffstaste(knopf):
            tasten.setdefault(zugriffstaste(knopf).lower(), []).append(knopf.name)
    doppelt = {t: n for t, n in tasten.items() if len(n) > 1}
    bilanz.pruefe("Keine Zugriffstaste doppelt", not doppelt, str(doppelt))

    listen = alle(fenster, "list")
    if not bilanz.pruefe("Die Trackliste ist da", len(listen) == 1, "%d Listen" % len(listen)):
        return
    liste = listen[0]
    bilanz.pruefe("Die Trackliste heißt \"%s\"" % LISTENNAME, liste.name == LISTENNAME,
                  "Name %r" % liste.name)
    erwartet = sorted(eintraege.values(), key=str.casefold)
    gelesen = [kind.name for kind in liste]
    bilanz.pruefe("Die Einträge sagen Name, Größe, Dauer und Format, ohne Rücksicht auf "
                  "Groß- und Kleinschreibung sortiert", gelesen == erwartet,
                  "gelesen %r, erwartet %r" % (gelesen, erwartet))
    labels = [label.name for label in alle(fenster, "label") if sichtbar(label)]
    bilanz.pruefe("Der Name der nächsten Aufnahme ist zu lesen", NAECHSTER_TRACK in labels,
                  "Beschriftungen: %r" % labels)


def fokus_text(bus, marke):
    return ", ".join("%s %r" % (e.rolle, e.name) for e in bus.fokus_seit(marke)) or "keiner"


def liste_mit_eintrag(bus, marke, eintrag, frist=10.0):
    """The list announced with its entry: a focus event on the entry that follows the list's own,
    or the entry alone."""
    def angesagt():
        fokus = bus.fokus_seit(marke)
        letzte_liste = max((i for i, e in enumerate(fokus) if e.rolle == "list"), default=-1)
        return any(e.rolle == "list item" and e.name == eintrag for e in fokus[letzte_liste + 1:])

    return bus.warte(angesagt, frist)


def reihe_pruefen(bus, schritt, reihe, eintrag):
    """Presses schritt once for each expected focus: a button's name, or None for the list
    announced with eintrag. Returns the first deviation, or ""."""
    for name in reihe:
        marke = bus.druecke(schritt)
        if name is None:
            ok = liste_mit_eintrag(bus, marke, eintrag, 5)
        else:
            ok = bus.warte_fokus(marke, "push button", name, 5)
        if not ok:
            return "erwartet %r, Fokus: %s" % (name or eintrag, fokus_text(bus, marke))
    return ""


def meldung_pruefen(bilanz, bus, marke, text, wozu):
    """A message box: an alert with the program title and its text, the focus on its button."""
    ereignis = bus.warte(lambda: next(
        (e for e in bus.fokus_seit(marke)
         if fenster_von(e.quelle) is not None and fenster_von(e.quelle).getRoleName() == "alert"),
        None), 15)
    if not bilanz.pruefe("%s: Meldung wird als Hinweisfenster gemeldet" % wozu, ereignis,
                         "Fokus: %s" % fokus_text(bus, marke)):
        return False
    fenster = fenster_von(ereignis.quelle)
    gelesen = meldungstext(fenster)
    bilanz.pruefe("%s: Meldung sagt \"%s\"" % (wozu, text.strip()),
                  text.strip() in gelesen, "gelesen %r" % gelesen)
    bilanz.pruefe("%s: Meldung trägt den Programmtitel" % wozu, fenster.name == PROGRAMMTITEL,
                  "Titel %r" % fenster.name)
    bilanz.pruefe("%s: der Fokus steht auf \"OK\"" % wozu,
                  ereignis.rolle == "push button" and ereignis.name == "OK",
                  "%s %r" % (ereignis.rolle, ereignis.name))
    return True


# The dialogs the main window opens, by the access key of their button. Where a third item is
# given, the main window's track list must say an entry when the focus comes back: that track's
# entry, or (ANY_ENTRY) whichever entry is selected then, for a dialog that may add a file.
ANY_ENTRY = "*"
DIALOGE = [("alt+o", "Optionen"), ("alt+h", "Hilfe"), ("alt+n", "Niveau"),
           ("alt+p", "PausenSchnitt"), ("alt+e", "Balance"), ("alt+3", "MP3 Fenster"),
           ("alt+f", "Kopfdaten"),
           ("alt+b", "Bearbeiten"),
           ("alt+adiaeresis", "Klänge", LANGER_TRACK), ("alt+m", "Mixer", ANY_ENTRY),
           ("alt+g", "Lautheit angleichen")]
# The input box of Copy: its text field is named, not just "Text".
DIALOGE += [("alt+c", "Copy")]

# The MP3 files of a run, made by lame beside the tracks: one with a WAV of its name, one
# without; and what the MP3 window's list and counts line must say of them.
MP3_DATEIEN = [("Track002.wav", "Track002.mp3"), ("interview.wav", "Lied.mp3")]
MP3_EINTRAEGE = ["Lied.mp3", "Track002.mp3 * schon konvertiert"]
MP3_INFOZEILE = "2 Dateien. Davon 1 im WAVE-Format."


def mp3_dateien_anlegen(ordner):
    for wav, mp3 in MP3_DATEIEN:
        subprocess.run(["lame", "--quiet", os.path.join(ordner, wav), os.path.join(ordner, mp3)],
                       check=True)
BEDIENELEMENTE = {"push button", "list", "combo box", "text", "spin button", "check box",
                  "radio button", "slider", "page tab", "table", "tree"}


def liste_mit_einem_eintrag(bus, marke, frist=10.0):
    """The track list announced with one of its entries, whichever is selected."""
    def angesagt():
        fokus = bus.fokus_seit(marke)
        letzte_liste = max((i for i, e in enumerate(fokus) if e.rolle == "list"), default=-1)
        return any(e.rolle == "list item" and " * " in e.name for e in fokus[letzte_liste + 1:])

    return bus.warte(angesagt, frist)


def dialog_pruefen(bilanz, bus, hauptfenster_, tasten, knopf, eintrag=None):
    """Opens a dialog by its access key; every control in it must have a name, Tab must reach
    only named controls, and Escape must bring the focus back to the main window, where the
    track list says eintrag when one is given."""
    def im_dialog(marke):
        return bus.warte(lambda: next(
            (e for e in bus.fokus_seit(marke) if fenster_von(e.quelle) is not None
             and fenster_von(e.quelle) != hauptfenster_), None), 10)

    marke = bus.druecke(tasten)
    ereignis = im_dialog(marke)
    if not ereignis and "diaeresis" in tasten and not bus.fokus_seit(marke):
        # The virtual keyboard has no umlaut keys: xdotool maps a spare key code to the umlaut
        # for the moment of the press, and the program may read the new map only after it.
        marke = bus.druecke(tasten)
        ereignis = im_dialog(marke)
    if not bilanz.pruefe("%s: der Dialog bekommt den Fokus" % knopf, ereignis,
                         "Fokus: %s" % fokus_text(bus, marke)):
        return
    dialog = fenster_von(ereignis.quelle)
    unbenannt = []
    anzahl = 0
    for rolle in BEDIENELEMENTE:
        for objekt in alle(dialog, rolle):
            zustand = objekt.getState()
            if zustand.contains(pyatspi.STATE_SHOWING) and \
                    zustand.contains(pyatspi.STATE_FOCUSABLE):
                anzahl += 1
                if not objekt.name.strip():
                    unbenannt.append(rolle)
    bilanz.pruefe("%s: jedes Bedienelement im Dialog %r hat einen Namen" % (knopf, dialog.name),
                  not unbenannt, "ohne Namen: %s" % ", ".join(sorted(unbenannt)))
    textfelder_pruefen(bilanz, dialog, knopf)
    stumm = []
    for _ in range(anzahl):
        marke = bus.druecke("Tab")
        fokus = bus.warte(lambda: bus.fokus_seit(marke), 3)
        if fokus and not fokus[-1].name.strip():
            stumm.append(fokus[-1].rolle)
    bilanz.pruefe("%s: Tab erreicht nur Bedienelemente mit Namen" % knopf, not stumm,
                  "ohne Namen: %s" % ", ".join(stumm))
    marke = bus.druecke("Escape")
    zurueck = bus.warte(lambda: next(
        (e for e in bus.fokus_seit(marke) if fenster_von(e.quelle) == hauptfenster_), None), 10)
    bilanz.pruefe("%s: Escape schließt den Dialog, der Fokus kehrt ins Hauptfenster zurück"
                  % knopf, zurueck, "Fokus: %s" % fokus_text(bus, marke))
    if zurueck and eintrag is not None:
        if eintrag == ANY_ENTRY:
            gesagt = liste_mit_einem_eintrag(bus, marke)
        else:
            gesagt = liste_mit_eintrag(bus, marke, eintrag)
        bilanz.pruefe("%s: zurück in der Trackliste wird der gewählte Eintrag angesagt" % knopf,
                      gesagt, "Fokus: %s" % fokus_text(bus, marke))
    if not zurueck:
        taste("alt+F4")
        bus.warte(lambda: next((e for e in bus.fokus_seit(marke)
                                if fenster_von(e.quelle) == hauptfenster_), None), 10)


def textfelder_pruefen(bilanz, fenster, wo):
    """Every text field of a window is read whole: to its last character."""
    kurz = []
    for feld in alle(fenster, "text"):
        if sichtbar(feld):
            gelesen, ganz = vorgelesener_text(feld)
            if gelesen != ganz:
                kurz.append("%r gelesen als %r" % (ganz, gelesen))
    if alle(fenster, "text"):
        bilanz.pruefe("%s: die Textfelder werden ganz gelesen" % wo, not kurz, "; ".join(kurz))


def editor_pruefen(bilanz, bus, hauptfenster_, eintrag):
    """The editor on the selected track: its status line is read with the length, a refusal is
    an alert, and Escape brings the list back with its entry."""
    marke = bus.druecke("alt+b")
    ereignis = bus.warte(lambda: next(
        (e for e in bus.fokus_seit(marke) if fenster_von(e.quelle) is not None
         and fenster_von(e.quelle).name == "Bearbeitung"), None), 10)
    if not bilanz.pruefe("Alt+B öffnet \"Bearbeitung\" mit dem Fokus darin", ereignis,
                         "Fokus: %s" % fokus_text(bus, marke)):
        return
    marke = bus.druecke("minus")
    status = bus.warte(lambda: next(
        (e for e in bus.fokus_seit(marke) if e.rolle == "text" and e.name.startswith("Dauer: ")),
        None), 5)
    bilanz.pruefe("Die Minustaste liest die Statuszeile mit Dauer und Position",
                  status and status.name.endswith("Position:"),
                  "Fokus: %s" % fokus_text(bus, marke))
    if status:
        textfelder_pruefen(bilanz, fenster_von(status.quelle), "Bearbeitung")
    marke = bus.druecke("F4")
    if meldung_pruefen(bilanz, bus, marke, "kein Block markiert!", "F4 ohne Block"):
        marke = bus.druecke("Return")
        bilanz.pruefe("Nach der Meldung steht der Fokus wieder im Editor", bus.warte(lambda: next(
            (e for e in bus.fokus_seit(marke) if fenster_von(e.quelle) is not None
             and fenster_von(e.quelle).name == "Bearbeitung"), None), 5),
            "Fokus: %s" % fokus_text(bus, marke))
    dateiwahl_pruefen(bilanz, bus)
    marke = bus.druecke("Escape")
    bilanz.pruefe("Escape schließt den Editor; die Liste sagt ihren Eintrag",
                  liste_mit_eintrag(bus, marke, eintrag), "Fokus: %s" % fokus_text(bus, marke))


def dateiwahl_pruefen(bilanz, bus):
    """In the editor: W plays and P pauses, I opens the file choice with the focus in its list, said with the
    file it would take (the first other WAV file of the folder); Escape returns to the editor."""
    # From the status line (a text field takes the letters) to a button first.
    marke = bus.druecke("Tab")
    bus.warte_fokus(marke, "push button", None, 3)
    # W plays from the start, P pauses there: the insertion point for I.
    taste("w")
    bus.warte(lambda: False, 0.5)
    marke = bus.druecke("p")
    bus.warte(lambda: False, 0.5)
    marke = bus.druecke("i")
    eintrag = bus.warte(lambda: next(
        (e for e in bus.fokus_seit(marke) if e.rolle == "list item"), None), 10)
    if not bilanz.pruefe("Dateiwahl: die Liste bekommt den Fokus mit einem Eintrag", eintrag,
                         "Fokus: %s" % fokus_text(bus, marke)):
        # A message instead of the choice: closed, so that the walk goes on in the editor.
        letzter = bus.letzter_fokus()
        if letzter and fenster_von(letzter.quelle) is not None:
            bilanz.hinweis("Meldung: " + meldungstext(fenster_von(letzter.quelle)))
        taste("Return")
        return
    dialog = fenster_von(eintrag.quelle)
    listen = [liste for liste in alle(dialog, "list") if sichtbar(liste)]
    namen = [kind.name for kind in listen[0]] if len(listen) == 1 else []
    bilanz.pruefe("Dateiwahl: der angesagte Eintrag ist die gewählte Datei",
                  namen and eintrag.name == namen[0] and namen[0].lower().endswith(".wav"),
                  "angesagt %r, Liste %r" % (eintrag.name, namen))
    unbenannt = [rolle for rolle in BEDIENELEMENTE for objekt in alle(dialog, rolle)
                 if sichtbar(objekt) and not objekt.name.strip()]
    bilanz.pruefe("Dateiwahl: jedes Bedienelement hat einen Namen", not unbenannt,
                  "ohne Namen: %s" % ", ".join(unbenannt))
    marke = bus.druecke("Escape")
    bilanz.pruefe("Dateiwahl: Escape führt in den Editor zurück", bus.warte(lambda: next(
        (e for e in bus.fokus_seit(marke) if fenster_von(e.quelle) is not None
         and fenster_von(e.quelle).name == "Bearbeitung"), None), 5),
        "Fokus: %s" % fokus_text(bus, marke))


def mixer_pruefen(bilanz, bus, hauptfenster_):
    """Alt+M opens the mixer with the focus in its track list, said with the entry the user is
    on; every entry says whether it is chosen, and Space changes what the entry says."""
    marke = bus.druecke("alt+m")

    def angesagt():
        fokus = bus.fokus_seit(marke)
        liste = max((i for i, e in enumerate(fokus) if e.rolle == "list"), default=-1)
        return next((e for e in fokus[liste + 1:] if e.rolle == "list item"), None) \
            if liste >= 0 else None

    ereignis = bus.warte(angesagt, 10)
    if not bilanz.pruefe("Mixer: die Trackliste bekommt den Fokus mit ihrem Eintrag",
                         ereignis and ereignis.name.endswith(".wav nicht ausgewählt"),
                         "Fokus: %s" % fokus_text(bus, marke)):
        if fenster_von(bus.letzter_fokus().quelle) != hauptfenster_:
            taste("Escape")
        return
    liste = ereignis.quelle.parent
    namen = [kind.name for kind in liste]
    bilanz.pruefe("Mixer: jeder Eintrag sagt, dass er nicht gewählt ist",
                  namen and all(n.endswith(".wav nicht ausgewählt") for n in namen),
                  "Einträge %r" % namen)
    marke = bus.druecke("space")
    erster = bus.warte(lambda: liste[0].name if liste[0].name.endswith(" ausgewählt") and
                       not liste[0].name.endswith("nicht ausgewählt") else None, 5)
    bilanz.pruefe("Mixer: nach der Leertaste sagt der Eintrag \"ausgewählt\"", erster,
                  "Eintrag %r" % liste[0].name)
    # The new state is said at once, as a notification that appears; the focus stays.
    meldung = bus.warte(lambda: next(
        (e for e in bus.ereignisse[marke:] if e.typ == "erscheint" and e.rolle == "notification"
         and e.name == liste[0].name), None), 5)
    bilanz.pruefe("Mixer: die Leertaste meldet \"ausgewählt\", ohne den Fokus zu bewegen",
                  meldung and not bus.fokus_seit(marke),
                  "Ereignisse: %s" % bus.ereignisse[marke:])
    marke = bus.druecke("Escape")
    bilanz.pruefe("Mixer: Escape führt ins Hauptfenster zurück", bus.warte(lambda: next(
        (e for e in bus.fokus_seit(marke) if fenster_von(e.quelle) == hauptfenster_), None), 10),
        "Fokus: %s" % fokus_text(bus, marke))


def verlauf_leeren_pruefen(bilanz, bus, hauptfenster_):
    """Alt+L in the options: the question says what the history holds and reads in full; Escape
    answers No, and the focus comes back to "Verlauf leeren"."""
    marke = bus.druecke("alt+o")
    if not bilanz.pruefe("Optionen: der Dialog bekommt den Fokus", bus.warte(lambda: next(
            (e for e in bus.fokus_seit(marke) if fenster_von(e.quelle) not in (None, hauptfenster_)),
            None), 10), "Fokus: %s" % fokus_text(bus, marke)):
        return
    marke = bus.druecke("alt+l")
    ereignis = bus.warte_fokus(marke, "push button", None, 10)
    frage = meldungstext(fenster_von(ereignis.quelle)) if ereignis else ""
    bilanz.pruefe("Verlauf leeren: die Frage sagt, was der Verlauf hält",
                  "Der Verlauf hält" in frage and "Soll der Verlauf geleert werden?" in frage,
                  "gelesen %r" % frage)
    marke = bus.druecke("Escape")
    bilanz.pruefe("Verlauf leeren: nach Nein steht der Fokus auf \"Verlauf leeren\"",
                  bus.warte_fokus(marke, "push button", "Verlauf leeren", 10),
                  "Fokus: %s" % fokus_text(bus, marke))
    marke = bus.druecke("Escape")
    bus.warte(lambda: next((e for e in bus.fokus_seit(marke)
                            if fenster_von(e.quelle) == hauptfenster_), None), 10)


def mp3fenster_pruefen(bilanz, bus, hauptfenster_):
    """Alt+3 opens the MP3 window with the focus in its list, said with the first entry; the
    list reads every MP3 file with its mark, and the counts line is there to be read."""
    marke = bus.druecke("alt+3")
    if not bilanz.pruefe("MP3-Fenster: die Liste bekommt den Fokus mit ihrem ersten Eintrag",
                         liste_mit_eintrag(bus, marke, MP3_EINTRAEGE[0]),
                         "Fokus: %s" % fokus_text(bus, marke)):
        return
    ereignis = next(e for e in reversed(bus.fokus_seit(marke)) if e.rolle == "list item")
    dialog = fenster_von(ereignis.quelle)
    listen = [liste for liste in alle(dialog, "list") if sichtbar(liste)]
    gelesen = [kind.name for kind in listen[0]] if len(listen) == 1 else None
    bilanz.pruefe("MP3-Fenster: die Liste sagt jede MP3-Datei, umgewandelte mit Marke",
                  gelesen == MP3_EINTRAEGE, "gelesen %r" % gelesen)
    labels = [label.name for label in alle(dialog, "label") if sichtbar(label)]
    bilanz.pruefe("MP3-Fenster: die Zeile \"%s\" ist zu lesen" % MP3_INFOZEILE,
                  MP3_INFOZEILE in labels, "Beschriftungen: %r" % labels)
    marke = bus.druecke("Escape")
    zurueck = bus.warte(lambda: next(
        (e for e in bus.fokus_seit(marke) if fenster_von(e.quelle) == hauptfenster_), None), 10)
    bilanz.pruefe("MP3-Fenster: Escape führt ins Hauptfenster zurück", zurueck,
                  "Fokus: %s" % fokus_text(bus, marke))


def main(bilanz):
    # The focus events arrive however short the work is.
    pfad, eintraege = lauf_vorbereiten(bilanz, 90)
    mp3_dateien_anlegen(os.path.join(TMP, "Aufnahmen"))
    bus = Bus()
    bus.lauschen()
    with Programm(pfad, bus) as programm:
        if not programm.start_abwarten(bilanz, bus.marke()):
            return
        app = programm_suchen()
        fenster = hauptfenster(app) if app else None
        bilanz.pruefe("Das Fenster heißt \"%s\"" % PROGRAMMTITEL, fenster is not None,
                      "Fenster: %r" % ([k.name for k in app] if app else None))
        if fenster is None:
            return
        bilanz.pruefe("Der erste Fokus liegt auf \"Aufnehmen\"",
                      bus.warte_fokus(0, "push button", "Aufnehmen", 5),
                      "Fokus: %s" % fokus_text(bus, 0))
        baum_pruefen(bilanz, fenster, eintraege)

        # Nothing selected yet: playing says so in a message box. An access key clicks its
        # button without moving the focus.
        marke = bus.druecke("alt+w")
        if meldung_pruefen(bilanz, bus, marke, "Sie haben noch keine Datei zum Abspielen gewählt!",
                           "Wiedergabe ohne Auswahl"):
            marke = bus.druecke("Return")
            bilanz.pruefe("Nach der Meldung steht der Fokus wieder auf \"Aufnehmen\"",
                          bus.warte_fokus(marke, "push button", "Aufnehmen"),
                          "Fokus: %s" % fokus_text(bus, marke))

        # Tab walks every button in order, then the list with its first entry, and round again.
        namen = [n for n, _ in KNOEPFE]
        erster = sorted(eintraege.values(), key=str.casefold)[0]
        falsch = reihe_pruefen(bus, "Tab", namen[1:] + [None] + namen[:1], erster)
        bilanz.pruefe("Tab führt durch alle Knöpfe und die Liste mit ihrem Eintrag", not falsch,
                      falsch)
        rueckwaerts = [None] + namen[::-1][:namen[::-1].index("Wiedergabe") + 1]
        falsch = reihe_pruefen(bus, "shift+Tab", rueckwaerts, erster)
        bilanz.pruefe("Umschalt+Tab geht zurück: die Liste mit ihrem Eintrag, dann die Knöpfe",
                      not falsch, falsch)
        marke = bus.druecke("Return")
        bilanz.pruefe("Enter auf \"Wiedergabe\" spielt und gibt der Liste den Fokus, angesagt mit "
                      "dem Eintrag", liste_mit_eintrag(bus, marke, erster),
                      "Fokus: %s" % fokus_text(bus, marke))

        # Access keys: the list from a button; playback from a button gives the list the focus.
        marke = bus.druecke("Tab")
        bus.warte_fokus(marke, "push button", "Aufnehmen", 5)
        marke = bus.druecke("alt+1")
        bilanz.pruefe("Alt+1 bringt den Fokus in die Liste, angesagt mit dem Eintrag",
                      liste_mit_eintrag(bus, marke, erster), "Fokus: %s" % fokus_text(bus, marke))
        lang = eintraege[LANGER_TRACK]
        marke = bus.druecke("Down")
        bilanz.pruefe("Pfeil runter sagt den nächsten Eintrag ganz",
                      bus.warte_fokus(marke, "list item", lang), "Fokus: %s" % fokus_text(bus, marke))
        marke = bus.druecke("Return")
        taste("Down")
        dritter = sorted(eintraege.values(), key=str.casefold)[2]
        bilanz.pruefe("Enter spielt in der Liste, ohne Meldung; der Fokus bleibt in der Liste",
                      bus.warte_fokus(marke, "list item", dritter)
                      and not any(fenster_von(e.quelle).getRoleName() == "alert"
                                  for e in bus.fokus_seit(marke) if fenster_von(e.quelle)),
                      "Fokus: %s" % fokus_text(bus, marke))
        marke = bus.druecke("Up")
        bus.warte_fokus(marke, "list item", lang, 5)
        marke = bus.druecke("Tab")
        bus.warte_fokus(marke, "push button", "Aufnehmen", 5)
        marke = bus.druecke("alt+w")
        bilanz.pruefe("Alt+W spielt und gibt der Liste den Fokus, angesagt mit dem Eintrag",
                      liste_mit_eintrag(bus, marke, lang), "Fokus: %s" % fokus_text(bus, marke))

        # A long operation: the busy button takes the focus, a message reports the end, and the
        # list gets the focus back with the entry.
        marke = bus.druecke("alt+v")
        moment = bus.warte_fokus(marke, "push button", BUSYTEXT, 15)
        bilanz.pruefe("Volumen: \"%s\" bekommt den Fokus" % BUSYTEXT, moment,
                      "Fokus: %s" % fokus_text(bus, marke))
        if meldung_pruefen(bilanz, bus, marke, "Die Optimierung ist fertig!", "Volumen"):
            marke = bus.druecke("Return")
            bilanz.pruefe("Volumen: danach sagt die Liste den Eintrag",
                          liste_mit_eintrag(bus, marke, lang), "Fokus: %s" % fokus_text(bus, marke))

        # The editor first, while the long track is selected; the dialogs below may add files.
        editor_pruefen(bilanz, bus, fenster, lang)
        for tasten, knopf, *eintrag in DIALOGE:
            if eintrag and eintrag[0] != ANY_ENTRY:
                eintrag = [eintraege[eintrag[0]]]
            dialog_pruefen(bilanz, bus, fenster, tasten, knopf, *eintrag)
        mixer_pruefen(bilanz, bus, fenster)
        mp3fenster_pruefen(bilanz, bus, fenster)
        # Alt+V above left a step in the history.
        verlauf_leeren_pruefen(bilanz, bus, fenster)

        # Escape is the cancel button "X Programmende": the program ends.
        taste("Escape")
        try:
            code = programm.prozess.wait(10)
        except Exception:
            code = None
        bilanz.pruefe("Escape beendet das Programm", code == 0, "Rückgabe %r" % code)


if __name__ == "__main__":
    sys.exit(ausfuehren(main))
