// The bolt shader compiled and drawn off screen (SDL's offscreen driver and Mesa here).
// Skipped where no GL 3.3 context can be had.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "Dynamics/Weapons/Projectile.h"
#include "Dynamics/Weapons/ProjectilePool.h"
#include "Dynamics/Weapons/ShipWeapons.h"
#include "Engine/Core/Assets.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Scene.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Display.h"
#include "Engine/Render/Image.h"
#include "Engine/Render/ScreenCapture.h"
#include "Support/RenderTesting.h"
#include "VoxelSystem/Armaments.h"

using namespace Tessaron::Engine;
using namespace Tessaron::Dynamics;

namespace {

constexpr int W = 320, H = 240;

TEST(BoltRender, ABoltGlowsHottestAtItsNoseOverTheBackground) {
    if (!Tessaron::Testing::OpenHiddenDisplay(W, H)) GTEST_SKIP() << "no OpenGL 3.3 context on this machine";
    LogCapture log;
    {
        auto scene = Scene::Load(nullptr);
        Camera* cam = Tessaron::Testing::AddTestCamera(*scene, -10, 5, {0.1f, 0.1f, 0.1f, 1});

        ProjectileSpec spec;
        spec.lifetime = Mathf::Infinity;
        spec.radius = 0.48f;  // four times the reference: a bolt 7.2 long and 3.6 wide
        spec.wrapsArena = true;
        // Straight up with its nose at y = 3; frozen in place so the frame shows it there.
        Projectile* shot = ProjectilePool::GetOrCreate()->Fire(nullptr, Vec3(0, 3, 0), Vec3(0, 1, 0), spec);
        shot->SetVelocity(Vec3(0));
        scene->RunFrame(0.0f);
        Image img = ScreenCapture::ReadScreen();
        ASSERT_FALSE(img.Empty());
        auto at = [&](Vec3 world) {
            Vec3 s = cam->WorldToScreenPoint(world);
            return img.AtBottomUp(static_cast<int>(s.x), static_cast<int>(s.y));
        };
        // The head sits a little behind the tip, which rounds off; the tail thins to nothing.
        Color nose = at({0, 2.0f, 0}), middle = at({0, -0.6f, 0}), tail = at({0, -4.0f, 0});
        Color side = at({0.7f, 2.0f, 0}), edge = at({1.7f, 2.0f, 0});
        Color background = at({4, 0, 0});
        EXPECT_NEAR(background.b, 0.1f, 0.02f);
        EXPECT_GT(nose.b, 0.9f);  // five times the tint saturates the head
        EXPECT_LT(nose.r, nose.b);  // in the bolt's colour, not white, at one block deep
        EXPECT_GT(middle.b, background.b + 0.05f);
        EXPECT_LT(middle.b, nose.b);
        EXPECT_NEAR(tail.b, background.b, 0.03f);  // no hard end at the quad's edge
        EXPECT_LT(side.b, nose.b);  // fading toward the bolt's sides
        EXPECT_GT(side.b, background.b + 0.05f);
        EXPECT_NEAR(edge.b, background.b, 0.03f);
    }
    Assets::Clear();
    EXPECT_FALSE(log.Contains(LogLevel::Error, "does not compile"));
}

// The starting ships' focus beam from one, two, four and six blocks deep, as the guns fire
// it. Each bolt is bigger and brighter than the one before; even the deepest stays a bolt with
// a white-hot head and a tinted glow that fades out inside its quads, not a white slab.
TEST(BoltRender, DeeperStacksGlowBiggerAndBrighterWithoutWhitingOut) {
    if (!Tessaron::Testing::OpenHiddenDisplay(W, H)) GTEST_SKIP() << "no OpenGL 3.3 context on this machine";
    {
        auto scene = Scene::Load(nullptr);
        const Color background{0.02f, 0.03f, 0.05f, 1};
        Camera* cam = Tessaron::Testing::AddTestCamera(*scene, -10, 9, background);
        auto* weapons = scene->CreateObject("Guns")->AddComponent<ShipWeapons>();
        weapons->SetPrimary(Tessaron::VoxelSystem::PrimaryWeapon::FocusBeam);
        struct Bolt {
            int depth;
            float x;
            Projectile* shot = nullptr;
        };
        Bolt bolts[] = {{1, -10.5f}, {2, -7.5f}, {4, -2.5f}, {6, 5.0f}};
        for (Bolt& b : bolts) {
            ProjectileSpec spec = weapons->SpecFor(b.depth);
            spec.lifetime = Mathf::Infinity;
            // Nose up at y = 7, frozen in place so the frame shows it there.
            b.shot = ProjectilePool::GetOrCreate()->Fire(nullptr, Vec3(b.x, 7, 0), Vec3(0, 1, 0), spec);
            b.shot->SetVelocity(Vec3(0));
        }
        scene->RunFrame(0.0f);
        Image img = ScreenCapture::ReadScreen();
        ASSERT_FALSE(img.Empty());
        img.WritePng("bolt_depths.png");
        auto pixel = [&](Vec3 world) {
            Vec3 s = cam->WorldToScreenPoint(world);
            return img.AtBottomUp(static_cast<int>(s.x), static_cast<int>(s.y));
        };

        int lastLit = 0;
        float lastPeak = 0;
        for (const Bolt& b : bolts) {
            SCOPED_TRACE(b.depth);
            // The outermost quad drawn: the widest glow layer, which reaches a little past the nose.
            const int layers = b.shot->GlowLayers();
            const float grow = Projectile::LayerScale(layers - 1);
            const float w = b.shot->VisualWidth() * grow;
            const float top = 7 + b.shot->VisualLength() * Projectile::ReferenceRadius * static_cast<float>(layers - 1);
            const float bottom = top - b.shot->VisualLength() * grow;
            int lit = 0, white = 0, total = 0;
            float peak = 0;
            const Vec3 low = cam->WorldToScreenPoint({b.x - w / 2, bottom, 0});
            const Vec3 high = cam->WorldToScreenPoint({b.x + w / 2, top, 0});
            for (int y = static_cast<int>(low.y); y < static_cast<int>(high.y); ++y)
                for (int x = static_cast<int>(low.x); x < static_cast<int>(high.x); ++x) {
                    const Color c = img.AtBottomUp(x, y);
                    ++total;
                    if (c.r + c.g + c.b > background.r + background.g + background.b + 0.15f) ++lit;
                    if (std::min({c.r, c.g, c.b}) > 0.95f) ++white;
                    peak = std::max(peak, c.r + c.g + c.b);
                }
            EXPECT_GT(lit, lastLit) << "each deeper stack draws a bigger bolt";
            EXPECT_GE(peak, lastPeak) << "and a brighter one";
            lastLit = lit;
            lastPeak = peak;
            EXPECT_LT(white, total / 8) << "white only at the head, not across the quads";
            // No edge of the quads shows: just inside their corners and off the axis at the nose
            // and the tail, the glow has faded to the background.
            const float inset = 0.04f * w;
            for (Vec3 p : {Vec3(b.x - w / 2 + inset, top - inset, 0), Vec3(b.x + w / 2 - inset, bottom + inset, 0),
                           Vec3(b.x + w / 4, top - inset, 0), Vec3(b.x, bottom + inset, 0)}) {
                const Color c = pixel(p);
                EXPECT_NEAR(c.b, background.b, 0.04f) << p.x << ", " << p.y;
            }
        }
        EXPECT_GT(lastPeak, 2.7f) << "the deepest bolt's head is white-hot";
    }
    Assets::Clear();
}

}  // namespace
