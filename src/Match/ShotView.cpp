/*
 * Keeps a rectangle around the first two live ships and tells callers whether an offset has left
 * it. A step is driven by FixedUpdate or by the first TryGet, whichever comes first, and
 * EnsureStepped makes later calls in that step do nothing. It follows the current match and feeds
 * physics positions to the framing, whose result becomes the centre and half-size. A set override
 * replaces that result until it is cleared.
 */
#include "Match/ShotView.h"

#include <algorithm>

#include "Dynamics/Flight/ToroidalWrap.h"
#include "Dynamics/Planet/PlanetBody.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/StartupHooks.h"
#include "Engine/Core/Time.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Render/Camera.h"
#include "Match/ArenaCamera.h"
#include "Match/MatchManager.h"

namespace Tessaron::Core {

using Engine::Vec2;

bool ShotView::Enabled = true;

namespace {
ShotView* g_instance = nullptr;

void ResetShotView() { g_instance = nullptr; }
TESSARON_BEFORE_SCENE(ResetShotView);

// A long pause between steps (a debugger, a stalled machine) counts as this much at most.
constexpr float LongestStep = 0.1f;
}  // namespace

ShotView* ShotView::Instance() { return g_instance; }

ShotView* ShotView::GetOrCreate(Engine::GameObject& host) {
    if (g_instance) return g_instance;
    return host.AddComponent<ShotView>();
}

bool ShotView::TryGet(Vec2& centre, Vec2& half) {
    centre = Vec2(0.0f);
    half = Vec2(0.0f);
    ShotView* view = g_instance;
    if (!Enabled || !view) return false;
    // Read before stepping: if this very call makes the first frame it still answers false, and a
    // later call in the same step gets the frame.
    const bool wasValid = view->Valid();
    view->EnsureStepped();
    if (!wasValid) return false;
    centre = view->centre_;
    half = view->half_;
    return true;
}

// Each axis is judged alone. With half.x 20 and margin 1, an offset of 21.5 has left when moving
// right, but not when moving back or standing still on that axis.
bool ShotView::HasLeft(Vec2 offset, Vec2 velocity, Vec2 half, float margin) {
    if (offset.x > half.x + margin && velocity.x > 0.0f) return true;
    if (offset.x < -half.x - margin && velocity.x < 0.0f) return true;
    if (offset.y > half.y + margin && velocity.y > 0.0f) return true;
    if (offset.y < -half.y - margin && velocity.y < 0.0f) return true;
    return false;
}

void ShotView::SetOverride(Vec2 centre, Vec2 half) {
    overrideCentre_ = centre;
    overrideHalf_ = half;
    hasOverride_ = true;
    // Copied at once because EnsureStepped returns early if this physics step was already framed.
    centre_ = centre;
    half_ = half;
}

void ShotView::Follow(MatchManager* next) {
    // Must come before the new subscription, which overwrites the token needed to unsubscribe.
    if (MatchManager* old = match_.Get()) old->OnRoundStarted.Unsubscribe(&roundToken_);
    match_ = next;
    if (!next) return;
    roundToken_ = next->OnRoundStarted.Subscribe([this] { framing_.Snap(); });
    framing_.Snap();
    // The shot frame is the desktop one on every device, as close as the camera's own.
    const Engine::Camera* main = Engine::Camera::Main();
    // The zoom values are read only when the match changes. Without a main camera carrying an
    // ArenaCamera, the framing keeps the ones it has.
    if (const ArenaCamera* arena = main ? main->GetComponent<ArenaCamera>() : nullptr) {
        framing_.minSize = arena->DesktopMinSize();
        framing_.midSize = arena->DesktopMidSize();
        framing_.padding = arena->DesktopPadding();
    }
    framing_.fitArena = false;
}

void ShotView::EnsureStepped() {
    const float now = Engine::Time::FixedTime();
    if (now == lastStep_) return;
    // The first step has lastStep_ at -1 and gets 0. A gap of 0.5 counts as 0.1, and a clock that
    // went back counts as 0.
    const float dt = lastStep_ < 0.0f ? 0.0f : std::clamp(now - lastStep_, 0.0f, LongestStep);
    lastStep_ = now;
    if (hasOverride_) {
        centre_ = overrideCentre_;
        half_ = overrideHalf_;
        return;
    }
    if (MatchManager::Instance() != match_.Get()) Follow(MatchManager::Instance());
    // Cleared up front, so the early returns below leave the view without a valid frame, though
    // centre_ and half_ keep their last values.
    valid_ = false;
    const MatchManager* match = match_.Get();
    if (!match) return;

    // Physics positions, not where the frame draws them: the view must not depend on frame timing.
    Vec2 pos[2]{Vec2(0.0f), Vec2(0.0f)};
    Vec2 velocitySum(0.0f);
    int count = 0;
    const Dynamics::ShipList& ships = match->Ships();
    // Live ships fill pos in seat order: with seat 0 dead, seats 1 and 2 take the two places.
    for (int seat = 0; seat < static_cast<int>(ships.size()) && count < 2; ++seat) {
        if (!match->IsAlive(seat)) continue;
        const VoxelSystem::ShipVoxelBody* ship = ships[static_cast<size_t>(seat)].Get();
        const Engine::RigidBody* body = ship ? ship->Body() : nullptr;
        if (!body) continue;
        const Engine::Vec3 p = body->Position(), v = body->LinearVelocity();
        pos[count++] = Vec2(p.x, p.y);
        velocitySum += Vec2(v.x, v.y);
    }
    if (count == 0) return;

    const Vec2 arena = Dynamics::ToroidalWrap::ArenaHalfExtents();
    const float aspect = arena.x / std::max(arena.y, 0.01f);
    framing_.planetReach = Dynamics::PlanetBody::VisualReach();
    framing_.Step(count, pos[0], pos[1], velocitySum / static_cast<float>(count), arena, aspect, dt);
    centre_ = framing_.Position();
    // Size is the half-height: an arena of 40 by 20 has aspect 2, so size 15 gives a half-size of
    // 30 by 15.
    half_ = Vec2(aspect * framing_.Size(), framing_.Size());
    valid_ = true;
}

void ShotView::Awake() { g_instance = this; }

void ShotView::FixedUpdate() { EnsureStepped(); }

void ShotView::OnDestroy() {
    // A view that woke later may have taken over the pointer, which must then stay.
    if (g_instance == this) g_instance = nullptr;
    // The subscribed lambda holds a bare this, so it must not outlive the view.
    if (MatchManager* match = match_.Get()) match->OnRoundStarted.Unsubscribe(&roundToken_);
    match_ = nullptr;
}

}  // namespace Tessaron::Core
