#include "mp3/mp3wiedergabe.h"

#include "media/wiedergabemodell.h"

namespace sonabel {

void Mp3Wiedergabe::Schliessen() {
    if (geraet_.empty()) {
        return;
    }
    wiedergabe_.DateiSchliessen(pfad_);
}

void Mp3Wiedergabe::Abspielen(const std::string& pfad) {
    Schliessen();
    geraet_.clear();
    pfad_.clear();
    // A double quote in the name would end the quoted path.
    if (pfad.find('"') != std::string::npos) {
        return;
    }
    pfad_ = pfad;
    geraet_ = "\"" + pfad + "\"";
    wiedergabe_.DateiOeffnen(pfad_);
    // The speed goes to the player before the first sample is heard, not just after it.
    TempoSenden();
    wiedergabe_.DateiAbspielen(pfad_);
}

std::optional<std::string> Mp3Wiedergabe::Schneller() {
    if (tempo_ > HoechstesTempo - 1) {
        return "Schneller geht es nicht!";
    }
    tempo_ += Tempostufe;
    TempoSenden();
    return std::nullopt;
}

std::optional<std::string> Mp3Wiedergabe::Langsamer() {
    if (tempo_ <= NiedrigstesTempo) {
        return "Langsamer geht es nicht!";
    }
    tempo_ -= Tempostufe;
    TempoSenden();
    return std::nullopt;
}

void Mp3Wiedergabe::TempoNormal() {
    tempo_ = NormalesTempo;
    TempoSenden();
}

void Mp3Wiedergabe::TempoSenden() {
    if (!geraet_.empty()) {
        wiedergabe_.DateiTempo(pfad_, tempo_);
    }
}

} // namespace sonabel
