#include "processing/blockmaschine.h"

#include "core/dateien.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace sonabel {

namespace fs = std::filesystem;

Durchlauf BloeckeDurchlaufen(const BinaerDatei& quelle, std::int64_t anfang, std::int64_t ende,
                             const Blockplan& plan, const Blockbearbeitung& bearbeiten,
                             BinaerDatei* ziel, std::int64_t zielanfang,
                             const Fortschritt& fortschritt) {
    const std::int64_t blockBytes = 2 * static_cast<std::int64_t>(plan.werte);
    const std::int64_t leseBytes = blockBytes + 2 * static_cast<std::int64_t>(plan.nachlauf);
    const std::int64_t physischesEnde = quelle.Laenge();
    const std::int64_t gesamt = std::max<std::int64_t>(ende - anfang + 1, 0);
    // One buffer for the whole walk.
    std::vector<std::int16_t> puffer(static_cast<std::size_t>(plan.werte + plan.nachlauf));
    auto* bytes = reinterpret_cast<char*>(puffer.data());

    // Reads `anzahl` bytes at `p`; bytes past `ende` come back as 0. Returns how many lie
    // inside the range, or -1 when the file gave fewer than it holds.
    auto lesen = [&](std::int64_t p, std::int64_t anzahl) -> std::int64_t {
        const std::int64_t imBereich = std::clamp<std::int64_t>(ende - p + 1, 0, anzahl);
        const std::int64_t erwartet =
            std::min(imBereich, std::max<std::int64_t>(physischesEnde - p + 1, 0));
        if (quelle.Lesen(p, bytes, anzahl) < erwartet) {
            return -1;
        }
        std::memset(bytes + imBereich, 0, static_cast<std::size_t>(anzahl - imBereich));
        return imBereich;
    };

    std::int64_t p = anfang;
    do {
        const std::int64_t gueltig = lesen(p, leseBytes);
        if (gueltig < 0) {
            return Durchlauf::Lesefehler;
        }
        Block block{puffer.data(), plan.werte, static_cast<int>(gueltig / 2), p,
                    (p - Datenanfang) / 2};
        if (bearbeiten) {
            bearbeiten(block);
        }
        if (ziel) {
            const std::int64_t schreiben = std::min(gueltig, blockBytes);
            if (schreiben > 0 && !ziel->Schreiben(zielanfang + (p - anfang), bytes, schreiben)) {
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
        if (!ziel->Schreiben(zielanfang + (p - anfang), bytes, gueltig)) {
            return Durchlauf::Schreibfehler;
        }
        p += gueltig;
    }
    return Durchlauf::Fertig;
}

Durchlauf PaareDurchlaufen(const BinaerDatei& erste, std::int64_t ersteAnfang,
                           const BinaerDatei& zweite, std::int64_t zweiteAnfang,
                           const Paarplan& plan, const Paarbearbeitung& bearbeiten,
                           BinaerDatei& ziel, std::int64_t zielanfang,
                           const Fortschritt& fortschritt) {
    struct Quelle {
        const BinaerDatei& datei;
        std::int64_t position;
        std::int64_t laenge;
        std::vector<std::int16_t> werte;
        bool fertig = false;
    };
    const auto anzahl = static_cast<std::size_t>(plan.werte);
    const std::int64_t blockBytes = 2 * static_cast<std::int64_t>(plan.werte);
    Quelle quellen[2] = {
        {erste, ersteAnfang, erste.Laenge(), std::vector<std::int16_t>(anzahl)},
        {zweite, zweiteAnfang, zweite.Laenge(), std::vector<std::int16_t>(anzahl)}};
    const std::int64_t gesamt = std::max<std::int64_t>(
        std::max(quellen[0].laenge - ersteAnfang, quellen[1].laenge - zweiteAnfang) + 1, 0);
    std::int64_t zielposition = zielanfang;
    // The source that finished first; -1 while none has.
    int zuerstFertig = -1;
    do {
        for (auto& quelle : quellen) {
            if (quelle.fertig) {
                std::fill(quelle.werte.begin(), quelle.werte.end(), 0);
                continue;
            }
            const std::int64_t vorhanden =
                std::clamp<std::int64_t>(quelle.laenge - quelle.position + 1, 0, blockBytes);
            if (quelle.datei.Lesen(quelle.position, quelle.werte.data(), blockBytes) < vorhanden) {
                return Durchlauf::Lesefehler;
            }
            quelle.position += blockBytes;
        }
        Paarblock block{quellen[0].werte.data(), quellen[1].werte.data(), plan.werte,
                        quellen[0].fertig, quellen[1].fertig};
        if (bearbeiten) {
            bearbeiten(block);
        }
        if (!ziel.Schreiben(zielposition, quellen[0].werte.data(), blockBytes)) {
            return Durchlauf::Schreibfehler;
        }
        zielposition += blockBytes;
        for (int q = 0; q < 2; ++q) {
            if (!quellen[q].fertig && quellen[q].laenge < quellen[q].position + plan.grenze) {
                quellen[q].fertig = true;
                if (zuerstFertig < 0) {
                    zuerstFertig = q;
                }
            }
        }
        const std::int64_t erledigt =
            std::max(quellen[0].position - ersteAnfang, quellen[1].position - zweiteAnfang);
        if (!FortschrittMelden(fortschritt, std::min(erledigt, gesamt), gesamt)) {
            return Durchlauf::Abgebrochen;
        }
    } while (!quellen[0].fertig || !quellen[1].fertig);

    const Quelle& rest = quellen[zuerstFertig == 0 ? 1 : 0];
    if (rest.position > rest.laenge) {
        return Durchlauf::Fertig;
    }
    const Blockplan kopie{64001, 128002, 0, 0};
    return BloeckeDurchlaufen(rest.datei, rest.position, rest.laenge, kopie, {}, &ziel,
                              zielposition, {});
}

bool KopfKopieren(const BinaerDatei& quelle, BinaerDatei& ziel) {
    std::array<char, WavKopf::Groesse> kopf{};
    if (quelle.Lesen(1, kopf.data(), WavKopf::Groesse) < WavKopf::Groesse) {
        return false;
    }
    return ziel.Schreiben(1, kopf.data(), WavKopf::Groesse);
}

Durchlauf SpurUmschreiben(const fs::path& quelle, const fs::path& zielpfad,
                          const fs::path& temporaer, const Blockplan& plan,
                          const Blockbearbeitung& bearbeiten, const Fortschritt& fortschritt) {
    BinaerDatei spur(quelle, BinaerDatei::Modus::Lesen);
    if (!spur.Offen()) {
        return Durchlauf::Lesefehler;
    }
    SichereErsetzung ersetzung(zielpfad, temporaer);
    BinaerDatei ziel(ersetzung.TemporaererPfad(), BinaerDatei::Modus::Neu);
    if (!ziel.Offen() || !KopfKopieren(spur, ziel)) {
        return Durchlauf::Schreibfehler;
    }
    Durchlauf ergebnis = BloeckeDurchlaufen(spur, Datenanfang, spur.Laenge(), plan, bearbeiten,
                                            &ziel, Datenanfang, fortschritt);
    spur.Schliessen();
    ziel.Schliessen();
    if (ergebnis != Durchlauf::Fertig) {
        return ergebnis;
    }
    return ersetzung.Uebernehmen() ? Durchlauf::Fertig : Durchlauf::Schreibfehler;
}

} // namespace sonabel
