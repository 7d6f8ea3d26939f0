#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Dynamics/Flight/ToroidalWrap.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Ship/VoxelChunk.h"
#include "Dynamics/Wreckage/DebrisPool.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/MeshFilter.h"
#include "Match/WrapGhost.h"
#include "Support/AllocationProbe.h"
#include "Support/ShipFactory.h"
#include "VoxelSystem/ShipBlueprint.h"
#include "VoxelSystem/VoxelConnectivity.h"

using namespace Tessaron;
using namespace Tessaron::Engine;
using namespace Tessaron::VoxelSystem;
using Tessaron::Dynamics::DebrisPiece;
using Tessaron::Dynamics::DebrisPool;
using Tessaron::Testing::MakeShip;
using Tessaron::Testing::ShipOptions;

namespace {

using Tessaron::Testing::AllocationProbe;

std::unique_ptr<VoxelGrid> GridOfRows(std::initializer_list<std::string> rows) {
    return ShipBlueprint::FromRows("Rows", rows)->ToGrid();
}

// ----- the flood fill -----

TEST(VoxelConnectivityTest, IslandsComeKindByKindEachBreadthFirst) {
    // Crew (0, 1) holds the left column; the hull group at the top right, the lone Weapon and
    // the lone Energy are cut off.
    auto grid = GridOfRows({"S.SS.", "C..S.", "S.W.E"});
    VoxelConnectivity connectivity;
    std::vector<std::vector<Vec3i>> islands;
    ASSERT_EQ(connectivity.FindSevered(*grid, islands), 3);
    EXPECT_EQ(islands[0], (std::vector<Vec3i>{{2, 2, 0}, {3, 2, 0}, {3, 1, 0}}));
    EXPECT_EQ(islands[1], (std::vector<Vec3i>{{4, 0, 0}}));  // Energy is walked before Weapon
    EXPECT_EQ(islands[2], (std::vector<Vec3i>{{2, 0, 0}}));

    // Joined up, nothing is cut off and the old lists are handed back.
    grid->Set({1, 2, 0}, VoxelType::Shell);
    grid->Set({2, 1, 0}, VoxelType::Shell);
    grid->Set({3, 0, 0}, VoxelType::Shell);
    EXPECT_EQ(connectivity.FindSevered(*grid, islands), 0);
    EXPECT_TRUE(islands.empty());

    // Without crew the ship is dead and nothing severs.
    grid->Remove({0, 1, 0});
    EXPECT_EQ(connectivity.FindSevered(*grid, islands), 0);
    EXPECT_TRUE(islands.empty());
}

TEST(VoxelConnectivityTest, WarmFillAllocatesNothing) {
    auto grid = GridOfRows({"SSSS....", "C.S..S.W", "SSS.E.TT"});  // islands of 1, 1 and 3
    VoxelConnectivity connectivity;
    std::vector<std::vector<Vec3i>> islands;
    const int first = connectivity.FindSevered(*grid, islands);
    ASSERT_EQ(first, 3);
    int found[3] = {};
    int allocated = 0;
    {
        AllocationProbe probe;
        for (int& n : found) n = connectivity.FindSevered(*grid, islands);
        allocated = probe.Count();
    }
    EXPECT_EQ(allocated, 0);
    for (int n : found) EXPECT_EQ(n, first);
}

// ----- severing on the ship -----

class SeverTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::Load(nullptr);
        GameObject* go = scene->CreateObject("DebrisPool");
        pool = go->AddComponent<DebrisPool>();
    }

    // Row y = 0: Crew (0, 1), hull (2, 3), then the tail from (4, 0); destroying the hull at
    // (3, 0) cuts the tail off. Thrusters of the tail exhaust along +x.
    ShipVoxelBody* MakeTailShip(const std::string& tail, const ShipOptions& options = {}) {
        auto grid = std::make_unique<VoxelGrid>(Vec3i(4 + static_cast<int>(tail.size()), 1, 1));
        grid->Set({0, 0, 0}, VoxelType::Crew);
        grid->Set({1, 0, 0}, VoxelType::Crew);
        grid->Set({2, 0, 0}, VoxelType::Shell);
        grid->Set({3, 0, 0}, VoxelType::Shell);
        for (size_t i = 0; i < tail.size(); ++i)
            grid->Set({4 + static_cast<int>(i), 0, 0}, ShipBlueprint::TypeOfSymbol(tail[i]), Vec3i(1, 0, 0));
        return MakeShip(*scene, std::move(grid), options);
    }

    std::unique_ptr<Scene> scene;
    DebrisPool* pool = nullptr;
};

