/*
 * Measures how far a ship's Energy blocks cover its running systems, and pairs those blocks with
 * the system blocks they feed. The grid ratio combines the Energy count, the blocks of exposed
 * stacks that are in use, and the presence of a Core. The router works apart from that ratio: it
 * gathers the blocks of exposed stacks, in use or not, and links them by distance under the same
 * per-block limit.
 */
#include "VoxelSystem/PowerBudget.h"

#include <algorithm>

namespace Tessaron::VoxelSystem {

// The product is formed in 64 bits and then capped: 3 blocks give 6, while 2000000000 would give
// 4000000000 and returns 2147483647.
int PowerBudget::Capacity(int energyCount) {
    const int64_t c = int64_t{SystemsPerEnergy} * std::max(0, energyCount);
    return static_cast<int>(std::min<int64_t>(c, INT32_MAX));
}

// With 3 Energy blocks and 8 active systems this is 6 / 8 = 0.75. The 2.0f mirrors
// SystemsPerEnergy, so the two must change together.
float PowerBudget::Ratio(int energyCount, int activeSystems) {
    if (activeSystems <= 0) return 1.0f;
    return Engine::Mathf::Clamp01(static_cast<float>(energyCount) * 2.0f / static_cast<float>(activeSystems));
}

// A missing Core outranks idleness: even with no active systems the result is 0, not 1.
float PowerBudget::Ratio(int energyCount, int activeSystems, bool hasCore) {
    return hasCore ? Ratio(energyCount, activeSystems) : 0.0f;
}

bool PowerBudget::HasCore(const VoxelGrid& grid) { return !grid.CellsOfType(VoxelType::Core).empty(); }

int PowerBudget::EnergyCount(const VoxelGrid& grid) {
    return static_cast<int>(grid.CellsOfType(VoxelType::Energy).size());
}

int PowerBudget::ThrusterSystems(const VoxelGrid& grid) {
    int sum = 0;
    for (const ThrusterStack& s : grid.ThrusterStacks())
        if (s.exposed) sum += s.depth;
    return sum;
}

int PowerBudget::WeaponSystems(const VoxelGrid& grid) {
    int sum = 0;
    for (const WeaponStack& s : grid.WeaponStacks())
        if (s.exposed) sum += s.depth;
    return sum;
}

int PowerBudget::ActiveSystems(const VoxelGrid& grid, bool thrusting, bool firing) {
    return (thrusting ? ThrusterSystems(grid) : 0) + (firing ? WeaponSystems(grid) : 0);
}

float PowerBudget::Ratio(const VoxelGrid& grid, bool thrusting, bool firing) {
    return Ratio(EnergyCount(grid), ActiveSystems(grid, thrusting, firing), HasCore(grid));
}

bool PowerRouter::ByCell(const Vec3i& a, const Vec3i& b) { return Engine::CellLess{}(a, b); }

// The index tie-breaks order equally distant pairs by cell, so the links do not depend on the
// order in which the grid lists its blocks.
bool PowerRouter::ByDistance(const Candidate& a, const Candidate& b) {
    if (a.sqrDistance != b.sqrDistance) return a.sqrDistance < b.sqrDistance;
    if (a.energy != b.energy) return a.energy < b.energy;
    return a.system < b.system;
}

// All lists are emptied before the early return, so losing the Core leaves neither old links nor
// an old SystemCount.
void PowerRouter::Assign(const VoxelGrid* grid, std::vector<PowerLink>& results) {
    results.clear();
    energies_.clear();
    systems_.clear();
    candidates_.clear();
    load_.clear();
    fed_.clear();
    if (!grid || !PowerBudget::HasCore(*grid)) return;

    const CellSet& energy = grid->CellsOfType(VoxelType::Energy);
    energies_.assign(energy.begin(), energy.end());
    std::sort(energies_.begin(), energies_.end(), ByCell);

    for (const ThrusterStack& s : grid->ThrusterStacks()) {
        if (!s.exposed) continue;
        for (int i = 0; i < s.depth; ++i) systems_.push_back(s.rootCell + s.axis * i);
    }
    for (const WeaponStack& s : grid->WeaponStacks()) {
        if (!s.exposed) continue;
        for (int i = 0; i < s.depth; ++i) systems_.push_back(s.rearCell + VoxelDirections::Forward * i);
    }
    std::sort(systems_.begin(), systems_.end(), ByCell);

    load_.assign(energies_.size(), 0);
    fed_.assign(systems_.size(), false);
    candidates_.reserve(energies_.size() * systems_.size());
    for (size_t e = 0; e < energies_.size(); ++e) {
        for (size_t s = 0; s < systems_.size(); ++s) {
            const int64_t dx = int64_t{energies_[e].x} - systems_[s].x;
            const int64_t dy = int64_t{energies_[e].y} - systems_[s].y;
            const int64_t dz = int64_t{energies_[e].z} - systems_[s].z;
            candidates_.push_back({static_cast<int>(e), static_cast<int>(s), dx * dx + dy * dy + dz * dz});
        }
    }
    std::sort(candidates_.begin(), candidates_.end(), ByDistance);

    // Greedy pass: a lone Energy block with systems at squared distances 1, 4 and 9 takes the
    // first two, and the third stays unlinked because the load is already 2.
    for (const Candidate& c : candidates_) {
        const auto e = static_cast<size_t>(c.energy);
        const auto s = static_cast<size_t>(c.system);
        if (fed_[s] || load_[e] >= PowerBudget::SystemsPerEnergy) continue;
        fed_[s] = true;
        ++load_[e];
        results.push_back({energies_[e], systems_[s]});
    }
}

}  // namespace Tessaron::VoxelSystem
