#pragma once
// Each ship's scoop. Every fixed step it looks at the wreckage cubes around the ship, takes
// the ones that touch the hull and that the ship can use (Energy cubes refill energy, every
// other kind is bolted onto the hull, Crew coming aboard as SlaveCrew), and pulls others in
// by need: the clearly weakest ship draws loose energy and drifting blocks from far away, a
// ship low on energy draws energy harder, a ship that lost guns draws weapon cubes, and a
// ship always recalls its own lost Energy blocks.
//
// Only the host or an offline game decides takes. The online client pulls cubes the same way
// but takes one only when the host reports it (Replay), so both machines stay in step.
//
// Settings are fields the ship template may set; the defaults are the game's tuning.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "VoxelSystem/VoxelTypes.h"

namespace Tessaron::Engine {
class RigidBody;
}

namespace Tessaron::VoxelSystem {
class ShipVoxelBody;
}

namespace Tessaron::Dynamics {

class DebrisPiece;
class ShipPower;

class DebrisScoop : public Engine::Behaviour {
public:
    // Applied to every pull range and acceleration.
    static constexpr float AttractionBoost = 1.1f;
    // How far ahead of the next ship the weakest must be behind to count as the weakest.
    static constexpr float WeakerMargin = 0.04f;
    // Colliders one overlap query considers; any beyond wait for a later step.
    static constexpr int ResultBufferSize = 48;
    // The block kinds the weakest ship draws from afar, in the order it draws them.
    static constexpr std::array<VoxelSystem::VoxelType, 5> DriftKinds{
        VoxelSystem::VoxelType::Weapon, VoxelSystem::VoxelType::Thruster, VoxelSystem::VoxelType::Crew,
        VoxelSystem::VoxelType::SlaveCrew, VoxelSystem::VoxelType::Core,
    };

    // Settings.
    float armDelay = 0.6f;        // least age of any cube before it is taken or pulled
    float ownDebrisDelay = 3.0f;  // least age of a cube this ship's own body shed
    int reachCells = 1;
    int crippledReachCells = 2;  // when crippled or for loose energy
    std::string debrisLayerName = "Debris";
    float pullRange = 9.0f;
    float pullAcceleration = 18.0f;
    float pullDrag = 2.5f;
    int lowEnergyThreshold = 1;  // effective Energy blocks; negative: never low
    float lowEnergyPullRange = 18.0f;
    float lowEnergyPullAcceleration = 34.0f;
    float weakestEnergyPullRange = 50.0f;
    float weakestEnergyPullAcceleration = 55.0f;
    float ownEnergyDelay = 1.5f;
    float ownEnergyPullRange = 18.0f;
    float ownEnergyPullAcceleration = 34.0f;
    float weaponPullRange = 22.0f;
    float weaponPullAcceleration = 40.0f;
    float weakestDriftRange = 90.0f;
    float weakestDriftAcceleration = 8.0f;

    // Raised when this ship takes a cube (its own scoop or a replayed take): cube type, world
    // position.
    Engine::Event<VoxelSystem::VoxelType, Engine::Vec3> OnScooped;
    // Raised after the ship's OnScooped for every take: ship, cube type, world position.
    static Engine::Event<VoxelSystem::ShipVoxelBody*, VoxelSystem::VoxelType, Engine::Vec3> OnAnyScooped;

    // The enabled scoops in the order they were enabled.
    static const std::vector<DebrisScoop*>& Active();
    // The clearly weakest ship's scoop, worked out at most once per fixed step; null when
    // fewer than two ships fly or none trails the next by WeakerMargin.
    static DebrisScoop* WeakestShip();
    // The weakest ship when it may draw loose energy (both of its weakest-energy settings
    // positive and a Core aboard); else null.
    static DebrisScoop* EnergyTaker();

    // The online client's copy of a take the host decided: the cube (if still here) leaves
    // the pool and the ship gets the block or the energy, without any check of its own.
    void Replay(VoxelSystem::VoxelType type, Engine::Vec3 position);
    // The same take with the host's outcome: a block the host put on the hull goes into the
    // same cell (`placed`, in the grid as it was before the take), and none goes on when the
    // host put none, whichever cubes lie about this machine's copy of the ship.
    void Replay(VoxelSystem::VoxelType type, Engine::Vec3 position, std::optional<Engine::Vec3i> placed);

