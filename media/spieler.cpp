/*
 * Turns each Spieler call into commands for the media layer. The track goes through MedienOeffnen,
 * MedienStop and the like, or through commands to the device alias TempMCI. A file beside the
 * track gets its own device, named by its quoted path, and is opened, given a speed, played,
 * stopped and closed by commands built in AnDatei. StandardSpieler hands every caller the same
 * Medienspieler.
 */
#include "media/spieler.h"

#include "media/medien.h"

namespace sonabel {

namespace {

// A file's own device, named by its path in quotes, so that no character but the quote ends
// the name.
std::optional<std::string> Dateigeraet(const std::string& pfad) {
    // An empty path, or one holding a double quote, yields no device, so AnDatei sends nothing and
    // that file stays silent.
    if (pfad.empty() || pfad.find('"') != std::string::npos) {
        return std::nullopt;
    }
    return "\"" + pfad + "\"";
}

// `rest` is appended as it is, so it carries its own leading blank, as in " speed 1500".
void AnDatei(const std::string& verb, const std::string& pfad, const std::string& rest = {}) {
    if (auto geraet = Dateigeraet(pfad)) {
        MedienBefehl(verb + " " + *geraet + rest);
    }
}

} // namespace

void Medienspieler::Oeffnen(const std::string& pfad) {
    MedienOeffnen(pfad);
}
void Medienspieler::Schliessen() {
    MedienSchliessen();
}
void Medienspieler::Abspielen(std::int64_t von, std::optional<std::int64_t> bis) {
    // Times go into the command as decimal ms: von 1200 and bis 3400 give "play TempMCI from 1200
    // to 3400".
    std::string befehl = "play TempMCI from " + std::to_string(von);
    if (bis) {
        befehl += " to " + std::to_string(*bis);
    }
    MedienBefehl(befehl);
    MedienBefehl("put TempMCI destination");
}
void Medienspieler::AbspielenUndWarten(std::int64_t von, std::int64_t bis) {
    MedienBefehl("play TempMCI from " + std::to_string(von) + " to " + std::to_string(bis) +
                 " wait");
}
void Medienspieler::Stop() {
    MedienStop();
}
void Medienspieler::Pause() {
    MedienPause();
}
void Medienspieler::Fortsetzen() {
    MedienFortsetzen();
}
void Medienspieler::Suchen(std::int64_t ms) {
    MedienBefehl("seek TempMCI to " + std::to_string(ms));
}
std::int64_t Medienspieler::Position() {
    return MedienPosition();
}
std::int64_t Medienspieler::Laenge() {
    return MedienLaenge();
}
void Medienspieler::DateiOeffnen(const std::string& pfad) {
    AnDatei("open", pfad);
}
void Medienspieler::DateiTempo(const std::string& pfad, int tausendstel) {
    AnDatei("set", pfad, " speed " + std::to_string(tausendstel));
}
void Medienspieler::DateiAbspielen(const std::string& pfad) {
    AnDatei("play", pfad);
}
void Medienspieler::DateiSchliessen(const std::string& pfad) {
    // Stop comes before close so that the device has let go of the file before it is deleted or
    // rewritten.
    AnDatei("stop", pfad);
    AnDatei("close", pfad);
}

Spieler& StandardSpieler() {
    // A function-local static is built on the first call and then shared by every later caller.
    static Medienspieler spieler;
    return spieler;
}

} // namespace sonabel
