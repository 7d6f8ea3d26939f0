// Escort drones with real ships in a stepped scene: launch, orbit, planet clearance, bolts,
// expiry and clearing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "Dynamics/Planet/GravityWell.h"
#include "Dynamics/Weapons/MiniDrone.h"
#include "Dynamics/Weapons/Projectile.h"
#include "Dynamics/Weapons/ProjectilePool.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/Transform.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Render/Mesh.h"
#include "Support/ShipFactory.h"

using namespace Tessaron;
using namespace Tessaron::Engine;
using Dynamics::MiniDrone;
using VoxelSystem::ShipVoxelBody;

namespace {

// Each test gets its own scene, and the fire tests below build on this fixture too. Drones and
// ships live in the scene, so their pointers end with it.
class MiniDroneTest : public ::testing::Test {
protected:
    void SetUp() override { scene = Scene::Load(nullptr); }
    void TearDown() override { scene.reset(); }

    // A ship held still (no gravity, no pushes) wherever the test puts it.
    ShipVoxelBody* Ship(const std::string& name, Vec3 at, Vec3 velocity = Vec3(0.0f)) {
        Testing::ShipOptions options;
        options.name = name;
        options.position = at;
        ShipVoxelBody* ship = Testing::MakeShip(*scene, {"HHH", "HCH", "HHH"}, options);
        ship->Body()->SetKinematic(true);
        // Drones take over this velocity when launched, so a test can choose their starting speed
        // through the owner.
        ship->Body()->SetLinearVelocity(velocity);
        return ship;
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) scene->RunFixedStep();
    }
    // Leaves z out, as drones fly in the plane z = 0.
    static float PlanarDistance(Vec3 a, Vec3 b) { return glm::length(Vec2(a.x - b.x, a.y - b.y)); }

    std::unique_ptr<Scene> scene;
};

TEST_F(MiniDroneTest, LaunchPlacesThePairOnOppositeSidesWithTheOwnersVelocity) {
    ShipVoxelBody* owner = Ship("Ship P1", {0, 0, 0}, {3, -2, 0});
    std::vector<MiniDrone*> launched;
    // Subscribed before the first launch, so the collected drones can be compared with the whole
    // active list.
    MiniDrone::OnAnyLaunched.Subscribe([&](MiniDrone* d) { launched.push_back(d); });

    struct Case {
        float direction, angle, sign;
    };
    // A direction of 0 counts as positive. A negative one starts half a turn round, at pi, and
    // circles the other way, which puts a pair on opposite sides.
    const Case cases[] = {{1.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f}, {-1.0f, Mathf::PI, -1.0f}};
    for (const Case& c : cases) {
        MiniDrone* d = MiniDrone::Launch(owner, nullptr, {1, 2, 7}, 0.4f, 9.0f, 6.0f, c.direction);
        EXPECT_EQ(d->gameObject().Name(), "MiniDrone");
        // Launched at z 7, the drone is put on the plane at z 0.
        EXPECT_EQ(d->transform().Position(), Vec3(1, 2, 0));
        EXPECT_FLOAT_EQ(d->OrbitAngle(), c.angle);
        EXPECT_FLOAT_EQ(d->OrbitSign(), c.sign);
        EXPECT_EQ(d->Velocity(), Vec2(3, -2));
        EXPECT_FLOAT_EQ(d->Remaining(), 6.0f);
        ASSERT_NE(d->KiteMesh(), nullptr);
        EXPECT_EQ(d->KiteMesh()->VertexCount(), 4);
    }
    ASSERT_EQ(MiniDrone::Active().size(), 3u);
    // The list keeps launch order. This has to be compared before the next launch, which adds a
    // fourth drone.
    EXPECT_EQ(launched, std::vector<MiniDrone*>(MiniDrone::Active().begin(), MiniDrone::Active().end()));
    // Without an owner there is no velocity to take over, so the drone starts at rest.
    EXPECT_EQ(MiniDrone::Launch(nullptr, nullptr, {0, 0, 0}, 0.4f, 9.0f, 6.0f, 1.0f)->Velocity(), Vec2(0.0f));
}

