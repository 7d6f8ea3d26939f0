#include "VoxelSystem/ShipAssembly.h"

#include <cstdlib>

#include "VoxelSystem/BlueprintValidator.h"
#include "VoxelSystem/ShipGenerator.h"

namespace Tessaron::VoxelSystem {

ShipAssembly::ShipAssembly(const ShipBudget* budget)
    : blueprint_(DefaultName), budget_(budget ? budget->Copy() : ShipBudget::Default()) {
    Recheck();
}

int ShipAssembly::HalfSpan() const { return (budget_.maxSpan - 1) / 2; }

bool ShipAssembly::InGrid(Vec2i cell) const {
    const int64_t half = HalfSpan();
    return std::llabs(static_cast<int64_t>(cell.x)) <= half && std::llabs(static_cast<int64_t>(cell.y)) <= half;
}

void ShipAssembly::Recheck() { BlueprintValidator::Validate(blueprint_, budget_, report_); }

void ShipAssembly::Refuse(std::string text) {
    lastRefusal_ = std::move(text);
    OnRefused.Raise();
}

void ShipAssembly::SetBudget(const ShipBudget* budget) {
    budget_ = budget ? budget->Copy() : ShipBudget::Default();
    Recheck();
    OnChanged.Raise();
}

namespace {
// The kinds a design may be built from. Slave crew only ever comes aboard from scooped
// wreckage: it costs nothing, so painting it would give free blocks, and a saved design
// drops it, so the block would vanish on the next load. Such a brush paints nothing, like
// the Empty brush.
bool IsPaintable(VoxelType type) {
    switch (type) {
        case VoxelType::Shell:
        case VoxelType::Crew:
        case VoxelType::Energy:
        case VoxelType::Weapon:
        case VoxelType::Thruster:
        case VoxelType::Core: return true;
        default: return false;
    }
}
}  // namespace

bool ShipAssembly::Place(Vec2i cell) {
    lastRefusal_.clear();
    if (!InGrid(cell) || !IsPaintable(Brush)) return false;
    const bool single = Brush == VoxelType::Core || !Mirror || cell.x == 0;
    const Vec2i mirror = MirrorOf(cell);
    const VoxelType here = blueprint_.TypeAt(cell);
    const VoxelType there = blueprint_.TypeAt(mirror);
    if (here == Brush && (single || there == Brush)) return false;  // nothing would change

    Vec2i oldCore;
    const bool movesCore = Brush == VoxelType::Core && blueprint_.TryFind(VoxelType::Core, oldCore) && oldCore != cell;

    // 64-bit: a loaded design may already sit at the int range of the report.
    int64_t cost = report_.cost + static_cast<int64_t>(budget_.CostOf(Brush)) - budget_.CostOf(here);
    int64_t count = report_.voxelCount + (here == VoxelType::Empty ? 1 : 0);
    if (!single) {
        cost += static_cast<int64_t>(budget_.CostOf(Brush)) - budget_.CostOf(there);
        count += there == VoxelType::Empty ? 1 : 0;
    }
    if (movesCore) {
        cost -= budget_.coreCost;
        count -= 1;
    }
    // A change that adds no block and no cost passes even over the cap or the credits, so a
    // design that is already too big can still be made cheaper.
    if (count > budget_.maxVoxels && count > report_.voxelCount) {
        Refuse("Voxel cap reached (" + std::to_string(budget_.maxVoxels) + ")");
        return false;
    }
    if (cost > budget_.credits && cost > report_.cost) {
        Refuse("Not enough credits");
        return false;
    }
    if (movesCore) blueprint_.Remove(oldCore);  // a design holds one core through editing
    blueprint_.Set(cell, Brush);
    if (!single) blueprint_.Set(mirror, Brush);
    Recheck();
    OnChanged.Raise();
    return true;
}

bool ShipAssembly::Erase(Vec2i cell) {
    lastRefusal_.clear();
    bool removed = blueprint_.Remove(cell);
    if (Mirror && cell.x != 0) removed = blueprint_.Remove(MirrorOf(cell)) || removed;
    if (!removed) return false;
    Recheck();
    OnChanged.Raise();
    return true;
}

void ShipAssembly::Clear() {
    lastRefusal_.clear();
    blueprint_.Clear();
    Recheck();
    OnChanged.Raise();
}

void ShipAssembly::Load(const ShipBlueprint& source) {
    lastRefusal_.clear();
    blueprint_.CopyFrom(source);
    blueprint_.Recenter();
    Recheck();
    OnChanged.Raise();
}

void ShipAssembly::Randomize(ShipArchetype archetype, int seed) {
    Load(*ShipGenerator::Generate(archetype, seed, &budget_));
}

void ShipAssembly::RandomizeVaried(bool anyClass, ShipArchetype archetype, int seed) {
    if (anyClass) Load(*ShipGenerator::GenerateAny(seed, &budget_));
    else Load(*ShipGenerator::GenerateVaried(archetype, seed, &budget_));
}

void ShipAssembly::Rename(const std::string& name) {
    blueprint_.Name = name;
    OnChanged.Raise();
}

}  // namespace Tessaron::VoxelSystem
