#include "lautheit/lautheit.h"

#include "core/dateien.h"
#include "processing/blockmaschine.h"
#include "processing/verarbeitung.h"
#include "sitzung/trackliste.h"

#include <ebur128.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <future>
#include <limits>
#include <memory>
#include <vector>

namespace sonabel {

namespace fs = std::filesystem;

namespace {

constexpr double MinusUnendlich = -std::numeric_limits<double>::infinity();

struct SndfileSchliessen {
    void operator()(SNDFILE* datei) const { sf_close(datei); }
};
struct MessungFreigeben {
    void operator()(ebur128_state* zustand) const { ebur128_destroy(&zustand); }
};

bool WavBehaelter(int format) {
    const int art = format & SF_FORMAT_TYPEMASK;
    return art == SF_FORMAT_WAV || art == SF_FORMAT_WAVEX || art == SF_FORMAT_RF64;
}

// The largest value a sample of this encoding can hold, as libsndfile scales it to doubles
// (the smallest is -1 for every integer encoding), and the bytes one sample takes in the file.
struct Kodierung {
    double hoechster = 1.0;
    int bytes = 2;
};
Kodierung KodierungVon(int format) {
    auto ganzzahlig = [](int bits) {
        const double stufen = std::ldexp(1.0, bits - 1);
        return Kodierung{(stufen - 1.0) / stufen, bits / 8};
    };
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
        return ganzzahlig(8);
    case SF_FORMAT_PCM_24:
        return ganzzahlig(24);
    case SF_FORMAT_PCM_32:
        return ganzzahlig(32);
    case SF_FORMAT_FLOAT:
        return {1.0, 4};
    case SF_FORMAT_DOUBLE:
        return {1.0, 8};
    case SF_FORMAT_ULAW:
        return {32124.0 / 32768.0, 1};
    case SF_FORMAT_ALAW:
        return {32256.0 / 32768.0, 1};
    default:
        return ganzzahlig(16);
    }
}

double Dezibel(double linear) {
    return linear > 0 ? 20.0 * std::log10(linear) : MinusUnendlich;
}

// libsndfile reading an opened file through its descriptor, with a position of its own: the
// measurement reads the very file that the adjustment then rewrites, whatever its name means
// meanwhile.
class Dateizugriff {
  public:
    explicit Dateizugriff(const BinaerDatei& datei) : datei_(datei), laenge_(datei.Laenge()) {}
    static SF_VIRTUAL_IO& Zugriff() {
        static SF_VIRTUAL_IO zugriff{
            [](void* d) -> sf_count_t { return Von(d).laenge_; },
            [](sf_count_t versatz, int woher, void* d) -> sf_count_t {
                auto& z = Von(d);
                const sf_count_t neu = woher == SEEK_SET   ? versatz
                                       : woher == SEEK_CUR ? z.position_ + versatz
                                                           : z.laenge_ + versatz;
                if (neu < 0) {
                    return -1;
                }
                z.position_ = neu;
                return neu;
            },
            [](void* ziel, sf_count_t anzahl, void* d) -> sf_count_t {
                auto& z = Von(d);
                const sf_count_t n = std::clamp<sf_count_t>(z.laenge_ - z.position_, 0, anzahl);
                const auto gelesen = n > 0 ? z.datei_.Lesen(z.position_ + 1, ziel, n) : 0;
                z.position_ += gelesen;
                return gelesen;
            },
            [](const void*, sf_count_t, void*) -> sf_count_t { return 0; },
            [](void* d) -> sf_count_t { return Von(d).position_; },
        };
        return zugriff;
    }

