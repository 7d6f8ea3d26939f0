#pragma once
// The cell array of a live ship or a severed chunk: a dense box of voxels, a sorted cell set
// per kind, the kinds' definitions, change events and lazily rebuilt thruster and weapon
// stacks. Ships are one layer deep (z size 1) with +y as the nose.
#include <array>
#include <memory>
#include <set>
#include <span>
#include <vector>

#include "Engine/Core/Event.h"
#include "Engine/Core/Math.h"
#include "VoxelSystem/VoxelStacks.h"
#include "VoxelSystem/VoxelTypes.h"

namespace Tessaron::Engine {
class RigidBody;
}

namespace Tessaron::VoxelSystem {

// Cells of one kind, walked in cell order (x, then y, then z) so that everything derived from
// them (stacks, power, mass) comes out the same on every machine.
using CellSet = std::set<Vec3i, Engine::CellLess>;

class VoxelGrid {
public:
    static constexpr Vec3i DefaultThrusterFacing{0, -1, 0};

    // Each axis at least 1.
    explicit VoxelGrid(Vec3i size);
    VoxelGrid(const VoxelGrid&) = delete;  // the stack views handed out must stay valid
    VoxelGrid& operator=(const VoxelGrid&) = delete;

    // A padded copy: definitions, stack bonus, blocks (moved by padLow) and their health.
    // Handlers are not copied.
    std::unique_ptr<VoxelGrid> Expanded(Vec3i padLow, Vec3i padHigh) const;

    // Replaces the definition of each given kind (chosen by definitions[i].type).
    void SetTypeDefs(std::span<const VoxelTypeDef> definitions);
    VoxelTypeDef GetTypeDef(VoxelType type) const;

    float StackBonus() const { return stackBonus_; }
    // Stores max(0, value).
    void SetStackBonus(float value);

    // Fixed at construction.
    const Vec3i size;

    // Reading cells.
    bool InBounds(Vec3i cell) const;
    VoxelType TypeAt(Vec3i cell) const;  // Empty outside the grid
    // False with an all-zero voxel outside the grid or on an empty cell.
    bool TryGet(Vec3i cell, Voxel& voxel) const;
    // The stored cell, for reading and for writing its health in place (raises nothing).
    // Throws std::out_of_range naming the argument "c" outside the grid.
    Voxel& At(Vec3i c);
    const Voxel& At(Vec3i c) const;
    // The live set of cells of a solid kind; an empty set for Empty or an unknown value.
    const CellSet& CellsOfType(VoxelType type) const;
    int Count() const { return count_; }
    int LivingCrewCount() const;
    bool IsFaceExposed(Vec3i cell, Vec3i direction) const;
    FaceMask ComputeExposedFaces(Vec3i cell) const;

    // Changing cells. Outside the grid is ignored; Empty removes. A non-axis facing of a
    // thruster becomes DefaultThrusterFacing; other kinds get facing zero.
    void Set(Vec3i cell, VoxelType type, Vec3i facing = DefaultThrusterFacing);
    bool Remove(Vec3i cell, Voxel& removed);
    bool Remove(Vec3i cell);

    // Derived data, rebuilt on first read after a change. The lists are rebuilt in place, so
    // a reference taken earlier shows the new contents.
    const std::vector<ThrusterStack>& ThrusterStacks() const;
    const std::vector<WeaponStack>& WeaponStacks() const;
    void RebuildDerivedData() const;
    float TotalMass() const;
    // Mass-weighted mean of the occupied cells in grid coordinates; zero without mass.
    Vec3 CenterOfMassCells() const;

    // Breaches: the crew a destroyed block takes with it.
    void CollectCrewBreaches(Vec3i destroyedCell, VoxelType destroyedType, const BreachRules& rules,
                             std::vector<Vec3i>& results) const;
    // Removes the block and, transitively, the crew its loss kills; appends every removed cell.
    void DestroyWithBreaches(Vec3i cell, const BreachRules& rules, std::vector<Vec3i>& destroyed);

    // A cell's block was placed, replaced or removed; the voxel is a copy after the change.
    Engine::Event<Vec3i, Voxel> OnVoxelChanged;
    // Something derived data depends on changed.
    Engine::Event<> OnGridDirty;

private:
    size_t IndexOf(Vec3i cell) const;
    void RefreshExposureAround(Vec3i cell);
    void RaiseChange(Vec3i cell);

    std::vector<Voxel> cells_;
    std::array<CellSet, VoxelTypeCount> sets_;  // slot 0 (Empty) stays empty
    std::array<VoxelTypeDef, VoxelTypeCount> defs_;
    int count_ = 0;
    float stackBonus_ = 0.5f;
    mutable bool stacksDirty_ = true;
    mutable std::vector<ThrusterStack> thrusterStacks_;
    mutable std::vector<WeaponStack> weaponStacks_;
    std::vector<Vec3i> breachScratch_;
};

// Mass, centre of mass and principal inertia of a grid as a rigid body would take them.
struct VoxelMassProperties {
    float mass = 0.01f;
    // False for a grid without mass: only `mass` (0.01) applies and a body keeps its centre
    // and inertia.
    bool hasDistribution = false;
    Vec3 centerOfMass{0.0f, 0.0f, 0.0f};     // body space; the grid's middle on the origin
    Vec3 principalInertia{0.0f, 0.0f, 0.0f};  // about the centre of mass, identity rotation
};

struct VoxelMass {
    VoxelMass() = delete;

    static VoxelMassProperties Compute(const VoxelGrid& grid, float voxelSize);
    // Gives the body the grid's mass, centre of mass and inertia. A grid without mass sets
    // only the mass (0.01): the body keeps its centre and inertia rather than collapse them.
    static void Apply(Engine::RigidBody& body, const VoxelGrid& grid, float voxelSize);
};

}  // namespace Tessaron::VoxelSystem
