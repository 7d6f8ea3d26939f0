#pragma once
// The scene's match: its state, the live ship of each seat and the prices salvage is valued
// at. Effects, the planet's atmosphere and the saucer read it; only the match flow writes it.
#include <optional>
#include <vector>

#include "Dynamics/Services/MatchView.h"
#include "Engine/Core/Component.h"
#include "Engine/Core/Object.h"
#include "Match/MatchState.h"
#include "VoxelSystem/ShipBudget.h"

namespace Tessaron::Core {

using Dynamics::ShipList;

class MatchManager : public Engine::Behaviour {
public:
    // The manager that woke last; null once it is destroyed, and before any scene.
    static MatchManager* Instance();

    MatchState State() const { return state_; }
    void SetState(MatchState state) { state_ = state; }

    // One entry per seat, seat 0 first. Entries may be empty or destroyed ships; readers skip
    // them. The list object lives as long as the manager, so readers may keep the reference.
    const ShipList& Ships() const { return ships_; }
    // Grows the list to reach the seat; a negative seat is ignored.
    void SetShip(int seat, VoxelSystem::ShipVoxelBody* ship);

    // The prices set for this match, else the default budget's.
    const VoxelSystem::ShipBudget& SalvagePrices() const;
    void SetSalvagePrices(std::optional<VoxelSystem::ShipBudget> prices) { salvagePrices_ = std::move(prices); }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    MatchState state_ = MatchState::Setup;
    ShipList ships_;
    std::optional<VoxelSystem::ShipBudget> salvagePrices_;
};

}  // namespace Tessaron::Core
