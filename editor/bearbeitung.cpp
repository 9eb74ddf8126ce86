#include "editor/bearbeitung.h"

#include "core/dateien.h"
#include "processing/blockmaschine.h"
#include "wav/wav.h"

#include <algorithm>
#include <vector>

namespace sonabel {

namespace fs = std::filesystem;

namespace {

// The format of a track, or the refusal of a missing or unsupported file.
struct Geprueft {
    std::optional<Spurformat> format;
    Ergebnis ablehnung;
};
Geprueft SpurPruefen(const fs::path& pfad) {
    if (!DateiVorhanden(pfad)) {
        return {std::nullopt, Dateifehler(pfad)};
    }
    auto format = SpurformatLesen(pfad);
    if (!format) {
        return {std::nullopt, FormatAbgelehnt()};
    }
    return {format, {}};
}

// Holds the track's lock and runs `tun` with the track's format; a locked, missing or
// unsupported track is refused before anything is read.
template <typename Tun> Ergebnis MitGepruefterSpur(const fs::path& spur, Tun&& tun) {
    Spursperre sperre(spur);
    if (!sperre.Gehalten()) {
        return SpurGesperrt();
    }
    auto pruefung = SpurPruefen(spur);
    if (!pruefung.format) {
        return pruefung.ablehnung;
    }
    return tun(*pruefung.format);
}

// Writes a new file piece by piece and reports the progress of all pieces on the whole.
class Zusammensetzung {
  public:
    Zusammensetzung(BinaerDatei& ziel, std::int64_t gesamt, const Fortschritt& fortschritt)
        : ziel_(ziel), gesamt_(std::max<std::int64_t>(gesamt, 1)), fortschritt_(fortschritt) {}

    // Appends `anzahl` bytes of `quelle` from data offset `von` (0 = first byte after the
    // header).
    Durchlauf Kopieren(const BinaerDatei& quelle, std::int64_t von, std::int64_t anzahl) {
        if (anzahl <= 0) {
            return Durchlauf::Fertig;
        }
        const std::int64_t anfang = Datenanfang + von;
        const std::int64_t bisher = geschrieben_;
        Fortschritt teil;
        if (fortschritt_) {
            teil = [this, bisher](std::int64_t erledigt, std::int64_t) {
                return fortschritt_(bisher + erledigt, gesamt_);
            };
        }
        auto ergebnis = BytesKopieren(quelle, anfang, anfang + anzahl - 1, ziel_,
                                      Datenanfang + geschrieben_, teil);
        geschrieben_ += anzahl;
        return ergebnis;
    }

    // Appends `anzahl` bytes of the value `wert`.
    Durchlauf Fuellen(unsigned char wert, std::int64_t anzahl) {
        std::vector<char> puffer(static_cast<std::size_t>(std::min<std::int64_t>(anzahl, 1 << 20)),
                                 static_cast<char>(wert));
        while (anzahl > 0) {
            const std::int64_t stueck = std::min<std::int64_t>(anzahl, puffer.size());
            if (!ziel_.Schreiben(Datenanfang + geschrieben_, puffer.data(), stueck)) {
                return Durchlauf::Schreibfehler;
            }
            geschrieben_ += stueck;
            anzahl -= stueck;
            if (!FortschrittMelden(fortschritt_, geschrieben_, gesamt_)) {
                return Durchlauf::Abgebrochen;
            }
        }
        return Durchlauf::Fertig;
    }

