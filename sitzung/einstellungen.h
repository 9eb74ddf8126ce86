#pragma once
// The settings file sonabel.dat: one line of five comma-separated fields
// (folder, quality mode, jump width, start-info switch, beep switch).
#include "sitzung/sitzung.h"

#include <optional>
#include <string>

namespace sonabel {

// The line start-up writes when there is no usable settings file:
// the user's home folder & "Aufnahmen/ , 13 , 100 , 1 , 1".
std::string StandardEinstellungsZeile();
// The line the options dialog writes: folder & "," then " n ," ... " n " and CR LF.
std::string EinstellungsZeile(const Einstellungen& einstellungen);
// Parses a settings line; nullopt when a field is missing or not a number of its type, or the
// quality mode is not a row of the table. Blanks around fields are ignored.
std::optional<Einstellungen> EinstellungenAusZeile(const std::string& zeile);

std::optional<Einstellungen> EinstellungenLesen(const std::string& pfad);
// Writes the line of the options dialog; replaces the file atomically. False on failure.
bool EinstellungenSchreiben(const std::string& pfad, const Einstellungen& einstellungen);

} // namespace sonabel
