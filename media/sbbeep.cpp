// The overload warning: two short pulses of a 1 kHz tone through the media layer.
#include "core/pfade.h"
#include "media/medien.h"
#include "wav/wav.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::int16_t> Warnton() {
    constexpr int rate = 44100;
    // Lengths in samples at 44100 per second: a pulse of 5292 (120 ms), a pause of 2646 (60 ms)
    // and an edge ramp of 220 (5 ms).
    constexpr int puls = rate * 12 / 100, pause = rate * 6 / 100, rampe = rate / 200;
    std::vector<std::int16_t> s;
    for (int n = 0; n < 2; ++n) {
        for (int i = 0; i < puls; ++i) {
            // Soft edges: a hard start or stop of the tone would click.
            double huelle = std::min(
                {1.0, static_cast<double>(i) / rampe, static_cast<double>(puls - i) / rampe});
            // Amplitude 16000 of a 16-bit sample's 32767, scaled by the envelope; `i` counts from
            // each pulse's start, so every pulse begins at phase 0.
            s.push_back(static_cast<std::int16_t>(
                std::lround(16000 * huelle * std::sin(2 * std::numbers::pi * 1000 * i / rate))));
        }
        // A pause follows each pulse, the last one too, so the sound is 2 × (5292 + 2646) = 15876
        // samples.
        s.insert(s.end(), pause, 0);
    }
    return s;
}

} // namespace

int main() {
    auto ordner = sonabel::Laufzeitordner();
    // With no runtime folder the file goes to /tmp/.
    std::string pfad =
        (ordner ? *ordner : std::string("/tmp/")) + sonabel::EindeutigerName("sbbeep-", ".wav");
    auto ton = Warnton();
    {
        auto kopf =
            sonabel::WavKopf::Neu(16, 44100, 1, static_cast<std::uint32_t>(ton.size() * 2)).Bytes();
        std::string inhalt(kopf.data(), kopf.size());
        inhalt.append(reinterpret_cast<const char*>(ton.data()), ton.size() * 2);
        if (!sonabel::DateiErsetzen(pfad, inhalt)) {
            return 1;
        }
    }
    std::string geraet = sonabel::PfadImBefehl(pfad);
    // "wait" makes the play return only once the tone has been heard; only this command's error
    // decides the exit status.
    int fehler = sonabel::MedienBefehl("play " + geraet + " wait").fehler;
    sonabel::MedienBefehl("close " + geraet);
    std::error_code ec;
    // The error_code form of remove does not throw when the delete fails.
    std::filesystem::remove(pfad, ec);
    return fehler == 0 ? 0 : 1;
}
