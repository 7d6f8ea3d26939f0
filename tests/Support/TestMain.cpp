#include <cstdlib>

#include <gtest/gtest.h>

#include "Engine/Log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Expected warnings would flood the output; set TESSARON_TEST_LOG=1 to see them.
    const char* show = std::getenv("TESSARON_TEST_LOG");
    Tessaron::Engine::Log::SetStderrMuted(!(show && *show == '1'));
    return RUN_ALL_TESTS();
}
