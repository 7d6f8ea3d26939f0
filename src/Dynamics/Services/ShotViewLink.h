#pragma once
// The part of the arena the camera shows, as wrapping shots see it: a plain wrapping shot that
// has left the view ends, so it never flies round the arena and back into a ship from behind.
// The match's shot view provides it and registers at start-up; with none registered there is
// no view and shots simply wrap.
#include "Engine/Core/Math.h"
#include "Engine/Core/Service.h"

namespace Tessaron::Engine {
class GameObject;
}

namespace Tessaron::Dynamics {

class ShotViewLink {
public:
    virtual ~ShotViewLink() = default;

    // The shot pool woke on this object: make sure a view exists for it.
    virtual void Attach(Engine::GameObject& poolHost) = 0;
    // The view's centre and half-size in world units when there is one; false otherwise.
    virtual bool TryGet(Engine::Vec2& centre, Engine::Vec2& half) const = 0;
    // How far the view's centre moved from `from` to `to`, the short way across the seam of
    // an arena of these half-extents.
    virtual Engine::Vec2 Shift(Engine::Vec2 from, Engine::Vec2 to, Engine::Vec2 arenaHalf) const = 0;
    // True when a shot at this offset from the view's centre, flying this way, has left it.
    virtual bool HasLeft(Engine::Vec2 offset, Engine::Vec2 velocity, Engine::Vec2 half) const = 0;

    static ShotViewLink* Current() { return Engine::Service<ShotViewLink>::Get(); }

    // Zeros and false with no view registered.
    static bool TryGetView(Engine::Vec2& centre, Engine::Vec2& half) {
        centre = Engine::Vec2(0.0f);
        half = Engine::Vec2(0.0f);
        const ShotViewLink* link = Current();
        return link && link->TryGet(centre, half);
    }
};

}  // namespace Tessaron::Dynamics
