/*
 * Builds small ships block by block in a fresh scene and checks what their physics body,
 * colliders, counts and events say, both after building and after blocks are removed, placed or
 * grafted through the grid. GridOf and the row strings given to MakeShip supply the layouts, while
 * Expect works out mass properties by hand and ExpectBody compares them with the live body.
 * ShipOptions::beforeBuild is the place for settings the first build has to see, such as type
 * definitions, a carried baseline or an event handler. Most checks read the ship right after a
 * grid change with no physics step between, so updates that wait for a step would fail them.
 */
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <memory>
#include <string>
#include <vector>

#include "Dynamics/Planet/GravityWell.h"
#include "Dynamics/Ship/ShipPower.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Scene.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/Shader.h"
#include "Match/WrapGhost.h"
#include "Support/ShipFactory.h"
#include "VoxelSystem/ShipValue.h"

using namespace Tessaron;
using namespace Tessaron::Engine;
using namespace Tessaron::VoxelSystem;
using Tessaron::Testing::MakeShip;
using Tessaron::Testing::ShipOptions;

namespace {

// Edge length of one block and the spacing between cell centres. Expected centres, inertias, world
// points and ray distances are all worked out with it, so it has to match the cell size the ship
// itself uses.
constexpr float Size = 0.5f;

struct Block {
    Vec3i cell;
    VoxelType type;
};

// Cells are given as x, y, z with y counting upwards. Row strings run the other way: their first
// string is the top row, so in {"CS", "RT"} the C is cell {0, 1, 0} and the R is {0, 0, 0}.
std::unique_ptr<VoxelGrid> GridOf(Vec3i size, const std::vector<Block>& blocks) {
    auto g = std::make_unique<VoxelGrid>(size);
    for (const Block& b : blocks) g->Set(b.cell, b.type);
    return g;
}

// Expected mass properties worked out from first principles, independent of VoxelMass: point
// masses at the cell centres plus each cube's own inertia m s^2 / 6 about z.
struct Expected {
    float mass = 0;
    // Local to the ship object and measured from the middle of the grid, not from cell {0, 0, 0}.
    Vec3 com{0};
    float izz = 0;
};
// Takes two passes because the inertia is about the centre of mass, which is known only once all
// the masses are summed. The list must hold some mass, since an empty one would divide by zero.
Expected Expect(Vec3i gridSize, const std::vector<std::pair<Vec3i, float>>& masses) {
    // The middle of the grid sits on the object's origin. For a 3 x 2 grid it is (1, 0.5), so cell
    // {0, 0, 0} lies at (-0.5, -0.25). z is fixed at 0, which suits grids one layer thick.
    const Vec3 mid{(gridSize.x - 1) * 0.5f, (gridSize.y - 1) * 0.5f, 0};
    Expected e;
    for (auto& [c, m] : masses) {
        e.mass += m;
        e.com += (Vec3(c) - mid) * Size * m;
    }
    e.com /= e.mass;
    for (auto& [c, m] : masses) {
        const Vec3 d = (Vec3(c) - mid) * Size - e.com;
        // Parallel axis theorem: the cube's own share is 0.25 / 6, about 0.0417 per unit of mass,
        // and the squared distance to the common centre is added to it.
        e.izz += m * (Size * Size / 6.0f + d.x * d.x + d.y * d.y);
    }
    return e;
}

// The ASSERT leaves only this helper when the body is missing; the calling test carries on with
// its next line. The tolerance leaves room for float sums taken in a different order from the
// ship's own.
void ExpectBody(const ShipVoxelBody& ship, const Expected& e) {
    const RigidBody* rb = ship.Body();
    ASSERT_NE(rb, nullptr);
    EXPECT_NEAR(rb->Mass(), e.mass, 1e-5f);
    EXPECT_NEAR(rb->CenterOfMass().x, e.com.x, 1e-5f);
    EXPECT_NEAR(rb->CenterOfMass().y, e.com.y, 1e-5f);
    EXPECT_NEAR(rb->SolverInertia(), e.izz, 1e-5f);
}

class ShipBodyTest : public ::testing::Test {
protected:
    // Loading a scene also clears the ship's static events, as VisualChildGravityAndStaticReset
    // checks, so handlers do not carry over from one test to the next.
    void SetUp() override { scene = Scene::Load(nullptr); }
    std::unique_ptr<Scene> scene;
};

TEST_F(ShipBodyTest, OneBlockMassAndInertia) {
    ShipVoxelBody* ship = MakeShip(*scene, {"R"});
    EXPECT_EQ(ship->ColliderCount(), 1);
    // A lone block in a 1 x 1 grid is centred on the origin, so only its own inertia is left: 0.3
    // x 0.25 / 6 = 0.0125.
    ExpectBody(*ship, Expect({1, 1, 1}, {{{0, 0, 0}, 0.3f}}));
    EXPECT_EQ(ship->Body()->LinearDamping(), 0.0f);
    EXPECT_EQ(ship->Body()->AngularDamping(), 0.0f);
    EXPECT_EQ(ship->Body()->GetInterpolation(), Interpolation::Interpolate);
}

// Heavier Core in a corner pulls the centre off the middle; removing blocks through the grid
// must keep mass, centre and the solver's inertia (about the new centre) right.
TEST_F(ShipBodyTest, AsymmetricShipStaysRightAsBlocksGo) {
    const Vec3i size{3, 2, 1};
    ShipOptions opt;
    opt.beforeBuild = [](ShipVoxelBody& s) {
        VoxelTypeDef heavy;
        heavy.type = VoxelType::Core;
        heavy.mass = 1.2f;
        s.typeDefs.push_back(heavy);
        // Blocks cut off from the crew would leave the ship; this test follows mass alone.
        s.severDisconnected = false;
    };
    ShipVoxelBody* ship = MakeShip(*scene,
                                   GridOf(size, {{{0, 0, 0}, VoxelType::Core},
                                                 {{1, 0, 0}, VoxelType::Shell},
                                                 {{2, 0, 0}, VoxelType::Shell},
                                                 {{0, 1, 0}, VoxelType::Crew}}),
                                   opt);
    // The total is 2.1. The Core at x -0.5 outweighs the rest, so the centre lies at x = -0.6 /
    // 2.1, about -0.286, and y = -0.375 / 2.1, about -0.179.
    ExpectBody(*ship, Expect(size, {{{0, 0, 0}, 1.2f}, {{1, 0, 0}, 0.3f}, {{2, 0, 0}, 0.3f}, {{0, 1, 0}, 0.3f}}));

    ship->Grid()->Remove({2, 0, 0});
    // The ship's own cell lookup and the body's collider list are checked separately, as either
    // could keep a stale entry while the other is right.
    EXPECT_EQ(ship->ColliderCount(), 3);
    EXPECT_EQ(ship->ColliderAt({2, 0, 0}), nullptr);
    EXPECT_EQ(ship->Body()->ColliderCount(), 3);  // gone from the physics at once
    ExpectBody(*ship, Expect(size, {{{0, 0, 0}, 1.2f}, {{1, 0, 0}, 0.3f}, {{0, 1, 0}, 0.3f}}));

    ship->Grid()->Remove({0, 0, 0});
    // The two blocks left lie at (0, -0.25) and (-0.5, 0.25), so the centre moves to (-0.25, 0).
    // Each is then 0.125 away squared, which gives 0.3 x (0.0417 + 0.125) = 0.05 per block and 0.1
    // in all.
    ExpectBody(*ship, Expect(size, {{{1, 0, 0}, 0.3f}, {{0, 1, 0}, 0.3f}}));

    // A block placed through the grid gets a collider and its mass.
    ship->Grid()->Set({2, 1, 0}, VoxelType::Weapon);
    EXPECT_NE(ship->ColliderAt({2, 1, 0}), nullptr);
    ExpectBody(*ship, Expect(size, {{{1, 0, 0}, 0.3f}, {{0, 1, 0}, 0.3f}, {{2, 1, 0}, 0.3f}}));

    // Changing a block's type keeps its collider.
    BoxCollider* before = ship->ColliderAt({2, 1, 0});
    ship->Grid()->Set({2, 1, 0}, VoxelType::Shell);
    EXPECT_EQ(ship->ColliderAt({2, 1, 0}), before);

    // The last block gone: only the token mass changes; the centre stays where it was.
    ship->Grid()->Remove({1, 0, 0});
    ship->Grid()->Remove({0, 1, 0});
    // Read while one block is still there, so it is that block's own centre, (0.5, 0.25). The
    // comparison afterwards is exact because an emptied ship must leave the value alone, not
    // compute a near one.
    const Vec3 lastCentre = ship->Body()->CenterOfMass();
    ship->Grid()->Remove({2, 1, 0});
    EXPECT_EQ(ship->ColliderCount(), 0);
    EXPECT_NEAR(ship->Body()->Mass(), 0.01f, 1e-7f);
    EXPECT_EQ(ship->Body()->CenterOfMass(), lastCentre);
}

// Queries break ties by collider creation order, so the order is part of the ship: kinds in
// SolidTypes order, cells in cell order. A ship built again from a larger grid must stand
// exactly as a fresh ship built from that grid, with every block's collider where it belongs.
TEST_F(ShipBodyTest, BuildingAgainGivesWhatAFreshShipGets) {
    auto small = [] {
        return GridOf({3, 2, 1}, {{{1, 0, 0}, VoxelType::Core}, {{0, 1, 0}, VoxelType::Shell}, {{2, 1, 0}, VoxelType::Crew}});
    };
    // A function rather than one shared grid, because Build takes ownership and each ship needs
    // its own copy. The blocks are listed in neither kind nor cell order, so colliders created in
    // the order of placement would not match the expected list.
    auto large = [] {
        return GridOf({5, 3, 1}, {{{4, 2, 0}, VoxelType::Shell},
                                  {{0, 0, 0}, VoxelType::Weapon},
                                  {{2, 1, 0}, VoxelType::Core},
                                  {{1, 2, 0}, VoxelType::Crew},
                                  {{3, 0, 0}, VoxelType::Shell},
                                  {{2, 2, 0}, VoxelType::Thruster},
                                  {{1, 1, 0}, VoxelType::Energy}});
    };
    ShipOptions rebuiltOptions;
    rebuiltOptions.name = "Rebuilt";
    // The layout is about places, not about what holds together.
    rebuiltOptions.beforeBuild = [](ShipVoxelBody& s) { s.severDisconnected = false; };
    ShipVoxelBody* rebuilt = MakeShip(*scene, small(), rebuiltOptions);
    rebuilt->Build(large());
    ShipOptions freshOptions;
    freshOptions.name = "Fresh";
    // Here severDisconnected keeps its default. Seven colliders are still expected although the
    // block at {0, 0, 0} touches no other, so building by itself must not cut loose blocks away.
    ShipVoxelBody* fresh = MakeShip(*scene, large(), freshOptions);

    std::vector<Vec3i> order;
    // The creation order is rebuilt here from the fresh grid, kind by kind, and both ships are
    // then held to this one list.
    for (VoxelType t : ShipVoxelBody::SolidTypes)
        for (const Vec3i& c : fresh->Grid()->CellsOfType(t)) order.push_back(c);
    for (ShipVoxelBody* ship : {rebuilt, fresh}) {
        SCOPED_TRACE(ship->gameObject().Name());
        EXPECT_EQ(ship->ColliderCount(), 7);
        const std::vector<Collider*>& colliders = ship->Body()->Colliders();
        // Must stop on a mismatch, because the loop below indexes the collider list by positions
        // in order.
        ASSERT_EQ(colliders.size(), order.size());
        for (size_t i = 0; i < order.size(); ++i) {
            EXPECT_EQ(colliders[i], ship->ColliderAt(order[i]));
            EXPECT_EQ(colliders[i]->Center(), ship->CellToLocal(order[i]));
        }
        // Runs one cell past each edge of the 5 x 3 grid, so it also shows that ColliderAt gives
        // null and TypeAt gives Empty outside the grid.
        for (int x = -1; x <= 5; ++x)
            for (int y = -1; y <= 3; ++y) {
                const Vec3i cell{x, y, 0};
                EXPECT_EQ(ship->ColliderAt(cell) != nullptr, ship->Grid()->TypeAt(cell) != VoxelType::Empty);
            }
    }
    // Exact comparison of floats is meant here. Float sums depend on their order, so the same
    // blocks taken in the same order must give identical values, and a leftover from the small
    // grid would show.
    EXPECT_EQ(rebuilt->Body()->Mass(), fresh->Body()->Mass());
    EXPECT_EQ(rebuilt->Body()->CenterOfMass(), fresh->Body()->CenterOfMass());
    EXPECT_EQ(rebuilt->Body()->SolverInertia(), fresh->Body()->SolverInertia());

    // A block lost after the second build takes its own collider, no other.
    BoxCollider* weapon = rebuilt->ColliderAt({0, 0, 0});
    // Shell comes first in SolidTypes, so this collider stands ahead of the weapon's in the body's
    // list. The weapon's lookup must still name the same collider once the list has closed up.
    rebuilt->Grid()->Remove({4, 2, 0});
    EXPECT_EQ(rebuilt->ColliderAt({4, 2, 0}), nullptr);
    EXPECT_EQ(rebuilt->ColliderAt({0, 0, 0}), weapon);
    EXPECT_EQ(rebuilt->ColliderCount(), 6);
    EXPECT_EQ(rebuilt->Body()->ColliderCount(), 6);
}

TEST_F(ShipBodyTest, ResolveDefsKeepsFixedHealthAndTakesScenePositives) {
    ShipOptions opt;
    opt.beforeBuild = [](ShipVoxelBody& s) {
        VoxelTypeDef shell, weapon, empty;
        shell.type = VoxelType::Shell;
        shell.maxHealth = 99;  // fixed health: ignored
        shell.mass = 0.6f;
        weapon.type = VoxelType::Weapon;
        weapon.maxHealth = 5;
        weapon.mass = -1;  // not above zero: default kept
        // The type is left unset on purpose. A definition that names no solid kind must not pass
        // its 50 on to another, which is why Crew is checked for its default of 1 below.
        empty.maxHealth = 50;
        s.typeDefs = {shell, weapon, empty};
    };
    ShipVoxelBody* ship = MakeShip(*scene, {"SW"}, opt);
    EXPECT_EQ(ship->Grid()->GetTypeDef(VoxelType::Shell).maxHealth, VoxelTypeDefaults::ShellHealth);
    EXPECT_FLOAT_EQ(ship->Grid()->GetTypeDef(VoxelType::Shell).mass, 0.6f);
    EXPECT_EQ(ship->Grid()->GetTypeDef(VoxelType::Weapon).maxHealth, 5.0f);
    EXPECT_FLOAT_EQ(ship->Grid()->GetTypeDef(VoxelType::Weapon).mass, 0.3f);
    EXPECT_EQ(ship->Grid()->GetTypeDef(VoxelType::Crew).maxHealth, 1.0f);
    // Blocks already in the grid keep the health they were placed with.
    EXPECT_EQ(ship->Grid()->At({1, 0, 0}).health, 1.0f);
}

TEST_F(ShipBodyTest, WorldToCellRoundsHalvesToEvenAndWritesOutsideCells) {
    // 4 x 3 grid: its middle (1.5, 1) sits on the object's origin, here at (3, -2).
    ShipOptions at;
    at.position = Vec3(3, -2, 0);
    ShipVoxelBody* ship = MakeShip(*scene, GridOf({4, 3, 1}, {{{0, 0, 0}, VoxelType::Core}}), at);
    struct Case {
        Vec3 gridPoint;  // in grid coordinates
        Vec3i cell;
        bool inside;
    };
    const Case cases[] = {
        {{2, 1, 0}, {2, 1, 0}, true},
        {{0.5f, 1, 0}, {0, 1, 0}, true},   // halfway: to the even index
        {{1.5f, 1, 0}, {2, 1, 0}, true},
        {{2.5f, 0.5f, 0}, {2, 0, 0}, true},
        {{-1, 1, 0}, {-1, 1, 0}, false},   // one cell outside, written anyway
        {{3, 3, 0}, {3, 3, 0}, false},
        {{-0.5f, 0, 0}, {0, 0, 0}, true},  // -0.5 halves to 0, not -1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "g " << c.gridPoint.x << "," << c.gridPoint.y);
        // Turns a grid point into a world point by hand. Grid point (0.5, 1) becomes (3 - 0.5, -2)
        // = (2.5, -2). These numbers are exact in binary floats, so a halfway case really reaches
        // the rounding as a tie.
        const Vec3 world = Vec3(3, -2, 0) + (c.gridPoint - Vec3(1.5f, 1, 0)) * Size;
        // Starts with a value no case expects, so a cell left unwritten on a false result would be
        // noticed.
        Vec3i cell{9, 9, 9};
        EXPECT_EQ(ship->WorldToCell(world, cell), c.inside);
        EXPECT_EQ(cell, c.cell);
    }
    // A turned ship maps its own cell centres back to their cells.
    ship->transform().SetRotation(glm::angleAxis(0.7f, Vec3(0, 0, 1)));
    Vec3i cell;
    // The far corner sits 0.75 right of and 0.5 above the origin before the turn. If WorldToCell
    // ignored the rotation, the turned point would round to cell {2, 3}, which is outside the
    // grid.
    EXPECT_TRUE(ship->WorldToCell(ship->CellToWorld({3, 2, 0}), cell));
    EXPECT_EQ(cell, Vec3i(3, 2, 0));
}

TEST_F(ShipBodyTest, TryGetCellTakesOnlyThisShipsBlockColliders) {
    ShipVoxelBody* ship = MakeShip(*scene, {"CS", "RT"});
    ShipOptions second;
    second.name = "Ship P2";
    second.position = Vec3(10, 0, 0);
    ShipVoxelBody* other = MakeShip(*scene, {"CS", "RT"}, second);
    Vec3i cell{5, 5, 5};
    ASSERT_NE(ship->ColliderAt({1, 1, 0}), nullptr);
    EXPECT_TRUE(ship->TryGetCell(ship->ColliderAt({1, 1, 0}), cell));
    EXPECT_EQ(cell, Vec3i(1, 1, 0));

    // Set to a wrong value again before each miss, to show that a collider which is not this
    // ship's block resets the cell to zero instead of leaving it as it was.
    cell = {5, 5, 5};
    EXPECT_FALSE(ship->TryGetCell(other->ColliderAt({1, 1, 0}), cell));
    EXPECT_EQ(cell, Vec3i(0, 0, 0));

    cell = {5, 5, 5};
    // Sits exactly on a filled cell and belongs to the same body, so neither position nor body is
    // enough to pass: the collider has to be a box as well.
    auto* sphere = ship->gameObject().AddComponent<SphereCollider>(ship->CellToLocal({1, 1, 0}), 0.25f);
    EXPECT_EQ(sphere->AttachedRigidBody(), ship->Body());
    EXPECT_FALSE(ship->TryGetCell(sphere, cell));
    EXPECT_EQ(cell, Vec3i(0, 0, 0));
    EXPECT_FALSE(ship->TryGetCell(nullptr, cell));

    // A box on this body over an emptied cell is not a block.
    auto* stray = ship->gameObject().AddComponent<BoxCollider>(ship->CellToLocal({0, 0, 0}), Vec3(Size));
    ship->Grid()->Remove({0, 0, 0});
    EXPECT_FALSE(ship->TryGetCell(stray, cell));
    EXPECT_EQ(cell, Vec3i(0, 0, 0));
    // The stray at {0, 0, 0} cannot tell a written cell from a reset one, as both read zero. This
    // second stray, over {0, 1, 0}, settles it.
    auto* strayHigh = ship->gameObject().AddComponent<BoxCollider>(ship->CellToLocal({0, 1, 0}), Vec3(Size));
    ship->Grid()->Remove({0, 1, 0});
    EXPECT_FALSE(ship->TryGetCell(strayHigh, cell));
    EXPECT_EQ(cell, Vec3i(0, 1, 0));  // written, though empty
}

// Box2D carries the hull as a few rectangles of blocks; a ray along every row must still meet
// the row's first block by that block's own collider, after losses and a graft as at first.
TEST_F(ShipBodyTest, RaysAlongEveryRowNameTheFirstBlockWhileTheHullRidesOnFewFixtures) {
    ShipOptions options;
    options.beforeBuild = [](ShipVoxelBody& s) { s.severDisconnected = false; };
    ShipVoxelBody* ship = MakeShip(*scene,
                                   {"  WW  ",  //
                                    "SSSSSSS",
                                    "SSCCSSS",
                                    "SSSRSSS",
                                    "SSSSSSS",
                                    " T  T  "},
                                   options);
    const Quat turn = glm::angleAxis(0.3f, Vec3(0, 0, 1));
    // Moved and turned, so that the rows do not run along the world axes and a ray test that mixed
    // up local and world space would miss.
    ship->Body()->SetPositionAndRotation(Vec3(3.0f, 2.0f, 0.0f), turn);
    scene->RunFixedStep();
    int fixtures = 0;
    for (b2Body* b = scene->System<PhysicsWorld>().Native().GetBodyList(); b; b = b->GetNext())
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) ++fixtures;
    // The hull has 32 blocks, so at most 8 fixtures may carry it. The count covers all bodies in
    // the world, so fixtures placed on some other body would be counted too.
    EXPECT_LE(fixtures, ship->Grid()->Count() / 4);

