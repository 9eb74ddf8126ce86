/*
 * Drives one media device under a fixed alias through text commands: the constructor opens,
 * configures and starts a recording, AbwartenBisGespielt polls another device's mode and then this
 * recording's position, and Beenden stops, saves to the target path, closes and reads the saved
 * samples back. laeuft_ is true only when all three setup commands returned error 0. It gates both
 * Beenden and the destructor's close, so after Beenden the destructor does nothing.
 */
#include "tests/mitschnitt.h"

#include "media/medien.h"
#include "tests/fixtures.h"

#include <QTest>

#include <algorithm>

namespace sonabel {

namespace {
constexpr const char* Geraet = "mitschnitt";

// Position in milliseconds, the time format the constructor sets; an empty answer counts as 0.
std::int64_t Position(const std::string& geraet) {
    const auto antwort = MedienBefehl("status " + geraet + " position").antwort;
    return antwort.empty() ? 0 : std::stoll(antwort);
}
} // namespace

Mitschnitt::Mitschnitt(std::filesystem::path ziel) : ziel_(std::move(ziel)) {
    // The && chain stops at the first failing command, so recording starts only after open and set
    // succeeded; bytespersec 176400 is 44100 × 2 channels × 2 bytes, alignment 4 is 2 × 2.
    laeuft_ = MedienBefehl(std::string("open new type waveaudio alias ") + Geraet).fehler == 0 &&
              MedienBefehl(std::string("set ") + Geraet +
                           " time format milliseconds bitspersample 16 samplespersec 44100 "
                           "channels 2 bytespersec 176400 alignment 4")
                      .fehler == 0 &&
              MedienBefehl(std::string("record ") + Geraet).fehler == 0;
}

Mitschnitt::~Mitschnitt() {
    if (laeuft_) {
        MedienBefehl(std::string("close ") + Geraet);
    }
}

bool Mitschnitt::AbwartenBisGespielt(const std::string& geraet, int grenzeMs, int nachlaufMs) {
    const std::string befehl = "status " + PfadImBefehl(geraet) + " mode";
    if (!QTest::qWaitFor([&] { return MedienBefehl(befehl).antwort == "stopped"; }, grenzeMs)) {
        return false;
    }
    // The target is taken once the played device has stopped: at position 5000 with nachlaufMs 300
    // it waits for 5300; each of the two waits gets its own grenzeMs.
    const std::int64_t bis = Position(Geraet) + nachlaufMs;
    return QTest::qWaitFor([&] { return Position(Geraet) >= bis; }, grenzeMs);
}

std::vector<std::int16_t> Mitschnitt::Beenden() {
    if (!laeuft_) {
        return {};
    }
    // Cleared before the commands, so a failing save still leaves nothing for the destructor to
    // close.
    laeuft_ = false;
    MedienBefehl(std::string("stop ") + Geraet);
    MedienBefehl(std::string("save ") + Geraet + " " + PfadImBefehl(ziel_.string()));
    MedienBefehl(std::string("close ") + Geraet);
    return WavSamplesLesen(ziel_);
}

long Fundstelle(const std::vector<std::int16_t>& aufnahme,
                const std::vector<std::int16_t>& muster) {
    // Only the first up to 256 values are matched: a 1000-value muster compares its first 256; an
    // empty muster or a recording shorter than the probe gives -1.
    const std::size_t probe = std::min<std::size_t>(256, muster.size());
    if (probe == 0 || aufnahme.size() < probe) {
        return -1;
    }
    auto treffer = std::search(aufnahme.begin(), aufnahme.end(), muster.begin(),
                               muster.begin() + static_cast<long>(probe));
    return treffer == aufnahme.end() ? -1 : static_cast<long>(treffer - aufnahme.begin());
}

} // namespace sonabel
