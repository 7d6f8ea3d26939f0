/*
 * Keeps a dense voxel array and one cell set per kind in step, so reads by position and walks by
 * kind agree. Set and Remove follow one order: change the cell, its set and the count, refresh the
 * exposed faces around it, then mark the stacks dirty and raise the events, so handlers meet a
 * settled grid. Thruster and weapon stacks are found again only when read after a change. Breach
 * destruction is built on Remove, and the mass code at the end turns sets and definitions into
 * values for a rigid body.
 */
#include "VoxelSystem/VoxelGrid.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

#include "Engine/Physics/Physics.h"
#include "VoxelSystem/VoxelValidator.h"

namespace Tessaron::VoxelSystem {

namespace {
Vec3i AtLeastOne(Vec3i s) { return {std::max(1, s.x), std::max(1, s.y), std::max(1, s.z)}; }

// Saturates instead of wrapping, so a huge padding ends at the int limits rather than at a cell of
// the opposite sign.
int ClampToInt(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Gives CellsOfType something to refer to when a kind has no set; being static, it outlives the
// call.
const CellSet& EmptyCellSet() {
    static const CellSet empty;
    return empty;
}
}  // namespace

VoxelGrid::VoxelGrid(Vec3i requested) : size(AtLeastOne(requested)) {
    // The factors are widened before multiplying, since the product of three ints could overflow
    // an int.
    cells_.resize(static_cast<size_t>(size.x) * static_cast<size_t>(size.y) * static_cast<size_t>(size.z));
    std::vector<VoxelTypeDef> defaults = VoxelTypeDefaults::Create();
    // Stored by the definition's own type, so the order of the defaults does not matter. They hold
    // no Empty entry, which leaves slot 0 as constructed.
    for (const VoxelTypeDef& d : defaults) defs_[static_cast<size_t>(ToIndex(d.type))] = d;
}

// With size.x 3, padLow.x 2 and padHigh.x 1 the copy is 6 wide and old x 0..2 lands on 2..4.
// Negative padding crops: Set ignores blocks that fall outside the new box.
std::unique_ptr<VoxelGrid> VoxelGrid::Expanded(Vec3i padLow, Vec3i padHigh) const {
    Vec3i grown{ClampToInt(int64_t{size.x} + padLow.x + padHigh.x), ClampToInt(int64_t{size.y} + padLow.y + padHigh.y),
                ClampToInt(int64_t{size.z} + padLow.z + padHigh.z)};
    auto grid = std::make_unique<VoxelGrid>(grown);
    // Must come before the blocks are placed, because Set reads the starting health from the
    // definitions.
    grid->defs_ = defs_;
    grid->stackBonus_ = stackBonus_;
    for (VoxelType t : SolidVoxelTypes) {
        for (const Vec3i& cell : sets_[static_cast<size_t>(ToIndex(t))]) {
            const Voxel& v = cells_[IndexOf(cell)];
            Vec3i moved{ClampToInt(int64_t{cell.x} + padLow.x), ClampToInt(int64_t{cell.y} + padLow.y),
                        ClampToInt(int64_t{cell.z} + padLow.z)};
            grid->Set(moved, v.type, v.facing);
            // Set has just filled the health to its maximum, so the old value is written over it.
            // The bounds check is needed for cropped blocks, on which At would throw.
            if (grid->InBounds(moved)) grid->At(moved).health = v.health;
        }
    }
    return grid;
}

void VoxelGrid::SetTypeDefs(std::span<const VoxelTypeDef> definitions) {
    for (const VoxelTypeDef& d : definitions) {
        // The Empty slot stays all zero; values outside the enumeration have no slot.
        if (!IsSolid(d.type)) continue;
        defs_[static_cast<size_t>(ToIndex(d.type))] = d;
    }
    // Blocks already placed keep their current health; a new maxHealth takes effect the next time
    // a block is Set.
    stacksDirty_ = true;
    OnGridDirty.Raise();
}

VoxelTypeDef VoxelGrid::GetTypeDef(VoxelType type) const {
    if (!IsValidVoxelType(type)) return VoxelTypeDef{};
    return defs_[static_cast<size_t>(ToIndex(type))];
}

void VoxelGrid::SetStackBonus(float value) {
    // The order of the arguments matters: with 0 first, a NaN value also ends up as 0.
    stackBonus_ = std::max(0.0f, value);
    stacksDirty_ = true;
    OnGridDirty.Raise();
}

bool VoxelGrid::InBounds(Vec3i c) const {
    return c.x >= 0 && c.y >= 0 && c.z >= 0 && c.x < size.x && c.y < size.y && c.z < size.z;
}

// z runs fastest and x slowest, the same order in which the cell sets are walked. In a 4 x 3 x 1
// grid, cell (2, 1, 0) is at (2 * 3 + 1) * 1 + 0 = 7. It checks nothing: callers test InBounds
// first, as a negative coordinate would turn into a huge index.
size_t VoxelGrid::IndexOf(Vec3i c) const {
    return (static_cast<size_t>(c.x) * static_cast<size_t>(size.y) + static_cast<size_t>(c.y)) *
               static_cast<size_t>(size.z) +
           static_cast<size_t>(c.z);
}

VoxelType VoxelGrid::TypeAt(Vec3i cell) const {
    if (!InBounds(cell)) return VoxelType::Empty;
    return cells_[IndexOf(cell)].type;
}

bool VoxelGrid::TryGet(Vec3i cell, Voxel& voxel) const {
    if (!InBounds(cell)) {
        voxel = Voxel{};
        return false;
    }
    voxel = cells_[IndexOf(cell)];
    return !voxel.IsEmpty();
}

Voxel& VoxelGrid::At(Vec3i c) {
    // Shares the const version's bounds check. Casting const away is allowed because this overload
    // runs only on a non-const grid.
    return const_cast<Voxel&>(std::as_const(*this).At(c));
}

const Voxel& VoxelGrid::At(Vec3i c) const {
    if (!InBounds(c))
        throw std::out_of_range("Cell " + Engine::ToString(c) + " is outside the grid of size " +
                                Engine::ToString(size) + ". (Parameter 'c')");
    return cells_[IndexOf(c)];
}

const CellSet& VoxelGrid::CellsOfType(VoxelType type) const {
    if (!IsSolid(type)) return EmptyCellSet();
    return sets_[static_cast<size_t>(ToIndex(type))];
}

int VoxelGrid::LivingCrewCount() const {
    return static_cast<int>(CellsOfType(VoxelType::Crew).size() + CellsOfType(VoxelType::SlaveCrew).size());
}

bool VoxelGrid::IsFaceExposed(Vec3i cell, Vec3i direction) const {
    // TypeAt reports Empty beyond the border, so outward faces on the grid's edge count as
    // exposed.
    return TypeAt(cell + direction) == VoxelType::Empty;
}

FaceMask VoxelGrid::ComputeExposedFaces(Vec3i cell) const {
    FaceMask mask = FaceMask::None;
    for (const Vec3i& d : VoxelDirections::All)
        if (TypeAt(cell + d) == VoxelType::Empty) mask |= VoxelDirections::ToMask(d);
    return mask;
}

void VoxelGrid::Set(Vec3i cell, VoxelType type, Vec3i facing) {
    if (!InBounds(cell)) return;
    if (type == VoxelType::Empty) {
        Remove(cell);
        return;
    }
    if (!IsValidVoxelType(type)) return;  // no set, no definition: nothing sensible to place
    Voxel& v = cells_[IndexOf(cell)];
    // A replaced block leaves its old kind's set while the count stays the same; only filling an
    // empty cell raises it. Setting the same kind again refills the health and still raises the
    // events.
    if (!v.IsEmpty())
        sets_[static_cast<size_t>(ToIndex(v.type))].erase(cell);
    else
        ++count_;
    Vec3i stored{0, 0, 0};
    if (type == VoxelType::Thruster)
        stored = VoxelDirections::IsAxisAligned(facing) ? facing : DefaultThrusterFacing;
    v.type = type;
    v.health = defs_[static_cast<size_t>(ToIndex(type))].maxHealth;
    v.facing = stored;
    sets_[static_cast<size_t>(ToIndex(type))].insert(cell);
    RefreshExposureAround(cell);
    RaiseChange(cell);
}

bool VoxelGrid::Remove(Vec3i cell, Voxel& removed) {
    // Cleared first, so a call that returns false never leaves a stale voxel with the caller.
    removed = Voxel{};
    if (!InBounds(cell)) return false;
    Voxel& v = cells_[IndexOf(cell)];
    if (v.IsEmpty()) return false;
    removed = v;
    // The set is chosen by the old type, so this has to happen before the cell is cleared.
    sets_[static_cast<size_t>(ToIndex(v.type))].erase(cell);
    v = Voxel{};
    --count_;
    RefreshExposureAround(cell);
    RaiseChange(cell);
    return true;
}

bool VoxelGrid::Remove(Vec3i cell) {
    Voxel ignored;
    return Remove(cell, ignored);
}

// A block's mask depends only on its six neighbours, so a change at one cell can alter that cell's
// mask and those of the six around it, and no others.
void VoxelGrid::RefreshExposureAround(Vec3i cell) {
    Voxel& v = cells_[IndexOf(cell)];
    if (!v.IsEmpty()) v.exposedFaces = ComputeExposedFaces(cell);
    for (const Vec3i& d : VoxelDirections::All) {
        Vec3i n = cell + d;
        if (!InBounds(n)) continue;
        Voxel& nv = cells_[IndexOf(n)];
        if (!nv.IsEmpty()) nv.exposedFaces = ComputeExposedFaces(n);
    }
}

void VoxelGrid::RaiseChange(Vec3i cell) {
    // Set before the events, so a handler that asks for the stacks gets them rebuilt from the new
    // cells.
    stacksDirty_ = true;
    // Handlers get a copy because one of them may change this very cell while the event is still
    // running.
    Voxel copy = cells_[IndexOf(cell)];
    OnVoxelChanged.Raise(cell, copy);
    OnGridDirty.Raise();
}

const std::vector<ThrusterStack>& VoxelGrid::ThrusterStacks() const {
    // Several edits in a row cost a single rebuild. Although the method is const, this first read
    // writes the mutable lists.
    if (stacksDirty_) RebuildDerivedData();
    return thrusterStacks_;
}

const std::vector<WeaponStack>& VoxelGrid::WeaponStacks() const {
    if (stacksDirty_) RebuildDerivedData();
    return weaponStacks_;
}

void VoxelGrid::RebuildDerivedData() const {
    thrusterStacks_.clear();
    VoxelValidator::FindThrusterStacks(*this, thrusterStacks_, stackBonus_);
    weaponStacks_.clear();
    VoxelValidator::FindWeaponStacks(*this, VoxelDirections::Forward, weaponStacks_);
    // Cleared last: if a search throws, the lists stay marked as out of date.
    stacksDirty_ = false;
}

float VoxelGrid::TotalMass() const {
    float total = 0.0f;
    for (VoxelType t : SolidVoxelTypes) {
        const size_t i = static_cast<size_t>(ToIndex(t));
        // Uses set sizes instead of walking cells: ten Crew blocks at the default 0.3 add 3.0.
        total += static_cast<float>(sets_[i].size()) * defs_[i].mass;
    }
    return total;
}

Vec3 VoxelGrid::CenterOfMassCells() const {
    Vec3 weighted{0.0f, 0.0f, 0.0f};
    float massSum = 0.0f;
    for (VoxelType t : SolidVoxelTypes) {
        const size_t i = static_cast<size_t>(ToIndex(t));
        const float m = defs_[i].mass;
        // Written as a negated comparison so that a NaN mass is skipped along with zero and
        // negative ones.
        if (!(m > 0.0f)) continue;
        for (const Vec3i& c : sets_[i]) {
            weighted += m * Vec3(static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.z));
            massSum += m;
        }
    }
    if (!(massSum > 0.0f)) return {0.0f, 0.0f, 0.0f};
    // A block of mass 1 at x 0 and one of mass 3 at x 4 give 12 / 4 = 3.
    return weighted / massSum;
}

// Appends to the results without clearing them. Only Crew neighbours are taken, not SlaveCrew.
// Unless cascadeCrewBreach is set, the loss of a Crew block takes no further crew, which ends the
// chain after one step.
void VoxelGrid::CollectCrewBreaches(Vec3i destroyedCell, VoxelType destroyedType, const BreachRules& rules,
                                    std::vector<Vec3i>& results) const {
    if (!rules.breachOnAnyNeighbor) return;
    if (destroyedType == VoxelType::Crew && !rules.cascadeCrewBreach) return;
    for (const Vec3i& d : VoxelDirections::All) {
        Vec3i n = destroyedCell + d;
        if (TypeAt(n) == VoxelType::Crew) results.push_back(n);
    }
}

void VoxelGrid::DestroyWithBreaches(Vec3i cell, const BreachRules& rules, std::vector<Vec3i>& destroyed) {
    Voxel removed;
    if (!Remove(cell, removed)) return;
    destroyed.push_back(cell);
    // A change handler may destroy blocks of this grid in turn: take the scratch list so that
    // such a nested call works on its own list instead of eating ours.
    std::vector<Vec3i> scratch = std::move(breachScratch_);
    breachScratch_ = {};
    scratch.clear();
    CollectCrewBreaches(cell, removed.type, rules, scratch);
    while (!scratch.empty()) {
        Vec3i next = scratch.back();
        scratch.pop_back();
        // Two destroyed blocks can list the same crew cell, and a handler may have emptied it
        // meanwhile. Remove then returns false, so the cell is neither reported twice nor spread
        // from again.
        if (Remove(next, removed)) {
            destroyed.push_back(next);
            CollectCrewBreaches(next, removed.type, rules, scratch);
        }
    }
    // Hands the emptied list back so that its capacity serves the next call.
    breachScratch_ = std::move(scratch);
}

VoxelMassProperties VoxelMass::Compute(const VoxelGrid& grid, float voxelSize) {
    VoxelMassProperties result;
    const float total = grid.TotalMass();
    if (!(total > 0.0f)) return result;

    const float s = voxelSize;
    // Centres the cells on the origin: a width of 3 gives half 1, so x 0, 1, 2 lie at -s, 0 and s.
    const Vec3 half{static_cast<float>(grid.size.x - 1) * 0.5f, static_cast<float>(grid.size.y - 1) * 0.5f,
                    static_cast<float>(grid.size.z - 1) * 0.5f};
    auto centreOf = [&](Vec3i c) {
        return (Vec3(static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(c.z)) - half) * s;
    };
    // centreOf only shifts and scales, so the mean can be taken in cell units and converted once.
    const Vec3 com = centreOf(Vec3i(0, 0, 0)) + grid.CenterOfMassCells() * s;
    // A solid cube of side s and mass m has inertia m * s * s / 6 about its own centre; the loop
    // adds the offset from the common centre. Two blocks of mass 1 and side 1, side by side along
    // x, give ixx 2 / 6 = 0.33 and iyy 2 * (1 / 6 + 0.25) = 0.83.
    const float k = s * s / 6.0f;

    float ixx = 0.0f, iyy = 0.0f, izz = 0.0f;
    for (VoxelType t : SolidVoxelTypes) {
        const float m = grid.GetTypeDef(t).mass;
        if (!(m > 0.0f)) continue;
        for (const Vec3i& c : grid.CellsOfType(t)) {
            const Vec3 d = centreOf(c) - com;
            ixx += m * (k + d.y * d.y + d.z * d.z);
            iyy += m * (k + d.x * d.x + d.z * d.z);
            izz += m * (k + d.x * d.x + d.y * d.y);
        }
    }
    result.mass = total;
    result.hasDistribution = true;
    result.centerOfMass = com;
    // The floor keeps tiny blocks or masses from giving the body an inertia of almost zero.
    result.principalInertia = {std::max(ixx, 0.0001f), std::max(iyy, 0.0001f), std::max(izz, 0.0001f)};
    return result;
}

void VoxelMass::Apply(Engine::RigidBody& body, const VoxelGrid& grid, float voxelSize) {
    const VoxelMassProperties p = Compute(grid, voxelSize);
    body.SetMass(p.mass);
    if (!p.hasDistribution) return;
    body.SetCenterOfMass(p.centerOfMass);
    body.SetInertiaTensor(p.principalInertia);
}

}  // namespace Tessaron::VoxelSystem
