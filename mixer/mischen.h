#pragma once
// Mixing two tracks into "gemischt.wav": each track gets a start delay, and the track that
// starts first (the main track) is lowered while the other one plays. Plain functions and a
// small model without widgets: the mixer window and the command-line program use them. The two
// tracks never change.
#include "core/fortschritt.h"
#include "processing/verarbeitung.h"
#include "wav/wav.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sonabel {

inline constexpr const char* Mischdateiname = "gemischt.wav";

// The lowering levels of the list "Absenkung der Hauptdatei auf", in list order.
inline constexpr int AnzahlAbsenkungen = 11;
inline constexpr int KeineAbsenkung = 10;
const std::array<const char*, AnzahlAbsenkungen>& Absenkungen();
// The level L of a list position: 0, 0.1, ..., 0.9, and 1 for "Keine Absenkung".
float Absenkungspegel(int position);
// How far the factor moves per pass: a fifth of the level, and a fifth of the way for "0 %",
// which would otherwise never move.
float Absenkungsschritt(float pegel);

// The start delays offered for the first and for the second track, in milliseconds.
const std::vector<int>& VerzoegerungenEins();
const std::vector<int>& VerzoegerungenZwei();
inline constexpr int LaengsteVerzoegerung = 30000;

// What decides whether two tracks can be mixed: the format fields themselves, so that 32-bit
// float and 32-bit integers or 44100 and 44000 samples per second never pass for one format.
struct Mischformat {
    Probenart art = Probenart::Pcm;
    int bits = 0;
    int kanaele = 0;
    std::uint32_t samplesProSekunde = 0;
    bool operator==(const Mischformat&) const = default;
};
Mischformat MischformatVon(const Spur& spur);

struct Mischauftrag {
    std::filesystem::path erste;  // full path
    std::filesystem::path zweite; // full path, empty when no second track was chosen
    int verzoegerungEins = 0;     // milliseconds, 0 to 30000
    int verzoegerungZwei = 0;
    int absenkung = KeineAbsenkung; // position in the list of lowering levels
};

inline constexpr const char* ZweiterTrackFehlt = "Bitte den zweiten Track zum Mischen wählen!";
inline constexpr const char* MischdateiGewaehlt =
    "Die Audiodatei gemischt.wav kann nicht zum Mischen verwendet werden!\n"
    "Bitte umbenennen und den vorgang wiederholen!";
inline constexpr const char* FormateUngleich =
    "Die gewählten Tracks können nicht gemischt werden,\n"
    "weil ihre Aufnahmeformate unterschiedlich sind!";

// The checks before a mix: a second track, neither track named "gemischt.wav" (in any letter
// case), both tracks of a coding the sample operations take (8-bit unsigned, 16, 24 or 32-bit
// signed, 32-bit float; one or two channels), of the same format. nullopt when the mix may
// start.
std::optional<Ergebnis> MischenPruefen(const Mischauftrag& auftrag);

// Writes ordner & "gemischt.wav": the second track's header; the main track alone for the
// difference of the delays (floor(ms x rate / 1000) whole frames, silence where the main track
// ends sooner); then both summed in passes of 32001 values, the main track scaled by a factor
// that falls by one step per pass to the chosen level and climbs back once a track has ended (a
// sum of magnitude 32767 or more keeps the first track's value); then the last bytes (32000 or
// fewer) of the track that ends last as they are. The result holds every sample of both tracks
// and ends with the later of the two. Size fields from the length. Refused with the message of
// `MischenPruefen`, nothing written. At every other coding the same in values (passes of 32001,
// the last 16000 as they are), at the tracks' full scale: the lowered value rounded to the
// format's step, a sum held when it would reach the largest step of an integer format, float
// summed as it is, written in the tracks' coding; a cut-off last sample is no sound and is left
// out.
Ergebnis ZweiTracksMischen(const Mischauftrag& auftrag, const std::filesystem::path& ordner,
                           const Fortschritt& fortschritt = {});

// When `ordner` holds no "gemischt.wav", puts a copy of `vorlage` (the confirmation sound)
// there, so that the name is listed and cannot be chosen for mixing. False when it was missing
// and could not be written.
bool MischdateiAnlegen(const std::filesystem::path& ordner, const std::filesystem::path& vorlage);

// The run behind "Mischen/Vorhören" with the hooks the mixer window implements: a refusal is
// reported and the focus goes back to the track list; otherwise the choice is hidden behind the
// busy display while the wait sound plays, the tracks are mixed, the choice comes back and the
// result plays at once.
struct Mischanzeige {
    // The controls the busy display hides while a mix runs, by object name.
    static constexpr std::array<const char*, 8> Auswahl = {
        "CmdAbbruch", "CmdWiedergabe", "LblDateiEins", "LblDateiZwei",
        "LblInfo",    "LstDateien",    "LstDateiEins", "LstDateiZwei"};

    std::function<void(const std::string& meldung)> melden; // message box; then the list
    std::function<void()> auswahlVerbergen; // busy display with the focus, the choice hidden
    std::function<void()> auswahlZeigen;    // the choice back, busy display gone
    std::function<void()> wartesignalStarten;
    std::function<void()> wartesignalStoppen;
    std::function<void(const std::filesystem::path&)> abspielen; // the result, from its start
    Fortschritt fortschritt;
    // Runs the mix itself (the window: on a worker while it waits); without it, it runs here.
    std::function<void(const std::function<void()>& mischen)> arbeiten;

    // True when the result was written and is playing.
    bool Mischen(const Mischauftrag& auftrag, const std::filesystem::path& ordner) const;
};

} // namespace sonabel
