#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"
#include "Engine/Physics/Physics.h"
#include "Net/NetAuthority.h"
#include "Support/ShipFactory.h"

using namespace Tessaron;
using namespace Tessaron::Engine;
using namespace Tessaron::VoxelSystem;
using Tessaron::Net::NetAuthority;
using Tessaron::Net::NetRole;
using Tessaron::Testing::MakeShip;
using Tessaron::Testing::ShipOptions;

namespace {

std::string CellText(Vec3i c) { return std::to_string(c.x) + "," + std::to_string(c.y); }

// Every event of one ship, and the two static ones, as text lines in the order raised.
struct EventTrace {
    std::vector<std::string> lines;

    void Attach(ShipVoxelBody& ship) {
        ShipVoxelBody* s = &ship;
        ship.OnDamaged.Subscribe([this](float taken, Vec3) { lines.push_back("Damaged " + Num(taken)); });
        ship.OnVoxelHealthChanged.Subscribe(
            [this](Vec3i c, float h, Vec3) { lines.push_back("HealthChanged " + CellText(c) + " " + Num(h)); });
        ship.OnVoxelDestroyed.Subscribe([this, s](Vec3i c, Voxel v) {
            lines.push_back("Destroyed " + CellText(c) + " " + VoxelTypeName(v.type) +
                            (s->LastDestroyWasDirect() ? " direct" : ""));
        });
        ship.OnDirectHitDestroyed.Subscribe([this](Vec3i c, Voxel, Vec3) { lines.push_back("DirectHit " + CellText(c)); });
        ship.OnDecompression.Subscribe([this](BreachInfo b) { lines.push_back("Decompression " + CellText(b.cell)); });
        ship.OnShipDestroyed.Subscribe([this] { lines.push_back("ShipDestroyed"); });
        ship.OnGridRebuilt.Subscribe([this] { lines.push_back("GridRebuilt"); });
        ship.OnChunkSevered.Subscribe([this](VoxelChunk*) { lines.push_back("ChunkSevered"); });
        ShipVoxelBody::OnVoxelPopped.Subscribe(
            [this](Vec3, VoxelType t, Color) { lines.push_back("Popped " + VoxelTypeName(t)); });
        ShipVoxelBody::OnAnyShipDestroyed.Subscribe(
            [this](ShipVoxelBody*, Vec3, Vec3, float r) { lines.push_back("AnyShipDestroyed " + Num(r)); });
    }
    static std::string Num(float f) { return std::to_string(static_cast<int>(f * 100.0f + 0.5f) / 100.0f).substr(0, 5); }
};

class ShipDamageTest : public ::testing::Test {
protected:
    void SetUp() override { scene = Scene::Load(nullptr); }
    void TearDown() override { NetAuthority::ResetStatics(); }
    std::unique_ptr<Scene> scene;
};

// ----- the road of a shot -----

struct TraceCase {
    const char* name;
    bool direct;    // the Shell beside the crew is the shot's target, else its splash kills it
    bool lastCrew;  // that crew block is the ship's last
};

class ShotTraceTest : public ShipDamageTest, public ::testing::WithParamInterface<TraceCase> {};

// Row y = 0: the Shell at (0, 0) stands beside Crew (1, 0); a second Crew at (4, 0) unless the
// first is the last. Row y = 1 is hull over the whole width.
TEST_P(ShotTraceTest, EventsComeInTheirOrderAndTheShotRebuildsOnce) {
    const TraceCase& tc = GetParam();
    ShipVoxelBody* ship = MakeShip(*scene, {"SSSSS", tc.lastCrew ? "SCSRS" : "SCSRC"});
    EventTrace trace;
    trace.Attach(*ship);

    if (tc.direct)
        ship->ApplyBlast({0, 0, 0}, 30.0f, 0.1f, Vec3(0.0f));  // splash of 3 to the neighbours
    else
        ship->ApplyBlast({-1, 0, 0}, 30.0f, 1.0f, Vec3(0.0f));  // outside the grid; +x splash hits (0, 0)

    std::vector<std::string> expected = {"Damaged 30.00", "Popped Shell",
                                         std::string("Destroyed 0,0 Shell") + (tc.direct ? " direct" : "")};
    if (tc.direct) expected.push_back("DirectHit 0,0");
    expected.insert(expected.end(), {"Popped Crew", "Destroyed 1,0 Crew", "Decompression 1,0"});
    if (tc.lastCrew) {
        // Radius: half the larger grid side, 5 cells of 0.5.
        expected.insert(expected.end(), {"AnyShipDestroyed 1.250", "ShipDestroyed"});
        for (int i = 0; i < 7; ++i) expected.push_back("Popped Shell");
        expected.push_back("Popped Core");
    } else if (tc.direct) {
        // The splash reaches the hull above the hit; the crew's cell is empty by now.
        expected.insert(expected.end(), {"Damaged 3.000", "HealthChanged 0,1 27.00"});
    }
    expected.push_back("GridRebuilt");
    EXPECT_EQ(trace.lines, expected);

    EXPECT_EQ(ship->IsDestroyed(), tc.lastCrew);
    EXPECT_EQ(ship->gameObject().ActiveSelf(), !tc.lastCrew);
    EXPECT_FALSE(ship->LastDestroyWasDirect());
    EXPECT_EQ(ship->BatchDepth(), 0);
}

INSTANTIATE_TEST_SUITE_P(Variants, ShotTraceTest,
                         ::testing::Values(TraceCase{"DirectCrewLeft", true, false}, TraceCase{"DirectLastCrew", true, true},
                                           TraceCase{"SplashCrewLeft", false, false},
                                           TraceCase{"SplashLastCrew", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ----- one block -----

TEST_F(ShipDamageTest, DamageTakesHealthAndReportsWhatWasTaken) {
    ShipVoxelBody* ship = MakeShip(*scene, {"SSCR"});
    EventTrace trace;
    trace.Attach(*ship);

    ship->ApplyDamage({0, 0, 0}, 4.0f, Vec3(0.0f));
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"Damaged 4.000", "HealthChanged 0,0 26.00"}));
    EXPECT_FLOAT_EQ(ship->Grid()->At({0, 0, 0}).health, 26.0f);
    scene->RunFrame(0.0f);  // 26 of 30 is below the fade line: the overlay draws it now
    EXPECT_TRUE(ship->IsFaded({0, 0, 0}));

    // What is taken never exceeds the health left; the block then goes.
    ship->Grid()->At({0, 0, 0}).health = 3.0f;
    trace.lines.clear();
    ship->ApplyDamage({0, 0, 0}, 10.0f, Vec3(0.0f));
    ASSERT_GE(trace.lines.size(), 3u);
    EXPECT_EQ(trace.lines[0], "Damaged 3.000");
    EXPECT_EQ(trace.lines[2], "Destroyed 0,0 Shell");
    EXPECT_EQ(ship->Grid()->TypeAt({0, 0, 0}), VoxelType::Empty);

    // Nothing at all for an empty cell, a cell outside the grid or no damage; a negative
    // amount heals silently, without a ceiling.
    trace.lines.clear();
    ship->ApplyDamage({0, 0, 0}, 5.0f, Vec3(0.0f));
    ship->ApplyDamage({7, 0, 0}, 5.0f, Vec3(0.0f));
    ship->ApplyDamage({3, 0, 0}, 0.0f, Vec3(0.0f));
    ship->ApplyDamage({3, 0, 0}, -5.0f, Vec3(0.0f));
    EXPECT_TRUE(trace.lines.empty());
    EXPECT_FLOAT_EQ(ship->Grid()->At({3, 0, 0}).health, 13.0f);
}

TEST_F(ShipDamageTest, BlastSplashFractionIsClampedToZeroToOne) {
    for (float fraction : {1.5f, -0.2f}) {
        // The hit (1, 2) in the top row; the crew two rows below is out of the splash.
        ShipVoxelBody* ship = MakeShip(*scene, {"SSS", "SSS", "SCS"});
        ship->ApplyBlast({1, 2, 0}, 5.0f, fraction, Vec3(0.0f));
        const float neighbour = fraction > 1.0f ? 25.0f : 30.0f;
        EXPECT_FLOAT_EQ(ship->Grid()->At({1, 2, 0}).health, 25.0f) << fraction;
        for (Vec3i n : {Vec3i(0, 2, 0), Vec3i(2, 2, 0), Vec3i(1, 1, 0)})
            EXPECT_FLOAT_EQ(ship->Grid()->At(n).health, neighbour) << fraction;
        EXPECT_FLOAT_EQ(ship->Grid()->At({0, 1, 0}).health, 30.0f) << "diagonal, " << fraction;
    }
}

// ----- the network gate -----

enum class Call { Damage, Destroy, Kill, Blast, Sphere };

struct GateCase {
    const char* name;
    Call call;
    bool replica;
    bool applyingRemote;
};

class GateTest : public ShipDamageTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(GateTest, OnlyTheAuthorityChangesShips) {
    const GateCase& gc = GetParam();
    ShipVoxelBody* ship = MakeShip(*scene, {"SCR"});
    int events = 0;
    ship->OnDamaged.Subscribe([&](float, Vec3) { ++events; });
    ship->OnVoxelDestroyed.Subscribe([&](Vec3i, Voxel) { ++events; });
    ship->OnShipDestroyed.Subscribe([&] { ++events; });

