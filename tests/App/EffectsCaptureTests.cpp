// The effects in the executable's scene, drawn and captured: sparks on a hit, a ship's death
// sequence, a planet flare, the ring and dust round the planet, a neutron star's jets and a
// volcanic world's embers. Each capture is written as a PNG beside the test run and checked on
// its pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "AppTestSupport.h"
#include "Dynamics/Flight/RigidbodyTeleport.h"
#include "Dynamics/Flight/StartOrbitHold.h"
#include "Dynamics/Planet/GravityWell.h"
#include "Dynamics/Planet/PlanetBody.h"
#include "Dynamics/Planet/PlanetDust.h"
#include "Dynamics/Planet/PlanetFlares.h"
#include "Dynamics/Planet/PlanetRing.h"
#include "Dynamics/Ship/PowerGlow.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Weapons/CombatVfx.h"
#include "Engine/Core/Assets.h"
#include "Engine/Core/Transform.h"
#include "Engine/Input/Input.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Image.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Render/ScreenCapture.h"

using namespace Tessaron;
using namespace Tessaron::Engine;

namespace {

// Draws the present moment from a camera centred on `at`, writes it and returns it.
Image Capture(Scene& scene, Vec3 at, float halfHeight, const std::string& file) {
    Camera* cam = scene.FindObjectOfType<Camera>();
    cam->SetOrthographicSize(halfHeight);
    cam->transform().SetPosition({at.x, at.y, -50.0f});
    scene.RunFrame(0.0f);
    Image img = ScreenCapture::ReadScreen();
    img.WritePng(file);
    return img;
}

// Pixels (every second one each way) in a box of the picture that pass a test.
int Count(const Image& img, const std::function<bool(Color)>& pass, float x0 = 0, float x1 = 1, float y0 = 0,
          float y1 = 1) {
    int n = 0;
    for (int y = static_cast<int>(y0 * img.height); y < static_cast<int>(y1 * img.height); y += 2)
        for (int x = static_cast<int>(x0 * img.width); x < static_cast<int>(x1 * img.width); x += 2)
            if (pass(img.AtBottomUp(x, y))) ++n;
    return n;
}

bool Bright(Color c) { return c.r + c.g + c.b > 1.5f; }

TEST(EffectsCapture, SparksOnAHitAndAShipsDeathSequence) {
    const bool open = AppTesting::OpenHiddenDisplay(800, 450);
    ASSERT_TRUE(Input::Init());
    auto scene = AppTesting::LoadArena();
    auto frame = [&] { AppTesting::AppFrame(*scene); };
    auto ship = AppTesting::SeatShips(*scene);
    ASSERT_TRUE(ship[0] && ship[1]);
    Dynamics::CombatVfx* vfx = Dynamics::CombatVfx::Instance();
    ASSERT_NE(vfx, nullptr) << "the scene holds the combat effects";
    for (int seat = 0; seat < 2; ++seat) {
        ASSERT_NE(ship[seat]->GetComponent<Dynamics::PowerGlow>(), nullptr) << "added at the spawn";
        ship[seat]->GetComponent<Dynamics::StartOrbitHold>()->Release();
        Dynamics::RigidbodyTeleport::Teleport(ship[seat]->Body(), {seat == 0 ? -8.0f : 8.0f, 24.0f, 0.0f},
                                              QuatFromZ(seat == 0 ? -90.0f : 90.0f));
        ship[seat]->Body()->SetLinearVelocity(Vec3(0.0f));
        ship[seat]->Body()->SetAngularVelocity(Vec3(0.0f));
    }
    AppTesting::SendKey(SDL_SCANCODE_SPACE, true);
    AppTesting::SendKey(SDL_SCANCODE_RCTRL, true);
    for (int i = 0; i < 400 && vfx->ImpactBursts() < 3; ++i) frame();
    ASSERT_GE(vfx->ImpactBursts(), 3) << "bolts struck";
    frame();
    frame();
    EXPECT_GT(vfx->LiveSparks(), 30);
    EXPECT_GT(vfx->MuzzleBursts(), 0);
    if (open) {
        Image img = Capture(*scene, {0.0f, 24.0f, 0.0f}, 7.0f, "effects_hit_sparks.png");
        EXPECT_GT(Count(img, Bright), 40);
    }
    AppTesting::SendKey(SDL_SCANCODE_SPACE, false);
    AppTesting::SendKey(SDL_SCANCODE_RCTRL, false);
    frame();

    // The second seat goes out: three flashes and sprays at once, then the aftershocks.
    const Vec3 at = ship[1]->Body()->WorldCenterOfMass();
    const int deaths = vfx->ShipDeathBursts();
    ship[1]->Kill();
    EXPECT_EQ(vfx->ShipDeathBursts(), deaths + 1);
    EXPECT_EQ(vfx->PendingCount(), 6);
    for (int i = 0; i < 5; ++i) frame();  // 0.1 s: the first aftershocks
    EXPECT_LT(vfx->PendingCount(), 6);
    if (open) {
        Image img = Capture(*scene, at, 7.0f, "effects_death_0.1s.png");
        EXPECT_GT(Count(img, Bright), 200);
    }
    for (int i = 0; i < 15; ++i) frame();  // 0.4 s: the ember glow and the wave of sparks
    if (open) {
        Image img = Capture(*scene, at, 7.0f, "effects_death_0.4s.png");
        EXPECT_GT(Count(img, [](Color c) { return c.r > 0.5f; }), 100);
    }
    for (int i = 0; i < 8; ++i) frame();  // the last aftershock comes at most 0.52 s after the death
    EXPECT_EQ(vfx->PendingCount(), 0);
    scene.reset();
    Assets::Clear();
}

TEST(EffectsCapture, FlareRingDustJetsAndEmbers) {
    const bool open = AppTesting::OpenHiddenDisplay(800, 450);
    auto scene = AppTesting::LoadArena();
    for (int i = 0; i < 10; ++i) scene->RunFrame(0.02f);
    auto* well = Dynamics::GravityWell::Instance();
    ASSERT_NE(well, nullptr);
    auto* body = well->GetComponent<Dynamics::PlanetBody>();
    auto* ring = well->GetComponent<Dynamics::PlanetRing>();
    auto* dust = well->GetComponent<Dynamics::PlanetDust>();
    ASSERT_TRUE(body && ring && dust);
    const Vec3 centre = well->Center();

    // The ring and the dust round the scene's planet, its look's five lines.
    EXPECT_EQ(ring->LineCount(), 5);
    EXPECT_GT(dust->LiveCount(), 1000);
    if (open) {
        const float reach = ring->Reach();
        Image img = Capture(*scene, centre, reach * 1.1f, "effects_ring_dust.png");
        // Neon and dust pixels outside the planet's disc, across the picture's middle band.
        const int lit = Count(img, [](Color c) { return c.g + c.b > 0.25f; }, 0.0f, 0.25f, 0.2f, 0.8f) +
                        Count(img, [](Color c) { return c.g + c.b > 0.25f; }, 0.75f, 1.0f, 0.2f, 0.8f);
        EXPECT_GT(lit, 40);
    }

    // A flare where something strikes the surface: flash, five-coloured sparks, glow.
    const float r = body->Radius();
    const Vec3 hit = centre + Vec3(std::cos(0.8f), std::sin(0.8f), 0.0f) * r;
    ASSERT_TRUE(Dynamics::PlanetFlares::TryRaise(hit, -hit, 2.0f, false));
    for (int i = 0; i < 4; ++i) scene->RunFrame(0.02f);
    EXPECT_GT(Dynamics::PlanetFlares::Instance()->CurrentGlow(), 0.0f);
    if (open) {
        Image img = Capture(*scene, hit, 5.0f, "effects_flare.png");
        EXPECT_GT(Count(img, Bright), 100);
    }

    // A neutron star's polar jets.
    body->Apply(Dynamics::PlanetType(Dynamics::PlanetArchetype::NeutronStar, 3, 5));
    for (int i = 0; i < 30; ++i) scene->RunFrame(0.02f);
    ASSERT_NE(body->Jet(0), nullptr);
    EXPECT_GT(body->Jet(0)->ParticleCount() + body->Jet(1)->ParticleCount(), 100);
    if (open) {
        Image img = Capture(*scene, centre, 14.0f, "effects_neutron_jets.png");
        // Blue-white beads of the two beams, which sweep round with the star's spin, far out on
        // both sides of it (the star's disc and the ring lie within the middle of the picture).
        auto blue = [](Color c) { return c.b > 0.6f && c.r > 0.3f; };
        const int near = Count(img, blue, 0.25f, 0.75f, 0.0f, 1.0f);
        const int far = Count(img, blue, 0.0f, 0.25f, 0.0f, 1.0f) + Count(img, blue, 0.75f, 1.0f, 0.0f, 1.0f) +
                        Count(img, blue, 0.25f, 0.75f, 0.0f, 0.15f) + Count(img, blue, 0.25f, 0.75f, 0.85f, 1.0f);
        EXPECT_GT(near, 100);
        EXPECT_GT(far, 3);
    }

    // A volcanic world's embers drifting off its surface.
    body->Apply(Dynamics::PlanetType(Dynamics::PlanetArchetype::Volcanic, 5, 5));
    EXPECT_FALSE(body->JetPivot()->ActiveSelf());
    for (int i = 0; i < 150; ++i) scene->RunFrame(0.02f);
    ASSERT_NE(body->Embers(), nullptr);
    EXPECT_GT(body->Embers()->ParticleCount(), 50);
    if (open) {
        Image img = Capture(*scene, centre, body->Radius() * 1.6f, "effects_volcanic_embers.png");
        EXPECT_GT(Count(img, [](Color c) { return c.r > 0.5f && c.b < 0.3f; }), 50);
    }
    scene.reset();
    Assets::Clear();
}

}  // namespace
