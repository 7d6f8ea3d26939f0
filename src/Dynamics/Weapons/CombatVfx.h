#pragma once
// The combat's light: flashes (through the blast field's pooled quads) and sparks (one
// world-space particle system, "Sparks", with scripted emission) for shots fired and hitting,
// missiles, blasts, blocks and cubes popping, scoops, and a ship's death spread over a short
// series of delayed flashes; trail sparks behind every live shot. It changes nothing in play.
// One scene-wide instance; the planet flares make it on first use when the scene has none, and
// the drones burst through it when it exists.
//
// Its random draws (spray angles, speeds, white mix, pop sizes, aftershock places, trail
// sparks) come from a generator of its own, never the engine's global one: they happen per
// frame and per event, and on one machine only they would move the draws that the online host
// and client must make alike.
#include <array>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/EffectRandom.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Render/ParticleSystem.h"

namespace Tessaron::Engine {
class Material;
}
namespace Tessaron::VoxelSystem {
class ShipVoxelBody;
enum class VoxelType : uint8_t;
}  // namespace Tessaron::VoxelSystem

namespace Tessaron::Dynamics {

class BlastField;
class DebrisPool;
class ProjectilePool;
struct BlastSpec;

class CombatVfx : public Engine::Behaviour {
public:
    static constexpr const char* SparkShaderName = "Tessaron/Spark";
    static constexpr int DeathAftershocks = 5;
    static constexpr int PendingSlots = 32;

    static constexpr Engine::Color MissileFireColor{1.0f, 0.55f, 0.18f, 1.0f};
    static constexpr Engine::Color MissileCoreColor{1.0f, 0.95f, 0.85f, 1.0f};
    static constexpr Engine::Color MissileGlowColor{1.0f, 0.38f, 0.12f, 1.0f};
    static constexpr Engine::Color DeathCoreColor{1.0f, 0.97f, 0.9f, 1.0f};
    static constexpr Engine::Color DeathFireColor{1.0f, 0.52f, 0.16f, 1.0f};
    static constexpr Engine::Color DeathWaveColor{0.35f, 0.62f, 1.0f, 1.0f};
    static constexpr Engine::Color DeathEmberColor{1.0f, 0.33f, 0.1f, 1.0f};

    // A delayed flash.
    struct PendingFlash {
        float at = 0.0f;  // game time to show it
        Engine::Vec3 position{0.0f}, velocity{0.0f};
        Engine::Color color;
        float intensity = 0.0f, size = 0.0f, duration = 0.0f, ring = 0.0f, rays = 0.0f;
        int sparks = 0;
    };

    // Settings (scene values; these are the defaults).
    Engine::Handle<Engine::Material> sparkMaterial;
    int maxSparks = 3000;
    float sparkDepth = -0.5f;
    float trailSparksPerSecond = 24.0f;
    float trailSpread = 0.7f;
    float trailLifetime = 0.55f;
    float trailSize = 0.1f;
    std::vector<Engine::Color> trailColors{
        {0.35f, 0.45f, 1.0f, 1.0f}, {0.65f, 0.3f, 1.0f, 1.0f}, {1.0f, 0.25f, 0.75f, 1.0f}, {1.0f, 0.6f, 0.2f, 1.0f}};
    Engine::Color muzzleColor{1.0f, 0.55f, 0.15f, 1.0f};
    float muzzleIntensity = 8.0f;
    float muzzleSize = 2.4f;
    float muzzleDuration = 0.18f;
    int muzzleSparks = 8;
    Engine::Color impactColor{1.0f, 0.5f, 0.2f, 1.0f};
    float impactIntensity = 5.0f;
    float impactSize = 2.2f;
    float impactDuration = 0.22f;
    int impactSparks = 14;
    int impactWhiteSparks = 12;
    float impactWhiteSparkSize = 0.08f;
    float impactWhiteSparkSpeed = 10.0f;
    float popIntensity = 4.0f;
    float popSize = 1.7f;
    Engine::Vec2 popSizeRange{0.55f, 1.7f};
    Engine::Vec2 planetPopSizeRange{0.9f, 2.8f};
    float popDuration = 0.24f;
    int popSparks = 5;
    float popBrighten = 0.75f;
    float sparksPerFlashSize = 6.0f;
    Engine::Vec2 scoopPopSizeRange{0.5f, 0.75f};

    CombatVfx();
    ~CombatVfx() override;

