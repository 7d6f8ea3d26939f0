// The planet's surface and halo shaders compiled and drawn off screen (SDL's offscreen driver
// and Mesa here). Skipped where no GL 3.3 context can be had.
#include <gtest/gtest.h>

#include <memory>

#include "Dynamics/Planet/GravityWell.h"
#include "Dynamics/Planet/PlanetBody.h"
#include "Dynamics/Planet/PlanetShader.h"
#include "Engine/Core/Assets.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Scene.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Display.h"
#include "Engine/Render/Image.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/MeshFilter.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/ScreenCapture.h"
#include "Support/RenderTesting.h"

using namespace Tessaron::Engine;
using namespace Tessaron::Dynamics;

namespace {

constexpr int W = 320, H = 240;

float Brightness(Color c) { return c.r + c.g + c.b; }

TEST(PlanetRender, SurfaceHaloAndRippleDraw) {
    if (!Tessaron::Testing::OpenHiddenDisplay(W, H)) GTEST_SKIP() << "no OpenGL 3.3 context on this machine";
    LogCapture log;
    {
        auto scene = Scene::Load(nullptr);
        const Color background(0.02f, 0.02f, 0.05f, 1);
        Camera* cam = Tessaron::Testing::AddTestCamera(*scene, -50, 12, background);
        cam->SetFarClip(200.0f);

        GameObject* go = scene->CreateObject("Planet");
        auto* well = go->AddComponent<GravityWell>();
        Mesh* sphere = MakePlanetSphereMesh(32, 64);
        go->AddComponent<MeshFilter>()->SetSharedMesh(sphere);
        go->AddComponent<MeshRenderer>()->SetSharedMaterial(Material::Create(RegisterPlanetShader(), "Planet"));
        GameObject* halo = scene->CreateObject("AtmosphereHalo");
        halo->transform().SetParent(&go->transform(), false);
        halo->AddComponent<MeshFilter>()->SetSharedMesh(sphere);
        halo->AddComponent<MeshRenderer>()->SetSharedMaterial(Material::Create(RegisterPlanetHaloShader(), "Halo"));
        PlanetBody* body = PlanetBody::AttachTo(well);
        body->Apply(PlanetType(PlanetArchetype::Reflective, 5, 5));  // radius 7.5, halo to 9.15

        scene->RunFrame(0.0f);
        Image before = ScreenCapture::ReadScreen();
        ASSERT_FALSE(before.Empty());
        before.WritePng("planet_reflective.png");  // kept in the test's working folder to look at
        auto at = [&](const Image& img, Vec3 world) {
            Vec3 s = cam->WorldToScreenPoint(world);
            return img.AtBottomUp(static_cast<int>(s.x), static_cast<int>(s.y));
        };
        const Color far = at(before, {11.5f, 11.5f, 0});
        EXPECT_LT(Brightness(far) - Brightness(background), 0.03f) << "nothing beyond the halo";
        EXPECT_GT(Brightness(at(before, {0, 0, 0})), Brightness(background) + 0.05f) << "the surface draws";
        // The air glows just past the planet's edge, and less toward the halo's own edge.
        const Color air = at(before, {8.0f, 0, 0});
        EXPECT_GT(air.b, background.b + 0.1f);
        EXPECT_GT(Brightness(air), Brightness(at(before, {9.1f, 0, 0})));

        // A bolt bounced off the side facing the camera: the ripple brightens the disc's centre.
        body->Ripple(Vec3(0, 0, -20));
        scene->RunFrame(0.0f);
        Image after = ScreenCapture::ReadScreen();
        after.WritePng("planet_ripple.png");
        EXPECT_GT(Brightness(at(after, {0, 0, 0})), Brightness(at(before, {0, 0, 0})) + 0.2f);
    }
    Assets::Clear();
    EXPECT_FALSE(log.Contains(LogLevel::Error, "does not compile"));
    EXPECT_FALSE(log.Contains(LogLevel::Error, "link"));
}

}  // namespace
