#pragma once
// Who may change a ship's blocks or take a cube on this machine. In an online duel the host
// decides every hit and every scoop; the client mirrors the host's records and lets its own
// damage code run only while it replays one of them.
#include <cstdint>

namespace Tessaron::Net {

enum class NetRole : uint8_t {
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

    // This machine is the online client and mirrors the host.
    static bool IsReplica();

    // True while one record received from the host is being replayed, so that the ship's
    // damage operations, and everything they set off, run for it.
    static bool ApplyingRemote();
    static void SetApplyingRemote(bool value);

    // Ships may be changed here: offline, on the host, or on the client during a replay.
    static bool MayChangeShips() { return !IsReplica() || ApplyingRemote(); }

    // Sets ApplyingRemote for the replay of one record and clears it however the replay
    // ends, a failed one (an exception) included.
    class RemoteApplyScope {
    public:
        RemoteApplyScope() { SetApplyingRemote(true); }
        ~RemoteApplyScope() { SetApplyingRemote(false); }
        RemoteApplyScope(const RemoteApplyScope&) = delete;
        RemoteApplyScope& operator=(const RemoteApplyScope&) = delete;
    };

    // Part of the start-up reset of static state: Offline, not replaying.
    static void ResetStatics();
};

}  // namespace Tessaron::Net
