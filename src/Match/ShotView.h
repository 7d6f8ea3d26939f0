#pragma once
// The part of the arena the players see, as wrapping shots see it: a shot that has left the
// view ends, so it never flies round the arena and back into a ship from behind. It is a
// framing of its own, kept in step with physics on the first two live ships with the arena's
// own aspect and the camera's desktop zoom values, so it depends on neither the camera, the
// screen nor the frame rate. It frames before any shot of a step asks, so every shot of one
// step sees the same view.
#include "Engine/Core/Component.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Match/ArenaFraming.h"
#include "Match/ViewOrder.h"

namespace Tessaron::Engine {
class GameObject;
}

namespace Tessaron::Core {

class MatchManager;

class ShotView : public Engine::Behaviour {
public:
    static constexpr float EdgeMargin = 1.0f;

    // While false, TryGet always answers false. A tool's switch: the start-up reset keeps it.
    static bool Enabled;

    // The view that woke last; null once it is destroyed, and before any scene.
    static ShotView* Instance();
    // The live view, else a new one on the host (it becomes Instance when it wakes).
    static ShotView* GetOrCreate(Engine::GameObject& host);

    // The view's centre and half-size in world units, stepped for the current physics step
    // first. False, with both zero, when switched off, when there is no view or when the view
    // had no frame before this step; a view that had one keeps answering with it through a
    // step that finds no live ship.
    static bool TryGet(Engine::Vec2& centre, Engine::Vec2& half);

    // True when the offset from the view's centre is past the edge (plus margin) and the
    // velocity still points outward on that axis.
    static bool HasLeft(Engine::Vec2 offset, Engine::Vec2 velocity, Engine::Vec2 half, float margin);

    // A fixed frame in place of the framing (tests, tools), in force at once.
    void SetOverride(Engine::Vec2 centre, Engine::Vec2 half);
    // The next step frames the ships again.
    void ClearOverride() { hasOverride_ = false; }

    // Frames once per physics step, however many ask.
    void EnsureStepped();

    bool Valid() const { return hasOverride_ || valid_; }
    Engine::Vec2 Centre() const { return centre_; }
    Engine::Vec2 Half() const { return half_; }
    const ArenaFraming& Framing() const { return framing_; }

    int ExecutionOrder() const override { return ViewOrder::ShotView; }

protected:
    void Awake() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    void Follow(MatchManager* next);

    ArenaFraming framing_;
    Engine::Handle<MatchManager> match_;
    Engine::EventToken roundToken_ = 0;
    bool valid_ = false;
    bool hasOverride_ = false;
    Engine::Vec2 overrideCentre_{0.0f}, overrideHalf_{0.0f};
    float lastStep_ = -1.0f;
    Engine::Vec2 centre_{0.0f}, half_{0.0f};
};

}  // namespace Tessaron::Core
