#pragma once
// The planet's pull on ships, chunks, shots and wreckage: planar, toward the centre, growing
// as 1/r² down to the surface radius and flat inside it. Bodies join and leave a process-wide
// set themselves; every enabled well pulls every registered body each fixed step.
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"

namespace Tessaron::Engine {
class RigidBody;
}

namespace Tessaron::Dynamics {

class GravityWell : public Engine::Behaviour {
public:
    float gravitationalConstant = 10.0f;
    float mass = 90.0f;
    float surfaceRadius = 2.0f;
    Engine::Vec3 centerOffset{0.0f};

    // The well enabled last; null once it is disabled.
    static GravityWell* Instance();
    // Null is ignored; registering a member again keeps one entry.
    static void Register(Engine::RigidBody* body);
    static void Unregister(Engine::RigidBody* body);
    static bool IsRegistered(const Engine::RigidBody* body);
    // Shots are plain data, not bodies: the shot pool takes the pull for them, from each well's
    // step, through this one hook (null: none).
    using ShotPull = void (*)(const GravityWell& well);
    static void SetShotPull(ShotPull pull);

    Engine::Vec3 Center() const;
    float GravitationalParameter() const { return gravitationalConstant * mass; }
    float SurfaceRadius() const { return surfaceRadius; }
    // Keeps G and meets the requested pull exactly.
    void Configure(float newSurfaceRadius, float gravitationalParameter);
    Engine::Vec3 AccelerationAt(Engine::Vec3 worldPos) const;
    float OrbitSpeedAt(float radius) const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;
};

}  // namespace Tessaron::Dynamics
