// The WAV reader on any bytes: it must never read outside them, and what it returns must lie
// inside the file.
#include "fuzz/pruefen.h"
#include "wav/spur.h"
#include "wav/wavleser.h"

#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
    using namespace sonabel;
    const auto laenge = static_cast<std::int64_t>(groesse);
    const auto befund = WavLesen(std::as_bytes(std::span(daten, groesse)));
    if (!befund) {
        FUZZ_PRUEFEN(befund.fehler.stelle >= 0 && befund.fehler.stelle <= laenge);
        FUZZ_PRUEFEN(!WavFehlerText(befund.fehler).empty());
        return 0;
    }
    const auto& g = *befund.gliederung;
    FUZZ_PRUEFEN(g.dateiLaenge == laenge);
    FUZZ_PRUEFEN(g.datenAnfang >= 20 && g.datenLaenge >= 0);
    FUZZ_PRUEFEN(g.datenAnfang + g.datenLaenge <= laenge);
    FUZZ_PRUEFEN(!g.chunks.empty());
    std::int64_t vorher = 11;
    bool datenChunk = false;
    for (const auto& chunk : g.chunks) {
        FUZZ_PRUEFEN(chunk.anfang > vorher && chunk.anfang + 8 <= laenge);
        datenChunk = datenChunk || chunk.anfang + 8 == g.datenAnfang;
        vorher = chunk.anfang;
    }
    FUZZ_PRUEFEN(datenChunk);
    FUZZ_PRUEFEN(!g.kanonisch || g.datenAnfang == 44);
    FUZZ_PRUEFEN(g.datenBisDateiende || g.datenLaenge == g.datenGroesseFeld);
    static_cast<void>(FormatfelderStimmig(g.format));
    // The opened track: its samples inside the file, the chunks before them before, the chunks
    // after them after.
    const Spur spur = SpurAus(g);
    FUZZ_PRUEFEN(spur.datenAnfang == g.datenAnfang && spur.datenAnfang <= spur.datenEnde);
    FUZZ_PRUEFEN(spur.datenEnde <= laenge && spur.datenChunkEnde <= spur.datenEnde);
    FUZZ_PRUEFEN(!spur.davor.empty() && spur.davor.back().anfang + 8 == spur.datenAnfang);
    for (const auto& chunk : spur.danach) {
        FUZZ_PRUEFEN(chunk.anfang >= spur.datenEnde && chunk.anfang + 8 <= laenge);
    }
    static_cast<void>(spur.Art());
    static_cast<void>(spur.Verarbeitbar());
    return 0;
}