    // Whether this ship pulls a cube of this type becoming this graft type.
    bool PullsCube(VoxelSystem::VoxelType type, VoxelSystem::VoxelType graft) const;
    bool IsLowOnEnergy() const;
    bool IsWeakest() const { return WeakestShip() == this; }
    bool TakesLooseEnergy() const { return EnergyTaker() == this; }
    // Each clamped to 0 or more.
    void SetPull(float range, float acceleration);

    // 0 when range <= 0 or distance >= range; else (1 - clamp01(distance / range)) x acceleration.
    static float PullAt(float distance, float range, float acceleration);
    // Crew, Energy, Weapon, Thruster, Core and SlaveCrew; never Empty, Shell or anything else.
    static bool IsScoopable(VoxelSystem::VoxelType type);
    // The block a taken cube becomes; Empty for Energy (taken as energy) and the unusable kinds.
    static VoxelSystem::VoxelType GraftTypeFor(VoxelSystem::VoxelType type);

    // Settings, read-only.
    float ArmDelay() const { return armDelay; }
    float OwnDebrisDelay() const { return ownDebrisDelay; }
    float PullRange() const { return pullRange; }
    float PullAcceleration() const { return pullAcceleration; }
    float LowEnergyPullRange() const { return lowEnergyPullRange; }
    float LowEnergyPullAcceleration() const { return lowEnergyPullAcceleration; }
    float WeakestEnergyPullRange() const { return weakestEnergyPullRange; }
    float WeakestEnergyPullAcceleration() const { return weakestEnergyPullAcceleration; }
    float OwnEnergyDelay() const { return ownEnergyDelay; }
    float OwnEnergyPullRange() const { return ownEnergyPullRange; }
    float OwnEnergyPullAcceleration() const { return ownEnergyPullAcceleration; }
    float WeaponPullRange() const { return weaponPullRange; }
    float WeaponPullAcceleration() const { return weaponPullAcceleration; }
    float WeakestDriftRange() const { return weakestDriftRange; }
    float WeakestDriftAcceleration() const { return weakestDriftAcceleration; }

    // Counters.
    int EnergyScooped() const { return energyScooped_; }
    int VoxelsGrafted() const { return voxelsGrafted_; }
    int SlaveCrewTaken() const { return slaveCrewTaken_; }
    int EnergyReclaimed() const { return energyReclaimed_; }
    int PullingCount() const { return pullingCount_; }
    bool HasLostGuns() const { return hasLostGuns_; }
    float BoundingRadius() const { return boundingRadius_; }

    VoxelSystem::ShipVoxelBody* Ship() const { return ship_.Get(); }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;

private:
    void RecomputeShape();
    int MaxReach() const { return reachCells > crippledReachCells ? reachCells : crippledReachCells; }
    bool HasCore() const;
    Engine::Vec3 Centre() const;
    bool PassesAgeGates(const DebrisPiece& piece, float now, bool ownEnergy) const;
    bool TouchesHull(Engine::Vec3 position, bool extended) const;
    bool CanUse(VoxelSystem::VoxelType type, VoxelSystem::VoxelType graft, Engine::Vec3 position) const;
    void TakeEnergy(bool ownEnergy, Engine::Vec3i socket, bool hasSocket, Engine::Vec3 position);
    bool GraftBlock(VoxelSystem::VoxelType graft, Engine::Vec3 position);
    void RaiseScooped(VoxelSystem::VoxelType type, Engine::Vec3 position);
    void Pull(Engine::RigidBody& cube, VoxelSystem::VoxelType type, VoxelSystem::VoxelType graft, Engine::Vec3 centre);
    void PullFromAfar(VoxelSystem::VoxelType kind, float range, float acceleration, bool nearestOnly, bool ownOnly,
                      Engine::Vec3 centre, float now);
    void ApplyPull(Engine::RigidBody& cube, Engine::Vec2 offset, float range, float acceleration);
    // Whether another enabled scoop that would pull such a cube is strictly nearer to it.
    bool OtherPullerNearer(VoxelSystem::VoxelType type, VoxelSystem::VoxelType graft, Engine::Vec3 cubePosition,
                           float myDistance, bool wrapped) const;

    Engine::Handle<VoxelSystem::ShipVoxelBody> ship_;
    Engine::Handle<ShipPower> power_;
    uint32_t debrisMask_ = 0xFFFFFFFFu;
    float boundingRadius_ = 0.0f;
    Engine::EventToken rebuiltToken_ = 0;

    int energyScooped_ = 0;
    int voxelsGrafted_ = 0;
    int slaveCrewTaken_ = 0;
    int energyReclaimed_ = 0;
    int pullingCount_ = 0;
    bool hasLostGuns_ = false;
};

}  // namespace Tessaron::Dynamics
