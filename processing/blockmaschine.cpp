#include "processing/blockmaschine.h"

#include "core/dateien.h"
#include "wav/samplekodierung.h"
#include "wav/wavleser.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace sonabel {

namespace fs = std::filesystem;

namespace {

// The size of one read or write of the sample walks: large enough that the calls cost nothing
// beside the bytes they move, whatever the shape of the blocks.
constexpr std::int64_t Stueckbytes = std::int64_t{1} << 20;

// Reads of a walk served from pieces of at least `Stueckbytes` read ahead. The walks read
// forward, a block at a time, and at most a few bytes back (a pass that starts on the last value
// of the one before), so almost every read is a copy out of the piece.
class Lesepuffer {
  public:
    explicit Lesepuffer(const BinaerDatei& datei) : datei_(datei) {}
    // As BinaerDatei::Lesen; nothing at or after `bis` (a position counted from 1) is read ahead.
    std::int64_t Lesen(std::int64_t position, char* ziel, std::int64_t anzahl, std::int64_t bis) {
        if (anzahl <= 0) {
            return 0;
        }
        if (position < anfang_ || position + anzahl > anfang_ + laenge_) {
            const std::int64_t voraus = std::max(anzahl, std::min(Stueckbytes, bis - position));
            if (voraus > static_cast<std::int64_t>(bytes_.size())) {
                bytes_.resize(static_cast<std::size_t>(voraus));
            }
            anfang_ = position;
            laenge_ = std::max<std::int64_t>(datei_.Lesen(position, bytes_.data(), voraus), 0);
        }
        const std::int64_t n = std::clamp<std::int64_t>(anfang_ + laenge_ - position, 0, anzahl);
        std::memcpy(ziel, bytes_.data() + (position - anfang_), static_cast<std::size_t>(n));
        return n;
    }

  private:
    const BinaerDatei& datei_;
    std::vector<char> bytes_;
    std::int64_t anfang_ = 0;
    std::int64_t laenge_ = 0;
};

// Writes of a walk gathered into pieces of `Stueckbytes`: a write that continues the piece, or
// overwrites its end (the last value of a pass, written again by the next), joins it.
class Schreibpuffer {
  public:
    explicit Schreibpuffer(BinaerDatei& datei)
        : datei_(datei), bytes_(static_cast<std::size_t>(Stueckbytes)) {}
    bool Schreiben(std::int64_t position, const void* quelle, std::int64_t anzahl) {
        if (anzahl <= 0) {
            return true;
        }
        const bool passt = position >= anfang_ && position <= anfang_ + laenge_ &&
                           position + anzahl - anfang_ <= Stueckbytes;
        if (!passt) {
            if (!Leeren()) {
                return false;
            }
            if (anzahl >= Stueckbytes) {
                return datei_.Schreiben(position, quelle, anzahl);
            }
            anfang_ = position;
        }
        std::memcpy(bytes_.data() + (position - anfang_), quelle, static_cast<std::size_t>(anzahl));
        laenge_ = std::max(laenge_, position + anzahl - anfang_);
        return true;
    }
    bool Leeren() {
        const bool gut = laenge_ == 0 || datei_.Schreiben(anfang_, bytes_.data(), laenge_);
        laenge_ = 0;
        return gut;
    }

