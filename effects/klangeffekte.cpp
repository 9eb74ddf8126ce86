#include "effects/klangeffekte.h"

#include "core/dateien.h"
#include "core/text.h"
#include "core/zahl.h"
#include "processing/blockmaschine.h"
#include "wav/samplekodierung.h"
#include "wav/wav.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <vector>

namespace sonabel {

namespace fs = std::filesystem;

namespace {

// The rules are written once for the 16-bit values of the track's own bytes and once for
// values at a track's full scale (-1 to 1) at every other coding. Their limits are 16-bit
// numbers: `Einheiten` takes a value to them, `AusEinheiten` a number of them back.
inline double Einheiten(std::int16_t wert) {
    return wert;
}
inline double Einheiten(double wert) {
    return wert * 32768.0;
}
template <typename T> T AusEinheiten(double einheiten) {
    if constexpr (std::is_same_v<T, double>) {
        return einheiten / 32768.0;
    } else {
        return static_cast<T>(einheiten);
    }
}
// Half a value: a 16-bit value rounds to its nearest step here; other values round when they
// are coded.
inline std::int16_t Halb(std::int16_t wert) {
    return Runden(wert * 0.5);
}
inline double Halb(double wert) {
    return wert * 0.5;
}

// Indices 0 to 3: every even value of A, halved, replaces the value of B at the same index.
// The blocks hold an odd number of values, so the replaced values lie on the other parity of
// the file than the ones they come from.
template <typename T> void HalbesEcho(T* werte, int m, double) {
    T* b = werte + m + 1;
    for (int i = 0; i <= m; i += 2) {
        b[i] = Halb(werte[i]);
    }
}

// Index 4: each even value takes the value k places further on; k starts at -1 and grows by 2
// per even value up to 3999. So the even values up to 4000 become the value at 1, and every
// later even value the one 3999 places back.
template <typename T> void GleitendeKopie(T* werte, int m, double) {
    int k = -1;
    for (int i = 0; i <= m; i += 2) {
        werte[i] = werte[i - k];
        k += 2;
        if (k > 4000) {
            k = 3999;
        }
    }
}

template <typename T> void UngeradeStill(T* werte, int m, double) {
    for (int i = 1; i <= m; i += 2) {
        werte[i] = 0;
    }
}

template <typename T> void GeradeStill(T* werte, int m, double) {
    for (int i = 0; i <= m; i += 2) {
        werte[i] = 0;
    }
}

template <typename T> void UngeradeWieVorige(T* werte, int m, double) {
    for (int i = 1; i <= m; i += 2) {
        werte[i] = werte[i - 1];
    }
}

template <typename T> void GeradeWieVorige(T* werte, int m, double) {
    for (int i = 2; i <= m; i += 2) {
        werte[i] = werte[i - 1];
    }
}

// A value whose product with the factor exceeds 32760 in magnitude becomes +32766, whatever
// its sign; the product itself is never written.
template <typename T> void Uebersteuerung(T* werte, int m, double faktor) {
    const T voll = AusEinheiten<T>(32766.0);
    for (int i = 0; i <= m; ++i) {
        if (std::fabs(Einheiten(werte[i]) * faktor) > 32760.0) {
            werte[i] = voll;
        }
    }
}

// Every value above the factor is silenced.
template <typename T> void Schwelle(T* werte, int m, double faktor) {
    for (int i = 0; i <= m; ++i) {
        if (Einheiten(werte[i]) > faktor) {
            werte[i] = 0;
        }
    }
}

// The first 1000 frames of each pair are silenced: even values in A, odd ones in B.
template <typename T> void Flattern(T* werte, int m, double) {
    T* b = werte + m + 1;
    for (int i = 0; i < 2000 && i <= m; i += 2) {
        werte[i] = 0;
        b[i + 1] = 0;
    }
}

// Loud values are silenced first; then each even value but the first becomes -1 where it equals
// the value before it, else 0.
template <typename T> void SchwelleUndGleichheit(T* werte, int m, double) {
    const T minusEins = AusEinheiten<T>(-1.0);
    for (int i = 0; i <= m; ++i) {
        if (std::fabs(Einheiten(werte[i])) > 15000.0) {
            werte[i] = 0;
        }
        if (i > 0 && i % 2 == 0) {
            werte[i] = werte[i] == werte[i - 1] ? minusEins : T{0};
        }
    }
}

Ergebnis Vorhoeren(const Spur& geoeffnet, const fs::path& ordner, const Klangeffekt& effekt,
                   double faktor, const Fortschritt& fortschritt);
Ergebnis Echo(const Spur& geoeffnet, const fs::path& ordner, std::int64_t millisekunden,
              const Fortschritt& fortschritt);

} // namespace

const std::array<Klangeffekt, AnzahlKlangeffekte>& Klangeffekte() {
    static const std::array<Klangeffekt, AnzahlKlangeffekte> tabelle = {{
        {"Echoähnlicher Klangeffekt 1", 2, 4001, HalbesEcho<std::int16_t>, false,
         HalbesEcho<double>},
        {"Echoähnlicher Klangeffekt 2", 2, 8001, HalbesEcho<std::int16_t>, false,
         HalbesEcho<double>},
        {"Echoähnlicher Klangeffekt 3", 2, 16001, HalbesEcho<std::int16_t>, false,
         HalbesEcho<double>},
        {"Echoähnlicher Klangeffekt 4", 2, 32001, HalbesEcho<std::int16_t>, false,
         HalbesEcho<double>},
        {"Echoähnlicher Klangeffekt 5", 1, 64001, GleitendeKopie<std::int16_t>, false,
         GleitendeKopie<double>},
        {"Echtes Echo in Millisekunden erzeugen", 0, 0, nullptr, false, nullptr},
        {"Nur den linken Kanal abspielen", 1, 64001, UngeradeStill<std::int16_t>, false,
         UngeradeStill<double>},
        {"Nur den rechten Kanal abspielen", 1, 64001, GeradeStill<std::int16_t>, false,
         GeradeStill<double>},
        {"Linken Kanal über beide Lausprecher wiedergeben", 1, 64001,
         UngeradeWieVorige<std::int16_t>, false, UngeradeWieVorige<double>},
        {"Rechten Kanal über beide Lausprecher wiedergeben", 1, 64001,
         GeradeWieVorige<std::int16_t>, false, GeradeWieVorige<double>},
        {"Verzerren durch Übersteuerung", 1, 64001, Uebersteuerung<std::int16_t>, true,
         Uebersteuerung<double>},
        {"Verzerren Bitmanipulation - 1=Max 32766=keine Verzerrung", 1, 64001,
         Schwelle<std::int16_t>, true, Schwelle<double>},
        {"Flattergeräusch", 2, 4001, Flattern<std::int16_t>, false, Flattern<double>},
        {"nicht belegt", 1, 64001, SchwelleUndGleichheit<std::int16_t>, false,
         SchwelleUndGleichheit<double>},
    }};
    return tabelle;
}

double Verzerrungsfaktor(std::string_view antwort) {
    const double faktor = Zahlwert(antwort);
    return faktor == 0.0 ? 1.0 : faktor;
}

std::int64_t Echolaenge(std::string_view antwort) {
    constexpr double grenze = 9007199254740992.0; // 2^53
    return static_cast<std::int64_t>(
        std::clamp(std::nearbyint(Zahlwert(antwort)), -grenze, grenze));
}

Ergebnis EffektVorhoeren(const fs::path& spur, const fs::path& ordner, int eintrag, double faktor,
                         const Fortschritt& fortschritt) {
    if (eintrag < 0 || eintrag >= AnzahlKlangeffekte || !Klangeffekte()[eintrag].regel) {
        return {Status::Abgelehnt, "Diesen Klangeffekt gibt es nicht."};
    }
    if (!std::isfinite(faktor)) {
        return {Status::Abgelehnt, "Der Verzerrungsfaktor muss eine Zahl sein."};
    }
    return MitVerarbeitbarerSpur(
        spur,
        [&](const Spur& geoeffnet) {
            return Vorhoeren(geoeffnet, ordner, Klangeffekte()[eintrag], faktor, fortschritt);
        },
        Probentiefen::Alle);
}

namespace {

// The preview at a coding other than 16 bits: the passes of the 16-bit walk counted in values.
// A pass of n values starts on the last value of the one before; passes go on while at least
// half a block of values is left (the 16-bit walk's limit of m bytes), and the values after the
// last pass are the track's own, but for the first of them, which keeps what the last pass made
// of it when no more than five are left.
Durchlauf WerteVorhoeren(const BinaerDatei& quelle, const Spur& geoeffnet, BinaerDatei& vorschau,
                         const Klangeffekt& effekt, double faktor, const Fortschritt& fortschritt) {
    Werteleser leser(quelle, geoeffnet);
    Werteschreiber schreiber(vorschau, geoeffnet);
    if (!leser.Bereit()) {
        return Durchlauf::Lesefehler;
    }
    const int m = effekt.werte - 1;
    const int werteProDurchgang = effekt.bloecke * effekt.werte;
    const std::int64_t schritt = werteProDurchgang - 1;
    const std::int64_t gesamt = leser.Anzahl();
    std::vector<double> werte(static_cast<std::size_t>(werteProDurchgang));
    std::int64_t naechster = 0;
    do {
        if (!leser.Lesen(naechster, werte)) {
            return Durchlauf::Lesefehler;
        }
        effekt.werteregel(werte.data(), m, faktor);
        const std::int64_t schreiben = std::clamp<std::int64_t>(gesamt - naechster, 0, schritt);
        if (!schreiber.Schreiben(std::span(werte).first(static_cast<std::size_t>(schreiben)))) {
            return Durchlauf::Schreibfehler;
        }
        naechster += schritt;
        if (!FortschrittMelden(fortschritt, std::min(naechster, gesamt), gesamt)) {
            return Durchlauf::Abgebrochen;
        }
    } while (2 * (gesamt - naechster) >= m + 1);
    if (naechster < gesamt) {
        std::int64_t ab = naechster;
        if (gesamt - naechster <= 5) {
            if (!schreiber.Schreiben(std::span(werte).last(1))) {
                return Durchlauf::Schreibfehler;
            }
            ++ab;
        }
        const auto rest = WerteKopieren(leser, ab, gesamt - ab, schreiber, {});
        if (rest != Durchlauf::Fertig) {
            return rest;
        }
    }
    // The bytes of a cut-off last sample stay as they are.
    const auto kodierung = Samplekodierung::Von(geoeffnet.format);
    const std::int64_t ganze = gesamt * kodierung->bytes;
    std::vector<std::byte> rest(static_cast<std::size_t>(geoeffnet.DatenLaenge() - ganze));
    const auto restLaenge = static_cast<std::int64_t>(rest.size());
    if (quelle.Lesen(geoeffnet.datenAnfang + 1 + ganze, rest.data(), restLaenge) < restLaenge) {
        return Durchlauf::Lesefehler;
    }
    return schreiber.Rohschreiben(rest) ? Durchlauf::Fertig : Durchlauf::Schreibfehler;
}

Ergebnis Vorhoeren(const Spur& geoeffnet, const fs::path& ordner, const Klangeffekt& effekt,
                   double faktor, const Fortschritt& fortschritt) {
    const fs::path& spur = geoeffnet.pfad;
    if (faktor == 0.0) {
        faktor = 1.0;
    }
    const int m = effekt.werte - 1;
    const int werteProDurchgang = effekt.bloecke * effekt.werte;
    // Each pass starts on the last value of the one before and writes it again.
    const Blockplan plan{werteProDurchgang, 2 * static_cast<std::int64_t>(werteProDurchgang) - 2, m,
                         0};

    BinaerDatei quelle(spur, BinaerDatei::Modus::Lesen);
    if (!quelle.Offen()) {
        return Dateifehler(spur);
    }
    // Position of the last sample byte: chunks after the samples are no part of the sound.
    const std::int64_t laenge = geoeffnet.datenEnde;
    if (!PasstInWav(geoeffnet, geoeffnet.DatenLaenge())) {
        return {Status::ZuGross, ZuGrossMeldung};
    }
    const fs::path ziel = ordner / Vorhoerdateiname;
    SichereErsetzung ersetzung(ziel);
    if (!ersetzung.Bereit()) {
        return ErsetzungGescheitert(ersetzung);
    }
    BinaerDatei vorschau(ersetzung);
    if (!VorspannKopieren(quelle, geoeffnet, vorschau)) {
        return Dateifehler(ziel);
    }
    if (!geoeffnet.Verarbeitbar()) {
        const auto durchlauf =
            WerteVorhoeren(quelle, geoeffnet, vorschau, effekt, faktor, fortschritt);
        if (durchlauf != Durchlauf::Fertig) {
            return Auswerten(durchlauf, ziel, {});
        }
    } else {
        std::int16_t letzterWert = 0;
        std::int64_t naechstePosition = geoeffnet.datenAnfang + 1;
        auto durchlauf = BloeckeDurchlaufen(
            quelle, geoeffnet, plan,
            [&](Block& block) {
                effekt.regel(block.werte, m, faktor);
                letzterWert = block.werte[block.anzahl - 1];
                naechstePosition = block.position + plan.schritt;
            },
            &vorschau, fortschritt);
        if (durchlauf != Durchlauf::Fertig) {
            return Auswerten(durchlauf, ziel, {});
        }
        // The engine copies everything after the last pass unchanged, from the last value that
        // pass wrote on. When no more than 11 bytes are left, that last value keeps what the
        // pass made of it, and only the bytes after it are the track's own.
        const std::int64_t rest = laenge - naechstePosition + 1;
        if (rest > 0 && rest <= 11) {
            char bytes[2] = {static_cast<char>(letzterWert & 0xff),
                             static_cast<char>((letzterWert >> 8) & 0xff)};
            if (!vorschau.Schreiben(naechstePosition, bytes, std::min<std::int64_t>(rest, 2))) {
                return Dateifehler(ziel);
            }
        }
    }
    const bool groessen = NachspannSchreiben(quelle, geoeffnet, vorschau);
    vorschau.Schliessen();
    quelle.Schliessen();
    if (!groessen || !ersetzung.Uebernehmen()) {
        return ErsetzungGescheitert(ersetzung);
    }
    return {Status::Fertig, {}};
}

} // namespace

Ergebnis EchoErzeugen(const fs::path& spur, const fs::path& ordner, std::int64_t millisekunden,
                      const Fortschritt& fortschritt) {
    return MitVerarbeitbarerSpur(
        spur,
        [&](const Spur& geoeffnet) { return Echo(geoeffnet, ordner, millisekunden, fortschritt); },
        Probentiefen::Alle);
}

namespace {

// The echo at a coding other than 16 bits: the same walk in values.
Durchlauf WerteEcho(const BinaerDatei& quelle, const BinaerDatei& kopie, const Spur& geoeffnet,
                    std::int64_t kopfBytes, BinaerDatei& vorschau, const Fortschritt& fortschritt) {
    Werteleser spur(quelle, geoeffnet);
    Werteleser echo(kopie, geoeffnet);
    Werteschreiber schreiber(vorschau, geoeffnet);
    const auto kodierung = Samplekodierung::Von(geoeffnet.format);
    if (!kodierung) {
        return Durchlauf::Lesefehler;
    }
    const std::int64_t kopf = kopfBytes / kodierung->bytes;
    auto durchlauf = WerteKopieren(spur, 0, kopf, schreiber, fortschritt);
    if (durchlauf != Durchlauf::Fertig) {
        return durchlauf;
    }
    const double stufen = std::ldexp(1.0, geoeffnet.format.bitsProSample - 1);
    const bool gleitkomma = kodierung->art == Probenart::Gleitkomma;
    durchlauf = WertepaareDurchlaufen(
        spur, kopf, echo, 0, Paarplan{32001, 16000},
        [stufen, gleitkomma](Wertepaarblock& block) {
            for (int i = 0; i < block.anzahl; ++i) {
                block.erste[i] = SummeOderAlt(block.erste[i] + block.zweite[i], block.erste[i],
                                              stufen, gleitkomma);
            }
        },
        schreiber, fortschritt);
    if (durchlauf != Durchlauf::Fertig) {
        return durchlauf;
    }
    return schreiber.Leeren() ? Durchlauf::Fertig : Durchlauf::Schreibfehler;
}

Ergebnis Echo(const Spur& geoeffnet, const fs::path& ordner, std::int64_t millisekunden,
              const Fortschritt& fortschritt) {
    const fs::path& spur = geoeffnet.pfad;
    // The delay in bytes is a 32-bit number; a longer echo is refused before anything is
    // computed from it. A negative delay has no head, as one of 0.
    const auto verzoegerung = VerzoegerungInBytes(millisekunden, geoeffnet);
    if (!verzoegerung) {
        return {Status::Abgelehnt, "Das Echo darf höchstens " +
                                       std::to_string(LaengsteVerzoegerungMs(geoeffnet)) +
                                       " Millisekunden lang sein!"};
    }
    // The head: the track alone for the delay (silence past its end when the delay is longer).
    const std::int64_t kopfBytes = *verzoegerung;
    if (!PasstInWav(geoeffnet, kopfBytes + geoeffnet.DatenLaenge())) {
        return {Status::ZuGross, ZuGrossMeldung};
    }

    // The delayed copy is the track itself, read a second time.
    BinaerDatei quelle(spur, BinaerDatei::Modus::Lesen);
    BinaerDatei kopie(spur, BinaerDatei::Modus::Lesen);
    if (!quelle.Offen() || !kopie.Offen()) {
        return Dateifehler(spur);
    }
    const fs::path ziel = ordner / Vorhoerdateiname;
    SichereErsetzung ersetzung(ziel);
    if (!ersetzung.Bereit()) {
        return ErsetzungGescheitert(ersetzung);
    }
    BinaerDatei vorschau(ersetzung);
    if (!VorspannKopieren(kopie, geoeffnet, vorschau)) {
        return Dateifehler(ziel);
    }
    Durchlauf durchlauf = Durchlauf::Fertig;
    if (!geoeffnet.Verarbeitbar()) {
        durchlauf = WerteEcho(quelle, kopie, geoeffnet, kopfBytes, vorschau, fortschritt);
    } else if (kopfBytes > 0) {
        durchlauf = AnfangKopieren(quelle, geoeffnet, kopfBytes, vorschau, geoeffnet, fortschritt);
    }
    if (durchlauf == Durchlauf::Fertig && geoeffnet.Verarbeitbar()) {
        durchlauf = PaareDurchlaufen(
            quelle, geoeffnet, kopfBytes, kopie, geoeffnet, 0, Paarplan{32001, 32000},
            [](Paarblock& block) {
                Summieren16(block.erste, block.zweite, block.anzahl, Senken::Keine, 1.0);
            },
            vorschau, kopfBytes, fortschritt);
    }
    if (durchlauf != Durchlauf::Fertig) {
        return Auswerten(durchlauf, ziel, {});
    }
    const bool groessen = NachspannSchreiben(kopie, geoeffnet, vorschau);
    vorschau.Schliessen();
    if (!groessen || !ersetzung.Uebernehmen()) {
        return ErsetzungGescheitert(ersetzung);
    }
    return {Status::Fertig, {}};
}

} // namespace

} // namespace sonabel
