#pragma once
// Power arithmetic: each Energy block feeds two systems (one system = one block of an
// exposed thruster or weapon stack). PowerRouter pairs Energy blocks with the system blocks
// they feed, for the conduit display only.
#include <cstdint>
#include <vector>

#include "VoxelSystem/VoxelGrid.h"

namespace Tessaron::VoxelSystem {

struct PowerBudget {
    PowerBudget() = delete;

    static constexpr int SystemsPerEnergy = 2;

    static int Capacity(int energyCount);
    // 1 when activeSystems <= 0, else clamp01(energyCount x 2 / activeSystems), in floats.
    static float Ratio(int energyCount, int activeSystems);
    // 0 without a Core.
    static float Ratio(int energyCount, int activeSystems, bool hasCore);
    static bool HasCore(const VoxelGrid& grid);
    static int EnergyCount(const VoxelGrid& grid);
    // Summed depths of the exposed stacks.
    static int ThrusterSystems(const VoxelGrid& grid);
    static int WeaponSystems(const VoxelGrid& grid);
    static int ActiveSystems(const VoxelGrid& grid, bool thrusting, bool firing);
    static float Ratio(const VoxelGrid& grid, bool thrusting, bool firing);
};

struct PowerLink {
    Vec3i energyCell{0, 0, 0};
    Vec3i systemCell{0, 0, 0};
    bool operator==(const PowerLink&) const = default;
};

// One per conduit display, reused for every rebuild; the scratch lists only spare
// allocations.
class PowerRouter {
public:
    struct Candidate {
        int energy = 0;  // index into the sorted Energy list
        int system = 0;  // index into the sorted system list
        int64_t sqrDistance = 0;
    };

    // x, then y, then z, ascending.
    static bool ByCell(const Vec3i& a, const Vec3i& b);
    // sqrDistance, then energy, then system, ascending.
    static bool ByDistance(const Candidate& a, const Candidate& b);

    // Clears `results` and fills it nearest pair first; nothing without a grid or a Core.
    void Assign(const VoxelGrid* grid, std::vector<PowerLink>& results);
    // System blocks found by the last assignment.
    int SystemCount() const { return static_cast<int>(systems_.size()); }

private:
    std::vector<Vec3i> energies_;
    std::vector<Vec3i> systems_;
    std::vector<Candidate> candidates_;
    std::vector<int> load_;
    std::vector<bool> fed_;
};

}  // namespace Tessaron::VoxelSystem
