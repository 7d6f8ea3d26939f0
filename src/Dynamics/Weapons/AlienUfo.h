#pragma once
// The rogue saucer, the arena's third party. Some seconds into each round it arrives at the
// arena edge away from the ship it means to hunt (at once when a ship loses its last working
// thruster), picks whichever ship is worth most by the prices of its blocks, circles it at a
// set range flipping its sense now and then, and fires short laser shots when it can lead
// the target. Shots wear its health away; touching a hull destroys it. Its death is a
// harmless flash blast that drops one glowing cube to scoop, and it returns some seconds
// later.
//
// It has no body and no collider: it moves itself in the arena plane every fixed step,
// wraps at the edges and slides round the planet; shots find it through `Active` and its own
// circle test. Draws on the global generator (arrival delays, entry point, circling phase,
// the cube it drops), which both machines of an online duel seed alike.
#include <array>
#include <span>
#include <vector>

#include "Dynamics/Services/MatchView.h"
#include "Engine/Core/Component.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "VoxelSystem/VoxelTypes.h"

namespace Tessaron::Engine {
class Material;
class Mesh;
class MeshRenderer;
}  // namespace Tessaron::Engine

namespace Tessaron::VoxelSystem {
class ShipVoxelBody;
}

namespace Tessaron::Dynamics {

class AlienUfo : public Engine::Behaviour {
public:
    static constexpr float Depth = -0.3f;  // drawn just in front of the ships' plane
    static constexpr int TrackedShips = 8;  // ship slots whose engines it watches
    static constexpr const char* MeshName = "AlienUfoMesh";
    static constexpr const char* MaterialName = "AlienUfo_Runtime";

    // Settings; the match adds the component in code, so these defaults are the ones in play.
    float graceMin = 10.0f;  // first arrival of a round, drawn between these
    float graceMax = 15.0f;
    float respawnMin = 15.0f;  // next arrival after a death
    float respawnMax = 20.0f;
    float maxHealth = 6.0f;
    float hitRadius = 0.7f;  // for shots, rams and the look
    float speed = 11.0f;
    float orbitRange = 9.0f;
    float flipInterval = 1.3f;  // s between flips of the circling sense
    float planetClearance = 2.5f;
    float idleOrbitRadius = 11.0f;
    float retargetInterval = 0.4f;
    float switchMargin = 0.1f;  // another ship must be worth this much more to take over
    float laserRange = 12.0f;
    float laserCooldown = 0.45f;
    float laserDamage = 0.4f;
    float laserSpeed = 24.0f;
    float laserLifetime = 0.5f;  // also the longest intercept it accepts
    float appearDuration = 0.4f;  // grow-in time; no ramming before it ends
    float cubeSize = 0.5f;
    bool ramKills = true;
    std::vector<VoxelSystem::VoxelType> drops{VoxelSystem::VoxelType::Energy, VoxelSystem::VoxelType::Weapon,
                                              VoxelSystem::VoxelType::Thruster};

    // Raised after the state they report changed.
    Engine::Event<Engine::Vec3> OnAppeared;
    Engine::Event<Engine::Vec3> OnDestroyed;
    Engine::Event<VoxelSystem::ShipVoxelBody*> OnTargetChanged;  // null: no target
    Engine::Event<VoxelSystem::ShipVoxelBody*> OnRammed;

    // The saucers in play, in the order they arrived.
    static const std::vector<AlienUfo*>& Active();
    static void ResetStatics();
    static int BaseColorId();  // "_BaseColor"

    // Arms the saucer for a round: hidden, full health, no target, the first arrival drawn.
    void BeginRound();
    // Disarms it and takes it out of play silently: no blast, no cube, no event.
    void EndRound();
    // Arrives at the entry point; refused unless armed and not already in play.
    bool Appear();
    void Teleport(Engine::Vec2 to);
    // Ignored unless in play; at no health left the saucer dies with a shove.
    void TakeHit(float damage, Engine::Vec3 point);
    // Whether a shot of `shotRadius` moving `distance` along the unit `direction` from `origin`
    // meets the saucer, and how far along; false (distance 0) unless in play.
    bool Intersects(Engine::Vec2 origin, Engine::Vec2 direction, float distance, float shotRadius,
                    float& hitDistance) const;

