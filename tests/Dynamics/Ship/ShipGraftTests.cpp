#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Dynamics/Ship/ShipPower.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Wreckage/DebrisPool.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/Transform.h"
#include "Engine/Physics/Physics.h"
#include "Support/ShipFactory.h"

using namespace Tessaron;
using namespace Tessaron::Engine;
using namespace Tessaron::VoxelSystem;
using Tessaron::Dynamics::DebrisPiece;
using Tessaron::Dynamics::DebrisPool;
using Tessaron::Dynamics::ShipPower;
using Tessaron::Testing::MakeShip;
using Tessaron::Testing::ShipOptions;

namespace {

constexpr float Near = 1e-4f;

// A point given in the ship's continuous grid coordinates, as the world sees it now.
Vec3 WorldAt(const ShipVoxelBody& ship, Vec2 g) {
    return ship.transform().TransformPoint((Vec3(g.x, g.y, 0.0f) - ship.GridCenterCells()) * ship.VoxelSize());
}

void ExpectNear(Vec3 actual, Vec3 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, Near) << what;
    EXPECT_NEAR(actual.y, expected.y, Near) << what;
    EXPECT_NEAR(actual.z, expected.z, Near) << what;
}

// Every collider sits on its block's cell and there is exactly one per block.
void ExpectCollidersMatchGrid(const ShipVoxelBody& ship) {
    const VoxelGrid& grid = *ship.Grid();
    EXPECT_EQ(ship.ColliderCount(), grid.Count());
    EXPECT_EQ(ship.Body()->ColliderCount(), grid.Count());
    for (VoxelType t : ShipVoxelBody::SolidTypes) {
        for (const Vec3i& c : grid.CellsOfType(t)) {
            const BoxCollider* box = ship.ColliderAt(c);
            ASSERT_NE(box, nullptr) << c.x << "," << c.y;
            EXPECT_TRUE(box->Enabled());
            ExpectNear(box->Center(), ship.CellToLocal(c), "collider centre");
        }
    }
}

class GraftTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::Load(nullptr);
        pool = scene->CreateObject("DebrisPool")->AddComponent<DebrisPool>();
    }

    // Turned and moved away from the origin, so that a wrong sign or a missing rotation in the
    // growth's move shows up in world positions.
    static void Place(ShipVoxelBody& ship) {
        ship.Body()->SetPosition(Vec3(3.0f, -2.0f, 0.0f));
        ship.Body()->SetRotation(glm::angleAxis(0.7f, Vec3(0, 0, 1)));
    }

    std::unique_ptr<Scene> scene;
    DebrisPool* pool = nullptr;
};

// ----- growth keeps every block where it is -----

struct GrowthCase {
    const char* name;
    std::vector<Vec2> targets;  // graft points, in the cells of the ship as built
    float scale;
    Vec3i shift;
    Vec3i size;
    Vec3i lastCell;   // the last grafted block's final cell
    Vec2 moveCells;  // the object's total move, in cells along its own axes
};

class GraftGrowthTest : public GraftTest, public ::testing::WithParamInterface<GrowthCase> {};

