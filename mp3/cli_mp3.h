#pragma once
// The commands of sonabel-cli for MP3 files and the header: each returns the exit status
// (0 done, 1 refused or failed, 2 wrong call) and prints the windows' messages.
#include <string_view>

namespace sonabel {

// mp3 DATEI KBPS
int CliMp3(std::string_view datei, std::string_view kbps);
// wav DATEI.mp3
int CliWav(std::string_view datei);
// kopf DATEI RATE BITS KANAELE
int CliKopf(std::string_view datei, std::string_view rate, std::string_view bits,
            std::string_view kanaele);

} // namespace sonabel