    auto expectRowsMeetTheirFirstBlock = [&] {
        const VoxelGrid& grid = *ship->Grid();
        const Quat rotation = ship->transform().Rotation();
        int rows = 0;
        for (int y = 0; y < grid.size.y; ++y) {
            int first = -1;
            for (int x = 0; x < grid.size.x && first < 0; ++x)
                if (grid.TypeAt({x, y, 0}) != VoxelType::Empty) first = x;
            // Three cells left of column 0, so the ray starts outside the hull and enters the row
            // through its first block's left face.
            const Vec3 from = ship->CellToWorld({-3, y, 0});
            const Vec3 along = rotation * Vec3(1, 0, 0);
            RaycastHit hit;
            const bool met = Physics::Raycast(from, along, 20.0f, Physics::AllLayers, hit);
            SCOPED_TRACE(testing::Message() << "row " << y);
            // Leaves only the lambda on failure. An emptied row would have to give no hit at all,
            // hence the comparison with first >= 0.
            ASSERT_EQ(met, first >= 0);
            if (!met) continue;
            ++rows;
            Vec3i cell;
            EXPECT_TRUE(ship->TryGetCell(hit.collider, cell));
            EXPECT_EQ(cell, Vec3i(first, y, 0));
            EXPECT_EQ(hit.collider, ship->ColliderAt(cell));
            // The ray starts at column -3 and meets the block half a cell before its centre. A row
            // starting at column 0 gives 2.5 x 0.5 = 1.25, and the top row, whose first block is
            // in column 2, gives 4.5 x 0.5 = 2.25.
            EXPECT_NEAR(hit.distance, (static_cast<float>(first) + 3.0f - 0.5f) * Size, 1e-4f);
        }
        // Guards against a loop that passes because it hit nothing.
        EXPECT_GE(rows, 5);
    };
    expectRowsMeetTheirFirstBlock();

