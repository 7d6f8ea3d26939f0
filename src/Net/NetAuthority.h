#pragma once
// Which machine this is in an online duel and what it may decide. Both machines run the whole
// simulation, but the host decides every hit, scoop and round; the client mirrors the host's
// records and lets its own damage code run only while it replays one of them. Offline (the
// default) this machine decides everything.
#include <cstdint>

#include "Dynamics/Planet/PlanetCatalog.h"
#include "Engine/Core/Event.h"

namespace Tessaron::Net {

// Stored as a 32-bit integer; the values are stable.
enum class NetRole : int32_t {
    Offline = 0,
    Host = 1,
    Client = 2,
};

class NetAuthority {
public:
    NetAuthority() = delete;

    static NetRole Role();
    // Set by the session when a link comes up or goes down; Offline before every scene.
    static void SetRole(NetRole role);

    static bool IsOnline() { return Role() != NetRole::Offline; }
    static bool IsHost() { return Role() == NetRole::Host; }
    // This machine is the online client and mirrors the host.
    static bool IsReplica() { return Role() == NetRole::Client; }
    // Seat 0 is the host's ship and seat 1 the client's; offline the local seat is 0.
    static int LocalSeat() { return IsReplica() ? 1 : 0; }
    static int RemoteSeat() { return IsReplica() ? 0 : 1; }

    // True while one record received from the host is being replayed, so that the ship's
    // damage operations, and everything they set off, run for it.
    static bool ApplyingRemote();
    static void SetApplyingRemote(bool value);

    // True while the client starts a round because the host said so.
    static bool AllowRoundStart();
    static void SetAllowRoundStart(bool value);

    // Ships may be changed here: offline, on the host, or on the client during a replay.
    static bool MayChangeShips() { return !IsReplica() || ApplyingRemote(); }

    // Raised on the host while a round is set up, after the start orbits are laid out and
    // before any ship is spawned: the round's seed, start angle in degrees and planet.
    using RoundStartingEvent = Engine::Event<int32_t, float, Dynamics::PlanetType>;
    static RoundStartingEvent& RoundStarting();
    static void RaiseRoundStarting(int32_t seed, float angle, const Dynamics::PlanetType& planet);

    // Holds one flag for the length of one synchronous call and clears it however the call
    // ends, a failed one (an exception) included, so a client never stays deciding.
    class FlagScope {
    public:
        explicit FlagScope(void (*set)(bool)) : set_(set) { set_(true); }
        ~FlagScope() { set_(false); }
        FlagScope(const FlagScope&) = delete;
        FlagScope& operator=(const FlagScope&) = delete;

    private:
        void (*set_)(bool);
    };
    class RemoteApplyScope : public FlagScope {
    public:
        RemoteApplyScope() : FlagScope(&SetApplyingRemote) {}
    };
    class RoundStartScope : public FlagScope {
    public:
        RoundStartScope() : FlagScope(&SetAllowRoundStart) {}
    };

    // Part of the start-up reset of static state: Offline, both flags off, no listeners.
    static void ResetStatics();
};

}  // namespace Tessaron::Net