  private:
    static Dateizugriff& Von(void* d) { return *static_cast<Dateizugriff*>(d); }
    const BinaerDatei& datei_;
    sf_count_t laenge_ = 0;
    sf_count_t position_ = 0;
};

Lautheitsbefund Messen(const BinaerDatei& offen, const fs::path& spur,
                       const std::optional<Rahmenbereich>& bereich,
                       const std::optional<std::pair<std::int64_t, std::int64_t>>& blockMs,
                       const Fortschritt& fortschritt) {
    if (!offen.Offen()) {
        return {Dateifehler(spur), {}};
    }
    Dateizugriff zugriff(offen);
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndfileSchliessen> datei(
        sf_open_virtual(&Dateizugriff::Zugriff(), SFM_READ, &info, &zugriff));
    if (!datei || !WavBehaelter(info.format) || info.channels < 1 || info.samplerate < 1) {
        return {FormatAbgelehnt(), {}};
    }
    Rahmenbereich rahmen{0, info.frames};
    if (bereich) {
        rahmen = *bereich;
    } else if (blockMs) {
        auto umrechnen = [&](std::int64_t ms) { return ms * info.samplerate / 1000; };
        rahmen = {umrechnen(blockMs->first), umrechnen(blockMs->second)};
    }
    rahmen.von = std::clamp<std::int64_t>(rahmen.von, 0, info.frames);
    rahmen.bis = std::clamp<std::int64_t>(rahmen.bis, rahmen.von, info.frames);
    if (blockMs && rahmen.bis <= rahmen.von) {
        return {Abgelehnt("Es ist kein Block markiert."), {}};
    }
    const auto kanaele = static_cast<unsigned>(info.channels);
    const auto rate = static_cast<unsigned long>(info.samplerate);
    // The loudness, its range and the sample peak in one state; the true peak, which
    // oversamples and is most of the work, in one state per channel, so that the channels are
    // measured side by side on the machine's cores. Each channel's true peak is the same as in
    // one state of all channels: the library oversamples every channel on its own.
    using Messung = std::unique_ptr<ebur128_state, MessungFreigeben>;
    Messung messung(
        ebur128_init(kanaele, rate, EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_SAMPLE_PEAK));
    std::vector<Messung> spitzenmessung;
    for (unsigned k = 0; k < kanaele && messung; ++k) {
        spitzenmessung.emplace_back(ebur128_init(1, rate, EBUR128_MODE_TRUE_PEAK));
        if (!spitzenmessung.back()) {
            messung.reset();
        }
    }
    if (!messung) {
        return {FormatAbgelehnt(), {}};
    }
    if (rahmen.von > 0 && sf_seek(datei.get(), rahmen.von, SEEK_SET) < 0) {
        return {Dateifehler(spur), {}};
    }
    const Kodierung kodierung = KodierungVon(info.format);
    const std::int64_t bytesProRahmen = std::int64_t{kodierung.bytes} * info.channels;
    const std::int64_t gesamt = (rahmen.bis - rahmen.von) * bytesProRahmen;
    constexpr std::int64_t Stueck = 131072;
    std::vector<double> werte(static_cast<std::size_t>(Stueck) * kanaele);
    std::vector<std::vector<double>> kanalwerte(
        kanaele, std::vector<double>(static_cast<std::size_t>(Stueck)));
    Lautheitswerte ergebnis;
    bool voriger = false; // the frame before was at full scale
    std::int64_t gelesen = 0;
    while (gelesen < rahmen.bis - rahmen.von) {
        const std::int64_t wollen = std::min(Stueck, rahmen.bis - rahmen.von - gelesen);
        const sf_count_t bekommen = sf_readf_double(datei.get(), werte.data(), wollen);
        if (bekommen <= 0) {
            break; // a file shorter than its header says: measure what is there
        }
        const auto anzahl = static_cast<std::size_t>(bekommen);
        for (std::size_t r = 0; r < anzahl; ++r) {
            for (unsigned k = 0; k < kanaele; ++k) {
                kanalwerte[k][r] = werte[r * kanaele + k];
            }
        }
        auto spitzeMessen = [&](unsigned k) {
            return ebur128_add_frames_double(spitzenmessung[k].get(), kanalwerte[k].data(),
                                             anzahl) == EBUR128_SUCCESS;
        };
        // Every channel but the last on a thread of its own; the last here, after the loudness.
        std::vector<std::future<bool>> nebenher;
        for (unsigned k = 0; k + 1 < kanaele; ++k) {
            nebenher.push_back(std::async(std::launch::async, spitzeMessen, k));
        }
        bool gut =
            ebur128_add_frames_double(messung.get(), werte.data(), anzahl) == EBUR128_SUCCESS;
        for (std::size_t r = 0; r < anzahl; ++r) {
            bool voll = false;
            const double* rahmenwerte = werte.data() + r * kanaele;
            for (unsigned k = 0; k < kanaele; ++k) {
                voll |= rahmenwerte[k] >= kodierung.hoechster || rahmenwerte[k] <= -1.0;
            }
            ergebnis.uebersteuert += voll && !voriger;
            voriger = voll;
        }
        gut = spitzeMessen(kanaele - 1) && gut;
        for (auto& kanal : nebenher) {
            gut = kanal.get() && gut;
        }
        if (!gut) {
            return {Dateifehler(spur), {}};
        }
        gelesen += bekommen;
        if (!FortschrittMelden(fortschritt, gelesen * bytesProRahmen, gesamt)) {
            return {{Status::Abgebrochen, AbbruchMeldung}, {}};
        }
    }
    ergebnis.rahmen = gelesen;
    ebur128_loudness_global(messung.get(), &ergebnis.integriert);
    if (ebur128_loudness_range(messung.get(), &ergebnis.bereich) != EBUR128_SUCCESS) {
        ergebnis.bereich = 0;
    }
    double spitze = 0;
    double echteSpitze = 0;
    for (unsigned k = 0; k < kanaele; ++k) {
        double wert = 0;
        ebur128_sample_peak(messung.get(), k, &wert);
        spitze = std::max(spitze, wert);
        ebur128_true_peak(spitzenmessung[k].get(), 0, &wert);
        echteSpitze = std::max(echteSpitze, wert);
    }
    ergebnis.spitze = Dezibel(spitze);
    ergebnis.echteSpitze = Dezibel(std::max(spitze, echteSpitze));
    if (gelesen == 0 || !std::isfinite(ergebnis.integriert)) {
        ergebnis.integriert = MinusUnendlich;
    }
    return {{Status::Fertig, LautheitSatz(spur.filename().string(), ergebnis)}, ergebnis};
}

std::string Stellen(std::int64_t anzahl) {
    if (anzahl == 0) {
        return "keine übersteuerte Stelle";
    }
    if (anzahl == 1) {
        return "1 übersteuerte Stelle";
    }
    return std::to_string(anzahl) + " übersteuerte Stellen";
}

// The loudness a gain of `dezibel` leaves, as the messages say it.
std::string Erreicht(const Lautheitswerte& werte, double dezibel) {
    return Pegelzahl(werte.integriert + dezibel) + " LUFS";
}

// Two steps of the track's own format: what rounding the scaled samples may add to the true
// peak. Float is rounded to its 24 bits of mantissa.
double Rundungsreserve(const Spur& spur) {
    const int bits = spur.Art() == Probenart::Gleitkomma ? 24 : spur.format.bitsProSample;
    return 2.0 / std::ldexp(1.0, bits - 1);
}

Lautheitsbefund Messen(const fs::path& spur, const std::optional<Rahmenbereich>& bereich,
                       const std::optional<std::pair<std::int64_t, std::int64_t>>& blockMs,
                       const Fortschritt& fortschritt) {
    if (!DateiVorhanden(spur)) {
        return {Dateifehler(spur), {}};
    }
    return Messen(BinaerDatei(spur, BinaerDatei::Modus::Lesen), spur, bereich, blockMs,
                  fortschritt);
}

} // namespace