    // A batch of losses across several rows, the way a blast takes them.
    ship->BeginBatch();
    // Row 1 now starts at column 2, and rows 2 and 3 at column 1. The loss at {4, 4, 0} opens a
    // hole inside row 4, whose first block stays at column 0.
    for (Vec3i c : {Vec3i(0, 1, 0), Vec3i(1, 1, 0), Vec3i(0, 2, 0), Vec3i(0, 3, 0), Vec3i(4, 4, 0)})
        ship->Grid()->Remove(c);
    ship->EndBatch();
    // Checked before and after the step: the rays must be right as soon as the batch ends and stay
    // right once the physics has run.
    expectRowsMeetTheirFirstBlock();
    scene->RunFixedStep();
    expectRowsMeetTheirFirstBlock();
    // Fills a cell the batch emptied, so row 2 starts at column 0 again and its ray must name the
    // new block's collider.
    ASSERT_TRUE(ship->GraftAt(VoxelType::Shell, {0, 2, 0}));
    expectRowsMeetTheirFirstBlock();
    scene->RunFixedStep();
    expectRowsMeetTheirFirstBlock();
}

TEST_F(ShipBodyTest, BadGridsWarnButBuild) {
    const std::string coreWarning = " Core voxels; a valid ship has exactly 1 and is powerless without it.";
    struct Case {
        std::vector<std::string> rows;
        int cores;
        bool openCrew;
    };
    const Case cases[] = {
        {{"SSS", "SRS", "SSS"}, 1, false},
        {{"SSS", "STS"}, 0, false},
        {{"RR"}, 2, false},
        {{"C", "R"}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows.front());
        // Begins before the ship is made, since the warnings come during the build, and anew for
        // each case, so that an earlier case's warnings are not found again.
        LogCapture log;
        ShipVoxelBody* ship = MakeShip(*scene, ShipBlueprint::FromRows("T", c.rows)->ToGrid());
        EXPECT_EQ(log.Contains(LogLevel::Warning, "Ship built with Crew voxels that face open space."), c.openCrew);
        const std::string expected = "Ship built with " + std::to_string(c.cores) + coreWarning;
        if (c.cores == 1) {
            // Looks for the shared tail of the message without a number, so a warning with any
            // count fails a ship that has exactly one Core.
            EXPECT_FALSE(log.Contains(LogLevel::Warning, coreWarning));
        } else {
            ASSERT_TRUE(log.Contains(LogLevel::Warning, expected));
            for (const LogLine& l : log.Lines()) {
                if (l.text == expected) {
                    // The warning has to carry the name of the ship's object, here the default one
                    // from MakeShip, so a reader of the log can tell which ship it concerns.
                    EXPECT_EQ(l.context, "Ship P1");
                }
            }
        }
        EXPECT_EQ(ship->ColliderCount(), ship->Grid()->Count());
        EXPECT_FALSE(ship->IsDestroyed());
    }
}

