// The specials and the saucer drawn in the executable's scene: a tracker missile curving
// toward its target, the blink's two flashes, the Aegis pulse with its shield, and the match's
// saucer circling a ship.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "AppTestSupport.h"
#include "Dynamics/Flight/RigidbodyTeleport.h"
#include "Dynamics/Flight/StartOrbitHold.h"
#include "Dynamics/Flight/ToroidalWrap.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Weapons/AlienUfo.h"
#include "Dynamics/Weapons/EnergyShield.h"
#include "Dynamics/Weapons/Projectile.h"
#include "Dynamics/Weapons/ProjectilePool.h"
#include "Dynamics/Weapons/ShipSpecial.h"
#include "Engine/Core/Assets.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Transform.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Image.h"
#include "Engine/Render/ScreenCapture.h"

using namespace Tessaron;
using namespace Tessaron::Engine;
using Dynamics::ShipSpecial;
using VoxelSystem::ShipVoxelBody;
using VoxelSystem::SpecialAbility;

namespace {

// A staged duel for one picture test. Set builds it, Frames runs it on, Capture photographs it and
// Close ends it. When no display opens, `open` is false but the arena still loads, so a test goes
// on checking the simulation and leaves out only its picture.
struct Stage {
    bool open = false;
    std::unique_ptr<Scene> scene;
    std::array<ShipVoxelBody*, 2> ships{};
    std::array<ShipSpecial*, 2> specials{};

    // The two seats out of their start orbits, still, noses toward each other above the planet.
    static Stage Set(Vec3 first, Vec3 second) {
        Stage s;
        s.open = AppTesting::OpenHiddenDisplay(640, 480);
        s.scene = AppTesting::LoadArena();
        s.ships = AppTesting::SeatShips(*s.scene);
        const Vec3 at[2] = {first, second};
        for (int seat = 0; seat < 2; ++seat) {
            ShipVoxelBody* ship = s.ships[static_cast<size_t>(seat)];
            ship->GetComponent<Dynamics::StartOrbitHold>()->Release();
            // A nose along local +Y turned by -90 degrees points to +X, and by +90 to -X, so seat
            // 0 belongs on the left and seat 1 on the right.
            Dynamics::RigidbodyTeleport::Teleport(ship->Body(), at[seat], QuatFromZ(seat == 0 ? -90.0f : 90.0f));
            ship->Body()->SetLinearVelocity(Vec3(0.0f));
            ship->Body()->SetAngularVelocity(Vec3(0.0f));
            auto* special = ship->gameObject().GetComponent<ShipSpecial>();
            // A ship that already carries a special keeps it, so there is no second one beside it.
            if (!special) special = ship->gameObject().AddComponent<ShipSpecial>();
            s.specials[static_cast<size_t>(seat)] = special;
        }
        s.specials[0]->SetTarget(s.ships[1]);
        s.specials[1]->SetTarget(s.ships[0]);
        return s;
    }
    void Frames(int n) {
        // Each frame is 0.02 s of game time, so 40 frames are 0.8 s.
        for (int i = 0; i < n; ++i) scene->RunFrame(0.02f);
    }
    // Draws this moment from a camera at `centre` showing `halfHeight` above and below it,
    // writes the PNG and counts bright pixels within `radius` world units of `spot`.
    int Capture(const std::string& file, Vec2 centre, float halfHeight, Vec2 spot, float radius,
                const std::function<bool(Color)>& bright) {
        // Held by hand over the whole picture, so the pixel arithmetic below holds.
        Camera* cam = AppTesting::HandHeldCamera(*scene);
        cam->SetViewportRect(Rect{0.0f, 0.0f, 1.0f, 1.0f});
        cam->SetOrthographicSize(halfHeight);
        cam->transform().SetPosition({centre.x, centre.y, -50.0f});
        // A frame of zero length draws with the camera just set but passes no game time, so a
        // `spot` read before the call still fits the picture.
        scene->RunFrame(0.0f);
        Image img = ScreenCapture::ReadScreen();
        img.WritePng(file);
        // The picture's height spans twice halfHeight: 480 pixels at a halfHeight of 10 give 24
        // pixels per unit.
        const float pixelsPerUnit = static_cast<float>(img.height) / (2.0f * halfHeight);
        // `centre` falls on the middle of the picture. At 640 x 480 and 24 pixels per unit, a spot
        // 2 right of and 2 above the centre lands on (368, 288), counted from the bottom as
        // AtBottomUp expects.
        const Vec2 px = (spot - centre) * pixelsPerUnit + Vec2(img.width, img.height) * 0.5f;
        const float r = radius * pixelsPerUnit;
        int count = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                // The loops stay inside the picture, so a circle that reaches past the edge is
                // counted only as far as it shows.
                if (glm::length(Vec2(x, y) - px) > r) continue;
                if (bright(img.AtBottomUp(x, y))) ++count;
            }
        return count;
    }
    void Close() {
        // The scene goes first, so its objects are gone before the assets are cleared.
        scene.reset();
        Assets::Clear();
    }
};

