/*
 * Builds a flying ship from a block grid and keeps its physics in step with that grid. Build takes
 * ownership of the grid, records the starting values, lays out one collider slot per cell and then
 * subscribes to the grid's changes. From then on a changed cell updates its collider at once,
 * while mass, mesh and overlays wait for a refresh that an open batch can put off. Cell, local and
 * world positions convert through the grid's centre, and the status queries count from the live
 * grid against the recorded start.
 */
#include "Dynamics/Ship/ShipVoxelBody.h"

#include <string>
#include <utility>

#include "Dynamics/Planet/GravityWell.h"
#include "Dynamics/Ship/ShipPower.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/StartupHooks.h"
#include "Engine/Core/Transform.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/MaterialProperties.h"
#include "Engine/Render/Mesh.h"
#include "VoxelSystem/ShipBudget.h"
#include "VoxelSystem/ShipValue.h"
#include "VoxelSystem/VoxelValidator.h"

namespace Tessaron::VoxelSystem {

using namespace Engine;

Event<Vec3, VoxelType, Color> ShipVoxelBody::OnVoxelPopped;
Event<ShipVoxelBody*, Vec3, Vec3, float> ShipVoxelBody::OnAnyShipDestroyed;

namespace {
// Static events outlive a scene, so without this clearing, subscribers from the previous scene
// would still be called.
void ResetShipStatics() {
    ShipVoxelBody::OnVoxelPopped.Clear();
    ShipVoxelBody::OnAnyShipDestroyed.Clear();
}
TESSARON_BEFORE_SCENE(ResetShipStatics);

Vec3 ToVec3(Vec3i c) { return Vec3(static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.z)); }

Vec3i RoundCell(Vec3 g) {
    return Vec3i(static_cast<int>(Mathf::RoundHalfEven(g.x)), static_cast<int>(Mathf::RoundHalfEven(g.y)),
                 static_cast<int>(Mathf::RoundHalfEven(g.z)));
}

// An exposed stack counts with its whole depth and a covered one not at all: an exposed stack of 3
// beside a covered one of 2 gives 3.
int SumExposedDepth(const auto& stacks) {
    int total = 0;
    for (const auto& s : stacks)
        if (s.exposed) total += s.depth;
    return total;
}
}  // namespace

int ShipVoxelBody::BaseColorId() {
    static const int id = PropertyToId("_BaseColor");
    return id;
}

void ShipVoxelBody::RaiseVoxelPopped(Vec3 position, VoxelType type, Color colour) {
    if (OnVoxelPopped.HasSubscribers()) OnVoxelPopped.Raise(position, type, colour);
}

ShipVoxelBody::ShipVoxelBody() = default;
ShipVoxelBody::~ShipVoxelBody() = default;

// ----- lifecycle -----

void ShipVoxelBody::Awake() {
    body = GetComponent<RigidBody>();
    // The template always carries a body; one added here keeps a bare ship object usable.
    if (!body) body = gameObject().AddComponent<RigidBody>();
    // Planar by construction (the physics layer moves bodies in x-y and turns them about z),
    // so only damping and drawing are set here. The planet's pull comes from GravityWell.
    body->SetLinearDamping(0.0f);
    body->SetAngularDamping(0.0f);
    body->SetInterpolation(Interpolation::Interpolate);
}

void ShipVoxelBody::OnEnable() {
    if (registerWithGravity) Dynamics::GravityWell::Register(body);
}

void ShipVoxelBody::OnDisable() { Dynamics::GravityWell::Unregister(body); }

void ShipVoxelBody::OnDestroy() {
    StopListening();
    for (Mesh* m : {mesh.Get(), scorchMesh.Get(), trimMesh.Get()})
        if (m) Object::Destroy(m);
}

// Must run while the old grid is still alive, because the token belongs to that grid's event.
// Harmless to repeat or to call without a grid.
void ShipVoxelBody::StopListening() {
    if (grid) grid->OnVoxelChanged.Unsubscribe(&gridToken);
    gridToken = 0;
}

// ----- building -----

