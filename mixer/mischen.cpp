/*
 * Mixes two WAV tracks into the mix file of a folder: the track with the smaller delay plays alone
 * for the difference and is lowered toward a chosen level while both play. MischenPruefen rejects
 * bad names, missing or unusable files and unequal mix formats before any work. ZweiTracksMischen
 * repeats the name and format checks while it opens both tracks, then Mischen writes through a
 * SichereErsetzung: the second track's header, the main track's head alone, the summed pairs, and
 * the trailer, committed only at the end. Mischanzeige puts the check and the mix between the
 * window's hooks. The level and delay lists for the choice boxes come from here too.
 */
#include "mixer/mischen.h"

#include "core/dateien.h"
#include "core/text.h"
#include "processing/blockmaschine.h"
#include "wav/samplekodierung.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace sonabel {

namespace fs = std::filesystem;

namespace {

// The given values, then whole seconds 1000, 2000, and so on up to LaengsteVerzoegerung.
std::vector<int> Liste(std::initializer_list<int> anfang) {
    std::vector<int> werte(anfang);
    for (int ms = 1000; ms <= LaengsteVerzoegerung; ms += 1000) {
        werte.push_back(ms);
    }
    return werte;
}

bool IstMischdatei(const fs::path& spur) {
    // The file name is compared in lower case, so the mix file is caught however its name is
    // written.
    return Klein(spur.filename().string()) == Mischdateiname;
}

} // namespace

const std::array<const char*, AnzahlAbsenkungen>& Absenkungen() {
    static const std::array<const char*, AnzahlAbsenkungen> eintraege = {
        "0 %",  "10 %", "20 %", "30 %", "40 %",           "50 %",
        "60 %", "70 %", "80 %", "90 %", "Keine Absenkung"};
    return eintraege;
}

float Absenkungspegel(int position) {
    // Positions from KeineAbsenkung up mean no lowering; below it, position 3 gives 0.3f, and a
    // negative position is clamped to 0 and gives 0.0f.
    if (position >= KeineAbsenkung) {
        return 1.0f;
    }
    // The entry's first digit times 0.1, computed in double and kept in single precision.
    return static_cast<float>(std::clamp(position, 0, 9) * 0.1);
}

float Absenkungsschritt(float pegel) {
    // A fifth of the level, so level 0.3 falls in steps of 0.06; level 0 would make a step of 0,
    // so 0.2 is used and the factor reaches 0 after five blocks (0.8, 0.6, 0.4, 0.2, 0). With no
    // lowering (1.0) the step is 0.2 and the factor goes back to 1 on the first block.
    return pegel == 0.0f ? 0.2f : pegel / 5.0f;
}

const std::vector<int>& VerzoegerungenEins() {
    static const std::vector<int> werte = Liste({0, 100, 200, 300, 400, 500});
    return werte;
}

const std::vector<int>& VerzoegerungenZwei() {
    static const std::vector<int> werte = Liste({0, 100, 200, 300, 400, 500, 600, 700, 800, 900});
    return werte;
}

Mischformat MischformatVon(const Spur& spur) {
    // Two tracks mix only when kind, bits per sample, channels and sample rate are all equal.
    return Mischformat{spur.Art(), spur.format.bitsProSample, spur.format.kanaele,
                       spur.format.samplesProSekunde};
}

namespace {

std::optional<Ergebnis> NamenPruefen(const Mischauftrag& auftrag) {
    // A missing second name is rejected before any file is touched.
    if (auftrag.zweite.empty()) {
        return Ergebnis{Status::Abgelehnt, ZweiterTrackFehlt};
    }
    if (IstMischdatei(auftrag.erste) || IstMischdatei(auftrag.zweite)) {
        return Ergebnis{Status::Abgelehnt, MischdateiGewaehlt};
    }
    return std::nullopt;
}

std::optional<Ergebnis> FormatePruefen(const Spur& eins, const Spur& zwei) {
    if (MischformatVon(eins) != MischformatVon(zwei)) {
        return Ergebnis{Status::Abgelehnt, FormateUngleich};
    }
    return std::nullopt;
}

Ergebnis Mischen(const Mischauftrag& auftrag, const Spur& eins, const Spur& zwei,
                 const fs::path& ordner, const Fortschritt& fortschritt);

} // namespace

