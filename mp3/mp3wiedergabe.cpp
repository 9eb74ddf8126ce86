#include "mp3/mp3wiedergabe.h"

#include "media/medien.h"

namespace sonabel {

void Mp3Wiedergabe::Schliessen() {
    if (geraet_.empty()) {
        return;
    }
    MedienBefehl("stop " + geraet_);
    MedienBefehl("close " + geraet_);
}

void Mp3Wiedergabe::Abspielen(const std::string& pfad) {
    Schliessen();
    geraet_.clear();
    // A double quote in the name would end the quoted path inside the command.
    if (pfad.find('"') != std::string::npos) {
        return;
    }
    geraet_ = "\"" + pfad + "\"";
    MedienBefehl("open " + geraet_);
    // The speed goes to the device before the first sample is heard, not just after it.
    TempoSenden();
    MedienBefehl("play " + geraet_);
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
        MedienBefehl("set " + geraet_ + " speed " + std::to_string(tempo_));
    }
}

} // namespace sonabel
