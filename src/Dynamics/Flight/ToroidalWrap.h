#pragma once
// The arena wraps like a torus: whatever leaves at one edge comes back at the opposite one.
// The static half-extents and wrap arithmetic serve everyone who measures across the arena;
// the component wraps the rigid body on its object every fixed step.
#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"

namespace Tessaron::Engine {
class RigidBody;
}

namespace Tessaron::Dynamics {

class ToroidalWrap : public Engine::Behaviour {
public:
    static constexpr Engine::Vec2 DefaultHalfExtents{90.0f, 54.0f};

    static Engine::Vec2 ArenaHalfExtents();
    // Each half-extent is raised to at least 0.01.
    static void SetArena(Engine::Vec2 halfExtents);

    // x and y wrapped into [-h, h) (x = h comes back as -h), z unchanged.
    static Engine::Vec3 WrapPosition(Engine::Vec3 pos, Engine::Vec2 halfExtents);
    // The offset from `from` to `to` the short way round in x and y (each in [-h, h)), plain in z.
    static Engine::Vec3 ShortestDelta(Engine::Vec3 from, Engine::Vec3 to, Engine::Vec2 halfExtents);

    Engine::RigidBody* Body() const { return body_; }

protected:
    void Awake() override;
    void FixedUpdate() override;

private:
    Engine::RigidBody* body_ = nullptr;
};

}  // namespace Tessaron::Dynamics
