#include "Match/ShotView.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/StartupHooks.h"

namespace Tessaron::Core {

bool ShotView::Enabled = true;

namespace {
ShotView* g_instance = nullptr;

void ResetShotView() {
    g_instance = nullptr;
    ShotView::Enabled = true;
}
TESSARON_BEFORE_SCENE(ResetShotView);
}  // namespace

ShotView* ShotView::Instance() { return g_instance; }

ShotView* ShotView::GetOrCreate(Engine::GameObject& host) {
    if (g_instance) return g_instance;
    return host.AddComponent<ShotView>();
}

bool ShotView::TryGet(Engine::Vec2& centre, Engine::Vec2& half) {
    centre = Engine::Vec2(0.0f);
    half = Engine::Vec2(0.0f);
    if (!Enabled || !g_instance || !g_instance->hasOverride_) return false;
    centre = g_instance->overrideCentre_;
    half = g_instance->overrideHalf_;
    return true;
}

bool ShotView::HasLeft(Engine::Vec2 offset, Engine::Vec2 velocity, Engine::Vec2 half, float margin) {
    if (offset.x > half.x + margin && velocity.x > 0.0f) return true;
    if (offset.x < -half.x - margin && velocity.x < 0.0f) return true;
    if (offset.y > half.y + margin && velocity.y > 0.0f) return true;
    if (offset.y < -half.y - margin && velocity.y < 0.0f) return true;
    return false;
}

void ShotView::SetOverrideView(Engine::Vec2 centre, Engine::Vec2 half) {
    hasOverride_ = true;
    overrideCentre_ = centre;
    overrideHalf_ = half;
}

void ShotView::Awake() { g_instance = this; }

void ShotView::OnDestroy() {
    if (g_instance == this) g_instance = nullptr;
}

}  // namespace Tessaron::Core
