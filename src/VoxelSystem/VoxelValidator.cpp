/*
 * Checks a ship's grid against the building rules and finds its runs of thrusters and guns. The
 * code keeps no state: each call reads the grid afresh and leaves it unchanged. ValidateShip joins
 * the crew and core checks into one verdict, and core protection is a separate question it does
 * not ask. FindThrusterStacks walks outward to the end of a run, then measures inward from there,
 * while FindWeaponStacks starts at the muzzle end and walks back.
 */
#include "VoxelSystem/VoxelValidator.h"

namespace Tessaron::VoxelSystem {

bool VoxelValidator::IsCrewEnclosed(const VoxelGrid& grid, Vec3i cell) {
    if (grid.TypeAt(cell) != VoxelType::Crew) return false;
    // Any block closes a side, another Crew included; neighbours along Z are not looked at.
    for (const Vec3i& d : VoxelDirections::Planar)
        if (grid.TypeAt(cell + d) == VoxelType::Empty) return false;
    return true;
}

bool VoxelValidator::ValidateCrew(const VoxelGrid& grid, std::vector<Vec3i>* invalidCrewCells) {
    if (invalidCrewCells) invalidCrewCells->clear();
    bool ok = true;
    for (const Vec3i& c : grid.CellsOfType(VoxelType::Crew)) {
        if (IsCrewEnclosed(grid, c)) continue;
        ok = false;
        if (invalidCrewCells) invalidCrewCells->push_back(c);
    }
    return ok;
}

int VoxelValidator::CoreCount(const VoxelGrid& grid) {
    return static_cast<int>(grid.CellsOfType(VoxelType::Core).size());
}

bool VoxelValidator::HasRequiredCore(const VoxelGrid& grid) { return CoreCount(grid) == RequiredCores; }

int VoxelValidator::RequiredCrew(int energyCount) {
    // EnergyPerCrew is 2, so the remainder is 0 or 1 and adding it rounds up: 5 cells need 2 + 1 =
    // 3 crew.
    if (energyCount < 0) return 0;
    // (n + 1) / 2 without overflowing at the top of the int range.
    return energyCount / EnergyPerCrew + energyCount % EnergyPerCrew;
}

bool VoxelValidator::HasEnoughCrew(int crewCount, int energyCount) { return crewCount >= RequiredCrew(energyCount); }

bool VoxelValidator::HasEnoughCrew(const VoxelGrid& grid) {
    return HasEnoughCrew(static_cast<int>(grid.CellsOfType(VoxelType::Crew).size()),
                         static_cast<int>(grid.CellsOfType(VoxelType::Energy).size()));
}

bool VoxelValidator::IsCoreProtected(const VoxelGrid& grid) {
    const CellSet& cores = grid.CellsOfType(VoxelType::Core);
    // Without this the loops would have nothing to reject and a ship with no Core would pass.
    if (cores.empty()) return false;
    for (const Vec3i& c : cores)
        for (const Vec3i& d : VoxelDirections::Planar)
            if (grid.TypeAt(c + d) == VoxelType::Empty) return false;
    return true;
}

bool VoxelValidator::ValidateShip(const VoxelGrid& grid, std::vector<Vec3i>* invalidCrewCells) {
    // Runs before the && chain, so a wrong core count cannot short-circuit it and leave the
    // caller's list unfilled.
    const bool crewOk = ValidateCrew(grid, invalidCrewCells);
    return crewOk && CoreCount(grid) == RequiredCores && HasEnoughCrew(grid);
}

bool VoxelValidator::IsStackMember(const VoxelGrid& grid, Vec3i cell, Vec3i facing) {
    Voxel v;
    // The facing must match exactly, so a thruster turned another way ends the run, as does a cell
    // TryGet cannot read.
    return grid.TryGet(cell, v) && v.type == VoxelType::Thruster && v.facing == facing;
}

Vec3i VoxelValidator::FindOutermostThruster(const VoxelGrid& grid, Vec3i start) {
    Voxel v;
    if (!grid.TryGet(start, v) || v.type != VoxelType::Thruster) return start;
    const Vec3i facing = v.facing;
    // A zero step would test the same cell for ever.
    if (facing == Vec3i(0, 0, 0)) return start;
    Vec3i cell = start;
    while (IsStackMember(grid, cell + facing, facing)) cell += facing;
    return cell;
}

// Counts inward only, so a start in mid-run misses the thrusters further out.
int VoxelValidator::MeasureStackDepth(const VoxelGrid& grid, Vec3i outermost) {
    Voxel v;
    if (!grid.TryGet(outermost, v) || v.type != VoxelType::Thruster) return 0;
    const Vec3i facing = v.facing;
    if (facing == Vec3i(0, 0, 0)) return 0;
    int depth = 1;
    for (Vec3i c = outermost - facing; IsStackMember(grid, c, facing); c -= facing) ++depth;
    return depth;
}

float VoxelValidator::StackMultiplier(int depth, float stackBonus) {
    if (depth <= 0) return 0.0f;
    const float d = static_cast<float>(depth);
    // With a bonus of 0.25, depth 3 gives 3 x (1 + 2 x 0.25) = 4.5.
    return d * (1.0f + (d - 1.0f) * stackBonus);
}

void VoxelValidator::FindThrusterStacks(const VoxelGrid& grid, std::vector<ThrusterStack>& results, float stackBonus) {
    CellSet seen;
    const float baseThrust = grid.GetTypeDef(VoxelType::Thruster).thrust;
    for (const Vec3i& cell : grid.CellsOfType(VoxelType::Thruster)) {
        const Vec3i o = FindOutermostThruster(grid, cell);
        // Every thruster of a run leads to the same outermost cell, so the run is recorded at its
        // first one.
        if (!seen.insert(o).second) continue;
        ThrusterStack s;
        s.axis = grid.At(o).facing;
        s.depth = MeasureStackDepth(grid, o);
        s.outermostCell = o;
        s.exposed = grid.TypeAt(o + s.axis) == VoxelType::Empty;
        s.baseThrust = baseThrust;
        s.multiplier = StackMultiplier(s.depth, stackBonus);
        // For cells y = 0 to 2 facing -Y, the outermost is y = 0 and the root is 0 + 2 = 2.
        s.rootCell = o - s.axis * (s.depth - 1);
        // Thrust pushes against the exhaust direction; a blocked stack is still listed, with zero
        // thrust.
        s.thrustVector = s.exposed ? -Vec3(s.axis) * (baseThrust * s.multiplier) : Vec3(0.0f);
        results.push_back(s);
    }
}

void VoxelValidator::FindWeaponStacks(const VoxelGrid& grid, Vec3i forward, std::vector<WeaponStack>& results) {
    for (const Vec3i& g : grid.CellsOfType(VoxelType::Weapon)) {
        // Only the front gun of a run gets past here, which keeps runs unique without a set of
        // seen cells.
        if (grid.TypeAt(g + forward) == VoxelType::Weapon) continue;
        WeaponStack s;
        s.depth = 1;
        Vec3i r = g;
        // A zero forward would never leave the cell; it names no direction, so no run.
        if (forward != Vec3i(0, 0, 0))
            while (grid.TypeAt(r - forward) == VoxelType::Weapon) {
                ++s.depth;
                r -= forward;
            }
        s.rearCell = r;
        s.frontCell = g;
        s.exposed = grid.TypeAt(g + forward) == VoxelType::Empty;
        results.push_back(s);
    }
}

}  // namespace Tessaron::VoxelSystem
