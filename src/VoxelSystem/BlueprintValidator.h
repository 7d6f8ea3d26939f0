#pragma once
// Checks a design against a budget and words each issue as the Shipyard shows it.
#include <array>
#include <string>
#include <vector>

#include "VoxelSystem/BlueprintReport.h"
#include "VoxelSystem/ShipBlueprint.h"
#include "VoxelSystem/ShipBudget.h"

namespace Tessaron::VoxelSystem {

struct BlueprintValidator {
    BlueprintValidator() = delete;

    // Empty to NotEnoughCrew in value order: the order screens list problems in.
    static constexpr std::array<BlueprintIssue, 10> AllIssues{
        BlueprintIssue::Empty,         BlueprintIssue::MissingCore,     BlueprintIssue::MultipleCores,
        BlueprintIssue::NoCrew,        BlueprintIssue::CrewNotEnclosed, BlueprintIssue::Disconnected,
        BlueprintIssue::OverCredits,   BlueprintIssue::OverVoxelCap,    BlueprintIssue::OverSpan,
        BlueprintIssue::NotEnoughCrew};

    // Fills `report` (its lists in place) and returns it.
    static BlueprintReport& Validate(const ShipBlueprint& blueprint, const ShipBudget& budget,
                                     BlueprintReport& report);
    // Into a fresh report.
    static BlueprintReport Validate(const ShipBlueprint& blueprint, const ShipBudget& budget);
    static bool IsLegal(const ShipBlueprint& blueprint, const ShipBudget& budget);
    // Empties `results`, then lists every cell outside the largest 4-connected part (the
    // first found of equal parts is the main body).
    static void FindDisconnected(const ShipBlueprint& blueprint, std::vector<Vec2i>& results);
    // The sentence of a single flag; empty for None or a combination.
    static std::string Describe(BlueprintIssue issue);
    // With the counts for NotEnoughCrew when a report is given.
    static std::string Describe(BlueprintIssue issue, const BlueprintReport* report);
};

}  // namespace Tessaron::VoxelSystem
