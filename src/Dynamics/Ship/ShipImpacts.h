#pragma once
// Ship collisions, seen from one ship. Hull-to-hull contacts between ships turn into damage
// and shield effects: in a ram each ship damages its own blocks nearest to the contact; a
// ship that runs into a raised enemy shield is parried (pushed away and damaged) while the
// shielded ship takes nothing; and when an enemy shield newly comes up, every block of this
// ship lying on that shield's rim is cut away at once. Each hit also raises the shot pool's
// hit notice, so that a ram looks and sounds like an impact.
//
// Both ships of a collision carry this component and each handles the contact for itself.
// Damage goes through the ship's change batch, so severing and the rebuild happen once per
// contact or cut; it is decided only where the ship body decides damage (offline, the host,
// a client replaying the host's changes).
#include <map>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"

namespace Tessaron::Engine {
struct Collision;
}
namespace Tessaron::VoxelSystem {
class ShipVoxelBody;
}

namespace Tessaron::Dynamics {

class EnergyShield;

class ShipImpacts : public Engine::Behaviour {
public:
    static constexpr float MinImpactSpeed = 3.0f;     // least relative speed of a ram
    static constexpr float TwoBlockSpeed = 9.0f;      // relative speed from which two blocks are hit
    static constexpr float ParryPush = 8.0f;          // velocity change of a parried ship
    static constexpr float RimHalfThickness = 0.35f;  // half width of a shield's cutting rim

    // World position of the middle cut block; raised by the cut ship before its blocks go.
    static Engine::Event<Engine::Vec3> OnAnySliced;
    static void ResetStatics();

    // Destroys this ship's blocks whose centres lie within RimHalfThickness of the shield's
    // rim, Core included, in one change batch; returns how many were cut.
    int Slice(EnergyShield* shield);

    int Rams() const { return rams_; }
    int Parried() const { return parried_; }
    int CellsSliced() const { return cellsSliced_; }
    VoxelSystem::ShipVoxelBody* Ship() const { return ship_.Get(); }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnCollisionEnter(const Engine::Collision& collision) override;

private:
    static constexpr float RepeatSeconds = 0.25f;  // per-opponent repeat guard
    static constexpr int MaxSparks = 12;           // about how many sparks a cut shows

    EnergyShield* OwnShield();
    // A shield that newly came up anywhere.
    void OnShieldRaised(EnergyShield* shield);
    // Damages the `count` non-Core blocks nearest to the point, one batch.
    void HitNearest(Engine::Vec3 point, int count, float damage);

    Engine::Handle<VoxelSystem::ShipVoxelBody> ship_;
    Engine::Handle<EnergyShield> shield_;
    // The other ship (by instance id) and the fixed-step time of its last contact.
    std::map<uint64_t, float> lastHitBy_;
    std::vector<Engine::Vec3i> cells_;  // chosen or cut cells, reused
    int rams_ = 0;
    int parried_ = 0;
    int cellsSliced_ = 0;
    Engine::EventToken raisedToken_ = 0;
};

}  // namespace Tessaron::Dynamics