  private:
    BinaerDatei& datei_;
    std::vector<char> bytes_;
    std::int64_t anfang_ = 0;
    std::int64_t laenge_ = 0;
};

// The walk over the bytes `anfang` to `ende` (positions as BinaerDatei counts them). Bytes after
// position `vorhanden` (the last sample byte) read as 0; the block index counts from `erster`.
// Writes at `zielanfang` + (position - anfang).
Durchlauf Durchlaufen(const BinaerDatei& quelle, std::int64_t anfang, std::int64_t ende,
                      std::int64_t vorhanden, std::int64_t erster, const Blockplan& plan,
                      const Blockbearbeitung& bearbeiten, BinaerDatei* ziel,
                      std::int64_t zielanfang, const Fortschritt& fortschritt) {
    const std::int64_t blockBytes = 2 * static_cast<std::int64_t>(plan.werte);
    const std::int64_t leseBytes = blockBytes + 2 * static_cast<std::int64_t>(plan.nachlauf);
    const std::int64_t physischesEnde = std::min(quelle.Laenge(), vorhanden);
    const std::int64_t gesamt = std::max<std::int64_t>(ende - anfang + 1, 0);
    // One buffer for the whole walk.
    std::vector<std::int16_t> puffer(static_cast<std::size_t>(plan.werte + plan.nachlauf));
    auto* bytes = reinterpret_cast<char*>(puffer.data());
    Lesepuffer lesepuffer(quelle);
    std::optional<Schreibpuffer> schreibpuffer;
    if (ziel) {
        schreibpuffer.emplace(*ziel);
    }

    // Reads `anzahl` bytes at `p`; bytes past `ende` come back as 0. Returns how many lie
    // inside the range, or -1 when the file gave fewer than it holds.
    auto lesen = [&](std::int64_t p, std::int64_t anzahl) -> std::int64_t {
        const std::int64_t imBereich = std::clamp<std::int64_t>(ende - p + 1, 0, anzahl);
        const std::int64_t erwartet =
            std::min(imBereich, std::max<std::int64_t>(physischesEnde - p + 1, 0));
        if (lesepuffer.Lesen(p, bytes, erwartet, physischesEnde + 1) < erwartet) {
            return -1;
        }
        std::memset(bytes + erwartet, 0, static_cast<std::size_t>(anzahl - erwartet));
        return imBereich;
    };

    // A reading pass whose blocks overlap keeps the overlap and reads only what is new.
    const bool ueberlappendLesen =
        ziel == nullptr && plan.schritt > 0 && plan.schritt < leseBytes && plan.schritt % 2 == 0;
    std::int64_t behalten = 0; // bytes at the buffer's start that are already read

    std::int64_t p = anfang;
    do {
        std::int64_t gueltig = 0;
        if (behalten > 0) {
            // The kept bytes were read for the same absolute positions, so bytes past `ende`
            // among them are zeros already.
            std::memmove(bytes, bytes + plan.schritt, static_cast<std::size_t>(behalten));
            const std::int64_t neu = leseBytes - behalten;
            const std::int64_t imBereich =
                std::clamp<std::int64_t>(ende - (p + behalten) + 1, 0, neu);
            const std::int64_t erwartet =
                std::min(imBereich, std::max<std::int64_t>(physischesEnde - (p + behalten) + 1, 0));
            if (lesepuffer.Lesen(p + behalten, bytes + behalten, erwartet, physischesEnde + 1) <
                erwartet) {
                return Durchlauf::Lesefehler;
            }
            std::memset(bytes + behalten + erwartet, 0, static_cast<std::size_t>(neu - erwartet));
            gueltig = std::clamp<std::int64_t>(ende - p + 1, 0, leseBytes);
        } else {
            gueltig = lesen(p, leseBytes);
        }
        if (gueltig < 0) {
            return Durchlauf::Lesefehler;
        }
        if (ueberlappendLesen) {
            behalten = leseBytes - plan.schritt;
        }
        Block block{puffer.data(), plan.werte, static_cast<int>(gueltig / 2), p, (p - erster) / 2};
        if (bearbeiten) {
            bearbeiten(block);
        }
        if (ziel) {
            const std::int64_t schreiben = std::min(gueltig, blockBytes);
            if (schreiben > 0 &&
                !schreibpuffer->Schreiben(zielanfang + (p - anfang), bytes, schreiben)) {
                return Durchlauf::Schreibfehler;
            }
        }
        p += plan.schritt;
        if (!FortschrittMelden(fortschritt, std::min(p - anfang, gesamt), gesamt)) {
            return Durchlauf::Abgebrochen;
        }
    } while (ende >= p + plan.grenze);

    // What the loop left over stays as it was.
    while (ziel && p <= ende) {
        const std::int64_t gueltig = lesen(p, std::min(blockBytes, ende - p + 1));
        if (gueltig < 0) {
            return Durchlauf::Lesefehler;
        }
        if (!schreibpuffer->Schreiben(zielanfang + (p - anfang), bytes, gueltig)) {
            return Durchlauf::Schreibfehler;
        }
        p += gueltig;
    }
    if (schreibpuffer && !schreibpuffer->Leeren()) {
        return Durchlauf::Schreibfehler;
    }
    return Durchlauf::Fertig;
}

} // namespace

