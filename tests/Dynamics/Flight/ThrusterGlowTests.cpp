/*
 * Checks the glowing plumes that ThrusterGlow hangs under a ship's open thruster stacks, from the
 * hull and thrust that feed them to the pixels drawn. The controller's thrust level is the target,
 * the glow's own level moves toward it at a fixed rate per second, and plume length, colour and
 * intensity follow from that level. Tests change the input or the hull, run a counted number of
 * 1/60 s frames, and compare with values worked out by hand. The drawing suite reuses the same
 * ship and needs an OpenGL context, without which it is skipped.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Dynamics/Flight/ShipController.h"
#include "Dynamics/Flight/ThrusterGlow.h"
#include "Dynamics/Ship/ShipPower.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Engine/Core/Assets.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/Transform.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Display.h"
#include "Engine/Render/Image.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/MeshFilter.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/ScreenCapture.h"
#include "Engine/Render/Shader.h"
#include "Match/WrapGhost.h"
#include "Support/ShipFactory.h"
#include "VoxelSystem/ShipBlueprint.h"

using namespace Tessaron;
using namespace Tessaron::Engine;
using namespace Tessaron::Dynamics;
using Tessaron::Testing::MakeShip;

namespace {

// The frame counts in the tests depend on this length: the level moves by 6 a second, so 0.1 in
// each frame.
constexpr float Frame60 = 1.0f / 60.0f;

// Three thruster stacks on the bottom row: a single one at x 1 (multiplier 1), a stack of two
// at x 3 (multiplier 3 with the stack bonus 0.5) and one at x 5 covered by hull below it.
const std::initializer_list<std::string> Plumed = {
    "...W...",
    "..HHH..",
    "HHECEHH",
    "HHHRHHH",
    "HT.T.T.",
    "H..T.H.",
};
// Rows count from the bottom, so y 2 is the fourth string from the top, and column 3 there is the
// R. Editing the rows of Plumed means moving this cell too.
const Vec3i CoreCell{3, 2, 0};
// Ship-local middles of the open outer faces: cell (1, 1) and cell (3, 0), half a voxel down.
const Vec3 SingleNozzle{-1.0f, -1.0f, 0.0f};
// With voxels of 0.5 and the 7 by 6 hull centred on the origin, column 3 lies at x = 0 and row 0
// at (0 - 2.5) * 0.5 = -1.25; half a voxel further down gives -1.5.
const Vec3 DoubleNozzle{0.0f, -1.5f, 0.0f};

void ExpectColor(Color got, Color want) {
    EXPECT_NEAR(got.r, want.r, 1e-5f);
    EXPECT_NEAR(got.g, want.g, 1e-5f);
    EXPECT_NEAR(got.b, want.b, 1e-5f);
    EXPECT_NEAR(got.a, want.a, 1e-5f);
}

class ThrusterGlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Scene::Load(nullptr);
        ship = MakeShip(*scene, Plumed);
        controller = ship->gameObject().AddComponent<ShipController>();
        // Added last, onto a hull that is already built. The plumes stand as soon as this returns:
        // the first test counts them without running a frame.
        glow = ship->gameObject().AddComponent<ThrusterGlow>();
    }
    void TearDown() override {
        scene.reset();
        // Comes after the scene is gone, since the plume renderers in it use shared assets.
        // Clearing them lets the next test start without this one's.
        Assets::Clear();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) scene->RunFrame(Frame60);
    }
    // The plume whose nozzle sits at `local`, or -1.
    int PlumeAt(Vec3 local) const {
        // Searches by position so that the tests don't depend on the order in which stacks are
        // found. A result of -1 makes GetPlume return null, so callers either check it or rely on
        // the hull having that nozzle.
        for (int i = 0; i < glow->ActivePlumeCount(); ++i)
            if (glm::length(glow->GetPlume(i)->LocalPosition() - local) < 1e-5f) return i;
        return -1;
    }
    // `t` is the share of the full look, 0 to 1, and not the level, which can pass 1 under
    // overcharge. Intensity runs from 1.4 at idle to 4.5 at full, so 2.95 at half.
    void ExpectLook(float t) {
        ExpectColor(glow->CurrentColor(), glow->idleColor + (glow->fullColor - glow->idleColor) * t);
        EXPECT_NEAR(glow->CurrentIntensity(), 1.4f + 3.1f * t, 1e-5f);
        for (int i = 0; i < glow->ActivePlumeCount(); ++i) {
            // Colour and intensity are set in each renderer's property block, so the shared
            // material keeps its own colour while the plumes change.
            const MeshRenderer* r = glow->GetPlume(i)->gameObject().GetComponent<MeshRenderer>();
            EXPECT_NEAR(r->PropertyBlock().GetFloat("_Intensity"), glow->CurrentIntensity(), 1e-5f);
            ExpectColor(r->PropertyBlock().GetColor("_BaseColor"), glow->CurrentColor());
        }
    }

    std::unique_ptr<Scene> scene;
    VoxelSystem::ShipVoxelBody* ship = nullptr;
    ShipController* controller = nullptr;
    ThrusterGlow* glow = nullptr;
};

TEST_F(ThrusterGlowTest, APlumeStandsOnEveryOpenStackAndNoneOnACoveredOne) {
    // Asserted first, because the index checks below take 2 as the first index past the end.
    ASSERT_EQ(glow->ActivePlumeCount(), 2);
    const int single = PlumeAt(SingleNozzle), twin = PlumeAt(DoubleNozzle);
    ASSERT_GE(single, 0);
    ASSERT_GE(twin, 0);
    EXPECT_EQ(glow->GetPlume(2), nullptr);
    EXPECT_EQ(glow->GetPlume(-1), nullptr);
    EXPECT_EQ(glow->GetPlumeLength(2), 0.0f);

    for (int i : {single, twin}) {
        Transform* plume = glow->GetPlume(i);
        GameObject& go = plume->gameObject();
        EXPECT_EQ(go.Name(), "ThrusterGlow");
        EXPECT_EQ(go.Layer(), ship->gameObject().Layer());
        EXPECT_EQ(plume->Parent(), &ship->transform());
        // Pointing out of the stack, down the exhaust; a block wide and idle-short.
        const Vec3 up = plume->LocalRotation() * Vec3(0.0f, 1.0f, 0.0f);
        EXPECT_NEAR(up.x, 0.0f, 1e-5f);
        EXPECT_NEAR(up.y, -1.0f, 1e-5f);
        EXPECT_NEAR(plume->LocalScale().x, 0.475f, 1e-6f);
        EXPECT_NEAR(plume->LocalScale().z, 0.475f, 1e-6f);
        // Idle length is the 0.5 voxel times 0.35, the same for both stacks: the multiplier counts
        // only once there is thrust.
        EXPECT_NEAR(plume->LocalScale().y, 0.175f, 1e-6f);
        EXPECT_NEAR(glow->GetPlumeLength(i), 0.175f, 1e-6f);

        const MeshFilter* filter = go.GetComponent<MeshFilter>();
        ASSERT_NE(filter, nullptr);
        EXPECT_EQ(filter->SharedMesh(), ThrusterGlow::PlumeMesh());
        const MeshRenderer* renderer = go.GetComponent<MeshRenderer>();
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(renderer->SharedMaterial(), glow->GlowMaterial());
        EXPECT_FALSE(renderer->CastShadows());
        EXPECT_FALSE(renderer->ReceiveShadows());
        const Core::WrapGhost* ghost = go.GetComponent<Core::WrapGhost>();
        ASSERT_NE(ghost, nullptr);
        EXPECT_EQ(ghost->Renderer(), renderer);
    }
    ExpectLook(0.0f);

    Material* material = glow->GlowMaterial();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->Name(), "ThrusterGlow_Runtime");
    EXPECT_EQ(material->GetShader(), Shader::Find("Tessaron/AdditiveGlow"));
    // The material holds the full colour even though the plumes are idle; the idle tint comes from
    // the property blocks checked above.
    ExpectColor(material->GetColor("_BaseColor"), glow->fullColor);
    EXPECT_EQ(material->GetShader()->Blend(), BlendMode::Additive);

    // One open pyramid for every plume: four faces of their own, apex one unit up.
    Mesh* mesh = ThrusterGlow::PlumeMesh();
    EXPECT_EQ(mesh->Name(), "ThrusterPlume");
    // Four triangles with three vertices each and none shared, so each face can have its own flat
    // normal. A closed base would add to both counts.
    EXPECT_EQ(mesh->VertexCount(), 12);
    EXPECT_EQ(mesh->Triangles(0).size(), 12u);
    EXPECT_EQ(mesh->Vertices()[1], Vec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(mesh->Uv(0)[1], Vec2(0.5f, 1.0f));
    EXPECT_EQ(mesh->Normals().size(), 12u);
    // The mesh is one unit in height and width, so a plume's local scale can be read directly as
    // its length and width.
    EXPECT_NEAR(mesh->LocalBounds().Size().y, 1.0f, 1e-6f);
    EXPECT_NEAR(mesh->LocalBounds().Size().x, 1.0f, 1e-6f);
}

TEST_F(ThrusterGlowTest, ThrustLightsThePlumesAndLettingGoDimsThemInASixthOfASecond) {
    const int single = PlumeAt(SingleNozzle), twin = PlumeAt(DoubleNozzle);
    controller->SetInput(ShipInput{1.0f, 0.0f, false, false, false});
    ASSERT_FLOAT_EQ(controller->ThrustLevel(), 1.0f);

    Frames(5);  // 1/12 s: half way
    EXPECT_NEAR(glow->Level(), 0.5f, 1e-4f);
    ExpectLook(glow->Level());
    // Length is 0.5 * (0.35 + 0.6 * multiplier * level). At half level the single stack gives 0.5
    // * 0.65 = 0.325.
    EXPECT_NEAR(glow->GetPlumeLength(single), 0.5f * (0.35f + 0.6f * 0.5f), 1e-4f);
    // Nine frames in all bring the level to 0.9 and eleven would bring it to 1.1, held at 1. Frame
    // ten is skipped because rounding decides on which side of 1 it falls.
    Frames(4);
    EXPECT_LT(glow->Level(), 1.0f);
    Frames(2);
    EXPECT_FLOAT_EQ(glow->Level(), 1.0f);
    ExpectLook(1.0f);
    EXPECT_NEAR(glow->GetPlumeLength(single), 0.475f, 1e-5f);
    // Multiplier 3 at full level: 0.5 * (0.35 + 1.8) = 1.075. Only the length grows with the
    // multiplier; the width stays 0.475.
    EXPECT_NEAR(glow->GetPlumeLength(twin), 1.075f, 1e-5f);
    EXPECT_NEAR(glow->GetPlume(twin)->LocalScale().y, 1.075f, 1e-5f);
    EXPECT_NEAR(glow->GetPlume(twin)->LocalScale().x, 0.475f, 1e-6f);

    controller->SetInput(ShipInput{});
    Frames(9);
    EXPECT_GT(glow->Level(), 0.0f);
    Frames(2);
    EXPECT_FLOAT_EQ(glow->Level(), 0.0f);
    ExpectLook(0.0f);
    EXPECT_NEAR(glow->GetPlumeLength(twin), 0.175f, 1e-6f);
}

TEST_F(ThrusterGlowTest, OverchargeRunsTheLevelPastOneButTheLookStopsAtFull) {
    ShipPower* power = controller->Power();
    ASSERT_NE(power, nullptr);
    power->AbsorbEnergyCube();
    ASSERT_TRUE(power->IsOvercharged());
    controller->SetInput(ShipInput{1.0f, 0.0f, false, false, false});
    ASSERT_NEAR(controller->ThrustLevel(), 1.3f, 1e-5f);

    // Reaching 1.3 takes 13 frames at 0.1 each, so 20 leave room and also show that the level
    // stops at its target.
    Frames(20);
    EXPECT_NEAR(glow->Level(), 1.3f, 1e-5f);
    ExpectLook(1.0f);
    EXPECT_NEAR(glow->GetPlumeLength(PlumeAt(DoubleNozzle)), 1.075f, 1e-5f);
    // LengthFor holds the level to 1 itself: used as given, 1.3 would make 0.5 * (0.35 + 0.6 * 3 *
    // 1.3) = 1.345.
    EXPECT_NEAR(glow->LengthFor(3.0f, 1.3f), 1.075f, 1e-5f);
}

TEST_F(ThrusterGlowTest, LosingTheCorePutsOutEveryPlumeAndANewHullReusesThem) {
    controller->SetInput(ShipInput{1.0f, 0.0f, false, false, false});
    Frames(12);
    // The addresses are collected now because GetPlume returns null once the core is gone.
    std::vector<GameObject*> objects;
    for (int i = 0; i < glow->ActivePlumeCount(); ++i) objects.push_back(&glow->GetPlume(i)->gameObject());
    ASSERT_EQ(objects.size(), 2u);

    ASSERT_TRUE(ship->Grid()->Remove(CoreCell));
    // No frame runs between the removal and these checks, so the glow must react to the grid
    // change itself. The objects are switched off, not destroyed, which is what lets them return
    // below.
    EXPECT_EQ(glow->ActivePlumeCount(), 0);
    EXPECT_EQ(glow->GetPlume(0), nullptr);
    EXPECT_EQ(glow->GlowMaterial(), nullptr);
    for (GameObject* go : objects) EXPECT_FALSE(go->ActiveSelf());
    Frames(3);  // thrust still held
    EXPECT_EQ(glow->ActivePlumeCount(), 0);

    // The ship rebuilt with its Core (a round's carried hull): the same plume objects return.
    ship->Build(VoxelSystem::ShipBlueprint::FromRows("Ship P1", Plumed)->ToGrid());
    ASSERT_EQ(glow->ActivePlumeCount(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(&glow->GetPlume(i)->gameObject(), objects[static_cast<size_t>(i)]);
        EXPECT_TRUE(objects[static_cast<size_t>(i)]->ActiveSelf());
    }
    int plumeChildren = 0;
    // The comparison adds 0 or 1 for each child. A total of 2 shows that the rebuild made no extra
    // plumes beside the reused ones.
    for (const Transform* child : ship->transform().Children()) plumeChildren += child->gameObject().Name() == "ThrusterGlow";
    EXPECT_EQ(plumeChildren, 2);
    // Without its Core the ship had no power, so the level sank meanwhile; the plumes show it.
    EXPECT_LT(glow->Level(), 1.0f);
    // Rebuilt plumes must take their length from the current level at once, since no frame has run
    // since Build.
    EXPECT_NEAR(glow->GetPlumeLength(PlumeAt(DoubleNozzle)), glow->LengthFor(3.0f, glow->Level()), 1e-5f);
}

// Drawn through GL off screen: the plume's glow shows under the nozzle, reaching past the
// idle tip only under thrust.
class ThrusterGlowDrawTest : public ThrusterGlowTest {
protected:
    static constexpr int W = 320, H = 240;
    // Runs once before the suite's first test, so one hidden window serves them all. Vsync is off
    // so that frames don't wait for a screen.
    static void SetUpTestSuite() {
        DisplaySettings s;
        s.width = W;
        s.height = H;
        s.hidden = true;
        s.vsync = false;
        open = Display::Open(s);
    }
    void SetUp() override {
        // The skip returns before the base SetUp, so there is no scene or ship. TearDown still
        // runs, and resetting the empty scene pointer does nothing.
        if (!open) GTEST_SKIP() << "no OpenGL 3.3 context on this machine";
        ThrusterGlowTest::SetUp();
        GameObject* camObj = scene->CreateObject("Main Camera");
        camObj->transform().SetPosition({0, 0, -10});
        cam = camObj->AddComponent<Camera>();
        cam->SetOrthographicSize(5);
        cam->SetBackgroundColor(Background);
    }
    // Reads what the last frame drew, so run a frame after any change before calling it. The
    // plume's position is taken afresh on each call, because the ship moves under thrust while the
    // camera stays. Screen points count from the bottom, hence AtBottomUp.
    Color PixelBelowNozzle(float below) {
        const Transform* plume = glow->GetPlume(PlumeAt(DoubleNozzle));
        const Vec3 s = cam->WorldToScreenPoint(plume->Position() + Vec3(0.0f, -below, 0.0f));
        const Image img = ScreenCapture::ReadScreen();
        return img.AtBottomUp(static_cast<int>(s.x), static_cast<int>(s.y));
    }
    static constexpr Color Background{0.02f, 0.02f, 0.05f, 1.0f};
    static inline bool open = false;
    Camera* cam = nullptr;
};

TEST_F(ThrusterGlowDrawTest, PlumesGlowVioletAndReachFurtherUnderThrust) {
    Frames(1);
    const Color idleNear = PixelBelowNozzle(0.05f);
    // The idle plume is 0.175 long, so 0.05 below the nozzle lies within it and 0.4 lies past its
    // tip. At full thrust this stack's plume is 1.075 long and covers both points.
    const Color idleFar = PixelBelowNozzle(0.4f);
    EXPECT_GT(idleNear.b, Background.b + 0.2f);
    // Blue above red and red above green is what makes the glow violet.
    EXPECT_GT(idleNear.b, idleNear.r);
    EXPECT_GT(idleNear.r, idleNear.g);
    EXPECT_NEAR(idleFar.b, Background.b, 0.02f);  // beyond the idle tip

    controller->SetInput(ShipInput{1.0f, 0.0f, false, false, false});
    // Ten frames bring the level to full; two more cover rounding.
    Frames(12);
    const Color fullFar = PixelBelowNozzle(0.4f);
    EXPECT_GT(fullFar.b, Background.b + 0.2f);
    EXPECT_GT(fullFar.b, fullFar.g);
    EXPECT_GE(PixelBelowNozzle(0.05f).b, idleNear.b);
}

}  // namespace
