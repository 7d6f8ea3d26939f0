#pragma once
// A round staged for flight and combat tests without the match flow: whether it runs and which
// ship sits in which seat, answered through the match view while the staging lives.
#include "Dynamics/Services/MatchView.h"
#include "Match/MatchState.h"

namespace Tessaron::Testing {

class StagedMatch final : public Dynamics::MatchView {
public:
    StagedMatch() : scope_(this) {}

    void SetState(Core::MatchState state) { state_ = state; }
    // Grows the list to reach the seat.
    void SetShip(int seat, VoxelSystem::ShipVoxelBody* ship) {
        const auto index = static_cast<size_t>(seat);
        if (ships_.size() <= index) ships_.resize(index + 1);
        ships_[index] = ship;
    }

    bool IsRunning() const override { return state_ == Core::MatchState::Running; }
    const Dynamics::ShipList& Ships() const override { return ships_; }

private:
    Engine::Service<Dynamics::MatchView>::Scope scope_;
    Core::MatchState state_ = Core::MatchState::Setup;
    Dynamics::ShipList ships_;
};

}  // namespace Tessaron::Testing
