#pragma once
// Small helpers that tests use to make their own files: a private folder, text files and
// WAV files of generated samples.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sonabel {

// A fresh folder below the system's temporary folder, removed with everything in it.
class TestOrdner {
  public:
    TestOrdner();
    ~TestOrdner();
    TestOrdner(const TestOrdner&) = delete;
    TestOrdner& operator=(const TestOrdner&) = delete;
    const std::filesystem::path& Wurzel() const { return wurzel_; }
    std::filesystem::path Pfad(const std::string& name) const { return wurzel_ / name; }
    // The folder as the program writes folders: with a trailing '/'.
    std::string OrdnerText() const { return wurzel_.string() + "/"; }
    // Names of the files in the folder, sorted, without its undo history.
    std::vector<std::string> Dateien() const;

  private:
    std::filesystem::path wurzel_;
};

void DateiSchreiben(const std::filesystem::path& pfad, const std::string& inhalt);
std::string DateiLesen(const std::filesystem::path& pfad);
// The name of a hidden temporary file as a run that was killed leaves it beside its target:
// its writer's process has ended.
std::string VerwaisterTemporaername();

// Format fields of a generated WAV header.
struct WavFormat {
    int bits = 16;
    int rate = 44100;
    int kanaele = 2;
};

// The canonical 44-byte header for `datenBytes` bytes of samples.
std::string WavKopfBytes(const WavFormat& format, std::uint32_t datenBytes);
// Writes a canonical 44-byte-header WAV file of 16-bit samples (interleaved).
void WavSchreiben(const std::filesystem::path& pfad, const std::vector<std::int16_t>& samples,
                  const WavFormat& format = {});
// Writes a header followed by raw data bytes (any bit depth).
void WavRohSchreiben(const std::filesystem::path& pfad, const std::string& daten,
                     const WavFormat& format = {});
// The 16-bit samples after the 44-byte header.
std::vector<std::int16_t> WavSamplesLesen(const std::filesystem::path& pfad);

// Checks that `pfad` has the canonical 44-byte PCM header of the given format and that its
// fields agree with the file: byte rate, block align, both size fields, whole frames.
void KanonischerKopfErwartet(const std::filesystem::path& pfad, int bits, int rate, int kanaele);

// Signal generators: a sine of `frequenz` Hz at `amplitude`, and silence.
std::vector<std::int16_t> Sinus(int frames, int kanaele, double frequenz, int amplitude,
                                int rate = 44100);
std::vector<std::int16_t> Stille(int frames, int kanaele);

} // namespace sonabel

namespace sonabel {

// Tests of real sound run only when the private sound server of the test run is up
// (SONABEL_KLANGSERVER=1); otherwise they skip with this message.
bool KlangserverLaeuft();
inline constexpr const char* KeinKlangserver =
    "Kein Klangserver (SONABEL_KLANGSERVER fehlt): Klangtests übersprungen.";
// Puts the real sound layer in place, or the silent test driver back (the default of every
// test program).
void EchtenKlangEinsetzen();
void TestklangEinsetzen();

} // namespace sonabel
