#pragma once
// What flight and combat read of the match: whether a round is running, each seat's live ship
// and the prices ships and salvage are valued at. The match manager provides it and registers
// at start-up; with none registered no round is running, there are no seats and the prices are
// the default budget's.
#include <vector>

#include "Engine/Core/Object.h"
#include "Engine/Core/Service.h"
#include "VoxelSystem/ShipBudget.h"

namespace Tessaron::VoxelSystem {
class ShipVoxelBody;
}

namespace Tessaron::Dynamics {

// One entry per seat, seat 0 first. Entries may be empty or destroyed ships; readers skip them.
using ShipList = std::vector<Engine::Handle<VoxelSystem::ShipVoxelBody>>;

class MatchView {
public:
    virtual ~MatchView() = default;

    virtual bool IsRunning() const = 0;
    // The list belongs to the match: read it within the step, do not keep the reference.
    virtual const ShipList& Ships() const = 0;
    // The block prices the saucer weighs ships by; the default budget's unless the match set
    // its own.
    virtual const VoxelSystem::ShipBudget& SalvagePrices() const { return DefaultPrices(); }

    static const VoxelSystem::ShipBudget& DefaultPrices() {
        static const VoxelSystem::ShipBudget prices = VoxelSystem::ShipBudget::Default();
        return prices;
    }
    // The match's prices, the default budget's with no match registered.
    static const VoxelSystem::ShipBudget& Prices() {
        const MatchView* view = Current();
        return view ? view->SalvagePrices() : DefaultPrices();
    }

    static const MatchView* Current() { return Engine::Service<MatchView>::Get(); }
};

}  // namespace Tessaron::Dynamics
