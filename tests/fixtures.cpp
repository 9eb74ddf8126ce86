/*
 * Gives tests their own files without touching the program's code paths. TestOrdner makes a unique
 * temporary folder and removes it with everything in it. The WAV helpers write and read canonical
 * 44-byte PCM headers little-endian, byte by byte, and KanonischerKopfErwartet checks such a
 * header through the program's own KopfLesen. The signal generators make the samples, and the last
 * three functions decide between the real sound layer and the silent test driver.
 */
#include "tests/fixtures.h"

#include "core/verlauf.h"
#include "wav/wav.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace sonabel {

namespace fs = std::filesystem;

TestOrdner::TestOrdner() {
    std::string muster = (fs::temp_directory_path() / "sonabel-test-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, which is why the string's own buffer is
    // passed; on failure the constructor throws.
    if (!::mkdtemp(muster.data())) {
        throw std::runtime_error("mkdtemp");
    }
    wurzel_ = muster;
}

// Owner permissions are added back to the root first, so that a folder a test made read-only can
// still be emptied. The error_code overloads keep the destructor from throwing.
TestOrdner::~TestOrdner() {
    std::error_code fehler;
    fs::permissions(wurzel_, fs::perms::owner_all, fs::perm_options::add, fehler);
    fs::remove_all(wurzel_, fehler);
}

// Sorting gives tests a stable order to compare against.
std::vector<std::string> TestOrdner::Dateien() const {
    std::vector<std::string> namen;
    for (const auto& eintrag : fs::directory_iterator(wurzel_)) {
        // The folder's undo history is the program's own; every other leftover counts.
        if (eintrag.path().filename() != VerlaufOrdnername) {
            namen.push_back(eintrag.path().filename().string());
        }
    }
    std::sort(namen.begin(), namen.end());
    return namen;
}

// The stream state is checked after the write, so a failure to open or to write throws with the
// path.
void DateiSchreiben(const fs::path& pfad, const std::string& inhalt) {
    std::ofstream aus(pfad, std::ios::binary | std::ios::trunc);
    aus.write(inhalt.data(), static_cast<std::streamsize>(inhalt.size()));
    if (!aus) {
        throw std::runtime_error("cannot write " + pfad.string());
    }
}

// The child exits at once through _exit, which skips its copy of the test's exit handlers and
// buffers. The parent reaps it, so the name carries the id of a process that has ended.
std::string VerwaisterTemporaername() {
    const pid_t kind = ::fork();
    if (kind == 0) {
        ::_exit(0);
    }
    ::waitpid(kind, nullptr, 0);
    return ".sonabel-" + std::to_string(kind) + "-0123456789abcdef.tmp";
}

std::string DateiLesen(const fs::path& pfad) {
    std::ifstream ein(pfad, std::ios::binary);
    std::ostringstream puffer;
    puffer << ein.rdbuf();
    return puffer.str();
}

namespace {

// Lowest byte first: for example, 0x1234 with 2 bytes appends 0x34 and then 0x12.
void Le(std::string& ziel, std::uint32_t wert, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        ziel.push_back(static_cast<char>((wert >> (8 * i)) & 0xff));
    }
}

} // namespace

// The RIFF size excludes its first 8 bytes, hence 36 plus the data. Example for 16-bit stereo at
// 44100 Hz: block align 2*16/8 = 4 and byte rate 44100*4 = 176400.
std::string WavKopfBytes(const WavFormat& format, std::uint32_t datenBytes) {
    std::string kopf = "RIFF";
    Le(kopf, datenBytes + 36, 4);
    kopf += "WAVEfmt ";
    Le(kopf, 16, 4);
    Le(kopf, 1, 2);
    Le(kopf, static_cast<std::uint32_t>(format.kanaele), 2);
    Le(kopf, static_cast<std::uint32_t>(format.rate), 4);
    const std::uint32_t blockAlign = static_cast<std::uint32_t>(format.kanaele * format.bits / 8);
    Le(kopf, static_cast<std::uint32_t>(format.rate) * blockAlign, 4);
    Le(kopf, blockAlign, 2);
    Le(kopf, static_cast<std::uint32_t>(format.bits), 2);
    kopf += "data";
    Le(kopf, datenBytes, 4);
    return kopf;
}