TEST_F(MiniDroneTest, WithoutATargetItCirclesItsOwnerAndNeverFires) {
    ShipVoxelBody* owner = Ship("Ship P1", {10, 5, 0});
    ShipVoxelBody* enemy = Ship("Ship P2", {-30, 0, 0});
    // One drone loses its target after launch and the other never had one; both must fall back to
    // circling the owner.
    MiniDrone* lost = MiniDrone::Launch(owner, enemy, {10, 5, 0}, 0.4f, 9.0f, 20.0f, 1.0f);
    MiniDrone* idle = MiniDrone::Launch(owner, nullptr, {10, 5, 0}, 0.4f, 9.0f, 20.0f, -1.0f);
    enemy->Kill();
    Steps(150);  // 3 s: long past the catch-up, well into the orbit
    const Vec3 centre = owner->Body()->WorldCenterOfMass();
    for (MiniDrone* d : {lost, idle}) {
        float angleSeen = 0.0f;
        // The scene is stepped for each drone in turn, so the first is judged after 200 steps in
        // all and the second after 250.
        for (int i = 0; i < 50; ++i) {
            Steps(1);
            EXPECT_NEAR(PlanarDistance(d->transform().Position(), centre), MiniDrone::OrbitRadius, 0.5f);
            EXPECT_FLOAT_EQ(d->transform().Position().z, 0.0f);
            angleSeen = d->OrbitAngle();
        }
        EXPECT_EQ(d->ShotsFired(), 0);
        // The bound is 5.1 rad. An angle wrapped to between -pi and pi could not reach it, so the
        // angle has to run on.
        EXPECT_GT(std::abs(angleSeen), 1.7f * 3.0f);
    }
    // The two circle in opposite senses.
    EXPECT_GT(lost->OrbitAngle(), 0.0f);
    // This drone started at pi, so a negative angle means that it has turned back past zero.
    EXPECT_LT(idle->OrbitAngle(), 0.0f);
}

TEST_F(MiniDroneTest, AtItsSlotItBrakesAtTheAccelerationLimitWithoutOvershooting) {
    struct Case {
        float startSpeed, expected;
    };
    // One step can take off at most 42 * 0.02 = 0.84. A speed of 1 therefore drops to 0.16, while
    // 0.5 must stop at 0 and not swing to -0.34.
    for (const Case c : {Case{1.0f, 1.0f - 42.0f * 0.02f}, Case{0.5f, 0.0f}}) {
        SCOPED_TRACE(c.startSpeed);
        ShipVoxelBody* owner = Ship("Ship P1", {0, 0, 0}, {c.startSpeed, 0, 0});
        const Vec3 centre = owner->Body()->WorldCenterOfMass();
        // With direction 1 the orbit starts at angle 0, so this point is exactly the drone's slot
        // and there is no distance to catch up.
        MiniDrone* d = MiniDrone::Launch(owner, nullptr, centre + Vec3(MiniDrone::OrbitRadius, 0, 0), 0.4f, 9.0f,
                                         5.0f, 1.0f);
        // The drone has already taken over the speed. Stopping the owner keeps the slot from
        // moving away with it.
        owner->Body()->SetLinearVelocity(Vec3(0.0f));
        Steps(1);  // the slot moves 0.17 a step: still inside the 0.2 where it stops chasing
        EXPECT_NEAR(d->Velocity().x, c.expected, 1e-5f);
        EXPECT_FLOAT_EQ(d->Velocity().y, 0.0f);
        MiniDrone::ClearAll();
        Object::Destroy(&owner->gameObject());
        // A frame of no length carries out the destruction, so the next case does not start with
        // the old ship in the same place.
        scene->RunFrame(0.0f);
    }
}

