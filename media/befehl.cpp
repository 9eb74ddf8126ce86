/*
 * Parses a text media command into a Befehl, and maps error numbers to German messages.
 * BefehlLesen splits the text into words with Woerter and looks up the lowercased first word in
 * kVerben. It takes the second word unchanged as the device, then lets the verb's reading rule
 * consume the remaining words through a Leser that starts at index 2. A rule that rejects a word,
 * or leaves words unread, yields FehlerParameter. Keywords are compared lowercased, while types,
 * aliases and save targets keep their case; the Befehl carries the Medienschicht member to
 * execute.
 */
#include "media/befehl.h"

#include "media/medienschicht.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

namespace sonabel {

namespace {

// Reading starts at index 2 because word 0 is the verb and word 1 the device.
struct Leser {
    const std::vector<std::string>& w;
    std::size_t i = 2;

    bool Ende() const { return i >= w.size(); }
    // At the end this returns an empty string, which matches no keyword, so rules reject a missing
    // word.
    std::string Naechstes() { return Ende() ? std::string() : Klein(w[i++]); }
    std::optional<std::int64_t> Zahl() {
        if (Ende()) {
            return std::nullopt;
        }
        const std::string& t = w[i];
        std::int64_t wert = 0;
        auto [ende, fehler] = std::from_chars(t.data(), t.data() + t.size(), wert);
        // Only a whole word of at most 12 characters that is a decimal integer counts, so "12ms"
        // and "+5" fail while "-5" passes; on failure the word is not consumed.
        if (fehler != std::errc() || ende != t.data() + t.size() || t.size() > 12) {
            return std::nullopt;
        }
        ++i;
        return wert;
    }
    std::optional<int> KleineZahl() {
        auto z = Zahl();
        // Accepts 0 through 10,000,000; anything larger, or negative, fails.
        if (!z || *z < 0 || *z > 10'000'000) {
            return std::nullopt;
        }
        return static_cast<int>(*z);
    }
};

using Leseregel = bool (*)(Leser&, Befehl&);

// Parameters that only say "wait" or nothing at all.
bool NurWarten(Leser& l, Befehl& b) {
    // Any word other than "wait" rejects the command.
    while (!l.Ende()) {
        if (l.Naechstes() != "wait") {
            return false;
        }
        b.warten = true;
    }
    return true;
}

bool VonBisWarten(Leser& l, Befehl& b) {
    while (!l.Ende()) {
        std::string wort = l.Naechstes();
        if (wort == "from") {
            // "from" or "to" without a valid number fails; a repeated keyword overwrites the
            // earlier value.
            if (!(b.von = l.Zahl())) {
                return false;
            }
        } else if (wort == "to") {
            if (!(b.bis = l.Zahl())) {
                return false;
            }
        } else if (wort == "wait") {
            b.warten = true;
        } else {
            return false;
        }
    }
    return true;
}

bool OpenLesen(Leser& l, Befehl& b) {
    while (!l.Ende()) {
        std::string wort = l.Naechstes();
        // type and alias take the next word verbatim, without lowercasing; a trailing "type" falls
        // through to rejection, and "shareable" is accepted and ignored.
        if (wort == "type" && !l.Ende()) {
            b.typ = l.w[l.i++];
        } else if (wort == "alias" && !l.Ende()) {
            b.alias = l.w[l.i++];
        } else if (wort == "wait" || wort == "shareable") {
        } else {
            return false;
        }
    }
    return true;
}

bool SetLesen(Leser& l, Befehl& b) {
    // set needs at least one parameter.
    if (l.Ende()) {
        return false;
    }
    while (!l.Ende()) {
        std::string wort = l.Naechstes();
        if (wort == "time") {
            // "time" must be followed by "format" and "milliseconds" or "ms"; it changes no field.
            std::string format = l.Naechstes();
            std::string einheit = l.Naechstes();
            if (format != "format" || (einheit != "milliseconds" && einheit != "ms")) {
                return false;
            }
        } else if (wort == "bitspersample") {
            if (!(b.bits = l.KleineZahl())) {
                return false;
            }
        } else if (wort == "samplespersec") {
            if (!(b.rate = l.KleineZahl())) {
                return false;
            }
        } else if (wort == "channels") {
            if (!(b.kanaele = l.KleineZahl())) {
                return false;
            }
        } else if (wort == "speed") {
            if (!(b.tempo = l.KleineZahl())) {
                return false;
            }
        } else if (wort == "bytespersec" || wort == "alignment") {
            // Follow from the other three; taken for their syntax only.
            if (!l.KleineZahl()) {
                return false;
            }
        } else if (wort != "wait") {
            return false;
        }
    }
    return true;
}

bool SeekLesen(Leser& l, Befehl& b) {
    while (!l.Ende()) {
        std::string wort = l.Naechstes();
        if (wort == "to") {
            // The word after "to" is only peeked at: "start" sets bis to 0, "end" sets bisEnde,
            // and anything else must parse as a number.
            std::string ziel = l.Ende() ? std::string() : Klein(l.w[l.i]);
            if (ziel == "start") {
                ++l.i;
                b.bis = 0;
            } else if (ziel == "end") {
                ++l.i;
                b.bisEnde = true;
            } else if (!(b.bis = l.Zahl())) {
                return false;
            }
        } else if (wort == "wait") {
            b.warten = true;
        } else {
            return false;
        }
    }
    // seek without any target is rejected.
    return b.bis.has_value() || b.bisEnde;
}

bool SaveLesen(Leser& l, Befehl& b) {
    while (!l.Ende()) {
        // The first word that is not "wait" becomes the target with its case kept; a second such
        // word fails, and "save d" alone leaves the target empty.
        std::string wort = l.w[l.i++];
        if (Klein(wort) == "wait") {
            b.warten = true;
        } else if (b.ziel.empty()) {
            b.ziel = wort;
        } else {
            return false;
        }
    }
    return true;
}

bool StatusLesen(Leser& l, Befehl& b) {
    // status needs exactly one of position, length or mode, followed by nothing but "wait".
    std::string wort = l.Naechstes();
    if (wort == "position") {
        b.frage = StatusFrage::Position;
    } else if (wort == "length") {
        b.frage = StatusFrage::Laenge;
    } else if (wort == "mode") {
        b.frage = StatusFrage::Modus;
    } else {
        return false;
    }
    return NurWarten(l, b);
}

// Display commands: the layer has no picture; their words are taken as they come.
bool Anzeige(Leser& l, Befehl&) {
    // Marking every word as read lets BefehlLesen's end check pass, whatever follows.
    l.i = l.w.size();
    return true;
}

struct Verbregel {
    std::string_view wort;
    Verb verb;
    Leseregel lesen;
    Verbhandler ausfuehren;
};

// Lookup scans this table in order; each word appears once.
constexpr std::array<Verbregel, 14> kVerben = {{
    {"open", Verb::Open, OpenLesen, &Medienschicht::Oeffnen},
    {"set", Verb::Set, SetLesen, &Medienschicht::Setzen},
    {"play", Verb::Play, VonBisWarten, &Medienschicht::Abspielen},
    {"pause", Verb::Pause, NurWarten, &Medienschicht::Pause},
    {"resume", Verb::Resume, NurWarten, &Medienschicht::Fortsetzen},
    {"stop", Verb::Stop, NurWarten, &Medienschicht::Stop},
    {"close", Verb::Close, NurWarten, &Medienschicht::Schliessen},
    {"seek", Verb::Seek, SeekLesen, &Medienschicht::Suchen},
    {"record", Verb::Record, VonBisWarten, &Medienschicht::Aufnehmen},
    {"save", Verb::Save, SaveLesen, &Medienschicht::Speichern},
    {"delete", Verb::Delete, VonBisWarten, &Medienschicht::Loeschen},
    {"status", Verb::Status, StatusLesen, &Medienschicht::Status},
    {"put", Verb::Put, Anzeige, &Medienschicht::Anzeigen},
    {"window", Verb::Window, Anzeige, &Medienschicht::Anzeigen},
}};

} // namespace

std::string MedienFehlertext(int fehler) {
    switch (fehler) {
    case MedienOk:
        return "Kein Fehler.";
    case FehlerUnbekannterBefehl:
        return "Unbekannter Medienbefehl.";
    case FehlerUnbekanntesGeraet:
        return "Das Gerät ist nicht geöffnet oder unbekannt.";
    case FehlerParameter:
        return "Ein Parameter des Befehls fehlt oder ist ungültig.";
    case FehlerDateiNichtGefunden:
        return "Die Datei wurde nicht gefunden oder kann nicht gelesen werden.";
    case FehlerFormat:
        return "Das Format der Datei wird nicht unterstützt.";
    case FehlerAliasVergeben:
        return "Der Gerätename ist schon vergeben.";
    case FehlerKeinKlanggeraet:
        return "Es wurde kein Klanggerät gefunden.";
    case FehlerSchreiben:
        return "Die Datei kann nicht geschrieben werden.";
    case FehlerNichtMoeglich:
        return "Der Befehl ist für dieses Gerät nicht möglich.";
    case FehlerBereich:
        return "Die Position liegt außerhalb des Mediums.";
    case FehlerKlanggeraet:
        return "Das Klanggerät meldet einen Fehler.";
    default:
        return "Unbekannte Fehlernummer.";
    }
}

// Words are split on spaces and tabs; double quotes group words and are dropped, so "a b" in
// quotes is one word and "" is an empty word; an unclosed quote gives nullopt.
std::optional<std::vector<std::string>> Woerter(std::string_view text) {
    std::vector<std::string> woerter;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ' || text[i] == '\t') {
            ++i;
            continue;
        }
        std::string wort;
        if (text[i] == '"') {
            auto ende = text.find('"', i + 1);
            if (ende == std::string_view::npos) {
                return std::nullopt;
            }
            wort = std::string(text.substr(i + 1, ende - i - 1));
            i = ende + 1;
        } else {
            while (i < text.size() && text[i] != ' ' && text[i] != '\t') {
                wort.push_back(text[i++]);
            }
        }
        woerter.push_back(std::move(wort));
    }
    return woerter;
}

