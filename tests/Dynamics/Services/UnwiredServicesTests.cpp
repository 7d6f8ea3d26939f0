// Flight and combat stand on their own: with none of the services of the layers above
// registered, shots fly, wrap and strike as in an offline game, and nothing is marked for
// wrapped drawing. A registered authority is what gates damage on a mirroring machine.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "Dynamics/Services/MatchView.h"
#include "Dynamics/Services/PilotInputSources.h"
#include "Dynamics/Services/ShipAuthority.h"
#include "Dynamics/Services/ShotViewLink.h"
#include "Dynamics/Services/WrappedImages.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Weapons/Projectile.h"
#include "Dynamics/Weapons/ProjectilePool.h"
#include "Dynamics/Weapons/ProjectileSpec.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/Service.h"
#include "Match/ShotView.h"
#include "Match/WrapGhost.h"
#include "Support/ShipFactory.h"

using namespace Tessaron;
using namespace Tessaron::Engine;
using namespace Tessaron::Dynamics;
using VoxelSystem::ShipVoxelBody;
using VoxelSystem::Voxel;

namespace {

const std::initializer_list<std::string> Box = {"HHH", "HCH", "HHH"};

ProjectileSpec Bolt() {
    ProjectileSpec s;
    s.damage = 6.0f;
    s.lifetime = Mathf::Infinity;
    s.radius = 0.12f;
    s.wrapsArena = true;
    return s;
}

float Health(const ShipVoxelBody& ship, Vec3i cell) {
    Voxel v;
    return ship.Grid()->TryGet(cell, v) ? v.health : 0.0f;
}

class UnwiredServicesTest : public ::testing::Test {
protected:
    void SetUp() override { scene = Scene::Load(nullptr); }
    void TearDown() override { scene.reset(); }

    // Taken out for the test, put back afterwards.
    Service<WrappedImages>::Scope images{nullptr};
    Service<ShotViewLink>::Scope shotView{nullptr};
    Service<MatchView>::Scope match{nullptr};
    Service<ShipAuthority>::Scope authority{nullptr};
    Service<ChatTyping>::Scope chat{nullptr};
    Service<TouchFlight>::Scope touch{nullptr};
    std::unique_ptr<Scene> scene;
};

TEST_F(UnwiredServicesTest, ShotsFlyWrapAndStrikeAsOffline) {
    ProjectilePool* pool = ProjectilePool::GetOrCreate();
    EXPECT_EQ(Core::ShotView::Instance(), nullptr);  // no view was attached to the pool

    Testing::ShipOptions options;
    options.position = Vec3(5.0f, 0.0f, 0.0f);
    ShipVoxelBody* target = Testing::MakeShip(*scene, Box, options);
    for (Transform* child : target->transform().Children())
        EXPECT_EQ(child->gameObject().GetComponent<Core::WrapGhost>(), nullptr) << child->gameObject().Name();
    EXPECT_TRUE(ShipAuthority::ShipsMayChange());
    EXPECT_FALSE(ShipAuthority::Replica());

    Projectile* hit = pool->Fire(nullptr, Vec3(0.0f), Vec3(28.0f, 0.0f, 0.0f), Bolt());
    // A bolt near the top edge heading out of the arena: with no view it wraps and flies on.
    Projectile* wrapper = pool->Fire(nullptr, Vec3(-40.0f, 53.0f, 0.0f), Vec3(0.0f, 60.0f, 0.0f), Bolt());
    const int wrapperId = wrapper->LaunchId();
    for (int i = 0; i < 10; ++i) scene->RunFixedStep();

    EXPECT_FALSE(hit->IsLive());
    EXPECT_FLOAT_EQ(Health(*target, {0, 1, 0}), 24.0f);
    ASSERT_TRUE(wrapper->IsLive());
    EXPECT_EQ(wrapper->LaunchId(), wrapperId);
    EXPECT_LT(wrapper->Position().y, 0.0f);
}

// Answers as the online client does between the host's records.
class MirroringAuthority final : public ShipAuthority {
public:
    bool IsReplica() const override { return true; }
    bool MayChangeShips() const override { return replaying; }
    bool replaying = false;
};

TEST_F(UnwiredServicesTest, ARegisteredAuthorityGatesDamage) {
    MirroringAuthority mirror;
    Service<ShipAuthority>::Scope registered(&mirror);
    ProjectilePool* pool = ProjectilePool::GetOrCreate();
    Testing::ShipOptions options;
    options.position = Vec3(5.0f, 0.0f, 0.0f);
    ShipVoxelBody* target = Testing::MakeShip(*scene, Box, options);

    pool->Fire(nullptr, Vec3(0.0f), Vec3(28.0f, 0.0f, 0.0f), Bolt());
    for (int i = 0; i < 10; ++i) scene->RunFixedStep();
    EXPECT_FLOAT_EQ(Health(*target, {0, 1, 0}), 30.0f);

    mirror.replaying = true;
    target->ApplyDamage({0, 1, 0}, 6.0f, Vec3(4.25f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(Health(*target, {0, 1, 0}), 24.0f);
}

}  // namespace