TEST_F(SeverTest, OneBlockIslandBecomesACubeAndCountsAsDestroyed) {
    ShipVoxelBody* ship = MakeTailShip("E");
    ship->Body()->SetLinearVelocity(Vec3(2, 0, 0));
    std::vector<std::string> events;
    ship->OnVoxelDestroyed.Subscribe([&](Vec3i c, Voxel v) {
        events.push_back("Destroyed " + std::to_string(c.x) + " " + VoxelTypeName(v.type));
    });
    ShipVoxelBody::OnVoxelPopped.Subscribe([&](Vec3, VoxelType t, Color) { events.push_back("Popped " + VoxelTypeName(t)); });

    ship->DestroyVoxel({3, 0, 0}, ship->CellToWorld({3, 0, 0}));

    // The hull's own destruction, then the cut-off Energy as a cube at the flush.
    EXPECT_EQ(events, (std::vector<std::string>{"Popped Shell", "Destroyed 3 Shell", "Popped Energy",
                                                "Destroyed 4 Energy"}));
    EXPECT_EQ(ship->Grid()->TypeAt({4, 0, 0}), VoxelType::Empty);
    EXPECT_TRUE(VoxelChunk::All().empty());
    ASSERT_EQ(pool->ActiveCount(), 2);
    const DebrisPiece* cube = pool->Active()[1];
    EXPECT_EQ(cube->type, VoxelType::Energy);
    EXPECT_EQ(cube->LiveOwner(), ship);
    EXPECT_EQ(cube->originSocket, Vec3i(4, 0, 0));
    // Thrown with scatter 1 (a destroyed Energy block flies at 7): at most 1.5 x 1.2 off
    // the ship's velocity.
    const Vec3 off = cube->body->LinearVelocity() - Vec3(2, 0, 0);
    EXPECT_LE(glm::length(off), 1.8f + 1e-4f);
}

TEST_F(SeverTest, DestroyedEnergyFliesFasterThanACutOffOne) {
    ShipVoxelBody* ship = MakeTailShip("SE");
    ship->DestroyVoxel({5, 0, 0}, ship->CellToWorld({5, 0, 0}));
    ASSERT_EQ(pool->ActiveCount(), 1);
    // Scatter 7: at least 0.5 x 0.6 x 7 off the ship's velocity (here at rest).
    EXPECT_GE(glm::length(pool->Active()[0]->body->LinearVelocity()), 2.1f - 1e-4f);
}

