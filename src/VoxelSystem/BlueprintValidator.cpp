/*
 * Measures a design, collects the rules it breaks as flags, and words those flags for display.
 * Validate fills the caller's report in stages: counts and cost from the design first, then,
 * unless the design is empty or too wide, enclosure, connection and power with the help of a grid
 * built from it. The early exits leave the later fields at the defaults set at the start, so an
 * OverSpan report says nothing about enclosure or connection. FindDisconnected works on design
 * cells alone and needs no grid.
 */
#include "VoxelSystem/BlueprintValidator.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

#include "VoxelSystem/PowerBudget.h"
#include "VoxelSystem/VoxelValidator.h"

namespace Tessaron::VoxelSystem {

BlueprintReport& BlueprintValidator::Validate(const ShipBlueprint& blueprint, const ShipBudget& budget,
                                              BlueprintReport& report) {
    // The report may hold an earlier result, so every field is set again before the first return.
    report.issues = BlueprintIssue::None;
    report.unenclosedCrew.clear();
    report.disconnected.clear();

    report.voxelCount = blueprint.Count();
    report.cost = budget.CostOf(blueprint);
    // The subtraction runs in 64 bits and is clamped, since int could overflow: credits of
    // -2000000000 less a cost of 2000000000 gives the int minimum.
    report.creditsRemaining = static_cast<int>(std::clamp<int64_t>(
        int64_t{budget.credits} - report.cost, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    report.coreCount = blueprint.CountOf(VoxelType::Core);
    report.crewCount = blueprint.CountOf(VoxelType::Crew);
    report.energyCount = blueprint.CountOf(VoxelType::Energy);
    report.requiredCrew = VoxelValidator::RequiredCrew(report.energyCount);
    report.coreProtected = false;
    report.thrusterSystems = 0;
    report.weaponSystems = 0;
    report.powerRatio = 0.0f;

    // A design with no crew at all gets NoCrew instead of this flag.
    if (report.crewCount > 0 && report.crewCount < report.requiredCrew) report.issues |= BlueprintIssue::NotEnoughCrew;
    if (report.cost > budget.credits) report.issues |= BlueprintIssue::OverCredits;
    if (report.voxelCount > budget.maxVoxels) report.issues |= BlueprintIssue::OverVoxelCap;

    if (blueprint.Count() == 0) {
        report.issues |= BlueprintIssue::Empty | BlueprintIssue::MissingCore | BlueprintIssue::NoCrew;
        return report;
    }

    // Past the grid limit no grid is built, whatever the budget allows.
    const auto [width, height] = blueprint.Span64();
    if (width > budget.maxSpan || height > budget.maxSpan || width > ShipBlueprint::MaxGridSpan ||
        height > ShipBlueprint::MaxGridSpan) {
        report.issues |= BlueprintIssue::OverSpan;
        if (report.coreCount == 0) report.issues |= BlueprintIssue::MissingCore;
        if (report.coreCount > 1) report.issues |= BlueprintIssue::MultipleCores;
        if (report.crewCount == 0) report.issues |= BlueprintIssue::NoCrew;
        return report;
    }

    const std::unique_ptr<VoxelGrid> grid = blueprint.ToGrid();
    report.coreProtected = VoxelValidator::IsCoreProtected(*grid);

    if (report.coreCount == 0)
        report.issues |= BlueprintIssue::MissingCore;
    else if (VoxelValidator::CoreCount(*grid) != 1)
        report.issues |= BlueprintIssue::MultipleCores;

    if (report.crewCount == 0) report.issues |= BlueprintIssue::NoCrew;

    std::vector<Vec3i> openCrew;
    if (!VoxelValidator::ValidateCrew(*grid, &openCrew)) {
        report.issues |= BlueprintIssue::CrewNotEnclosed;
        // Grid cells are counted from the design's lowest corner, so that corner is added back:
        // with a minimum of (-3, 2), grid cell (1, 0) is design cell (-2, 2).
        Vec2i min, max;
        blueprint.TryGetBounds(min, max);
        for (const Vec3i& c : openCrew) report.unenclosedCrew.emplace_back(c.x + min.x, c.y + min.y);
    }

    FindDisconnected(blueprint, report.disconnected);
    if (!report.disconnected.empty()) report.issues |= BlueprintIssue::Disconnected;

    report.thrusterSystems = PowerBudget::ThrusterSystems(*grid);
    report.weaponSystems = PowerBudget::WeaponSystems(*grid);
    report.powerRatio = PowerBudget::Ratio(PowerBudget::EnergyCount(*grid),
                                           report.thrusterSystems + report.weaponSystems, PowerBudget::HasCore(*grid));
    return report;
}

BlueprintReport BlueprintValidator::Validate(const ShipBlueprint& blueprint, const ShipBudget& budget) {
    BlueprintReport report;
    Validate(blueprint, budget, report);
    return report;
}

// Runs the full check each time; when a report is already at hand, its own IsLegal gives the
// answer without another pass.
bool BlueprintValidator::IsLegal(const ShipBlueprint& blueprint, const ShipBudget& budget) {
    return Validate(blueprint, budget).IsLegal();
}

void BlueprintValidator::FindDisconnected(const ShipBlueprint& blueprint, std::vector<Vec2i>& results) {
    results.clear();
    // Holds the cells not yet reached by any part; a cell leaves it as it is pushed, so none is
    // pushed twice.
    std::unordered_set<Vec2i, Engine::CellHash> remaining;
    for (const auto& [cell, kind] : blueprint) remaining.insert(cell);

    std::vector<Vec2i> largest, part, stack;
    // Diagonals are not listed, so blocks touching only at a corner do not join each other.
    static constexpr Vec2i Neighbours[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& [seed, kind] : blueprint) {  // the earliest remaining cell in map order
        if (remaining.erase(seed) == 0) continue;
        part.clear();
        stack.clear();
        stack.push_back(seed);
        while (!stack.empty()) {
            const Vec2i c = stack.back();
            stack.pop_back();
            part.push_back(c);
            for (const Vec2i& d : Neighbours) {
                // Cells at the edge of the int range have no neighbour beyond it.
                const int64_t nx = int64_t{c.x} + d.x, ny = int64_t{c.y} + d.y;
                if (nx < std::numeric_limits<int>::min() || nx > std::numeric_limits<int>::max() ||
                    ny < std::numeric_limits<int>::min() || ny > std::numeric_limits<int>::max())
                    continue;
                const Vec2i n{static_cast<int>(nx), static_cast<int>(ny)};
                if (remaining.erase(n) != 0) stack.push_back(n);
            }
        }
        // The strict comparison keeps the first of equal parts, and the loser goes to the results.
        // Parts of 2, 5 and 5 cells, in that order, report 7 cells: the 2 when the first 5
        // displaces it, then the second 5. The swap leaves the displaced cells in part, which the
        // next seed clears.
        if (part.size() > largest.size()) {
            results.insert(results.end(), largest.begin(), largest.end());
            std::swap(largest, part);
        } else {
            results.insert(results.end(), part.begin(), part.end());
        }
    }
}

std::string BlueprintValidator::Describe(BlueprintIssue issue) {
    // Each case matches one exact flag, so a combined value must be split by the caller; otherwise
    // it reaches the empty text below.
    switch (issue) {
        case BlueprintIssue::Empty: return "Nothing built yet: pick a ready-made ship or place some blocks";
        case BlueprintIssue::MissingCore: return "No Core: place exactly 1 Core (blue). It powers the ship";
        case BlueprintIssue::MultipleCores: return "Too many Cores: a ship has exactly 1";
        case BlueprintIssue::NoCrew: return "No Crew: place at least 1 Crew (green)";
        case BlueprintIssue::CrewNotEnclosed:
            return "A Crew block is open to space: put any block on all four of its sides";
        case BlueprintIssue::Disconnected: return "Some blocks are cut off: join every piece to the main body";
        case BlueprintIssue::OverCredits: return "Over budget: remove something or pick a higher Start Tier";
        case BlueprintIssue::OverVoxelCap: return "Too many blocks: remove some";
        case BlueprintIssue::OverSpan: return "Too long or too wide: make it smaller";
        case BlueprintIssue::NotEnoughCrew: return "Needs more Crew: 1 for every 2 Energy";
        case BlueprintIssue::None: break;
    }
    return "";
}

std::string BlueprintValidator::Describe(BlueprintIssue issue, const BlueprintReport* report) {
    // The counts come from the report, so it has to be the one filled for the same design. Without
    // a report the general sentence is used.
    if (issue == BlueprintIssue::NotEnoughCrew && report)
        return "Needs " + std::to_string(report->requiredCrew) + " Crew for " + std::to_string(report->energyCount) +
               " Energy (has " + std::to_string(report->crewCount) + ")";
    return Describe(issue);
}

}  // namespace Tessaron::VoxelSystem
