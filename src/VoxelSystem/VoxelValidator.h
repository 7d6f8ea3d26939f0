#pragma once
// The rules every ship obeys, read off its grid: enclosed crew, one reactor core, crew for
// the energy cells, and thrusters and guns working in stacks.
#include <vector>

#include "VoxelSystem/VoxelGrid.h"
#include "VoxelSystem/VoxelStacks.h"

namespace Tessaron::VoxelSystem {

struct VoxelValidator {
    VoxelValidator() = delete;

    static constexpr int RequiredCores = 1;
    static constexpr int EnergyPerCrew = 2;

    // Crew and core.
    // The cell holds Crew and all four planar neighbours hold blocks (outside counts as open).
    static bool IsCrewEnclosed(const VoxelGrid& grid, Vec3i cell);
    // Empties the list when given, appends every open Crew cell; true when none is open.
    static bool ValidateCrew(const VoxelGrid& grid, std::vector<Vec3i>* invalidCrewCells = nullptr);
    static int CoreCount(const VoxelGrid& grid);
    static bool HasRequiredCore(const VoxelGrid& grid);
    // One crew block per two energy cells, rounded up; 0 for a negative count.
    static int RequiredCrew(int energyCount);
    static bool HasEnoughCrew(int crewCount, int energyCount);
    // Crew (not SlaveCrew) against Energy.
    static bool HasEnoughCrew(const VoxelGrid& grid);
    // False without a Core; else every Core has all four planar neighbours occupied.
    static bool IsCoreProtected(const VoxelGrid& grid);
    // Crew enclosed, exactly one Core and enough crew. The list is always filled.
    static bool ValidateShip(const VoxelGrid& grid, std::vector<Vec3i>* invalidCrewCells = nullptr);

    // Thruster stacks.
    // From a thruster, walks along its facing over same-facing thrusters; a non-thruster
    // start comes back unchanged.
    static Vec3i FindOutermostThruster(const VoxelGrid& grid, Vec3i start);
    // 1 plus the same-facing thrusters met walking against the facing; 0 for a non-thruster
    // or a zero facing.
    static int MeasureStackDepth(const VoxelGrid& grid, Vec3i outermost);
    // depth x (1 + (depth - 1) x stackBonus); 0 for depth <= 0.
    static float StackMultiplier(int depth, float stackBonus);
    // Appends one stack per maximal run (results is not emptied), in the grid's cell order.
    static void FindThrusterStacks(const VoxelGrid& grid, std::vector<ThrusterStack>& results, float stackBonus);

    // Weapon stacks: appends one stack per maximal run along `forward` (not emptied first).
    static void FindWeaponStacks(const VoxelGrid& grid, Vec3i forward, std::vector<WeaponStack>& results);

private:
    static bool IsStackMember(const VoxelGrid& grid, Vec3i cell, Vec3i facing);
};

}  // namespace Tessaron::VoxelSystem