void ShipVoxelBody::Build(std::unique_ptr<VoxelGrid> newGrid) {
    graftedCount = 0;
    energyReattached = 0;
    cellShift = Vec3i(0, 0, 0);

    StopListening();
    // The assignment destroys the previous grid, which is why the listener was removed first.
    grid = std::move(newGrid);
    shipDestroyed = false;
    if (!grid) {
        // Nothing to fly; keep the ship inert rather than half built.
        ClearColliders();
        Log::Warning("Ship built without a grid.", &gameObject());
        return;
    }

    startingVoxelCount = grid->Count();
    // Taken from the grid itself even for a carried-over ship, whose baseline has no Core entry. A
    // ship built without a Core therefore never reports its Core as lost.
    startedWithCore = VoxelValidator::CoreCount(*grid) > 0;
    startingCrewCount = static_cast<int>(grid->CellsOfType(VoxelType::Crew).size());
    startingWeaponCount = static_cast<int>(grid->CellsOfType(VoxelType::Weapon).size());
    startingValue = ShipValue::Of(*grid, ShipBudget::Default());

    isCarriedOver = pendingBaseline.has_value();
    // The counts just taken describe the damaged grid, so the baseline replaces them. It is then
    // cleared, or the next Build would be measured against it too.
    if (pendingBaseline) {
        // The energy value is for the energy component; the match hands it over.
        startingVoxelCount = pendingBaseline->voxels;
        startingCrewCount = pendingBaseline->crew;
        startingWeaponCount = pendingBaseline->weapons;
        startingValue = pendingBaseline->value;
        pendingBaseline.reset();
    }

    effectiveDefs = ResolveDefs();
    grid->SetTypeDefs(effectiveDefs);

    if (!VoxelValidator::ValidateCrew(*grid))
        Log::Warning("Ship built with Crew voxels that face open space.", &gameObject());
    if (!VoxelValidator::HasRequiredCore(*grid))
        Log::Warning("Ship built with " + std::to_string(VoxelValidator::CoreCount(*grid)) +
                         " Core voxels; a valid ship has exactly 1 and is powerless without it.",
                     &gameObject());

    // Order matters: clearing also sizes the slots to the new grid, and AddCollider does nothing
    // for a cell without a slot. The lattice is set before the first box is added.
    ClearColliders();
    LayLattice();
    // Every list a block's collider enters is sized once for the whole hull.
    gameObject().ReserveComponents(static_cast<size_t>(grid->Count()));
    if (body) body->ReserveBoxLattice(grid->size.x, grid->size.y);
    for (VoxelType t : SolidTypes)
        for (const Vec3i& c : grid->CellsOfType(t)) AddCollider(c);

    // Subscribed only now, so the setup above cannot trigger change handling on a half-built ship.
    gridToken = grid->OnVoxelChanged.Subscribe([this](Vec3i cell, Voxel v) { HandleVoxelChanged(cell, v); }, this);

    EnsureVisual();
    RefreshAfterChange();
}

// Layers three sources, later ones winning: the built-in defaults, the scene's typeDefs, then the
// material overrides. A scene value of 0 or less, or a missing material, means "not set" and
// leaves the default: an entry with mass 2 and thrust 0 changes only the mass.
std::vector<VoxelTypeDef> ShipVoxelBody::ResolveDefs() const {
    std::vector<VoxelTypeDef> defs = VoxelTypeDefaults::Create();
    for (const VoxelTypeDef& o : typeDefs) {
        if (o.type == VoxelType::Empty) continue;
        for (VoxelTypeDef& d : defs) {
            if (d.type != o.type) continue;
            // Energy and Shell health is part of the game's balance (hits to break), not a
            // scene value.
            if (o.maxHealth > 0.0f && o.type != VoxelType::Energy && o.type != VoxelType::Shell)
                d.maxHealth = o.maxHealth;
            if (o.mass > 0.0f) d.mass = o.mass;
            if (o.thrust > 0.0f) d.thrust = o.thrust;
            if (o.energyCapacity > 0.0f) d.energyCapacity = o.energyCapacity;
            if (o.material) d.material = o.material;
        }
    }
    for (VoxelTypeDef& d : defs) {
        if (d.type == VoxelType::Empty) continue;
        // Empty has no slot, so type value 1 uses index 0 and type value 7 uses index 6.
        const int slot = static_cast<int>(d.type) - 1;
        if (slot >= 0 && slot < static_cast<int>(materialOverrides.size()) && materialOverrides[static_cast<size_t>(slot)])
            d.material = materialOverrides[static_cast<size_t>(slot)];
    }
    return defs;
}