std::optional<Ergebnis> MischenPruefen(const Mischauftrag& auftrag) {
    if (auto abgelehnt = NamenPruefen(auftrag)) {
        return abgelehnt;
    }
    // Each track is opened in turn; the first one missing or unusable ends the check and is
    // reported by its path.
    std::optional<Spur> spuren[2];
    for (int i = 0; i < 2; ++i) {
        const fs::path& pfad = i == 0 ? auftrag.erste : auftrag.zweite;
        if (!DateiVorhanden(pfad)) {
            return Ablehnung(Spurablehnung::Fehlt, pfad);
        }
        spuren[i] = SpurOeffnen(pfad);
        const auto grund =
            spuren[i] ? Ablehnungsgrund(*spuren[i], Probentiefen::Alle) : std::nullopt;
        if (!spuren[i] || grund) {
            return AblehnungMitGrund(Spurablehnung::Format, pfad, grund);
        }
    }
    // Both tracks usable: nullopt only when their mix formats agree.
    return FormatePruefen(*spuren[0], *spuren[1]);
}

Ergebnis ZweiTracksMischen(const Mischauftrag& auftrag, const fs::path& ordner,
                           const Fortschritt& fortschritt) {
    if (auto abgelehnt = NamenPruefen(auftrag)) {
        return *abgelehnt;
    }
    // The inner call runs inside the outer one, so the mix runs only with both tracks given.
    return MitVerarbeitbarerSpur(
        auftrag.erste,
        [&](const Spur& eins) {
            return MitVerarbeitbarerSpur(
                auftrag.zweite,
                [&](const Spur& zwei) {
                    if (auto abgelehnt = FormatePruefen(eins, zwei)) {
                        return *abgelehnt;
                    }
                    return Mischen(auftrag, eins, zwei, ordner, fortschritt);
                },
                Probentiefen::Alle);
        },
        Probentiefen::Alle);
}