TEST_P(GraftGrowthTest, OldBlocksKeepTheirWorldPlaces) {
    const GrowthCase& tc = GetParam();
    ShipVoxelBody* ship = MakeShip(*scene, {"SSS", "SCS", "SRS"});
    ship->transform().SetLocalScale(Vec3(tc.scale, tc.scale, 1.0f));
    Place(*ship);
    // A damaged block must come through the growth with its health.
    ship->ApplyDamage({2, 2, 0}, 7.0f, ship->CellToWorld({2, 2, 0}));
    const float damaged = ship->Grid()->At({2, 2, 0}).health;

    std::map<Vec3i, std::pair<VoxelType, Vec3>, CellLess> before;
    for (VoxelType t : ShipVoxelBody::SolidTypes)
        for (const Vec3i& c : ship->Grid()->CellsOfType(t)) before[c] = {t, ship->CellToWorld(c)};
    std::vector<Vec3> targets;
    for (Vec2 g : tc.targets) targets.push_back(WorldAt(*ship, g));
    const Vec3 start = ship->Body()->Position();
    const Quat rotation = ship->Body()->Rotation();

    Vec3i cell{9, 9, 9};
    for (const Vec3& target : targets) {
        ASSERT_TRUE(ship->Graft(VoxelType::Shell, target, cell));
        ExpectNear(ship->CellToWorld(cell), target, "grafted block");
    }

    EXPECT_EQ(cell, tc.lastCell);
    EXPECT_EQ(ship->CellShift(), tc.shift);
    EXPECT_EQ(ship->Grid()->size, tc.size);
    EXPECT_EQ(ship->GraftedCount(), static_cast<int>(tc.targets.size()));
    for (const auto& [c, old] : before) {
        const Vec3i now = c + ship->CellShift();
        EXPECT_EQ(ship->Grid()->TypeAt(now), old.first) << c.x << "," << c.y;
        ExpectNear(ship->CellToWorld(now), old.second, "old block");
    }
    EXPECT_FLOAT_EQ(ship->Grid()->At(Vec3i(2, 2, 0) + ship->CellShift()).health, damaged);

    // Half a cell per grown side, along the ship's own axes and at its scale; the turn stays.
    const Vec3 move = Vec3(tc.moveCells.x, tc.moveCells.y, 0.0f) * (ship->VoxelSize() * tc.scale);
    ExpectNear(ship->Body()->Position(), start + rotation * move, "body");
    ExpectNear(ship->transform().Position(), ship->Body()->Position(), "object");
    EXPECT_NEAR(glm::dot(ship->Body()->Rotation(), rotation), 1.0f, Near);
    ExpectCollidersMatchGrid(*ship);
}

INSTANTIATE_TEST_SUITE_P(
    Sides, GraftGrowthTest,
    ::testing::Values(
        GrowthCase{"LowX", {{-1, 1}}, 1.0f, {1, 0, 0}, {4, 3, 1}, {0, 1, 0}, {-0.5f, 0.0f}},
        GrowthCase{"HighX", {{3, 1}}, 1.0f, {0, 0, 0}, {4, 3, 1}, {3, 1, 0}, {0.5f, 0.0f}},
        GrowthCase{"LowY", {{1, -1}}, 1.0f, {0, 1, 0}, {3, 4, 1}, {1, 0, 0}, {0.0f, -0.5f}},
        GrowthCase{"HighY", {{1, 3}}, 1.0f, {0, 0, 0}, {3, 4, 1}, {1, 3, 0}, {0.0f, 0.5f}},
        // The corner cell touches no block by a face, so the ship reaches it in two grafts,
        // the second onto the block the first one added.
        GrowthCase{"LowCorner", {{-1, 0}, {-1, -1}}, 1.0f, {1, 1, 0}, {4, 4, 1}, {0, 0, 0}, {-0.5f, -0.5f}},
        GrowthCase{"HighCorner", {{3, 2}, {3, 3}}, 1.0f, {0, 0, 0}, {4, 4, 1}, {3, 3, 0}, {0.5f, 0.5f}},
        GrowthCase{"LowXScaled", {{-1, 1}}, 2.0f, {1, 0, 0}, {4, 3, 1}, {0, 1, 0}, {-0.5f, 0.0f}}),
    [](const auto& info) { return std::string(info.param.name); });

// ----- mass, colliders and events around a growth -----

