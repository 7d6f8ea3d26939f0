#include <gtest/gtest.h>

#include <vector>

#include "Dynamics/Pilot/AiProfile.h"
#include "Dynamics/Pilot/AiTrigger.h"

using namespace Tessaron::Dynamics;

namespace {

struct ProfileRow {
    AiDifficulty level;
    AiProfile expected;
    float dutyCycle;
};

TEST(AiProfileTest, EachLevelHasItsTuningRow) {
    const ProfileRow rows[] = {
        {AiDifficulty::Easy, {9.0f, 12.0f, 0.5f, 0.4f, 1.6f, 22.0f}, 0.2f},
        {AiDifficulty::Normal, {5.0f, 8.0f, 0.25f, 0.7f, 0.9f, 16.0f}, 0.4375f},
        {AiDifficulty::Hard, {2.0f, 5.0f, 0.1f, 1.0f, 0.25f, 12.0f}, 0.8f},
    };
    for (const ProfileRow& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.level));
        const AiProfile p = AiProfile::For(row.level);
        EXPECT_EQ(p.aimError, row.expected.aimError);
        EXPECT_EQ(p.fireCone, row.expected.fireCone);
        EXPECT_EQ(p.reactionDelay, row.expected.reactionDelay);
        EXPECT_EQ(p.burstSeconds, row.expected.burstSeconds);
        EXPECT_EQ(p.restSeconds, row.expected.restSeconds);
        EXPECT_EQ(p.fullTurnAngle, row.expected.fullTurnAngle);
        EXPECT_FLOAT_EQ(p.DutyCycle(), row.dutyCycle);
    }
}

TEST(AiProfileTest, StrayLevelsFlyAsNormal) {
    const AiProfile normal = AiProfile::For(AiDifficulty::Normal);
    EXPECT_EQ(AiProfile::For(static_cast<AiDifficulty>(7)), normal);
    EXPECT_EQ(AiProfile::For(static_cast<AiDifficulty>(-1)), normal);
}

TEST(AiProfileTest, DutyCycleOfAnEmptyCycleDoesNotDivideByZero) {
    AiProfile idle;  // no burst, no rest
    EXPECT_EQ(idle.DutyCycle(), 0.0f);
    AiProfile burstOnly;
    burstOnly.burstSeconds = 0.5f;
    EXPECT_FLOAT_EQ(burstOnly.DutyCycle(), 1.0f);
}

// Frames of an eighth of a second keep the clock exact in floats, so the burst and rest
// boundaries below are not at the mercy of rounding.
constexpr float Frame = 0.125f;

class AiTriggerTest : public ::testing::Test {
protected:
    AiTriggerTest() : trigger(AiProfile::For(AiDifficulty::Normal)) {}

    // Advances one frame and returns whether fire is held.
    bool Step(bool linedUp, float random = 0.0f) {
        now += Frame;
        return trigger.Update(linedUp, now, Frame, random);
    }

    AiTrigger trigger;
    float now = 0.0f;
};

TEST_F(AiTriggerTest, StartsIdleWithItsOwnCopyOfTheRow) {
    EXPECT_EQ(trigger.Profile(), AiProfile::For(AiDifficulty::Normal));
    EXPECT_FALSE(trigger.Firing());
    EXPECT_EQ(trigger.AimBias(), 0.0f);
    EXPECT_EQ(trigger.BurstsStarted(), 0);
}

TEST(AiTriggerDelayTest, WaitsTheReactionDelayAgainAfterABreak) {
    AiTrigger trigger(AiProfile::For(AiDifficulty::Normal));  // 0.25 s delay
    float now = 0.0f;
    auto step = [&](bool linedUp) {
        now += 0.1f;
        return trigger.Update(linedUp, now, 0.1f, 0.0f);
    };
    EXPECT_FALSE(step(true));  // 0.1 lined up
    EXPECT_FALSE(step(true));  // 0.2
    EXPECT_TRUE(step(true));   // 0.3: first shot on the third frame
    EXPECT_EQ(trigger.BurstsStarted(), 1);

    EXPECT_FALSE(step(false));  // one frame off target
    EXPECT_FALSE(trigger.Firing());
    EXPECT_FALSE(step(true));
    EXPECT_FALSE(step(true));
    EXPECT_TRUE(step(true));
    EXPECT_EQ(trigger.BurstsStarted(), 2);
}

