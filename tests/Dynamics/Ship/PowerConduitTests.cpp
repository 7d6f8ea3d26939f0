#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Dynamics/Flight/ShipController.h"
#include "Dynamics/Ship/PowerConduits.h"
#include "Dynamics/Ship/PowerGlow.h"
#include "Dynamics/Ship/ShipPower.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Weapons/ShipWeapons.h"
#include "Engine/Core/Assets.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/Transform.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Image.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/ScreenCapture.h"
#include "Match/WrapGhost.h"
#include "Support/RenderTesting.h"
#include "Support/ShipFactory.h"

using namespace Tessaron;
using namespace Tessaron::Engine;
using namespace Tessaron::Dynamics;
using Tessaron::Testing::MakeShip;

namespace {

constexpr float Frame60 = 1.0f / 60.0f;

// One Energy block for four systems (three single thrusters and a gun): it feeds two.
const std::initializer_list<std::string> Powered = {
    "..W..",
    ".HEH.",
    "HCRCH",
    "HHHHH",
    "T.T.T",
};
const std::initializer_list<std::string> NoCore = {
    "..W..",
    ".HEH.",
    "HCHCH",
    "HHHHH",
    "T.T.T",
};

class PowerConduitTest : public ::testing::Test {
protected:
    void TearDown() override {
        scene.reset();
        Assets::Clear();
    }
    PowerConduits* Make(std::initializer_list<std::string> rows, bool withPower) {
        scene = Scene::Load(nullptr);
        ship = MakeShip(*scene, rows);
        if (withPower) ship->gameObject().AddComponent<ShipPower>();
        controller = ship->gameObject().AddComponent<ShipController>();
        return ship->gameObject().AddComponent<PowerConduits>();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) scene->RunFrame(Frame60);
    }

    std::unique_ptr<Scene> scene;
    VoxelSystem::ShipVoxelBody* ship = nullptr;
    ShipController* controller = nullptr;
};

