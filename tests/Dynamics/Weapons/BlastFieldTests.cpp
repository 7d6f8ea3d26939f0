/*
 * Drives the blast field through its two phases: Detonate shows flashes, raises OnDetonated and
 * queues the blast, and a later ResolvePending or fixed step applies the pushes and damage.
 * Nothing in the physical world changes between the two calls, so the tests set up bodies and
 * ships, detonate, resolve, and then read velocities, block health, shields and chunks. Velocities
 * are mostly read straight after ResolvePending, with no physics step in between, so they hold the
 * blast's impulse alone. The flash tests run frames instead, because flashes age per frame on
 * scaled game time. The parameterized suites carry a name or a number per case, so a failure
 * points at its row.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Dynamics/Ship/ShipReactor.h"
#include "Dynamics/Ship/VoxelChunk.h"
#include "Dynamics/Weapons/BlastFixture.h"
#include "Dynamics/Weapons/EnergyShield.h"
#include "Dynamics/Wreckage/DebrisPool.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Time.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/Shader.h"
#include "Match/WrapGhost.h"
#include "Support/ShipFactory.h"

using namespace Tessaron;
using namespace Tessaron::Engine;
using namespace Tessaron::Dynamics;
using Tessaron::Testing::BlastFixture;
using Tessaron::Testing::MakeShip;
using Tessaron::Testing::PushOnly;
using VoxelSystem::ShipVoxelBody;
using VoxelSystem::VoxelType;

namespace {

// ----- the presets -----

struct PresetCase {
    const char* name;
    // What the preset factory returns; it is compared whole with expected, so a change to a single
    // field fails the row.
    BlastSpec actual;
    BlastSpec expected;
};

// The rows of the game's blast table, typed out field by field.
BlastSpec Row(float radius, float impulse, float damage, Color color, float intensity, float size, float duration,
              float ring, float rays, float coreResist, bool sparesCrew, bool golden, bool coreBlast,
              bool sparesSystems) {
    BlastSpec s;
    s.radius = radius;
    s.impulse = impulse;
    s.damage = damage;
    s.flashColor = color;
    s.flashIntensity = intensity;
    s.flashSize = size;
    s.flashDuration = duration;
    s.flashRing = ring;
    s.flashRays = rays;
    s.coreResist = coreResist;
    s.sparesCrew = sparesCrew;
    s.golden = golden;
    s.coreBlast = coreBlast;
    s.sparesSystems = sparesSystems;
    return s;
}

// Pins every preset to literal numbers. Changing a preset's balance means changing its row here
// too.
TEST(BlastSpecPresets, MatchTheBlastTable) {
    const Color blue{0.2f, 0.5f, 1, 1}, gold{1, 0.8f, 0.18f, 1}, red{1, 0.17f, 0.15f, 1};
    const PresetCase cases[] = {
        {"CoreDefault", BlastSpec::CoreDefault(), Row(3.6f, 11, 22, blue, 13, 11, 0.8f, 1.8f, 1.4f, 0, false, false, true, false)},
        {"CoreDirect", BlastSpec::CoreDirect(), Row(4.6f, 16, 32, blue, 15, 15, 0.95f, 2.2f, 1.7f, 0, false, false, true, false)},
        {"EnergyDefault", BlastSpec::EnergyDefault(), Row(1.3f, 2.5f, 5, gold, 8, 3.4f, 0.42f, 1.1f, 0.8f, 0.85f, true, true, false, true)},
        {"EnergyDirect", BlastSpec::EnergyDirect(), Row(1.6f, 4, 11, gold, 11, 5.2f, 0.5f, 1.5f, 1.2f, 0.85f, true, true, false, true)},
        {"WeaponDefault", BlastSpec::WeaponDefault(), Row(0.8f, 1, 0, red, 5, 3, 0.3f, 0.4f, 1.2f, 0, false, false, false, false)},
        {"WeaponDirect", BlastSpec::WeaponDirect(), Row(1.1f, 2, 0.8f, red, 6.5f, 4.8f, 0.38f, 0.7f, 1.7f, 0, false, false, false, false)},
        {"Burst", BlastSpec::Burst({0.1f, 0.2f, 0.3f, 0.4f}, 1.7f, 3.5f, 0.2f, 0.3f, 1.4f),
         Row(0, 0, 0, {0.1f, 0.2f, 0.3f, 0.4f}, 3.5f, 1.7f, 0.2f, 0.3f, 1.4f, 0, false, false, false, false)},
        {"FusionBurst", BlastSpec::FusionBurst(16, 2),
         Row(2, 6, 16, {1, 0.55f, 0.9f, 1}, 8, 4.8f, 0.5f, 1.4f, 1, 0.5f, false, false, false, false)},
    };
    // EXPECT rather than ASSERT lets the remaining rows be checked after one fails; the name tells
    // which preset drifted.
    for (const PresetCase& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

// ----- detonation and its flashes -----

struct FlashCountCase {
    const char* name;
    BlastSpec spec;
    // How far FlashesShown must rise for one Detonate of this spec.
    int flashes;
};

// Nothing is resolved in the loop, so the queue grows by one per case. The flash-only blast and
// the one with nothing to show are queued and reported as well. The z of 5 must come out as 0 both
// in the event and in the queue.
TEST_F(BlastFixture, DetonateQueuesTheBlastShowsItsFlashesAndReportsItFlat) {
    const FlashCountCase cases[] = {
        {"plain", BlastSpec::WeaponDefault(), 1},
        {"golden", BlastSpec::EnergyDefault(), 3},
        {"core", BlastSpec::CoreDefault(), 5},
        {"flash only", BlastSpec::Burst(Color::White(), 2, 3, 0.2f, 0, 0), 1},
        {"nothing to show", BlastSpec::Burst(Color::White(), 0, 3, 0.2f, 0, 0), 0},
    };
    int queued = 0;
    for (const FlashCountCase& c : cases) {
        // FlashesShown is a running total over the whole test, so each case looks at the
        // difference.
        const int before = field->FlashesShown();
        field->Detonate(Vec3(1, 2, 5), c.spec);
        ++queued;
        EXPECT_EQ(field->FlashesShown() - before, c.flashes) << c.name;
        EXPECT_EQ(field->DetonationCount(), queued) << c.name;
        // Fatal on purpose: back() on an empty vector would be undefined.
        ASSERT_EQ(static_cast<int>(detonations.size()), queued) << c.name;
        EXPECT_EQ(detonations.back().position, Vec3(1, 2, 0)) << c.name;
        EXPECT_EQ(detonations.back().spec, c.spec) << c.name;
        EXPECT_EQ(field->PendingBlasts().back().position, Vec3(1, 2, 0)) << c.name;
    }
    EXPECT_EQ(field->PendingCount(), queued);
}

TEST_F(BlastFixture, CoreBlastExtraFlashesScaleFromTheMainFlash) {
    const BlastSpec spec = BlastSpec::CoreDefault();  // intensity 13, size 11, duration 0.8
    field->Detonate(Vec3(0.0f), spec);
    // The loop below indexes slots 0 to 4, so a wrong count has to stop the test here.
    ASSERT_EQ(field->ActiveFlashCount(), 5);
    struct Expect {
        float intensity, size, duration, ring;
    };
    // The main flash comes first, then four extras whose intensity and size are multiples of its
    // own. The second flash, for example, has intensity 1.9 x 13 = 24.7 and size 0.4 x 11 = 4.4:
    // brighter but much smaller. The order of the rows is the order in which the field shows them.
    const Expect expected[] = {{13, 11, 0.8f, 1.8f},         {1.9f * 13, 0.4f * 11, 0.22f, 0},
                               {0.5f * 13, 1.4f * 11, 1.52f, 0}, {0.45f * 13, 2 * 11, 0.88f, 2},
                               {0.3f * 13, 2.8f * 11, 1.2f, 1.4f}};
    for (int i = 0; i < 5; ++i) {
        const BlastField::Flash& f = *field->ActiveFlashes()[static_cast<size_t>(i)];
        EXPECT_FLOAT_EQ(f.intensity, expected[i].intensity) << i;
        EXPECT_FLOAT_EQ(f.size, expected[i].size) << i;
        EXPECT_FLOAT_EQ(f.duration, expected[i].duration) << i;
        EXPECT_FLOAT_EQ(f.ring, expected[i].ring) << i;
        // Only the main flash carries the spec's rays; the extras have none.
        EXPECT_EQ(f.rays, i == 0 ? 1.4f : 0.0f) << i;
    }
    EXPECT_EQ(field->ActiveFlashes()[1]->color, Color(0.85f, 0.95f, 1, 1));
}

// ----- the queue -----

// Twenty blasts strike one ship at twenty different points; the ship reports each blast's
// centre as the hit point of its area damage, which shows the order they were resolved in.
TEST_F(BlastFixture, TwentyBlastsResolveSixteenThenFourInDetonationOrder) {
    ShipVoxelBody* ship = MakeShip(*scene, {"SSSSSSSSSS", "SSSSCSSSSS", "SSSSSSSSSS"});
    std::vector<float> centres;
    // One blast may damage several blocks and report each time with the same centre, so repeats of
    // the last x are folded into one entry. This works only because neighbouring blasts in the
    // queue have different x values.
    ship->OnDamaged.Subscribe([&](float, Vec3 hit) {
        if (centres.empty() || centres.back() != hit.x) centres.push_back(hit.x);
    });
    // Damage of 0.01 is tiny beside a hull block's 30 health, so the hull lasts through all twenty
    // blasts.
    BlastSpec nick;
    nick.radius = 0.3f;
    nick.damage = 0.01f;
    // Centres run from x = -2.2 to x = 1.6 in steps of 0.2, rising with the detonation index, so a
    // sorted list of centres also proves first in, first out.
    auto xOf = [](int i) { return -2.2f + 0.2f * static_cast<float>(i); };
    for (int i = 0; i < 20; ++i) field->Detonate(Vec3(xOf(i), 0, 0), nick);

    // The step resolves at most sixteen blasts and leaves the other four at the head of the queue
    // for the next step.
    scene->RunFixedStep();
    ASSERT_EQ(centres.size(), 16u);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(centres[static_cast<size_t>(i)], xOf(i)) << i;
    EXPECT_EQ(field->PendingCount(), 4);

    scene->RunFixedStep();
    ASSERT_EQ(centres.size(), 20u);
    for (int i = 16; i < 20; ++i) EXPECT_FLOAT_EQ(centres[static_cast<size_t>(i)], xOf(i)) << i;
    EXPECT_EQ(field->PendingCount(), 0);
}

// A blast that destroys an Energy cell sets off the cell's pop while the step resolves;
// the pop joins the step while the sixteen allow, else it waits for the next.
class ChainJoinTest : public BlastFixture, public ::testing::WithParamInterface<int> {};

// The parameter is the number of filler blasts queued ahead of the one that kills the Energy cell.
// With 14, the fillers, the killing blast and the pop make exactly 16 and all resolve. With 15,
// the killing blast takes the sixteenth place and the pop is left pending.
TEST_P(ChainJoinTest, ChainBlastsJoinTheStepWhileRoomIsLeft) {
    const int queuedBefore = GetParam();
    ShipVoxelBody* ship = MakeShip(*scene, {"SSSSS", "SCSES", "SSSSS"});
    ship->gameObject().AddComponent<ShipReactor>();
    const Vec3i cell(3, 1, 0);
    // Column 3 of the middle row is the E. Checking it first keeps the later Empty check from
    // passing on a wrong cell.
    ASSERT_EQ(ship->Grid()->TypeAt(cell), VoxelType::Energy);
    // The fillers lie 40 units away with a radius of 0.5, so they use up places in the step
    // without touching the ship.
    for (int i = 0; i < queuedBefore; ++i) field->Detonate(Vec3(40, 0, 0), PushOnly(0.5f, 1));
    field->Detonate(ship->CellToWorld(cell), BlastSpec::FusionBurst(100, 0.3f));

    // Called directly rather than through a fixed step, because the returned count is what
    // separates the two outcomes.
    const int resolved = field->ResolvePending();
    ASSERT_EQ(ship->Grid()->TypeAt(cell), VoxelType::Empty);
    // The two beyond the fillers are the killing blast and the pop. The pop is reported as soon as
    // it is detonated, so it is recorded here even when its own resolution has to wait.
    ASSERT_EQ(detonations.size(), static_cast<size_t>(queuedBefore + 2));
    EXPECT_EQ(detonations.back().spec, BlastSpec::EnergyDefault());
    const bool joined = queuedBefore + 2 <= BlastField::MaxBlastsPerStep;
    EXPECT_EQ(resolved, joined ? queuedBefore + 2 : BlastField::MaxBlastsPerStep);
    EXPECT_EQ(field->PendingCount(), joined ? 0 : 1);
}

// 14 and 15 sit on either side of the limit; 0 is the plain case with plenty of room.
INSTANTIATE_TEST_SUITE_P(Room, ChainJoinTest, ::testing::Values(0, 14, 15), ::testing::PrintToStringParamName());

// ----- pushes -----

struct PushCase {
    const char* name;
    BlastSpec spec;
    // Bodies lighter than this get the impulse times mass / lightBodyMass: a mass of 0.1 against
    // 0.5 gives 16 x 0.2 = 3.2. Zero turns the scaling off.
    float lightBodyMass;
    float mass;
    float boxX;  // the box (side 0.5, or 1 when it holds the centre) sits on the x axis
    // Half the side, so the near face of a box outside the centre is at boxX - half. For 1.25 and
    // 0.25 that is 1.0, half of the radius 2, which leaves half of the impulse 10. At 2.25 the
    // face is exactly 2 away and nothing is left.
    float half;
    float expectedImpulse;  // along +x
};

class PushTest : public BlastFixture, public ::testing::WithParamInterface<PushCase> {};

TEST_P(PushTest, ImpulseFallsWithTheNearestPointAndScalesLightBodies) {
    const PushCase& c = GetParam();
    field->lightBodyMass = c.lightBodyMass;
    RigidBody* body = MakeBox(Vec3(c.boxX, 0, 0), c.half, c.mass);
    field->Detonate(Vec3(0.0f), c.spec);
    field->ResolvePending();
    const Vec3 v = body->LinearVelocity();
    // The body starts at rest, so its velocity times its mass is the impulse it received.
    EXPECT_NEAR(v.x * c.mass, c.expectedImpulse, 1e-4f);
    EXPECT_NEAR(v.y, 0.0f, 1e-6f);
    // The contact point and the centre of mass both lie on the x axis, so the push has no lever
    // arm and must not cause spin.
    EXPECT_NEAR(body->AngularVelocity().z, 0.0f, 1e-5f);
}

// The name of each case becomes part of the test's name, so it has to be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Blasts, PushTest,
    ::testing::Values(
        // The nearest point is the centre itself: the full impulse, scaled below 0.5 of mass.
        PushCase{"LightBodyAtTheCentre", BlastSpec::CoreDirect(), 0.5f, 0.1f, 0.2f, 0.5f, 3.2f},
        PushCase{"HeavyBodyAtTheCentre", BlastSpec::CoreDirect(), 0.5f, 2.0f, 0.2f, 0.5f, 16.0f},
        PushCase{"ScalingTurnedOff", BlastSpec::CoreDirect(), 0.0f, 0.1f, 0.2f, 0.5f, 16.0f},
        PushCase{"HalfwayOut", Testing::PushOnly(2, 10), 0.5f, 1.0f, 1.25f, 0.25f, 5.0f},
        PushCase{"ExactlyAtTheRadius", Testing::PushOnly(2, 10), 0.5f, 1.0f, 2.25f, 0.25f, 0.0f},
        PushCase{"FlashOnly", BlastSpec::Burst(Color::White(), 3, 3, 0.3f, 0, 0), 0.5f, 1.0f, 0.2f, 0.5f, 0.0f}),
    [](const ::testing::TestParamInfo<PushCase>& info) { return std::string(info.param.name); });

TEST_F(BlastFixture, AShipOfManyCollidersIsPushedOnceAtItsNearestPoint) {
    ShipVoxelBody* ship = MakeShip(*scene, {"SSS", "SCS", "SSS"});
    RigidBody* body = ship->Body();
    // With several colliders in reach, a field that pushed once per collider would give a multiple
    // of the expected velocity.
    ASSERT_GT(ship->ColliderCount(), 4);
    // Left of the ship and level with its top row: several blocks are in reach, the nearest
    // point is on the left face at y = 0.5, off the line through the centre of mass.
    const Vec3 c(-2.0f, 0.5f, 0.0f);
    field->Detonate(c, PushOnly(2.5f, 10));
    // Taken before resolving, so the expected values rest on the pose that the blast met.
    const Vec3 com = body->WorldCenterOfMass();
    field->ResolvePending();

    // Three blocks of side 0.5 put the left face at x = -0.75. That is 1.25 from the centre, half
    // of the 2.5 radius, so half of the impulse remains.
    const Vec3 p(-0.75f, 0.5f, 0.0f);
    const float a = glm::length(p - c) / 2.5f;
    // The strength comes from the distance to the nearest point, but the direction runs from the
    // blast centre to the centre of mass. The 0.5 is the light body mass, which this test leaves
    // at its default.
    const Vec3 impulse = glm::normalize(com - c) * (std::min(body->Mass() / 0.5f, 1.0f) * (1 - a) * 10);
    const Vec3 v = body->LinearVelocity();
    EXPECT_NEAR(v.x, impulse.x / body->Mass(), 1e-4f);
    EXPECT_NEAR(v.y, impulse.y / body->Mass(), 1e-4f);
    const Vec3 arm = p - com;
    // The spin is the planar cross product of arm and impulse over the inertia; the impulse acts
    // at the nearest point even though it is aimed at the centre of mass.
    EXPECT_NEAR(body->AngularVelocity().z, (arm.x * impulse.y - arm.y * impulse.x) / body->SolverInertia(), 1e-4f);
}

class FreshCubeTest : public BlastFixture, public ::testing::WithParamInterface<int> {};

// A cube 0.3 from the centre, thrown along +y: while it is younger than 0.1 s it keeps to its
// launch direction, afterwards it is pushed away from the centre (+x) like any body.
TEST_P(FreshCubeTest, AFreshCubeIsPushedAlongItsLaunchDirection) {
    // A fixed step is 0.02 s, so the ages are 0, 0.04 and 0.12 s, and only the last is past the
    // 0.1 s limit.
    const int ageSteps = GetParam();
    GameObject* poolObject = scene->CreateObject("DebrisPool");
    auto* pool = poolObject->AddComponent<DebrisPool>();
    DebrisPiece* cube = pool->Spawn(Vec3(0.3f, 0, 0), Quat(1, 0, 0, 0), 0.5f, nullptr, Vec3(0.0f), Vec3(0.0f),
                                    Vec3(0, 1, 0), 0.0f, VoxelType::Shell, nullptr);
    for (int i = 0; i < ageSteps; ++i) scene->RunFixedStep();
    RigidBody* body = cube->body.Get();
    // The steps that aged the cube may also have moved and turned it. Putting the pose back and
    // clearing both velocities leaves the blast as the only source of motion.
    body->SetLinearVelocity(Vec3(0.0f));
    body->SetAngularVelocity(Vec3(0.0f));
    body->SetPosition(Vec3(0.3f, 0, 0));
    body->SetRotation(Quat(1, 0, 0, 0));
    // Checks that the cube's real age, from its spawn time, falls on the same side of the limit as
    // the parameter; otherwise the expected direction would be the wrong one.
    ASSERT_EQ(Time::FixedTime() - cube->spawnTime < BlastField::FreshCubeSeconds, ageSteps * 0.02f < 0.1f);

    field->Detonate(Vec3(0.0f), BlastSpec::CoreDefault());
    field->ResolvePending();
    // Only the direction is tested. Normalizing needs a nonzero velocity, which the blast's 3.6
    // radius ensures for a cube 0.3 away.
    const Vec3 dir = glm::normalize(body->LinearVelocity());
    const Vec3 expected = ageSteps * 0.02f < 0.1f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
    EXPECT_NEAR(dir.x, expected.x, 1e-4f);
    EXPECT_NEAR(dir.y, expected.y, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Ages, FreshCubeTest, ::testing::Values(0, 2, 6), ::testing::PrintToStringParamName());

// All three boxes have their near face 0.25 from the centre, well inside the radius of 2. The free
// one proves that the blast acted, so the zero velocities of the other two mean something.
TEST_F(BlastFixture, KinematicAndExcludedBodiesAreLeftAlone) {
    RigidBody* kinematic = MakeBox(Vec3(0.5f, 0, 0));
    kinematic->SetKinematic(true);
    RigidBody* excluded = MakeBox(Vec3(-0.5f, 0, 0));
    RigidBody* free = MakeBox(Vec3(0, 0.5f, 0));
    field->Detonate(Vec3(0.0f), PushOnly(2, 10), excluded, false);
    field->ResolvePending();
    EXPECT_EQ(kinematic->LinearVelocity(), Vec3(0.0f));
    EXPECT_EQ(excluded->LinearVelocity(), Vec3(0.0f));
    EXPECT_GT(free->LinearVelocity().y, 0.0f);
}

// ----- damage, shields and chunks -----

struct SoakCase {
    const char* name;
    // Passed to Detonate with the blast; when false, a raised shield is bypassed and keeps its
    // charge.
    bool shieldSoaks;
    bool excludeShip;
    float pulseCapacity;  // < 0: no shield raised
    float expectedHealth;  // of the block at the centre, from 30
    // A pulse that is used up exactly still counts as up; only damage beyond its capacity brings
    // it down.
    bool shieldUpAfter;
};

class SoakTest : public BlastFixture, public ::testing::WithParamInterface<SoakCase> {};

// A fusion orb's blast of 16 centred on one hull block.
TEST_P(SoakTest, ARaisedShieldSoaksFirstAndPassesTheOverflow) {
    const SoakCase& c = GetParam();
    ShipVoxelBody* ship = MakeShip(*scene, {"SSSSS", "SCSSS", "SSSSS"});
    // The component is present in every case, but it soaks nothing until a pulse is activated.
    auto* shield = ship->gameObject().AddComponent<EnergyShield>();
    if (c.pulseCapacity >= 0) {
        ASSERT_TRUE(shield->ActivatePulse(2.0f, c.pulseCapacity));
    }
    const Vec3i cell(3, 1, 0);
    const Vec3 centre = ship->CellToWorld(cell);
    // The blast is centred on the block, so distance takes nothing off the 16. Its radius of 0.2
    // is less than half a block's 0.25, so the neighbours are out of reach.
    field->Detonate(centre, BlastSpec::FusionBurst(16, 0.2f), c.excludeShip ? ship->Body() : nullptr, c.shieldSoaks);
    field->ResolvePending();
    EXPECT_FLOAT_EQ(ship->Grid()->At(cell).health, c.expectedHealth);
    EXPECT_EQ(shield->IsActive(), c.shieldUpAfter);
    if (c.excludeShip) {
        // Excluding the ship's body spares it the push as well as the damage.
        EXPECT_EQ(ship->Body()->LinearVelocity(), Vec3(0.0f));
    }
}

// Against a capacity of 3, 13 of the 16 pass and the block drops from 30 to 17. A capacity of 16
// takes everything and the block keeps its 30. Without soaking, or without a shield, the block
// takes all 16 and is left with 14.
INSTANTIATE_TEST_SUITE_P(
    Shields, SoakTest,
    ::testing::Values(SoakCase{"CollapsesAndPassesThirteen", true, false, 3.0f, 17.0f, false},
                      SoakCase{"HoldsAnExactFit", true, false, 16.0f, 30.0f, true},
                      SoakCase{"NotSoakingIgnoresTheShield", false, false, 3.0f, 14.0f, true},
                      SoakCase{"NoShieldTakesItAll", true, false, -1.0f, 14.0f, false},
                      SoakCase{"TheOwnerIsSpared", true, true, -1.0f, 30.0f, false}),
    [](const ::testing::TestParamInfo<SoakCase>& info) { return std::string(info.param.name); });

TEST_F(BlastFixture, ABlastWithoutDamageShovesButHurtsAndShattersNothing) {
    // Cutting the hull between the crew and the last two blocks makes those two a chunk (the
    // crew's own neighbour stays, or its loss would breach the crew).
    ShipVoxelBody* ship = MakeShip(*scene, {"CSSSS"});
    VoxelSystem::VoxelChunk* chunk = nullptr;
    // Subscribed before the cut, since the chunk is announced while DestroyVoxel runs.
    ship->OnChunkSevered.Subscribe([&](VoxelSystem::VoxelChunk* c) { chunk = c; });
    ship->DestroyVoxel(Vec3i(2, 0, 0), ship->CellToWorld(Vec3i(2, 0, 0)));
    ASSERT_NE(chunk, nullptr);
    // The cut may have set the chunk moving; starting from rest makes the sign of its velocity the
    // blast's doing.
    chunk->Body()->SetLinearVelocity(Vec3(0.0f));
    // Over the chunk's outer block, out of the crew's reach.
    const Vec3 at = ship->CellToWorld(Vec3i(4, 0, 0)) + Vec3(0, 0.5f, 0);
    // This block's near edge is 1.25 to the side of the blast centre, beyond the larger of the two
    // radii, 1.1.
    const float hullHealth = ship->Grid()->At(Vec3i(1, 0, 0)).health;

    // WeaponDefault has an impulse of 1 but zero damage. It goes off above the block, so the chunk
    // is pushed down and must stay whole.
    field->Detonate(at, BlastSpec::WeaponDefault());
    field->ResolvePending();
    EXPECT_FALSE(chunk->IsShattered());
    EXPECT_LT(chunk->Body()->LinearVelocity().y, 0.0f);

    // The same spot with 0.8 damage: any damage, however small, is what the chunk does not survive
    // here.
    field->Detonate(at, BlastSpec::WeaponDirect());
    field->ResolvePending();
    EXPECT_TRUE(chunk->IsShattered());
    EXPECT_EQ(ship->Grid()->At(Vec3i(1, 0, 0)).health, hullHealth);  // out of reach
}

TEST_F(BlastFixture, AShipKilledByABlastIsStillPushedByIt) {
    Testing::ShipOptions options;
    // Keeps the hull together on death, so the push can still be read from the ship's own body.
    options.beforeBuild = [](ShipVoxelBody& s) { s.breakApartOnDeath = false; };
    ShipVoxelBody* ship = MakeShip(*scene, {"SSS", "SCS", "SSS"}, options);
    field->Detonate(Vec3(-1.5f, 0, 0), BlastSpec::CoreDirect());
    field->ResolvePending();
    EXPECT_TRUE(ship->IsDestroyed());
    EXPECT_GT(ship->Body()->LinearVelocity().x, 0.0f);
}

// ----- flashes -----

TEST_F(BlastFixture, FlashesAgeOnGameTimeDriftAndReturnToThePool) {
    // Six flashes are prewarmed; the count must return to this once the flash has expired.
    const int spare = field->FreeFlashCount();
    ASSERT_EQ(spare, 6);
    field->ShowFlash(Vec3(1, 1, 3), Color(1, 0, 0, 1), 2, 4, 1.0f, 0.5f, 0.25f, Vec3(2, 0, 7), 0.1f);
    ASSERT_EQ(field->ActiveFlashCount(), 1);
    // The reference is still used after the flash expires, which works because the pool keeps the
    // object and merely deactivates it.
    BlastField::Flash& flash = *field->ActiveFlashes()[0];
    // The z passed in, 3, gives way to the field's own flash depth; the velocity likewise loses
    // its z of 7.
    EXPECT_EQ(flash.transform->Position(), Vec3(1, 1, field->flashDepth));
    EXPECT_EQ(flash.transform->LocalScale(), Vec3(4, 4, 1));
    EXPECT_EQ(flash.velocity, Vec3(2, 0, 0));
    EXPECT_TRUE(flash.gameObject->ActiveSelf());
    EXPECT_NE(flash.gameObject->GetComponent<Core::WrapGhost>(), nullptr);
    EXPECT_EQ(flash.gameObject->GetComponent<MeshRenderer>()->SharedMaterial(), field->FlashMaterial());
    const MaterialPropertyBlock& block = flash.renderer->PropertyBlock();
    // The fallback of -1 tells a progress that was set to 0 from one that was never set.
    EXPECT_EQ(block.GetFloat("_Progress", -1), 0.0f);
    EXPECT_EQ(block.GetColor("_BaseColor"), Color(1, 0, 0, 1));
    EXPECT_EQ(block.GetFloat("_Swirl"), 0.1f);

    // Two frames of 0.25 s make half of the 1 s duration, so progress is 0.5 and x has drifted
    // from 1 to 1 + 2 x 0.5 = 2.
    scene->RunFrame(0.25f);
    scene->RunFrame(0.25f);
    EXPECT_NEAR(flash.renderer->PropertyBlock().GetFloat("_Progress"), 0.5f, 1e-4f);
    EXPECT_NEAR(flash.transform->Position().x, 2.0f, 1e-4f);

    // Paused, the flash waits.
    Time::SetTimeScale(0.0f);
    // Three seconds would outlast the flash three times over if it aged on real time.
    scene->RunFrame(3.0f);
    EXPECT_EQ(field->ActiveFlashCount(), 1);
    Time::SetTimeScale(1.0f);

    // Another 0.6 s brings the age to 1.1 s, past the duration of 1.
    scene->RunFrame(0.3f);
    scene->RunFrame(0.3f);
    EXPECT_EQ(field->ActiveFlashCount(), 0);
    EXPECT_FALSE(flash.gameObject->ActiveSelf());
    EXPECT_EQ(field->FreeFlashCount(), spare);
}

TEST_F(BlastFixture, FlashesWithoutSizeOrDurationAreNotShown) {
    // Size 0 here and duration 0 in the next call: either is enough for the flash to be dropped,
    // and neither counts as shown.
    field->ShowFlash(Vec3(0.0f), Color::White(), 1, 0, 1, 0, 0, Vec3(0.0f), 0);
    field->ShowFlash(Vec3(0.0f), Color::White(), 1, 1, 0, 0, 0, Vec3(0.0f), 0);
    EXPECT_EQ(field->ActiveFlashCount(), 0);
    EXPECT_EQ(field->FlashesShown(), 0);
}

TEST_F(BlastFixture, AnExpiredFlashHandsItsSlotToTheLastOne) {
    field->ShowFlash(Vec3(0.0f), Color::White(), 1, 1, 0.1f, 0, 0, Vec3(0.0f), 0);
    field->ShowFlash(Vec3(0.0f), Color::White(), 1, 1, 1.0f, 0, 0, Vec3(0.0f), 0);
    field->ShowFlash(Vec3(0.0f), Color::White(), 1, 1, 2.0f, 0, 0, Vec3(0.0f), 0);
    // After 0.2 s only the first flash, with its 0.1 s duration, has expired. The last one moves
    // into its slot, turning durations 0.1, 1, 2 into 2, 1, so the order of active flashes is not
    // stable.
    scene->RunFrame(0.2f);
    ASSERT_EQ(field->ActiveFlashCount(), 2);
    EXPECT_EQ(field->ActiveFlashes()[0]->duration, 2.0f);
    EXPECT_EQ(field->ActiveFlashes()[1]->duration, 1.0f);
}

// Nine flashes against six prewarmed force three new ones, and all nine are free after Clear: the
// pool grows and does not shrink back.
TEST_F(BlastFixture, MoreFlashesThanPrewarmedAreMadeAndKept) {
    for (int i = 0; i < 9; ++i) field->ShowFlash(Vec3(0.0f), Color::White(), 1, 1, 0.1f, 0, 0, Vec3(0.0f), 0);
    EXPECT_EQ(field->ActiveFlashCount(), 9);
    EXPECT_EQ(field->FreeFlashCount(), 0);
    field->Clear();
    EXPECT_EQ(field->ActiveFlashCount(), 0);
    EXPECT_EQ(field->FreeFlashCount(), 9);
}

TEST_F(BlastFixture, ClearDropsQueuedBlastsBeforeTheyAct) {
    RigidBody* body = MakeBox(Vec3(0.5f, 0, 0));
    field->Detonate(Vec3(0.0f), PushOnly(2, 10));
    field->Clear();
    EXPECT_EQ(field->PendingCount(), 0);
    EXPECT_EQ(field->ActiveFlashCount(), 0);
    // The box is well within reach, so a blast still in the queue would push it during this step.
    scene->RunFixedStep();
    EXPECT_EQ(body->LinearVelocity(), Vec3(0.0f));
}

TEST_F(BlastFixture, TheFieldIsMadeOnceAndItsMaterialFromTheFlashShader) {
    EXPECT_EQ(BlastField::GetOrCreate(), field);
    EXPECT_EQ(BlastField::Instance(), field);
    EXPECT_EQ(field->gameObject().Name(), "BlastField");
    Material* m = field->FlashMaterial();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Name(), BlastField::FlashMaterialName);
    EXPECT_EQ(m->GetShader(), Shader::Find(BlastField::FlashShaderName));
    // The field pointer must not be used after this line; the fixture's TearDown does not touch
    // it.
    Object::DestroyImmediate(&field->gameObject());
    EXPECT_EQ(BlastField::Instance(), nullptr);
}

TEST_F(BlastFixture, ASceneMaterialIsUsedForFlashesMadeAfterItIsSet) {
    Material* own = Material::Create(Shader::Find(Shader::ParticlesAdditive), "OwnFlash");
    GameObject* go = scene->CreateObject("OtherField");
    // The object stays inactive while its settings are filled in. Activating it prewarms the
    // flashes, so the material and the count have to be set before that.
    go->SetActive(false);
    auto* other = go->AddComponent<BlastField>();
    other->flashMaterial = own;
    other->prewarmFlashes = 2;
    go->SetActive(true);
    EXPECT_EQ(other->FreeFlashCount(), 2);
    EXPECT_EQ(other->FlashMaterial(), own);
    other->ShowFlash(Vec3(0.0f), Color::White(), 1, 1, 1, 0, 0, Vec3(0.0f), 0);
    EXPECT_EQ(other->ActiveFlashes()[0]->renderer->SharedMaterial(), own);
}

}  // namespace
