#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "Engine/Core/Log.h"
#include "Engine/Render/Display.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Expected warnings would flood the output; set TESSARON_TEST_LOG=1 to see them.
    const char* show = std::getenv("TESSARON_TEST_LOG");
    Tessaron::Engine::Log::SetStderrMuted(!(show && *show == '1'));
    const int result = RUN_ALL_TESTS();
    if (Tessaron::Engine::Display::IsOpen()) {
        // A process that drew through Mesa ends here, without the exit-time leak check: the
        // software renderer's threads can crash LeakSanitizer's stop-the-world walk, and what
        // it holds at exit is the driver's, not ours. Address checking ran all the same.
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(result);
    }
    return result;
}
