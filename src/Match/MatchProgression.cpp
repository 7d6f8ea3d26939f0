/*
 * Keeps credits and salvage per seat in vectors of equal length, indexed by seat. During a set,
 * RecordSalvage adds up scooped cubes and RecordRound counts rounds; AdvanceSet then folds the
 * salvage into credits and restarts both. RecordRound only reports that the set is full, so the
 * caller must call AdvanceSet to begin the next one. The rules are read through a pointer at each
 * call, so an edit to them counts from the next call on, while credits already dealt stay.
 */
#include "Match/MatchProgression.h"

#include <algorithm>

#include "Dynamics/Wreckage/DebrisScoop.h"
#include "VoxelSystem/ShipBudget.h"

namespace Tessaron::Core {

using VoxelSystem::VoxelType;

int ProgressionRules::CreditsFor(StartTier tier) const {
    if (tier == StartTier::Open) return openCredits;
    if (tierCredits.empty()) return openCredits;
    const int last = static_cast<int>(tierCredits.size()) - 1;
    // A table of two entries gives Tier3 (2) index 1, its last entry.
    const int index = std::clamp(static_cast<int>(tier), 0, last);
    return tierCredits[static_cast<size_t>(index)];
}

// A caller's rules are kept by pointer, not copied, so they must outlive this object.
MatchProgression::MatchProgression(int players, ProgressionRules* rules) : rules_(rules ? rules : &ownRules_) {
    Reset(players, StartTier::Open);
}

void MatchProgression::Reset(int players, StartTier tier) {
    roundsInSet_ = 0;
    setsCompleted_ = 0;
    tier_ = tier;
    const size_t seats = static_cast<size_t>(std::max(players, 1));
    credits_.assign(seats, rules_->CreditsFor(tier));
    salvage_.assign(seats, 0);
    lastSalvage_.assign(seats, 0);
}

bool MatchProgression::SetComplete() const { return rules_->roundsPerSet > 0 && roundsInSet_ >= rules_->roundsPerSet; }

namespace {
bool InRange(int seat, const std::vector<int>& list) { return seat >= 0 && seat < static_cast<int>(list.size()); }
}  // namespace

int MatchProgression::GetCredits(int seat) const {
    return InRange(seat, credits_) ? credits_[static_cast<size_t>(seat)] : rules_->CreditsFor(tier_);
}
int MatchProgression::GetSalvage(int seat) const { return InRange(seat, salvage_) ? salvage_[static_cast<size_t>(seat)] : 0; }
int MatchProgression::GetLastSalvage(int seat) const {
    return InRange(seat, lastSalvage_) ? lastSalvage_[static_cast<size_t>(seat)] : 0;
}

int MatchProgression::SalvageValue(VoxelType type, const VoxelSystem::ShipBudget* prices) const {
    if (type == VoxelType::Core) return rules_->coreSalvageValue;
    if (!Dynamics::DebrisScoop::IsScoopable(type)) return 0;
    // Built on the first call that gets this far and shared by all later ones.
    static const VoxelSystem::ShipBudget defaults = VoxelSystem::ShipBudget::Default();
    const VoxelSystem::ShipBudget& p = prices ? *prices : defaults;
    return p.CostOf(type == VoxelType::SlaveCrew ? VoxelType::Crew : type);
}

int MatchProgression::RecordSalvage(int seat, VoxelType type, const VoxelSystem::ShipBudget* prices) {
    if (!InRange(seat, salvage_)) return 0;
    const int value = SalvageValue(type, prices);
    salvage_[static_cast<size_t>(seat)] += value;
    return value;
}

bool MatchProgression::RecordRound() {
    ++roundsInSet_;
    return SetComplete();
}

void MatchProgression::AdvanceSet() {
    const ProgressionRules& r = *rules_;
    for (size_t i = 0; i < credits_.size(); ++i) {
        // 64 bits: a scene may set gains near the integer limit.
        const int64_t grown = static_cast<int64_t>(credits_[i]) + r.creditsPerSet + salvage_[i];
        const int64_t capped = std::min<int64_t>(r.maxCredits, grown);
        // By the default rules, 1400 credits with 150 salvage grow to 1750 and are cut to 1500.
        // Open credits of 10000 lie above the cap: capped is 1500, and this max keeps the 10000.
        credits_[i] = static_cast<int>(std::max<int64_t>(credits_[i], capped));
        lastSalvage_[i] = salvage_[i];
        salvage_[i] = 0;
    }
    roundsInSet_ = 0;
    ++setsCompleted_;
}

}  // namespace Tessaron::Core
