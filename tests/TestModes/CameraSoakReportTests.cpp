/*
 * Checks the camera soak's report and its way of throwing a ship against figures worked out by
 * hand. The report tests feed one fixed run of ten samples, or none, through BuildReport and
 * compare the summary, CSV and segment text exactly, so a change of wording or rounding there
 * fails here too. The percentile rule is pinned separately, and the last test places a real rigid
 * body in an empty scene.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"
#include "Engine/Physics/RigidBody.h"
#include "TestModes/CameraSoak.h"

using Tessaron::Core::CameraSoak;

namespace {

// Ten frames worked by hand with 5 pixels a world unit (a 100 px tall view 20 units high): the
// camera steps right, once back, jumps a whole arena width (no motion, as the framing's re-wrap),
// then a disturbance keeps the next three frames out of the figures.
std::vector<CameraSoak::Sample> HandWorkedSamples() {
    struct Row {
        float x, size, worst, since;
    };
    // Rows count from 0. `size` is half the view height, so 10 gives 100 / 20 = 5 px a unit. Row 5
    // jumps 180 units, twice the arenaHalf.x of Inputs, and must stay equal to it to pass as a
    // wrap. The `since` values bracket the settling limit: 1.4 is still left out, 1.5 counts.
    const Row rows[] = {
        {0, 10, 0.5f, 5},    {1, 10, 0.5f, 5},    {2, 10, 0.5f, 5},    {3, 10, 1.2f, 5},   {2, 11, 0.5f, 5},
        {-178, 10, 0.5f, 5}, {-177, 10, 0.5f, 0.5f}, {-176, 10, 0.5f, 1.3f}, {-175, 10, 0.5f, 1.4f}, {-174, 10, 0.5f, 1.5f},
    };
    std::vector<CameraSoak::Sample> samples;
    int i = 0;
    for (const Row& r : rows) {
        CameraSoak::Sample s;
        s.time = 0.02f * static_cast<float>(i++);
        s.centre = {r.x, 0.0f};
        s.size = r.size;
        s.aspect = 1.6f;
        s.worstFraction = r.worst;
        s.sinceEvent = r.since;
        // The time line has already advanced `i`, so 10 means the last row. The summary expects 3,
        // not the sum 12: the field is a running total.
        s.levelChanges = i == 10 ? 3 : 1;
        samples.push_back(s);
    }
    return samples;
}

CameraSoak::ReportInputs Inputs(bool convoy = false) {
    CameraSoak::ReportInputs in;
    in.convoy = convoy;
    in.stressCount = 2;
    in.pixelHeight = 100;
    in.arenaHalf = {90.0f, 54.0f};
    in.vanishReports = 0;
    return in;
}

// Sorted, the jerks are 0, 0, 0, 5, 9.09: p50 takes index 2, while p95 (0.95 * 4 = 3.8) and p99
// both round to index 4, the maximum. The widest view comes from the frame of size 11: 2 * 11 = 22
// tall, times 1.6 = 35.2 wide.
TEST(CameraSoakReport, TheSummaryHoldsTheFiguresWorkedOutByHand) {
    const auto report = CameraSoak::BuildReport(HandWorkedSamples(), Inputs());
    // Counted: frames 2, 3, 4, 5 and 9. Jerks 0, 0, 9.09 (a reversal at 100/22 px a unit), 5, 0;
    // zoom jerks 0, 0, 4.55, 10, 0; one of two moving steps reverses; frame 3 has a ship out.
    EXPECT_EQ(report.summary,
              "[CAMSOAK] frames 10 counted 5 aspect 1.60 stress 2 zoom changes 3 | jerk px p50 0.00 p95 9.09 p99 9.09 "
              "max 9.09 | zoom jerk px p95 10.00 max 10.00 | reversals 1/2 (50.0%) | ship out of view 1/5 (20.0%) | "
              "widest view 35.2 of arena 180 tall 22.0 of 108 | vanish reports 0");
    EXPECT_TRUE(report.segmentLines.empty());

    std::istringstream csv(report.csv);
    std::vector<std::string> lines;
    for (std::string line; std::getline(csv, line);) lines.push_back(line);
    // An assertion that stops the test, since the indexing below would run past a shorter list.
    ASSERT_EQ(lines.size(), 11u) << "a header and a row a frame";
    EXPECT_EQ(lines[0], "t,x,y,size,worst,level,sinceEvent,wholeWidth,wholeHeight");
    EXPECT_EQ(lines[1], "0.000,0.000,0.000,10.000,0.500,0,5.00,0,0");
    EXPECT_EQ(lines[7], "0.120,-177.000,0.000,10.000,0.500,0,0.50,0,0");
}

TEST(CameraSoakReport, TheConvoyListsEverySegmentWithItsWorstStepAndCuts) {
    auto samples = HandWorkedSamples();
    samples[9].segment = 3;
    samples[9].centre.x = samples[8].centre.x + 30.0f;  // a 150 px cut
    const auto report = CameraSoak::BuildReport(samples, Inputs(true));
    EXPECT_NE(report.summary.find(" zoom changes 3 cuts over 100 px 1 | jerk"), std::string::npos) << report.summary;
    std::istringstream lines(report.segmentLines);
    std::vector<std::string> segs;
    for (std::string line; std::getline(lines, line);) segs.push_back(line);
    ASSERT_EQ(segs.size(), 24u);
    // The nine other frames stay in segment 0. Its worst step is one unit, 5 px: the 900 px wrap
    // of frame 5 counts neither as a step nor as a cut.
    EXPECT_EQ(segs[0], "seg 0 dir 0 side-by-side worst step 5 px, cuts 0");
    EXPECT_EQ(segs[3], "seg 3 dir 45 side-by-side worst step 150 px, cuts 1");
    // A segment without samples still gets its line, with zeros.
    EXPECT_EQ(segs[23], "seg 23 dir 315 top-and-bottom worst step 0 px, cuts 0");
}

// Guards the divisions by a count of zero: shares read 0/0 (0%), and the CSV keeps its header. A
// vanish count of -1 is printed as it is.
TEST(CameraSoakReport, WithNoSamplesEveryFigureIsZeroAndTheAspectUnknown) {
    CameraSoak::ReportInputs in = Inputs();
    in.stressCount = 0;
    in.vanishReports = -1;
    const auto report = CameraSoak::BuildReport({}, in);
    EXPECT_EQ(report.summary,
              "[CAMSOAK] frames 0 counted 0 aspect ? stress 0 zoom changes 0 | jerk px p50 0.00 p95 0.00 p99 0.00 max "
              "0.00 | zoom jerk px p95 0.00 max 0.00 | reversals 0/0 (0%) | ship out of view 0/0 (0%) | widest view 0.0 "
              "of arena 180 tall 0.0 of 108 | vanish reports -1");
    EXPECT_EQ(report.csv, "t,x,y,size,worst,level,sinceEvent,wholeWidth,wholeHeight\n");
}

// The index is the fraction times (count - 1). Both ties are needed: rounding halves up would pass
// 1.5 but fail 0.5, and rounding down the reverse.
TEST(CameraSoakReport, PercentilesRoundTheirIndexHalvesToEven) {
    const std::vector<float> five{1, 2, 3, 4, 5}, two{1, 2};
    EXPECT_EQ(CameraSoak::Percentile(five, 0.5), 3);
    EXPECT_EQ(CameraSoak::Percentile(five, 0.95), 5);
    EXPECT_EQ(CameraSoak::Percentile(two, 0.5), 1) << "index 0.5 goes to the even 0";
    EXPECT_EQ(CameraSoak::Percentile({1, 2, 3, 4}, 0.5), 3) << "index 1.5 goes to the even 2";
    EXPECT_EQ(CameraSoak::Percentile({}, 0.5), 0);
}

}  // namespace

namespace {

using namespace Tessaron::Engine;

TEST(CameraSoakThrow, AThrownShipLandsOffThePlanetInsideTheArenaCirclingTheCentre) {
    auto scene = Scene::Load(nullptr);
    auto* body = scene->CreateObject("Ship")->AddComponent<RigidBody>();
    struct Case {
        Vec2 at, expected;
    };
    const Case cases[] = {
        {{20, 0}, {20, 0}},      // far enough off: as it is
        {{5, -3}, {19, -3}},     // within 12 units of the centre: 14 along +x
        {{100, 10}, {-80, 10}},  // past the right edge: wrapped in
    };
    // One body serves all cases, so Place must replace the position and velocity left by the
    // previous one. No physics step runs before the checks.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.y);
        CameraSoak::Place(*body, c.at);
        EXPECT_NEAR(body->Position().x, c.expected.x, 1e-4f);
        EXPECT_NEAR(body->Position().y, c.expected.y, 1e-4f);
        const Vec3 v = body->LinearVelocity();
        EXPECT_NEAR(glm::length(Vec2{v.x, v.y}), 6.0f, 1e-4f);
        // Dot product with the position, which scales the error by up to about 80 units, hence the
        // looser tolerance.
        EXPECT_NEAR(v.x * c.expected.x + v.y * c.expected.y, 0.0f, 1e-3f) << "at right angles to the position";
        EXPECT_GT(c.expected.x * v.y - c.expected.y * v.x, 0.0f) << "anticlockwise";
    }
}

}  // namespace