    // The live ship list of the match; the saucer keeps the pointer and reads the list every
    // step. With none set it reads the match's own list.
    void SetShips(const ShipList* ships) { shipList = ships; }
    void SetCubeMaterial(Engine::Material* material);
    // Ignored when empty.
    void SetDrops(std::span<const VoxelSystem::VoxelType> types);
    // Each low end at least 0, each high end at least its low end.
    void SetTimings(float graceLow, float graceHigh, float respawnLow, float respawnHigh);

    bool IsRunning() const { return running; }
    bool IsAlive() const { return alive; }
    Engine::Vec2 Position() const { return position; }
    Engine::Vec2 Velocity() const { return velocity; }
    float Speed() const { return speed; }
    float HitRadius() const { return hitRadius; }
    float Health() const { return health; }
    float MaxHealth() const { return maxHealth; }
    float LaserDamage() const { return laserDamage; }
    float LaserRange() const { return laserRange; }
    float OrbitRange() const { return orbitRange; }
    float GraceMin() const { return graceMin; }
    float GraceMax() const { return graceMax; }
    float RespawnMin() const { return respawnMin; }
    float RespawnMax() const { return respawnMax; }
    float AppearDuration() const { return appearDuration; }
    // 0 while in play or disarmed.
    float TimeUntilAppearance() const;
    int TargetIndex() const { return targetIndex; }
    // The ship at TargetIndex; null when there is none.
    VoxelSystem::ShipVoxelBody* Target() const;
    int Appearances() const { return appearances; }
    int EngineLossArrivals() const { return engineLossArrivals; }
    int Kills() const { return kills; }  // deaths of the saucer
    int LasersFired() const { return lasersFired; }
    int Rams() const { return rams; }
    VoxelSystem::VoxelType LastDrop() const { return lastDrop; }
    Engine::MeshRenderer* Renderer() const { return renderer.Get(); }
    Engine::Mesh* SaucerMesh() const { return mesh.Get(); }
    // The desired velocity of this step's steering, before it is applied (for tests and tools).
    Engine::Vec2 DesiredVelocity() const;
    // +1 while circling counter-clockwise round the target, -1 clockwise.
    float CirclingSign() const;

protected:
    void Awake() override;
    void FixedUpdate() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    const ShipList& Ships() const;
    static bool InPlay(const VoxelSystem::ShipVoxelBody* ship);
    void Retarget();
    Engine::Vec2 EntryPoint();
    bool CheckRams();
    bool TryFireLaser();
    void Die(bool shove);
    void DropCube();
    void Place();
    void Show();
    void Hide();
    void BuildVisual();

    const ShipList* shipList = nullptr;
    Engine::Vec2 position{0.0f};
    Engine::Vec2 velocity{0.0f};
    float health = 0.0f;
    float timer = 0.0f;
    float retargetTimer = 0.0f;
    float laserTimer = 0.0f;
    float appearedAt = 0.0f;
    float flipOffset = 0.0f;
    bool running = false;
    bool alive = false;
    int targetIndex = -1;
    std::array<bool, TrackedShips> hadEngines{};
    std::vector<float> values;  // scratch for the retarget
    int appearances = 0;
    int engineLossArrivals = 0;
    int kills = 0;
    int lasersFired = 0;
    int rams = 0;
    VoxelSystem::VoxelType lastDrop = VoxelSystem::VoxelType::Empty;

    Engine::Handle<Engine::Material> cubeMaterial;
    Engine::Handle<Engine::Mesh> mesh;
    std::array<Engine::Handle<Engine::Material>, 3> materials;
    Engine::Handle<Engine::MeshRenderer> renderer;
};

}  // namespace Tessaron::Dynamics