Lautheitsbefund LautheitMessen(const fs::path& spur, const Fortschritt& fortschritt) {
    return Messen(spur, std::nullopt, std::nullopt, fortschritt);
}

Lautheitsbefund LautheitMessen(const fs::path& spur, const Rahmenbereich& bereich,
                               const Fortschritt& fortschritt) {
    return Messen(spur, bereich, std::nullopt, fortschritt);
}

Lautheitsbefund BlockLautheitMessen(const fs::path& spur, std::int64_t vonMs, std::int64_t bisMs,
                                    const Fortschritt& fortschritt) {
    return Messen(spur, std::nullopt, std::pair{vonMs, bisMs}, fortschritt);
}

std::string Pegelzahl(double wert, bool vorzeichen) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", std::fabs(wert));
    std::string zahl(text);
    std::replace(zahl.begin(), zahl.end(), '.', ',');
    if (zahl == "0,0") {
        return zahl;
    }
    if (wert < 0) {
        return "minus " + zahl;
    }
    return vorzeichen ? "plus " + zahl : zahl;
}

std::string LautheitSatz(const std::string& name, const Lautheitswerte& werte) {
    if (werte.rahmen == 0) {
        return name + ": keine Samples zum Messen.";
    }
    if (!std::isfinite(werte.spitze)) {
        return name + ": nur Stille, keine Lautheit messbar.";
    }
    const std::string lautheit = std::isfinite(werte.integriert)
                                     ? "Lautheit " + Pegelzahl(werte.integriert) + " LUFS"
                                     : "Lautheit zu leise zum Messen";
    return name + ": " + lautheit + ", Lautheitsbereich " + Pegelzahl(werte.bereich, false) +
           " LU, höchste Spitze " + Pegelzahl(werte.spitze) + " dBFS, echte Spitze " +
           Pegelzahl(werte.echteSpitze) + " dBTP, " + Stellen(werte.uebersteuert) + ".";
}

