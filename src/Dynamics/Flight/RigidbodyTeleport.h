#pragma once
// The instant move of a rigid body that every wrap, blink, start placement, grid growth and
// network correction goes through. An interpolated body is held to no interpolation until the
// next physics step so that the jump is not drawn as a streak across the arena.
#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/Physics/Physics.h"

namespace Tessaron::Dynamics {

class RigidbodyTeleport {
public:
    RigidbodyTeleport() = delete;
    // Velocities are not touched. A null body is ignored.
    static void Teleport(Engine::RigidBody* body, Engine::Vec3 position);
    static void Teleport(Engine::RigidBody* body, Engine::Vec3 position, Engine::Quat rotation);
};

// Added on demand to a teleported body's object; stays there for later teleports.
class InterpolationResume : public Engine::Behaviour {
public:
    void Hold(Engine::RigidBody* body);
    bool Pending() const { return pending_; }

protected:
    void FixedUpdate() override;

private:
    Engine::Handle<Engine::RigidBody> body_;
    Engine::Interpolation mode_ = Engine::Interpolation::None;
    float heldAt_ = 0.0f;
    bool pending_ = false;
};

}  // namespace Tessaron::Dynamics