void ShipVoxelBody::SetTypeMaterial(VoxelType type, Material* material) {
    const int value = static_cast<int>(type);
    if (value < 1 || value > 7) return;
    materialOverrides[static_cast<size_t>(value - 1)] = material;
    if (!grid) return;  // waits for Build
    effectiveDefs = ResolveDefs();
    grid->SetTypeDefs(effectiveDefs);
    RebuildMesh();
}

// ----- coordinates -----

Vec3 ShipVoxelBody::GridCenterCells() const {
    // The middle lies between the first and last cell centres, hence size - 1: 5 cells give 2, a
    // cell centre, while 4 give 1.5, the border between two cells.
    if (!grid) return Vec3(0.0f);
    return Vec3(static_cast<float>(grid->size.x - 1) * 0.5f, static_cast<float>(grid->size.y - 1) * 0.5f,
                static_cast<float>(grid->size.z - 1) * 0.5f);
}

// With 5 cells along x and a voxelSize of 0.5, cell 0 lies at (0 - 2) * 0.5 = -1 and cell 4 at +1.
Vec3 ShipVoxelBody::CellToLocal(Vec3i cell) const { return (ToVec3(cell) - GridCenterCells()) * voxelSize; }

Vec3 ShipVoxelBody::CellToWorld(Vec3i cell) const { return transform().TransformPoint(CellToLocal(cell)); }

bool ShipVoxelBody::WorldToCell(Vec3 world, Vec3i& cell) const {
    const Vec3 local = transform().InverseTransformPoint(world);
    // Inverse of CellToLocal. In that 5-cell example, local x 0.6 gives 0.6 / 0.5 + 2 = 3.2, so
    // cell 3.
    cell = RoundCell(local / voxelSize + GridCenterCells());
    return grid && grid->InBounds(cell);
}

bool ShipVoxelBody::TryGetCell(const Collider* hitCollider, Vec3i& cell) const {
    cell = Vec3i(0, 0, 0);
    if (!grid || !hitCollider || !body) return false;
    const auto* box = dynamic_cast<const BoxCollider*>(hitCollider);
    // A box of another body is refused, since its centre would be read in the wrong ship's cells.
    if (!box || box->AttachedRigidBody() != body) return false;
    // Written even when the cell is empty: a caller can still tell where the box sat.
    cell = RoundCell(box->Center() / voxelSize + GridCenterCells());
    return grid->TypeAt(cell) != VoxelType::Empty;
}

// ----- colliders -----

BoxCollider* ShipVoxelBody::ColliderAt(Vec3i cell) const {
    const ColliderSlot* slot = SlotOf(cell);
    return slot ? slot->box.Get() : nullptr;
}

const ShipVoxelBody::ColliderSlot* ShipVoxelBody::SlotOf(Vec3i cell) const {
    const Vec3i& b = colliderBox;
    if (cell.x < 0 || cell.y < 0 || cell.z < 0 || cell.x >= b.x || cell.y >= b.y || cell.z >= b.z) return nullptr;
    // z runs fastest, then y, then x. In a 4 x 3 x 2 box, cell (2, 1, 1) has index (2 * 3 + 1) * 2
    // + 1 = 15. The bounds test above uses the laid-out box, not the grid, so the index always
    // fits the array.
    const size_t index = (static_cast<size_t>(cell.x) * static_cast<size_t>(b.y) + static_cast<size_t>(cell.y)) *
                             static_cast<size_t>(b.z) +
                         static_cast<size_t>(cell.z);
    return &colliders[index];
}

ShipVoxelBody::ColliderSlot* ShipVoxelBody::SlotOf(Vec3i cell) {
    return const_cast<ColliderSlot*>(std::as_const(*this).SlotOf(cell));
}

void ShipVoxelBody::LayLattice() {
    // The blocks' boxes sit on the cell grid: Box2D carries rectangles of them, while hits
    // and contacts still name each block's own box.
    if (body) body->SetBoxLattice(Vec2(CellToLocal(Vec3i(0, 0, 0))), voxelSize);
}

void ShipVoxelBody::AddCollider(Vec3i cell) {
    ColliderSlot* slot = SlotOf(cell);
    // A slot already made is left alone, so a block that merely changes type or health keeps its
    // box and the count stays right.
    if (!slot || slot->made) return;
    // The full cell, not the drawn size: shots must not slip between blocks.
    slot->box = gameObject().AddComponent<BoxCollider>(CellToLocal(cell), Vec3(voxelSize));
    slot->made = true;
    ++colliderCount;
}