// The channels add up to 3 at most, so one full channel alone is not enough: (1, 0.6, 0.1) passes
// with 1.7, pure red fails with 1.
bool Glows(Color c) { return c.r + c.g + c.b > 1.6f; }
// Blue has to lead red, which keeps white out. Green is not looked at, so cyan counts too.
bool Bluish(Color c) { return c.b > 0.6f && c.b > c.r + 0.15f; }

TEST(SpecialCapture, TrackerMissileCurvesTowardItsTarget) {
    // Seat 0 looks along +X while its target stands 10 units higher, so a missile that flew
    // straight on would gain no upward speed.
    Stage s = Stage::Set({-14.0f, 20.0f, 0.0f}, {12.0f, 30.0f, 0.0f});
    s.specials[0]->SetAbility(SpecialAbility::TrackerMissile);
    ASSERT_TRUE(s.specials[0]->TryUse());
    // Taken straight after TryUse, before a frame can add another shot behind it.
    Dynamics::Projectile* missile = Dynamics::ProjectilePool::Instance()->Active().back();
    const Vec3 launch = missile->Velocity();
    s.Frames(40);
    // Checked before the later velocity and position are read, since they describe this missile
    // only while it is live.
    ASSERT_TRUE(missile->IsLive());
    const Vec3 now = missile->Velocity();
    EXPECT_GT(now.y, launch.y + 3.0f) << "bent up toward the target";
    if (s.open) {
        const Vec3 p = missile->Position();
        const int lit = s.Capture("special_tracker.png", {0.0f, 25.0f}, 10.0f, Vec2(p), 1.0f, Glows);
        EXPECT_GT(lit, 10) << "the missile's glow";
    }
    s.Close();
}

TEST(SpecialCapture, BlinkFlashesWhereItLeftAndWhereItLands) {
    Stage s = Stage::Set({-20.0f, 24.0f, 0.0f}, {20.0f, 24.0f, 0.0f});
    s.specials[0]->SetAbility(SpecialAbility::MicroBlink);
    const Vec3 from = s.ships[0]->Body()->Position();
    ASSERT_TRUE(s.specials[0]->TryUse());
    const Vec3 to = s.ships[0]->Body()->Position();
    // The arena wraps round, so a blink over its edge comes out on the far side, where plain
    // subtraction would give a false length. The shortest way round is measured instead.
    EXPECT_GE(glm::length(Vec2(Dynamics::ToroidalWrap::ShortestDelta(from, to, Dynamics::ToroidalWrap::ArenaHalfExtents()))),
              30.0f);
    s.Frames(5);
    if (s.open) {
        // The two spots are at least 30 units apart and a view is only 24 by 18, so each flash
        // needs its own picture. No game time passes between them.
        const int left = s.Capture("special_blink_left.png", Vec2(from), 9.0f, Vec2(from), 3.0f, Bluish);
        EXPECT_GT(left, 50) << "the flash where it left";
        // Read again because the ship has moved on during the five frames, while `from` stays
        // where the blink began.
        const Vec3 landed = s.ships[0]->Body()->Position();
        const int arrived = s.Capture("special_blink_landed.png", Vec2(landed), 9.0f, Vec2(landed), 4.0f, Bluish);
        EXPECT_GT(arrived, 50) << "the flash where it landed";
    }
    s.Close();
}

