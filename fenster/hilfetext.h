#pragma once
// The help file and the start-info file: the texts behind every help button, and the tables
// that tie each window's controls to their help topics. No widgets here.
#include <istream>
#include <optional>
#include <span>
#include <string>

namespace sonabel {

// Every topic key starts with these four characters; the rest is the topic's title.
inline constexpr const char* Themenkennung = "*$$*";
inline constexpr const char* Hilfeende = "*** Ende ***";

// The text the help window shows for `thema`: the section's title (the key without "*$$*"),
// its lines, each followed by CR LF, then "*** Ende ***". A section runs up to the next line
// that starts with "*$$*", or to the end of the file. Lines are compared and shown without
// blanks around them; the key must match exactly, letter case included. An unknown topic, or
// one that is not a key (empty, or without "*$$*"), gives "*** Ende ***" alone.
std::string HilfetextSuchen(std::istream& datei, const std::string& thema);
// The same from a file; nullopt when the file cannot be opened.
std::optional<std::string> HilfetextLesen(const std::string& pfad, const std::string& thema);

// The whole start-info file, every line followed by CR LF; nullopt when it cannot be opened.
std::optional<std::string> StartinfoLesen(const std::string& pfad);

// The windows that have a help button.
enum class Hilfefenster {
    form1,
    Form2,
    MP3Fenster,
    mixer,
    FrmKlang,
    Optionen,
    Pausenfilter,
    FrmNiveau,
    Balance,
    FrmLautheit
};

// One row of a window's topic table: the focus index its control records, the control's name
// and its topic key.
struct Hilfethemenzeile {
    int index;
    const char* steuerelement;
    const char* thema;
};

std::span<const Hilfethemenzeile> Hilfethementabelle(Hilfefenster fenster);
// The topic of a control by the window's focus index; nullopt for an index without topic.
std::optional<std::string> Hilfethema(Hilfefenster fenster, int index);

} // namespace sonabel
