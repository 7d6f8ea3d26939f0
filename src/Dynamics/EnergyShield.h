#pragma once
// The disc shield around a ship, as far as blasts need it: whether it is up, how long it
// stays up, and how much damage it can still soak before it collapses. A surge soaks
// everything; a pulse soaks up to its capacity and lets the overflow through.
//
// The list of raised shields, the radius and the shot intersection test serve the shot hit
// tests. Not here yet: the drawn shell and its ripple, surge counting from scooped Energy
// cubes and its static events.
#include <limits>
#include <vector>

#include "Engine/Component.h"
#include "Engine/Event.h"
#include "Engine/Math.h"
#include "Engine/Object.h"

namespace Tessaron::VoxelSystem {
class ShipVoxelBody;
}

namespace Tessaron::Dynamics {

class EnergyShield : public Engine::Behaviour {
public:
    static constexpr float Duration = 5.0f;  // seconds of a surge

    // Scene setting: radius beyond the grid's half diagonal.
    float margin = 0.6f;

    // The shields that are up, in the order they came up.
    static const std::vector<EnergyShield*>& Active();
    static void ResetStatics();

    // Energy surge: up for Duration with unlimited capacity; nothing on a destroyed ship.
    void Activate();
    // Up for `duration` seconds soaking at most `capacity` (negative counts as 0). Refused
    // (false) for a duration of 0 or less, on a destroyed ship, or while a surge is up; a
    // pulse that is up is refreshed.
    bool ActivatePulse(float duration, float capacity);
    void Deactivate();

    // A hit of `damage` at a world point on a raised shield: returns what passes through.
    // A surge passes nothing; a pulse passes nothing while the hit fits in what it has left
    // (an exact fit included), otherwise it collapses and passes the overflow.
    float Absorb(Engine::Vec3 point, float damage);

    // Whether a shot of `shotRadius` moving `distance` along the planar unit `direction` from
    // `origin` meets the raised shield, and how far along (0 from inside it).
    bool Intersects(Engine::Vec2 origin, Engine::Vec2 direction, float distance, float shotRadius,
                    float& hitDistance) const;

    bool IsActive() const { return active_; }
    float Radius() const { return radius_; }
    bool IsSurge() const { return surge_; }
    float Remaining() const { return remaining_; }
    float CapacityLeft() const { return active_ ? capacityLeft_ : 0.0f; }
    int Absorbed() const { return absorbed_; }
    int Activations() const { return activations_; }
    int Collapses() const { return collapses_; }
    VoxelSystem::ShipVoxelBody* Ship() const { return ship_.Get(); }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void FixedUpdate() override;

private:
    void Raise(float duration, float capacity, bool surge);
    bool ShipDestroyed() const;
    void RecomputeRadius();

    Engine::Handle<VoxelSystem::ShipVoxelBody> ship_;
    bool active_ = false;
    bool surge_ = false;
    float remaining_ = 0.0f;
    float total_ = Duration;
    float capacityLeft_ = std::numeric_limits<float>::infinity();
    int absorbed_ = 0;
    int activations_ = 0;
    int collapses_ = 0;
    float radius_ = 1.0f;
    Engine::EventToken rebuiltToken_ = 0;
};

}  // namespace Tessaron::Dynamics
