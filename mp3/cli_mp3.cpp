/*
 * Checks the text arguments of the mp3, wav and kopf commands, hands them to the MP3 coder or the
 * WAV header writer, and turns each result into an exit status with a message. Every argument is
 * parsed through Zahl and checked first; a bad one prints a usage hint to stderr and gives 2
 * before any conversion or header write starts. A failed conversion or write prints its message to
 * stderr and gives 1; success prints to stdout and gives 0.
 */
#include "mp3/cli_mp3.h"

#include "core/pfade.h"
#include "mp3/mp3.h"
#include "wav/kopfeditor.h"
#include "wav/wav.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>

namespace sonabel {

namespace {

constexpr int Erfolg = 0;
constexpr int Fehlschlag = 1;
constexpr int Aufruffehler = 2;

int Aufruf(const char* text) {
    std::fprintf(stderr, "%s\nHilfe: sonabel-cli --help\n", text);
    return Aufruffehler;
}

// The whole text must be a decimal int, because from_chars has to succeed and consume every
// character: "128" gives 128, while "128k", " 128", "+128", "" or a value beyond int give nullopt.
std::optional<int> Zahl(std::string_view text) {
    int wert = 0;
    auto [ende, fehler] = std::from_chars(text.data(), text.data() + text.size(), wert);
    if (fehler != std::errc() || ende != text.data() + text.size()) {
        return std::nullopt;
    }
    return wert;
}

int Melden(const Mp3Ergebnis& ergebnis) {
    if (ergebnis.status != Mp3Status::Fertig) {
        std::fprintf(stderr, "%s\n", ergebnis.meldung.c_str());
        return Fehlschlag;
    }
    std::printf("%s\n", KonvertierungErledigt);
    return Erfolg;
}

std::string Pfad(std::string_view datei) {
    return std::string(datei);
}

} // namespace

int CliMp3(std::string_view datei, std::string_view kbps) {
    auto bitrate = Zahl(kbps);
    // An in-range number outside Mp3Bitraten, such as 96, also gives status 2.
    if (!bitrate || !IstMp3Bitrate(*bitrate)) {
        return Aufruf("KBPS muss 32, 64, 128, 192, 256 oder 320 sein.");
    }
    return Melden(Mp3Kodieren(Pfad(datei), *bitrate, LameProgramm(Programmordner())));
}

int CliWav(std::string_view datei) {
    return Melden(Mp3Dekodieren(Pfad(datei), LameProgramm(Programmordner())));
}

int CliKopf(std::string_view datei, std::string_view rate, std::string_view bits,
            std::string_view kanaele) {
    auto frequenz = Zahl(rate);
    if (!frequenz || *frequenz < KleinsteWiedergabefrequenz ||
        *frequenz > GroessteWiedergabefrequenz) {
        return Aufruf("RATE muss eine Zahl von 1000 bis 99999 sein.");
    }
    auto tiefe = Zahl(bits);
    if (!tiefe || (*tiefe != 8 && *tiefe != 16)) {
        return Aufruf("BITS muss 8 oder 16 sein.");
    }
    auto anzahl = Zahl(kanaele);
    if (!anzahl || (*anzahl != 1 && *anzahl != 2)) {
        return Aufruf("KANAELE muss 1 oder 2 sein.");
    }
    auto ergebnis = NeuenKopfSchreiben(Pfad(datei), {*frequenz, *tiefe, *anzahl});
    if (ergebnis.status != Kopfstatus::Fertig) {
        std::fprintf(stderr, "%s\n", ergebnis.meldung.c_str());
        return Fehlschlag;
    }
    // On success the format line is built by reading the file again after the new header is
    // written.
    std::printf("%s\n", Formatbeschreibung(Pfad(datei)).c_str());
    return Erfolg;
}

} // namespace sonabel
