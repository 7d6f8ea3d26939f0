#pragma once
// What the match flow asks of the network roles: whether this machine may start and end rounds,
// which seat it flies, the host's announcement of each round, and the remote seat's input. The
// network layer provides it and registers at start-up; with none registered the game is
// offline: this machine decides every round and flies seat 0.
#include <cstdint>

#include "Dynamics/Planet/PlanetCatalog.h"
#include "Engine/Core/Service.h"

namespace Tessaron::Engine {
class GameObject;
}

namespace Tessaron::Core {

class MatchAuthority {
public:
    virtual ~MatchAuthority() = default;

    virtual bool IsOnline() const = 0;
    virtual bool IsHost() const = 0;
    // The online client, which never starts or ends a round by itself.
    virtual bool IsReplica() const = 0;
    // Set only while the client starts a round because the host said so.
    virtual bool AllowRoundStart() const = 0;
    virtual int LocalSeat() const = 0;
    // The host's round seed, start angle and planet, before any ship of the round is spawned.
    virtual void RaiseRoundStarting(int32_t seed, float angle, const Dynamics::PlanetType& planet) = 0;
    // Flies the ship on this object from the control records the other machine sends.
    virtual void AddRemoteInput(Engine::GameObject& ship) = 0;

    static const MatchAuthority* Current() { return Engine::Service<MatchAuthority>::Get(); }
    static MatchAuthority* Mutable() { return Engine::Service<MatchAuthority>::Get(); }

    static bool Online() { return Current() && Current()->IsOnline(); }
    static bool Host() { return Current() && Current()->IsHost(); }
    static bool Replica() { return Current() && Current()->IsReplica(); }
    static bool RoundStartAllowed() { return Current() && Current()->AllowRoundStart(); }
    static int Local() { return Current() ? Current()->LocalSeat() : 0; }
};

}  // namespace Tessaron::Core
