#pragma once
// Loudness as broadcasters measure it (integrated loudness, loudness range, sample and true
// peak), said as one German sentence, and the gain that brings a track to a target loudness.
// No widgets: the main window, the editor and sonabel-cli call these and show the text.
#include "core/ergebnis.h"
#include "core/fortschritt.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sonabel {

// What one measurement found. A value of -infinity means nothing to measure (digital silence,
// or everything below the absolute gate of -70 LUFS for the integrated loudness).
struct Lautheitswerte {
    double integriert = 0;  // LUFS
    double bereich = 0;     // LU
    double spitze = 0;      // highest sample, dBFS
    double echteSpitze = 0; // highest peak between the samples too, dBTP
    // Places where the signal reaches full scale: runs of consecutive frames in which at least
    // one channel holds its largest or smallest possible value.
    std::int64_t uebersteuert = 0;
    std::int64_t rahmen = 0; // frames measured
};

struct Lautheitsbefund {
    Ergebnis ergebnis; // Fertig with the sentence of LautheitSatz, or why nothing was measured
    Lautheitswerte werte;
};

// A span of frames, counted from 0; `bis` is excluded.
struct Rahmenbereich {
    std::int64_t von = 0;
    std::int64_t bis = 0;
};

// Measures the whole track, or only `bereich`. Reads every WAV whose samples libsndfile decodes
// (PCM of any width, float, A-law, u-law); other files are refused with the format message.
// `fortschritt` hears the bytes read; a false from it stops the measurement.
Lautheitsbefund LautheitMessen(const std::filesystem::path& spur,
                               const Fortschritt& fortschritt = {});
Lautheitsbefund LautheitMessen(const std::filesystem::path& spur, const Rahmenbereich& bereich,
                               const Fortschritt& fortschritt = {});
// The editor's block from `vonMs` to `bisMs`, turned into frames as the editor's byte
// operations do (ms x rate / 1000, rounded down). An empty block is refused.
Lautheitsbefund BlockLautheitMessen(const std::filesystem::path& spur, std::int64_t vonMs,
                                    std::int64_t bisMs, const Fortschritt& fortschritt = {});

// A level as spoken: one decimal, a German decimal comma, "minus" before a negative value,
// "plus" before a positive one when `vorzeichen`: "minus 18,4", "0,0", "plus 0,3".
std::string Pegelzahl(double wert, bool vorzeichen = true);

// "Track003.wav: Lautheit minus 18,4 LUFS, Lautheitsbereich 6,2 LU, höchste Spitze minus 0,3
// dBFS, echte Spitze minus 0,1 dBTP, 3 übersteuerte Stellen."
std::string LautheitSatz(const std::string& name, const Lautheitswerte& werte);

// The targets the window offers, and the default ceiling.
inline constexpr double Lautheitsziele[] = {-23.0, -16.0, -14.0};
inline constexpr double StandardObergrenze = -1.0;
// What a target and a ceiling may be.
inline constexpr double KleinstesZiel = -70.0;
inline constexpr double GroesstesZiel = -5.0;
inline constexpr double KleinsteObergrenze = -9.0;
inline constexpr double GroessteObergrenze = 0.0;
std::optional<Ergebnis> LautheitszielPruefen(double zielLufs, double obergrenzeDbtp);

// The gain in dB that brings `werte` to `zielLufs` without its true peak passing
// `obergrenzeDbtp` less `rundungsreserve` (what rounding the scaled samples may add: two steps
// of the track's format, two of a 16-bit sample unless said), and whether the ceiling cut it
// short.
struct Verstaerkung {
    double dezibel = 0;
    bool begrenzt = false;
};
Verstaerkung AngleichVerstaerkung(const Lautheitswerte& werte, double zielLufs,
                                  double obergrenzeDbtp, double rundungsreserve = 2.0 / 32768.0);

// Brings a track to `zielLufs` by one gain for every sample (no limiter, no compressor),
// raising it only as far as the true peak stays at or below `obergrenzeDbtp`. Every sample
// coding the operations take (8-bit unsigned, 16, 24 and 32-bit, 32-bit float) is written back
// in its own format, integers held at the format's limits, float never; rewritten through the
// block engine, every chunk outside the samples kept. Codecs and other layouts get their
// refusal; a track too quiet to measure is refused.
Ergebnis LautheitAngleichen(const std::filesystem::path& spur, double zielLufs,
                            double obergrenzeDbtp = StandardObergrenze,
                            const Fortschritt& fortschritt = {});
// The same for every track of `ordner` in list order: one line per track in the message. A
// track too quiet to measure (digital silence, no samples, everything below -70 LUFS) is skipped
// and its line says so and why; it is no failure while some track could be measured. The
// outcome is the first failure, else Fertig; Abgelehnt when no track could be measured.
Ergebnis OrdnerAngleichen(const std::filesystem::path& ordner, double zielLufs,
                          double obergrenzeDbtp = StandardObergrenze,
                          const Fortschritt& fortschritt = {});

} // namespace sonabel