void WavRohSchreiben(const fs::path& pfad, const std::string& daten, const WavFormat& format) {
    DateiSchreiben(pfad, WavKopfBytes(format, static_cast<std::uint32_t>(daten.size())) + daten);
}

// The cast to uint16 keeps the two's-complement bits, so -2 is written as FE FF.
void WavSchreiben(const fs::path& pfad, const std::vector<std::int16_t>& samples,
                  const WavFormat& format) {
    std::string daten;
    daten.reserve(samples.size() * 2);
    for (std::int16_t s : samples) {
        Le(daten, static_cast<std::uint16_t>(s), 2);
    }
    WavRohSchreiben(pfad, daten, format);
}

// This always skips 44 bytes and reads 16-bit values whatever the header says, so it fits only
// canonical 16-bit files. An odd trailing byte is dropped.
std::vector<std::int16_t> WavSamplesLesen(const fs::path& pfad) {
    std::string inhalt = DateiLesen(pfad);
    std::vector<std::int16_t> samples;
    for (std::size_t i = 44; i + 1 < inhalt.size(); i += 2) {
        auto lo = static_cast<unsigned char>(inhalt[i]);
        auto hi = static_cast<unsigned char>(inhalt[i + 1]);
        samples.push_back(static_cast<std::int16_t>(lo | (hi << 8)));
    }
    return samples;
}

// Example: 1000 frames of 16-bit stereo make a 4044-byte file, with a data size of 4000, a RIFF
// size of 4036 and align 4. The ASSERT ends only this function when no header is read.
void KanonischerKopfErwartet(const fs::path& pfad, int bits, int rate, int kanaele) {
    SCOPED_TRACE(pfad.string());
    auto kopf = KopfLesen(pfad);
    ASSERT_TRUE(kopf);
    const int align = bits / 8 * kanaele;
    EXPECT_EQ(std::string(kopf->riff.data(), 4), "RIFF");
    EXPECT_EQ(std::string(kopf->wave.data(), 4), "WAVE");
    EXPECT_EQ(std::string(kopf->fmt.data(), 4), "fmt ");
    EXPECT_EQ(std::string(kopf->data.data(), 4), "data");
    EXPECT_EQ(kopf->fmtGroesse, 16);
    EXPECT_EQ(kopf->formatTag, 1);
    EXPECT_EQ(kopf->bitsProSample, bits);
    EXPECT_EQ(kopf->samplesProSekunde, rate);
    EXPECT_EQ(kopf->kanaele, kanaele);
    EXPECT_EQ(kopf->blockAlign, align);
    EXPECT_EQ(kopf->bytesProSekunde, rate * align);
    const auto laenge = static_cast<std::int64_t>(fs::file_size(pfad));
    EXPECT_EQ(kopf->datenGroesse, laenge - 44);
    EXPECT_EQ(kopf->riffGroesse, laenge - 8);
    EXPECT_EQ((laenge - 44) % align, 0);
}

// Every channel of a frame gets the same rounded value; at 441 Hz and 44100 Hz one period spans
// 100 frames.
std::vector<std::int16_t> Sinus(int frames, int kanaele, double frequenz, int amplitude, int rate) {
    std::vector<std::int16_t> samples;
    samples.reserve(static_cast<std::size_t>(frames * kanaele));
    for (int i = 0; i < frames; ++i) {
        double wert = amplitude * std::sin(2.0 * M_PI * frequenz * i / rate);
        for (int k = 0; k < kanaele; ++k) {
            samples.push_back(static_cast<std::int16_t>(std::lround(wert)));
        }
    }
    return samples;
}

std::vector<std::int16_t> Stille(int frames, int kanaele) {
    return std::vector<std::int16_t>(static_cast<std::size_t>(frames * kanaele), 0);
}

} // namespace sonabel

#include "media/klang.h"
#include "media/medienschicht.h"

namespace sonabel {

// Only the exact value "1" counts; unset or any other text means no server.
bool KlangserverLaeuft() {
    const char* server = std::getenv("SONABEL_KLANGSERVER");
    return server != nullptr && std::string(server) == "1";
}

void EchtenKlangEinsetzen() {
    MedienschichtSetzen(std::make_unique<Medienschicht>(PortAudioTreiber()));
}

void TestklangEinsetzen() {
    MedienschichtSetzen(std::make_unique<Medienschicht>(std::make_unique<TestKlangtreiber>()));
}

} // namespace sonabel
