#include "core/text.h"

#include <gtest/gtest.h>

using namespace sonabel;

TEST(Text, KleinNurFuerAsciiBuchstaben) {
    EXPECT_EQ(Klein("TempMCI"), "tempmci");
    EXPECT_EQ(Klein("Track001.WAV"), "track001.wav");
    // The bytes of a UTF-8 letter stay as they are, whatever the locale says.
    EXPECT_EQ(Klein("ÄRGER.Wav"), "\xc3\x84rger.wav");
    EXPECT_EQ(Klein(""), "");
}

TEST(Text, GetrimmtNimmtLeerraumAnBeidenEnden) {
    EXPECT_EQ(Getrimmt("  12:00:00 \r\n"), "12:00:00");
    EXPECT_EQ(Getrimmt("\t a b \t"), "a b");
    EXPECT_EQ(Getrimmt(" \t\r\n"), "");
}