TEST_F(ShipBodyTest, CoreLostOnlyForShipsThatStartedWithOne) {
    ShipVoxelBody* cored = MakeShip(*scene, {"RS"});
    ShipVoxelBody* coreless = MakeShip(*scene, {"SS"});
    EXPECT_FALSE(cored->CoreLost());
    cored->Grid()->Remove({0, 0, 0});
    EXPECT_TRUE(cored->CoreLost());
    // Even with all its blocks gone this ship has not lost a Core, because it was built without
    // one.
    coreless->Grid()->Remove({0, 0, 0});
    coreless->Grid()->Remove({1, 0, 0});
    EXPECT_FALSE(coreless->CoreLost());
}

TEST_F(ShipBodyTest, WorkingCountsAndTheirVerdicts) {
    // Nose up: weapon on top with free space ahead, thruster at the bottom facing down.
    ShipVoxelBody* ship = MakeShip(*scene, {".W.", "CRC", ".T."});
    EXPECT_EQ(ship->WorkingThrusterCount(), 1);
    EXPECT_EQ(ship->WorkingWeaponCount(), 1);
    EXPECT_FALSE(ship->IsAdrift());
    EXPECT_FALSE(ship->IsCrippled());
    EXPECT_EQ(ship->LivingCrewCount(), 2);

    ship->Grid()->Remove({1, 2, 0});  // the weapon
    EXPECT_EQ(ship->WorkingWeaponCount(), 0);
    EXPECT_FALSE(ship->IsAdrift());
    // Losing the last working weapon cripples the ship while its thruster still keeps it from
    // being adrift. The thruster goes second so that each verdict is seen to follow its own count.
    EXPECT_TRUE(ship->IsCrippled());
    ship->Grid()->Remove({1, 0, 0});  // the thruster
    EXPECT_TRUE(ship->IsAdrift());
}