Durchlauf BloeckeDurchlaufen(const BinaerDatei& quelle, const Spur& spur, const Blockplan& plan,
                             const Blockbearbeitung& bearbeiten, BinaerDatei* ziel,
                             const Fortschritt& fortschritt) {
    const std::int64_t anfang = spur.datenAnfang + 1;
    return Durchlaufen(quelle, anfang, spur.datenEnde, spur.datenEnde, anfang, plan, bearbeiten,
                       ziel, anfang, fortschritt);
}

Durchlauf AnfangKopieren(const BinaerDatei& quelle, const Spur& spur, std::int64_t anzahl,
                         BinaerDatei& ziel, const Spur& zielkopf, const Fortschritt& fortschritt) {
    const std::int64_t anfang = spur.datenAnfang + 1;
    const Blockplan kopieren{64001, 128002, 0, 0};
    return Durchlaufen(quelle, anfang, anfang + anzahl - 1, spur.datenEnde, anfang, kopieren, {},
                       &ziel, zielkopf.datenAnfang + 1, fortschritt);
}

Durchlauf PaareDurchlaufen(const BinaerDatei& erste, const Spur& ersteSpur, std::int64_t ersteAb,
                           const BinaerDatei& zweite, const Spur& zweiteSpur, std::int64_t zweiteAb,
                           const Paarplan& plan, const Paarbearbeitung& bearbeiten,
                           BinaerDatei& ziel, std::int64_t zielAb, const Fortschritt& fortschritt) {
    struct Quelle {
        const BinaerDatei& datei;
        std::int64_t anfang; // position of the first byte walked
        std::int64_t laenge; // bytes from there to the last sample byte
        std::vector<std::int16_t> werte;
    };
    // The passes are read and written a piece of whole passes at a time, a mebibyte or more,
    // and each pass is handed over where it lies in the piece.
    const std::int64_t blockBytes = 2 * static_cast<std::int64_t>(plan.werte);
    const std::int64_t durchgaenge = std::max<std::int64_t>(Stueckbytes / blockBytes, 1);
    const std::int64_t stueckBytes = durchgaenge * blockBytes;
    auto quelleVon = [&](const BinaerDatei& datei, const Spur& spur, std::int64_t ab) {
        const std::int64_t anfang = spur.datenAnfang + 1 + std::max<std::int64_t>(ab, 0);
        return Quelle{datei, anfang, std::max<std::int64_t>(spur.datenEnde - anfang + 1, 0),
                      std::vector<std::int16_t>(static_cast<std::size_t>(stueckBytes / 2))};
    };
    Quelle quellen[2] = {quelleVon(erste, ersteSpur, ersteAb),
                         quelleVon(zweite, zweiteSpur, zweiteAb)};
    const std::int64_t zielanfang = zweiteSpur.datenAnfang + 1 + zielAb;
    // The result ends with the later of the two sources, never past it.
    const std::int64_t gesamt = std::max(quellen[0].laenge, quellen[1].laenge);

    // `erledigt` bytes of each source are walked, the same number of both.
    std::int64_t erledigt = 0;
    bool alleinUebrig = false;
    while (erledigt < gesamt && !alleinUebrig) {
        const std::int64_t stueckAnfang = erledigt;
        for (auto& quelle : quellen) {
            const std::int64_t vorhanden =
                std::clamp<std::int64_t>(quelle.laenge - erledigt, 0, stueckBytes);
            // Bytes past the samples (a chunk after them) read as 0.
            auto* bytes = reinterpret_cast<char*>(quelle.werte.data());
            if (quelle.datei.Lesen(quelle.anfang + erledigt, bytes, vorhanden) < vorhanden) {
                return Durchlauf::Lesefehler;
            }
            std::memset(bytes + vorhanden, 0, static_cast<std::size_t>(stueckBytes - vorhanden));
        }
        for (std::int64_t d = 0; d < durchgaenge && erledigt < gesamt; ++d) {
            const bool fertig[2] = {quellen[0].laenge <= erledigt, quellen[1].laenge <= erledigt};
            // A source left alone with no more than `grenze` bytes follows as it is.
            if ((fertig[0] || fertig[1]) && gesamt - erledigt <= plan.grenze) {
                alleinUebrig = true;
                break;
            }
            const auto versatz = static_cast<std::size_t>(d * plan.werte);
            Paarblock block{quellen[0].werte.data() + versatz, quellen[1].werte.data() + versatz,
                            plan.werte, fertig[0], fertig[1]};
            if (bearbeiten) {
                bearbeiten(block);
            }
            erledigt += std::min(blockBytes, gesamt - erledigt);
            if (!FortschrittMelden(fortschritt, erledigt, gesamt)) {
                return Durchlauf::Abgebrochen;
            }
        }
        if (erledigt > stueckAnfang &&
            !ziel.Schreiben(zielanfang + stueckAnfang, quellen[0].werte.data(),
                            erledigt - stueckAnfang)) {
            return Durchlauf::Schreibfehler;
        }
    }
    if (erledigt >= gesamt) {
        return Durchlauf::Fertig;
    }
    const Quelle& rest = quellen[quellen[0].laenge > erledigt ? 0 : 1];
    const std::int64_t von = rest.anfang + erledigt;
    const Blockplan kopie{64001, 128002, 0, 0};
    return Durchlaufen(rest.datei, von, rest.anfang + rest.laenge - 1,
                       rest.anfang + rest.laenge - 1, von, kopie, {}, &ziel, zielanfang + erledigt,
                       {});
}