namespace {

// The mix at a coding other than 16 bits: the walk of the 16-bit mix in values. `ersteHaupt`
// or `zweiteHaupt` names the main track, which plays alone for `kopfBytes` and is lowered.
Durchlauf WerteMischen(const BinaerDatei& erste, const Spur& eins, const BinaerDatei& zweite,
                       const Spur& zwei, bool ersteHaupt, bool zweiteHaupt, std::int64_t kopfBytes,
                       float pegel, float schritt, BinaerDatei& ergebnis,
                       const Fortschritt& fortschritt) {
    Werteleser lesereins(erste, eins);
    Werteleser leserzwei(zweite, zwei);
    Werteschreiber schreiber(ergebnis, zwei);
    const auto kodierung = Samplekodierung::Von(zwei.format);
    if (!kodierung || !lesereins.Bereit() || !leserzwei.Bereit()) {
        return Durchlauf::Lesefehler;
    }
    // The head counted in values instead of bytes: 4410 bytes at 3 bytes per sample are 1470
    // values.
    const std::int64_t kopf = kopfBytes / kodierung->bytes;
    if (kopf > 0) {
        auto durchlauf =
            WerteKopieren(ersteHaupt ? lesereins : leserzwei, 0, kopf, schreiber, fortschritt);
        if (durchlauf != Durchlauf::Fertig) {
            return durchlauf;
        }
    }
    // 2 to the power of bits minus 1: 8388608 steps per sign for 24 bits.
    const double stufen = std::ldexp(1.0, zwei.format.bitsProSample - 1);
    const bool gleitkomma = kodierung->art == Probenart::Gleitkomma;
    float faktor = 1.0f - schritt;
    // The same rise and fall of the factor as in the 16-bit mix below.
    auto summieren = [&](Wertepaarblock& block) {
        if (block.ersteFertig || block.zweiteFertig) {
            faktor = std::min(faktor + schritt, 1.0f);
        } else {
            faktor = std::max(faktor - schritt, pegel);
        }
        // The lowered track is rounded to the format's step, as the 16-bit mix rounds it.
        const double fa = ersteHaupt ? faktor : 1.0;
        const double fb = zweiteHaupt ? faktor : 1.0;
        for (int i = 0; i < block.anzahl; ++i) {
            double a = block.erste[i] * fa;
            double b = block.zweite[i] * fb;
            if (!gleitkomma) {
                a = Gerundet(a * stufen) / stufen;
                b = Gerundet(b * stufen) / stufen;
            }
            // The result goes back into the first track's slot of the block, which is the one
            // written.
            block.erste[i] = SummeOderAlt(a + b, block.erste[i], stufen, gleitkomma);
        }
    };
    auto durchlauf =
        WertepaareDurchlaufen(lesereins, ersteHaupt ? kopf : 0, leserzwei, zweiteHaupt ? kopf : 0,
                              Paarplan{32001, 16000}, summieren, schreiber, fortschritt);
    if (durchlauf != Durchlauf::Fertig) {
        return durchlauf;
    }
    // Leeren writes out what the writer still holds; if that fails, the mix counts as a write
    // error.
    return schreiber.Leeren() ? Durchlauf::Fertig : Durchlauf::Schreibfehler;
}

Ergebnis Mischen(const Mischauftrag& auftrag, const Spur& eins, const Spur& zwei,
                 const fs::path& ordner, const Fortschritt& fortschritt) {
    // The output has the very name NamenPruefen refuses as an input.
    const fs::path ziel = ordner / Mischdateiname;

    BinaerDatei erste(eins.pfad, BinaerDatei::Modus::Lesen);
    BinaerDatei zweite(zwei.pfad, BinaerDatei::Modus::Lesen);
    if (!erste.Offen()) {
        return Dateifehler(auftrag.erste);
    }
    if (!zweite.Offen()) {
        return Dateifehler(auftrag.zweite);
    }
    // The target is replaced only by Uebernehmen at the end; every earlier return leaves it as it
    // was.
    SichereErsetzung ersetzung(ziel);
    if (!ersetzung.Bereit()) {
        return ErsetzungGescheitert(ersetzung);
    }
    BinaerDatei ergebnis(ersetzung);
    // The output takes the second track's header, and all its data is in the second track's
    // format.
    if (!VorspannKopieren(zweite, zwei, ergebnis)) {
        return Dateifehler(ziel);
    }

    // The track with the smaller delay is the main track: it plays alone for the difference
    // and is the one lowered. Equal delays make no main track.
    enum class Hauptspur { Keine, Erste, Zweite };
    Hauptspur haupt = Hauptspur::Keine;
    if (auftrag.verzoegerungEins != auftrag.verzoegerungZwei) {
        haupt = auftrag.verzoegerungEins < auftrag.verzoegerungZwei ? Hauptspur::Erste
                                                                    : Hauptspur::Zweite;
    }
    // The delays are whole frames of the second track's format, the one the mix is written in,
    // so that no sample moves into the other channel. The lists and the command line offer no
    // more than 30000 ms, far below the ceiling of a delay.
    std::int64_t kopfBytes = 0;
    if (haupt != Hauptspur::Keine) {
        // Example: delays of 200 and 1000 ms make the first track the main one; it plays alone for
        // 800 ms, at 44100 Hz 16-bit stereo 35280 frames of 4 bytes, so 141120 bytes. A failed
        // conversion gives no head.
        const std::int64_t differenz = std::abs(
            static_cast<std::int64_t>(auftrag.verzoegerungEins) - auftrag.verzoegerungZwei);
        kopfBytes =
            VerzoegerungInBytes(std::min<std::int64_t>(differenz, LaengsteVerzoegerung), zwei)
                .value_or(0);
    }
    const float pegel = Absenkungspegel(auftrag.absenkung);
    const float schritt = Absenkungsschritt(pegel);
    Durchlauf durchlauf = Durchlauf::Fertig;
    // A second track that is not Verarbeitbar takes the path in values; the others take the 16-bit
    // path.
    if (!zwei.Verarbeitbar()) {
        durchlauf = WerteMischen(erste, eins, zweite, zwei, haupt == Hauptspur::Erste,
                                 haupt == Hauptspur::Zweite, kopfBytes, pegel, schritt, ergebnis,
                                 fortschritt);
    } else {
        if (kopfBytes > 0) {
            const bool ersteHaupt = haupt == Hauptspur::Erste;
            durchlauf = AnfangKopieren(ersteHaupt ? erste : zweite, ersteHaupt ? eins : zwei,
                                       kopfBytes, ergebnis, zwei, fortschritt);
        }
        // The factor falls by one step per pass down to the level while both play, and climbs
        // back by one step per pass up to 1 once either has ended. Single precision throughout.
        float faktor = 1.0f - schritt;
        auto summieren = [&](Paarblock& block) {
            if (block.ersteFertig || block.zweiteFertig) {
                faktor = std::min(faktor + schritt, 1.0f);
            } else {
                faktor = std::max(faktor - schritt, pegel);
            }
            // Too loud a sum keeps the first track's value as read.
            Summieren16(block.erste, block.zweite, block.anzahl,
                        haupt == Hauptspur::Erste    ? Senken::Erste
                        : haupt == Hauptspur::Zweite ? Senken::Zweite
                                                     : Senken::Keine,
                        faktor);
        };
        // If the head copy failed, no pairs are mixed and its result is reported.
        if (durchlauf == Durchlauf::Fertig) {
            const std::int64_t ersteAb = haupt == Hauptspur::Erste ? kopfBytes : 0;
            const std::int64_t zweiteAb = haupt == Hauptspur::Zweite ? kopfBytes : 0;
            durchlauf = PaareDurchlaufen(erste, eins, ersteAb, zweite, zwei, zweiteAb,
                                         Paarplan{32001, 32000}, summieren, ergebnis, kopfBytes,
                                         fortschritt);
        }
    }
    if (durchlauf != Durchlauf::Fertig) {
        return Auswerten(durchlauf, ziel, {});
    }
    // The trailer comes from the second track; the output is closed before the commit even if the
    // trailer failed.
    const bool groessen = NachspannSchreiben(zweite, zwei, ergebnis);
    ergebnis.Schliessen();
    if (!groessen || !ersetzung.Uebernehmen()) {
        return ErsetzungGescheitert(ersetzung);
    }
    return {Status::Fertig, {}};
}

} // namespace