    NetAuthority::SetRole(gc.replica ? NetRole::Client : NetRole::Host);
    {
        std::optional<NetAuthority::RemoteApplyScope> replay;
        if (gc.applyingRemote) replay.emplace();
        const Vec3 hull = ship->CellToWorld({0, 0, 0});
        switch (gc.call) {
            case Call::Damage: ship->ApplyDamage({0, 0, 0}, 40.0f, hull); break;
            case Call::Destroy: ship->DestroyVoxel({0, 0, 0}, hull); break;
            case Call::Kill: ship->Kill(); break;
            case Call::Blast: ship->ApplyBlast({0, 0, 0}, 40.0f, 0.0f, hull); break;
            case Call::Sphere: ship->ApplyDamageInSphere(hull, 0.1f, 40.0f, false, 0.0f, true, true); break;
        }
    }
    EXPECT_FALSE(NetAuthority::ApplyingRemote());

    const bool acts = !gc.replica || gc.applyingRemote;
    if (gc.call == Call::Kill)
        EXPECT_EQ(ship->IsDestroyed(), acts);
    else
        EXPECT_EQ(ship->Grid()->TypeAt({0, 0, 0}) == VoxelType::Empty, acts);
    EXPECT_EQ(events > 0, acts);
    EXPECT_EQ(ship->BatchDepth(), 0);
}

std::vector<GateCase> GateCases() {
    static const char* const callNames[] = {"Damage", "Destroy", "Kill", "Blast", "Sphere"};
    static std::vector<std::string> names;
    std::vector<GateCase> cases;
    names.reserve(20);
    for (int c = 0; c < 5; ++c)
        for (int replica = 0; replica < 2; ++replica)
            for (int remote = 0; remote < 2; ++remote) {
                names.push_back(std::string(callNames[c]) + (replica ? "OnClient" : "OnHost") +
                                (remote ? "Replaying" : "Own"));
                cases.push_back({names.back().c_str(), static_cast<Call>(c), replica != 0, remote != 0});
            }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, GateTest, ::testing::ValuesIn(GateCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// ----- area damage -----

struct SphereCase {
    const char* name;
    char target;  // the block one cell from the centre, as a design symbol
    bool falloff;
    float coreResist;
    bool sparesCrew;
    bool sparesSystems;
    float targetTaken;  // of 10
    float edgeTaken;    // by the Shell exactly at the reach
};

class SphereTest : public ShipDamageTest, public ::testing::WithParamInterface<SphereCase> {};

// Row: Crew (0) far out of reach, hull (1..3), the centre (4), the target (5), the edge (6).
// Radius 0.75 gives a reach of 1.0: the target lies 0.5 from the centre, the edge 1.0.
TEST_P(SphereTest, FalloffResistanceAndSparing) {
    const SphereCase& sc = GetParam();
    ShipVoxelBody* ship = MakeShip(*scene, {std::string("CSSSS") + sc.target + "S"});
    ship->Grid()->At({5, 0, 0}).health = 100.0f;  // whatever its kind, it survives and shows what it took
    std::vector<Vec3> hitPoints;
    ship->OnDamaged.Subscribe([&](float, Vec3 p) { hitPoints.push_back(p); });

    const Vec3 centre = ship->CellToWorld({4, 0, 0});
    ship->ApplyDamageInSphere(centre, 0.75f, 10.0f, sc.falloff, sc.coreResist, sc.sparesCrew, sc.sparesSystems);

    EXPECT_FLOAT_EQ(100.0f - ship->Grid()->At({5, 0, 0}).health, sc.targetTaken);
    EXPECT_FLOAT_EQ(30.0f - ship->Grid()->At({6, 0, 0}).health, sc.edgeTaken);
    EXPECT_FLOAT_EQ(30.0f - ship->Grid()->At({4, 0, 0}).health, 10.0f);
    EXPECT_FLOAT_EQ(ship->Grid()->At({1, 0, 0}).health, 30.0f);  // 1.5 from the centre, past the reach
    EXPECT_EQ(ship->Grid()->TypeAt({0, 0, 0}), VoxelType::Crew);
    for (const Vec3& p : hitPoints) EXPECT_EQ(p, centre);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SphereTest,
    ::testing::Values(SphereCase{"FalloffHalvesAtHalfReachAndEndsAtTheReach", 'S', true, 0, false, false, 5, 0},
                      SphereCase{"NoFalloffReachesTheEdge", 'S', false, 0, false, false, 10, 10},
                      SphereCase{"CoreFullyResists", 'R', false, 1, false, false, 0, 10},
                      SphereCase{"CoreHalfResists", 'R', false, 0.5f, false, false, 5, 10},
                      SphereCase{"NegativeResistIsNone", 'R', false, -1, false, false, 10, 10},
                      SphereCase{"SparingLeavesTheCoreAlone", 'R', false, 0, true, true, 10, 10},
                      SphereCase{"CrewSpared", 'C', false, 0, true, false, 0, 10},
                      SphereCase{"CrewHit", 'C', false, 0, false, true, 10, 10},
                      SphereCase{"WeaponSpared", 'W', false, 0, false, true, 0, 10},
                      SphereCase{"ThrusterSpared", 'T', false, 0, false, true, 0, 10},
                      SphereCase{"WeaponHit", 'W', false, 0, true, false, 10, 10}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// ----- breaches -----

struct BreachCase {
    const char* name;
    bool anyNeighbor;
    bool cascade;
    Vec3i destroyed;
    std::vector<Vec3i> crewLeft;
};

class BreachTest : public ShipDamageTest, public ::testing::WithParamInterface<BreachCase> {};

// Row y = 0: hull (0), Crew (1), Crew (2), hull (3), Core (4); Crew (0, 1) above the hull and a
// far Crew (4, 1) keep the ship alive.
TEST_P(BreachTest, RulesDecideWhichCrewDie) {
    const BreachCase& bc = GetParam();
    ShipVoxelBody* ship = MakeShip(*scene, {"CSSSC", "SCCSR"}, ShipOptions{.beforeBuild = [&](ShipVoxelBody& s) {
                                               s.SetBreachOnAnyNeighbor(bc.anyNeighbor);
                                               s.SetCascadeCrewBreach(bc.cascade);
                                           }});
    ship->DestroyVoxel(bc.destroyed, ship->CellToWorld(bc.destroyed));
    std::vector<Vec3i> crew(ship->Grid()->CellsOfType(VoxelType::Crew).begin(),
                            ship->Grid()->CellsOfType(VoxelType::Crew).end());
    EXPECT_EQ(crew, bc.crewLeft);
    EXPECT_FALSE(ship->IsDestroyed());
}

INSTANTIATE_TEST_SUITE_P(
    Table, BreachTest,
    ::testing::Values(
        // The hull at (0, 0) touches Crew (1, 0) and (0, 1).
        BreachCase{"HullKillsTheCrewBesideIt", true, false, {0, 0, 0}, {{2, 0, 0}, {4, 1, 0}}},
        BreachCase{"NoBreachOnNeighboursKillsNone", false, false, {0, 0, 0}, {{0, 1, 0}, {1, 0, 0}, {2, 0, 0}, {4, 1, 0}}},
        // Losing Crew (1, 0) takes its crew neighbour (2, 0) only when breaches cascade.
        BreachCase{"CrewLossDoesNotCascade", true, false, {1, 0, 0}, {{0, 1, 0}, {2, 0, 0}, {4, 1, 0}}},
        BreachCase{"CrewLossCascades", true, true, {1, 0, 0}, {{0, 1, 0}, {4, 1, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShipDamageTest, BreachVentsThroughTheFaceTowardTheHole) {
    ShipVoxelBody* ship = MakeShip(*scene, {"SSSC", "SCSR"});
    std::vector<BreachInfo> breaches;
    ship->OnDecompression.Subscribe([&](BreachInfo b) { breaches.push_back(b); });
    // The hull (2, 0) goes: Crew (1, 0) dies of it, its hit point the hull's centre, so it
    // vents through its +x face, the one that now opens onto the hole.
    ship->DestroyVoxel({2, 0, 0}, ship->CellToWorld({2, 0, 0}));
    ASSERT_EQ(breaches.size(), 1u);
    EXPECT_EQ(breaches[0].cell, Vec3i(1, 0, 0));
    EXPECT_EQ(breaches[0].type, VoxelType::Crew);
    EXPECT_EQ(breaches[0].localNormal, Vec3(1, 0, 0));
    const Vec3 face = ship->CellToWorld({1, 0, 0}) + Vec3(0.25f, 0, 0);
    EXPECT_NEAR(glm::length(breaches[0].worldPosition - face), 0.0f, 1e-5f);
}

// ----- when a ship is out -----

enum class CoreAction { DestroyLink, BlastLink, BatchedLink, DestroyCore };

struct CoreCase {
    const char* name;
    const char* row;  // Crew (0) and (1), hull (2) and (3), then (4)
    CoreAction action;
    bool coreLossIsFatal;
    bool deadAfter;
    bool coreLost;
};

class CoreLossTest : public ShipDamageTest, public ::testing::WithParamInterface<CoreCase> {};

// Destroying the hull (3, 0) cuts the Core (4, 0) off from the crew; it leaves as a cube when
// the batch that removed the hull closes.
TEST_P(CoreLossTest, CoreCutOffOrLost) {
    const CoreCase& cc = GetParam();
    ShipVoxelBody* ship = MakeShip(*scene, {cc.row});
    ship->SetCoreLossIsFatal(cc.coreLossIsFatal);
    const Vec3i link{3, 0, 0};
    switch (cc.action) {
        case CoreAction::DestroyLink: ship->DestroyVoxel(link, ship->CellToWorld(link)); break;
        case CoreAction::BlastLink: ship->ApplyBlast(link, 30.0f, 0.0f, ship->CellToWorld(link)); break;
        case CoreAction::BatchedLink:
            ship->BeginBatch();
            ship->DestroyVoxel(link, ship->CellToWorld(link));
            ship->EndBatch();
            break;
        case CoreAction::DestroyCore: ship->DestroyVoxel({4, 0, 0}, ship->CellToWorld({4, 0, 0})); break;
    }
    EXPECT_EQ(ship->Grid()->TypeAt({4, 0, 0}), VoxelType::Empty);
    EXPECT_EQ(ship->IsDestroyed(), cc.deadAfter);
    EXPECT_EQ(ship->CoreLost(), cc.coreLost);

    if (!cc.deadAfter && cc.coreLost && cc.coreLossIsFatal) {
        // Weighed at the next destroyed block: the hull (2, 0) goes, a Crew is left, and the
        // missing Core kills the ship.
        ship->DestroyVoxel({2, 0, 0}, ship->CellToWorld({2, 0, 0}));
        EXPECT_TRUE(ship->IsDestroyed());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CoreLossTest,
    ::testing::Values(CoreCase{"StandaloneDestroyKillsAtOnce", "CCSSR", CoreAction::DestroyLink, true, true, true},
                      CoreCase{"InsideAShotTheShipLivesOn", "CCSSR", CoreAction::BlastLink, true, false, true},
                      CoreCase{"InsideAnOuterBatchTheShipLivesOn", "CCSSR", CoreAction::BatchedLink, true, false, true},
                      CoreCase{"CoreDestroyedKills", "CCSSR", CoreAction::DestroyCore, true, true, true},
                      CoreCase{"CoreLossNotFatal", "CCSSR", CoreAction::DestroyCore, false, false, true},
                      CoreCase{"BuiltWithoutCore", "CCSSS", CoreAction::DestroyLink, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShipDamageTest, KillDiesOnceAndBreaksTheShipApart) {
    GameObject* bare = scene->CreateObject("Unbuilt");
    bare->AddComponent<RigidBody>();
    auto* unbuilt = bare->AddComponent<ShipVoxelBody>();
    unbuilt->Kill();  // before Build: nothing
    EXPECT_FALSE(unbuilt->IsDestroyed());

    ShipVoxelBody* ship = MakeShip(*scene, {"SSS", "SCR"});
    EventTrace trace;
    trace.Attach(*ship);
    ship->Kill();
    ship->Kill();
    std::vector<std::string> expected{"AnyShipDestroyed 0.750", "ShipDestroyed"};
    for (const char* t : {"Shell", "Shell", "Shell", "Shell", "Crew", "Core"}) expected.push_back(std::string("Popped ") + t);
    expected.push_back("GridRebuilt");
    EXPECT_EQ(trace.lines, expected);
    EXPECT_TRUE(ship->IsDestroyed());
    EXPECT_EQ(ship->Grid()->Count(), 0);
    EXPECT_FALSE(ship->gameObject().ActiveSelf());
}

TEST_F(ShipDamageTest, WithoutBreakingApartADeadShipStillTakesDamageButDiesOnce) {
    ShipVoxelBody* ship = MakeShip(*scene, {"SSS", "SCR"},
                                   ShipOptions{.beforeBuild = [](ShipVoxelBody& s) { s.breakApartOnDeath = false; }});
    int deaths = 0;
    ship->OnShipDestroyed.Subscribe([&] { ++deaths; });
    ship->DestroyVoxel({1, 0, 0}, ship->CellToWorld({1, 0, 0}));  // the only Crew
    EXPECT_TRUE(ship->IsDestroyed());
    EXPECT_TRUE(ship->gameObject().ActiveSelf());
    ship->DestroyVoxel({2, 0, 0}, ship->CellToWorld({2, 0, 0}));  // the Core as well
    EXPECT_EQ(ship->Grid()->TypeAt({2, 0, 0}), VoxelType::Empty);
    EXPECT_EQ(deaths, 1);
}

TEST_F(ShipDamageTest, BatchesNestAndAnUnmatchedCloseStaysAtZero) {
    ShipVoxelBody* ship = MakeShip(*scene, {"SSSS", "SSCR"});
    int rebuilt = 0;
    ship->OnGridRebuilt.Subscribe([&] { ++rebuilt; });

    ship->EndBatch();  // nothing waiting: no flush
    EXPECT_EQ(ship->BatchDepth(), 0);
    EXPECT_EQ(rebuilt, 0);

    ship->BeginBatch();
    ship->BeginBatch();
    ship->DestroyVoxel({0, 1, 0}, Vec3(0.0f));
    ship->DestroyVoxel({1, 1, 0}, Vec3(0.0f));
    ship->EndBatch();
    EXPECT_EQ(rebuilt, 0);
    ship->EndBatch();
    EXPECT_EQ(rebuilt, 1);

    // A change made outside any batch flushes at once; a close without an open then finds
    // nothing waiting.
    ship->Grid()->At({0, 0, 0}).health = 1.0f;
    ship->ApplyDamage({0, 0, 0}, 1.0f, Vec3(0.0f));
    EXPECT_EQ(rebuilt, 2);
    ship->EndBatch();
    EXPECT_EQ(ship->BatchDepth(), 0);
    EXPECT_EQ(rebuilt, 2);
}

}  // namespace
