#pragma once
// Keeps a freshly spawned ship on a clockwise circle round the planet, nose along its motion,
// until its pilot touches thrust or turn. The match arms it with the planet's centre, the
// start radius and the angular rate, or releases it. While holding it steers with a
// mass-free acceleration that cancels the planet's pull, supplies the circle's centripetal
// pull and damps radial drift and speed error, so the ship neither falls nor flies off while
// the pilots find their keys. Firing, specials and the shield do not release it.
#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"

namespace Tessaron::VoxelSystem {
class ShipVoxelBody;
}

namespace Tessaron::Dynamics {

class ShipController;

class StartOrbitHold : public Engine::Behaviour {
public:
    static constexpr float RadialSpring = 4.0f;   // 1/s² per unit of radial error
    static constexpr float RadialDamping = 4.0f;  // 1/s per unit of radial speed
    static constexpr float SpeedDamping = 3.0f;   // 1/s per unit of tangential speed error
    static constexpr float InputDeadzone = 0.05f;

    // Arms the hold; the ship is placed on its circle at the next physics step. A rate or
    // radius that is not positive leaves it released.
    void Begin(Engine::Vec2 planetCentre, float startRadius, float rate);
    void Release() { holding = false; }

    bool Holding() const { return holding; }
    // The held radius: the start radius plus half the hull's larger extent, once placed.
    float Radius() const { return radius; }
    float AngularRate() const { return omega; }  // rad/s

protected:
    void Awake() override;
    void FixedUpdate() override;

private:
    Engine::Handle<VoxelSystem::ShipVoxelBody> ship;
    Engine::Handle<ShipController> controller;
    Engine::Vec2 centre{0.0f};
    float baseRadius = 0.0f;
    float omega = 0.0f;
    float radius = 0.0f;
    bool placed = false;
    bool holding = false;
};

}  // namespace Tessaron::Dynamics
