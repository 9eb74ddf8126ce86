// sonabel-cli: the operations of the windows on files, for scripts. Writes the same files under
// the same names as the windows and prints the windows' messages; the commands are the rows of
// the table in befehle.cpp.
#include "cli/befehle.h"

#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string_view> argumente(argv + 1, argv + argc);
    return sonabel::Ausfuehren(argumente);
}
