#include "editor/bearbeitung.h"

#include "core/dateien.h"
#include "core/verlauf.h"
#include "processing/blockmaschine.h"
#include "wav/wav.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace sonabel {

namespace fs = std::filesystem;

namespace {

bool IstBearbeitbar(const Spur& spur) {
    return BearbeitbaresFormat(spur).has_value();
}

// Holds the track's lock and runs `tun` with the opened track and its format; a locked, missing
// or unsupported track is refused before anything is read.
template <typename Tun> Ergebnis MitBearbeitbarerSpur(const fs::path& spur, Tun&& tun) {
    return MitGepruefterSpur(
        spur, IstBearbeitbar,
        [&](const Spur& geoeffnet) { return tun(geoeffnet, *BearbeitbaresFormat(geoeffnet)); },
        Ablehnung);
}

// Writes the samples of a new file piece by piece, from `datenAnfang` (0-based) on, and reports
// the progress of all pieces on the whole.
class Zusammensetzung {
  public:
    Zusammensetzung(BinaerDatei& ziel, std::int64_t datenAnfang, std::int64_t gesamt,
                    const Fortschritt& fortschritt)
        : ziel_(ziel), erstes_(datenAnfang + 1), gesamt_(std::max<std::int64_t>(gesamt, 1)),
          fortschritt_(fortschritt) {}

    // Appends `anzahl` bytes of the samples of `spur` (read from `quelle`) from data offset
    // `von` (0 = its first sample byte).
    Durchlauf Kopieren(const BinaerDatei& quelle, const Spur& spur, std::int64_t von,
                       std::int64_t anzahl) {
        if (anzahl <= 0) {
            return Durchlauf::Fertig;
        }
        const std::int64_t anfang = spur.datenAnfang + 1 + von;
        const std::int64_t bisher = geschrieben_;
        Fortschritt teil;
        if (fortschritt_) {
            teil = [this, bisher](std::int64_t erledigt, std::int64_t) {
                return fortschritt_(bisher + erledigt, gesamt_);
            };
        }
        auto ergebnis =
            BytesKopieren(quelle, anfang, anfang + anzahl - 1, ziel_, erstes_ + geschrieben_, teil);
        geschrieben_ += anzahl;
        return ergebnis;
    }

