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

    // x and y wrapped into [-h, h) (x = h comes back as -h), z unchanged. Inline: every shot
    // wraps every step, and nearly always from well inside the arena.
    static Engine::Vec3 WrapPosition(Engine::Vec3 pos, Engine::Vec2 halfExtents) {
        return {WrapAxis(pos.x, halfExtents.x), WrapAxis(pos.y, halfExtents.y), pos.z};
    }
    // t less the whole lengths in it, clamped to [0, length].
    static float Repeat(float t, float length);
    // The offset from `from` to `to` the short way round in x and y (each in [-h, h)), plain in z.
    static Engine::Vec3 ShortestDelta(Engine::Vec3 from, Engine::Vec3 to, Engine::Vec2 halfExtents);

    Engine::RigidBody* Body() const { return body_; }

private:
    static float WrapAxis(float p, float h) {
        const float t = p + h;
        const float length = 2.0f * h;
        // Well inside the first length t / length lies in [0, 1) and its floor is 0: t stands.
        return (t > 0.0f && t < length * 0.99f ? t : Repeat(t, length)) - h;
    }

public:

protected:
    void Awake() override;
    void FixedUpdate() override;

private:
    Engine::RigidBody* body_ = nullptr;
};

}  // namespace Tessaron::Dynamics
