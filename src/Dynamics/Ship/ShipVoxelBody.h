#pragma once
// The live ship: owns the grid it flies, keeps the rigid body's mass in step with the blocks,
// keeps one box collider per block (Box2D carries them as rectangles of blocks), converts
// between cells and world points, records what the ship started with, and raises the events
// through which the rest of the game learns what happens to it. Damage, severing, grafting
// and the block mesh all belong to this one class; each lives in its own source file.
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "VoxelSystem/HullOverlay.h"
#include "VoxelSystem/VoxelConnectivity.h"
#include "VoxelSystem/VoxelGrid.h"
#include "VoxelSystem/VoxelMesher.h"
#include "VoxelSystem/VoxelStacks.h"
#include "VoxelSystem/VoxelTypes.h"

namespace Tessaron::Engine {
class BoxCollider;
class Collider;
class Material;
class Mesh;
class MeshFilter;
class MeshRenderer;
class RigidBody;
}  // namespace Tessaron::Engine

namespace Tessaron::Dynamics {
class DebrisPool;
}

namespace Tessaron::VoxelSystem {

class VoxelChunk;

// What a severed chunk is handed by the ship it left.
struct ChunkSettings {
    float shatterSpeed = 3.0f;  // relative impact speed that shatters it, units per second
    float lifetime = 0.0f;      // seconds until it shatters by itself; 0 means never
    float spawnGrace = 0.3f;    // seconds after it was made in which collisions are ignored
    float debrisScatter = 1.5f;  // scatter scale of its cubes when it shatters

    static const ChunkSettings Default;
};
inline constexpr ChunkSettings ChunkSettings::Default{3.0f, 0.0f, 0.3f, 1.5f};

// A round winner's starting counts, carried into the ship rebuilt from its damaged grid so
// that its condition keeps being measured against its first build.
struct ShipBaseline {
    int32_t voxels = 0;
    int32_t crew = 0;
    int32_t weapons = 0;
    int32_t value = 0;
    int32_t energy = 0;
    bool operator==(const ShipBaseline&) const = default;
};

class ShipVoxelBody : public Engine::Behaviour {
public:
    // Every walk over all blocks goes type by type in this order.
    static constexpr std::array<VoxelType, 7> SolidTypes{
        VoxelType::Shell,  VoxelType::Crew, VoxelType::Energy,   VoxelType::Weapon,
        VoxelType::Thruster, VoxelType::Core, VoxelType::SlaveCrew,
    };
    static constexpr Vec3i ForwardCell{0, 1, 0};  // the nose points along +y of the grid
    static constexpr Vec3 LocalForward{0.0f, 1.0f, 0.0f};
    static int BaseColorId();  // "_BaseColor"
    static constexpr float EnergyLaunchScale = 7.0f;
    static constexpr float FadeBelow = 0.9f;
    static constexpr float RimBelow = 0.6f;
    static constexpr float MinimumOpacity = 0.18f;

    // World position, block type, colour: a block turned into a loose cube.
    static Engine::Event<Vec3, VoxelType, Engine::Color> OnVoxelPopped;
    // The ship, its world centre of mass, its linear velocity, its radius: a death began.
    static Engine::Event<ShipVoxelBody*, Vec3, Vec3, float> OnAnyShipDestroyed;
    static void RaiseVoxelPopped(Vec3 position, VoxelType type, Engine::Color colour);

    // Scene settings of the ship template.
    std::vector<VoxelTypeDef> typeDefs;
    float voxelSize = 0.5f;
    Engine::Handle<Dynamics::DebrisPool> debrisPool;  // none: the pool's instance at each spawn
    bool registerWithGravity = true;
    float voxelVisualScale = 0.94f;
    Engine::Handle<Engine::Material> scorchMaterial;
    bool breakApartOnDeath = true;
    float deathScatter = 3.0f;
    bool breachOnAnyNeighbor = true;
    bool cascadeCrewBreach = false;
    bool severDisconnected = true;
    int minChunkVoxels = 2;
    float chunkSeparationSpeed = 0.5f;
    ChunkSettings chunkSettings = ChunkSettings::Default;