void ShipVoxelBody::RemoveCollider(Vec3i cell) {
    ColliderSlot* slot = SlotOf(cell);
    if (!slot || !slot->made) return;
    // The pointer is read before the slot is reset. It may be null when something else destroyed
    // the box; the slot and the count are still cleared, so the cell can take a new collider
    // later.
    BoxCollider* box = slot->box.Get();
    *slot = ColliderSlot{};
    --colliderCount;
    if (!box) return;
    // Disabling takes it out of the physics at once; the object itself goes at frame end.
    box->SetEnabled(false);
    Object::Destroy(box);
}

void ShipVoxelBody::ClearColliders() {
    // In cell order, as the blocks lie: the physics world sees the same removals every run.
    for (ColliderSlot& slot : colliders) {
        if (BoxCollider* box = slot.box.Get()) {
            box->SetEnabled(false);
            Object::Destroy(box);
        }
    }
    // The slots take the current grid's box: after a growth the cells have moved.
    colliderBox = grid ? grid->size : Vec3i(0, 0, 0);
    colliders.assign(static_cast<size_t>(colliderBox.x) * static_cast<size_t>(colliderBox.y) *
                         static_cast<size_t>(colliderBox.z),
                     ColliderSlot{});
    colliderCount = 0;
}

// ----- changes -----

void ShipVoxelBody::HandleVoxelChanged(Vec3i cell, Voxel voxel) {
    // Colliders follow each change at once, even inside a batch, so physics does not keep the box
    // of a block that is gone. The costlier refresh is left to the flush, or to the dirty flag
    // while a batch is open.
    if (voxel.type != VoxelType::Empty) {
        AddCollider(cell);
    } else {
        RemoveCollider(cell);
        removedSinceCheck = true;
    }
    if (batchDepth <= 0)
        FlushChanges();
    else
        dirtyInBatch = true;
}

// Listeners are told last, when the mass already matches the new blocks. Mesh and overlays are
// only marked here, so several refreshes in a frame share one redraw.
void ShipVoxelBody::RefreshAfterChange() {
    if (body && grid) VoxelMass::Apply(*body, *grid, voxelSize);
    MeshChanged();
    scorchDirty = true;
    trimDirty = true;
    if (OnGridRebuilt.HasSubscribers()) OnGridRebuilt.Raise();
}

// ----- properties -----

bool ShipVoxelBody::CoreLost() const {
    return startedWithCore && grid && VoxelValidator::CoreCount(*grid) == 0;
}

int ShipVoxelBody::WorkingThrusterCount() const { return grid ? SumExposedDepth(grid->ThrusterStacks()) : 0; }

int ShipVoxelBody::WorkingWeaponCount() const { return grid ? SumExposedDepth(grid->WeaponStacks()) : 0; }

bool ShipVoxelBody::IsAdrift() const { return !shipDestroyed && grid && WorkingThrusterCount() == 0; }

// Losing either all working thrusters or all working weapons is enough, so an adrift ship is also
// crippled. A destroyed ship is neither.
bool ShipVoxelBody::IsCrippled() const {
    return !shipDestroyed && grid && (WorkingThrusterCount() == 0 || WorkingWeaponCount() == 0);
}

int ShipVoxelBody::LivingCrewCount() const { return grid ? grid->LivingCrewCount() : 0; }

// Current value over starting value: 150 left of 200 gives 0.75. The result is not clamped, and a
// starting value of 0 gives 0 instead of a division by zero.
float ShipVoxelBody::ConditionLeft() const {
    if (!grid || startingValue <= 0) return 0.0f;
    return static_cast<float>(ShipValue::Of(*grid, ShipBudget::Default())) / static_cast<float>(startingValue);
}

// Hands on the recorded start, not the present state. For a carried-over ship these are the counts
// it was given, so the first build's figures pass unchanged from round to round.
ShipBaseline ShipVoxelBody::Baseline() const {
    const auto* power = GetComponent<Dynamics::ShipPower>();
    return ShipBaseline{startingVoxelCount, startingCrewCount, startingWeaponCount, startingValue,
                        power ? power->StartingEnergy() : 0};
}

}  // namespace Tessaron::VoxelSystem
