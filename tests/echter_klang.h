#pragma once
// The base of the tests that play or record for real: without the private sound server of the
// test run they skip; otherwise they run on the real sound layer and leave the silent test
// driver behind, with every device closed.
#include "media/medien.h"
#include "tests/fixtures.h"

#include <gtest/gtest.h>

#include <optional>

namespace sonabel {

class EchterKlangTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!KlangserverLaeuft()) {
            GTEST_SKIP() << KeinKlangserver;
        }
        EchtenKlangEinsetzen();
        ASSERT_EQ(MedienHinweis(), std::nullopt);
    }
    void TearDown() override {
        MedienBefehl("close all");
        TestklangEinsetzen();
    }
};

} // namespace sonabel