    // Instance events; each is raised only when it has subscribers.
    Engine::Event<Vec3i, Voxel> OnVoxelDestroyed;
    Engine::Event<Vec3i, Voxel, Vec3> OnDirectHitDestroyed;  // cell, block, hit point
    Engine::Event<BreachInfo> OnDecompression;
    Engine::Event<float, Vec3> OnDamaged;  // health taken, world hit point
    Engine::Event<> OnShipDestroyed;
    Engine::Event<Vec3i, float, Vec3> OnVoxelHealthChanged;  // cell, new health, hit point
    Engine::Event<> OnGridRebuilt;
    Engine::Event<VoxelChunk*> OnChunkSevered;
    Engine::Event<Vec3i, VoxelType> OnVoxelGrafted;

    ShipVoxelBody();
    ~ShipVoxelBody() override;

    // Makes the ship from a grid: starting values, colliders, mass, mesh. A bad grid (open
    // crew, a Core count other than one) is built anyway, with a warning.
    void Build(std::unique_ptr<VoxelGrid> grid);
    // Used by the next Build only.
    void SetBaseline(ShipBaseline baseline) { pendingBaseline = baseline; }
    // Ignored for Empty and values above 7; null clears the override.
    void SetTypeMaterial(VoxelType type, Engine::Material* material);

    // Coordinates. The grid is centred on the ship object's origin.
    Vec3 GridCenterCells() const;
    Vec3 CellToLocal(Vec3i cell) const;
    Vec3 CellToWorld(Vec3i cell) const;
    // The cell is written even when it lies outside the grid (the result says which).
    bool WorldToCell(Vec3 world, Vec3i& cell) const;
    // The block a collider of this ship stands for; false (cell zero) for anything else.
    bool TryGetCell(const Engine::Collider* hitCollider, Vec3i& cell) const;

    // Properties.
    VoxelGrid* Grid() const { return grid.get(); }  // null before Build
    Engine::RigidBody* Body() const { return body; }
    float VoxelSize() const { return voxelSize; }
    float VoxelVisualScale() const { return voxelVisualScale; }
    bool IsDestroyed() const { return shipDestroyed; }
    bool CoreLossIsFatal() const { return coreLossIsFatal; }
    void SetCoreLossIsFatal(bool fatal) { coreLossIsFatal = fatal; }
    bool CoreLost() const;
    Vec3i CellShift() const { return cellShift; }
    int EnergyReattached() const { return energyReattached; }
    int GraftedCount() const { return graftedCount; }
    bool LastDestroyWasDirect() const { return lastDestroyWasDirect; }
    int WorkingThrusterCount() const;
    int WorkingWeaponCount() const;
    bool IsAdrift() const;
    bool IsCrippled() const;
    int LivingCrewCount() const;
    int StartingVoxelCount() const { return startingVoxelCount; }
    int StartingCrewCount() const { return startingCrewCount; }
    int StartingWeaponCount() const { return startingWeaponCount; }
    int StartingValue() const { return startingValue; }
    bool IsCarriedOver() const { return isCarriedOver; }
    float ConditionLeft() const;
    ShipBaseline Baseline() const;
    float DeathScatter() const { return deathScatter; }
    void SetDeathScatter(float scatter) { deathScatter = scatter < 0.0f ? 0.0f : scatter; }
    bool BreachOnAnyNeighbor() const { return breachOnAnyNeighbor; }
    void SetBreachOnAnyNeighbor(bool v) { breachOnAnyNeighbor = v; }
    bool CascadeCrewBreach() const { return cascadeCrewBreach; }
    void SetCascadeCrewBreach(bool v) { cascadeCrewBreach = v; }
    VoxelSystem::BreachRules BreachRules() const { return VoxelSystem::BreachRules{breachOnAnyNeighbor, cascadeCrewBreach}; }

    // The collider of a cell, or null (read-only view for tests and hit effects).
    Engine::BoxCollider* ColliderAt(Vec3i cell) const;
    int ColliderCount() const { return colliderCount; }

