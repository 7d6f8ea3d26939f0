#pragma once
// The result of checking a design against a budget: issue flags, counts, cost and power.
#include <cstdint>
#include <vector>

#include "VoxelSystem/VoxelTypes.h"

namespace Tessaron::VoxelSystem {

enum class BlueprintIssue : int32_t {
    None = 0,
    Empty = 1,
    MissingCore = 2,
    MultipleCores = 4,
    NoCrew = 8,
    CrewNotEnclosed = 16,
    Disconnected = 32,
    OverCredits = 64,
    OverVoxelCap = 128,
    OverSpan = 256,
    NotEnoughCrew = 512,
};

constexpr BlueprintIssue operator|(BlueprintIssue a, BlueprintIssue b) {
    return static_cast<BlueprintIssue>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr BlueprintIssue operator&(BlueprintIssue a, BlueprintIssue b) {
    return static_cast<BlueprintIssue>(static_cast<int32_t>(a) & static_cast<int32_t>(b));
}
constexpr BlueprintIssue operator~(BlueprintIssue a) { return static_cast<BlueprintIssue>(~static_cast<int32_t>(a)); }
constexpr BlueprintIssue& operator|=(BlueprintIssue& a, BlueprintIssue b) { return a = a | b; }
constexpr BlueprintIssue& operator&=(BlueprintIssue& a, BlueprintIssue b) { return a = a & b; }

// Reused from one validation to the next by its holder; the two lists are filled in place.
class BlueprintReport {
public:
    BlueprintIssue issues = BlueprintIssue::None;
    int voxelCount = 0;
    int cost = 0;
    int creditsRemaining = 0;
    int coreCount = 0;
    int crewCount = 0;  // SlaveCrew not counted
    int energyCount = 0;
    int requiredCrew = 0;
    bool coreProtected = false;
    int thrusterSystems = 0;
    int weaponSystems = 0;
    float powerRatio = 0.0f;
    std::vector<Vec2i> unenclosedCrew;  // design cells
    std::vector<Vec2i> disconnected;    // design cells

    bool IsLegal() const { return issues == BlueprintIssue::None; }
    bool Has(BlueprintIssue issue) const { return (issues & issue) != BlueprintIssue::None; }
};

}  // namespace Tessaron::VoxelSystem