TEST_F(GraftTest, GrowthRebuildsOnceBeforeTheBlockLandsAndOnceAfter) {
    ShipVoxelBody* ship = MakeShip(*scene, {"S.S", "SCS", "SRS"});
    Place(*ship);
    struct Rebuild {
        int width;
        int colliders;
        float mass;
        Vec3 worldCentre;
    };
    std::vector<Rebuild> rebuilds;
    std::vector<std::string> events;
    ship->OnGridRebuilt.Subscribe([&] {
        events.push_back("Rebuilt");
        rebuilds.push_back({ship->Grid()->size.x, ship->ColliderCount(), ship->Body()->Mass(),
                            ship->Body()->WorldCenterOfMass()});
    });
    ship->OnVoxelGrafted.Subscribe([&](Vec3i c, VoxelType t) {
        events.push_back("Grafted " + std::to_string(c.x) + "," + std::to_string(c.y) + " " + VoxelTypeName(t));
    });

    // Into the notch inside the grid: no growth, no move, one rebuild.
    const Vec3 start = ship->Body()->Position();
    Vec3i cell;
    ASSERT_TRUE(ship->Graft(VoxelType::Weapon, WorldAt(*ship, {1.0f, 2.4f}), cell));
    EXPECT_EQ(cell, Vec3i(1, 2, 0));
    EXPECT_EQ(events, (std::vector<std::string>{"Rebuilt", "Grafted 1,2 Weapon"}));
    ExpectNear(ship->Body()->Position(), start, "body after an inner graft");
    EXPECT_FLOAT_EQ(ship->Grid()->At(cell).health, ship->Grid()->GetTypeDef(VoxelType::Weapon).maxHealth);

    events.clear();
    rebuilds.clear();
    const float mass = ship->Body()->Mass();
    const Vec3 centre = ship->Body()->WorldCenterOfMass();
    ASSERT_TRUE(ship->Graft(VoxelType::Shell, WorldAt(*ship, {-1.0f, 1.0f}), cell));
    EXPECT_EQ(events, (std::vector<std::string>{"Rebuilt", "Rebuilt", "Grafted 0,1 Shell"}));
    ASSERT_EQ(rebuilds.size(), 2u);
    // The grown grid holds the same blocks in the same places: same mass, same centre.
    EXPECT_EQ(rebuilds[0].width, 4);
    EXPECT_EQ(rebuilds[0].colliders, 9);
    EXPECT_FLOAT_EQ(rebuilds[0].mass, mass);
    ExpectNear(rebuilds[0].worldCentre, centre, "centre of mass after the growth");
    EXPECT_EQ(rebuilds[1].colliders, 10);

    const VoxelMassProperties expected = VoxelMass::Compute(*ship->Grid(), ship->VoxelSize());
    EXPECT_FLOAT_EQ(ship->Body()->Mass(), expected.mass);
    EXPECT_GT(ship->Body()->Mass(), mass);
    ExpectNear(ship->Body()->CenterOfMass(), expected.centerOfMass, "centre of mass");
    ExpectCollidersMatchGrid(*ship);

    // The colliders of the old grid go at the end of the frame; those of the new one stay.
    scene->RunFrame(0.02f);
    EXPECT_EQ(static_cast<int>(ship->gameObject().GetComponents<BoxCollider>().size()), 10);
    ExpectCollidersMatchGrid(*ship);
}

// ----- which cell a block goes to -----

struct ChoiceCase {
    const char* name;
    VoxelType type;
    Vec2 point;  // grid coordinates
    bool found;
    Vec3i cell;
};

class GraftChoiceTest : public GraftTest, public ::testing::WithParamInterface<ChoiceCase> {};