TEST_F(ShipBodyTest, UnbuiltShipReadsZeroAndFalse) {
    GameObject* go = scene->CreateObject("Bare");
    auto* ship = go->AddComponent<ShipVoxelBody>();
    ASSERT_NE(ship->Body(), nullptr);  // a body is added when the object lacks one
    EXPECT_EQ(ship->Grid(), nullptr);
    EXPECT_EQ(ship->ConditionLeft(), 0.0f);
    EXPECT_EQ(ship->WorkingThrusterCount(), 0);
    EXPECT_EQ(ship->WorkingWeaponCount(), 0);
    // Both working counts are zero here, yet neither verdict holds: without a grid there is no
    // ship to judge, so the verdicts cannot be taken from the counts alone.
    EXPECT_FALSE(ship->IsAdrift());
    EXPECT_FALSE(ship->IsCrippled());
    EXPECT_EQ(ship->LivingCrewCount(), 0);
    EXPECT_FALSE(ship->CoreLost());
    Vec3i cell;
    EXPECT_FALSE(ship->WorldToCell(Vec3(0), cell));
    // A material set before Build waits for it.
    Material* m = Material::Create(Shader::Find("Standard"));
    ship->SetTypeMaterial(VoxelType::Core, m);
    ship->Build(ShipBlueprint::FromRows("Late", {"R"})->ToGrid());
    EXPECT_EQ(ship->Grid()->GetTypeDef(VoxelType::Core).material.Get(), m);
}