TEST_F(MiniDroneTest, AnOrbitThroughThePlanetKeepsItOnTheClearanceCircle) {
    GameObject* planet = scene->CreateObject("Planet");
    auto* well = planet->AddComponent<Dynamics::GravityWell>();
    well->surfaceRadius = 3.0f;
    // The drone must stay 0.8 above the surface, so 3.8 from the centre.
    const float keepOut = 3.0f + 0.8f;
    ShipVoxelBody* owner = Ship("Ship P1", {4, 0, 0});
    // Starts 0.2 outside that circle, on the far side from its owner, so the straight way there
    // leads through the planet.
    MiniDrone* d = MiniDrone::Launch(owner, nullptr, {-4, 0, 0}, 0.4f, 9.0f, 20.0f, -1.0f);
    int onCircle = 0;
    for (int i = 0; i < 200; ++i) {
        Steps(1);
        const float r = PlanarDistance(d->transform().Position(), well->Center());
        EXPECT_GE(r, keepOut - 1e-4f) << "step " << i;
        // Counts the steps spent right on the limit. Without this the test would also pass for a
        // drone that never came near the planet.
        if (std::abs(r - keepOut) < 1e-4f) ++onCircle;
    }
    EXPECT_GT(onCircle, 0);
}

// A drone orbiting a still enemy; the owner sits far away.
struct Duel {
    ShipVoxelBody* owner;
    ShipVoxelBody* enemy;
    MiniDrone* drone;
};

class MiniDroneFireTest : public MiniDroneTest {
protected:
    // Only the range differs between duels. The owner is 50 units from the enemy, so a range
    // measured from the owner would not allow a shot at 9.
    Duel Start(float range) {
        Duel duel;
        duel.owner = Ship("Ship P1", {-40, 30, 0});
        duel.enemy = Ship("Ship P2", {0, 0, 0});
        duel.drone = MiniDrone::Launch(duel.owner, duel.enemy, {8, 1, 0}, 0.4f, range, 30.0f, 1.0f);
        return duel;
    }
};

TEST_F(MiniDroneFireTest, BoltsComeAfterTheFirstDelayThenAtTheIntervalFromTheOwner) {
    Duel duel = Start(9.0f);
    std::vector<float> times;
    std::vector<Vec3> from;
    std::vector<std::pair<ShipVoxelBody*, Dynamics::ProjectileSpec>> bolts;
    MiniDrone::OnAnyFired.Subscribe([&](MiniDrone* d, Vec3 p) {
        EXPECT_EQ(d, duel.drone);
        times.push_back(Time::FixedTime());
        from.push_back(p);
        // The bolt must already be in the pool when the event fires, with the newest at the back,
        // as the handler reads it from there.
        const auto* shots = Dynamics::ProjectilePool::Instance();
        // A failed ASSERT inside the handler leaves only the handler. The count comparison after
        // the run then shows the missing bolt.
        ASSERT_NE(shots, nullptr);
        ASSERT_GE(shots->ActiveCount(), 1);
        bolts.push_back({shots->Active().back()->Owner(), shots->Active().back()->Spec()});
    });
    // Even at the slowest timing allowed, the fourth bolt comes at 0.44 + 3 * 0.72 = 2.6 s, so at
    // least four fit in.
    Steps(170);  // 3.4 s
    ASSERT_GE(times.size(), 4u);
    EXPECT_EQ(duel.drone->ShotsFired(), static_cast<int>(times.size()));
    EXPECT_GE(times[0], 0.42f - 1e-4f);
    // Shots fall on fixed steps, so the delay and the interval may each run over by one step of
    // 0.02 s.
    EXPECT_LT(times[0], 0.44f + 1e-4f);
    for (size_t i = 1; i < times.size(); ++i) {
        EXPECT_GE(times[i] - times[i - 1], 0.7f - 1e-4f);
        EXPECT_LT(times[i] - times[i - 1], 0.72f + 1e-4f);
    }

    ASSERT_EQ(bolts.size(), times.size());
    EXPECT_EQ(bolts.back().first, duel.owner);
    const Dynamics::ProjectileSpec spec = bolts.back().second;
    EXPECT_FLOAT_EQ(spec.damage, 0.4f);
    // The lifetime grows with the range: 9 / 24 + 0.2 = 0.575 s here. The grace of 10 checked next
    // therefore outlasts the bolt.
    EXPECT_FLOAT_EQ(spec.lifetime, 9.0f / 24.0f + 0.2f);
    EXPECT_FLOAT_EQ(spec.selfHitGrace, 10.0f);
    EXPECT_FLOAT_EQ(spec.radius, 0.09f);
    EXPECT_FALSE(spec.wrapsArena);
    EXPECT_EQ(spec.homing, 0.0f);
}

