/*
 * Holds the role, the two permission flags and the round-starting event as process-wide state
 * behind static accessors. A hook puts them back to offline defaults before a scene, so nothing
 * carries over from the last one.
 */
#include "Net/NetAuthority.h"

#include "Engine/Core/StartupHooks.h"

namespace Tessaron::Net {

namespace {
NetRole role = NetRole::Offline;
bool applyingRemote = false;
bool allowRoundStart = false;

NetAuthority::RoundStartingEvent& RoundStartingListeners() {
    // Built on first use, so a caller that runs during static initialisation still finds a
    // constructed event.
    static NetAuthority::RoundStartingEvent event;
    return event;
}

void ResetNetAuthority() { NetAuthority::ResetStatics(); }
TESSARON_BEFORE_SCENE(ResetNetAuthority);
}  // namespace

NetRole NetAuthority::Role() { return role; }
void NetAuthority::SetRole(NetRole newRole) { role = newRole; }
bool NetAuthority::ApplyingRemote() { return applyingRemote; }
void NetAuthority::SetApplyingRemote(bool value) { applyingRemote = value; }
bool NetAuthority::AllowRoundStart() { return allowRoundStart; }
void NetAuthority::SetAllowRoundStart(bool value) { allowRoundStart = value; }

NetAuthority::RoundStartingEvent& NetAuthority::RoundStarting() { return RoundStartingListeners(); }

void NetAuthority::RaiseRoundStarting(int32_t seed, float angle, const Dynamics::PlanetType& planet) {
    RoundStartingListeners().Raise(seed, angle, planet);
}

void NetAuthority::ResetStatics() {
    role = NetRole::Offline;
    applyingRemote = false;
    allowRoundStart = false;
    // Listeners from before the reset are gone and have to subscribe again.
    RoundStartingListeners().Clear();
}

}  // namespace Tessaron::Net