TEST_F(ShipBodyTest, BaselineCarriesOverForOneBuild) {
    // In order: blocks, crew, weapons, value and energy. The numbers are far from those of the
    // four-block ship below, so a value measured from the grid cannot pass for a carried one.
    ShipBaseline carried{40, 3, 2, 900, 77};
    ShipOptions opt;
    opt.beforeBuild = [&](ShipVoxelBody& s) { s.SetBaseline(carried); };
    ShipVoxelBody* ship = MakeShip(*scene, {"CW", "RT"}, opt);
    EXPECT_TRUE(ship->IsCarriedOver());
    EXPECT_EQ(ship->StartingVoxelCount(), 40);
    EXPECT_EQ(ship->StartingCrewCount(), 3);
    EXPECT_EQ(ship->StartingWeaponCount(), 2);
    EXPECT_EQ(ship->StartingValue(), 900);
    const int value = ShipValue::Of(*ship->Grid(), ShipBudget::Default());
    // Condition is measured against the carried 900, so a ship that arrives already damaged does
    // not count as whole.
    EXPECT_FLOAT_EQ(ship->ConditionLeft(), static_cast<float>(value) / 900.0f);
    // No energy component on this object: the baseline's energy reads 0.
    EXPECT_EQ(ship->Baseline(), (ShipBaseline{40, 3, 2, 900, 0}));

    // The first build used up the carried baseline. With none set again, this one measures its own
    // grid: four blocks, one crew, one weapon, and a condition of 1.
    ship->Build(ShipBlueprint::FromRows("Again", {"CW", "RT"})->ToGrid());
    EXPECT_FALSE(ship->IsCarriedOver());
    EXPECT_EQ(ship->StartingVoxelCount(), 4);
    EXPECT_EQ(ship->StartingCrewCount(), 1);
    EXPECT_EQ(ship->StartingWeaponCount(), 1);
    EXPECT_EQ(ship->StartingValue(), value);
    EXPECT_FLOAT_EQ(ship->ConditionLeft(), 1.0f);
    ship->Grid()->Remove({1, 1, 0});  // the weapon
    EXPECT_LT(ship->ConditionLeft(), 1.0f);

    // With an energy component on the object, the baseline carries its starting energy.
    auto* power = ship->gameObject().AddComponent<Dynamics::ShipPower>();
    power->SetStartingEnergy(6);
    EXPECT_EQ(ship->Baseline().energy, 6);
}