// A two-block gun at (1, 2)..(1, 3) firing along +y, a thruster at (1, 0) exhausting along -y.
//   y=3  . W .
//   y=2  S W S
//   y=1  S C S
//   y=0  S T S
TEST_P(GraftChoiceTest, PicksTheNearestCellTheBlockMayTake) {
    const ChoiceCase& tc = GetParam();
    // Unturned, at a place whose coordinates floats hold exactly, so that equal distances
    // stay equal.
    ShipOptions options;
    options.position = Vec3(3.0f, -2.0f, 0.0f);
    ShipVoxelBody* ship = MakeShip(*scene, {".W.", "SWS", "SCS", "STS"}, options);
    Vec3i cell{9, 9, 9};
    EXPECT_EQ(ship->TryFindGraftCell(tc.type, WorldAt(*ship, tc.point), cell), tc.found);
    EXPECT_EQ(cell, tc.cell);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, GraftChoiceTest,
    ::testing::Values(
        // The muzzle cell takes only a gun; the equally near cells beside it go by lower x.
        ChoiceCase{"MuzzleRefusesShell", VoxelType::Shell, {1, 4}, true, {0, 3, 0}},
        ChoiceCase{"MuzzleLengthensGun", VoxelType::Weapon, {1, 4}, true, {1, 4, 0}},
        // A gun needs an open or gun cell in front of it.
        ChoiceCase{"GunNotAgainstHull", VoxelType::Weapon, {0, -1}, true, {-1, 0, 0}},
        ChoiceCase{"ShellUnderHull", VoxelType::Shell, {0, -1}, true, {0, -1, 0}},
        // The exhaust cell takes only a thruster.
        ChoiceCase{"ExhaustLengthensStack", VoxelType::Thruster, {1, -1}, true, {1, -1, 0}},
        ChoiceCase{"ExhaustRefusesShell", VoxelType::Shell, {1, -1}, true, {0, -1, 0}},
        ChoiceCase{"ExhaustRefusesGun", VoxelType::Weapon, {1, -1}, true, {-1, 0, 0}},
        // A thruster needs an open or thruster cell behind it.
        ChoiceCase{"ThrusterNotOnHull", VoxelType::Thruster, {0, 3}, true, {-1, 2, 0}},
        // Equal distances: lower y wins within one x.
        ChoiceCase{"TieGoesToLowerY", VoxelType::Energy, {-1, 1.5f}, true, {-1, 1, 0}},
        // The outer corner touches no block by a face; of its two neighbours the lower x wins.
        ChoiceCase{"CornerTouchesNothing", VoxelType::Shell, {-1, -1}, true, {-1, 0, 0}},
        ChoiceCase{"EmptyType", VoxelType::Empty, {1, 4}, false, {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// ----- refusals -----

TEST_F(GraftTest, RefusesWithoutAPlaceOrAShip) {
    std::vector<std::string> grafted;
    auto expectRefused = [&](ShipVoxelBody& ship, VoxelType type, const char* why) {
        SCOPED_TRACE(why);
        const Vec3 point = ship.transform().Position();
        Vec3i cell{9, 9, 9};
        EXPECT_FALSE(ship.Graft(type, point, cell));
        EXPECT_EQ(cell, Vec3i(0, 0, 0));
        cell = Vec3i(9, 9, 9);
        EXPECT_FALSE(ship.ReattachEnergy({1, 1, 0}, true, point, cell));
        EXPECT_EQ(cell, Vec3i(0, 0, 0));
        EXPECT_EQ(ship.GraftedCount(), 0);
        EXPECT_EQ(ship.EnergyReattached(), 0);
    };

    // A dead ship (left whole here, so that a cell would be found) takes nothing.
    ShipOptions whole;
    whole.beforeBuild = [](ShipVoxelBody& s) { s.breakApartOnDeath = false; };
    ShipVoxelBody* dead = MakeShip(*scene, {"SSS", "SCS", "SRS"}, whole);
    dead->OnVoxelGrafted.Subscribe([&](Vec3i, VoxelType) { grafted.push_back("dead"); });
    dead->Kill();
    ASSERT_TRUE(dead->IsDestroyed());
    Vec3i cell;
    ASSERT_TRUE(dead->TryFindGraftCell(VoxelType::Shell, dead->transform().Position(), cell));
    const int count = dead->Grid()->Count();
    expectRefused(*dead, VoxelType::Shell, "dead ship");
    EXPECT_EQ(dead->Grid()->Count(), count);

    ShipOptions other;
    other.name = "Ship P2";
    other.position = Vec3(10, 0, 0);
    ShipVoxelBody* alive = MakeShip(*scene, {"SSS", "SCS", "SRS"}, other);
    alive->OnVoxelGrafted.Subscribe([&](Vec3i, VoxelType) { grafted.push_back("alive"); });
    {
        SCOPED_TRACE("Empty type");
        Vec3i c{9, 9, 9};
        EXPECT_FALSE(alive->Graft(VoxelType::Empty, alive->transform().Position(), c));
        EXPECT_EQ(c, Vec3i(0, 0, 0));
        EXPECT_EQ(alive->Grid()->Count(), 9);
        EXPECT_EQ(alive->Grid()->size, Vec3i(3, 3, 1));
    }

    // A grid with no block offers no cell beside a hull, not even the socket.
    other.name = "Ship P3";
    ShipVoxelBody* bare = MakeShip(*scene, std::make_unique<VoxelGrid>(Vec3i(3, 3, 1)), other);
    expectRefused(*bare, VoxelType::Shell, "no block");

    other.name = "Ship P4";
    ShipVoxelBody* none = MakeShip(*scene, std::unique_ptr<VoxelGrid>(), other);
    EXPECT_FALSE(none->TryFindGraftCell(VoxelType::Shell, Vec3(0.0f), cell));
    expectRefused(*none, VoxelType::Shell, "no grid");

    EXPECT_TRUE(grafted.empty());
}

// ----- putting lost Energy back -----

struct ReattachCase {
    const char* name;
    Vec3i lost;                                  // the Energy block shot away
    bool useSocket;                              // the cube's socket is handed over
    std::function<void(ShipVoxelBody&)> before;  // what happens to the ship before the scoop
    Vec2 point;                                  // where the cube touches, in cells as built
    Vec2 landsAt;                                // where the block goes, in cells as built
    Vec3i cell;
    Vec3i shift;
};

class ReattachTest : public GraftTest, public ::testing::WithParamInterface<ReattachCase> {};

//   y=3  . . E . .
//   y=2  S S S S S
//   y=1  S C S E S
//   y=0  S S R S S
TEST_P(ReattachTest, LostEnergyGoesBackIntoItsOpenSocket) {
    const ReattachCase& tc = GetParam();
    ShipPower* power = nullptr;
    ShipOptions options;
    options.beforeBuild = [&](ShipVoxelBody& s) { power = s.gameObject().AddComponent<ShipPower>(); };
    ShipVoxelBody* ship = MakeShip(*scene, {"..E..", "SSSSS", "SCSES", "SSRSS"}, options);
    Place(*ship);
    ASSERT_EQ(power->EnergyCount(), 2);
    const Vec3 lostAt = ship->CellToWorld(tc.lost);
    const Vec3 point = WorldAt(*ship, tc.point);
    const Vec3 landsAt = WorldAt(*ship, tc.landsAt);

    ship->DestroyVoxel(tc.lost, lostAt);
    ASSERT_FALSE(ship->IsDestroyed());
    ASSERT_EQ(power->EnergyCount(), 1);
    const DebrisPiece* cube = nullptr;
    for (const DebrisPiece* p : pool->Active())
        if (p->type == VoxelType::Energy) cube = p;
    ASSERT_NE(cube, nullptr);
    ASSERT_TRUE(cube->hasSocket);
    EXPECT_EQ(cube->originSocket, tc.lost);  // nothing has grown yet
    const Vec3i socket = cube->originSocket;
    if (tc.before) tc.before(*ship);
    const int graftedBefore = ship->GraftedCount();

    std::vector<std::pair<Vec3i, VoxelType>> heard;
    ship->OnVoxelGrafted.Subscribe([&](Vec3i c, VoxelType t) { heard.emplace_back(c, t); });
    Vec3i cell{9, 9, 9};
    ASSERT_TRUE(ship->ReattachEnergy(socket, tc.useSocket, point, cell));

    EXPECT_EQ(cell, tc.cell);
    EXPECT_EQ(ship->CellShift(), tc.shift);
    ExpectNear(ship->CellToWorld(cell), landsAt, "restored block");
    EXPECT_EQ(ship->Grid()->TypeAt(cell), VoxelType::Energy);
    EXPECT_FLOAT_EQ(ship->Grid()->At(cell).health, ship->Grid()->GetTypeDef(VoxelType::Energy).maxHealth);
    EXPECT_EQ(heard, (std::vector<std::pair<Vec3i, VoxelType>>{{cell, VoxelType::Energy}}));
    EXPECT_EQ(ship->EnergyReattached(), 1);
    EXPECT_EQ(ship->GraftedCount(), graftedBefore);  // a put-back block is not a graft
    EXPECT_EQ(power->EnergyCount(), 2);  // the rebuild counts it again
    ExpectCollidersMatchGrid(*ship);
}

void FillCell(ShipVoxelBody& ship, Vec3i cell) { ship.Grid()->Set(cell, VoxelType::Shell); }

INSTANTIATE_TEST_SUITE_P(
    Sockets, ReattachTest,
    ::testing::Values(
        // The cube touches far away, beside the hull's left side, yet the block goes home.
        ReattachCase{"OpenSocketBeatsANearerCell", {3, 1, 0}, true, {}, {-1, 1}, {3, 1}, {3, 1, 0}, {0, 0, 0}},
        ReattachCase{"NoSocketTakesTheNearestCell", {3, 1, 0}, false, {}, {-1, 1}, {-1, 1}, {0, 1, 0}, {1, 0, 0}},
        ReattachCase{"TakenSocketFallsBack", {3, 1, 0}, true, [](ShipVoxelBody& s) { FillCell(s, {3, 1, 0}); },
                     {-1, 1}, {-1, 1}, {0, 1, 0}, {1, 0, 0}},
        // With the hull under it gone, the socket hangs in open space: the nearest cell instead.
        ReattachCase{"DetachedSocketFallsBack", {2, 3, 0}, true,
                     [](ShipVoxelBody& s) { s.DestroyVoxel({2, 2, 0}, s.CellToWorld({2, 2, 0})); }, {2, 3}, {1, 3},
                     {1, 3, 0}, {0, 0, 0}},
        // Grown on the low side after the loss, the ship still finds the old socket.
        ReattachCase{"SocketFollowsLowSideGrowth", {3, 1, 0}, true,
                     [](ShipVoxelBody& s) {
                         Vec3i c;
                         ASSERT_TRUE(s.Graft(VoxelType::Shell, WorldAt(s, {-1, 1}), c));
                         ASSERT_TRUE(s.Graft(VoxelType::Shell, WorldAt(s, {3, -1}), c));
                     },
                     {-2, 1}, {3, 1}, {4, 2, 0}, {1, 1, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The client puts the host's graft into the host's cell: in the grid, just outside it (the grid
// grows as the host's did), never further out, never over a block, never on a dead ship.
TEST(GraftAtTest, TheHostsCellAndNothingElse) {
    struct Case {
        const char* what;
        Vec3i cell;
        bool placed;
        Vec3i size;
        Vec3i shift;
    };
    const Case cases[] = {
        {"an open cell of the grid", {0, 1, 0}, true, {3, 3, 1}, {0, 0, 0}},
        {"just below the grid", {1, -1, 0}, true, {3, 4, 1}, {0, 1, 0}},
        {"just right of the grid", {3, 1, 0}, true, {4, 3, 1}, {0, 0, 0}},
        {"two cells out", {1, -2, 0}, false, {3, 3, 1}, {0, 0, 0}},
        {"off the layer", {1, 1, 1}, false, {3, 3, 1}, {0, 0, 0}},
        {"an occupied cell", {1, 1, 0}, false, {3, 3, 1}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto scene = Scene::Load(nullptr);
        // A core walled by hull with one open corner cell at (0, 1).
        ShipVoxelBody* ship = MakeShip(*scene, {"HHH", " CH", "HRH"});
        const int before = ship->Grid()->Count();
        EXPECT_EQ(ship->GraftAt(VoxelType::Weapon, c.cell), c.placed);
        EXPECT_EQ(ship->Grid()->size, c.size);
        EXPECT_EQ(ship->CellShift(), c.shift);
        EXPECT_EQ(ship->Grid()->Count(), before + (c.placed ? 1 : 0));
        if (c.placed) {
            EXPECT_EQ(ship->Grid()->TypeAt(c.cell + c.shift), VoxelType::Weapon);
        }
    }
    auto scene = Scene::Load(nullptr);
    ShipVoxelBody* ship = MakeShip(*scene, {"HHH", " CH", "HRH"});
    ship->Kill();
    EXPECT_FALSE(ship->GraftAt(VoxelType::Weapon, {0, 1, 0})) << "a dead ship takes nothing";
}

}  // namespace
