// The Shipyard screen's texts and small rules that draw nothing: tier labels, stat lines,
// pips, the first blocker, the set progress and the isometric picture's cube size. Numbers
// with decimals go through the invariant formatting, so a card reads the same whatever
// language the machine is set to.
#include <algorithm>
#include <cmath>

#include "Engine/Core/Math.h"
#include "Interface/Shipyard/ShipChooserView.h"
#include "VoxelSystem/BlueprintValidator.h"

namespace Tessaron::Core {

using Engine::Mathf::RoundToIntHalfEven;
using VoxelSystem::BlueprintValidator;

namespace {

std::string TwoDecimals(float v) { return Engine::FormatInvariant(v, 2); }
std::string OneDecimal(float v) { return Engine::FormatInvariant(v, 1); }

// At most one decimal, none when it would be 0.
std::string UpToOneDecimal(float v) {
    // A value of 2.0 formats as "2.0" and is cut to "2", while 2.5 keeps its decimal. A small
    // negative such as -0.04 can round to "-0.0", which the cut leaves as "-0", so the sign is
    // dropped last.
    std::string s = Engine::FormatInvariant(v, 1);
    if (s.size() >= 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
    if (s == "-0") s = "0";
    return s;
}

// Ties go to the even neighbour: 2.5 gives "2" and 3.5 gives "4".
std::string Whole(float v) { return std::to_string(RoundToIntHalfEven(v)); }

// Rounds first and clamps afterwards, so even a zero stat lights one pip and nothing exceeds five.
int Pip(float v) { return std::clamp(RoundToIntHalfEven(v), 1, 5); }

}  // namespace

std::string ShipChooserView::TierLabel(StartTier tier, const ProgressionRules& rules) {
    const int c = rules.CreditsFor(tier);
    // The short form appears only when no digits would be lost: 12000 reads "OPEN 12K", but 12500
    // reads "OPEN 12500".
    if (tier == StartTier::Open) return c % 1000 != 0 ? "OPEN " + std::to_string(c) : "OPEN " + std::to_string(c / 1000) + "K";
    // The number shown is the enum's value plus one, so reordering StartTier would relabel the
    // tiers.
    return "T" + std::to_string(static_cast<int>(tier) + 1) + " " + std::to_string(c);
}

std::string ShipChooserView::PrimaryLine(const VoxelSystem::PrimaryStats& p) {
    std::string s = "DMG x" + TwoDecimals(p.damage);
    if (p.bolts >= 2) s += " x" + std::to_string(p.bolts);
    // Rate is the reciprocal of the cooldown: 0.25 reads "RATE x4.0". Bolts, burst and gun blocks
    // are mentioned only when they say something, so a single bolt adds no text.
    s += "  RATE x" + OneDecimal(1.0f / p.cooldown) + "  SPEED x" + OneDecimal(p.speed);
    if (p.shrapnel > 0) s += "  BURST " + std::to_string(p.shrapnel);
    if (p.minBlocks >= 2) s += "  NEEDS " + std::to_string(p.minBlocks) + " GUN BLOCKS";
    return s;
}

std::string ShipChooserView::TriggerLine(VoxelSystem::PrimaryWeapon weapon) {
    return "FIRE: " + VoxelSystem::Armaments::TriggerHint(weapon);
}

std::string ShipChooserView::SpecialLine(const VoxelSystem::SpecialStats& sp) {
    // A cooldown of zero or less stands for having no special at all, so no other field is read.
    if (sp.cooldown <= 0) return "NOTHING ON THE SECOND TRIGGER";
    std::string s = "COOLDOWN " + UpToOneDecimal(sp.cooldown) + "s  ENERGY " + std::to_string(sp.energyCost);
    if (sp.damage > 0) s += "  DMG " + UpToOneDecimal(sp.damage);
    // Infinity has to be caught before Whole, because it has no integer to round to.
    s += "  RANGE " + (std::isinf(sp.range) ? std::string("INFINITE") : Whole(sp.range));
    return s;
}

std::string ShipChooserView::ShieldLine(const VoxelSystem::ShieldStats& sh) {
    return "SHIELD " + std::to_string(sh.rating) + "  SOAKS " + UpToOneDecimal(sh.capacity) + "  UP " +
           OneDecimal(sh.duration) + "s  RECHARGE " + OneDecimal(sh.cooldown) + "s  ENERGY " +
           std::to_string(sh.energyCost);
}

std::string ShipChooserView::IssueSummary(const VoxelSystem::BlueprintReport& report) {
    if (report.IsLegal()) return "READY TO FIGHT";
    std::string first;
    // Starting at -1 makes the first issue found bring the count to 0, so it ends as the number of
    // issues beyond the described one: three issues give "(+2 more)". The order of AllIssues
    // decides which one is described.
    int more = -1;
    for (VoxelSystem::BlueprintIssue issue : BlueprintValidator::AllIssues) {
        if (!report.Has(issue)) continue;
        if (more < 0) first = BlueprintValidator::Describe(issue, &report);
        ++more;
    }
    if (more >= 1) first += "  (+" + std::to_string(more) + " more)";
    return first;
}

std::string ShipChooserView::FirstBlocker(std::span<const VoxelSystem::BlueprintReport* const> reports) {
    for (size_t p = 0; p < reports.size(); ++p) {
        const VoxelSystem::BlueprintReport* report = reports[p];
        // Empty entries are skipped but keep their place in the numbering: with a null, a legal
        // and a faulty report, the text begins "PLAYER 3: ".
        if (!report || report->IsLegal()) continue;
        for (VoxelSystem::BlueprintIssue issue : BlueprintValidator::AllIssues)
            if (report->Has(issue))
                return "PLAYER " + std::to_string(p + 1) + ": " + BlueprintValidator::Describe(issue, report);
    }
    return {};
}

std::string ShipChooserView::SetProgressLine(const MatchProgression* progression) {
    if (!progression) return {};
    const ProgressionRules& r = progression->Rules();
    const std::string base = "After every " + std::to_string(r.roundsPerSet) + " rounds you return here: +" +
                             std::to_string(r.creditsPerSet) + " credits and the value of the cubes you scooped (up to " +
                             std::to_string(r.maxCredits) + ").";
    const int sets = progression->SetsCompleted(), rounds = progression->RoundsInSet();
    // Before any round has been played only the general rule is shown, without a position in the
    // set.
    if (sets <= 0 && rounds <= 0) return base;
    // Counts what is finished and shows what comes next: one set and two rounds done read "SET 2,
    // ROUND 3". The min keeps a full set from announcing a round past its last.
    return "SET " + std::to_string(sets + 1) + ", ROUND " + std::to_string(std::min(rounds + 1, r.roundsPerSet)) +
           " OF " + std::to_string(r.roundsPerSet) + ".  " + base;
}

std::array<int, 2> ShipChooserView::PrimaryPips(const VoxelSystem::PrimaryStats& p) {
    // Firepower counts the whole volley: damage 1 with one bolt gives 2.5, which rounds to 2 pips,
    // and with two bolts 5. The 0.1 floor keeps the rate's divisor above zero; a cooldown of 0.5
    // already fills all five.
    return {Pip(2.5f * p.damage * static_cast<float>(p.bolts)), Pip(2.5f / std::max(p.cooldown, 0.1f))};
}

std::array<int, 2> ShipChooserView::SpecialPips(const VoxelSystem::SpecialStats& sp) {
    // Readiness loses one pip for each 2.4 of cooldown above 2.5: 2.5 gives 5 pips, 4.9 gives 4
    // and 12.1 gives 1. Damage 2 gives 3 pips.
    return {Pip(5.0f - (sp.cooldown - 2.5f) / 2.4f), Pip(1.5f * sp.damage)};
}

float ShipChooserView::IsoCellSize(const Rect& area, Engine::Vec2i min, Engine::Vec2i max, float u) {
    // Both bounds are inclusive, so each side adds one and a single cell still gives n = 2, never
    // a zero divisor.
    const float n = static_cast<float>((max.x - min.x + 1) + (max.y - min.y + 1));
    // The tightest of three limits wins: width, height and a cap of 3.2u. A 3 by 5 design has n =
    // 8, so an area of 160 by 51 with u = 10 allows 9.2, 9.6 and 32, and the cubes are drawn at
    // 9.2.
    return std::min({0.92f * area.width / (2 * n), 0.96f * area.height / (0.5f * n + 1.1f), 3.2f * u});
}

}  // namespace Tessaron::Core