std::optional<Ergebnis> LautheitszielPruefen(double zielLufs, double obergrenzeDbtp) {
    if (!(zielLufs >= KleinstesZiel && zielLufs <= GroesstesZiel)) {
        return Abgelehnt("Die Ziellautheit muss zwischen minus 70 und minus 5 LUFS liegen.");
    }
    if (!(obergrenzeDbtp >= KleinsteObergrenze && obergrenzeDbtp <= GroessteObergrenze)) {
        return Abgelehnt("Die Obergrenze der echten Spitze muss zwischen minus 9 und 0 dBTP "
                         "liegen.");
    }
    return std::nullopt;
}

Verstaerkung AngleichVerstaerkung(const Lautheitswerte& werte, double zielLufs,
                                  double obergrenzeDbtp, double rundungsreserve) {
    Verstaerkung v{zielLufs - werte.integriert, false};
    if (std::isfinite(werte.echteSpitze)) {
        const double erlaubt = std::pow(10.0, obergrenzeDbtp / 20.0) - rundungsreserve;
        const double hoechstens = Dezibel(erlaubt / std::pow(10.0, werte.echteSpitze / 20.0));
        if (v.dezibel > hoechstens) {
            v = {hoechstens, true};
        }
    }
    return v;
}

namespace {

// Why a track is too quiet to be brought to any loudness, as the folder's line says it.
std::string ZuLeiseGrund(const Lautheitswerte& werte) {
    if (werte.rahmen == 0) {
        return "Sie enthält keine Samples.";
    }
    if (!std::isfinite(werte.spitze)) {
        return "Sie enthält nur Stille.";
    }
    return "Sie ist leiser als minus 70 LUFS und damit zu leise zum Messen.";
}

// One track brought to the target; `zuLeise` gets the reason when it is too quiet to measure
// (nothing written then).
Ergebnis Angleichen(const fs::path& spur, double zielLufs, double obergrenzeDbtp,
                    const Fortschritt& fortschritt, std::optional<std::string>& zuLeise) {
    // The track's lock is held from the measuring to the end of the writing, and both read the
    // one file opened here: a version another process renames over the track meanwhile (an
    // undo) is neither measured nor replaced, and the gain measured is the gain written.
    return MitVerarbeitbarerSpur(
        spur,
        [&](const Spur& geoeffnet) -> Ergebnis {
            const BinaerDatei datei(geoeffnet.pfad, BinaerDatei::Modus::Lesen);
            if (!datei.Offen()) {
                return Dateifehler(spur);
            }
            if (!DieselbeDatei(geoeffnet, datei)) {
                return Auswerten(Durchlauf::Ersetzt, spur, {});
            }
            // Measuring and writing each read the track once: each is half of the way.
            auto haelfte = [&fortschritt](bool zweite) -> Fortschritt {
                if (!fortschritt) {
                    return {};
                }
                return [&fortschritt, zweite](std::int64_t erledigt, std::int64_t teil) {
                    return fortschritt((zweite ? teil : 0) + erledigt, 2 * teil);
                };
            };
            const auto befund = Messen(datei, spur, std::nullopt, std::nullopt, haelfte(false));
            if (befund.ergebnis.status != Status::Fertig) {
                return befund.ergebnis;
            }
            const std::string name = spur.filename().string();
            if (!std::isfinite(befund.werte.integriert)) {
                zuLeise = ZuLeiseGrund(befund.werte);
                return Abgelehnt("Die Datei " + name +
                                 " ist zu leise zum Messen; ihre Lautheit wurde nicht verändert.");
            }
            const auto v = AngleichVerstaerkung(befund.werte, zielLufs, obergrenzeDbtp,
                                                Rundungsreserve(geoeffnet));
            const std::string fertig = v.begrenzt
                                           ? "Die Datei " + name + " konnte nur auf " +
                                                 Erreicht(befund.werte, v.dezibel) +
                                                 " gebracht werden, sonst würde sie übersteuern."
                                           : "Die Datei " + name + " wurde auf " +
                                                 Erreicht(befund.werte, v.dezibel) + " gebracht.";
            if (std::fabs(v.dezibel) < 0.005) {
                return {Status::Fertig, v.begrenzt ? fertig
                                                   : "Die Datei " + name + " hat bereits " +
                                                         Erreicht(befund.werte, 0) + "."};
            }
            const double faktor = std::pow(10.0, v.dezibel / 20.0);
            Durchlauf durchlauf = Durchlauf::Fertig;
            if (geoeffnet.Verarbeitbar()) {
                const Blockplan plan{32001, 64002, 0, 0};
                durchlauf = SpurUmschreiben(
                    datei, geoeffnet, spur, plan,
                    [faktor](Block& block) {
                        const int ende = std::min(block.anzahl, block.ganze);
                        for (int i = 0; i < ende; ++i) {
                            block.werte[i] =
                                Runden(std::clamp(block.werte[i] * faktor, -32768.0, 32767.0));
                        }
                    },
                    haelfte(true));
            } else {
                // The same gain in the track's own format: the codec holds an integer at the
                // format's limits after rounding, as the 16-bit rule does; float is never held.
                durchlauf = WerteUmschreiben(
                    datei, geoeffnet, spur,
                    [faktor](Werteblock& block) {
                        for (int i = 0; i < block.anzahl; ++i) {
                            block.werte[i] *= faktor;
                        }
                    },
                    haelfte(true));
            }
            return Auswerten(durchlauf, spur, fertig);
        },
        Probentiefen::Alle);
}

} // namespace