namespace {

std::int64_t Rahmenbytes(const Spur& spur) {
    return static_cast<std::int64_t>(spur.format.kanaele) * (spur.format.bitsProSample / 8);
}

} // namespace

std::int64_t LaengsteVerzoegerungMs(const Spur& spur) {
    const std::int64_t rahmen = Rahmenbytes(spur);
    const std::int64_t rate = spur.format.samplesProSekunde;
    if (rahmen <= 0 || rate <= 0) {
        return 0;
    }
    // floor(ms x rate / 1000) <= F holds exactly while ms x rate < 1000 x (F + 1); F is below
    // 2^31, so neither side can overflow.
    const std::int64_t rahmenHoechstens = GroessteVerzoegerung / rahmen;
    return (1000 * (rahmenHoechstens + 1) - 1) / rate;
}

std::optional<std::int64_t> VerzoegerungInBytes(std::int64_t millisekunden, const Spur& spur) {
    if (millisekunden <= 0) {
        return 0;
    }
    if (millisekunden > LaengsteVerzoegerungMs(spur)) {
        return std::nullopt;
    }
    // Below 1000 x 2^31 after the check above.
    const std::int64_t produkt = millisekunden * spur.format.samplesProSekunde;
    return produkt / 1000 * Rahmenbytes(spur);
}

Durchlauf BytesKopieren(const BinaerDatei& quelle, std::int64_t anfang, std::int64_t ende,
                        BinaerDatei& ziel, std::int64_t zielanfang,
                        const Fortschritt& fortschritt) {
    const std::int64_t gesamt = std::max<std::int64_t>(ende - anfang + 1, 0);
    if (quelle.Laenge() < ende) {
        return Durchlauf::Lesefehler;
    }
    // One block of the other passes at a time, so that progress comes as often as there.
    constexpr std::int64_t Stueck = 128002;
    for (std::int64_t kopiert = 0; kopiert < gesamt;) {
        const std::int64_t n = std::min(Stueck, gesamt - kopiert);
        if (!ziel.Kopieren(quelle, anfang + kopiert, zielanfang + kopiert, n)) {
            return Durchlauf::Schreibfehler;
        }
        kopiert += n;
        if (!FortschrittMelden(fortschritt, kopiert, gesamt)) {
            return Durchlauf::Abgebrochen;
        }
    }
    return Durchlauf::Fertig;
}

