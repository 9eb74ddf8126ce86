#include "effects/klangeffekte.h"

#include "core/dateien.h"
#include "core/text.h"
#include "core/zahl.h"
#include "processing/blockmaschine.h"
#include "wav/wav.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace sonabel {

namespace fs = std::filesystem;

namespace {

// Indices 0 to 3: every even value of A, halved, replaces the value of B at the same index.
// The blocks hold an odd number of values, so the replaced values lie on the other parity of
// the file than the ones they come from.
void HalbesEcho(std::int16_t* werte, int m, double) {
    std::int16_t* b = werte + m + 1;
    for (int i = 0; i <= m; i += 2) {
        b[i] = Runden(werte[i] * 0.5);
    }
}

// Index 4: each even value takes the value k places further on; k starts at -1 and grows by 2
// per even value up to 3999. So the even values up to 4000 become the value at 1, and every
// later even value the one 3999 places back.
void GleitendeKopie(std::int16_t* werte, int m, double) {
    int k = -1;
    for (int i = 0; i <= m; i += 2) {
        werte[i] = werte[i - k];
        k += 2;
        if (k > 4000) {
            k = 3999;
        }
    }
}

void UngeradeStill(std::int16_t* werte, int m, double) {
    for (int i = 1; i <= m; i += 2) {
        werte[i] = 0;
    }
}

void GeradeStill(std::int16_t* werte, int m, double) {
    for (int i = 0; i <= m; i += 2) {
        werte[i] = 0;
    }
}

void UngeradeWieVorige(std::int16_t* werte, int m, double) {
    for (int i = 1; i <= m; i += 2) {
        werte[i] = werte[i - 1];
    }
}

void GeradeWieVorige(std::int16_t* werte, int m, double) {
    for (int i = 2; i <= m; i += 2) {
        werte[i] = werte[i - 1];
    }
}

// A value whose product with the factor exceeds 32760 in magnitude becomes +32766, whatever
// its sign; the product itself is never written.
void Uebersteuerung(std::int16_t* werte, int m, double faktor) {
    for (int i = 0; i <= m; ++i) {
        if (std::fabs(werte[i] * faktor) > 32760.0) {
            werte[i] = 32766;
        }
    }
}

// Every value above the factor is silenced.
void Schwelle(std::int16_t* werte, int m, double faktor) {
    for (int i = 0; i <= m; ++i) {
        if (werte[i] > faktor) {
            werte[i] = 0;
        }
    }
}

// The first 1000 frames of each pair are silenced: even values in A, odd ones in B.
void Flattern(std::int16_t* werte, int m, double) {
    std::int16_t* b = werte + m + 1;
    for (int i = 0; i < 2000 && i <= m; i += 2) {
        werte[i] = 0;
        b[i + 1] = 0;
    }
}

// Loud values are silenced first; then each even value but the first becomes -1 where it equals
// the value before it, else 0.
void SchwelleUndGleichheit(std::int16_t* werte, int m, double) {
    for (int i = 0; i <= m; ++i) {
        if (std::abs(static_cast<int>(werte[i])) > 15000) {
            werte[i] = 0;
        }
        if (i > 0 && i % 2 == 0) {
            werte[i] = werte[i] == werte[i - 1] ? -1 : 0;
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
        {"Echoähnlicher Klangeffekt 1", 2, 4001, HalbesEcho, false},
        {"Echoähnlicher Klangeffekt 2", 2, 8001, HalbesEcho, false},
        {"Echoähnlicher Klangeffekt 3", 2, 16001, HalbesEcho, false},
        {"Echoähnlicher Klangeffekt 4", 2, 32001, HalbesEcho, false},
        {"Echoähnlicher Klangeffekt 5", 1, 64001, GleitendeKopie, false},
        {"Echtes Echo in Millisekunden erzeugen", 0, 0, nullptr, false},
        {"Nur den linken Kanal abspielen", 1, 64001, UngeradeStill, false},
        {"Nur den rechten Kanal abspielen", 1, 64001, GeradeStill, false},
        {"Linken Kanal über beide Lausprecher wiedergeben", 1, 64001, UngeradeWieVorige, false},
        {"Rechten Kanal über beide Lausprecher wiedergeben", 1, 64001, GeradeWieVorige, false},
        {"Verzerren durch Übersteuerung", 1, 64001, Uebersteuerung, true},
        {"Verzerren Bitmanipulation - 1=Max 32766=keine Verzerrung", 1, 64001, Schwelle, true},
        {"Flattergeräusch", 2, 4001, Flattern, false},
        {"nicht belegt", 1, 64001, SchwelleUndGleichheit, false},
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
    return MitVerarbeitbarerSpur(spur, [&](const Spur& geoeffnet) {
        return Vorhoeren(geoeffnet, ordner, Klangeffekte()[eintrag], faktor, fortschritt);
    });
}

namespace {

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
    // The engine copies everything after the last pass unchanged, from the last value that pass
    // wrote on. When no more than 11 bytes are left, that last value keeps what the pass made
    // of it, and only the bytes after it are the track's own.
    const std::int64_t rest = laenge - naechstePosition + 1;
    if (rest > 0 && rest <= 11) {
        char bytes[2] = {static_cast<char>(letzterWert & 0xff),
                         static_cast<char>((letzterWert >> 8) & 0xff)};
        if (!vorschau.Schreiben(naechstePosition, bytes, std::min<std::int64_t>(rest, 2))) {
            return Dateifehler(ziel);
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
    return MitVerarbeitbarerSpur(spur, [&](const Spur& geoeffnet) {
        return Echo(geoeffnet, ordner, millisekunden, fortschritt);
    });
}

namespace {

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
    if (kopfBytes > 0) {
        durchlauf = AnfangKopieren(quelle, geoeffnet, kopfBytes, vorschau, geoeffnet, fortschritt);
    }
    if (durchlauf == Durchlauf::Fertig) {
        durchlauf = PaareDurchlaufen(
            quelle, geoeffnet, kopfBytes, kopie, geoeffnet, 0, Paarplan{32001, 32000},
            [](Paarblock& block) {
                for (int i = 0; i < block.anzahl; ++i) {
                    const int summe = block.erste[i] + block.zweite[i];
                    if (std::abs(summe) < 32767) {
                        block.erste[i] = static_cast<std::int16_t>(summe);
                    }
                }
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