    // Drawing; ShipVoxelBodyVisuals.cpp.
    // The block material of a kind: the scene's or SetTypeMaterial's, else this ship's own
    // plain one, made on first use. Null for Empty and values above 7.
    Engine::Material* MaterialOf(VoxelType type) { return GetMaterial(type); }
    // The material's "_BaseColor", else the palette colour of the kind.
    Color ColorOf(VoxelType type);
    // Materials of the loose cubes this ship's blocks leave; values of 16 or more are ignored.
    void SetDebrisMaterial(VoxelType type, Engine::Material* material);
    // The cube material set for the kind, else its block material.
    Engine::Material* DebrisMaterialOf(VoxelType type);
    // The seat's trim colour; alpha 0 or less draws no trim.
    void SetTrim(Color colour);
    Color TrimColor() const { return trimColour; }
    Engine::MeshRenderer* ScorchRenderer() const { return scorchRenderer.Get(); }
    Engine::MeshRenderer* TrimRenderer() const { return trimRenderer.Get(); }
    int ScorchedCount() const { return scorchedCount; }
    int TrimSegmentCount() const { return trimSegmentCount; }
    // A damaged hull block the overlay draws in place of the block mesh.
    bool IsFaded(Vec3i cell) const;
    static int ScorchStage(float health, float maxHealth) { return HullOverlay::ScorchStage(health, maxHealth); }
    static float HullOpacity(float health, float maxHealth) { return HullOverlay::HullOpacity(health, maxHealth); }
    static float RimStrength(float health, float maxHealth) { return HullOverlay::RimStrength(health, maxHealth); }
    // The hull look after a block's health was written in place (no grid event): a Shell block
    // that has just faded marks the block mesh, one already faded that lost more marks only
    // the overlay. Both are redrawn after the frame.
    void NoteHullDamage(Vec3i cell, float oldHealth);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void LateUpdate() override;

private:
    std::vector<VoxelTypeDef> ResolveDefs() const;
    void AddCollider(Vec3i cell);
    void RemoveCollider(Vec3i cell);
    void ClearColliders();
    void LayLattice();
    // The collider slot of a cell, or null outside the box the slots were laid out for.
    struct ColliderSlot {
        Engine::Handle<Engine::BoxCollider> box;
        bool made = false;  // stays set when something else destroyed the collider
    };
    ColliderSlot* SlotOf(Vec3i cell);
    const ColliderSlot* SlotOf(Vec3i cell) const;
    void HandleVoxelChanged(Vec3i cell, Voxel voxel);
    void FlushChanges();

    // ----- Grafting scooped blocks onto the hull; ShipVoxelBodyGraft.cpp. -----
public:
    // The best cell for a block of the type near a world point, in current grid cells; it may
    // lie one cell outside the grid. False (cell zero) for Empty, without a grid, or when no
    // empty cell beside the hull takes the type.
    bool TryFindGraftCell(VoxelType type, Vec3 worldPoint, Vec3i& cell) const;
    // Adds the block at the cell TryFindGraftCell picks, growing the grid when that cell lies
    // outside; the cell written is the block's final one. False (cell zero) on a dead ship.
    bool Graft(VoxelType type, Vec3 worldPoint, Vec3i& cell);
    // Puts an Energy block back: into its socket (build cells) while that is open, else where
    // a graft near the point would go.
    bool ReattachEnergy(Vec3i socket, bool hasSocket, Vec3 worldPoint, Vec3i& cell);
    // The host's graft (or energy reattach) replayed into the very cell it filled, a cell of the
    // grid or one just outside it, growing the grid as the host's did. False, with no change,
    // for a destroyed ship, a cell further out or off the layer, or a cell already occupied.
    bool GraftAt(VoxelType type, Vec3i cell);

private:
    bool CanGraftAt(VoxelType type, Vec3i cell) const;
    bool IsOpenSocket(Vec3i cell) const;
    // Grows the chosen cell's side of the grid when the cell lies outside; moves the cell with
    // the blocks.
    void GrowToHold(Vec3i& cell);
    void ExpandGrid(Vec3i padLow, Vec3i padHigh);

    // ----- Damage, breaches, death and severing; ShipVoxelBodyDamage.cpp and
    // ShipVoxelBodySever.cpp. -----
public:
    // Takes health from one block; at zero or less the block is destroyed.
    void ApplyDamage(Vec3i cell, float amount, Vec3 hitWorldPos);
    // A shot's hit: the full amount to the hit block, neighbourFraction (clamped to 0..1) of
    // it to each neighbour, all in one change batch.
    void ApplyBlast(Vec3i cell, float amount, float neighbourFraction, Vec3 hitWorldPos);
    // Area damage to every block whose centre lies within radius + half a cell of the centre.
    void ApplyDamageInSphere(Vec3 worldCenter, float radius, float amount, bool falloff, float coreResist,
                             bool sparesCrew, bool sparesSystems);
    // Removes one block outright, with its cube, its breaches and the death test.
    void DestroyVoxel(Vec3i cell, Vec3 hitWorldPos);
    // Change batches nest; the outermost close applies the gathered changes once.
    void BeginBatch() { ++batchDepth; }
    void EndBatch();
    int BatchDepth() const { return batchDepth; }
    // Kills the ship at once (planet crumple, the host's report).
    void Kill();

private:
    BreachInfo ComputeBreach(Vec3i cell, const Voxel& block, Vec3 hitWorldPos) const;
    void SpawnDebris(Vec3 worldPos, VoxelType type, Vec3 linearVelocity, Vec3 angularVelocity, Vec3 outward,
                     float scatterScale, Vec3i cell);
    void Die();
    void BreakApart();
    void SeverDisconnected();
    void Detach(const std::vector<Vec3i>& island);

