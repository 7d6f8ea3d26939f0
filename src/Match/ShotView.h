#pragma once
// The part of the arena the camera shows, as wrapping shots see it: a shot that has left the
// view ends, so it never flies round the arena and back into a ship from behind.
#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"

namespace Tessaron::Engine {
class GameObject;
}

namespace Tessaron::Core {

class ShotView : public Engine::Behaviour {
public:
    static constexpr float EdgeMargin = 1.0f;

    // While false, TryGet always answers false. True again after the start-up reset.
    static bool Enabled;

    // The view that woke last; null once it is destroyed, and before any scene.
    static ShotView* Instance();
    // The live view, else a new one on the host (it becomes Instance when it wakes).
    static ShotView* GetOrCreate(Engine::GameObject& host);

    // The view's centre and half-size in world units when it has one; false with both zero
    // otherwise. The camera framing is not wired in yet, so only an override view counts.
    static bool TryGet(Engine::Vec2& centre, Engine::Vec2& half);

    // True when the offset from the view's centre is past the edge (plus margin) and the
    // velocity still points outward on that axis.
    static bool HasLeft(Engine::Vec2 offset, Engine::Vec2 velocity, Engine::Vec2 half, float margin);

    // A fixed view that replaces the framing (tests, replays).
    void SetOverrideView(Engine::Vec2 centre, Engine::Vec2 half);
    void ClearOverrideView() { hasOverride_ = false; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    bool hasOverride_ = false;
    Engine::Vec2 overrideCentre_{0.0f};
    Engine::Vec2 overrideHalf_{0.0f};
};

}  // namespace Tessaron::Core
