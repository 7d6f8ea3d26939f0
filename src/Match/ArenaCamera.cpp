/*
 * Drives the camera from an ArenaFraming. Each LateUpdate chooses the zoom set, refits the
 * viewport, gathers up to two ships and steps the framing, whose size and centre are then copied
 * to the camera. Awake has to run before any zoom switch, because it records the desktop values
 * that both sets are built from. A round start only calls Snap, and the next LateUpdate with a
 * ship to frame does the placing.
 */
#include "Match/ArenaCamera.h"

#include <algorithm>
#include <cmath>

#include "Dynamics/Flight/ToroidalWrap.h"
#include "Dynamics/Planet/PlanetBody.h"
#include "Dynamics/Services/PilotInputSources.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/StartupHooks.h"
#include "Engine/Core/Time.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Render/Graphics.h"
#include "Engine/Render/RenderMatrix.h"
#include "Match/MatchManager.h"
#include "Match/WakeCompanions.h"

namespace Tessaron::Core {

using namespace Engine;

bool ArenaCamera::LockAspect = true;

namespace {
// Puts the static back to its default, so a value changed earlier does not carry over.
void ResetArenaCamera() { ArenaCamera::LockAspect = true; }
TESSARON_BEFORE_SCENE(ResetArenaCamera);

constexpr float DefaultAspect = 16.0f / 9.0f;
constexpr float ViewportTolerance = 0.00001f;

// Lets ApplyViewport run every frame yet write to the camera only on a real change. On a
// 1920-pixel width the tolerance is about 0.02 pixels.
bool Differs(const Rect& a, const Rect& b) {
    return std::fabs(a.x - b.x) > ViewportTolerance || std::fabs(a.y - b.y) > ViewportTolerance ||
           std::fabs(a.width - b.width) > ViewportTolerance || std::fabs(a.height - b.height) > ViewportTolerance;
}
}  // namespace

Rect ArenaCamera::FitRect(Rect area, int screenWidth, int screenHeight, float aspect) {
    if (aspect <= 0.01f) return area;
    const float sw = static_cast<float>(screenWidth), sh = static_cast<float>(screenHeight);
    // Rounding down to whole pixels keeps the fitted rectangle from growing past the area.
    const float pw = std::floor(area.width * sw), ph = std::floor(area.height * sh);
    if (pw < 2.0f || ph < 2.0f) return area;
    // Height is tried first, and width takes over if that is too wide. On a full 1920 by 1080
    // screen, aspect 1 gives 1080 by 1080 at x = 420, while aspect 2 would need 2160 and so
    // becomes 1920 by 960 at y = 60.
    float w = Mathf::RoundHalfEven(ph * aspect), h = ph;
    if (w > pw) {
        w = pw;
        h = Mathf::RoundHalfEven(pw / aspect);
    }
    const float x = Mathf::RoundHalfEven(area.x * sw + (pw - w) * 0.5f);
    const float y = Mathf::RoundHalfEven(area.y * sh + (ph - h) * 0.5f);
    return {x / sw, y / sh, w / sw, h / sh};
}

// The orthographic size is half the view's height, and times the aspect half its width. An offset
// of (30, 5) with size 20 and aspect 2 gives the larger of 0.75 and 0.25.
float ArenaCamera::ViewFraction(Vec2 offsetFromCentre, float orthoSize, float aspect) {
    return std::max(std::fabs(offsetFromCentre.y) / std::max(orthoSize, 0.01f),
                    std::fabs(offsetFromCentre.x) / std::max(orthoSize * aspect, 0.01f));
}

Vec2 ArenaCamera::OffsetToNearestImage(const Camera& cam, Engine::Vec3 point) {
    const Engine::Vec3 d = Dynamics::ToroidalWrap::ShortestDelta(cam.transform().Position(), point,
                                                                 Dynamics::ToroidalWrap::ArenaHalfExtents());
    return {d.x, d.y};
}

float ArenaCamera::MaxSize() const {
    const Camera* cam = cam_.Get();
    return framing_.FullSize(Dynamics::ToroidalWrap::ArenaHalfExtents(), cam ? cam->Aspect() : DefaultAspect);
}

void ArenaCamera::SetAvailable(Rect area) {
    // Stored even when there is no camera yet; LateUpdate applies it once there is one.
    available_ = area;
    ApplyViewport();
}

void ArenaCamera::UseTouchZoom(bool touch) {
    if (touch == mobileZoom_) return;
    mobileZoom_ = touch;
    if (touch) {
        // Built from the saved desktop values, not the current ones, so repeated switching does
        // not drift. The touch constants only lower a value: a desktop minimum of 20 becomes 14,
        // one of 10 stays. Edits made straight to these framing fields are lost at the next
        // switch.
        framing_.minSize = std::min(desktopMin_, MobileMinSize);
        framing_.midSize = std::min(desktopMid_, MobileMidSize);
        framing_.padding = std::min(desktopPadding_, MobilePadding);
        framing_.fitArena = true;
    } else {
        framing_.minSize = desktopMin_;
        framing_.midSize = desktopMid_;
        framing_.padding = desktopPadding_;
        framing_.fitArena = false;
    }
    // The flag also decides whether the viewport is letterboxed, so it must be refitted here.
    ApplyViewport();
}

void ArenaCamera::Awake() {
    cam_ = GetComponent<Camera>();
    // The minimum is raised first because the middle size is then held at or above it.
    framing_.minSize = std::max(minOrthoSize, framing_.minSize);
    framing_.midSize = std::max(framing_.midSize, framing_.minSize);
    framing_.padding = std::max(padding, framing_.padding);
    // Saved after the floors are applied, since these are what UseTouchZoom restores.
    desktopMin_ = framing_.minSize;
    desktopMid_ = framing_.midSize;
    desktopPadding_ = framing_.padding;
    WakeCompanions::AddTo(CompanionHost::ArenaCamera, gameObject());
}

void ArenaCamera::Start() {
    if (!match) match = MatchManager::Instance();
    if (MatchManager* m = match.Get()) {
        // Remembered apart from the public match handle, so that OnDestroy unsubscribes from the
        // same manager even if match is changed later.
        subscribed_ = m;
        roundToken_ = m->OnRoundStarted.Subscribe([this] { Snap(); });
    }
}

void ArenaCamera::OnDestroy() {
    // The subscribed callback captures this, so it must not outlive the component.
    if (MatchManager* m = subscribed_.Get()) m->OnRoundStarted.Unsubscribe(&roundToken_);
    subscribed_ = nullptr;
}

void ArenaCamera::ApplyViewport() {
    Camera* cam = cam_.Get();
    if (!cam) return;
    const int width = cam->TargetWidth(), height = cam->TargetHeight();
    if (width < 2 || height < 2) return;
    const Vec2 half = Dynamics::ToroidalWrap::ArenaHalfExtents();
    // Phones use the whole free area and frame inside it.
    const Rect wanted = LockAspect && !mobileZoom_ ? FitRect(available_, width, height, half.x / half.y) : available_;
    if (Differs(cam->ViewportRect(), wanted)) cam->SetViewportRect(wanted);
}

// Returns 0, 1 or 2. The outputs start at zero, so second means something only at 2, and
// pairVelocity stays zero when plain targets are used.
int ArenaCamera::CollectTargets(Vec2& first, Vec2& second, Vec2& pairVelocity) const {
    first = second = pairVelocity = Vec2(0.0f);
    int count = 0;
    const MatchManager* m = match.Get();
    if (!m) {
        for (const Handle<GameObject>& target : targets) {
            const GameObject* go = target.Get();
            if (!go || !go->ActiveInHierarchy()) continue;
            const Vec3 p = go->transform().Position();
            (count == 0 ? first : second) = Vec2(p.x, p.y);
            if (++count == 2) break;
        }
        return count;
    }
    // A body that does not interpolate is drawn where physics left it; lead it by the time
    // the frame has run on since, so it is framed where it now is.
    const float lead = std::clamp(Time::SinceFixedStep(), 0.0f, Time::FixedDeltaTime());
    Vec2 velocitySum(0.0f);
    const ShipList& ships = m->Ships();
    // Living ships are taken in seat order and the search stops at two; further ones are not
    // framed.
    for (int seat = 0; seat < static_cast<int>(ships.size()) && count < 2; ++seat) {
        if (!m->IsAlive(seat)) continue;
        const VoxelSystem::ShipVoxelBody* ship = ships[static_cast<size_t>(seat)].Get();
        if (!ship) continue;
        const RigidBody* body = ship->Body();
        const Vec3 v = body ? body->LinearVelocity() : Vec3(0.0f);
        const bool interpolates =
            body && body->IsActiveAndEnabled() && body->GetInterpolation() == Interpolation::Interpolate;
        Vec3 p;
        if (interpolates) {
            // Column 3 of the render matrix is the translation, the place where an interpolated
            // body is drawn.
            p = Vec3(RenderMatrixOf(ship->gameObject())[3]);
        } else {
            // At 50 units a second, 0.01 seconds after the physics step, the ship is framed 0.5
            // units ahead.
            p = ship->transform().Position() + v * lead;
        }
        (count == 0 ? first : second) = Vec2(p.x, p.y);
        velocitySum += Vec2(v.x, v.y);
        ++count;
    }
    // The mean velocity: one ship at 10 and one at rest give 5.
    if (count > 0) pairVelocity = velocitySum / static_cast<float>(count);
    return count;
}

void ArenaCamera::LateUpdate() {
    Camera* cam = cam_.Get();
    if (!cam) return;
    // The touch set frames closer, for a phone's screen; a run without graphics keeps the
    // desktop set.
    UseTouchZoom(Dynamics::TouchFlight::ControlsEnabled() && !Engine::Graphics::IsBatchMode());
    // Comes after the zoom switch, whose flag it reads, and before the aspect is read for the step
    // below. It also runs when no ship is alive.
    ApplyViewport();
    Vec2 first, second, pairVelocity;
    const int count = CollectTargets(first, second, pairVelocity);
    // Between rounds the view holds where it was.
    if (count == 0) return;
    // Refreshed before the step, which uses it to tell whether the planet would show twice.
    framing_.planetReach = Dynamics::PlanetBody::VisualReach();
    framing_.Step(count, first, second, pairVelocity, Dynamics::ToroidalWrap::ArenaHalfExtents(), cam->Aspect(),
                  Time::DeltaTime());
    cam->SetOrthographicSize(framing_.Size());
    // Only x and y follow the framing; the camera keeps its own depth.
    const Vec3 p = transform().Position();
    const Vec2 centre = framing_.Position();
    transform().SetPosition(Vec3(centre.x, centre.y, p.z));
}

}  // namespace Tessaron::Core