TEST_F(MiniDroneFireTest, ABoltNeedsTheEnemyWithinRange) {
    // Find where the first bolt leaves from, then replay the same flight with ranges around it.
    float firstDistance = 0.0f;
    {
        Duel probe = Start(1000.0f);
        MiniDrone::OnAnyFired.Subscribe([&](MiniDrone*, Vec3 p) {
            // Keeps the first distance only, with 0 standing for no bolt yet.
            if (firstDistance == 0.0f) firstDistance = PlanarDistance(p, probe.enemy->Body()->WorldCenterOfMass());
        });
        // 22 steps are 0.44 s, enough for the first bolt but not for a second, which needs 0.7 s
        // more.
        Steps(22);
        ASSERT_GT(firstDistance, 0.5f);
    }
    struct Case {
        float rangeOffset;
        int shots;
    };
    // The limit itself counts as within range; 0.1 less and the same flight gives no shot. This
    // works only because the replay repeats the first flight exactly.
    for (const Case c : {Case{0.0f, 1}, Case{-0.1f, 0}, Case{0.1f, 1}}) {
        SCOPED_TRACE(c.rangeOffset);
        // A new scene puts the ships and the drone back at the same start, so that the range is
        // the only difference.
        scene = Scene::Load(nullptr);
        Duel duel = Start(firstDistance + c.rangeOffset);
        Steps(22);
        EXPECT_EQ(duel.drone->ShotsFired(), c.shots);
    }
}

TEST_F(MiniDroneTest, ItExpiresWithABurstWhenItsTimeRunsOutOrItsOwnerDies) {
    ShipVoxelBody* owner = Ship("Ship P1", {0, 0, 0});
    ShipVoxelBody* other = Ship("Ship P2", {30, 0, 0});
    std::vector<Vec3> bursts;
    MiniDrone::OnAnyDestroyed.Subscribe([&](Vec3 p) { bursts.push_back(p); });

    // Belongs to the other ship, so the later death of the first owner ends just the two remaining
    // drones.
    MiniDrone* shortLived = MiniDrone::Launch(other, nullptr, {30, 0, 0}, 0.4f, 9.0f, 0.5f, 1.0f);
    MiniDrone::Launch(owner, nullptr, {0, 0, 0}, 0.4f, 9.0f, 30.0f, 1.0f);
    MiniDrone::Launch(owner, nullptr, {0, 0, 0}, 0.4f, 9.0f, 30.0f, -1.0f);
    // Taken while the drone is alive. The handle turns false once the mesh is destroyed, so it can
    // be tested without touching the drone.
    Handle<Mesh> kite = shortLived->KiteMesh();
    Steps(24);
    EXPECT_EQ(MiniDrone::Active().size(), 3u);
    EXPECT_NEAR(shortLived->Remaining(), 0.02f, 1e-3f);
    Steps(3);
    // An expired drone leaves the list during the step, while its mesh is only checked after the
    // next frame has carried out the destruction.
    EXPECT_EQ(MiniDrone::Active().size(), 2u);
    EXPECT_EQ(bursts.size(), 1u);
    scene->RunFrame(0.0f);
    EXPECT_FALSE(kite) << "the kite mesh goes with its drone";

    owner->Kill();
    // One step is enough to notice the dead owner. Both drones burst, which makes three with the
    // earlier one.
    Steps(1);
    EXPECT_TRUE(MiniDrone::Active().empty());
    EXPECT_EQ(bursts.size(), 3u);
}