namespace {

void (*umschreibenHaken)(const Spur& quelle) = nullptr;

// The rewrite of a track beside itself: lock, replacement, everything before the samples, the
// walk `samples` writes, the chunks after them and the size fields, the rename. The samples
// come from `offen` when the caller has measured through it, else from the track opened here.
// Either way it must be the file `quelle` was read from, and the track's name must still mean
// it when the result is renamed in; otherwise (another process renamed another version over
// the track, as an undo does) nothing is written.
Durchlauf Umschreiben(const Spur& quelle, const BinaerDatei* offen, const fs::path& zielpfad,
                      const std::function<Durchlauf(const BinaerDatei&, BinaerDatei&)>& samples) {
    if (umschreibenHaken) {
        umschreibenHaken(quelle);
    }
    Spursperre sperre(quelle.pfad);
    std::optional<Spursperre> zielsperre;
    std::error_code fehler;
    if (!fs::equivalent(quelle.pfad, zielpfad, fehler)) {
        zielsperre.emplace(zielpfad);
    }
    if (!sperre.Gehalten() || (zielsperre && !zielsperre->Gehalten())) {
        return Durchlauf::Gesperrt;
    }
    BinaerDatei hier;
    if (!offen) {
        hier = BinaerDatei(quelle.pfad, BinaerDatei::Modus::Lesen);
        offen = &hier;
    }
    const BinaerDatei& spur = *offen;
    if (!spur.Offen()) {
        return Durchlauf::Lesefehler;
    }
    if (!DieselbeDatei(quelle, spur)) {
        return Durchlauf::Ersetzt;
    }
    SichereErsetzung ersetzung(zielpfad);
    if (!ersetzung.Bereit()) {
        return Ersetzungsdurchlauf(ersetzung);
    }
    BinaerDatei ziel(ersetzung);
    if (!ziel.Offen() || !VorspannKopieren(spur, quelle, ziel)) {
        return Durchlauf::Schreibfehler;
    }
    Durchlauf ergebnis = samples(spur, ziel);
    // Chunks after the samples (a LIST or id3 chunk) stay as they were; the size fields say
    // what the file holds, also after an unfinished recording.
    if (ergebnis == Durchlauf::Fertig && !NachspannSchreiben(spur, quelle, ziel)) {
        ergebnis = Durchlauf::Schreibfehler;
    }
    // Asked again at the end: a version renamed in meanwhile is not replaced by a result of
    // the one read.
    if (ergebnis == Durchlauf::Fertig && !DieselbeDatei(quelle, spur)) {
        ergebnis = Durchlauf::Ersetzt;
    }
    hier.Schliessen();
    ziel.Schliessen();
    if (ergebnis != Durchlauf::Fertig) {
        return ergebnis;
    }
    return ersetzung.Uebernehmen() ? Durchlauf::Fertig : Ersetzungsdurchlauf(ersetzung);
}

// The walk over the values of `spur`, written to `ziel` when there is one.
Durchlauf WerteWandern(const BinaerDatei& quelle, const Spur& spur,
                       const Wertebearbeitung& bearbeiten, BinaerDatei* ziel,
                       const Fortschritt& fortschritt) {
    const auto kodierung = Samplekodierung::Von(spur.format);
    if (!kodierung || spur.format.kanaele == 0) {
        return Durchlauf::Lesefehler;
    }
    const std::int64_t probe = kodierung->bytes;
    const std::int64_t rahmen = probe * spur.format.kanaele;
    const std::int64_t gesamt = std::max<std::int64_t>(spur.DatenLaenge(), 0);
    const std::int64_t ganze = gesamt / probe * probe;
    const std::int64_t blockBytes = rahmen * 16384;
    std::vector<std::byte> bytes(static_cast<std::size_t>(blockBytes));
    std::vector<double> werte(static_cast<std::size_t>(blockBytes / probe));
    for (std::int64_t erledigt = 0; erledigt < ganze;) {
        const std::int64_t n = std::min(blockBytes, ganze - erledigt);
        const std::int64_t position = spur.datenAnfang + 1 + erledigt;
        if (quelle.Lesen(position, bytes.data(), n) < n) {
            return Durchlauf::Lesefehler;
        }
        const auto anzahl = static_cast<std::size_t>(n / probe);
        SamplesLesen(*kodierung, std::span(bytes.data(), static_cast<std::size_t>(n)),
                     std::span(werte.data(), anzahl));
        Werteblock block{werte.data(), static_cast<int>(anzahl), erledigt / probe};
        bearbeiten(block);
        if (ziel) {
            SamplesSchreiben(*kodierung, std::span(werte.data(), anzahl),
                             std::span(bytes.data(), static_cast<std::size_t>(n)));
            if (!ziel->Schreiben(position, bytes.data(), n)) {
                return Durchlauf::Schreibfehler;
            }
        }
        erledigt += n;
        if (!FortschrittMelden(fortschritt, erledigt, gesamt)) {
            return Durchlauf::Abgebrochen;
        }
    }
    if (ziel && ganze < gesamt) {
        const std::int64_t rest = gesamt - ganze;
        const std::int64_t position = spur.datenAnfang + 1 + ganze;
        if (quelle.Lesen(position, bytes.data(), rest) < rest) {
            return Durchlauf::Lesefehler;
        }
        if (!ziel->Schreiben(position, bytes.data(), rest)) {
            return Durchlauf::Schreibfehler;
        }
    }
    return Durchlauf::Fertig;
}

} // namespace

