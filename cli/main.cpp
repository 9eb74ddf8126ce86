// sonabel-cli: the operations of the windows on files, for scripts. Writes the same files under
// the same names as the windows and prints the windows' messages; the commands are the rows of
// the table in befehle.cpp.
#include "cli/befehle.h"

#include <csignal>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    // A write past the file-size limit then fails like one on a full disk and is reported as
    // such, instead of ending the program without a word; lame inherits it.
    std::signal(SIGXFSZ, SIG_IGN);
    const std::vector<std::string_view> argumente(argv + 1, argv + argc);
    return sonabel::Ausfuehren(argumente);
}