TEST(SpecialCapture, AegisPulseClearsShotsAndRaisesTheShield) {
    Stage s = Stage::Set({-10.0f, 24.0f, 0.0f}, {20.0f, 24.0f, 0.0f});
    s.specials[0]->SetAbility(SpecialAbility::AegisPulse);
    Dynamics::ProjectilePool* pool = Dynamics::ProjectilePool::GetOrCreate();
    Dynamics::ProjectileSpec bolt;
    bolt.damage = 2.0f;
    bolt.lifetime = 3.0f;
    bolt.radius = 0.12f;
    // Seat 1's four bolts start 6 units in front of seat 0, at heights 21, 23, 25 and 27 against
    // the ship's 24, so between about 6.1 and 6.7 units from it. No frame runs before the pulse,
    // so they are still there when it goes off.
    for (int i = 0; i < 4; ++i) pool->Fire(s.ships[1], Vec3(-4.0f, 21.0f + 2.0f * i, 0.0f), Vec3(-6.0f, 0, 0), bolt);
    ASSERT_TRUE(s.specials[0]->TryUse());
    EXPECT_EQ(s.specials[0]->LastCleared(), 4);
    auto* shield = s.ships[0]->GetComponent<Dynamics::EnergyShield>();
    EXPECT_TRUE(shield->IsActive());
    s.Frames(6);
    if (s.open) {
        const Vec3 p = s.ships[0]->Body()->WorldCenterOfMass();
        const float reach = 6.0f + s.specials[0]->HullRadius();
        // Half the view's height is 1.2 times the reach, which leaves a margin round the whole
        // circle. Red must stay below green, so white pixels do not count.
        const int ring = s.Capture("special_aegis.png", Vec2(p), reach * 1.2f, Vec2(p), reach, [](Color c) {
            return c.g > 0.5f && c.b > 0.5f && c.r < c.g;
        });
        EXPECT_GT(ring, 400) << "the pulse and the shield round the ship";
    }
    s.Close();
}

TEST(SpecialCapture, SaucerCirclesTheShipItHunts) {
    Stage s = Stage::Set({-10.0f, 26.0f, 0.0f}, {30.0f, -30.0f, 0.0f});
    // The match's own saucer, armed for the round, brought in at once.
    Dynamics::AlienUfo* ufo = Core::MatchManager::Instance()->Ufo();
    ASSERT_NE(ufo, nullptr);
    ASSERT_TRUE(ufo->IsRunning());
    ASSERT_TRUE(ufo->Appear());
    ShipVoxelBody* hunted = ufo->Target();
    ASSERT_NE(hunted, nullptr);
    const Vec3 centre = hunted->Body()->WorldCenterOfMass();
    // Starts 12 units to the ship's right, the distance the last check compares with.
    ufo->Teleport(Vec2(centre) + Vec2(12.0f, 0.0f));
    float angleTravelled = 0.0f;
    Vec2 last = ufo->Position() - Vec2(hunted->Body()->WorldCenterOfMass());
    for (int i = 0; i < 60; ++i) {
        // Held still so the picture shows the circling, not the ship's fall.
        hunted->Body()->SetLinearVelocity(Vec3(0.0f));
        s.Frames(1);
        const Vec2 now = ufo->Position() - Vec2(hunted->Body()->WorldCenterOfMass());
        // The angle between two successive bearings, from their cross and dot products: (12, 0) to
        // (11.9, 1.2) gives about 0.1 radians. Subtracting two absolute bearings would jump by a
        // full turn where they pass 180 degrees. The sign is dropped, so either way round counts.
        angleTravelled += std::fabs(std::atan2(last.x * now.y - last.y * now.x, glm::dot(last, now)));
        last = now;
    }
    ASSERT_TRUE(ufo->IsAlive());
    EXPECT_GT(angleTravelled, 1.0f) << "it went round the ship";
    // Nearer than its start, so it closed in while circling.
    EXPECT_LT(glm::length(last), 12.0f);
    if (s.open) {
        const Vec2 at = ufo->Position();
        const int lit = s.Capture("special_saucer.png", Vec2(hunted->Body()->WorldCenterOfMass()), 12.0f, at, 1.0f,
                                  [](Color c) { return c.g > 0.7f && c.g > c.r + 0.2f; });
        EXPECT_GT(lit, 20) << "the saucer's green disc";
    }
    s.Close();
}

}  // namespace
