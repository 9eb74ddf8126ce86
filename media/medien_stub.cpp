// Placeholder until the sound layer lands: accepts every command and plays nothing.
#include "media/medien.h"
#include "media/prozess.h"
#include "media/wartesignal.h"

#include <algorithm>
#include <cctype>

namespace sonabel {

namespace {
// Result of the last command; MedienBefehl resets it to 0 on every call, so LetztesMedienergebnis
// here always reports success.
int letztes = 0;
}

MedienErgebnis MedienBefehl(std::string_view) {
    letztes = 0;
    return {};
}

int LetztesMedienergebnis() {
    return letztes;
}

// Only the text after the last '.' counts, compared lowercased: "GROSS.WAV" gives "wav" and so
// waveaudio, any other extension gives MPEGVideo, and a path without '.' gives an empty type.
std::string Geraetetyp(std::string_view pfad) {
    auto punkt = pfad.rfind('.');
    if (punkt == std::string_view::npos) {
        return {};
    }
    std::string endung(pfad.substr(punkt + 1));
    std::transform(endung.begin(), endung.end(), endung.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (endung == "wav") {
        return "waveaudio";
    }
    return "MPEGVideo";
}

// Quotes are added only when the path has a blank, so "a b.wav" becomes "\"a b.wav\"" while
// "ab.wav" stays bare.
std::string PfadImBefehl(std::string_view pfad) {
    if (pfad.find(' ') == std::string_view::npos) {
        return std::string(pfad);
    }
    return "\"" + std::string(pfad) + "\"";
}

void MedienOeffnen(const std::string&) {}
void MedienAbspielen(std::int32_t) {}
void MedienStop() {}
void MedienSchliessen() {}
void MedienPause() {}
void MedienFortsetzen() {}
std::int32_t MedienLaenge() {
    return 0;
}
std::int32_t MedienPosition() {
    return 0;
}

void Wartesignal::Starten() {}
void Wartesignal::Erneuern() {}
void Wartesignal::Stoppen() {}

// No process is started: the exit code is always absent, and VersteckterStart always reports
// failure.
std::optional<int> StartenUndWarten(const std::vector<std::string>&) {
    return std::nullopt;
}
bool VersteckterStart(const std::vector<std::string>&) {
    return false;
}

} // namespace sonabel
