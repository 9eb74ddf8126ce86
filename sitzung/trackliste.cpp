/*
 * Builds the track-list texts from a folder's WAV files and picks names for new recordings.
 * TracklisteLesen walks the folder and turns each file into an entry from its size, duration and
 * format text. It adds size and duration to the totals and sorts the entries with
 * WieTracklisteSortieren. Dateinamen and TracksImOrdner recover the file names from those entries
 * through DateinameAusEintrag. GesamtMenge and GesamtText format the totals line, and
 * FreierTrackname probes upward from Track001.wav for an unused name.
 */
#include "sitzung/trackliste.h"

#include "core/text.h"
#include "wav/spur.h"

#include <QCollator>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <charconv>
#include <filesystem>

namespace sonabel {

namespace fs = std::filesystem;

namespace {

// Indexed by the number of divisions by 1000, from 0 to 4. Both GroesseText and GesamtMenge stop
// at four divisions, so the index stays in range.
const char* const kEinheiten[] = {"Byt ", "KB  ", "MB  ", "GB  ", "KGB "};

// Quotient rounded to the nearest whole number, halves to the even one.
std::int64_t GerundetDurchTausend(std::int64_t wert) {
    std::int64_t quotient = wert / 1000;
    std::int64_t rest = wert % 1000;
    // Only an exact half goes to the even neighbour. 1500 gives 2, 2500 stays 2, 3500 gives 4, and
    // 2501 gives 3.
    if (rest > 500 || (rest == 500 && quotient % 2 != 0)) {
        ++quotient;
    }
    return quotient;
}

bool IstWavName(const std::string& name) {
    if (name.size() < 4) {
        return false;
    }
    // Compares the last four characters in lower case, so "Ärger.WAV" counts as a WAV name.
    return Klein(std::string_view(name).substr(name.size() - 4)) == ".wav";
}

} // namespace

std::string GroesseText(std::int64_t bytes) {
    int teilungen = 0;
    // Divides only while the value is strictly above 1000, so 1000 stays "1000Byt ". Rounding can
    // also land on exactly 1000: 1000500 becomes 1000, then stops as "1000KB  ".
    while (bytes > 1000 && teilungen < 4) {
        bytes = GerundetDurchTausend(bytes);
        ++teilungen;
    }
    return std::to_string(bytes) + kEinheiten[teilungen];
}

std::optional<std::int64_t> DauerSekunden(std::int64_t laenge, const std::optional<WavKopf>& kopf) {
    // A format whose text has no entry in the mode table gets no duration. A non-positive byte
    // rate also gives nullopt instead of a division by zero.
    if (!kopf || !ModusZuName(FormatText(*kopf))) {
        return std::nullopt;
    }
    std::int64_t rate = EchteBytesProSekunde(*kopf);
    if (rate <= 0) {
        return std::nullopt;
    }
    // Integer division truncates. TracklisteLesen passes the whole file size, so the header bytes
    // and any partial second are dropped.
    return laenge / rate;
}

std::string DauerText(std::int64_t sekunden) {
    std::int64_t rest = sekunden % 60;
    // Seconds below 10 get a leading zero: 65 gives "1:05". Minutes are neither padded nor capped.
    return std::to_string(sekunden / 60) + ":" + (rest <= 9 ? "0" : "") + std::to_string(rest);
}

std::string EintragText(const std::string& name, std::int64_t laenge,
                        const std::optional<WavKopf>& kopf) {
    auto dauer = DauerSekunden(laenge, kopf);
    // Without a header, both the duration and the format text are empty, but both two-blank
    // separators remain.
    return name + " * " + GroesseText(laenge) + "  " + (dauer ? DauerText(*dauer) : "") + "  " +
           (kopf ? FormatText(*kopf) : std::string());
}

std::optional<std::string> DateinameAusEintrag(std::string_view eintrag) {
    // Searches from the end because a file name may contain " * ": "a * b.wav * 1KB" gives "a *
    // b.wav".
    const auto trenner = eintrag.rfind(" * ");
    if (trenner == std::string_view::npos) {
        return std::nullopt;
    }
    return std::string(eintrag.substr(0, trenner));
}

void WieTracklisteSortieren(std::vector<std::string>& texte) {
    QCollator deutsch{QLocale(QLocale::German, QLocale::Germany)};
    deutsch.setCaseSensitivity(Qt::CaseInsensitive);
    // stable_sort keeps the directory order for texts the case-insensitive collator finds equal,
    // such as names differing only in case.
    std::stable_sort(
        texte.begin(), texte.end(), [&deutsch](const std::string& a, const std::string& b) {
            return deutsch.compare(QString::fromStdString(a), QString::fromStdString(b)) < 0;
        });
}

Trackliste TracklisteLesen(const std::string& ordner) {
    Trackliste liste;
    std::error_code fehler;
    // An empty folder text means the current directory. An error when opening or advancing the
    // walk ends it quietly, keeping the entries gathered so far.
    fs::directory_iterator eintrag(ordner.empty() ? fs::path(".") : fs::path(ordner), fehler);
    for (; !fehler && eintrag != fs::directory_iterator(); eintrag.increment(fehler)) {
        std::string name = eintrag->path().filename().string();
        std::error_code f;
        // Skips other extensions and non-files such as a folder named "ordner.wav". A failing
        // status check counts as not a regular file.
        if (!IstWavName(name) || !eintrag->is_regular_file(f)) {
            continue;
        }
        auto laenge = static_cast<std::int64_t>(eintrag->file_size(f));
        if (f) {
            continue;
        }
        // Sums every listed file's size in single precision, whatever its format.
        liste.gesamtBytes += static_cast<float>(laenge);
        // The 44-byte header of PCM in one or two channels keeps its text and duration of
        // always; any other layout or coding says what the one reader found.
        const auto spur = SpurOeffnen(eintrag->path());
        // Files SpurOeffnen cannot open, and canonical PCM with at most two channels, take the
        // header and table-based duration. Every other file takes its duration and format text
        // from the opened track.
        if (!spur || (spur->kanonisch && spur->format.formatTag == FormatTagPcm &&
                      spur->format.kanaele <= 2)) {
            auto kopf = KopfLesen(eintrag->path());
            if (auto dauer = DauerSekunden(laenge, kopf)) {
                liste.gesamtSekunden += *dauer;
            }
            liste.eintraege.push_back(EintragText(name, laenge, kopf));
            continue;
        }
        const auto dauer = SpurSekunden(*spur);
        if (dauer) {
            liste.gesamtSekunden += *dauer;
        }
        liste.eintraege.push_back(name + " * " + GroesseText(laenge) + "  " +
                                  (dauer ? DauerText(*dauer) : "") + "  " + FormatText(*spur));
    }
    // Sorts whole entry texts, after all files are read.
    WieTracklisteSortieren(liste.eintraege);
    return liste;
}

std::vector<std::string> Dateinamen(const Trackliste& liste) {
    std::vector<std::string> namen;
    for (const auto& eintrag : liste.eintraege) {
        if (auto name = DateinameAusEintrag(eintrag)) {
            namen.push_back(*name);
        }
    }
    return namen;
}

std::vector<std::string> TracksImOrdner(const fs::path& ordner) {
    return Dateinamen(TracklisteLesen(ordner.string()));
}

Datenmenge GesamtMenge(float bytes) {
    int teilungen = 0;
    // Unlike GroesseText, there is no rounding between divisions: 1500 becomes 1.5.
    while (bytes > 1000.0f && teilungen < 4) {
        bytes /= 1000.0f;
        ++teilungen;
    }
    char puffer[32];
    // Seven significant digits without trailing zeros: 123456789 becomes 123.456789 after two
    // divisions and prints "123.4568". A failed conversion yields "0".
    auto [ende, f] =
        std::to_chars(puffer, puffer + sizeof puffer, bytes, std::chars_format::general, 7);
    std::string zahl = f == std::errc() ? std::string(puffer, ende) : std::string("0");
    std::replace(zahl.begin(), zahl.end(), '.', ',');
    return {zahl, kEinheiten[teilungen]};
}

std::string GesamtText(const Datenmenge& menge, std::int64_t sekunden) {
    return menge.zahl + menge.einheit + DauerText(sekunden);
}

std::string TracknameNummer(int nummer) {
    std::string zahl = std::to_string(nummer);
    // Pads to three digits, so 42 gives "Track042.wav". A number with four or more digits stays
    // unpadded.
    return "Track" + std::string(zahl.size() < 3 ? 3 - zahl.size() : 0, '0') + zahl + ".wav";
}

std::optional<std::string> FreierTrackname(const std::string& ordner) {
    // Probes upward from 1, so the gap left by a deleted track is reused before any higher number.
    for (int nummer = 1; nummer <= 999; ++nummer) {
        std::string name = TracknameNummer(nummer);
        std::error_code fehler;
        // Anything of that name blocks it, also a folder: a recording must never land on it.
        if (fs::symlink_status(ordner + name, fehler).type() == fs::file_type::not_found) {
            return name;
        }
    }
    return std::nullopt;
}

} // namespace sonabel