TEST_F(SeverTest, TwoBlockIslandBecomesAChunkThatKeepsItsBlocks) {
    ShipVoxelBody* ship = MakeTailShip("TE");
    ship->Grid()->At({4, 0, 0}).health = 0.25f;
    const Vec3 v(1, -2, 0);
    const Vec3 w(0, 0, 0.5f);
    ship->Body()->SetLinearVelocity(v);
    ship->Body()->SetAngularVelocity(w);
    const Vec3 com = ship->Body()->WorldCenterOfMass();

    VoxelChunk* severed = nullptr;
    Vec3 velocityWhenRaised(0.0f);
    ship->OnChunkSevered.Subscribe([&](VoxelChunk* c) {
        severed = c;
        velocityWhenRaised = c->Body()->LinearVelocity();
    });
    int destroyed = 0;
    ship->OnVoxelDestroyed.Subscribe([&](Vec3i, Voxel) { ++destroyed; });

    ship->DestroyVoxel({3, 0, 0}, ship->CellToWorld({3, 0, 0}));

    ASSERT_NE(severed, nullptr);
    EXPECT_EQ(destroyed, 1);  // only the hull: a chunk's blocks are not destroyed
    EXPECT_FALSE(ship->IsDestroyed());
    EXPECT_EQ(ship->Grid()->Count(), 3);
    EXPECT_EQ(severed->gameObject().Name(), "Ship P1 Chunk");
    EXPECT_EQ(severed->gameObject().Layer(), ship->gameObject().Layer());
    EXPECT_EQ(VoxelChunk::All(), (std::vector<VoxelChunk*>{severed}));
    EXPECT_EQ(severed->OriginShip(), ship);

    VoxelGrid* g = severed->Grid();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->size, ship->Grid()->size);
    EXPECT_EQ(severed->VoxelCount(), 2);
    EXPECT_EQ(g->TypeAt({4, 0, 0}), VoxelType::Thruster);
    EXPECT_FLOAT_EQ(g->At({4, 0, 0}).health, 0.25f);
    EXPECT_EQ(g->At({4, 0, 0}).facing, Vec3i(1, 0, 0));
    EXPECT_FLOAT_EQ(g->At({5, 0, 0}).health, 12.0f);
    EXPECT_EQ(severed->Body()->ColliderCount(), 2);

    // Drifts off along the line from the ship's centre of mass to its own, at 0.5 over the
    // ship's velocity at that point, spinning with the ship.
    const Vec3 c = severed->Body()->WorldCenterOfMass();
    const Vec3 away = glm::normalize(Vec3(c.x - com.x, c.y - com.y, 0)) * 0.5f;
    const Vec3 expected = away + v + glm::cross(w, c - com);
    EXPECT_NEAR(glm::length(severed->Body()->LinearVelocity() - expected), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::length(velocityWhenRaised - expected), 0.0f, 1e-4f);
    EXPECT_NEAR(severed->Body()->AngularVelocity().z, 0.5f, 1e-5f);

    // Drawn by its own child with the shared mesher, ghosted across the edges, and wrapped.
    Transform* visual = nullptr;
    for (Transform* t : severed->transform().Children())
        if (t->gameObject().Name() == VoxelChunk::VisualName) visual = t;
    ASSERT_NE(visual, nullptr);
    auto* filter = visual->gameObject().GetComponent<MeshFilter>();
    ASSERT_NE(filter, nullptr);
    ASSERT_NE(filter->SharedMesh(), nullptr);
    EXPECT_EQ(filter->SharedMesh()->Name(), "ChunkVoxelMesh");
    EXPECT_GT(filter->SharedMesh()->VertexCount(), 0);
    EXPECT_NE(visual->gameObject().GetComponent<Core::WrapGhost>(), nullptr);
    EXPECT_NE(severed->GetComponent<Dynamics::ToroidalWrap>(), nullptr);

    // Shattering once gives one cube per block; the Energy cube knows its old socket.
    severed->Shatter();
    severed->Shatter();
    ASSERT_EQ(pool->ActiveCount(), 3);  // the hull's cube, then the chunk's two
    EXPECT_EQ(pool->Active()[1]->type, VoxelType::Energy);  // kinds in solid order
    EXPECT_EQ(pool->Active()[1]->originShip.Get(), ship);
    EXPECT_EQ(pool->Active()[1]->originSocket, Vec3i(5, 0, 0));
    EXPECT_EQ(pool->Active()[2]->type, VoxelType::Thruster);
    scene->FlushDestroys();
    EXPECT_TRUE(VoxelChunk::All().empty());
}

TEST_F(SeverTest, NothingLeavesWithSeveringOff) {
    ShipVoxelBody* ship =
        MakeTailShip("TE", ShipOptions{.beforeBuild = [](ShipVoxelBody& s) { s.severDisconnected = false; }});
    ship->DestroyVoxel({3, 0, 0}, ship->CellToWorld({3, 0, 0}));
    EXPECT_EQ(ship->Grid()->Count(), 5);
    EXPECT_TRUE(VoxelChunk::All().empty());
}

