/*
 * Checks how a ship's Energy, Thruster and Weapon blocks light up with its power and input. The
 * fixture builds a small ship with power, controller and glow components, then steps the scene by
 * fixed frames. Input reaches the glow through the controller and the pool's fill through the
 * power component; the tests read the results back as glow levels and material colours. Levels
 * ease toward their targets, so the frame counts are chosen to land just before and just after
 * each fade ends.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Dynamics/Flight/ShipController.h"
#include "Dynamics/Ship/PowerGlow.h"
#include "Dynamics/Ship/ShipPower.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Engine/Core/Assets.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"
#include "Engine/Render/Material.h"
#include "Support/ShipFactory.h"
#include "VoxelSystem/VoxelTypes.h"

using namespace Tessaron;
using namespace Tessaron::Engine;
using namespace Tessaron::Dynamics;
using Tessaron::Testing::MakeShip;
using VoxelSystem::VoxelType;

namespace {

constexpr float Frame60 = 1.0f / 60.0f;

// Has at least one block of each glowing kind, so all three materials can be checked on one ship.
const std::initializer_list<std::string> Powered = {
    "..W..",
    ".HEH.",
    "HCRCH",
    "HHHHH",
    "T.T.T",
};

TEST(PowerGlowMaths, EnergyBrightness) {
    // Brightness runs linearly from the floor to 1: half full gives 0.12 + 0.88 x 0.5 = 0.56.
    // Fills outside 0 to 1 are clamped, so 3 reads as full and -1 as empty.
    const struct {
        float fill, expected;
    } cases[] = {{1.0f, 1.0f}, {0.0f, 0.12f}, {0.5f, 0.56f}, {3.0f, 1.0f}, {-1.0f, 0.12f}};
    for (const auto& c : cases) EXPECT_NEAR(PowerGlow::EnergyBrightness(c.fill, 0.12f), c.expected, 1e-6f) << c.fill;
}

class PowerGlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::Load(nullptr);
        ship = MakeShip(*scene, Powered);
        power = ship->gameObject().AddComponent<ShipPower>();
        controller = ship->gameObject().AddComponent<ShipController>();
        glow = ship->gameObject().AddComponent<PowerGlow>();
    }
    void TearDown() override {
        scene.reset();
        Assets::Clear();
    }
    // A rate of r per second moves a level by r x count / 60 here.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) scene->RunFrame(Frame60);
    }

    std::unique_ptr<Scene> scene;
    // Borrowed pointers: the scene owns these objects, so they dangle once TearDown resets it.
    VoxelSystem::ShipVoxelBody* ship = nullptr;
    ShipPower* power = nullptr;
    ShipController* controller = nullptr;
    PowerGlow* glow = nullptr;
};

TEST_F(PowerGlowTest, EachShipGetsItsOwnGlowingMaterials) {
    // Must be read before the first frame, which swaps in the ship's own copies; read later, it
    // would equal the new material and the inequality below would fail.
    Material* sharedThruster = ship->MaterialOf(VoxelType::Thruster);
    Frames(1);
    for (VoxelType type : {VoxelType::Energy, VoxelType::Thruster, VoxelType::Weapon}) {
        Material* own = ship->MaterialOf(type);
        ASSERT_NE(own, nullptr);
        EXPECT_TRUE(own->IsKeywordEnabled("_EMISSION"));
        EXPECT_TRUE(own->Name().ends_with("_Ship")) << own->Name();
    }
    EXPECT_NE(ship->MaterialOf(VoxelType::Thruster), sharedThruster);
    EXPECT_EQ(ship->MaterialOf(VoxelType::Thruster), glow->ThrusterMaterial());
    EXPECT_EQ(ship->MaterialOf(VoxelType::Weapon), glow->WeaponMaterial());
}

TEST_F(PowerGlowTest, ThrustAndFireFadeAtTheirOwnRates) {
    ShipInput input;
    input.thrust = 1.0f;
    input.fire = true;
    // The input holds until the next SetInput, so one call covers all twelve frames.
    controller->SetInput(input);
    Frames(6);
    EXPECT_FLOAT_EQ(glow->WeaponGlow(), 1.0f);
    EXPECT_GT(glow->ThrusterGlow(), 0.0f);
    Frames(6);
    // Thrust glow follows the thrust scaled by the power ratio.
    EXPECT_NEAR(glow->ThrusterGlow(), Mathf::Clamp01(power->PowerRatio()), 1e-5f);

    // Lit thrusters: idle 0.25 up to 1.7 of the role colour as emission.
    const Color thruster = VoxelSystem::VoxelPalette::ColorOf(VoxelType::Thruster);
    const float lit = 0.25f + 1.45f * glow->ThrusterGlow();
    EXPECT_NEAR(glow->ThrusterMaterial()->GetColor("_EmissionColor").r, thruster.r * lit, 1e-4f);

    controller->SetInput(ShipInput{});
    // Four frames take off 4 x 14 / 60 = 0.93, leaving about 0.07; the fifth reaches zero.
    Frames(4);
    EXPECT_GT(glow->WeaponGlow(), 0.0f);  // 14 per second
    Frames(1);
    EXPECT_FLOAT_EQ(glow->WeaponGlow(), 0.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(glow->ThrusterGlow(), 0.0f);  // 10 per second
    // With no fire glow left, the emission rests at the idle quarter of the role colour.
    EXPECT_NEAR(glow->WeaponMaterial()->GetColor("_EmissionColor").g,
                VoxelSystem::VoxelPalette::ColorOf(VoxelType::Weapon).g * 0.25f, 1e-5f);
}

// Without the energy-cell shader the copied Energy material dims toward 0.55 + 0.45 x 0.12
// of its colour and its emission dies with the pool.
TEST_F(PowerGlowTest, EnergyBlocksShowThePoolFill) {
    Frames(1);
    EXPECT_FLOAT_EQ(glow->EnergyFill(), 1.0f);
    const Color energy = VoxelSystem::VoxelPalette::ColorOf(VoxelType::Energy);
    EXPECT_NEAR(glow->EnergyMaterial()->GetColor("_BaseColor").r, energy.r, 1e-5f);
    EXPECT_NEAR(glow->EnergyMaterial()->GetColor("_EmissionColor").r, energy.r * 1.3f, 1e-5f);

    ASSERT_TRUE(power->TrySpend(power->Pool()));
    // Without the pause the pool could refill during the 40 frames below and the fill would not
    // settle at zero.
    power->PauseRegen(100.0f);
    // 20 frames take off 2 x 20 / 60 = 0.67, leaving about a third; zero comes at frame 30.
    Frames(20);
    EXPECT_LT(glow->EnergyFill(), 1.0f);
    EXPECT_GT(glow->EnergyFill(), 0.0f);  // 2 per second: it takes half a second
    Frames(20);
    EXPECT_FLOAT_EQ(glow->EnergyFill(), 0.0f);
    // The floor keeps 0.55 + 0.054 = 0.604 of the base colour, while the emission has no floor.
    EXPECT_NEAR(glow->EnergyMaterial()->GetColor("_BaseColor").r, energy.r * (0.55f + 0.45f * 0.12f), 1e-5f);
    EXPECT_NEAR(glow->EnergyMaterial()->GetColor("_EmissionColor").r, 0.0f, 1e-6f);
}

}  // namespace
