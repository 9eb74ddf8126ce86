#include "mp3/mp3.h"

#include "core/dateien.h"
#include "core/ergebnis.h"
#include "core/text.h"
#include "core/zahl.h"
#include "media/prozess.h"
#include "sitzung/trackliste.h"
#include "wav/spur.h"
#include "wav/wav.h"
#include "wav/wavleser.h"

#include <algorithm>
#include <fstream>
#include <unistd.h>

namespace sonabel {

namespace fs = std::filesystem;

std::optional<int> BitrateZurAntwort(std::string_view antwort) {
    auto nummer = GanzeZahlImBereich(antwort, 1, static_cast<int>(Mp3Bitraten.size()));
    if (!nummer) {
        return std::nullopt;
    }
    return Mp3Bitraten[static_cast<std::size_t>(*nummer - 1)];
}

bool IstMp3Bitrate(int kbps) {
    return std::find(Mp3Bitraten.begin(), Mp3Bitraten.end(), kbps) != Mp3Bitraten.end();
}

namespace {

bool EndetAuf(const std::string& name, std::string_view endung) {
    return Klein(name).ends_with(endung);
}

// The file name with its last three characters replaced by `neu` when it ends in `alt`
// (".wav", ".mp3"), else with "." & `neu` added.
fs::path Umbenannt(const fs::path& pfad, std::string_view alt, const std::string& neu) {
    std::string name = pfad.filename().string();
    if (EndetAuf(name, alt)) {
        name.replace(name.size() - 3, 3, neu);
    } else {
        name += "." + neu;
    }
    return pfad.parent_path() / name;
}

std::string Absolut(const fs::path& pfad) {
    std::error_code fehler;
    auto absolut = fs::absolute(pfad, fehler);
    return (fehler ? pfad : absolut).string();
}

std::int64_t Laenge(const fs::path& pfad) {
    std::error_code fehler;
    auto laenge = fs::file_size(pfad, fehler);
    return fehler ? -1 : static_cast<std::int64_t>(laenge);
}

// Runs lame and waits for it; the coder cannot be stopped. A window calls the conversion on a
// worker thread, so the wait blocks no window. `fortschritt` hears the bytes written at the end.
std::optional<int> LameLaufen(const std::vector<std::string>& argumente, const fs::path& ausgabe,
                              std::int64_t eingabeBytes, const Fortschritt& fortschritt) {
    auto status = StartenUndWarten(argumente);
    FortschrittMelden(fortschritt, std::max<std::int64_t>(Laenge(ausgabe), 0), eingabeBytes);
    return status;
}

// A visible file ending in ".mp3" in any letter case.
bool IstMp3Datei(const fs::directory_entry& eintrag) {
    const std::string name = eintrag.path().filename().string();
    std::error_code fehler;
    return EndetAuf(name, ".mp3") && name.front() != '.' && eintrag.is_regular_file(fehler);
}

bool IstWaveDatei(const fs::path& pfad) {
    auto roh = RohkopfLesen(pfad);
    return roh && std::string_view(roh->data(), 4) == "RIFF" &&
           std::string_view(roh->data() + 8, 4) == "WAVE";
}

// Length in bytes of the MPEG audio layer III frame whose 4-byte header is `k`; 0 when `k` is
// no such header.
int Mp3Rahmenlaenge(const unsigned char* k) {
    if (k[0] != 0xFF || (k[1] & 0xE0) != 0xE0 || ((k[1] >> 1) & 3) != 1) {
        return 0;
    }
    const int version = (k[1] >> 3) & 3; // 0: MPEG 2.5, 2: MPEG 2, 3: MPEG 1
    const int bitrateIndex = k[2] >> 4;
    const int rateIndex = (k[2] >> 2) & 3;
    if (version == 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) {
        return 0;
    }
    static constexpr int bitratenMpeg1[] = {0,   32,  40,  48,  56,  64,  80, 96,
                                            112, 128, 160, 192, 224, 256, 320};
    static constexpr int bitratenMpeg2[] = {0,  8,  16, 24,  32,  40,  48, 56,
                                            64, 80, 96, 112, 128, 144, 160};
    static constexpr int raten[] = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    const int kbps = mpeg1 ? bitratenMpeg1[bitrateIndex] : bitratenMpeg2[bitrateIndex];
    const int rate = raten[rateIndex] / (version == 3 ? 1 : version == 2 ? 2 : 4);
    const int polster = (k[2] >> 1) & 1;
    return (mpeg1 ? 144000 : 72000) * kbps / rate + polster;
}

// Writes into `kopie` the track `spur` with size fields that count its samples as the track
// holds them: everything before the samples, the samples, the chunks after them, through the
// track writer.
bool BerichtigteKopieSchreiben(const Spur& spur, const SichereErsetzung& kopie) {
    BinaerDatei quelle(spur.pfad, BinaerDatei::Modus::Lesen);
    BinaerDatei ziel(kopie);
    return quelle.Offen() && ziel.Offen() && VorspannKopieren(quelle, spur, ziel) &&
           ziel.Kopieren(quelle, spur.datenAnfang + 1, spur.datenAnfang + 1, spur.DatenLaenge()) &&
           NachspannSchreiben(quelle, spur, ziel);
}

Mp3Ergebnis Fehlschlag(const std::string& meldung) {
    return {Mp3Status::Fehlgeschlagen, meldung, {}};
}

// One run of lame, whose arguments `argumente` gives for an output path, into a unique hidden
// file beside `ziel`; that file is checked by `pruefen` and renamed over `ziel` only when it
// passes, else removed. `pruefen` gives nullopt for a good file, else the message (empty for
// `fehlermeldung`).
template <typename Argumente, typename Pruefung>
Mp3Ergebnis Umwandeln(const fs::path& quelle, const fs::path& ziel, const Argumente& argumente,
                      const Pruefung& pruefen, const std::string& fehlermeldung,
                      const Fortschritt& fortschritt) {
    // Hidden files of earlier runs killed in this folder go, as with every writer here.
    VerwaisteTemporaerdateienEntfernen(ziel.parent_path());
    SichereErsetzung ersetzung(ziel);
    if (!ersetzung.Bereit()) {
        return Fehlschlag(ersetzung.Meldung());
    }
    // lame is another process: it writes into the new file through a copy of its descriptor
    // that it inherits (dup leaves out close-on-exec), which it opens as /dev/fd/N.
    const int erbe = ::dup(ersetzung.Deskriptor());
    if (erbe < 0) {
        return Fehlschlag(fehlermeldung);
    }
    auto status = LameLaufen(argumente("/dev/fd/" + std::to_string(erbe)),
                             ersetzung.TemporaererPfad(), Laenge(quelle), fortschritt);
    ::close(erbe);
    if (!status) {
        return {Mp3Status::LameFehlt, LameFehltMeldung, {}};
    }
    if (*status != 0) {
        return Fehlschlag(fehlermeldung);
    }
    if (auto mangel = pruefen(ersetzung.TemporaererPfad())) {
        return Fehlschlag(mangel->empty() ? fehlermeldung : *mangel);
    }
    if (!ersetzung.Uebernehmen()) {
        return Fehlschlag(fehlermeldung);
    }
    return {Mp3Status::Fertig, {}, ziel};
}

} // namespace

fs::path Mp3Name(const fs::path& wav) {
    return Umbenannt(wav, ".wav", "mp3");
}

fs::path WavName(const fs::path& mp3) {
    return Umbenannt(mp3, ".mp3", "wav");
}

std::string LameProgramm(const std::string& programmordner) {
    const std::string eigenes = programmordner + "lame";
    std::error_code fehler;
    if (!programmordner.empty() && fs::is_regular_file(eigenes, fehler) &&
        ::access(eigenes.c_str(), X_OK) == 0) {
        return eigenes;
    }
    return "lame";
}

std::vector<std::string> KodierArgumente(const std::string& lame, int kbps, const fs::path& wav,
                                         const fs::path& mp3) {
    return {lame, "-h", "-b",      std::to_string(kbps), "-m",
            "j",  "-Y", "--quiet", Absolut(wav),         Absolut(mp3)};
}

std::vector<std::string> DekodierArgumente(const std::string& lame, const fs::path& mp3,
                                           const fs::path& wav) {
    // Without "-s -t": those would make lame write samples without a WAV header.
    return {lame, "--decode", "--resample", "44.1", "--quiet", "-p", Absolut(mp3), Absolut(wav)};
}

bool IstMp3MitTon(const fs::path& pfad) {
    std::ifstream datei(pfad, std::ios::binary);
    unsigned char kopf[10] = {};
    if (!datei.read(reinterpret_cast<char*>(kopf), sizeof kopf)) {
        return false;
    }
    std::int64_t anfang = 0;
    if (kopf[0] == 'I' && kopf[1] == 'D' && kopf[2] == '3') {
        // ID3v2: the size is stored in four bytes of seven bits each, after the 10-byte header
        // (and a 10-byte footer when flag bit 4 says so).
        anfang = 10 + (std::int64_t{kopf[6] & 0x7F} << 21) + ((kopf[7] & 0x7F) << 14) +
                 ((kopf[8] & 0x7F) << 7) + (kopf[9] & 0x7F) + ((kopf[5] & 0x10) ? 10 : 0);
    }
    auto rahmen = [&](std::int64_t position) {
        unsigned char k[4] = {};
        datei.clear();
        datei.seekg(position);
        return datei.read(reinterpret_cast<char*>(k), 4) ? Mp3Rahmenlaenge(k) : 0;
    };
    const int erster = rahmen(anfang);
    return erster > 0 && rahmen(anfang + erster) > 0;
}

Mp3Ergebnis Mp3Kodieren(const fs::path& wav, int kbps, const std::string& lame,
                        const Fortschritt& fortschritt) {
    const std::string name = wav.filename().string();
    if (!DateiVorhanden(wav)) {
        return Fehlschlag("Die Datei " + name + " wurde nicht gefunden.");
    }
    if (!IstWaveDatei(wav)) {
        return Fehlschlag("Die Datei " + name +
                          " ist keine WAVE-Datei und wurde nicht nach MP3 konvertiert.");
    }
    // A rate field the program never records (1 Hz) would keep lame busy for minutes and fill
    // the disk with an endless MP3.
    const auto befund = WavLesen(wav);
    const auto& modi = Aufnahmemodi();
    if (befund.gliederung && std::none_of(modi.begin(), modi.end(), [&](const Aufnahmemodus& m) {
            return static_cast<std::uint32_t>(m.samplesProSekunde) ==
                   befund.gliederung->format.samplesProSekunde;
        })) {
        return Fehlschlag("Die Datei " + name + " hat eine nicht unterstützte Abtastrate (" +
                          std::to_string(befund.gliederung->format.samplesProSekunde) +
                          " Hz) und wurde nicht nach MP3 konvertiert.");
    }
    const fs::path mp3 = Mp3Name(wav);
    const std::string fehlermeldung =
        "Die Datei " + name + " konnte nicht nach MP3 konvertiert werden.";
    // lame reads as many samples as the data size field says: an unfinished recording (a size
    // of 0, or beyond the file) would become an MP3 of silence. It reads a copy with the sizes
    // of the samples the track holds instead; the track itself stays as it is.
    fs::path eingabe = wav;
    std::optional<SichereErsetzung> kopie;
    int kopieFuerLame = -1;
    const auto spur = SpurOeffnen(wav);
    if (spur && !spur->davor.empty() && spur->davor.back().groesse != spur->DatenLaenge()) {
        kopie.emplace(mp3.parent_path() / EindeutigerName(".", ".wav"));
        if (!kopie->Bereit() || !BerichtigteKopieSchreiben(*spur, *kopie)) {
            return Fehlschlag(kopie->Bereit() ? fehlermeldung : kopie->Meldung());
        }
        kopieFuerLame = ::dup(kopie->Deskriptor());
        if (kopieFuerLame < 0) {
            return Fehlschlag(fehlermeldung);
        }
        eingabe = "/dev/fd/" + std::to_string(kopieFuerLame);
    }
    auto argumente = [&](const fs::path& ausgabe) {
        return KodierArgumente(lame, kbps, eingabe, ausgabe);
    };
    auto mitTon = [](const fs::path& pfad) -> std::optional<std::string> {
        if (IstMp3MitTon(pfad)) {
            return std::nullopt;
        }
        return std::string();
    };
    auto ergebnis = Umwandeln(wav, mp3, argumente, mitTon, fehlermeldung, fortschritt);
    if (kopieFuerLame >= 0) {
        ::close(kopieFuerLame);
    }
    return ergebnis;
}

Mp3Ergebnis Mp3Dekodieren(const fs::path& mp3, const std::string& lame,
                          const Fortschritt& fortschritt) {
    const std::string name = mp3.filename().string();
    if (!DateiVorhanden(mp3)) {
        return Fehlschlag("Die Datei " + name + " wurde nicht gefunden.");
    }
    const fs::path wav = WavName(mp3);
    // lame ends with 0 also when the disk filled up under it, and then writes the header of the
    // whole decode onto a cut-off file: the result must hold every sample its header claims,
    // else it is a write that failed, reported as such.
    auto wavMitSamples = [&wav](const fs::path& pfad) -> std::optional<std::string> {
        auto kopf = KopfLesen(pfad);
        if (!KanonischesPcm(SpurOeffnen(pfad)) || !kopf || kopf->datenGroesse == 0) {
            return std::string();
        }
        if (Laenge(pfad) < WavKopf::Groesse + std::int64_t{kopf->datenGroesse}) {
            return Dateifehler(wav).meldung;
        }
        return std::nullopt;
    };
    auto argumente = [&](const fs::path& ausgabe) { return DekodierArgumente(lame, mp3, ausgabe); };
    return Umwandeln(mp3, wav, argumente, wavMitSamples,
                     "Die Datei " + name + " konnte nicht ins WAVE-Format konvertiert werden.",
                     fortschritt);
}

Mp3Liste Mp3ListeLesen(const fs::path& ordner) {
    Mp3Liste liste;
    std::vector<std::string> namen;
    std::error_code fehler;
    for (const auto& eintrag : fs::directory_iterator(ordner, fehler)) {
        if (IstMp3Datei(eintrag)) {
            namen.push_back(eintrag.path().filename().string());
        }
    }
    WieTracklisteSortieren(namen);
    for (const auto& name : namen) {
        const fs::path wav = WavName(ordner / name);
        const auto laenge = Laenge(wav);
        if (laenge > 0) {
            liste.eintraege.push_back(name + KonvertiertMarke);
            ++liste.konvertiert;
        } else {
            if (laenge == 0) {
                std::error_code loeschfehler;
                fs::remove(wav, loeschfehler);
            }
            liste.eintraege.push_back(name);
        }
    }
    return liste;
}

std::string Mp3Infozeile(const Mp3Liste& liste) {
    return std::to_string(liste.eintraege.size()) + " Dateien. Davon " +
           std::to_string(liste.konvertiert) + " im WAVE-Format.";
}

std::string Mp3DateinameAusEintrag(std::string_view eintrag) {
    // The mark is looked for at the end: a file name may hold " * " itself.
    if (eintrag.ends_with(KonvertiertMarke)) {
        eintrag.remove_suffix(std::string_view(KonvertiertMarke).size());
    }
    return Getrimmt(eintrag);
}

bool Mp3Vorhanden(const fs::path& ordner) {
    std::error_code fehler;
    return std::any_of(fs::directory_iterator(ordner, fehler), fs::directory_iterator(),
                       IstMp3Datei);
}

} // namespace sonabel
