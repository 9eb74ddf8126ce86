/*
 * Picks the WAV files of a folder for whole-folder operations and puts them in track list order.
 * It also recovers a file name from a track list entry. TracksImOrdner collects the names and
 * sorts them through WieTracklisteSortieren, so a listed folder and a sorted list of names come
 * out in the same order.
 */
#include "processing/trackliste.h"

#include <QCollator>
#include <QLocale>
#include <QString>
#include <algorithm>
#include <cctype>

namespace sonabel {

namespace fs = std::filesystem;

std::optional<std::string> DateinameAusEintrag(std::string_view eintrag) {
    const auto stern = eintrag.find('*');
    if (stern == std::string_view::npos) {
        return std::nullopt;
    }
    // For "a.wav * x" the star is at 6, so the name is the first 5 characters, "a.wav". A star at
    // position 0 gives an empty name instead of an underflow.
    return std::string(eintrag.substr(0, stern >= 1 ? stern - 1 : 0));
}

void WieTracklisteSortieren(std::vector<std::string>& namen) {
    QCollator kollation{QLocale(QLocale::German, QLocale::Germany)};
    kollation.setCaseSensitivity(Qt::CaseInsensitive);
    // The stable sort keeps names that collate as equal in the order they came in.
    std::stable_sort(namen.begin(), namen.end(), [&](const std::string& a, const std::string& b) {
        return kollation.compare(QString::fromStdString(a), QString::fromStdString(b)) < 0;
    });
}

std::vector<std::string> TracksImOrdner(const fs::path& ordner) {
    std::vector<std::string> namen;
    std::error_code fehler;
    // If the folder cannot be opened, fehler is set and the loop runs zero times, so the result is
    // an empty list.
    for (const auto& eintrag : fs::directory_iterator(ordner, fehler)) {
        std::string endung = eintrag.path().extension().string();
        std::transform(endung.begin(), endung.end(), endung.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (endung == ".wav" && eintrag.is_regular_file(fehler)) {
            namen.push_back(eintrag.path().filename().string());
        }
    }
    WieTracklisteSortieren(namen);
    return namen;
}

} // namespace sonabel