TEST_F(AiTriggerTest, SteadyAimFiresBurstsSeparatedByRests) {
    // Normal: delay 0.25, burst 0.7, rest 0.9. The burst starts at 0.25 and runs to 0.95; the
    // frame at 1.0 ends it and rests to 1.9; the next burst starts at 2.0 with no new delay.
    std::vector<bool> fired;
    for (int i = 0; i < 17; ++i) fired.push_back(Step(true));
    const std::vector<bool> expected = {false, true,  true,  true,  true,  true,  true,  false, false,
                                        false, false, false, false, false, false, true,  true};
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(trigger.BurstsStarted(), 2);
    EXPECT_TRUE(trigger.Firing());
}

TEST_F(AiTriggerTest, EachBurstDrawsAClampedBias) {
    // Bias = clamp(random, -1, 1) x aimError (5) x 0.5, drawn only when a burst starts.
    Step(true, 0.9f);
    EXPECT_TRUE(Step(true, 0.6f));
    EXPECT_FLOAT_EQ(trigger.AimBias(), 1.5f);
    EXPECT_TRUE(Step(true, -1.0f));  // mid-burst draws are ignored
    EXPECT_FLOAT_EQ(trigger.AimBias(), 1.5f);

    Step(false);  // a break keeps the last bias
    EXPECT_FLOAT_EQ(trigger.AimBias(), 1.5f);
    Step(true);
    EXPECT_TRUE(Step(true, 3.0f));
    EXPECT_FLOAT_EQ(trigger.AimBias(), 2.5f);
    Step(false);
    Step(true);
    EXPECT_TRUE(Step(true, -7.0f));
    EXPECT_FLOAT_EQ(trigger.AimBias(), -2.5f);
}

TEST_F(AiTriggerTest, CutBurstOwesNoRest) {
    Step(true);
    EXPECT_TRUE(Step(true, 0.2f));  // burst starts at 0.25
    EXPECT_TRUE(Step(true));
    EXPECT_FALSE(Step(false));  // cut at 0.5, well before its end
    EXPECT_FALSE(trigger.Firing());
    EXPECT_FALSE(Step(true));       // reaction delay again
    EXPECT_TRUE(Step(true, -0.4f));  // 0.75: a full burst plus rest would have held until 1.9
    EXPECT_EQ(trigger.BurstsStarted(), 2);
    EXPECT_FLOAT_EQ(trigger.AimBias(), -1.0f);
}

TEST_F(AiTriggerTest, BreakDuringARestStillWaitsItOut) {
    for (int i = 0; i < 8; ++i) Step(true);  // burst 0.25 to 0.95, ended at 1.0, rest to 1.9
    ASSERT_FALSE(trigger.Firing());
    EXPECT_FALSE(Step(false));  // 1.125
    std::vector<bool> fired;
    for (int i = 0; i < 7; ++i) fired.push_back(Step(true));  // 1.25 .. 2.0
    const std::vector<bool> expected = {false, false, false, false, false, false, true};
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(trigger.BurstsStarted(), 2);
}

TEST_F(AiTriggerTest, ResetClearsTimersButKeepsTheCount) {
    Step(true);
    EXPECT_TRUE(Step(true, 1.0f));
    for (int i = 0; i < 6; ++i) Step(true);  // through the burst's end into the rest (to 1.9)
    ASSERT_FALSE(trigger.Firing());

    trigger.Reset();
    EXPECT_EQ(trigger.BurstsStarted(), 1);
    EXPECT_EQ(trigger.AimBias(), 0.0f);
    EXPECT_FALSE(Step(true));  // the rest is forgotten, the delay is not
    EXPECT_TRUE(Step(true));   // 1.25, inside the old rest
    EXPECT_EQ(trigger.BurstsStarted(), 2);
}

TEST_F(AiTriggerTest, NewProfileLeavesRunningBurstAndRestAlone) {
    Step(true);
    EXPECT_TRUE(Step(true));  // Normal burst: 0.25 to 0.95
    trigger.SetProfile(AiProfile::For(AiDifficulty::Hard));  // burst 1.0, rest 0.25
    EXPECT_EQ(trigger.Profile(), AiProfile::For(AiDifficulty::Hard));
    EXPECT_TRUE(trigger.Firing());
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(Step(true));  // to 0.875
    EXPECT_FALSE(Step(true));  // 1.0: ends by the old end time and rests by the new row, to 1.25
    EXPECT_FALSE(Step(true));  // 1.125

    trigger.SetProfile(AiProfile::For(AiDifficulty::Easy));  // rest 1.6 does not stretch this one
    EXPECT_TRUE(Step(true));   // 1.25
    EXPECT_EQ(trigger.BurstsStarted(), 2);
}

}  // namespace