TEST_F(ShipBodyTest, BuildRaisesGridRebuiltOnceWithEverythingInPlace) {
    int raised = 0;
    int collidersSeen = -1;
    float massSeen = -1;
    ShipOptions opt;
    opt.beforeBuild = [&](ShipVoxelBody& s) {
        // Subscribed before the first build so that build's own event is seen. The handler reads
        // the ship while the event is being raised, which proves that colliders and mass are in
        // place by then, not merely after Build returns.
        s.OnGridRebuilt.Subscribe([&, ship = &s] {
            ++raised;
            collidersSeen = ship->ColliderCount();
            massSeen = ship->Body()->Mass();
        });
    };
    ShipVoxelBody* ship = MakeShip(*scene, {"CS", "RT"}, opt);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(collidersSeen, 4);
    // Four blocks at the default 0.3 each; after one is removed, three give 0.9.
    EXPECT_NEAR(massSeen, 1.2f, 1e-5f);

    ship->Grid()->Remove({1, 1, 0});  // one flush per change without a batch
    EXPECT_EQ(raised, 2);
    EXPECT_EQ(collidersSeen, 3);
    EXPECT_NEAR(massSeen, 0.9f, 1e-5f);

    // A rebuild drops the old grid's listener: changes to a grid it no longer holds do nothing.
    auto fresh = ShipBlueprint::FromRows("F", {"R"})->ToGrid();
    ship->Build(std::move(fresh));
    EXPECT_EQ(raised, 3);
    EXPECT_EQ(ship->ColliderCount(), 1);
}

