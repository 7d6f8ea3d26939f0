/*
 * Follows a cube through the pool: taken from the free stack, listed as active, then popped,
 * expired, evicted or collected, and stacked again for reuse. Alongside the cubes the tests watch
 * the counters for scoopable, energy and popped cubes, which have to stay in step with the active
 * list. Fuses and lifetimes run on the fixed clock, which starts at zero with each scene and moves
 * 0.02 s a step, so tests step the scene to make time pass. Cube pointers stay usable after
 * release, because a freed cube is only deactivated; several tests rely on this to inspect it or
 * to recognise it when it is handed out again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Dynamics/Flight/ToroidalWrap.h"
#include "Dynamics/Planet/GravityWell.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Wreckage/DebrisFixture.h"
#include "Engine/Core/Layers.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/Transform.h"
#include "Match/WrapGhost.h"

using namespace Tessaron::Engine;
using namespace Tessaron::Dynamics;
using Tessaron::Core::WrapGhost;
using Tessaron::VoxelSystem::ShipVoxelBody;
using Tessaron::VoxelSystem::VoxelType;

namespace {

class DebrisPoolTest : public Tessaron::Testing::DebrisFixture {
protected:
    void SetUp() override {
        DebrisFixture::SetUp();
        pool = MakePool();
    }
};

// The wrapped image is tied to the drawn child and not to the cube's root, so the search compares
// against the visual's transform.
bool HasGhost(const DebrisPiece* p) {
    const auto& all = WrapGhost::All();
    return std::any_of(all.begin(), all.end(), [p](WrapGhost* g) { return &g->gameObject().transform() == p->visual; });
}

TEST_F(DebrisPoolTest, WakesWithPrewarmedCubesOnTheDebrisLayer) {
    EXPECT_EQ(DebrisPool::Instance(), pool);
    EXPECT_EQ(pool->FreeCount(), 64);
    EXPECT_EQ(pool->ActiveCount(), 0);
    // Cubes pass through each other and through ships but still hit planets. These flags sit in
    // the physics layer table, not on the single cubes.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(Layers::Debris, Layers::Debris));
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(Layers::Debris, Layers::Ship));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(Layers::Debris, Layers::Planet));

    // The free stack hands out the last cube made first.
    Transform& root = pool->transform();
    ASSERT_EQ(root.ChildCount(), 64);
    // Children are added in the order the cubes are made, so index 63 is the newest and lies on
    // top of the stack.
    GameObject& lastMade = root.GetChild(63)->gameObject();
    EXPECT_FALSE(lastMade.ActiveSelf());

    DebrisPiece* p = SpawnStill(VoxelType::Shell, Vec3(3, 4, 0));
    EXPECT_EQ(p->gameObject.Get(), &lastMade);
    EXPECT_EQ(lastMade.Name(), "Debris");
    EXPECT_EQ(lastMade.Layer(), Layers::Debris);
    EXPECT_EQ(p->visual->gameObject().Layer(), Layers::Debris);
    EXPECT_NE(lastMade.GetComponent<ToroidalWrap>(), nullptr);
    EXPECT_FLOAT_EQ(p->body->Mass(), 0.1f);
    EXPECT_EQ(p->body->Position(), Vec3(3, 4, 0));
    EXPECT_TRUE(GravityWell::IsRegistered(p->body.Get()));
    EXPECT_TRUE(HasGhost(p));
    EXPECT_EQ(pool->FreeCount(), 63);

    // Released cubes leave the gravity set and the wrapped images.
    ASSERT_TRUE(pool->Collect(p));
    EXPECT_FALSE(GravityWell::IsRegistered(p->body.Get()));
    EXPECT_FALSE(HasGhost(p));
    EXPECT_FALSE(lastMade.ActiveSelf());
    EXPECT_EQ(pool->FreeCount(), 64);
}

TEST_F(DebrisPoolTest, GrowsWhenTheFreeStackRunsDry) {
    // The first 64 spawns empty the prewarmed stack and the other six make new cubes under the
    // same root. Seventy is far below the default cap of 400, so nothing is evicted.
    for (int i = 0; i < 70; ++i) SpawnStill(VoxelType::Shell);
    EXPECT_EQ(pool->ActiveCount(), 70);
    EXPECT_EQ(pool->FreeCount(), 0);
    EXPECT_EQ(pool->transform().ChildCount(), 70);
}

TEST_F(DebrisPoolTest, InstanceIsClearedWithThePoolAndBeforeEachScene) {
    Object::DestroyImmediate(&pool->gameObject());
    EXPECT_EQ(DebrisPool::Instance(), nullptr);
    pool = MakePool();
    // The pool belongs to this scene, so the fixture's pointer must not be followed from here on;
    // only the static instance is asked.
    scene.reset();
    scene = Scene::Load(nullptr);
    EXPECT_EQ(DebrisPool::Instance(), nullptr);
}

// Four cubes fill a pool capped at four; the fifth spawn evicts the oldest expendable cube,
// or none when all four are of kept kinds.
TEST(DebrisEviction, OldestExpendableCubeGoesAtTheCap) {
    struct Case {
        std::vector<VoxelType> before;
        int evicted;  // index into `before`, -1 for none
    };
    using V = VoxelType;
    // Energy, Weapon and Thruster are the kept kinds. Crew, Core and SlaveCrew are expendable even
    // though they can be scooped. In the second case Energy is the oldest but is passed over, and
    // Crew at index 1 goes because it is older than Shell.
    const Case cases[] = {
        {{V::Shell, V::Crew, V::Energy, V::Weapon}, 0},
        {{V::Energy, V::Crew, V::Shell, V::Core}, 1},
        {{V::Weapon, V::Thruster, V::Energy, V::SlaveCrew}, 3},
        {{V::Thruster, V::Empty, V::Crew, V::Shell}, 1},
        {{V::Energy, V::Core, V::Weapon, V::Crew}, 1},
        {{V::Energy, V::Weapon, V::Thruster, V::Energy}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "evicted " << c.evicted);
        auto scene = Scene::Load(nullptr);
        GameObject* go = scene->CreateObject("DebrisPool");
        // The object stays inactive until the settings are in place, because waking is what
        // prewarms the stack.
        go->SetActive(false);
        auto* pool = go->AddComponent<DebrisPool>();
        pool->maxActive = 4;
        // Two cubes come from the stack and two are made on demand, so the stack is empty when the
        // fifth spawn comes. A free cube can then only come from an eviction.
        pool->prewarm = 2;
        go->SetActive(true);

        std::vector<DebrisPiece*> before;
        for (V t : c.before) before.push_back(pool->Spawn(Vec3(0), Quat(1, 0, 0, 0), 0.5f, nullptr, Vec3(0), Vec3(0),
                                                          Vec3(1, 0, 0), 1.0f, t, nullptr));
        // Read before the fifth spawn, so that the drop measured below is due to the eviction; the
        // added Shell counts in neither total.
        int scoopable = pool->ScoopableCount(), energy = pool->EnergyCount();
        DebrisPiece* added =
            pool->Spawn(Vec3(0), Quat(1, 0, 0, 0), 0.5f, nullptr, Vec3(0), Vec3(0), Vec3(1, 0, 0), 1.0f, V::Shell, nullptr);

        std::vector<DebrisPiece*> expected;
        // For the second case this leaves Energy, Shell, Core and then the new cube. Filling the
        // gap with the last entry would break the age order by which the next eviction picks its
        // cube.
        for (size_t i = 0; i < before.size(); ++i)
            if (static_cast<int>(i) != c.evicted) expected.push_back(before[i]);
        expected.push_back(added);
        // The rest keep their order.
        EXPECT_EQ(pool->Active(), expected);
        EXPECT_EQ(added->type, V::Shell);
        if (c.evicted >= 0) {
            // The evicted cube went back on the free stack and is the one handed out again.
            EXPECT_EQ(added, before[static_cast<size_t>(c.evicted)]);
            EXPECT_EQ(pool->FreeCount(), 0);
            // The counters follow the evicted cube's kind.
            V t = c.before[static_cast<size_t>(c.evicted)];
            bool wasScoopable = t != V::Shell && t != V::Empty;
            EXPECT_EQ(pool->ScoopableCount(), scoopable - (wasScoopable ? 1 : 0));
            // Energy is a kept kind, so an eviction cannot lower this count.
            EXPECT_EQ(pool->EnergyCount(), energy);
        } else {
            // The cap gives way when there is nothing expendable: the new cube is still added.
            EXPECT_EQ(pool->ActiveCount(), 5);
        }
    }
}

TEST_F(DebrisPoolTest, DefaultCapOf400) {
    const VoxelType kept[] = {VoxelType::Energy, VoxelType::Weapon, VoxelType::Thruster};
    // The remainder cycles through the three kept kinds, which fills the cap with cubes that
    // cannot be evicted.
    for (int i = 0; i < 400; ++i) SpawnStill(kept[i % 3]);
    // Room is sought before the new cube joins the list, so the Crew cube does not evict itself
    // and the count goes one over the cap.
    SpawnStill(VoxelType::Crew);
    EXPECT_EQ(pool->ActiveCount(), 401);

    // Over the cap, each spawn evicts the oldest expendable one: the Crew cube just added,
    // whose cube is handed out again.
    DebrisPiece* crew = pool->Active().back();
    DebrisPiece* hull = SpawnStill(VoxelType::Shell);
    EXPECT_EQ(hull, crew);
    EXPECT_EQ(pool->ActiveCount(), 401);
    // The 401 scoopable cubes lost the Crew cube, and the Shell that replaced it does not count.
    EXPECT_EQ(pool->ScoopableCount(), 400);
    for (int i = 0; i < 400; ++i) EXPECT_TRUE(DebrisPool::IsKept(pool->Active()[static_cast<size_t>(i)]->type)) << i;
    EXPECT_EQ(pool->Active().back()->type, VoxelType::Shell);
}

TEST_F(DebrisPoolTest, IgnitionRules) {
    struct Case {
        const char* what;
        VoxelType type;
        float delay;
        bool lightFirst, releaseFirst;
        bool result;
        float fuse;  // expected popTime - now when lit
    };
    const Case cases[] = {
        {"shell", VoxelType::Shell, 0.3f, false, false, true, 0.3f},
        {"crew", VoxelType::Crew, 0.05f, false, false, true, 0.05f},
        {"weapon", VoxelType::Weapon, 0.5f, false, false, true, 0.5f},
        {"zero delay", VoxelType::Core, 0.0f, false, false, true, 0.01f},
        {"negative delay", VoxelType::Thruster, -2.0f, false, false, true, 0.01f},
        {"energy", VoxelType::Energy, 0.3f, false, false, false, 0},
        {"already lit", VoxelType::Shell, 0.3f, true, false, false, 0},
        {"released", VoxelType::Shell, 0.3f, false, true, false, 0},
    };
    // Two steps bring the clock to 0.04, so a pop time stored without adding the current time
    // would fail the comparison.
    scene->RunFixedStep();
    scene->RunFixedStep();
    const float now = Time::FixedTime();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DebrisPiece* p = SpawnStill(c.type);
        if (c.lightFirst) {
            // The first fuse of 1 s differs from the 0.3 s tried next, so a second ignition that
            // overwrote it would show in the pop time.
            ASSERT_TRUE(pool->TryIgnite(p->body.Get(), 1.0f));
        }
        if (c.releaseFirst) {
            ASSERT_TRUE(pool->Collect(p));
        }
        // A refused ignition has to leave the pop time untouched, whether it was unset or already
        // running.
        float before = p->popTime;
        EXPECT_EQ(pool->TryIgnite(p->body.Get(), c.delay), c.result);
        if (c.result)
            EXPECT_FLOAT_EQ(p->popTime, now + c.fuse);
        else
            EXPECT_EQ(p->popTime, before);
    }
    EXPECT_FALSE(pool->TryIgnite(nullptr, 0.1f));
    // A body that the pool did not make must be turned down by the lookup, and the output pointer
    // must come back null.
    auto* stranger = scene->CreateObject("Rock")->AddComponent<RigidBody>();
    EXPECT_FALSE(pool->TryIgnite(stranger, 0.1f));
    DebrisPiece* found = nullptr;
    EXPECT_FALSE(pool->TryGetPiece(stranger, found));
    EXPECT_EQ(found, nullptr);
}

TEST_F(DebrisPoolTest, PopReleasesFirstThenRaisesWithPositionAndColour) {
    Material* red = LitMaterial("Red", Color(0.8f, 0.1f, 0.1f, 1.0f));
    Material* bare = PlainMaterial();
    DebrisPiece* shell = SpawnStill(VoxelType::Shell, Vec3(4, -2, 0), Vec3(0), red);
    DebrisPiece* crew = SpawnStill(VoxelType::Crew, Vec3(-6, 1, 0), Vec3(0), bare);
    DebrisPiece* later = SpawnStill(VoxelType::Shell, Vec3(1, 1, 0), Vec3(0), red);

    // Each record is taken inside the callback, since the pool's state at that moment is what
    // matters. The flag is true only if neither of the two short-fused cubes has been released
    // yet.
    struct Heard {
        Vec3 position;
        Color colour;
        bool stillLive;
        int active;
    };
    std::vector<Heard> heard;
    pool->OnDebrisPopped.Subscribe([&](Vec3 pos, Color c) {
        heard.push_back({pos, c, shell->live && crew->live, pool->ActiveCount()});
    });

    ASSERT_TRUE(pool->TryIgnite(shell->body.Get(), 0.0f));
    ASSERT_TRUE(pool->TryIgnite(crew->body.Get(), 0.0f));
    ASSERT_TRUE(pool->TryIgnite(later->body.Get(), 0.1f));
    scene->RunFixedStep();  // a zero fuse counts as 0.01 s: popped at the next step
    ASSERT_EQ(heard.size(), 2u);
    // Walked from the newest: the crew cube pops first. Its material has no base colour.
    EXPECT_EQ(heard[0].position, Vec3(-6, 1, 0));
    EXPECT_EQ(heard[0].colour, Color::White());
    EXPECT_EQ(heard[1].position, Vec3(4, -2, 0));
    EXPECT_EQ(heard[1].colour, Color(0.8f, 0.1f, 0.1f, 1.0f));
    EXPECT_FALSE(heard[1].stillLive);
    // Only the cube with the longer fuse is left, so the shell had already gone from the active
    // list when its own pop was announced.
    EXPECT_EQ(heard[1].active, 1);
    EXPECT_EQ(pool->PoppedCount(), 2);
    EXPECT_TRUE(later->live);

    // Together with the step above this takes the clock to 0.12, just past the fuse of 0.1.
    for (int i = 0; i < 5; ++i) scene->RunFixedStep();
    EXPECT_FALSE(later->live);
    EXPECT_EQ(pool->PoppedCount(), 3);
}

TEST_F(DebrisPoolTest, ListenerTakingCubesDuringAPopIsSafe) {
    std::vector<DebrisPiece*> cubes;
    for (int i = 0; i < 6; ++i) cubes.push_back(SpawnStill(VoxelType::Shell));
    for (DebrisPiece* p : cubes) ASSERT_TRUE(pool->TryIgnite(p->body.Get(), 0.0f));
    // The callback empties the active list while the pool is still walking it. The walk has to
    // notice this and stop, so one of the six lit cubes pops and the other five go silently.
    pool->OnDebrisPopped.Subscribe([&](Vec3, Color) { pool->ReleaseAll(); });
    scene->RunFixedStep();
    EXPECT_EQ(pool->ActiveCount(), 0);
    EXPECT_EQ(pool->PoppedCount(), 1);
    // The lit count went back to zero with the released cubes: a fresh lit cube still pops.
    DebrisPiece* p = SpawnStill(VoxelType::Shell);
    // The listener is still subscribed, so this pop runs the release again, now on an empty list.
    ASSERT_TRUE(pool->TryIgnite(p->body.Get(), 0.0f));
    scene->RunFixedStep();
    EXPECT_EQ(pool->PoppedCount(), 2);
}

TEST(DebrisLifetime, ExpendableKindsExpireAndKeptKindsStay) {
    using V = VoxelType;
    const V kinds[] = {V::Empty, V::Shell, V::Crew, V::Energy, V::Weapon, V::Thruster, V::Core, V::SlaveCrew};
    // A lifetime of zero turns expiry off; it does not mean that cubes expire at once.
    for (float lifetime : {0.0f, 0.1f}) {
        SCOPED_TRACE(testing::Message() << "lifetime " << lifetime);
        auto scene = Scene::Load(nullptr);
        GameObject* go = scene->CreateObject("DebrisPool");
        go->SetActive(false);
        auto* pool = go->AddComponent<DebrisPool>();
        pool->lifetime = lifetime;
        go->SetActive(true);
        EXPECT_FLOAT_EQ(pool->Lifetime(), lifetime);

        std::vector<DebrisPiece*> cubes;
        for (V t : kinds)
            cubes.push_back(pool->Spawn(Vec3(0), Quat(1, 0, 0, 0), 0.5f, nullptr, Vec3(0), Vec3(0), Vec3(1, 0, 0), 0.0f, t,
                                        nullptr));
        for (size_t i = 0; i < cubes.size(); ++i) {
            bool expires = lifetime > 0 && !DebrisPool::IsKept(kinds[i]);
            // Infinity marks a cube that does not expire. With a lifetime of 0.1 only Energy,
            // Weapon and Thruster keep that mark.
            EXPECT_EQ(cubes[i]->expireTime, expires ? cubes[i]->spawnTime + lifetime : Mathf::Infinity) << i;
        }

        for (int i = 0; i < 4; ++i) scene->RunFixedStep();  // clock 0.08: nothing due yet
        for (DebrisPiece* p : cubes) EXPECT_TRUE(p->live);
        // Fifty more steps bring the clock to 1.08, far beyond the expiry at 0.1.
        for (int i = 0; i < 50; ++i) scene->RunFixedStep();
        for (size_t i = 0; i < cubes.size(); ++i) {
            bool expires = lifetime > 0 && !DebrisPool::IsKept(kinds[i]);
            EXPECT_EQ(cubes[i]->live, !expires) << i;
        }
        EXPECT_EQ(pool->PoppedCount(), 0);  // expiry is silent
    }
}

TEST_F(DebrisPoolTest, LitCubePastItsExpiryGoesWithoutPopping) {
    // Setting this after the pool woke still works, because the lifetime is applied to cubes
    // spawned later.
    pool->lifetime = 0.05f;
    DebrisPiece* p = SpawnStill(VoxelType::Shell);
    ASSERT_TRUE(pool->TryIgnite(p->body.Get(), 1.0f));
    int heard = 0;
    pool->OnDebrisPopped.Subscribe([&](Vec3, Color) { ++heard; });
    // The clock reaches 0.1: past the expiry at 0.05 but well short of the fuse at 1 s.
    for (int i = 0; i < 5; ++i) scene->RunFixedStep();
    EXPECT_FALSE(p->live);
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(pool->PoppedCount(), 0);
}

TEST_F(DebrisPoolTest, FindNearestOfAKind) {
    DebrisPiece* a = SpawnStill(VoxelType::Weapon, Vec3(3, 0, 0));
    DebrisPiece* b = SpawnStill(VoxelType::Weapon, Vec3(-3, 0, 0));
    DebrisPiece* far = SpawnStill(VoxelType::Weapon, Vec3(0, 5, 0));
    // Nearer than the weapon cubes but of another kind, so the searches below must pass over it.
    SpawnStill(VoxelType::Energy, Vec3(1, 0, 0));
    DebrisPiece* found = nullptr;

    // Equal distances: the later one in the active list wins.
    ASSERT_TRUE(pool->TryFindNear(VoxelType::Weapon, Vec3(0), 4.0f, found));
    EXPECT_EQ(found, b);
    // With this cube gone, the other one at distance 3 is the only weapon within 4; the one at
    // distance 5 is still out of reach.
    pool->Collect(b);
    ASSERT_TRUE(pool->TryFindNear(VoxelType::Weapon, Vec3(0), 4.0f, found));
    EXPECT_EQ(found, a);
    pool->Collect(a);
    // A cube exactly at the radius counts.
    ASSERT_TRUE(pool->TryFindNear(VoxelType::Weapon, Vec3(0), 5.0f, found));
    EXPECT_EQ(found, far);
    EXPECT_FALSE(pool->TryFindNear(VoxelType::Weapon, Vec3(0), 4.99f, found));
    // A failed search clears the output, which still held the cube found just before.
    EXPECT_EQ(found, nullptr);
    EXPECT_FALSE(pool->TryFindNear(VoxelType::Thruster, Vec3(0), 100.0f, found));
}

TEST_F(DebrisPoolTest, CollectAndReleaseAll) {
    DebrisPiece* crew = SpawnStill(VoxelType::Crew);
    SpawnStill(VoxelType::Energy);
    SpawnStill(VoxelType::Shell);
    DebrisPiece* lit = SpawnStill(VoxelType::Core);
    ASSERT_TRUE(pool->TryIgnite(lit->body.Get(), 5.0f));
    // Crew, Energy and Core count; Shell does not.
    EXPECT_EQ(pool->ScoopableCount(), 3);
    EXPECT_EQ(pool->EnergyCount(), 1);

    EXPECT_TRUE(pool->Collect(crew));
    // Collecting a cube twice must be refused. A second entry on the free stack would hand the
    // same cube to two spawns.
    EXPECT_FALSE(pool->Collect(crew));
    EXPECT_FALSE(pool->Collect(nullptr));
    EXPECT_EQ(pool->ScoopableCount(), 2);
    DebrisPiece* held = nullptr;
    EXPECT_TRUE(pool->TryGetPiece(crew->body.Get(), held));  // a free cube is still the pool's
    EXPECT_EQ(held, crew);

    pool->ReleaseAll();
    EXPECT_EQ(pool->ActiveCount(), 0);
    EXPECT_EQ(pool->ScoopableCount(), 0);
    EXPECT_EQ(pool->EnergyCount(), 0);
    EXPECT_EQ(pool->FreeCount(), 64);
    // A pop time of zero means unlit, so release has to reset it or the reused cube would carry
    // the old fuse.
    EXPECT_EQ(lit->popTime, 0.0f);
    // Nothing is lit any more, so no pop can come of the released cube.
    for (int i = 0; i < 300; ++i) scene->RunFixedStep();
    // The 300 steps last 6 s, longer than the 5 s fuse that was running at the release.
    EXPECT_EQ(pool->PoppedCount(), 0);
}

TEST_F(DebrisPoolTest, OriginTagsAndTheirLiveOwner) {
    GameObject* shipObject = scene->CreateObject("Ship");
    shipObject->AddComponent<RigidBody>();
    auto* ship = shipObject->AddComponent<ShipVoxelBody>();

    DebrisPiece* p = SpawnStill(VoxelType::Energy);
    DebrisPool::TagOrigin(nullptr, ship, Vec3i(1, 2, 0));  // ignored
    DebrisPool::TagOrigin(p, ship, Vec3i(4, 5, 0));
    EXPECT_EQ(p->originShip.Get(), ship);
    EXPECT_EQ(p->originSocket, Vec3i(4, 5, 0));
    EXPECT_TRUE(p->hasSocket);
    EXPECT_EQ(p->LiveOwner(), ship);
    // The cube does not keep its ship alive: once the ship is destroyed, the owner reads as null
    // although the tag was not removed.
    Object::DestroyImmediate(shipObject);
    EXPECT_EQ(p->LiveOwner(), nullptr);
    // Tagging with no ship drops the socket as well, since a cell means nothing without the grid
    // it belongs to.
    DebrisPool::TagOrigin(p, nullptr, Vec3i(1, 1, 0));
    EXPECT_FALSE(p->hasSocket);

    // Release forgets the origin and the shedding body.
    auto* shedder = scene->CreateObject("Shedder")->AddComponent<RigidBody>();
    DebrisPiece* q = pool->Spawn(Vec3(0), Quat(1, 0, 0, 0), 0.5f, nullptr, Vec3(0), Vec3(0), Vec3(1, 0, 0), 1.0f,
                                 VoxelType::Energy, shedder);
    EXPECT_EQ(q->source.Get(), shedder);
    pool->Collect(q);
    // The shedder still exists here, so the null comes from the release itself. Otherwise the next
    // cube from this slot would seem to be shed by the same body.
    EXPECT_EQ(q->source.Get(), nullptr);
    EXPECT_EQ(q->type, VoxelType::Empty);
}

}  // namespace