  private:
    BinaerDatei& ziel_;
    std::int64_t gesamt_;
    const Fortschritt& fortschritt_;
    std::int64_t geschrieben_ = 0;
};

Ergebnis Auswerten(Durchlauf durchlauf, const fs::path& pfad) {
    if (durchlauf == Durchlauf::Abgebrochen) {
        return {Status::Abgebrochen, AbbruchMeldung};
    }
    return Dateifehler(pfad);
}

using Teile = std::function<Durchlauf(Zusammensetzung&)>;

// Writes `ziel` anew: the header of `spur`, then what `teile` appends, with size fields from
// the new length; beside the target first, then renamed over it in one step.
Ergebnis Neuschreiben(const fs::path& spur, const BinaerDatei& spurdatei, const fs::path& ziel,
                      std::int64_t datenBytes, const Teile& teile, const Fortschritt& fortschritt,
                      std::string fertig) {
    if (datenBytes + WavKopf::Groesse > GroessteWavLaenge) {
        return {Status::ZuGross, ZuGrossMeldung};
    }
    SichereErsetzung ersetzung(ziel);
    if (!ersetzung.Bereit()) {
        return ErsetzungGescheitert(ersetzung);
    }
    {
        BinaerDatei neu(ersetzung);
        if (!neu.Offen() || !KopfKopieren(spurdatei, neu)) {
            return Dateifehler(ziel);
        }
        Zusammensetzung zusammensetzung(neu, datenBytes, fortschritt);
        auto durchlauf = teile(zusammensetzung);
        if (durchlauf != Durchlauf::Fertig) {
            return Auswerten(durchlauf, durchlauf == Durchlauf::Lesefehler ? spur : ziel);
        }
        if (!KopfGroessenSetzen(neu)) {
            return Dateifehler(ziel);
        }
    }
    if (!ersetzung.Uebernehmen()) {
        return Dateifehler(ziel);
    }
    return {Status::Fertig, std::move(fertig)};
}

// Inserts `anzahl` bytes made by `einsetzen` at data offset `bei` of the track.
Ergebnis Einsetzen(const fs::path& spur, const Spurformat& format, std::int64_t bei,
                   std::int64_t anzahl, const Teile& einsetzen, const Fortschritt& fortschritt,
                   std::string fertig) {
    BinaerDatei datei(spur, BinaerDatei::Modus::Lesen);
    if (!datei.Offen()) {
        return Dateifehler(spur);
    }
    const std::int64_t laenge = format.datenLaenge;
    return Neuschreiben(
        spur, datei, spur, laenge + anzahl,
        [&](Zusammensetzung& z) {
            auto d = z.Kopieren(datei, 0, bei);
            if (d == Durchlauf::Fertig) {
                d = einsetzen(z);
            }
            return d == Durchlauf::Fertig ? z.Kopieren(datei, bei, laenge - bei) : d;
        },
        fortschritt, std::move(fertig));
}

// Rewrites the track with `anzahl` bytes of `quelle` (from data offset `quellVon`) over the
// track's data from offset `bei`. The length stays.
Ergebnis Ueberschreiben(const fs::path& spur, const Spurformat& format, std::int64_t bei,
                        const fs::path& quelle, std::int64_t quellVon, std::int64_t anzahl,
                        const Fortschritt& fortschritt, std::string fertig) {
    BinaerDatei datei(spur, BinaerDatei::Modus::Lesen);
    BinaerDatei quelldatei(quelle, BinaerDatei::Modus::Lesen);
    if (!datei.Offen() || !quelldatei.Offen()) {
        return Dateifehler(datei.Offen() ? quelle : spur);
    }
    const std::int64_t laenge = format.datenLaenge;
    anzahl = std::clamp<std::int64_t>(anzahl, 0, laenge - bei);
    return Neuschreiben(
        spur, datei, spur, laenge,
        [&](Zusammensetzung& z) {
            auto d = z.Kopieren(datei, 0, bei);
            if (d == Durchlauf::Fertig) {
                d = z.Kopieren(quelldatei, quellVon, anzahl);
            }
            return d == Durchlauf::Fertig ? z.Kopieren(datei, bei + anzahl, laenge - bei - anzahl)
                                          : d;
        },
        fortschritt, std::move(fertig));
}

} // namespace

std::int64_t Spurformat::LaengeMs() const {
    const std::int64_t rate = BytesProSekunde();
    return rate > 0 ? datenLaenge * 1000 / rate : 0;
}

std::optional<Spurformat> SpurformatLesen(const fs::path& pfad) {
    if (!IstKanonischesPcmWav(pfad)) {
        return std::nullopt;
    }
    auto kopf = KopfLesen(pfad);
    if (!kopf) {
        return std::nullopt;
    }
    const auto& modi = Aufnahmemodi();
    const bool bekannt = std::any_of(modi.begin(), modi.end(), [&](const Aufnahmemodus& m) {
        return m.bits == kopf->bitsProSample && m.samplesProSekunde == kopf->samplesProSekunde &&
               m.kanaele == kopf->kanaele;
    });
    if (!bekannt) {
        return std::nullopt;
    }
    // Only the samples count: chunks after the data chunk are no part of the sound.
    return Spurformat{kopf->bitsProSample, kopf->samplesProSekunde, kopf->kanaele,
                      std::max<std::int64_t>(Datenende(pfad) - WavKopf::Groesse, 0)};
}

std::int64_t DatenOffset(const Spurformat& format, std::int64_t ms) {
    if (ms <= 0) {
        return 0;
    }
    // From this time on, every offset lies past the data; checked first, so that ms x rate
    // cannot overflow for any time a caller passes.
    const std::int64_t dahinter =
        (format.datenLaenge / format.Rahmen() + 1) * 1000 / format.samplesProSekunde + 1;
    if (ms >= dahinter) {
        return format.datenLaenge;
    }
    const std::int64_t rahmen = ms * format.samplesProSekunde / 1000;
    return std::min(rahmen * format.Rahmen(), format.datenLaenge);
}

Ergebnis BlockSpeichern(const fs::path& spur, const fs::path& blockdatei, std::int64_t vonMs,
                        std::int64_t bisMs, const Fortschritt& fortschritt) {
    return MitGepruefterSpur(spur, [&](const Spurformat& format) -> Ergebnis {
        const std::int64_t von = DatenOffset(format, vonMs);
        const std::int64_t bis = DatenOffset(format, bisMs);
        if (vonMs >= bisMs || von >= bis) {
            return Abgelehnt(KeinBlockZumSpeichern);
        }
        BinaerDatei datei(spur, BinaerDatei::Modus::Lesen);
        if (!datei.Offen()) {
            return Dateifehler(spur);
        }
        return Neuschreiben(
            spur, datei, blockdatei, bis - von,
            [&](Zusammensetzung& z) { return z.Kopieren(datei, von, bis - von); }, fortschritt,
            "Der Block wurde gespeichert!");
    });
}

Ergebnis BlockLoeschen(const fs::path& spur, std::int64_t vonMs, std::int64_t bisMs,
                       const Fortschritt& fortschritt) {
    return MitGepruefterSpur(spur, [&](const Spurformat& format) -> Ergebnis {
        const std::int64_t von = DatenOffset(format, vonMs);
        const std::int64_t bis = DatenOffset(format, bisMs);
        if (vonMs >= bisMs || von >= bis) {
            return Abgelehnt(KeinBlockZumLoeschen);
        }
        BinaerDatei datei(spur, BinaerDatei::Modus::Lesen);
        if (!datei.Offen()) {
            return Dateifehler(spur);
        }
        const std::int64_t laenge = format.datenLaenge;
        return Neuschreiben(
            spur, datei, spur, laenge - (bis - von),
            [&](Zusammensetzung& z) {
                auto d = z.Kopieren(datei, 0, von);
                return d == Durchlauf::Fertig ? z.Kopieren(datei, bis, laenge - bis) : d;
            },
            fortschritt, "Der Block wurde gelöscht!");
    });
}

Ergebnis BlockTauschen(const fs::path& spur, const fs::path& blockdatei, std::int64_t vonMs,
                       const Fortschritt& fortschritt) {
    if (!DateiVorhanden(blockdatei)) {
        return Abgelehnt(KeinBlockZumAustauschen);
    }
    return MitGepruefterSpur(spur, [&](const Spurformat& format) -> Ergebnis {
        auto block = SpurformatLesen(blockdatei);
        if (!block || !block->GleichesFormat(format)) {
            return Abgelehnt(FormateVerschieden);
        }
        const std::int64_t anzahl = block->datenLaenge - block->datenLaenge % block->Rahmen();
        return Ueberschreiben(spur, format, DatenOffset(format, vonMs), blockdatei, 0, anzahl,
                              fortschritt, "Block wurde ausgetauscht!");
    });
}

Ergebnis DateiEinfuegen(const fs::path& spur, std::int64_t beiMs, const fs::path& quelle,
                        const Fortschritt& fortschritt) {
    return MitGepruefterSpur(spur, [&](const Spurformat& format) -> Ergebnis {
        if (format.datenLaenge + WavKopf::Groesse <= 31999) {
            return {Status::ZuKlein, DateiZuKlein};
        }
        if (!DateiVorhanden(quelle)) {
            return Dateifehler(quelle);
        }
        auto quellformat = SpurformatLesen(quelle);
        if (!quellformat || !quellformat->GleichesFormat(format)) {
            return Abgelehnt(FormateVerschieden);
        }
        BinaerDatei quelldatei(quelle, BinaerDatei::Modus::Lesen);
        if (!quelldatei.Offen()) {
            return Dateifehler(quelle);
        }
        const std::int64_t anzahl =
            quellformat->datenLaenge - quellformat->datenLaenge % quellformat->Rahmen();
        return Einsetzen(
            spur, format, DatenOffset(format, beiMs), anzahl,
            [&](Zusammensetzung& z) { return z.Kopieren(quelldatei, 0, anzahl); }, fortschritt,
            "Der Block wurde eingefügt.");
    });
}

std::string StilleEingefuegtMeldung(std::int64_t sekunden) {
    return "Stille von etwa " + std::to_string(sekunden) + " Sekunden wurde eingefügt.";
}

Ergebnis StilleEinfuegen(const fs::path& spur, std::int64_t beiMs, std::int64_t sekunden,
                         const Fortschritt& fortschritt) {
    if (sekunden < 1 || sekunden > 32000) {
        return Abgelehnt(StilleBereich);
    }
    return MitGepruefterSpur(spur, [&](const Spurformat& format) -> Ergebnis {
        if (format.datenLaenge + WavKopf::Groesse <= 31999) {
            return {Status::ZuKlein, DateiZuKlein};
        }
        // 8-bit samples are unsigned: their silence is 128.
        const unsigned char stille = format.bits == 8 ? 128 : 0;
        const std::int64_t anzahl = sekunden * format.BytesProSekunde();
        return Einsetzen(
            spur, format, DatenOffset(format, beiMs), anzahl,
            [&](Zusammensetzung& z) { return z.Fuellen(stille, anzahl); }, fortschritt,
            StilleEingefuegtMeldung(sekunden));
    });
}

std::int64_t KnackBytes(const Spurformat& format) {
    return 32000 - 32000 % format.Rahmen();
}

Ergebnis Entknacken(const fs::path& spur, std::int64_t beiMs, const Fortschritt& fortschritt) {
    return MitGepruefterSpur(spur, [&](const Spurformat& format) -> Ergebnis {
        const std::int64_t k = KnackBytes(format);
        if (format.datenLaenge < 2 * k) {
            return {Status::ZuKlein, DateiZuKlein};
        }
        const std::int64_t s = DatenOffset(format, beiMs);
        // Near the start there is nothing before the click to cover it with: the sound after the
        // first piece covers the first piece.
        const std::int64_t quelle = s < k ? k : s - k;
        const std::int64_t ziel = s < k ? 0 : s;
        return Ueberschreiben(spur, format, ziel, spur, quelle, k, fortschritt, {});
    });
}

Ergebnis AnMarkenZerlegen(const fs::path& spur, const fs::path& ordner,
                          const std::vector<std::int64_t>& markenMs,
                          const Fortschritt& fortschritt) {
    // The folder first: its exclusive lock covers the track's shared one.
    Ordnersperre ordnersperre(ordner);
    if (!ordnersperre.Gehalten()) {
        return SpurGesperrt();
    }
    return MitGepruefterSpur(spur, [&](const Spurformat& format) -> Ergebnis {
        std::vector<std::int64_t> schnitte;
        for (std::int64_t ms : markenMs) {
            const std::int64_t offset = DatenOffset(format, ms);
            if (offset > 0 && offset < format.datenLaenge &&
                (schnitte.empty() || Datenanfang + offset > schnitte.back())) {
                schnitte.push_back(Datenanfang + offset);
            }
        }
        if (schnitte.empty()) {
            return Abgelehnt(KeineMarkenZumZerlegen);
        }
        return TeileSchreiben(spur, ordner, schnitte, fortschritt);
    });
}

Markenliste::Setzergebnis Markenliste::Setzen(std::int64_t ms, const Spurformat& format) {
    const std::int64_t offset = DatenOffset(format, ms);
    if (offset <= 0 || offset >= format.datenLaenge) {
        return {Ausgang::Ignoriert, {}};
    }
    auto stelle = std::lower_bound(
        marken_.begin(), marken_.end(), offset,
        [&format](std::int64_t marke, std::int64_t o) { return DatenOffset(format, marke) < o; });
    if (stelle != marken_.end() && DatenOffset(format, *stelle) == offset) {
        return {Ausgang::Ignoriert, {}};
    }
    if (marken_.size() >= Hoechstzahl) {
        return {Ausgang::Voll, "Es können höchstens 128 Marken gesetzt werden!\n"
                               "Diese Marke wurde nicht gesetzt."};
    }
    marken_.insert(stelle, ms);
    return {Ausgang::Gesetzt, "Marke " + std::to_string(marken_.size()) + " gesetzt!"};
}

} // namespace sonabel