std::variant<Befehl, Medienfehler> BefehlLesen(std::string_view text) {
    // An answer buffer ends at its first NUL; a command text does the same.
    text = text.substr(0, text.find('\0'));
    auto woerter = Woerter(text);
    if (!woerter) {
        return FehlerParameter;
    }
    // Blank text counts as an unknown command.
    if (woerter->empty()) {
        return FehlerUnbekannterBefehl;
    }
    std::string verb = Klein((*woerter)[0]);
    auto regel = std::find_if(kVerben.begin(), kVerben.end(),
                              [&](const Verbregel& r) { return r.wort == verb; });
    if (regel == kVerben.end()) {
        return FehlerUnbekannterBefehl;
    }
    // A missing or empty device, such as "", is reported only after the verb is known, so an
    // unknown verb takes precedence.
    if (woerter->size() < 2 || (*woerter)[1].empty()) {
        return FehlerUnbekanntesGeraet;
    }
    Befehl befehl;
    befehl.verb = regel->verb;
    befehl.ausfuehren = regel->ausfuehren;
    befehl.geraet = (*woerter)[1];
    Leser leser{*woerter};
    // The rule must succeed and also consume every word, so "play d wait extra" fails here.
    if (!regel->lesen(leser, befehl) || !leser.Ende()) {
        return FehlerParameter;
    }
    return befehl;
}

} // namespace sonabel
