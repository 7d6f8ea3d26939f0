#pragma once
// What flight and combat read of the match: whether a round is running and each seat's live
// ship. The match manager provides it and registers at start-up; with none registered no round
// is running and there are no seats.
#include <vector>

#include "Engine/Core/Object.h"
#include "Engine/Core/Service.h"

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

    static const MatchView* Current() { return Engine::Service<MatchView>::Get(); }
};

}  // namespace Tessaron::Dynamics
