#pragma once
// The one pool of loose wreckage cubes: the remains of destroyed blocks, of pieces too small
// to fly as chunks, of ships that break apart and chunks that shatter, and the saucer's drop.
// It prewarms its cubes when it wakes, hands them out with Spawn and takes them back when
// they are scooped, expire, pop or are evicted; it makes the kinds a ship can scoop glow and
// breathe, lets any cube but an Energy cube be lit so that it pops a moment later, and
// bounces Energy cubes off the planet and its air so that no energy is lost there.
//
// Settings are fields, read when the pool wakes (prewarm, mass, layers) or where they are
// used (the rest); a scene that changes the first kind adds the pool to an inactive object,
// sets them and then activates it.
//
// Draws on the global generator (Engine::Random), in this order at every spawn: the glow
// phase (glowing cubes only), the fallback direction (only when the outward vector is too
// short), the jitter, then the speed factor. Both machines of an online duel seed that
// generator alike, so the order is part of the behaviour.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Dynamics/Wreckage/DebrisPiece.h"
#include "Engine/Core/Component.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/Render/MaterialProperties.h"
#include "VoxelSystem/VoxelTypes.h"

namespace Tessaron::Engine {
class Material;
class Mesh;
class RigidBody;
}  // namespace Tessaron::Engine

namespace Tessaron::Dynamics {

class GravityWell;
class PlanetAtmosphere;

class DebrisPool : public Engine::Behaviour {
public:
    static constexpr float EnergyBounceRestitution = 1.0f;
    static constexpr float EnergyBounceMinSpeed = 2.0f;

    // Settings.
    Engine::Handle<Engine::Material> fallbackMaterial;  // used when Spawn is given none
    int prewarm = 64;
    int maxActive = 400;         // active count at which Spawn first evicts
    float lifetime = 0.0f;       // seconds an expendable cube lives; 0 or less: forever
    float scatterSpeed = 1.0f;   // base speed of the throw at spawn
    float debrisMass = 0.1f;
    std::string debrisLayerName = "Debris";
    std::string shipLayerName = "Ship";
    float pulseSpeed = 3.4f;     // radians per second
    float glowLow = 0.7f;
    float glowHigh = 2.6f;
    float breatheAmount = 0.065f;
    float crewPulseSpeed = 5.2f;
    float crewGlowLow = 1.6f;
    float crewGlowHigh = 5.5f;
    float corePulseBoost = 1.6f;

    // World position and colour of every cube that pops, raised after it was released.
    Engine::Event<Engine::Vec3, Engine::Color> OnDebrisPopped;

    DebrisPool();
    ~DebrisPool() override;

    // The scene's pool: set when it wakes, cleared when it is destroyed and before each scene.
    static DebrisPool* Instance();

    // Hands out a cube (never null), evicting the oldest expendable cube first when the pool
    // is at its cap; with only kept kinds active it grows past the cap instead.
    DebrisPiece* Spawn(Engine::Vec3 position, Engine::Quat rotation, float size, Engine::Material* material,
                       Engine::Vec3 linearVelocity, Engine::Vec3 angularVelocity, Engine::Vec3 outward,
                       float scatterScale, VoxelSystem::VoxelType type, Engine::RigidBody* source);

    // Records the ship and cell an Energy cube came from; nothing for a null cube.
    static void TagOrigin(DebrisPiece* piece, VoxelSystem::ShipVoxelBody* ship, Engine::Vec3i socket);

    // Lights a live cube that is not an Energy cube and not lit yet, to pop after the delay
    // (at least 0.01 s).
    bool TryIgnite(Engine::RigidBody* body, float delay);
    // The cube of a body, live or not.
    bool TryGetPiece(const Engine::RigidBody* body, DebrisPiece*& piece) const;
    // The nearest live cube of the type within the radius (inclusive); on equal distances
    // the later one in the active list.
    bool TryFindNear(VoxelSystem::VoxelType type, Engine::Vec3 position, float radius, DebrisPiece*& piece) const;
    // Takes a live active cube back; false for anything else.
    bool Collect(DebrisPiece* piece);
    // Takes every active cube back, the newest first.
    void ReleaseAll();
    // Mirrors a live Energy cube off the planet (at least EnergyBounceMinSpeed outward);
    // false for any other body, which the caller then handles its own way.
    bool BounceOffPlanet(Engine::RigidBody* body, Engine::Vec3 planetCenter);

    // (sin(time x speed + phase) x 0.5 + 0.5) squared: the crew cubes' sharper heartbeat.
    static float CrewPulse(float time, float speed, float phase);
    // Energy, Weapon and Thruster cubes never expire and are never evicted.
    static bool IsKept(VoxelSystem::VoxelType type);
    // Energy cubes cannot be lit.
    static bool IsIndestructible(VoxelSystem::VoxelType type);

    int ActiveCount() const { return static_cast<int>(active_.size()); }
    int FreeCount() const { return static_cast<int>(free_.size()); }
    int PoppedCount() const { return poppedCount_; }
    int ScoopableCount() const { return scoopableCount_; }
    int EnergyCount() const { return energyCount_; }
    int EnergyBounces() const { return energyBounces_; }
    float Lifetime() const { return lifetime; }
    int MaxActive() const { return maxActive; }
    float CrewGlowLow() const { return crewGlowLow; }
    float CrewGlowHigh() const { return crewGlowHigh; }
    // Handed-out cubes in spawn order.
    const std::vector<DebrisPiece*>& Active() const { return active_; }

protected:
    void Awake() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    DebrisPiece* MakePiece();
    void ReleaseAt(size_t index);
    void ApplyGlow(DebrisPiece& piece, float size, VoxelSystem::VoxelType type);
    Engine::Material* GlowMaterialFor(Engine::Material* source, VoxelSystem::VoxelType type);
    void BounceEnergy();
    void Reflect(DebrisPiece& piece, Engine::Vec3 normal);
    void AnimateGlow();

    std::vector<std::unique_ptr<DebrisPiece>> pieces_;  // every cube made, for their lifetime
    std::vector<DebrisPiece*> free_;                    // a stack: the last pushed goes first
    std::vector<DebrisPiece*> active_;                  // spawn order; removal keeps the order
    // Looked up only, never walked, so its order cannot leak into play.
    std::unordered_map<const Engine::RigidBody*, DebrisPiece*> byBody_;
    // Keyed by the source material's instance id (never reused) and the cube's kind.
    std::map<std::pair<uint64_t, VoxelSystem::VoxelType>, Engine::Handle<Engine::Material>> glowMaterials_;
    Engine::MaterialPropertyBlock glowBlock_;
    int debrisLayer_ = -1;
    int litCount_ = 0;
    int poppedCount_ = 0;
    int scoopableCount_ = 0;
    int energyCount_ = 0;
    int energyBounces_ = 0;
    Engine::Handle<GravityWell> well_;
    Engine::Handle<PlanetAtmosphere> atmosphere_;
    // The plain cube every piece is drawn with, and the material it starts with.
    Engine::Handle<Engine::Mesh> cubeMesh_;
    Engine::Handle<Engine::Material> cubeMaterial_;
};

}  // namespace Tessaron::Dynamics