namespace {

template <bool ErsteSenken, bool ZweiteSenken>
void Summieren(std::int16_t* __restrict erste, const std::int16_t* __restrict zweite, int anzahl,
               double faktor) {
    for (int i = 0; i < anzahl; ++i) {
        const int a = ErsteSenken ? static_cast<int>(Gerundet(erste[i] * faktor)) : erste[i];
        const int b = ZweiteSenken ? static_cast<int>(Gerundet(zweite[i] * faktor)) : zweite[i];
        const int summe = a + b;
        erste[i] = static_cast<std::int16_t>(summe > -32767 && summe < 32767 ? summe : erste[i]);
    }
}

// The same without a factor, in 16 bits throughout, so that a vector holds twice as many values:
// the sum wrapped to 16 bits is the true sum unless both values have the same sign and the
// wrapped sum the other one; then the true sum lies beyond the 16-bit range, and keeps the old
// value as any sum of 32767 or more in magnitude does. Checked against the sum in 32 bits for
// every pair of values.
void Summieren(std::int16_t* __restrict erste, const std::int16_t* __restrict zweite, int anzahl) {
    for (int i = 0; i < anzahl; ++i) {
        const std::int16_t a = erste[i];
        const std::int16_t b = zweite[i];
        const auto summe = static_cast<std::int16_t>(static_cast<std::uint16_t>(a) +
                                                     static_cast<std::uint16_t>(b));
        const bool ueberlauf = static_cast<std::int16_t>((a ^ summe) & (b ^ summe)) < 0;
        erste[i] = !ueberlauf && summe > -32767 && summe < 32767 ? summe : a;
    }
}

} // namespace

void Summieren16(std::int16_t* erste, const std::int16_t* zweite, int anzahl, Senken senken,
                 double faktor) {
    if (senken == Senken::Keine || faktor == 1.0) {
        Summieren(erste, zweite, anzahl);
    } else if (senken == Senken::Erste) {
        Summieren<true, false>(erste, zweite, anzahl, faktor);
    } else {
        Summieren<false, true>(erste, zweite, anzahl, faktor);
    }
}

Werteleser::Werteleser(const BinaerDatei& quelle, const Spur& spur)
    : quelle_(quelle), kodierung_(Samplekodierung::Von(spur.format)),
      anfang_(spur.datenAnfang + 1) {
    if (kodierung_) {
        anzahl_ = std::max<std::int64_t>(spur.DatenLaenge(), 0) / kodierung_->bytes;
    }
}

bool Werteleser::Lesen(std::int64_t ab, std::span<double> werte) {
    const auto n = static_cast<std::int64_t>(werte.size());
    std::int64_t i = 0;
    while (i < n) {
        const std::int64_t nummer = ab + i;
        if (nummer < 0 || nummer >= anzahl_) {
            const std::int64_t stille = nummer < 0 ? std::min(n - i, -nummer) : n - i;
            std::fill_n(werte.begin() + i, stille, 0.0);
            i += stille;
            continue;
        }
        const auto gepuffert = static_cast<std::int64_t>(werte_.size());
        if (nummer < gepuffertAb_ || nummer >= gepuffertAb_ + gepuffert) {
            const std::int64_t probe = kodierung_->bytes;
            const std::int64_t anzahl =
                std::min(std::max(Stueckbytes / probe, n - i), anzahl_ - nummer);
            bytes_.resize(static_cast<std::size_t>(anzahl * probe));
            const auto laenge = static_cast<std::int64_t>(bytes_.size());
            if (quelle_.Lesen(anfang_ + nummer * probe, bytes_.data(), laenge) < laenge) {
                werte_.clear();
                return false;
            }
            werte_.resize(static_cast<std::size_t>(anzahl));
            SamplesLesen(*kodierung_, bytes_, werte_);
            gepuffertAb_ = nummer;
            continue;
        }
        const std::int64_t k = std::min(n - i, gepuffertAb_ + gepuffert - nummer);
        std::copy_n(werte_.begin() + (nummer - gepuffertAb_), k, werte.begin() + i);
        i += k;
    }
    return true;
}

