/*
 * Answers the authority questions of the ship and match code by forwarding each one to a static
 * function of NetAuthority. Two adapters without state of their own implement the abstract
 * services, and Register hands their addresses to the engine's service registry.
 */
#include "Net/NetServices.h"

#include "Dynamics/Services/ShipAuthority.h"
#include "Engine/Core/GameObject.h"
#include "Match/MatchAuthority.h"
#include "Net/NetAuthority.h"
#include "Net/RemoteShipInput.h"

namespace Tessaron::Net {

namespace {

class NetShipAuthority final : public Dynamics::ShipAuthority {
public:
    bool IsReplica() const override { return NetAuthority::IsReplica(); }
    bool MayChangeShips() const override { return NetAuthority::MayChangeShips(); }
};

class NetMatchAuthority final : public Core::MatchAuthority {
public:
    bool IsOnline() const override { return NetAuthority::IsOnline(); }
    bool IsHost() const override { return NetAuthority::IsHost(); }
    bool IsReplica() const override { return NetAuthority::IsReplica(); }
    bool AllowRoundStart() const override { return NetAuthority::AllowRoundStart(); }
    int LocalSeat() const override { return NetAuthority::LocalSeat(); }
    void RaiseRoundStarting(int32_t seed, float angle, const Dynamics::PlanetType& planet) override {
        NetAuthority::RaiseRoundStarting(seed, angle, planet);
    }
    void AddRemoteInput(Engine::GameObject& ship) override {
        // A ship that already carries a RemoteShipInput keeps it, so a repeated call for the same
        // ship adds nothing.
        if (!ship.GetComponent<RemoteShipInput>()) ship.AddComponent<RemoteShipInput>();
    }
};

// Both live in static storage because Register gives out plain pointers to them.
NetShipAuthority g_shipAuthority;
NetMatchAuthority g_matchAuthority;

}  // namespace

void NetServices::Register() {
    Engine::Service<Dynamics::ShipAuthority>::Register(&g_shipAuthority);
    Engine::Service<Core::MatchAuthority>::Register(&g_matchAuthority);
}

}  // namespace Tessaron::Net