    VoxelConnectivity connectivity;
    void RefreshAfterChange();
    void StopListening();
    // The block mesh child; ShipVoxelBodyVisuals.cpp.
    void EnsureVisual();
    void RebuildMesh();
    // After a change of blocks: the mesh is rebuilt once at the end of the frame.
    void MeshChanged();
    void RebuildScorch();
    void RebuildTrim();
    // Makes an overlay child on first need; false when no overlay material can be had.
    bool EnsureOverlay(const char* name, Engine::Handle<Engine::Mesh>& overlayMesh,
                       Engine::Handle<Engine::MeshRenderer>& overlayRenderer);
    Engine::Material* GetMaterial(VoxelType type);
    // The block materials in solid order, in a list the ship keeps: valid until the next call.
    const std::vector<Engine::Material*>& CurrentMaterials();

    // Run-time state.
    // One slot per cell of the grid, laid out as the grid lays out its cells (x, then y, then
    // z), so walking the slots in order walks the cells in CellLess order.
    std::vector<ColliderSlot> colliders;
    Vec3i colliderBox{0, 0, 0};
    int colliderCount = 0;
    std::array<Engine::Handle<Engine::Material>, 7> fallbackMaterials;  // index type - 1
    std::array<Engine::Handle<Engine::Material>, 7> materialOverrides;  // index type - 1
    std::vector<Vec3i> cellScratch;
    std::vector<Vec3i> breachScratch;
    VoxelMesher mesher;
    std::vector<std::vector<Vec3i>> islands;
    std::vector<VoxelTypeDef> effectiveDefs;  // empty before the first Build
    Engine::Handle<Engine::MeshFilter> visualFilter;
    Engine::Handle<Engine::MeshRenderer> visualRenderer;
    Engine::Handle<Engine::Mesh> mesh;
    int batchDepth = 0;
    bool dirtyInBatch = false;
    bool removedSinceCheck = false;
    bool shipDestroyed = false;
    bool scorchDirty = false;
    bool trimDirty = false;
    Engine::Color trimColour{0.0f, 0.0f, 0.0f, 0.0f};  // alpha 0: no trim
    Engine::Handle<Engine::Mesh> trimMesh;
    Engine::Handle<Engine::MeshRenderer> trimRenderer;
    bool meshDirty = false;
    std::vector<Vec3i> fadedHull;  // in cell order
    std::vector<Engine::Material*> materialScratch;
    Engine::Handle<Engine::Mesh> scorchMesh;
    Engine::Handle<Engine::MeshRenderer> scorchRenderer;
    OverlayBuffers overlayScratch;  // shared by both overlays
    bool startedWithCore = false;
    bool directPending = false;
    Vec3i directCell{0, 0, 0};
    Vec3 directHitPoint{0.0f};
    std::unique_ptr<VoxelGrid> grid;
    Engine::RigidBody* body = nullptr;
    bool coreLossIsFatal = true;
    Vec3i cellShift{0, 0, 0};
    int energyReattached = 0;
    int startingVoxelCount = 0;
    int startingCrewCount = 0;
    int startingWeaponCount = 0;
    int startingValue = 0;
    std::optional<ShipBaseline> pendingBaseline;
    bool isCarriedOver = false;
    bool lastDestroyWasDirect = false;
    int graftedCount = 0;
    std::array<Engine::Handle<Engine::Material>, 16> debrisMaterials;  // index = type value
    int scorchedCount = 0;
    int trimSegmentCount = 0;

    Engine::EventToken gridToken = 0;
};

}  // namespace Tessaron::VoxelSystem
