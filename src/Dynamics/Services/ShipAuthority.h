#pragma once
// Who may change a ship's blocks or take a cube on this machine. In an online duel the host
// decides every hit and every scoop, and the client changes its ships only while it replays
// one of the host's records. The network layer provides it and registers at start-up; with
// none registered the game is offline and decides everything itself.
#include "Engine/Core/Service.h"

namespace Tessaron::Dynamics {

class ShipAuthority {
public:
    virtual ~ShipAuthority() = default;

    // This machine is the online client and mirrors the host.
    virtual bool IsReplica() const = 0;
    // Ships may be changed here: offline, on the host, or on the client during a replay.
    virtual bool MayChangeShips() const = 0;

    static bool Replica() {
        const ShipAuthority* authority = Engine::Service<ShipAuthority>::Get();
        return authority && authority->IsReplica();
    }
    static bool ShipsMayChange() {
        const ShipAuthority* authority = Engine::Service<ShipAuthority>::Get();
        return !authority || authority->MayChangeShips();
    }
};

}  // namespace Tessaron::Dynamics