Werteschreiber::Werteschreiber(BinaerDatei& ziel, const Spur& spur)
    : ziel_(ziel), kodierung_(Samplekodierung::Von(spur.format)), anfang_(spur.datenAnfang + 1),
      puffer_(static_cast<std::size_t>(Stueckbytes)) {}

bool Werteschreiber::Schreiben(std::span<const double> werte) {
    if (!kodierung_) {
        return false;
    }
    const auto probe = static_cast<std::size_t>(kodierung_->bytes);
    while (!werte.empty()) {
        if (puffer_.size() - belegt_ < probe && !Leeren()) {
            return false;
        }
        const std::size_t k = std::min(werte.size(), (puffer_.size() - belegt_) / probe);
        SamplesSchreiben(*kodierung_, werte.first(k),
                         std::span(puffer_).subspan(belegt_, k * probe));
        belegt_ += k * probe;
        werte = werte.subspan(k);
    }
    return true;
}

bool Werteschreiber::Rohschreiben(std::span<const std::byte> bytes) {
    if (!Leeren()) {
        return false;
    }
    const auto n = static_cast<std::int64_t>(bytes.size());
    if (n > 0 && !ziel_.Schreiben(anfang_ + geschrieben_, bytes.data(), n)) {
        return false;
    }
    geschrieben_ += n;
    return true;
}

bool Werteschreiber::Leeren() {
    if (belegt_ == 0) {
        return true;
    }
    const auto n = static_cast<std::int64_t>(belegt_);
    if (!ziel_.Schreiben(anfang_ + geschrieben_, puffer_.data(), n)) {
        return false;
    }
    geschrieben_ += n;
    belegt_ = 0;
    return true;
}

Durchlauf WerteKopieren(Werteleser& quelle, std::int64_t ab, std::int64_t anzahl,
                        Werteschreiber& ziel, const Fortschritt& fortschritt) {
    std::vector<double> werte(static_cast<std::size_t>(Stueckbytes / 8));
    const auto stueck = static_cast<std::int64_t>(werte.size());
    for (std::int64_t kopiert = 0; kopiert < anzahl;) {
        const std::int64_t n = std::min(stueck, anzahl - kopiert);
        const auto teil = std::span(werte).first(static_cast<std::size_t>(n));
        if (!quelle.Lesen(ab + kopiert, teil)) {
            return Durchlauf::Lesefehler;
        }
        if (!ziel.Schreiben(teil)) {
            return Durchlauf::Schreibfehler;
        }
        kopiert += n;
        if (!FortschrittMelden(fortschritt, kopiert, anzahl)) {
            return Durchlauf::Abgebrochen;
        }
    }
    return Durchlauf::Fertig;
}