TEST_F(PowerConduitTest, MeshFollowsTheLinks) {
    struct Case {
        const char* name;
        std::initializer_list<std::string> rows;
        int links;
    };
    const Case cases[] = {{"powered", Powered, 2}, {"without a core", NoCore, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PowerConduits* conduits = Make(c.rows, false);
        ASSERT_EQ(conduits->LinkCount(), c.links);
        ASSERT_EQ(conduits->Traces().size(), static_cast<size_t>(c.links));
        Mesh* mesh = conduits->LineMesh();
        MeshRenderer* renderer = conduits->LineRenderer();
        ASSERT_TRUE(mesh && renderer);
        EXPECT_EQ(renderer->Enabled(), c.links > 0);
        GameObject& visual = renderer->gameObject();
        EXPECT_EQ(visual.Name(), "PowerConduits");
        EXPECT_EQ(visual.Layer(), ship->gameObject().Layer());
        EXPECT_EQ(visual.transform().Parent(), &ship->transform());
        EXPECT_NE(visual.GetComponent<Core::WrapGhost>(), nullptr);

        int corners = 0, segments = 0;
        for (const VoxelSystem::PowerTrace& t : conduits->Traces()) {
            corners += static_cast<int>(t.corners.size());
            segments += t.SegmentCount();
        }
        EXPECT_EQ(conduits->NodeCount(), corners);
        const int quads = corners + segments;
        ASSERT_EQ(mesh->VertexCount(), 4 * quads);
        EXPECT_EQ(mesh->IndexCount(), static_cast<size_t>(6 * quads));

        // Strips lie just in front of the faces, nodes a hair nearer; node positions along a
        // trace run from 0 at the Energy end to 1 at the system.
        const float h = ship->VoxelSize() * 0.5f + conduits->lift;
        const auto& kinds = mesh->Uv(1);
        const auto& info = mesh->Uv(2);
        for (int v = 0; v < mesh->VertexCount(); ++v) {
            const bool node = kinds[v].x > 0.5f;
            EXPECT_NEAR(mesh->Vertices()[v].z, node ? -h - 0.001f : -h, 1e-6f) << v;
            EXPECT_GE(info[v].y, 0.0f);
            EXPECT_LE(info[v].y, 1.0f + 1e-6f);
        }
        if (c.links > 0) {
            // The first node is centred on the Energy block, the last vertex belongs to the last
            // trace's sink node at the end of its trace, tagged with its system kind.
            const VoxelSystem::PowerTrace& last = conduits->Traces().back();
            const Vec3 end = ship->CellToLocal(last.link.systemCell);
            const size_t lastV = static_cast<size_t>(mesh->VertexCount() - 1);
            const float half = conduits->sinkNodeScale * conduits->width * 0.5f;
            EXPECT_NEAR(mesh->Vertices()[lastV].x, end.x - half, 1e-5f);
            EXPECT_NEAR(mesh->Vertices()[lastV].y, end.y + half, 1e-5f);
            EXPECT_FLOAT_EQ(info[lastV].y, 1.0f);
            const float system = ship->Grid()->TypeAt(last.link.systemCell) == VoxelSystem::VoxelType::Weapon ? 2.0f : 1.0f;
            EXPECT_EQ(kinds[lastV].y, system);
        }
        scene.reset();
        Assets::Clear();
    }
}

TEST_F(PowerConduitTest, RebuildsWhenTheGridChanges) {
    PowerConduits* conduits = Make(Powered, false);
    ASSERT_EQ(conduits->LinkCount(), 2);
    // The ship's own change handler rebuilds after the removal, as it does for every loss.
    ship->Grid()->Remove({2, 2, 0});  // the Core
    EXPECT_EQ(conduits->LinkCount(), 0);
    EXPECT_EQ(conduits->LineMesh()->VertexCount(), 0);
    EXPECT_FALSE(conduits->LineRenderer()->Enabled());
}

TEST_F(PowerConduitTest, BrightnessFollowsThePowerRatio) {
    // No Core: ratio 0, the conduits keep their starved share. With a Core and nothing
    // running: ratio 1, full brightness.
    PowerConduits* conduits = Make(NoCore, true);
    Frames(1);
    EXPECT_NEAR(conduits->CurrentIntensity(), 0.45f, 1e-6f);
    scene.reset();
    Assets::Clear();
    conduits = Make(Powered, true);
    Frames(1);
    EXPECT_NEAR(conduits->CurrentIntensity(), 1.5f, 1e-6f);
}

TEST_F(PowerConduitTest, ThrustActivityEasesInAndOut) {
    PowerConduits* conduits = Make(Powered, false);
    ShipInput input;
    input.thrust = 1.0f;
    controller->SetInput(input);
    Frames(9);
    EXPECT_FLOAT_EQ(conduits->ThrusterActivity(), 1.0f);
    EXPECT_FLOAT_EQ(conduits->WeaponActivity(), 0.0f);
    controller->SetInput(ShipInput{});
    Frames(7);
    EXPECT_GT(conduits->ThrusterActivity(), 0.0f);  // 8 per second: an eighth of a second
    Frames(1);
    EXPECT_FLOAT_EQ(conduits->ThrusterActivity(), 0.0f);

    // A trickle of thrust is no thrust.
    input.thrust = 0.04f;
    controller->SetInput(input);
    Frames(3);
    EXPECT_FLOAT_EQ(conduits->ThrusterActivity(), 0.0f);
}

// A gun the pool cannot pay for shows no fire activity, on the conduits or on the blocks, even
// while fire is held; once the pool can pay, both light.
TEST_F(PowerConduitTest, StarvedWeaponShowsNoFire) {
    PowerConduits* conduits = Make(Powered, false);
    auto* weapons = ship->gameObject().AddComponent<ShipWeapons>();
    weapons->SetPrimary(VoxelSystem::PrimaryWeapon::Blaster);
    auto* glow = ship->gameObject().AddComponent<PowerGlow>();
    ShipPower* power = controller->Power();
    ASSERT_NE(power, nullptr);
    ASSERT_TRUE(power->TrySpend(power->Pool()));
    power->PauseRegen(100.0f);
    ShipInput input;
    input.fire = true;
    controller->SetInput(input);
    Frames(10);
    EXPECT_TRUE(weapons->IsStarved());
    EXPECT_FLOAT_EQ(conduits->WeaponActivity(), 0.0f);
    EXPECT_FLOAT_EQ(glow->WeaponGlow(), 0.0f);

    power->FillPool();
    Frames(3);
    EXPECT_GT(conduits->WeaponActivity(), 0.0f);
    EXPECT_GT(glow->WeaponGlow(), 0.0f);
}

// Drawn through GL off screen: a conduit strip adds its warm glow where it crosses the hull.
class PowerConduitDrawTest : public PowerConduitTest {
protected:
    static void SetUpTestSuite() { open = Testing::OpenHiddenDisplay(320, 240); }
    void SetUp() override {
        if (!open) GTEST_SKIP() << "no OpenGL 3.3 context on this machine";
    }
    static Color PixelAt(Camera* cam, Vec3 world) {
        const Vec3 s = cam->WorldToScreenPoint(world);
        return ScreenCapture::ReadScreen().AtBottomUp(static_cast<int>(s.x), static_cast<int>(s.y));
    }
    static inline bool open = false;
};

TEST_F(PowerConduitDrawTest, ConduitGlowsOverTheHull) {
    PowerConduits* conduits = Make(Powered, false);
    Camera* cam = Testing::AddTestCamera(*scene, -10.0f, 2.0f, Color(0.02f, 0.02f, 0.05f, 1.0f));
    ASSERT_FALSE(conduits->Traces().empty());
    // Halfway along the first segment of the first trace: on the strip, clear of the nodes.
    const auto& corners = conduits->Traces()[0].corners;
    const Vec3 mid = ship->transform().Position() +
                     (ship->CellToLocal(corners[0]) + ship->CellToLocal(corners[1])) * 0.5f;
    Frames(1);
    const Color lit = PixelAt(cam, mid);
    conduits->LineRenderer()->SetEnabled(false);
    Frames(1);
    const Color plain = PixelAt(cam, mid);
    EXPECT_GT(lit.r + lit.g + lit.b, plain.r + plain.g + plain.b + 0.2f);
    EXPECT_GE(lit.g - plain.g, lit.b - plain.b);  // warm: more green than blue added
}

}  // namespace
