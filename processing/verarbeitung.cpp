#include "processing/verarbeitung.h"

#include "core/dateien.h"
#include "core/text.h"
#include "core/verlauf.h"
#include "processing/blockmaschine.h"
#include "wav/wav.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <sys/stat.h>

namespace sonabel {

namespace fs = std::filesystem;

namespace {

// "24 Bit", "32 Bit Gleitkomma": the sample coding in words.
std::string Probentext(const Spur& spur) {
    return std::to_string(spur.format.bitsProSample) + " Bit" +
           (spur.Art() == Probenart::Gleitkomma ? " Gleitkomma" : "");
}

} // namespace

std::optional<std::string> Ablehnungsgrund(const Spur& spur, Probentiefen tiefen) {
    if (auto grund = Formatgrund(spur)) {
        return grund;
    }
    if (!spur.Lesbar()) {
        return std::string(FormatMeldung);
    }
    if (tiefen == Probentiefen::Nur16Bit && !spur.Verarbeitbar()) {
        return "Diese Bearbeitung nimmt nur 16-Bit-WAVs; die Datei hat " + Probentext(spur) + ".";
    }
    return std::nullopt;
}

Ergebnis Ablehnung(Spurablehnung art, const fs::path& spur) {
    return AblehnungMitGrund(art, spur, std::nullopt);
}

Ergebnis AblehnungMitGrund(Spurablehnung art, const fs::path& spur,
                           const std::optional<std::string>& grund) {
    switch (art) {
    case Spurablehnung::Gesperrt:
        return SpurGesperrt();
    case Spurablehnung::Fehlt:
        break;
    case Spurablehnung::Format:
        return {Status::NichtUnterstuetzt,
                grund ? *grund : Formatgrund(spur).value_or(FormatMeldung)};
    }
    return Dateifehler(spur);
}

bool IstVerarbeitbar(const Spur& spur) {
    return spur.Verarbeitbar();
}

// Refuses what the operation must not touch: a missing file, or one whose samples it would
// corrupt.
std::optional<Ergebnis> Pruefen(const fs::path& spur, Probentiefen tiefen) {
    if (!DateiVorhanden(spur)) {
        return Dateifehler(spur);
    }
    const auto geoeffnet = SpurOeffnen(spur);
    if (!geoeffnet) {
        return Ablehnung(Spurablehnung::Format, spur);
    }
    if (auto grund = Ablehnungsgrund(*geoeffnet, tiefen)) {
        return AblehnungMitGrund(Spurablehnung::Format, spur, grund);
    }
    return std::nullopt;
}

// A mono track has no second channel to swap or to balance against.
Ergebnis MonoAbgelehnt(const fs::path& spur, const char* wozu) {
    return Abgelehnt("Die Datei " + spur.filename().string() +
                     " ist mono: sie hat keine zwei Kanäle " + wozu + ".");
}

namespace {

// The scaling of the level change and the balance: a value whose scaled magnitude would reach
// 32767 keeps its old value instead of being clipped.
void Skalieren(std::int16_t& wert, double faktor) {
    const double v = wert * faktor;
    if (std::fabs(v) < 32767.0) {
        wert = Runden(v);
    }
}

// The rules of the other sample codings work on values at the format's full scale; the 16-bit
// rules stay as they are, value for value. `Stufen` is 2^(bits - 1), the steps of a half scale
// of an integer format.
double Stufen(const Spur& spur) {
    return std::ldexp(1.0, spur.format.bitsProSample - 1);
}
bool Gleitkomma(const Spur& spur) {
    return spur.Art() == Probenart::Gleitkomma;
}

// The scaling of the level change and the balance at any coding: a value whose scaled
// magnitude would reach the largest step of an integer format keeps its old value; float is
// never held.
void SkalierenWert(double& wert, double faktor, double stufen, bool gleitkomma) {
    const double v = wert * faktor;
    if (gleitkomma || std::fabs(v) * stufen < stufen - 1.0) {
        wert = v;
    }
}

// The level change and the balance at a coding other than 16 bits: every `schritt`-th value,
// counted from the first value of the data, from value `erster` on.
Ergebnis WerteSkalieren(const Spur& geoeffnet, const fs::path& spur, double faktor, int schritt,
                        std::int64_t erster, const Fortschritt& fortschritt) {
    const double stufen = Stufen(geoeffnet);
    const bool gleitkomma = Gleitkomma(geoeffnet);
    auto durchlauf = WerteUmschreiben(
        geoeffnet, spur,
        [=](Werteblock& block) {
            // The first value of the block whose number is `erster` modulo `schritt`.
            const auto anfang = ((erster - block.index) % schritt + schritt) % schritt;
            for (auto i = static_cast<int>(anfang); i < block.anzahl; i += schritt) {
                SkalierenWert(block.werte[i], faktor, stufen, gleitkomma);
            }
        },
        fortschritt);
    return Auswerten(durchlauf, spur, "Die Datei wurde erfolgreich bearbeitet.");
}

// The length of a track in bytes as its samples would fill a 16-bit track: the size limits of
// the fades and the swap hold for the same sound at every bit depth.
std::int64_t Laenge16(const Spur& spur) {
    const int bytes = std::max(spur.format.bitsProSample / 8, 1);
    return spur.DatenLaenge() / bytes * 2 + WavKopf::Groesse;
}

// Deletes the part files t0000001.wav ... of numbers above `behalten` that exist, by listing
// the folder instead of trying every possible name. The track that was split stays, even when
// it bears a part file's name.
std::vector<fs::path> AlteTeile(const fs::path& ordner, int behalten, const fs::path& spur) {
    std::error_code fehler;
    std::vector<fs::path> alte;
    for (fs::directory_iterator it(ordner, fehler), ende; !fehler && it != ende;
         it.increment(fehler)) {
        const std::string name = it->path().filename().string();
        if (name.size() != 12 || name[0] != 't' || !name.ends_with(".wav")) {
            continue;
        }
        int nummer = 0;
        auto [rest, lesefehler] = std::from_chars(name.data() + 1, name.data() + 8, nummer);
        if (lesefehler == std::errc() && rest == name.data() + 8 && nummer > behalten &&
            nummer <= HoechsteTeilnummer && name == Teildateiname({}, nummer).string()) {
            std::error_code gleich;
            if (!fs::equivalent(it->path(), spur, gleich)) {
                alte.push_back(it->path());
            }
        }
    }
    return alte;
}

void AlteTeileEntfernen(const fs::path& ordner, int behalten, const fs::path& spur) {
    std::error_code fehler;
    for (const auto& pfad : AlteTeile(ordner, behalten, spur)) {
        if (!fs::is_directory(fs::symlink_status(pfad, fehler))) {
            EntfernenMitVerlauf(pfad);
        }
    }
}

// Whether a split may go ahead: every part's name can take a file (no folder holds it) and no
// older part it would delete is read-only, as a read-only track is refused. Checked before the
// first byte is written, so that a refusal leaves everything as it was.
std::optional<Ergebnis> TeileVerhindert(const fs::path& spur, const fs::path& ordner, int anzahl) {
    for (int k = 1; k <= anzahl; ++k) {
        const fs::path name = Teildateiname(ordner, k);
        std::error_code fehler;
        const auto art = fs::symlink_status(name, fehler).type();
        if (art != fs::file_type::not_found && art != fs::file_type::regular &&
            art != fs::file_type::symlink) {
            return Dateifehler(name);
        }
    }
    for (const auto& alt : AlteTeile(ordner, anzahl, spur)) {
        struct stat st {};
        if (::lstat(alt.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0) {
            return Ergebnis{Status::Schreibgeschuetzt,
                            SchreibgeschuetztMeldung(alt.filename().string())};
        }
    }
    return std::nullopt;
}

// Progress of one of several walks, counted on the whole.
Fortschritt Teilfortschritt(const Fortschritt& fortschritt, const std::int64_t& bisher,
                            std::int64_t gesamt) {
    if (!fortschritt) {
        return {};
    }
    return [&fortschritt, &bisher, gesamt](std::int64_t erledigt, std::int64_t) {
        return fortschritt(bisher + erledigt, gesamt);
    };
}

// The operations on the opened track, under the lock of their public form.
Ergebnis VolumenMaximieren(const Spur& geoeffnet, const Fortschritt& fortschritt);
std::optional<Ergebnis> BlendenPruefen(const Spur& spur);
Ergebnis Blenden(const Spur& geoeffnet, Blende richtung, const Fortschritt& fortschritt);
Ergebnis Kanaltausch(const Spur& geoeffnet, const fs::path& ordner, const Fortschritt& fortschritt);
Pausenbefund PausenSuchen(const Spur& geoeffnet, const Pausenoptionen& optionen,
                          const Fortschritt& fortschritt);

} // namespace

Ergebnis VolumenMaximieren(const fs::path& spur, const Fortschritt& fortschritt) {
    return MitVerarbeitbarerSpur(
        spur, [&](const Spur& geoeffnet) { return VolumenMaximieren(geoeffnet, fortschritt); },
        Probentiefen::Alle);
}

namespace {

// Maximising at any other coding: the peak in 16-bit units, the same factor and the same
// headroom (32766 of 32768) for integers; float is scaled and never held.
Ergebnis WerteMaximieren(const Spur& geoeffnet, const Fortschritt& fortschritt) {
    const fs::path& spur = geoeffnet.pfad;
    // The peak is measured through the one opened file that is then rewritten.
    const BinaerDatei datei(spur, BinaerDatei::Modus::Lesen);
    if (!datei.Offen()) {
        return Dateifehler(spur);
    }
    if (!DieselbeDatei(geoeffnet, datei)) {
        return Auswerten(Durchlauf::Ersetzt, spur, {});
    }
    double spitze = 0.0;
    auto durchlauf = WerteDurchlaufen(
        datei, geoeffnet,
        [&spitze](Werteblock& block) {
            for (int i = 0; i < block.anzahl; ++i) {
                spitze = std::max(spitze, block.werte[i]);
            }
        },
        fortschritt);
    if (durchlauf != Durchlauf::Fertig) {
        return Auswerten(durchlauf, spur, {});
    }
    const double spitze16 = spitze * 32768.0;
    const double faktor = spitze16 > 0.0 ? std::floor(327660.0 / spitze16) / 10.0 : 0.0;
    if (spitze16 <= 0.0 || spitze16 >= 32767.0 || faktor < 1.0059) {
        return {Status::BereitsMaximal, "Die Datei war bereits maximal ausgesteuert."};
    }
    const bool gleitkomma = Gleitkomma(geoeffnet);
    constexpr double grenze = 32766.0 / 32768.0;
    durchlauf = WerteUmschreiben(
        datei, geoeffnet, spur,
        [faktor, gleitkomma, grenze](Werteblock& block) {
            for (int i = 0; i < block.anzahl; ++i) {
                const double v = block.werte[i] * faktor;
                block.werte[i] = gleitkomma ? v : std::clamp(v, -grenze, grenze);
            }
        },
        fortschritt);
    return Auswerten(durchlauf, spur, "Die Optimierung ist fertig! ");
}

Ergebnis VolumenMaximieren(const Spur& geoeffnet, const Fortschritt& fortschritt) {
    if (!geoeffnet.Verarbeitbar()) {
        return WerteMaximieren(geoeffnet, fortschritt);
    }
    const fs::path& spur = geoeffnet.pfad;
    // The peak is measured through the one opened file that is then rewritten: a version
    // another process renames over the track meanwhile (an undo) never gets this factor.
    const BinaerDatei datei(spur, BinaerDatei::Modus::Lesen);
    if (!datei.Offen()) {
        return Dateifehler(spur);
    }
    if (!DieselbeDatei(geoeffnet, datei)) {
        return Auswerten(Durchlauf::Ersetzt, spur, {});
    }
    // Only positive values count. The peak of overlapping reads equals that of reading every
    // byte once, so the scan does not overlap.
    int spitze = 0;
    const Blockplan suche{64001, 128002, 0, 0};
    auto durchlauf = BloeckeDurchlaufen(
        datei, geoeffnet, suche,
        [&spitze](Block& block) {
            // A local maximum of 16-bit values: the loop becomes vector code.
            const int ende = std::min(block.anzahl, block.ganze);
            const std::int16_t* werte = block.werte;
            std::int16_t groesster = 0;
            for (int i = 0; i < ende; ++i) {
                groesster = std::max(groesster, werte[i]);
            }
            spitze = std::max<int>(spitze, groesster);
        },
        nullptr, fortschritt);
    if (durchlauf != Durchlauf::Fertig) {
        return Auswerten(durchlauf, spur, {});
    }
    if (spitze == 0) {
        spitze = 32767;
    }
    // 32766 / peak cut (not rounded) to one decimal place.
    const double faktor = (327660 / spitze) / 10.0;
    if (spitze == 32767 || faktor < 1.0059) {
        return {Status::BereitsMaximal, "Die Datei war bereits maximal ausgesteuert."};
    }
    const Blockplan plan{64001, 128002, 64000, 0};
    durchlauf = SpurUmschreiben(
        datei, geoeffnet, spur, plan,
        [faktor](Block& block) {
            // Rounding before bounding gives the same values as bounding first (a product
            // within half a unit of 32766 rounds to it either way) and lets the loop become
            // vector code.
            const int ende = std::min(block.anzahl, block.ganze);
            std::int16_t* werte = block.werte;
            for (int i = 0; i < ende; ++i) {
                const double gerundet = Gerundet(werte[i] * faktor);
                werte[i] =
                    static_cast<std::int16_t>(std::min(std::max(gerundet, -32766.0), 32766.0));
            }
        },
        fortschritt);
    return Auswerten(durchlauf, spur, "Die Optimierung ist fertig! ");
}

std::optional<Ergebnis> BlendenPruefen(const Spur& spur) {
    if ((spur.Verarbeitbar() ? spur.datenEnde : Laenge16(spur)) <= 699999) {
        return Ergebnis{Status::ZuKlein,
                        "Die Datei ist kleiner als 700KB und kann daher\nnicht bearbeitet werden."};
    }
    return std::nullopt;
}

} // namespace

std::optional<Ergebnis> BlendenPruefen(const fs::path& spur) {
    if (auto abgelehnt = Pruefen(spur, Probentiefen::Alle)) {
        return abgelehnt;
    }
    const auto geoeffnet = SpurOeffnen(spur);
    if (!geoeffnet) {
        return Ergebnis{Status::NichtUnterstuetzt, FormatMeldung};
    }
    return BlendenPruefen(*geoeffnet);
}

Ergebnis Blenden(const fs::path& spur, Blende richtung, const Fortschritt& fortschritt) {
    return MitVerarbeitbarerSpur(
        spur,
        [&](const Spur& geoeffnet) -> Ergebnis {
            if (auto abgelehnt = BlendenPruefen(geoeffnet)) {
                return *abgelehnt;
            }
            return Blenden(geoeffnet, richtung, fortschritt);
        },
        Probentiefen::Alle);
}

namespace {

// The factor of the fades after each block of 32001 values: in by tenths to 1, out from 90 %
// by tenths to silence once the next block reaches the zone. The repeated addition in double
// precision is part of the result.
double NaechsterBlendfaktor(double faktor, Blende richtung, bool inDerZone) {
    if (richtung == Blende::Ein) {
        faktor += 0.1;
    }
    if (faktor > 1.0) {
        faktor = 1.0;
    }
    if (richtung == Blende::Aus && inDerZone) {
        faktor -= 0.1;
        if (faktor < 0.1) {
            faktor = 0.0;
        }
    }
    return faktor;
}

// The fades at any other coding: the blocks of 32001 values and the zone of the last 640000
// bytes of the 16-bit rule, counted in values.
Ergebnis WerteBlenden(const Spur& geoeffnet, Blende richtung, const Fortschritt& fortschritt) {
    const fs::path& spur = geoeffnet.pfad;
    const std::int64_t werte =
        geoeffnet.DatenLaenge() / std::max(geoeffnet.format.bitsProSample / 8, 1);
    double faktor = richtung == Blende::Ein ? 0.0 : 0.9;
    std::int64_t block = 0;
    auto durchlauf = WerteUmschreiben(
        geoeffnet, spur,
        [&](Werteblock& teil) {
            for (int i = 0; i < teil.anzahl; ++i) {
                const std::int64_t index = teil.index + i;
                while (index >= 32001 * (block + 1)) {
                    faktor =
                        NaechsterBlendfaktor(faktor, richtung, 32001 * block >= werte - 352001);
                    ++block;
                }
                teil.werte[i] *= faktor;
            }
        },
        fortschritt);
    return Auswerten(durchlauf, spur,
                     richtung == Blende::Aus ? "Die Datei wurde weich ausgeblendet."
                                             : "Die Datei wurde weich eingeblendet.");
}

Ergebnis Blenden(const Spur& geoeffnet, Blende richtung, const Fortschritt& fortschritt) {
    if (!geoeffnet.Verarbeitbar()) {
        return WerteBlenden(geoeffnet, richtung, fortschritt);
    }
    const fs::path& spur = geoeffnet.pfad;
    const std::int64_t laenge = geoeffnet.datenEnde;
    const std::int64_t zone = laenge - 640000;
    // The factor moves by repeated addition of 0.1 in double precision; its exact values
    // (0.30000000000000004, 0.7999999999999999, ...) are part of the result.
    double faktor = richtung == Blende::Ein ? 0.0 : 0.9;
    const Blockplan plan{32001, 64002, 0, 0};
    auto durchlauf = SpurUmschreiben(
        geoeffnet, spur, plan,
        [&faktor, richtung, zone](Block& block) {
            const int ende = std::min(block.anzahl, block.ganze);
            for (int i = 0; i < ende; ++i) {
                block.werte[i] = Runden(block.werte[i] * faktor);
            }
            const std::int64_t naechste = block.position + 64002;
            if (richtung == Blende::Ein) {
                faktor += 0.1;
            }
            if (faktor > 1.0) {
                faktor = 1.0;
            }
            if (richtung == Blende::Aus && naechste >= zone) {
                faktor -= 0.1;
                if (faktor < 0.1) {
                    faktor = 0.0;
                }
            }
        },
        fortschritt);
    return Auswerten(durchlauf, spur,
                     richtung == Blende::Aus ? "Die Datei wurde weich ausgeblendet."
                                             : "Die Datei wurde weich eingeblendet.");
}

} // namespace

double ProzentFaktor(int prozent) {
    return (prozent / 10) / 10.0;
}

Ergebnis NiveauAendern(const fs::path& spur, double faktor, const Fortschritt& fortschritt) {
    return MitVerarbeitbarerSpur(
        spur,
        [&](const Spur& geoeffnet) {
            if (!geoeffnet.Verarbeitbar()) {
                return WerteSkalieren(geoeffnet, spur, faktor, 1, 0, fortschritt);
            }
            const Blockplan plan{32001, 64002, 0, 0};
            auto durchlauf = SpurUmschreiben(
                geoeffnet, spur, plan,
                [faktor](Block& block) {
                    const int ende = std::min(block.anzahl, block.ganze);
                    for (int i = 0; i < ende; ++i) {
                        Skalieren(block.werte[i], faktor);
                    }
                },
                fortschritt);
            return Auswerten(durchlauf, spur, "Die Datei wurde erfolgreich bearbeitet.");
        },
        Probentiefen::Alle);
}

Ergebnis BalanceAendern(const fs::path& spur, Kanal kanal, double faktor,
                        const Fortschritt& fortschritt) {
    return MitVerarbeitbarerSpur(
        spur,
        [&](const Spur& geoeffnet) {
            if (geoeffnet.format.kanaele != 2) {
                return MonoAbgelehnt(spur, "für die Balance");
            }
            // Left samples have even numbers counted from the first data value, right ones odd; a
            // block holds an odd number of values, so each block starts with the other channel.
            const std::int64_t paritaet = kanal == Kanal::Links ? 0 : 1;
            if (!geoeffnet.Verarbeitbar()) {
                return WerteSkalieren(geoeffnet, spur, faktor, 2, paritaet, fortschritt);
            }
            const Blockplan plan{64001, 128002, 64000, 0};
            auto durchlauf = SpurUmschreiben(
                geoeffnet, spur, plan,
                [faktor, paritaet](Block& block) {
                    const int ende = std::min(block.anzahl, block.ganze);
                    for (int i = static_cast<int>((block.index + paritaet) % 2); i < ende; i += 2) {
                        Skalieren(block.werte[i], faktor);
                    }
                },
                fortschritt);
            return Auswerten(durchlauf, spur, "Die Datei wurde erfolgreich bearbeitet.");
        },
        Probentiefen::Alle);
}

Ergebnis Kanaltausch(const fs::path& spur, const fs::path& ordner, const Fortschritt& fortschritt) {
    return MitVerarbeitbarerSpur(
        spur, [&](const Spur& geoeffnet) { return Kanaltausch(geoeffnet, ordner, fortschritt); },
        Probentiefen::Alle);
}

namespace {

Ergebnis Kanaltausch(const Spur& geoeffnet, const fs::path& ordner,
                     const Fortschritt& fortschritt) {
    if (geoeffnet.format.kanaele != 2) {
        return MonoAbgelehnt(geoeffnet.pfad, "zum Tauschen");
    }
    if ((geoeffnet.Verarbeitbar() ? geoeffnet.datenEnde : Laenge16(geoeffnet)) <= 175999) {
        return {Status::ZuKlein, "Die Datei ist zu klein für die Bearbeitung!"};
    }
    const std::string fertig = std::string("Die beiden Kanäle der Datei wurden herumgedreht!\n"
                                           "Die Ergebnisdatei hat den Namen: ") +
                               Drehdateiname;
    if (!geoeffnet.Verarbeitbar()) {
        // Blocks of whole frames: every pair is one frame.
        const fs::path ziel = ordner / Drehdateiname;
        auto durchlauf = WerteUmschreiben(
            geoeffnet, ziel,
            [](Werteblock& block) {
                for (int i = 0; i + 1 < block.anzahl; i += 2) {
                    std::swap(block.werte[i], block.werte[i + 1]);
                }
            },
            fortschritt);
        return Auswerten(durchlauf, ziel, fertig);
    }
    // A frame may begin with the last value of one block and end with the first of the next:
    // the look-ahead value gives the partner of the last, the kept original that of the first.
    std::int16_t vorigerLetzter = 0;
    const Blockplan plan{64001, 128002, 0, 1};
    const fs::path ziel = ordner / Drehdateiname;
    auto durchlauf = SpurUmschreiben(
        geoeffnet, ziel, plan,
        [&vorigerLetzter](Block& block) {
            const std::int16_t letzter = block.werte[block.anzahl - 1];
            const int ende = std::min(block.anzahl, block.ganze);
            int i = 0;
            if (block.index % 2 == 1 && ende > 0) {
                block.werte[0] = vorigerLetzter;
                i = 1;
            }
            // An incomplete last frame stays as it is.
            for (; i < ende && i + 1 < block.ganze; i += 2) {
                std::swap(block.werte[i], block.werte[i + 1]);
            }
            vorigerLetzter = letzter;
        },
        fortschritt);
    return Auswerten(durchlauf, ziel, fertig);
}

} // namespace

Ergebnis Zusammenfassen(const fs::path& ordner, const std::vector<std::string>& namen,
                        const Fortschritt& fortschritt,
                        const std::function<void(const std::string&)>& trackBeginnt) {
    std::vector<std::string> tracks;
    for (const auto& name : namen) {
        if (Klein(name) != Sammeldateiname) {
            tracks.push_back(name);
        }
    }
    if (tracks.empty()) {
        return {Status::KeineTracks, "Es sind keine Dateien zum Zusammenfassen vorhanden!"};
    }
    if (tracks.size() == 1) {
        return {Status::NurEinTrack, "Es gibt nur eine einzige WAVE-Datei!"};
    }
    Ordnersperre sperre(ordner);
    if (!sperre.Gehalten()) {
        return SpurGesperrt();
    }
    std::int64_t gesamt = 0;
    std::vector<Spur> spuren;
    for (const auto& name : tracks) {
        const fs::path pfad = ordner / name;
        auto geoeffnet = DateiVorhanden(pfad) ? SpurOeffnen(pfad) : std::nullopt;
        auto grund = geoeffnet ? Ablehnungsgrund(*geoeffnet, Probentiefen::Alle) : std::nullopt;
        // Samples of one coding only: the result has the first track's head.
        if (geoeffnet && !grund && !spuren.empty() &&
            (geoeffnet->Art() != spuren.front().Art() ||
             geoeffnet->format.bitsProSample != spuren.front().format.bitsProSample)) {
            grund = "Die Tracks haben verschiedene Sampleformate (" + Probentext(spuren.front()) +
                    " und " + Probentext(*geoeffnet) + ") und können nicht zusammengefasst werden.";
        }
        if (!geoeffnet || grund) {
            Ergebnis abgelehnt = AblehnungMitGrund(
                DateiVorhanden(pfad) ? Spurablehnung::Format : Spurablehnung::Fehlt, pfad, grund);
            abgelehnt.meldung += "\n" + name;
            return abgelehnt;
        }
        gesamt += std::max<std::int64_t>(geoeffnet->DatenLaenge(), 0);
        spuren.push_back(std::move(*geoeffnet));
    }
    const Spur& erste = spuren.front();
    const std::int64_t nachspann =
        erste.danach.empty() ? 0 : erste.dateiLaenge - erste.danach.front().anfang + 1;
    if (gesamt + erste.datenAnfang + nachspann > GroessteWavLaenge) {
        return {Status::ZuGross, ZuGrossMeldung};
    }
    const fs::path ergebnis = ordner / Sammeldateiname;
    SichereErsetzung ersetzung(ergebnis);
    if (!ersetzung.Bereit()) {
        return ErsetzungGescheitert(ersetzung);
    }
    BinaerDatei ziel(ersetzung);
    // Each track's data bytes exactly, one after the other, behind the first track's chunks
    // before its samples, and then the chunks that followed them.
    std::int64_t geschrieben = 0;
    for (std::size_t nummer = 0; nummer < tracks.size(); ++nummer) {
        if (trackBeginnt) {
            trackBeginnt(tracks[nummer]);
        }
        const Spur& geoeffnet = spuren[nummer];
        const fs::path& pfad = geoeffnet.pfad;
        BinaerDatei spur(pfad, BinaerDatei::Modus::Lesen);
        if (!spur.Offen() || (nummer == 0 && !VorspannKopieren(spur, geoeffnet, ziel))) {
            return Dateifehler(pfad);
        }
        const std::int64_t anzahl = geoeffnet.DatenLaenge();
        if (anzahl <= 0) {
            continue;
        }
        auto durchlauf = BytesKopieren(spur, geoeffnet.datenAnfang + 1, geoeffnet.datenEnde, ziel,
                                       spuren.front().datenAnfang + 1 + geschrieben,
                                       Teilfortschritt(fortschritt, geschrieben, gesamt));
        if (durchlauf != Durchlauf::Fertig) {
            return Auswerten(durchlauf, ergebnis, {});
        }
        geschrieben += anzahl;
    }
    BinaerDatei kopf(erste.pfad, BinaerDatei::Modus::Lesen);
    const bool groessen = NachspannSchreiben(kopf, erste, ziel);
    ziel.Schliessen();
    if (!groessen || !ersetzung.Uebernehmen()) {
        return ErsetzungGescheitert(ersetzung);
    }
    return {Status::Fertig, "Alle Tracks wurden zusammengefasst."};
}

fs::path Teildateiname(const fs::path& ordner, int nummer) {
    char name[32];
    std::snprintf(name, sizeof name, "t%07d.wav", nummer);
    return ordner / name;
}

Pausenbefund PausenSuchen(const fs::path& spur, const Pausenoptionen& optionen,
                          const Fortschritt& fortschritt) {
    std::optional<std::string> grund;
    return MitGepruefterSpur(
        spur,
        [&grund](const Spur& geoeffnet) {
            grund = Ablehnungsgrund(geoeffnet, Probentiefen::Alle);
            return !grund;
        },
        [&](const Spur& geoeffnet) { return PausenSuchen(geoeffnet, optionen, fortschritt); },
        [&grund](Spurablehnung art, const fs::path& pfad) {
            Pausenbefund befund;
            befund.ergebnis = AblehnungMitGrund(art, pfad, grund);
            return befund;
        });
}

namespace {

// What the search found, said as the user hears it.
void PausenBefinden(Pausenbefund& befund, Durchlauf durchlauf, const fs::path& spur) {
    if (durchlauf != Durchlauf::Fertig) {
        befund.schnitte.clear();
        befund.ergebnis = Auswerten(durchlauf, spur, {});
    } else if (befund.schnitte.empty()) {
        befund.ergebnis = {Status::KeinePausen,
                           "Es wurden keine Pausen in der Audiodatei gefunden!"};
    } else {
        befund.ergebnis = {Status::Fertig, PausenFrage(befund.schnitte.size())};
    }
}

// The pause search at any other coding: the 16-bit rule counted in values, value i standing
// where byte 2i stands in a 16-bit track, so that the same sound is cut at the same samples
// at every bit depth; the threshold in 16-bit units at the format's full scale. Block k holds
// the values from 32000 k on, 64001 of them, of which those up to its bound count (the bound
// shrinks near the end as the 16-bit rule has it, in bytes of the 16-bit track); values past
// the samples count as 0.
Pausenbefund WertePausenSuchen(const Spur& geoeffnet, const Pausenoptionen& optionen,
                               const Fortschritt& fortschritt) {
    Pausenbefund befund;
    const fs::path& spur = geoeffnet.pfad;
    BinaerDatei datei(spur, BinaerDatei::Modus::Lesen);
    if (!datei.Offen()) {
        befund.ergebnis = Dateifehler(spur);
        return befund;
    }
    if (!DieselbeDatei(geoeffnet, datei)) {
        befund.ergebnis = Auswerten(Durchlauf::Ersetzt, spur, {});
        return befund;
    }
    befund.geraet = geoeffnet.geraet;
    befund.knoten = geoeffnet.knoten;
    const std::int64_t probe = std::max(geoeffnet.format.bitsProSample / 8, 1);
    const std::int64_t laenge = geoeffnet.DatenLaenge() / probe * 2;
    const std::int64_t letzte = laenge - 1;
    // The first block always; block m after it while laenge >= 64000 m + 46.
    const std::int64_t bloecke = 1 + (laenge >= 46 ? (laenge - 46) / 64000 : 0);
    // The index of the last value block k counts (below 32000 k when none).
    auto bis = [letzte](std::int64_t k) {
        const std::int64_t naechste = 45 + 64000 * k;
        const std::int64_t n = k > 0 && letzte < naechste + 64000 ? letzte - naechste : 64000;
        return 32000 * k + std::min<std::int64_t>(n, 64000);
    };
    std::vector<double> spitzen(static_cast<std::size_t>(bloecke), 0.0);
    auto durchlauf = WerteDurchlaufen(
        datei, geoeffnet,
        [&](Werteblock& block) {
            // Runs of values within one stretch of 32000: each belongs to its own block and
            // the one before; the first of a stretch also closes the block two before.
            for (std::int64_t i = 0; i < block.anzahl;) {
                const std::int64_t j = block.index + i;
                const std::int64_t strecke = j / 32000;
                const std::int64_t ende =
                    std::min<std::int64_t>(block.anzahl, i + 32000 * (strecke + 1) - j);
                for (std::int64_t k = std::max<std::int64_t>(strecke - 2, 0);
                     k <= strecke && k < bloecke; ++k) {
                    const std::int64_t letzter = std::min(block.index + ende - 1, bis(k));
                    double spitze = spitzen[static_cast<std::size_t>(k)];
                    for (std::int64_t a = j; a <= letzter; ++a) {
                        spitze = std::max(spitze, block.werte[a - block.index]);
                    }
                    spitzen[static_cast<std::size_t>(k)] = spitze;
                }
                i = ende;
            }
        },
        fortschritt);
    datei.Schliessen();
    const double schwelle = optionen.schwelle / 32768.0;
    std::int64_t marken = 0;
    std::int64_t leise = 0;
    for (std::int64_t k = 0; durchlauf == Durchlauf::Fertig && k < bloecke; ++k) {
        if (spitzen[static_cast<std::size_t>(k)] < schwelle) {
            ++marken;
            leise = marken;
        } else {
            leise /= 3;
            if (leise >= optionen.laenge) {
                befund.schnitte.push_back(geoeffnet.datenAnfang + 1 + 32000 * k * probe);
                marken = 0;
                leise = 0;
            }
        }
    }
    PausenBefinden(befund, durchlauf, spur);
    return befund;
}

Pausenbefund PausenSuchen(const Spur& geoeffnet, const Pausenoptionen& optionen,
                          const Fortschritt& fortschritt) {
    if (!geoeffnet.Verarbeitbar()) {
        return WertePausenSuchen(geoeffnet, optionen, fortschritt);
    }
    Pausenbefund befund;
    const fs::path& spur = geoeffnet.pfad;
    BinaerDatei datei(spur, BinaerDatei::Modus::Lesen);
    if (datei.Offen() && !DieselbeDatei(geoeffnet, datei)) {
        befund.ergebnis = Auswerten(Durchlauf::Ersetzt, spur, {});
        return befund;
    }
    befund.geraet = geoeffnet.geraet;
    befund.knoten = geoeffnet.knoten;
    // The rule's own bound: the samples' length less one, compared below with block positions
    // as they stand in a track whose samples begin at byte 44. Its numbers are part of the
    // result, so chunks before the samples shift the positions back to that layout.
    const std::int64_t letzte = geoeffnet.DatenLaenge() - 1;
    const std::int64_t versatz = geoeffnet.datenAnfang - WavKopf::Groesse;
    // Blocks of 128002 bytes read every 64000 bytes. Near the end only the values 0 to n of a
    // block count, n shrinking with the bytes left.
    std::int64_t n = 64000;
    std::int64_t marken = 0;
    std::int64_t leise = 0;
    const Blockplan plan{64001, 64000, 45, 0};
    auto durchlauf = BloeckeDurchlaufen(
        datei, geoeffnet, plan,
        [&](Block& block) {
            int spitze = 0;
            const std::int64_t bis = std::min<std::int64_t>(n, block.anzahl - 1);
            for (std::int64_t i = 0; i <= bis; ++i) {
                spitze = std::max<int>(spitze, block.werte[i]);
            }
            const std::int64_t naechste = block.position - versatz + 64000;
            if (letzte < naechste + 64000) {
                n = letzte - naechste;
            }
            if (spitze < optionen.schwelle) {
                // Quiet blocks add up until a cut, also across short loud interruptions.
                ++marken;
                leise = marken;
            } else {
                leise /= 3;
                if (leise >= optionen.laenge) {
                    befund.schnitte.push_back(block.position);
                    marken = 0;
                    leise = 0;
                }
            }
        },
        nullptr, fortschritt);
    PausenBefinden(befund, durchlauf, spur);
    return befund;
}

} // namespace

std::string PausenFrage(std::size_t schnitte) {
    std::string frage =
        schnitte == 1
            ? std::string("Es wurde eine Pause gefunden!\n"
                          "Soll Die Datei nun in zwei einzelne Wavedateien geteilt werden?")
            : "Insgesamt wurden " + std::to_string(schnitte) + " Pausen gefunden!\n" +
                  "Soll Die Datei nun in " + std::to_string(schnitte + 1) +
                  " einzelne Wavedateien geteilt werden?";
    return frage + "\nAchtung: Alle bisherigen Teildateien werden gelöscht!\n" +
           "Wollen Sie die Datei jetzt teilen?";
}

Ergebnis PausenschnittSchreiben(const fs::path& spur, const fs::path& ordner,
                                const Pausenbefund& befund, const Fortschritt& fortschritt) {
    // The folder first: its exclusive lock covers the track's shared one.
    Ordnersperre ordnersperre(ordner);
    if (!ordnersperre.Gehalten()) {
        return SpurGesperrt();
    }
    return MitVerarbeitbarerSpur(
        spur,
        [&](const Spur& geoeffnet) {
            // The cuts were found in the file searched; another one now under the track's
            // name has its pauses elsewhere.
            if (befund.knoten != 0 &&
                (geoeffnet.geraet != befund.geraet || geoeffnet.knoten != befund.knoten)) {
                return Auswerten(Durchlauf::Ersetzt, spur, {});
            }
            return TeileSchreiben(geoeffnet, ordner, befund.schnitte, fortschritt);
        },
        Probentiefen::Alle);
}

Ergebnis TeileSchreiben(const Spur& geoeffnet, const fs::path& ordner,
                        const std::vector<std::int64_t>& schnitte, const Fortschritt& fortschritt) {
    const fs::path& spur = geoeffnet.pfad;
    BinaerDatei datei(spur, BinaerDatei::Modus::Lesen);
    if (datei.Offen() && !DieselbeDatei(geoeffnet, datei)) {
        return Auswerten(Durchlauf::Ersetzt, spur, {});
    }
    const std::int64_t laenge = geoeffnet.datenEnde;
    const std::int64_t erstes = geoeffnet.datenAnfang + 1;
    std::vector<std::int64_t> anfaenge{erstes};
    anfaenge.insert(anfaenge.end(), schnitte.begin(), schnitte.end());
    auto teilende = [&](std::size_t k) {
        return k + 1 < anfaenge.size() ? anfaenge[k + 1] - 1 : laenge;
    };
    for (std::size_t k = 0; k < anfaenge.size(); ++k) {
        if (teilende(k) - anfaenge[k] + 1 + geoeffnet.datenAnfang > GroessteWavLaenge) {
            return {Status::ZuGross, ZuGrossMeldung};
        }
    }
    if (auto verhindert = TeileVerhindert(spur, ordner, static_cast<int>(anfaenge.size()))) {
        return *verhindert;
    }
    // Every part is written beside its final name first, so that a failure leaves the earlier
    // parts, and the track itself if it is one of them, as they were.
    std::vector<std::unique_ptr<SichereErsetzung>> teile;
    std::int64_t bisher = 0;
    for (std::size_t k = 0; k < anfaenge.size(); ++k) {
        const std::int64_t ende = teilende(k);
        const fs::path name = Teildateiname(ordner, static_cast<int>(k + 1));
        teile.push_back(std::make_unique<SichereErsetzung>(name));
        if (!teile.back()->Bereit()) {
            return ErsetzungGescheitert(*teile.back());
        }
        BinaerDatei teil(*teile.back());
        if (!teil.Offen() || !VorspannKopieren(datei, geoeffnet, teil)) {
            return Dateifehler(name);
        }
        auto durchlauf =
            BytesKopieren(datei, anfaenge[k], ende, teil, erstes,
                          Teilfortschritt(fortschritt, bisher, geoeffnet.DatenLaenge()));
        if (durchlauf != Durchlauf::Fertig) {
            return Auswerten(durchlauf, name, {});
        }
        // Every part keeps the chunks around the track's samples.
        const bool groessen = NachspannSchreiben(datei, geoeffnet, teil);
        teil.Schliessen();
        if (!groessen) {
            return Dateifehler(name);
        }
        bisher += ende - anfaenge[k] + 1;
    }
    // Asked again before the parts go into place: a version renamed in meanwhile is not cut.
    const bool dieselbe = DieselbeDatei(geoeffnet, datei);
    datei.Schliessen();
    if (!dieselbe) {
        return Auswerten(Durchlauf::Ersetzt, spur, {});
    }
    // Then all of them flushed to the disk, still under hidden names: the write-back started
    // while the later parts were written has done most of it, and the file system commits
    // the parts together instead of once for each.
    for (std::size_t k = 0; k < teile.size(); ++k) {
        if (!teile[k]->Bereitstellen()) {
            return Dateifehler(Teildateiname(ordner, static_cast<int>(k + 1)));
        }
    }
    // The old higher parts go with the step: kept now, so that a kill before their removal
    // takes the whole split back.
    for (const auto& alt : AlteTeile(ordner, static_cast<int>(teile.size()), spur)) {
        if (!EntfernenVormerken(alt)) {
            return {Status::OhneVerlauf, OhneVerlaufMeldung(alt.filename().string())};
        }
    }
    // Then all of them into place in one quick pass, the old higher parts away, and the
    // folder to disk once.
    for (std::size_t k = 0; k < teile.size(); ++k) {
        if (!teile[k]->Einsetzen(Ordnerabgleich::Spaeter)) {
            const std::string name = Teildateiname({}, static_cast<int>(k + 1)).string();
            if (k == 0) {
                return Dateifehler(name);
            }
            // The parts before it are in place already: said as it is.
            OrdnerAbgleichen(ordner);
            return {Status::Dateifehler, "Die Datei " + name +
                                             " konnte nicht geschrieben werden.\n" +
                                             Teildateiname({}, 1).string() + " bis " +
                                             Teildateiname({}, static_cast<int>(k)).string() +
                                             " sind schon ersetzt, die übrigen Teile noch nicht."};
        }
    }
    AlteTeileEntfernen(ordner, static_cast<int>(teile.size()), spur);
    OrdnerAbgleichen(ordner);
    return {Status::Fertig, "Die Wave-Datei wurde in " + std::to_string(teile.size()) +
                                " einzelne Dateien zerlegt!"};
}

std::string OptimierungsBericht(std::size_t anzahl, std::int64_t sekunden,
                                const Datenmenge& menge) {
    std::string zeit = std::to_string(sekunden);
    if (sekunden > 60) {
        const std::int64_t minuten = sekunden / 60;
        zeit = std::to_string(minuten) + "Min " + std::to_string(sekunden - minuten * 60);
    }
    return "Alle " + std::to_string(anzahl) + " Dateien wurden bearbeitet.\n" +
           "und auf Vollaussteuerung gebracht.\n" + "Zeit: " + zeit +
           "Sek - Datenmenge: " + menge.zahl + menge.einheit;
}

} // namespace sonabel
