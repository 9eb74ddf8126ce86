#include "media/prozess.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace sonabel {
namespace {

// Children of this process that have ended and were not collected.
int Zombies() {
    int anzahl = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(e.path() / "stat");
        std::string zeile;
        if (!std::getline(stat, zeile)) {
            continue;
        }
        // pid (name) state ppid ...: the name may contain blanks, so read after ')'.
        auto klammer = zeile.rfind(')');
        if (klammer == std::string::npos) {
            continue;
        }
        char zustand = 0;
        long eltern = 0;
        if (std::sscanf(zeile.c_str() + klammer + 1, " %c %ld", &zustand, &eltern) == 2 &&
            zustand == 'Z' && eltern == ::getpid()) {
            ++anzahl;
        }
    }
    return anzahl;
}

TEST(Prozess, StartenUndWartenMeldetExitstatusUndFehlendesProgramm) {
    EXPECT_EQ(StartenUndWarten({"/bin/sh", "-c", "exit 3"}), 3);
    EXPECT_EQ(StartenUndWarten({"true"}), 0); // found through PATH
    // Arguments reach the program as they are, without a shell reading them.
    EXPECT_EQ(StartenUndWarten({"/bin/sh", "-c", "[ \"$1\" = 'a b;c' ]", "x", "a b;c"}), 0);
    EXPECT_EQ(StartenUndWarten({"/gibt/es/nicht"}), std::nullopt);
    EXPECT_EQ(StartenUndWarten({"gibt-es-nicht-sonabel"}), std::nullopt);
    EXPECT_EQ(StartenUndWarten({}), std::nullopt);
}

TEST(Prozess, VersteckterStartWirdEingesammelt) {
    EXPECT_FALSE(VersteckterStart({"/gibt/es/nicht"}));
    auto marke = std::filesystem::temp_directory_path() /
                 ("sonabel-versteckt-" + std::to_string(::getpid()));
    std::filesystem::remove(marke);
    ASSERT_TRUE(VersteckterStart({"/bin/sh", "-c", "touch \"$1\"", "x", marke.string()}));
    auto bis = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while ((!std::filesystem::exists(marke) || Zombies() > 0) &&
           std::chrono::steady_clock::now() < bis) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(std::filesystem::exists(marke));
    EXPECT_EQ(Zombies(), 0);
    std::filesystem::remove(marke);
}

} // namespace
} // namespace sonabel