    // Appends `anzahl` bytes of the value `wert`.
    Durchlauf Fuellen(unsigned char wert, std::int64_t anzahl) {
        std::vector<char> puffer(static_cast<std::size_t>(std::min<std::int64_t>(anzahl, 1 << 20)),
                                 static_cast<char>(wert));
        while (anzahl > 0) {
            const std::int64_t stueck = std::min<std::int64_t>(anzahl, puffer.size());
            if (!ziel_.Schreiben(erstes_ + geschrieben_, puffer.data(), stueck)) {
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
    std::int64_t erstes_; // position of the first sample byte as BinaerDatei counts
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

// The refusal of the first of `zeiten` (ms) past the end of the track, if any.
std::optional<Ergebnis> HinterDemEnde(const Spurformat& format,
                                      std::initializer_list<std::int64_t> zeiten) {
    const std::int64_t ende = format.EndeMs();
    for (std::int64_t ms : zeiten) {
        if (ms > ende) {
            return Abgelehnt(ZeitHinterDemEnde(format));
        }
    }
    return std::nullopt;
}

using Teile = std::function<Durchlauf(Zusammensetzung&)>;

// Writes `ziel` anew: the header of `spur` (read from `spurdatei`), then what `teile` appends,
// then the chunks that followed the track's samples, with size fields from the new length; beside
// the target first, then renamed over it in one step.
Ergebnis Neuschreiben(const Spur& spur, const BinaerDatei& spurdatei, const fs::path& ziel,
                      std::int64_t datenBytes, const Teile& teile, const Fortschritt& fortschritt,
                      std::string fertig) {
    if (datenBytes + spur.datenAnfang > GroessteWavLaenge) {
        return {Status::ZuGross, ZuGrossMeldung};
    }
    SichereErsetzung ersetzung(ziel);
    if (!ersetzung.Bereit()) {
        return ErsetzungGescheitert(ersetzung);
    }
    {
        BinaerDatei neu(ersetzung);
        if (!neu.Offen() || !VorspannKopieren(spurdatei, spur, neu)) {
            return Dateifehler(ziel);
        }
        Zusammensetzung zusammensetzung(neu, spur.datenAnfang, datenBytes, fortschritt);
        auto durchlauf = teile(zusammensetzung);
        if (durchlauf != Durchlauf::Fertig) {
            return Auswerten(durchlauf, durchlauf == Durchlauf::Lesefehler ? spur.pfad : ziel);
        }
        // The chunks that followed the samples follow the new ones; the sizes count them.
        if (!NachspannSchreiben(spurdatei, spur, neu)) {
            return Dateifehler(ziel);
        }
    }
    if (!ersetzung.Uebernehmen()) {
        return Dateifehler(ziel);
    }
    return {Status::Fertig, std::move(fertig)};
}

// Inserts `anzahl` bytes made by `einsetzen` at data offset `bei` of the track.
Ergebnis Einsetzen(const Spur& spur, const Spurformat& format, std::int64_t bei,
                   std::int64_t anzahl, const Teile& einsetzen, const Fortschritt& fortschritt,
                   std::string fertig) {
    BinaerDatei datei(spur.pfad, BinaerDatei::Modus::Lesen);
    if (!datei.Offen()) {
        return Dateifehler(spur.pfad);
    }
    const std::int64_t laenge = format.datenLaenge;
    return Neuschreiben(
        spur, datei, spur.pfad, laenge + anzahl,
        [&](Zusammensetzung& z) {
            auto d = z.Kopieren(datei, spur, 0, bei);
            if (d == Durchlauf::Fertig) {
                d = einsetzen(z);
            }
            return d == Durchlauf::Fertig ? z.Kopieren(datei, spur, bei, laenge - bei) : d;
        },
        fortschritt, std::move(fertig));
}

// Rewrites the track with `anzahl` bytes of `quelle` (from data offset `quellVon`) over the
// track's data from offset `bei`. The length stays.
Ergebnis Ueberschreiben(const Spur& spur, const Spurformat& format, std::int64_t bei,
                        const Spur& quelle, std::int64_t quellVon, std::int64_t anzahl,
                        const Fortschritt& fortschritt, std::string fertig) {
    BinaerDatei datei(spur.pfad, BinaerDatei::Modus::Lesen);
    BinaerDatei quelldatei(quelle.pfad, BinaerDatei::Modus::Lesen);
    if (!datei.Offen() || !quelldatei.Offen()) {
        return Dateifehler(datei.Offen() ? quelle.pfad : spur.pfad);
    }
    const std::int64_t laenge = format.datenLaenge;
    anzahl = std::clamp<std::int64_t>(anzahl, 0, laenge - bei);
    // A few bytes of a large track are written in place (kept for undo), where writing the
    // track anew would change nothing else (sizes, chunks, the peaks of a PEAK chunk): no copy
    // of the whole track. Small tracks go the way of the copy without reading further.
    if (anzahl > 0 && anzahl <= AmOrtHoechstens && spur.dateiLaenge >= AmOrtAbGroesse &&
        RahmenBleibt(datei, spur)) {
        std::string bytes(static_cast<std::size_t>(anzahl), '\0');
        if (quelldatei.Lesen(quelle.datenAnfang + 1 + quellVon, bytes.data(), anzahl) != anzahl) {
            return Dateifehler(quelle.pfad);
        }
        if (!FortschrittMelden(fortschritt, 0, anzahl)) {
            return {Status::Abgebrochen, AbbruchMeldung};
        }
        const auto ausgang = SpitzenBleiben(datei, spur, spur.datenAnfang + bei, bytes)
                                 ? BereichErsetzen(spur.pfad, spur.datenAnfang + bei, bytes)
                                 : Bereichsersetzung::NichtHier;
        switch (ausgang) {
        case Bereichsersetzung::Geschrieben:
            FortschrittMelden(fortschritt, anzahl, anzahl);
            return {Status::Fertig, std::move(fertig)};
        case Bereichsersetzung::Fehler:
            return Dateifehler(spur.pfad);
        case Bereichsersetzung::NichtHier:
            break;
        }
    }
    return Neuschreiben(
        spur, datei, spur.pfad, laenge,
        [&](Zusammensetzung& z) {
            auto d = z.Kopieren(datei, spur, 0, bei);
            if (d == Durchlauf::Fertig) {
                d = z.Kopieren(quelldatei, quelle, quellVon, anzahl);
            }
            return d == Durchlauf::Fertig
                       ? z.Kopieren(datei, spur, bei + anzahl, laenge - bei - anzahl)
                       : d;
        },
        fortschritt, std::move(fertig));
}

} // namespace

std::int64_t Spurformat::LaengeMs() const {
    const std::int64_t rate = BytesProSekunde();
    return rate > 0 ? datenLaenge * 1000 / rate : 0;
}

std::int64_t Spurformat::EndeMs() const {
    const std::int64_t rate = BytesProSekunde();
    return rate > 0 ? (datenLaenge * 1000 + rate - 1) / rate : 0;
}

std::string Editorzeit(std::int64_t sekunden) {
    sekunden = std::max<std::int64_t>(sekunden, 0);
    const std::int64_t rest = sekunden % 60;
    return std::to_string(sekunden / 60) + ":" + (rest < 10 ? "0" : "") + std::to_string(rest);
}

std::string NichtBearbeitbarMeldung(const std::optional<Spur>& spur) {
    if (!spur) {
        return FormatMeldung;
    }
    return Formatgrund(*spur).value_or(FormatMeldung) + "\nFormat: " + FormatText(*spur);
}

std::string Schrittname(Editorschritt schritt, const fs::path& spur) {
    const std::string name = spur.filename().string();
    switch (schritt) {
    case Editorschritt::BlockLoeschen:
        return "Block löschen in " + name;
    case Editorschritt::BlockSpeichern:
        return "Block speichern aus " + name;
    case Editorschritt::BlockTauschen:
        return "Block austauschen in " + name;
    case Editorschritt::DateiEinfuegen:
        return "Datei einfügen in " + name;
    case Editorschritt::StilleEinfuegen:
        return "Stille einfügen in " + name;
    case Editorschritt::Entknacken:
        return "Knackser überdecken in " + name;
    case Editorschritt::Zerlegen:
        return "Zerlegen an den Marken von " + name;
    }
    return name;
}

std::string ZeitHinterDemEnde(const Spurformat& format) {
    return "Die Zeit liegt hinter dem Ende des Tracks (" + Editorzeit(format.LaengeMs() / 1000) +
           ").";
}

std::optional<Spurformat> BearbeitbaresFormat(const Spur& spur) {
    // PCM samples, plain or extensible, in any layout of chunks around them: the writer keeps
    // the chunks. Contradictory fields (block align, byte rate) would put the cuts between the
    // samples.
    if (spur.Art() != Probenart::Pcm || !FormatfelderStimmig(spur.format)) {
        return std::nullopt;
    }
    const int bits = spur.format.bitsProSample;
    const int rate = static_cast<int>(spur.format.samplesProSekunde);
    const int kanaele = spur.format.kanaele;
    const auto& modi = Aufnahmemodi();
    const bool bekannt = std::any_of(modi.begin(), modi.end(), [&](const Aufnahmemodus& m) {
        return m.bits == bits && m.samplesProSekunde == rate && m.kanaele == kanaele;
    });
    if (!bekannt) {
        return std::nullopt;
    }
    // Only the samples count: chunks after the data chunk are no part of the sound.
    return Spurformat{bits, rate, kanaele, spur.DatenLaenge()};
}

std::optional<Spurformat> BearbeitbaresFormat(const std::optional<Spur>& spur) {
    return spur ? BearbeitbaresFormat(*spur) : std::nullopt;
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
    return MitBearbeitbarerSpur(
        spur, [&](const Spur& geoeffnet, const Spurformat& format) -> Ergebnis {
            if (auto spaet = HinterDemEnde(format, {vonMs, bisMs})) {
                return *spaet;
            }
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
                geoeffnet, datei, blockdatei, bis - von,
                [&](Zusammensetzung& z) { return z.Kopieren(datei, geoeffnet, von, bis - von); },
                fortschritt, "Der Block wurde gespeichert!");
        });
}

Ergebnis BlockLoeschen(const fs::path& spur, std::int64_t vonMs, std::int64_t bisMs,
                       const Fortschritt& fortschritt) {
    return MitBearbeitbarerSpur(
        spur, [&](const Spur& geoeffnet, const Spurformat& format) -> Ergebnis {
            if (auto spaet = HinterDemEnde(format, {vonMs, bisMs})) {
                return *spaet;
            }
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
                geoeffnet, datei, spur, laenge - (bis - von),
                [&](Zusammensetzung& z) {
                    auto d = z.Kopieren(datei, geoeffnet, 0, von);
                    return d == Durchlauf::Fertig ? z.Kopieren(datei, geoeffnet, bis, laenge - bis)
                                                  : d;
                },
                fortschritt, "Der Block wurde gelöscht!");
        });
}

Ergebnis BlockTauschen(const fs::path& spur, const fs::path& blockdatei, std::int64_t vonMs,
                       const Fortschritt& fortschritt) {
    if (!DateiVorhanden(blockdatei)) {
        return Abgelehnt(KeinBlockZumAustauschen);
    }
    return MitBearbeitbarerSpur(
        spur, [&](const Spur& geoeffnet, const Spurformat& format) -> Ergebnis {
            if (auto spaet = HinterDemEnde(format, {vonMs})) {
                return *spaet;
            }
            const auto blockspur = SpurOeffnen(blockdatei);
            const auto block = BearbeitbaresFormat(blockspur);
            if (!block || !block->GleichesFormat(format)) {
                return Abgelehnt(FormateVerschieden);
            }
            const std::int64_t anzahl = block->datenLaenge - block->datenLaenge % block->Rahmen();
            return Ueberschreiben(geoeffnet, format, DatenOffset(format, vonMs), *blockspur, 0,
                                  anzahl, fortschritt, "Block wurde ausgetauscht!");
        });
}

Ergebnis DateiEinfuegen(const fs::path& spur, std::int64_t beiMs, const fs::path& quelle,
                        const Fortschritt& fortschritt) {
    return MitBearbeitbarerSpur(
        spur, [&](const Spur& geoeffnet, const Spurformat& format) -> Ergebnis {
            if (auto spaet = HinterDemEnde(format, {beiMs})) {
                return *spaet;
            }
            if (format.datenLaenge + WavKopf::Groesse <= 31999) {
                return {Status::ZuKlein, DateiZuKlein};
            }
            if (!DateiVorhanden(quelle)) {
                return Dateifehler(quelle);
            }
            const auto quellspur = SpurOeffnen(quelle);
            const auto quellformat = BearbeitbaresFormat(quellspur);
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
                geoeffnet, format, DatenOffset(format, beiMs), anzahl,
                [&](Zusammensetzung& z) { return z.Kopieren(quelldatei, *quellspur, 0, anzahl); },
                fortschritt, "Der Block wurde eingefügt.");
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
    return MitBearbeitbarerSpur(
        spur, [&](const Spur& geoeffnet, const Spurformat& format) -> Ergebnis {
            if (auto spaet = HinterDemEnde(format, {beiMs})) {
                return *spaet;
            }
            if (format.datenLaenge + WavKopf::Groesse <= 31999) {
                return {Status::ZuKlein, DateiZuKlein};
            }
            // 8-bit samples are unsigned: their silence is 128.
            const unsigned char stille = format.bits == 8 ? 128 : 0;
            const std::int64_t anzahl = sekunden * format.BytesProSekunde();
            return Einsetzen(
                geoeffnet, format, DatenOffset(format, beiMs), anzahl,
                [&](Zusammensetzung& z) { return z.Fuellen(stille, anzahl); }, fortschritt,
                StilleEingefuegtMeldung(sekunden));
        });
}

std::int64_t KnackBytes(const Spurformat& format) {
    // 32000 bytes of CD quality (176400 bytes a second), as frames of the track's rate.
    const std::int64_t rahmen = std::int64_t{format.samplesProSekunde} * 32000 / 176400;
    return rahmen * format.Rahmen();
}

Ergebnis Entknacken(const fs::path& spur, std::int64_t beiMs, const Fortschritt& fortschritt) {
    return MitBearbeitbarerSpur(
        spur, [&](const Spur& geoeffnet, const Spurformat& format) -> Ergebnis {
            const std::int64_t s = DatenOffset(format, beiMs);
            // At the end there is no click left to cover: refused rather than done with nothing
            // changed.
            if (beiMs > format.EndeMs() || (s >= format.datenLaenge && format.datenLaenge > 0)) {
                return Abgelehnt(ZeitHinterDemEnde(format));
            }
            // The piece before the click and the piece it covers must both fit.
            const std::int64_t k = KnackBytes(format);
            if (format.datenLaenge < 2 * k) {
                return {Status::ZuKlein, DateiZuKlein};
            }
            // Near the start there is nothing before the click to cover it with: the sound after
            // the first piece covers the first piece.
            const std::int64_t quelle = s < k ? k : s - k;
            const std::int64_t ziel = s < k ? 0 : s;
            return Ueberschreiben(geoeffnet, format, ziel, geoeffnet, quelle, k, fortschritt, {});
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
    return MitBearbeitbarerSpur(
        spur, [&](const Spur& geoeffnet, const Spurformat& format) -> Ergebnis {
            const std::int64_t ende = format.EndeMs();
            if (std::any_of(markenMs.begin(), markenMs.end(),
                            [ende](std::int64_t ms) { return ms > ende; })) {
                return Abgelehnt(ZeitHinterDemEnde(format));
            }
            std::vector<std::int64_t> schnitte;
            for (std::int64_t ms : markenMs) {
                const std::int64_t offset = DatenOffset(format, ms);
                const std::int64_t position = geoeffnet.datenAnfang + 1 + offset;
                if (offset > 0 && offset < format.datenLaenge &&
                    (schnitte.empty() || position > schnitte.back())) {
                    schnitte.push_back(position);
                }
            }
            if (schnitte.empty()) {
                return Abgelehnt(KeineMarkenZumZerlegen);
            }
            return TeileSchreiben(geoeffnet, ordner, schnitte, fortschritt);
        });
}

Markenliste::Setzergebnis Markenliste::Setzen(std::int64_t ms, const Spurformat& format) {
    // A cut at the start or the end would make a part without sound.
    const std::int64_t offset = DatenOffset(format, ms);
    if (offset <= 0) {
        return {Ausgang::Abgelehnt, MarkeAmAnfang};
    }
    if (offset >= format.datenLaenge) {
        return {Ausgang::Abgelehnt, MarkeAmEnde};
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
