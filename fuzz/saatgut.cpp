// Writes the seed corpus of the fuzz targets: the generated WAV layouts of the reader's tests,
// the command texts the program sends, and settings lines. Usage: fuzz_saatgut FOLDER
#include "tests/wavmuster.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Writes each content to its own file saat1, saat2, and so on, in `ordner`, counting from 1 on
// every call, so each corpus folder numbers its own seeds. It returns false at the first content
// that could not be written, and the files written before it stay. The create_directories overload
// without an error_code throws if the folder cannot be made.
bool Schreiben(const fs::path& ordner, const std::vector<std::string>& inhalte) {
    fs::create_directories(ordner);
    int nummer = 0;
    for (const auto& inhalt : inhalte) {
        std::ofstream aus(ordner / ("saat" + std::to_string(++nummer)), std::ios::binary);
        aus.write(inhalt.data(), static_cast<std::streamsize>(inhalt.size()));
        // Checked after the write, so a failed open and a failed write both end in false.
        if (!aus) {
            return false;
        }
    }
    return true;
}

} // namespace

// Exits with 2 on a wrong call, with 1 when any seed could not be written, and with 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Aufruf: fuzz_saatgut ORDNER\n");
        return 2;
    }
    const fs::path ordner = argv[1];
    std::vector<std::string> wav;
    // The reader's test table comes first, byte for byte, so the corpus starts from layouts the
    // tests already know.
    for (const auto& fall : sonabel::muster::WavMusterTabelle()) {
        wav.push_back(fall.bytes);
    }
    // Layouts the other writers make, beside those of the table: float with a "fact" chunk,
    // extensible float, a broadcast "bext" before the samples and tags after them, an
    // unfinished extensible recording, an 18-byte "fmt ".
    {
        using namespace sonabel::muster;
        // One "fact" chunk, shared by the first two layouts.
        const std::string fact = Chunk("fact", Le(2, 4));
        wav.push_back(
            Riff(Chunk("fmt ", Fmt(2, 48000, 32, 3)) + fact + Chunk("data", Samples(16))));
        wav.push_back(Riff(Chunk("fmt ", FmtErweitert(2, 48000, 32, 3)) + fact +
                           Chunk("PEAK", Samples(24)) + Chunk("data", Samples(16))));
        wav.push_back(Riff(Chunk("fmt ", Fmt(2, 44100, 16)) + Chunk("bext", Samples(602)) +
                           Chunk("data", Samples(8)) + Chunk("id3 ", "ID3" + Samples(7))));
        wav.push_back(Riff(Chunk("fmt ", FmtErweitert(2, 96000, 24, 1)) +
                           Chunk("LIST", "INFOISFT" + Le(4, 4) + "Test") +
                           Chunk("data", Samples(60), 0u)));
        wav.push_back(
            Riff(Chunk("fmt ", Fmt(1, 22050, 8) + Le(0, 2)) + Chunk("data", Samples(5), 1000u)));
    }
    // More chunks before the samples than the reader takes.
    std::string viele = sonabel::muster::Chunk("fmt ", sonabel::muster::Fmt(2, 44100, 16));
    // Each "junk" chunk is empty, so the chunk count grows while the file stays small. The "data"
    // chunk follows them all.
    for (int i = 0; i < 4100; ++i) {
        viele += sonabel::muster::Chunk("junk", "");
    }
    wav.push_back(sonabel::muster::Riff(viele + sonabel::muster::Chunk("data", "abcd")));
    // One seed per command line. Paths in quotes with spaces exercise the splitting into words,
    // and each verb appears with its usual forms.
    const std::vector<std::string> befehle = {
        "open \"/a b/c d.wav\" type waveaudio alias TempMCI",
        "open /tmp/x.mp3 type mpegvideo alias TempMCI",
        "open new type waveaudio alias capture",
        "set capture bitspersample 16 samplespersec 44100 channels 2",
        "set TempMCI time format milliseconds",
        "set TempMCI speed 2000",
        "play TempMCI from 1200 to 3400 wait",
        "play TempMCI to 100 wait",
        "pause capture",
        "resume capture",
        "stop TempMCI",
        "seek recwave to start",
        "seek TempMCI to end",
        "seek TempMCI to 1500",
        "record capture",
        "record recwave from 0 to 1190",
        "save capture \"/tmp/x y/Temp.wav\"",
        "delete TempMCI from 1000 to 1500",
        "status TempMCI length",
        "status TempMCI position",
        "status capture mode",
        "close all",
        "put TempMCI window at 0 0 10 10",
        "window TempMCI state hide",
        // Positions that overflowed ms times rate at the rate of a made-up header.
        "seek a to 999999999999",
        "play a from 999999999999 to 999999999999 wait",
        "delete a from 0 to 999999999999",
        "save a",
    };
    // Lines with and without spaces around the commas, with a trailing CR LF, with int extremes
    // and with one field too few. Not every line needs to be accepted; the fuzz target checks only
    // what it accepts.
    const std::vector<std::string> einstellungen = {
        "/home/nutzer/Aufnahmen/ , 13 , 100 , 1 , 1",
        "/home/nutzer/Aufnahmen/, 13 , 100 , 1 , 1 \r\n",
        "/media/stick/Mein Ordner/,0,1,0,0",
        "  /tmp/ , 55 , 2147483647 , -32768 , 32767  ",
        "/tmp/, 56 , 100 , 1 , 1",
        "/tmp/, 13 , 100 , 1",
    };
    // Journals of the undo history as the program writes them, and as someone could plant them.
    const std::string kopf = "sonabel-verlauf 1\nzustand getan\npid 0\nstart 0\nfolge 0\n";
    // The @ placeholders stay literal here, because verlauf_fuzz replaces them when it writes the
    // journal. Text after a "--" line names files to plant in the history folder. The states, the
    // pid and the largest int64 sequence number test reading a journal that is left open or half
    // done.
    const std::vector<std::string> verlauf = {
        kopf + "beschreibung Maximieren von Track001.wav\ne 0 @VERSION@ @INO@ 0 Track001.wav\n",
        kopf + "beschreibung Löschen\ne 0 @VERSION@ 0 1 Track009.wav\nt 0 @KORB@/alt.wav\n",
        kopf + "beschreibung Löschen\ne 0 @VERSION@ 0 1 Track009.wav\nt 0 @AUSSEN@/brief.txt\n",
        kopf + "beschreibung x\ne 0 @VERSION@ @INO@ 0 ../aussen/Track001.wav\n",
        kopf + "beschreibung x\ne 0 0 @INO@ 0 Track001.wav\n--\nlink 00000002.schritt "
               "@AUSSEN@/brief.txt\nfifo 00000003.schritt\ngross 00000001-1.nach\n",
        "sonabel-verlauf 1\nzustand offen\npid 999999\nfolge 0\nbeschreibung x\n"
        "e 0 @VERSION@ @INO@ 0 Track001.wav\nb 1 @INO@ 100 4044 Track001.wav\n--\n"
        "fifo 00000001-1.nach\nversion 00000001-1.vor\n",
        "sonabel-verlauf 1\nzustand rueck-laeuft\npid 999999\nfolge 9223372036854775807\n"
        "beschreibung x\ne 0 @VERSION@ @INO@ 0 Track001.wav\nk 0 n @INO@ 4044 1 1\n",
        kopf + "beschreibung x\ne 0 @VERSION@ @INO@ 0 Track001.wav\n--\nlink "
               "00000001-0.nach @AUSSEN@\nordner 00000001-0.vor\nversion 99999999-0.vor\n",
    };
    // The && chain stops at the first folder that fails, so the folders after it are not written
    // at all.
    const bool gut = Schreiben(ordner / "wavleser", wav) && Schreiben(ordner / "befehl", befehle) &&
                     Schreiben(ordner / "einstellungen", einstellungen) &&
                     Schreiben(ordner / "verlauf", verlauf);
    return gut ? 0 : 1;
}