    static CombatVfx* Instance();
    // The instance, or a new object "CombatVfx" carrying one.
    static CombatVfx* GetOrCreate();
    static void ResetStatics();

    // A spray of sparks with nothing carried.
    void Burst(Engine::Vec3 origin, Engine::Vec3 direction, float halfAngle, int count, float minSpeed,
               float maxSpeed, Engine::Color color, float lifetime, float size, float whiteMix);
    // The colour pushed toward the same hue at full brightness by `popBrighten`.
    Engine::Color Brighten(Engine::Color c) const;

    int SparksEmitted() const { return sparksEmitted; }
    int MuzzleBursts() const { return muzzleBursts; }
    int ImpactBursts() const { return impactBursts; }
    int ExplosionBursts() const { return explosionBursts; }
    int VoxelPops() const { return voxelPops; }
    int DebrisPops() const { return debrisPops; }
    int ScoopPops() const { return scoopPops; }
    int MissileBursts() const { return missileBursts; }
    int ShipDeathBursts() const { return shipDeathBursts; }
    int SparksPerImpact() const { return impactSparks + impactWhiteSparks; }
    int LiveSparks() const;
    float LastPopSize() const { return lastPopSize; }
    Engine::Color LastPopColor() const { return lastPopColor; }
    Engine::Vec3 LastMuzzleVelocity() const { return lastMuzzleVelocity; }
    // The material in use, made if needed.
    Engine::Material* SparkMaterial();
    Engine::ParticleSystem* Sparks() const { return sparks.Get(); }
    int PendingCount() const { return pendingCount; }
    const PendingFlash& PendingAt(int i) const { return pending[static_cast<size_t>(i)]; }
    // Reseeds the effect's own generator.
    void SetSeed(int32_t seed) { random.Reseed(seed); }

    // The handlers, public so that tests and the scene can drive them directly.
    void HandleFired(Engine::Vec3 position, Engine::Vec3 velocity);
    void HandleHit(Engine::Vec3 point, Engine::Vec3 direction);
    void HandleMissileHit(Engine::Vec3 point, Engine::Vec3 direction);
    void HandleDetonated(Engine::Vec3 position, const BlastSpec& spec);
    void HandleVoxelPopped(Engine::Vec3 position, VoxelSystem::VoxelType type, Engine::Color color);
    void HandleScooped(VoxelSystem::ShipVoxelBody* ship, VoxelSystem::VoxelType type, Engine::Vec3 position);
    void HandleDebrisPopped(Engine::Vec3 position, Engine::Color color);
    void HandleShipDestroyed(VoxelSystem::ShipVoxelBody* ship, Engine::Vec3 centre, Engine::Vec3 velocity, float radius);

protected:
    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Emit(Engine::Vec3 position, Engine::Vec3 velocity, Engine::Color color, float lifetime, float size);
    void Spray(Engine::Vec3 origin, Engine::Vec3 direction, float halfAngle, int count, float minSpeed, float maxSpeed,
               Engine::Color color, float lifetime, float size, float whiteMix, Engine::Vec3 carried);
    void Pop(Engine::Vec3 position, Engine::Color color, Engine::Vec2 sizeRange);
    void Queue(float at, Engine::Vec3 position, Engine::Vec3 velocity, Engine::Color color, float intensity,
               float size, float duration, float ring, float rays, int sparkCount);

    Engine::Handle<Engine::ParticleSystem> sparks;
    Engine::ParticleEmitParams emitParams;
    Engine::Handle<ProjectilePool> pool;
    Engine::Handle<BlastField> blasts;
    Engine::Handle<DebrisPool> debris;
    Engine::Handle<Engine::Material> runtimeMaterial;
    Engine::EffectRandom random{0x5CA7};
    float trailDebt = 0.0f;
    int sparksEmitted = 0, muzzleBursts = 0, impactBursts = 0, explosionBursts = 0, voxelPops = 0, debrisPops = 0,
        scoopPops = 0, missileBursts = 0, shipDeathBursts = 0;
    float lastPopSize = 0.0f;
    Engine::Color lastPopColor;
    Engine::Vec3 lastMuzzleVelocity{0.0f};
    std::array<PendingFlash, PendingSlots> pending{};
    int pendingCount = 0;
    std::vector<Engine::EventToken> staticTokens;
    Engine::EventToken firedToken = 0, hitToken = 0, missileToken = 0, detonatedToken = 0, debrisToken = 0;
};

}  // namespace Tessaron::Dynamics
