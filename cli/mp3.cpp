// MP3 both ways through lame: the target beside the source, under the source's name.
#include "mp3/mp3.h"
#include "cli/handler.h"
#include "core/pfade.h"
#include "core/text.h"

#include <filesystem>
#include <string>

namespace sonabel::cli {

namespace {

namespace fs = std::filesystem;

int Melden(const Mp3Ergebnis& ergebnis) {
    const bool fertig = ergebnis.status == Mp3Status::Fertig;
    return sonabel::Melden(fertig, fertig ? KonvertierungErledigt : ergebnis.meldung);
}

} // namespace

int Mp3(Argumente a) {
    auto bitrate = Gelesen<int>(a[1]);
    if (!bitrate || !IstMp3Bitrate(*bitrate)) {
        return Aufruf("KBPS muss 32, 64, 128, 192, 256 oder 320 sein.");
    }
    return Melden(Mp3Kodieren(std::string(a[0]), *bitrate, LameProgramm(Programmordner())));
}

int Wav(Argumente a) {
    // Anything else would become a WAV named after it with ".wav" added (X.wav.wav).
    if (!Klein(a[0]).ends_with(".mp3")) {
        return Aufruf("DATEI.mp3 muss auf .mp3 enden: " + std::string(a[0]));
    }
    // A WAV beside it may be a track the user has worked on: replaced only when asked for.
    const std::filesystem::path mp3(std::string{a[0]});
    const auto wav = WavName(mp3);
    std::error_code fehler;
    if (!a.Option("--ersetzen") && fs::exists(fs::symlink_status(wav, fehler))) {
        return sonabel::Melden(false, "Die Datei " + wav.filename().string() +
                                          " gibt es schon und wurde nicht ersetzt.\n"
                                          "Mit --ersetzen wird sie ersetzt.");
    }
    return Melden(Mp3Dekodieren(mp3, LameProgramm(Programmordner())));
}

} // namespace sonabel::cli