Ergebnis LautheitAngleichen(const fs::path& spur, double zielLufs, double obergrenzeDbtp,
                            const Fortschritt& fortschritt) {
    if (auto abgelehnt = LautheitszielPruefen(zielLufs, obergrenzeDbtp)) {
        return *abgelehnt;
    }
    std::optional<std::string> zuLeise;
    return Angleichen(spur, zielLufs, obergrenzeDbtp, fortschritt, zuLeise);
}

Ergebnis OrdnerAngleichen(const fs::path& ordner, double zielLufs, double obergrenzeDbtp,
                          const Fortschritt& fortschritt) {
    if (auto abgelehnt = LautheitszielPruefen(zielLufs, obergrenzeDbtp)) {
        return *abgelehnt;
    }
    const auto tracks = TracksImOrdner(ordner);
    if (tracks.empty()) {
        return {Status::KeineTracks, "Im Ordner sind keine Tracks."};
    }
    Ergebnis gesamt{Status::Fertig, {}};
    std::size_t uebersprungen = 0;
    for (const auto& name : tracks) {
        // Each track under its own lock, measured and written from one opened file.
        std::optional<std::string> zuLeise;
        auto ergebnis = Angleichen(ordner / name, zielLufs, obergrenzeDbtp, fortschritt, zuLeise);
        if (ergebnis.status == Status::Abgebrochen) {
            return ergebnis;
        }
        if (!gesamt.meldung.empty()) {
            gesamt.meldung += '\n';
        }
        if (zuLeise) {
            // A track too quiet to measure has no loudness to bring anywhere: it is skipped
            // and named, and the others are still matched.
            ++uebersprungen;
            gesamt.meldung += "Die Datei " + name + " wurde übersprungen: " + *zuLeise;
            continue;
        }
        if (!Erfolgreich(ergebnis) && Erfolgreich(gesamt)) {
            gesamt.status = ergebnis.status;
        }
        gesamt.meldung += Erfolgreich(ergebnis) ? ergebnis.meldung : name + ": " + ergebnis.meldung;
    }
    if (uebersprungen == tracks.size()) {
        gesamt.status = Status::Abgelehnt;
        gesamt.meldung += "\nKeine Datei des Ordners ließ sich messen; es wurde nichts verändert.";
    }
    return gesamt;
}

} // namespace sonabel