bool MischdateiAnlegen(const fs::path& ordner, const fs::path& vorlage) {
    const fs::path ziel = ordner / Mischdateiname;
    // An existing mix file is kept as it is and counts as success.
    if (DateiVorhanden(ziel)) {
        return true;
    }
    BinaerDatei quelle(vorlage, BinaerDatei::Modus::Lesen);
    if (!quelle.Offen()) {
        return false;
    }
    SichereErsetzung ersetzung(ziel);
    if (!ersetzung.Bereit()) {
        return false;
    }
    BinaerDatei kopie(ersetzung);
    // Copies the template whole, all quelle.Laenge() bytes.
    if (BytesKopieren(quelle, 1, quelle.Laenge(), kopie, 1, {}) != Durchlauf::Fertig) {
        return false;
    }
    kopie.Schliessen();
    return ersetzung.Uebernehmen();
}

bool Mischanzeige::Mischen(const Mischauftrag& auftrag, const fs::path& ordner) const {
    // Calls a hook only when it is set; unset hooks are passed over.
    auto rufen = [](const auto& haken, auto&&... argumente) {
        if (haken) {
            haken(argumente...);
        }
    };
    // A rejection is reported before the selection is hidden or the wait sound starts.
    if (auto abgelehnt = MischenPruefen(auftrag)) {
        rufen(melden, abgelehnt->meldung);
        return false;
    }
    rufen(auswahlVerbergen);
    rufen(wartesignalStarten);
    Ergebnis ergebnis;
    const auto mischen = [&] { ergebnis = ZweiTracksMischen(auftrag, ordner, fortschritt); };
    // `ergebnis` is read right after this call, so `arbeiten` must have run the mix before it
    // returns.
    if (arbeiten) {
        arbeiten(mischen);
    } else {
        mischen();
    }
    // The wait sound stops and the selection comes back whether or not the mix succeeded.
    rufen(wartesignalStoppen);
    rufen(auswahlZeigen);
    if (ergebnis.status != Status::Fertig) {
        rufen(melden, ergebnis.meldung);
        return false;
    }
    // Only a finished mix is played: the mix file just written.
    rufen(abspielen, ordner / Mischdateiname);
    return true;
}

} // namespace sonabel