Durchlauf WertepaareDurchlaufen(Werteleser& erste, std::int64_t ersteAb, Werteleser& zweite,
                                std::int64_t zweiteAb, const Paarplan& plan,
                                const Wertepaarbearbeitung& bearbeiten, Werteschreiber& ziel,
                                const Fortschritt& fortschritt) {
    struct Quelle {
        Werteleser& leser;
        std::int64_t ab;
        std::int64_t laenge; // values from `ab` to the last one
        std::vector<double> werte;
    };
    auto quelleVon = [&plan](Werteleser& leser, std::int64_t ab) {
        ab = std::max<std::int64_t>(ab, 0);
        return Quelle{leser, ab, std::max<std::int64_t>(leser.Anzahl() - ab, 0),
                      std::vector<double>(static_cast<std::size_t>(plan.werte))};
    };
    Quelle quellen[2] = {quelleVon(erste, ersteAb), quelleVon(zweite, zweiteAb)};
    const std::int64_t gesamt = std::max(quellen[0].laenge, quellen[1].laenge);
    std::int64_t erledigt = 0;
    while (erledigt < gesamt) {
        const bool fertig[2] = {quellen[0].laenge <= erledigt, quellen[1].laenge <= erledigt};
        if ((fertig[0] || fertig[1]) && gesamt - erledigt <= plan.grenze) {
            break;
        }
        for (auto& quelle : quellen) {
            if (!quelle.leser.Lesen(quelle.ab + erledigt, quelle.werte)) {
                return Durchlauf::Lesefehler;
            }
            // Values past a source's walked range are silence, even where the track goes on.
            const std::int64_t ende = quelle.laenge - erledigt;
            if (ende < plan.werte) {
                std::fill(quelle.werte.begin() + std::max<std::int64_t>(ende, 0),
                          quelle.werte.end(), 0.0);
            }
        }
        Wertepaarblock block{quellen[0].werte.data(), quellen[1].werte.data(), plan.werte,
                             fertig[0], fertig[1]};
        if (bearbeiten) {
            bearbeiten(block);
        }
        const std::int64_t schreiben = std::min<std::int64_t>(plan.werte, gesamt - erledigt);
        if (!ziel.Schreiben(
                std::span(quellen[0].werte).first(static_cast<std::size_t>(schreiben)))) {
            return Durchlauf::Schreibfehler;
        }
        erledigt += schreiben;
        if (!FortschrittMelden(fortschritt, erledigt, gesamt)) {
            return Durchlauf::Abgebrochen;
        }
    }
    if (erledigt >= gesamt) {
        return Durchlauf::Fertig;
    }
    Quelle& rest = quellen[quellen[0].laenge > erledigt ? 0 : 1];
    return WerteKopieren(rest.leser, rest.ab + erledigt, gesamt - erledigt, ziel, {});
}

Durchlauf SpurUmschreiben(const Spur& quelle, const fs::path& zielpfad, const Blockplan& plan,
                          const Blockbearbeitung& bearbeiten, const Fortschritt& fortschritt) {
    return Umschreiben(quelle, nullptr, zielpfad, [&](const BinaerDatei& spur, BinaerDatei& ziel) {
        return BloeckeDurchlaufen(spur, quelle, plan, bearbeiten, &ziel, fortschritt);
    });
}

Durchlauf SpurUmschreiben(const BinaerDatei& offen, const Spur& quelle, const fs::path& zielpfad,
                          const Blockplan& plan, const Blockbearbeitung& bearbeiten,
                          const Fortschritt& fortschritt) {
    return Umschreiben(quelle, &offen, zielpfad, [&](const BinaerDatei& spur, BinaerDatei& ziel) {
        return BloeckeDurchlaufen(spur, quelle, plan, bearbeiten, &ziel, fortschritt);
    });
}

Durchlauf WerteDurchlaufen(const BinaerDatei& quelle, const Spur& spur,
                           const Wertebearbeitung& bearbeiten, const Fortschritt& fortschritt) {
    return WerteWandern(quelle, spur, bearbeiten, nullptr, fortschritt);
}

Durchlauf WerteUmschreiben(const Spur& quelle, const fs::path& zielpfad,
                           const Wertebearbeitung& bearbeiten, const Fortschritt& fortschritt) {
    return Umschreiben(quelle, nullptr, zielpfad, [&](const BinaerDatei& spur, BinaerDatei& ziel) {
        return WerteWandern(spur, quelle, bearbeiten, &ziel, fortschritt);
    });
}

Durchlauf WerteUmschreiben(const BinaerDatei& offen, const Spur& quelle, const fs::path& zielpfad,
                           const Wertebearbeitung& bearbeiten, const Fortschritt& fortschritt) {
    return Umschreiben(quelle, &offen, zielpfad, [&](const BinaerDatei& spur, BinaerDatei& ziel) {
        return WerteWandern(spur, quelle, bearbeiten, &ziel, fortschritt);
    });
}

void UmschreibenTesthaken(void (*haken)(const Spur& quelle)) {
    umschreibenHaken = haken;
}

} // namespace sonabel
