// The mixer: two tracks of one format into gemischt.wav in the folder of the first.
#include "mixer/mischen.h"
#include "cli/handler.h"

#include <filesystem>
#include <string>

namespace sonabel::cli {

// Reads the two track paths, both delays, and the lowering, checking each as it is read; the first
// bad value ends the call before any mixing.
int Mischen(Argumente a) {
    Mischauftrag auftrag;
    auftrag.erste = std::string(a[0]);
    auftrag.zweite = std::string(a[1]);
    // Both delays, a[2] and a[3], pass the same check; k picks the field that receives the value.
    for (int k = 0; k < 2; ++k) {
        auto ms = Gelesen<int>(a[2 + k]);
        if (!ms || *ms < 0 || *ms > LaengsteVerzoegerung) {
            return Aufruf("Die VERZOEGERUNG muss eine Zahl von 0 bis 30000 sein.");
        }
        (k == 0 ? auftrag.verzoegerungEins : auftrag.verzoegerungZwei) = *ms;
    }
    // "keine" is matched before parsing, so it maps to KeineAbsenkung instead of becoming a parse
    // error.
    if (a[4] == "keine") {
        auftrag.absenkung = KeineAbsenkung;
    } else {
        auto prozent = Gelesen<int>(a[4]);
        if (!prozent || *prozent < 0 || *prozent > 90 || *prozent % 10 != 0) {
            return Aufruf("ABSENKUNG muss 0, 10, ... 90 oder keine sein.");
        }
        // The percentage is stored in tens: 30 becomes 3 and 0 becomes 0.
        auftrag.absenkung = *prozent / 10;
    }
    // The output folder is the absolute parent of the first track, so a bare file name writes
    // gemischt.wav into the working directory.
    return Melden(
        ZweiTracksMischen(auftrag, std::filesystem::absolute(auftrag.erste).parent_path()));
}

} // namespace sonabel::cli
