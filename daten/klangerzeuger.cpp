// Makes the two shipped sounds at build time, so that the project ships no sound it did not
// make itself:
//   klangerzeuger warten ZIEL.wav  a calm wait sound: a soft two-tone chime, 24 seconds, mono
//   klangerzeuger doppel ZIEL.wav  a short confirmation: two soft beeps, 16-bit 44.1 kHz stereo
// Both are canonical 44-byte-header PCM WAV files; the build encodes the wait sound to MP3.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int Rate = 44100;

// Interleaved samples in -1 ... 1.
struct Klang {
    int kanaele = 1;
    std::vector<double> werte;

    void Frames(double sekunden) {
        werte.assign(static_cast<std::size_t>(sekunden * Rate) * kanaele, 0.0);
    }
    std::size_t AnzahlFrames() const { return werte.size() / kanaele; }
};

void Wort32(std::ofstream& datei, std::uint32_t wert) {
    for (int i = 0; i < 4; ++i) {
        datei.put(static_cast<char>((wert >> (8 * i)) & 0xff));
    }
}

void Wort16(std::ofstream& datei, std::uint16_t wert) {
    datei.put(static_cast<char>(wert & 0xff));
    datei.put(static_cast<char>(wert >> 8));
}

bool WavSchreiben(const std::string& pfad, const Klang& klang) {
    std::ofstream datei(pfad, std::ios::binary | std::ios::trunc);
    const auto kanaele = static_cast<std::uint16_t>(klang.kanaele);
    const auto datenBytes = static_cast<std::uint32_t>(klang.werte.size() * 2);
    datei.write("RIFF", 4);
    Wort32(datei, 36 + datenBytes);
    datei.write("WAVEfmt ", 8);
    Wort32(datei, 16);
    Wort16(datei, 1);
    Wort16(datei, kanaele);
    Wort32(datei, Rate);
    Wort32(datei, Rate * 2u * kanaele);
    Wort16(datei, static_cast<std::uint16_t>(2 * kanaele));
    Wort16(datei, 16);
    datei.write("data", 4);
    Wort32(datei, datenBytes);
    for (double wert : klang.werte) {
        const double skaliert = std::round(std::clamp(wert, -1.0, 1.0) * 32767.0);
        Wort16(datei, static_cast<std::uint16_t>(static_cast<std::int16_t>(skaliert)));
    }
    return static_cast<bool>(datei.flush());
}

// A bell-like note added at `beginn` seconds: a few partials with soft attack and slow decay.
void GlockeAddieren(Klang& klang, double beginn, double frequenz, double staerke, double dauer) {
    const double obertoene[][2] = {{1.0, 1.0}, {2.0, 0.25}, {3.0, 0.08}};
    const auto start = static_cast<std::size_t>(beginn * Rate);
    const auto laenge = static_cast<std::size_t>(dauer * Rate);
    for (std::size_t n = 0; n < laenge && start + n < klang.AnzahlFrames(); ++n) {
        const double t = static_cast<double>(n) / Rate;
        const double anschlag = std::min(1.0, t / 0.04);
        const double ausklang = std::exp(-t * 2.2) * std::min(1.0, (dauer - t) / 0.3);
        double wert = 0;
        for (const auto& oberton : obertoene) {
            wert += oberton[1] * std::sin(2 * std::numbers::pi * frequenz * oberton[0] * t);
        }
        for (int k = 0; k < klang.kanaele; ++k) {
            klang.werte[(start + n) * klang.kanaele + k] += staerke * anschlag * ausklang * wert;
        }
    }
}

// A plain sine beep with short fades, so that it does not click.
void PiepAddieren(Klang& klang, double beginn, double frequenz, double staerke, double dauer) {
    const auto start = static_cast<std::size_t>(beginn * Rate);
    const auto laenge = static_cast<std::size_t>(dauer * Rate);
    const double rampe = 0.012;
    for (std::size_t n = 0; n < laenge && start + n < klang.AnzahlFrames(); ++n) {
        const double t = static_cast<double>(n) / Rate;
        const double huelle = std::min({1.0, t / rampe, (dauer - t) / rampe});
        const double wert = staerke * huelle * std::sin(2 * std::numbers::pi * frequenz * t);
        for (int k = 0; k < klang.kanaele; ++k) {
            klang.werte[(start + n) * klang.kanaele + k] += wert;
        }
    }
}

Klang Wartesignal() {
    Klang klang;
    klang.Frames(24.0);
    // Every four seconds a low and a high note, G4 then C5, quiet and slow.
    for (double beginn = 0.5; beginn < 22.0; beginn += 4.0) {
        GlockeAddieren(klang, beginn, 392.0, 0.16, 2.6);
        GlockeAddieren(klang, beginn + 1.2, 523.25, 0.13, 2.6);
    }
    return klang;
}

Klang Doppelton() {
    Klang klang;
    klang.kanaele = 2;
    klang.Frames(0.4);
    PiepAddieren(klang, 0.02, 880.0, 0.3, 0.09);
    PiepAddieren(klang, 0.19, 880.0, 0.3, 0.09);
    return klang;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "Aufruf: klangerzeuger warten|doppel ZIEL.wav\n");
        return 2;
    }
    const std::string art = argv[1];
    Klang klang;
    if (art == "warten") {
        klang = Wartesignal();
    } else if (art == "doppel") {
        klang = Doppelton();
    } else {
        std::fprintf(stderr, "Unbekannter Klang: %s\n", argv[1]);
        return 2;
    }
    if (!WavSchreiben(argv[2], klang)) {
        std::fprintf(stderr, "%s kann nicht geschrieben werden.\n", argv[2]);
        return 1;
    }
    return 0;
}
