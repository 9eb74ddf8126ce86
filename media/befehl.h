#pragma once
// A media command text read once into a command value: the verb, the device and the
// parameters that the verb takes. Reading never fails silently: a malformed text gives an
// error number of the table below.
#include "core/text.h" // Klein: aliases, verbs and extensions compare without case

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sonabel {

// Error numbers of the media layer. Callers test them against 0; the numbers stay stable.
enum Medienfehler : int {
    MedienOk = 0,
    FehlerUnbekannterBefehl = 1,
    FehlerUnbekanntesGeraet = 2,
    FehlerParameter = 3,
    FehlerDateiNichtGefunden = 4,
    FehlerFormat = 5,
    FehlerAliasVergeben = 6,
    FehlerKeinKlanggeraet = 7,
    FehlerSchreiben = 8,
    FehlerNichtMoeglich = 9,
    FehlerBereich = 10,
    FehlerKlanggeraet = 11,
};

// German text of an error number ("Unbekannte Fehlernummer" for numbers outside the table).
std::string MedienFehlertext(int fehler);

enum class Verb {
    Open,
    Set,
    Play,
    Pause,
    Resume,
    Stop,
    Close,
    Seek,
    Record,
    Save,
    Delete,
    Status,
    Put,
    Window
};

enum class StatusFrage { Position, Laenge, Modus };

struct Befehl;
class Medienschicht;
// What the media layer does with a command: named in the verb's row of the command table,
// next to the word and the parameters that the verb takes.
using Verbhandler = int (Medienschicht::*)(const Befehl& befehl, std::string& antwort);

struct Befehl {
    Verb verb = Verb::Open;
    Verbhandler ausfuehren = nullptr; // from the verb's row
    std::string geraet;               // alias, "new", or a file path without its quotes
    std::optional<std::int64_t> von;  // play, record, delete: "from"
    std::optional<std::int64_t> bis;  // "to"; for seek the target ("to start" = 0)
    bool bisEnde = false;             // seek ... to end
    bool warten = false;              // "wait"
    std::string typ;                  // open ... type
    std::string alias;                // open ... alias
    std::string ziel;                 // save ... path
    std::optional<int> bits, rate, kanaele, tempo;
    StatusFrage frage = StatusFrage::Position;
};

// Splits at blanks; a part in double quotes may contain blanks and loses its quotes.
// nullopt when a quote is not closed.
std::optional<std::vector<std::string>> Woerter(std::string_view text);

// Reads one command text. On failure the error number (FehlerUnbekannterBefehl,
// FehlerParameter).
std::variant<Befehl, Medienfehler> BefehlLesen(std::string_view text);

} // namespace sonabel
