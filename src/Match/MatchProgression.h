#pragma once
// Credits across the sets of a match. The start tier fixes every seat's first budget; at the end
// of each set a seat's credits grow by a fixed amount plus the salvage it scooped, up to a cap,
// and never fall.
#include <cstdint>
#include <vector>

#include "VoxelSystem/VoxelTypes.h"

namespace Tessaron::VoxelSystem {
class ShipBudget;
}

namespace Tessaron::Core {

enum class StartTier : int32_t {
    Tier1 = 0,
    Tier2 = 1,
    Tier3 = 2,
    Open = 3,
};

// The match's tuning; the scene may change any of it.
struct ProgressionRules {
    std::vector<int> tierCredits{400, 700, 1000};
    int roundsPerSet = 3;  // 0 or less: sets never end
    int creditsPerSet = 200;
    int maxCredits = 1500;  // cap on what a set's gain can raise credits to
    int openCredits = 10000;
    int coreSalvageValue = 100;

    // Open gives openCredits; any other value its tier's entry, clamped to the table's ends.
    int CreditsFor(StartTier tier) const;
};

class MatchProgression {
public:
    static constexpr StartTier DefaultTier = StartTier::Open;

    // Shares the rules with the match; without any, a default set of its own.
    MatchProgression(int players, ProgressionRules* rules);
    MatchProgression(const MatchProgression&) = delete;  // may point at its own rules
    MatchProgression& operator=(const MatchProgression&) = delete;

    // Renews every seat (at least one) at the tier's credits and restarts the set counts.
    void Reset(int players, StartTier tier);
    void SetTier(StartTier tier) { Reset(PlayerCount(), tier); }

    int PlayerCount() const { return static_cast<int>(credits_.size()); }
    StartTier Tier() const { return tier_; }
    int RoundsInSet() const { return roundsInSet_; }
    void SetRoundsInSet(int rounds) { roundsInSet_ = rounds; }
    int SetsCompleted() const { return setsCompleted_; }
    bool SetComplete() const;
    const ProgressionRules& Rules() const { return *rules_; }
    ProgressionRules& Rules() { return *rules_; }

    // Out of range: the tier's credits, and no salvage.
    int GetCredits(int seat) const;
    int GetSalvage(int seat) const;
    int GetLastSalvage(int seat) const;

    // What a scooped cube of the type is worth at these prices (the default budget's when
    // null): a Core its fixed value, Slave Crew as Crew, what cannot be scooped nothing.
    int SalvageValue(VoxelSystem::VoxelType type, const VoxelSystem::ShipBudget* prices) const;
    // Adds the cube's value to the seat's salvage of this set and returns it; 0 out of range.
    int RecordSalvage(int seat, VoxelSystem::VoxelType type, const VoxelSystem::ShipBudget* prices);
    // One more round in the set; whether the set is now complete.
    bool RecordRound();
    void AdvanceSet();

private:
    ProgressionRules ownRules_;
    ProgressionRules* rules_;
    std::vector<int> credits_;
    std::vector<int> salvage_;
    std::vector<int> lastSalvage_;
    StartTier tier_ = StartTier::Open;
    int roundsInSet_ = 0;
    int setsCompleted_ = 0;
};

}  // namespace Tessaron::Core
