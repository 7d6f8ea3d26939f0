/*
 * Checks that before-scene hooks run in registration order, each hook adding its number to one
 * shared list that the test clears before each run.
 */
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/Core/StartupHooks.h"

using namespace Tessaron::Engine;

namespace {
std::vector<int>& Calls() {
    static std::vector<int> calls;
    return calls;
}
void Third() { Calls().push_back(3); }
void First() { Calls().push_back(1); }
void Second() {
    Calls().push_back(2);
    // Registering from inside a hook grows the list being walked.
    static bool once = StartupHooks::RegisterBeforeScene(Third);
    (void)once;
}
}  // namespace

TEST(StartupHooks, BeforeSceneHooksRunInRegistrationOrderIncludingLateOnes) {
    EXPECT_TRUE(StartupHooks::RegisterBeforeScene(First));
    EXPECT_TRUE(StartupHooks::RegisterBeforeScene(Second));
    Calls().clear();
    StartupHooks::RunBeforeScene();
    EXPECT_EQ(Calls(), (std::vector<int>{1, 2, 3}));
    Calls().clear();
    // Second's static was set during the first run, so Third is not registered again and appears
    // once here too.
    StartupHooks::RunBeforeScene();
    EXPECT_EQ(Calls(), (std::vector<int>{1, 2, 3}));
}
