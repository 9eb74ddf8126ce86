#pragma once
// Which tracks an operation over all tracks takes, and in which order.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sonabel {

// The file name of a track list entry: the text before its " * " separator (up to the
// blank before the first '*'); nullopt for an entry without '*'.
std::optional<std::string> DateinameAusEintrag(std::string_view eintrag);

// The WAV files of a folder (extension ".wav" in any letter case) in the order of the track
// list: German collation without regard to case, so "block.wav" comes before "Track002.wav".
std::vector<std::string> TracksImOrdner(const std::filesystem::path& ordner);

// Sorts file names as the track list does.
void WieTracklisteSortieren(std::vector<std::string>& namen);

} // namespace sonabel
