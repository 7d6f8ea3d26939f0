// The generator's public face: seeds, tries, fallbacks and the credit and class rolls.
// Seed formulas work on unsigned 32-bit words with wrapping arithmetic; a generator is
// seeded with the hash read back as a signed word.
#include "VoxelSystem/ShipGenerator.h"

#include <algorithm>
#include <cstdlib>

#include "VoxelSystem/BlueprintValidator.h"
#include "VoxelSystem/ShipPresets.h"

namespace Tessaron::VoxelSystem {

using Engine::SeededRandom;

namespace {

constexpr int CreditStep = 50;

// Conversion to unsigned is modulo 2^32: a seed of -1 becomes 4294967295, and the products below
// wrap where signed ones would overflow.
uint32_t U(int32_t v) { return static_cast<uint32_t>(v); }
uint32_t U(ShipArchetype a) { return static_cast<uint32_t>(static_cast<int32_t>(a)); }
int32_t Signed(uint32_t v) { return static_cast<int32_t>(v); }

}  // namespace

std::string ArchetypeName(ShipArchetype archetype) {
    switch (archetype) {
        case ShipArchetype::Dart: return "Dart";
        case ShipArchetype::Lance: return "Lance";
        case ShipArchetype::Barge: return "Barge";
        case ShipArchetype::Manta: return "Manta";
        case ShipArchetype::Bastion: return "Bastion";
    }
    return std::to_string(static_cast<int32_t>(archetype));
}

// Each step can be undone (a shift-xor or a multiply by an odd constant), so different inputs
// never share an output, and 0 stays 0. The rolls and generator seeds below all pass through here,
// so a changed constant changes which ship a seed gives.
uint32_t ShipGenerator::Mix(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

// Works on a copy, so the caller's budget keeps its credits; prices, block cap and span limit pass
// through.
ShipBudget ShipGenerator::Capped(const ShipBudget* budget) {
    if (!budget) return ShipBudget::Default();
    ShipBudget b = budget->Copy();
    if (b.credits > MaxRollCredits) b.credits = MaxRollCredits;
    return b;
}

int ShipGenerator::MinCredits(ShipArchetype archetype) {
    switch (archetype) {
        case ShipArchetype::Dart: return 350;
        case ShipArchetype::Lance: return 650;
        case ShipArchetype::Barge: return 700;
        case ShipArchetype::Manta: return 650;
        default: return 900;
    }
}

// A Dart can be built from 350 credits, but a full Dart plan rarely fits below 450: the
// compact plans serve the cheap end.
int ShipGenerator::FullPlanCredits(ShipArchetype archetype) {
    return archetype == ShipArchetype::Dart ? 450 : MinCredits(archetype);
}

int ShipGenerator::ComfortableCredits(ShipArchetype archetype) {
    switch (archetype) {
        case ShipArchetype::Dart: return 450;
        case ShipArchetype::Lance: return 900;
        case ShipArchetype::Barge: return 950;
        case ShipArchetype::Manta: return 900;
        default: return 1000;
    }
}

int ShipGenerator::HullCap(ShipArchetype archetype) {
    switch (archetype) {
        case ShipArchetype::Dart: return 12;
        case ShipArchetype::Lance: return 18;
        case ShipArchetype::Barge: return 24;
        case ShipArchetype::Manta: return 18;
        case ShipArchetype::Bastion: return 28;
    }
    return 24;
}

// The shortfall below the comfortable credits in started hundreds, at most 5; Generate uses it as
// the first full try's shrink. A Lance (900) gives 1 at 800, 2 at 799 and 3 at 650.
int ShipGenerator::Thrift(ShipArchetype archetype, int credits) {
    const int64_t comfortable = ComfortableCredits(archetype);
    if (credits >= comfortable) return 0;
    // 64-bit so that a hugely negative budget cannot overflow.
    return static_cast<int>(std::min<int64_t>(5, (comfortable - credits - 1) / 100 + 1));
}

std::string ShipGenerator::NameFor(ShipArchetype archetype, int32_t seed, bool wildcard) {
    // Reducing first keeps abs within 0 to 999, since the lowest int32 has no positive
    // counterpart. Seeds 7, -7 and 1007 all yield "007", so names are not unique.
    const int digits = std::abs(seed % 1000);  // the remainder keeps the seed's sign
    std::string number = std::to_string(digits);
    if (number.size() < 3) number.insert(0, 3 - number.size(), '0');
    std::string name = ArchetypeName(archetype) + " " + number;
    if (wildcard) name += WildcardSuffix;
    return name;
}

// The class is hashed in too, so one seed may be a wildcard as a Dart and not as a Lance.
bool ShipGenerator::IsWildcard(ShipArchetype archetype, int32_t seed) {
    return Mix(U(archetype) * 7919u + U(seed) * 31u) % WildcardOneIn == 0;
}

ShipArchetype ShipGenerator::RollArchetype(int32_t seed) {
    const uint32_t h = Mix(U(seed) * 7919u + 17u);
    return ShipPresets::All[h % static_cast<uint32_t>(ShipPresets::All.size())];
}

int ShipGenerator::RollCredits(ShipArchetype archetype, int32_t seed, const ShipBudget* budget) {
    const ShipBudget b = Capped(budget);
    const int low = std::min(b.credits, std::max(LowestRandomCredits, MinCredits(archetype)));
    // low never exceeds the credits, so steps is at least 1 and the modulo below never divides by
    // zero. A Lance with 1000 credits has low 650 and 8 steps, giving 650 to 1000 in fifties; with
    // 600 it gets exactly 600.
    const int steps = (b.credits - low) / CreditStep + 1;
    const uint32_t h = Mix(U(seed) * 104729u + U(archetype) * 31u + 5u);
    return low + static_cast<int>(h % static_cast<uint32_t>(steps)) * CreditStep;
}

std::unique_ptr<ShipBlueprint> ShipGenerator::Smallest() {
    auto bp = ShipBlueprint::FromRows("Smallest", {".W.", "SSS", "SCS", "SSS", "ERE", ".T."});
    bp->Recenter();
    return bp;
}

std::unique_ptr<ShipBlueprint> ShipGenerator::SmallestWildcard() {
    // The extra cell in the third row widens the bounding box to four columns, so the top block in
    // column 1 mirrors onto empty column 2 and the design counts as asymmetric.
    auto bp = ShipBlueprint::FromRows("Smallest", {".W..", "SSS.", "SCSS", "SSS.", "ERE.", ".T.."});
    bp->Recenter();
    return bp;
}

std::unique_ptr<ShipBlueprint> ShipGenerator::Generate(ShipArchetype archetype, int32_t seed, const ShipBudget* budget) {
    return Generate(archetype, seed, budget, IsWildcard(archetype, seed));
}

std::unique_ptr<ShipBlueprint> ShipGenerator::Generate(ShipArchetype archetype, int32_t seed, const ShipBudget* budget,
                                                       bool wildcard, GenerationTrace* trace) {
    GenerationTrace local;
    GenerationTrace& t = trace ? *trace : local;
    // Cleared up front so a reused trace carries nothing over; both fallback returns leave stage
    // and attempt at these defaults.
    t = GenerationTrace{};

    const ShipBudget b = Capped(budget);
    const std::string name = NameFor(archetype, seed, wildcard);
    BlueprintReport report;  // one report serves every check and trim of this call
    const int thrift = Thrift(archetype, b.credits);
    const int cap = HullCap(archetype);
    const bool manta = archetype == ShipArchetype::Manta;
    // TrimHull ranks hull by dx squared plus (weight * dy) squared: at 6, a cell one row from the
    // Core ranks level with one six columns away, so the ends go before the wings.
    const int lengthWeight = manta ? 6 : 1;  // a Manta keeps its width and its wing tips
    const bool keepWings = manta;

    if (b.credits >= FullPlanCredits(archetype)) {
        for (int i = 0; i < MaxAttempts; ++i) {
            // A fresh generator per try keeps its draws independent of how many numbers earlier
            // tries used. RollPlan, RollWildcard and Build share it in this order; reordering them
            // would change the ship.
            SeededRandom random(Signed(Mix(U(archetype) * 7919u + U(seed) * 31u + U(i) * 104729u)));
            Plan plan = RollPlan(archetype, random, thrift + i);
            if (wildcard) RollWildcard(plan, random, thrift + i);
            auto design = Build(plan, random);
            design->Name = name;
            ++t.fullTries;
            TrimHull(*design, cap, b, report, lengthWeight, keepWings);
            // Trimming can take the very cells that made a wildcard lopsided; such a try is
            // dropped, even the last one.
            if (wildcard && IsMirrorSymmetric(*design)) continue;
            // A design still above the hull cap is passed over unchecked, except on the last try,
            // where surplus hull is accepted if the design is legal.
            if (i == MaxAttempts - 1 || design->CountOf(VoxelType::Shell) <= cap) {
                t.fullValidated |= 1u << i;
                if (BlueprintValidator::Validate(*design, b, report).IsLegal()) {
                    t.stage = GenerationStage::FullPlan;
                    t.attempt = i;
                    return design;
                }
            }
        }
    }

    // Reached when no full try passed or the credits are below the full-plan threshold: a Dart
    // with 400 starts here.
    for (int level = 0; level < CompactLevels; ++level) {
        SeededRandom seeded(Signed(Mix(U(seed) * 37u + U(archetype) * 6007u + 11u + U(level) * 90001u)));
        Plan plan = RollCompactPlan(archetype, seeded, level);
        if (wildcard) RollWildcard(plan, seeded, 6);
        auto design = Build(plan, seeded);
        design->Name = name;
        ++t.compactTries;
        TrimHull(*design, cap, b, report, lengthWeight, keepWings);
        if (wildcard && IsMirrorSymmetric(*design)) {
            // No level is left to try, so this returns the same design a wildcard would get after
            // the loop.
            if (level == CompactLevels - 1) {
                // Unvalidated fallback: the lopsided smallest design, which may break a
                // budget too small for any ship.
                auto fallback = SmallestWildcard();
                fallback->Name = name;
                return fallback;
            }
            continue;
        }
        if (level == CompactLevels - 1 || design->CountOf(VoxelType::Shell) <= cap) {
            t.compactValidated |= 1u << level;
            if (BlueprintValidator::Validate(*design, b, report).IsLegal()) {
                t.stage = GenerationStage::CompactPlan;
                t.attempt = level;
                return design;
            }
        }
    }

    // Unvalidated fallback: the smallest design (lopsided for a wildcard). It is returned
    // even when the budget cannot afford it, so that a caller always has a ship.
    auto fallback = wildcard ? SmallestWildcard() : Smallest();
    fallback->Name = name;
    return fallback;
}

std::unique_ptr<ShipBlueprint> ShipGenerator::GenerateVaried(ShipArchetype archetype, int32_t seed,
                                                             const ShipBudget* budget) {
    const ShipBudget capped = Capped(budget);
    ShipBudget rolled = capped.Copy();
    // Only the credits change; prices, block cap and span limit stay the caller's. The wildcard
    // flag hashes class and seed alone, so the rolled credits do not affect it.
    rolled.credits = RollCredits(archetype, seed, &capped);
    return Generate(archetype, seed, &rolled);
}

std::unique_ptr<ShipBlueprint> ShipGenerator::GenerateAny(int32_t seed, const ShipBudget* budget) {
    // The class must be rolled first, because the credit and wildcard hashes both take it in along
    // with the seed.
    return GenerateVaried(RollArchetype(seed), seed, budget);
}

}  // namespace Tessaron::VoxelSystem