TEST_F(ShipBodyTest, VisualChildGravityAndStaticReset) {
    ShipVoxelBody* ship = MakeShip(*scene, {"R"});
    // A second build on the same ship, so a child made by each Build would be counted twice below.
    ship->Build(ShipBlueprint::FromRows("B", {"RS"})->ToGrid());
    int visuals = 0;
    for (Transform* child : ship->transform().Children()) {
        if (child->gameObject().Name() != "VoxelVisual") continue;
        ++visuals;
        EXPECT_EQ(child->gameObject().Layer(), Layers::Ship);
        EXPECT_NE(child->gameObject().GetComponent<Core::WrapGhost>(), nullptr);
    }
    EXPECT_EQ(visuals, 1);  // made once, not per Build
    EXPECT_EQ(Core::WrapGhost::All().size(), 1u);

    EXPECT_TRUE(Dynamics::GravityWell::IsRegistered(ship->Body()));
    ship->SetEnabled(false);
    EXPECT_FALSE(Dynamics::GravityWell::IsRegistered(ship->Body()));
    // The flag takes effect when the component is enabled, so it is changed while the ship is
    // disabled and must then keep it out of the gravity list.
    ship->registerWithGravity = false;
    ship->SetEnabled(true);
    EXPECT_FALSE(Dynamics::GravityWell::IsRegistered(ship->Body()));

    ShipVoxelBody::OnVoxelPopped.Subscribe([](Vec3, VoxelType, Color) {});
    ShipVoxelBody::OnAnyShipDestroyed.Subscribe([](ShipVoxelBody*, Vec3, Vec3, float) {});
    // The assignment also destroys the old scene, so ship must not be used after it. The static
    // events outlive a scene, which is why loading one has to clear them.
    scene = Scene::Load(nullptr);
    EXPECT_FALSE(ShipVoxelBody::OnVoxelPopped.HasSubscribers());
    EXPECT_FALSE(ShipVoxelBody::OnAnyShipDestroyed.HasSubscribers());
}

TEST_F(ShipBodyTest, SetTypeMaterialIgnoresValuesOutsideTheSolidTypes) {
    ShipVoxelBody* ship = MakeShip(*scene, {"RS"});
    Material* m = Material::Create(Shader::Find("Standard"));
    ship->SetTypeMaterial(VoxelType::Empty, m);
    ship->SetTypeMaterial(static_cast<VoxelType>(8), m);
    // Checks all the solid kinds, since an unchecked index could have put the material in a
    // neighbour's slot.
    for (VoxelType t : ShipVoxelBody::SolidTypes) EXPECT_EQ(ship->Grid()->GetTypeDef(t).material.Get(), nullptr);
    ship->SetTypeMaterial(VoxelType::Shell, m);
    EXPECT_EQ(ship->Grid()->GetTypeDef(VoxelType::Shell).material.Get(), m);
    // Null is a valid value here and clears the material, unlike the out-of-range kinds above,
    // which are ignored.
    ship->SetTypeMaterial(VoxelType::Shell, nullptr);
    EXPECT_EQ(ship->Grid()->GetTypeDef(VoxelType::Shell).material.Get(), nullptr);
    // A negative scatter is raised to 0 instead of being stored.
    ship->SetDeathScatter(-2);
    EXPECT_EQ(ship->DeathScatter(), 0.0f);
}

}  // namespace
