#pragma once
// Random but legal ship designs of the five classes. A design comes out in three stages: a
// plan is rolled from a seeded generator, the plan is built into a design and its surplus
// hull trimmed, and the loop tries plans of shrinking size and fresh seeds until one passes
// the design rules under the (capped) budget. The same class, seed, budget and wildcard
// flag always give the same design, cell for cell, and the same name.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/Math.h"
#include "Engine/Core/SeededRandom.h"
#include "VoxelSystem/BlueprintReport.h"
#include "VoxelSystem/ShipArchetype.h"
#include "VoxelSystem/ShipBlueprint.h"
#include "VoxelSystem/ShipBudget.h"

namespace Tessaron::VoxelSystem {

// The enumeration name ("Dart" .. "Bastion"); a value outside it is written as its number.
std::string ArchetypeName(ShipArchetype archetype);

// Where a generated design came from; for tests, tools and the benchmark.
enum class GenerationStage { FullPlan, CompactPlan, Fallback };

struct GenerationTrace {
    GenerationStage stage = GenerationStage::Fallback;
    int attempt = -1;       // the full try or compact level that gave the design; -1 for a fallback
    int fullTries = 0;      // full plans rolled
    int compactTries = 0;   // compact plans rolled
    uint32_t fullValidated = 0;     // bit i: full try i was put to the final check
    uint32_t compactValidated = 0;  // bit L: compact level L was put to the final check
};

class ShipGenerator {
public:
    ShipGenerator() = delete;

    static constexpr int MaxAttempts = 16;
    static constexpr int CompactLevels = 12;
    static constexpr int WildcardOneIn = 8;
    static constexpr const char* WildcardSuffix = " Wildcard";
    static constexpr int LowestRandomCredits = 350;
    static constexpr int MaxRollCredits = 1000;
    static constexpr int CoreRow = 1;
    static constexpr int FirstCrewRow = 3;

    // A rolled plan: per-row half-widths round x = 0 (row r is the cell row y = r, row 0 the
    // stern) and the columns of crew, guns and thrusters.
    struct Plan {
        std::vector<int> halfWidths;
        bool centreCrew = false;
        int sideCrewX = 0;
        int crewY = 0;
        int centreWeaponDepth = 0;
        int sideWeaponX = 0;
        int sideWeaponDepth = 0;
        int outerWeaponX = 0;
        int outerWeaponDepth = 0;
        int weaponInset = 0;
        int centreThrusterDepth = 0;
        int sideThrusterX = 0;
        int sideThrusterDepth = 0;
        int outerThrusterX = 0;
        int outerThrusterDepth = 0;
        int thrusterInset = 0;
        bool wildcard = false;
        std::vector<int> leftExtra;   // wildcards only: per-row additions for x < 0
        std::vector<int> rightExtra;  // and for x > 0

        int Length() const { return static_cast<int>(halfWidths.size()); }
        // The hull's reach on one side of a row (side < 0 is the left).
        int Width(int row, int side) const;
    };

    // A candidate cell for an Energy block.
    struct EnergySlot {
        Vec2i cell;
        float score = 0.0f;
    };

    // --- Entry points -----------------------------------------------------------------
    // A missing budget is the default one; budgets above MaxRollCredits are capped.
    static std::unique_ptr<ShipBlueprint> Generate(ShipArchetype archetype, int32_t seed, const ShipBudget* budget);
    static std::unique_ptr<ShipBlueprint> Generate(ShipArchetype archetype, int32_t seed, const ShipBudget* budget,
                                                   bool wildcard, GenerationTrace* trace = nullptr);
    static std::unique_ptr<ShipBlueprint> Generate(ShipArchetype archetype, int32_t seed, const ShipBudget& budget) {
        return Generate(archetype, seed, &budget);
    }
    // The credits themselves are rolled from the seed first (never above the caller's).
    static std::unique_ptr<ShipBlueprint> GenerateVaried(ShipArchetype archetype, int32_t seed,
                                                         const ShipBudget* budget);
    static std::unique_ptr<ShipBlueprint> GenerateAny(int32_t seed, const ShipBudget* budget);
    static ShipArchetype RollArchetype(int32_t seed);
    static int RollCredits(ShipArchetype archetype, int32_t seed, const ShipBudget* budget);
    static bool IsWildcard(ShipArchetype archetype, int32_t seed);

    static int MinCredits(ShipArchetype archetype);
    static int HullCap(ShipArchetype archetype);
    static bool IsMirrorSymmetric(const ShipBlueprint& blueprint);
    static int PowerNeeded(int systems);
    // The last resorts, named "Smallest" (the loop renames them); never validated.
    static std::unique_ptr<ShipBlueprint> Smallest();
    static std::unique_ptr<ShipBlueprint> SmallestWildcard();

    // --- The stages the loop is made of, open for tests and tools -----------------------
    static uint32_t Mix(uint32_t x);
    static ShipBudget Capped(const ShipBudget* budget);
    static int Thrift(ShipArchetype archetype, int credits);
    static int FullPlanCredits(ShipArchetype archetype);
    static int ComfortableCredits(ShipArchetype archetype);
    static std::string NameFor(ShipArchetype archetype, int32_t seed, bool wildcard);

    // Min < max draws N(min, max + 1); otherwise min, without a draw.
    static int Range(Engine::SeededRandom& random, int min, int max);
    static bool Chance(Engine::SeededRandom& random, int percent);
    static Plan RollPlan(ShipArchetype archetype, Engine::SeededRandom& random, int shrink);
    static Plan RollCompactPlan(ShipArchetype archetype, Engine::SeededRandom& random, int level);
    static void RollWildcard(Plan& plan, Engine::SeededRandom& random, int shrink);

    static std::unique_ptr<ShipBlueprint> Build(const Plan& plan, Engine::SeededRandom& random);
    // Removes hull, farthest from the Core first, while the design stays legal, until at
    // most `cap` Shell blocks remain or no removal is possible.
    static void TrimHull(ShipBlueprint& blueprint, int cap, const ShipBudget& budget, BlueprintReport& report,
                         int lengthWeight, bool keepWings);

    // Stack placement (blocks placed). `lopsided` is the wildcard's generator, else null.
    static int PlaceStack(ShipBlueprint& blueprint, int x, int depth, VoxelType type, int direction, int inset);
    static int PlaceSideStack(ShipBlueprint& blueprint, int x, int depth, VoxelType type, int direction, int inset);
    static int PlaceStackPair(ShipBlueprint& blueprint, int x, int depth, VoxelType type, int direction, int inset,
                              Engine::SeededRandom* lopsided);
    static void PlaceEnergy(ShipBlueprint& blueprint, int needed, float middleRow, Engine::SeededRandom& random,
                            bool mirrored);
};

}  // namespace Tessaron::VoxelSystem