TEST_F(MiniDroneTest, ClearAroundSparesFriendsAndDronesOutOfRange) {
    ShipVoxelBody* friendShip = Ship("Ship P1", {0, 20, 0});
    ShipVoxelBody* foe = Ship("Ship P2", {0, -20, 0});
    MiniDrone* atRange = MiniDrone::Launch(foe, friendShip, {3, 0, 0}, 0.4f, 9.0f, 30.0f, 1.0f);
    MiniDrone* outside = MiniDrone::Launch(foe, friendShip, {0, 3.01f, 0}, 0.4f, 9.0f, 30.0f, 1.0f);
    MiniDrone* friendly = MiniDrone::Launch(friendShip, foe, {0, 0, 0}, 0.4f, 9.0f, 30.0f, 1.0f);
    MiniDrone* inside = MiniDrone::Launch(foe, friendShip, {-1, 1, 5}, 0.4f, 9.0f, 30.0f, 1.0f);
    int bursts = 0;
    MiniDrone::OnAnyDestroyed.Subscribe([&](Vec3) { ++bursts; });

    // Distance is measured in the plane, since the z of 9 alone would put all drones out of reach.
    // The drone at exactly 3 is cleared, the one at 3.01 stays, and the friendly one at the centre
    // is spared.
    EXPECT_EQ(MiniDrone::ClearAround({0, 0, 9}, 3.0f, friendShip), 2);
    EXPECT_EQ(bursts, 2);
    const std::vector<MiniDrone*> left(MiniDrone::Active().begin(), MiniDrone::Active().end());
    // The survivors keep their order. The two cleared drones must not be used any more.
    EXPECT_EQ(left, (std::vector<MiniDrone*>{outside, friendly}));
    (void)atRange;
    (void)inside;

    MiniDrone::ClearAll();
    EXPECT_TRUE(MiniDrone::Active().empty());
    EXPECT_EQ(bursts, 2) << "clearing all is silent";
}

TEST_F(MiniDroneTest, ADroneDestroyedFromOutsideLeavesTheListAndANewSceneStartsClean) {
    ShipVoxelBody* owner = Ship("Ship P1", {0, 0, 0});
    MiniDrone* d = MiniDrone::Launch(owner, nullptr, {0, 0, 0}, 0.4f, 9.0f, 30.0f, 1.0f);
    Handle<Mesh> kite = d->KiteMesh();
    // Destroys the object directly, without going through expiry or clearing, so the drone has to
    // leave the list and release its mesh on its own.
    Object::Destroy(&d->gameObject());
    scene->RunFrame(0.0f);
    EXPECT_TRUE(MiniDrone::Active().empty());
    EXPECT_FALSE(kite);

    // Left flying on purpose, so the scene change has a live drone and a subscribed handler to get
    // rid of.
    MiniDrone::Launch(owner, nullptr, {0, 0, 0}, 0.4f, 9.0f, 30.0f, 1.0f);
    int heard = 0;
    MiniDrone::OnAnyLaunched.Subscribe([&](MiniDrone*) { ++heard; });
    scene = Scene::Load(nullptr);
    EXPECT_TRUE(MiniDrone::Active().empty());
    // Raises the launch event in the new scene. The handler from the old scene must not hear it.
    MiniDrone::Launch(nullptr, nullptr, {0, 0, 0}, 0.4f, 9.0f, 30.0f, 1.0f);
    EXPECT_EQ(heard, 0);
}

}  // namespace