TEST_F(SeverTest, AShotThatCutsTwoPiecesSeversOnceAndRebuildsOnce) {
    // The shot at (1, 2) takes the weakened hull beside it as well: the block above (0, 2)
    // leaves as a cube, the two above (2, 2) as a chunk, both in the shot's one flush.
    ShipVoxelBody* ship = MakeShip(*scene, {"..S", "S.S", "SSS", "SSS", "SCS"});
    ship->Grid()->At({0, 2, 0}).health = 10.0f;
    ship->Grid()->At({2, 2, 0}).health = 10.0f;
    std::vector<std::string> events;
    ship->OnGridRebuilt.Subscribe([&] { events.push_back("GridRebuilt"); });
    ship->OnChunkSevered.Subscribe([&](VoxelChunk* c) { events.push_back("Chunk " + std::to_string(c->VoxelCount())); });
    ship->OnVoxelDestroyed.Subscribe([&](Vec3i c, Voxel) {
        events.push_back("Destroyed " + std::to_string(c.x) + "," + std::to_string(c.y));
    });
    ship->ApplyBlast({1, 2, 0}, 30.0f, 0.5f, Vec3(0.0f));
    EXPECT_EQ(events, (std::vector<std::string>{"Destroyed 1,2", "Destroyed 2,2", "Destroyed 0,2", "Destroyed 0,3",
                                                "Chunk 2", "GridRebuilt"}));
    EXPECT_FLOAT_EQ(ship->Grid()->At({1, 1, 0}).health, 15.0f);
    EXPECT_EQ(ship->Grid()->Count(), 6);
}

// ----- chunk lifetime -----

struct ShatterCase {
    const char* name;
    float impactSpeed;  // 0: nothing hits it
    int stepsBeforeImpact;
    float lifetime;
    int stepsAfter;
    bool shattered;
};

class ChunkShatterTest : public SeverTest, public ::testing::WithParamInterface<ShatterCase> {};

TEST_P(ChunkShatterTest, HardImpactsAfterTheGraceAndTheLifetimeShatter) {
    const ShatterCase& sc = GetParam();
    GameObject* go = scene->CreateObject("Loose Chunk");
    auto* chunk = go->AddComponent<VoxelChunk>();
    auto grid = std::make_unique<VoxelGrid>(Vec3i(2, 1, 1));
    grid->Set({0, 0, 0}, VoxelType::Shell);
    grid->Set({1, 0, 0}, VoxelType::Weapon);
    ChunkSettings settings = ChunkSettings::Default;
    settings.lifetime = sc.lifetime;
    chunk->Initialize(std::move(grid), 0.5f, 0.94f, {}, nullptr, settings);

    for (int i = 0; i < sc.stepsBeforeImpact; ++i) scene->RunFixedStep();
    if (sc.impactSpeed > 0.0f) {
        // A box just touching the chunk's right block (centred at x = 0.25), closing on it.
        GameObject* rock = scene->CreateObject("Rock");
        rock->transform().SetPosition(Vec3(0.74f, 0, 0));
        auto* rb = rock->AddComponent<RigidBody>();
        rock->AddComponent<BoxCollider>(Vec3(0.0f), Vec3(0.5f));
        rb->SetMass(1.0f);
        rb->SetLinearVelocity(Vec3(-sc.impactSpeed, 0, 0));
    }
    for (int i = 0; i < sc.stepsAfter; ++i) scene->RunFixedStep();

    EXPECT_EQ(chunk->IsShattered(), sc.shattered);
    EXPECT_EQ(pool->ActiveCount(), sc.shattered ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(Table, ChunkShatterTest,
                         ::testing::Values(ShatterCase{"ImpactAtThreeShatters", 3.0f, 16, 0, 3, true},
                                           ShatterCase{"ImpactAtTwoNineHolds", 2.9f, 16, 0, 3, false},
                                           ShatterCase{"ImpactWithinTheGraceHolds", 5.0f, 0, 0, 20, false},
                                           ShatterCase{"LifetimeRunsOut", 0, 0, 0.5f, 26, true},
                                           ShatterCase{"LifetimeNotYet", 0, 0, 0.5f, 23, false},
                                           ShatterCase{"NoLifetimeLastsForever", 0, 0, 0, 100, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SeverTest, ClearAllEmptiesTheListAtOnceAndDestroysTheChunks) {
    VoxelChunk::ClearAll();  // with none, nothing happens
    std::vector<Handle<GameObject>> objects;
    for (int i = 0; i < 2; ++i) {
        GameObject* go = scene->CreateObject("Chunk");
        go->AddComponent<VoxelChunk>();
        objects.emplace_back(go);
    }
    ASSERT_EQ(VoxelChunk::All().size(), 2u);
    VoxelChunk::ClearAll();
    EXPECT_TRUE(VoxelChunk::All().empty());
    scene->FlushDestroys();
    for (auto& h : objects) EXPECT_EQ(h.Get(), nullptr);
}

}  // namespace
