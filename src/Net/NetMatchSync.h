#pragma once
// One half of a host-authoritative online duel. On the Shipyard's object beside the session,
// it trades the two pilots' loadouts and ready flags and lets the host launch; it carries each
// round's seed, start angle and planet to the client, and the round's end and the return to
// setup; it streams the client's control record to the host (30 a second) and the host's state
// of both ships and the saucer to the client (20 a second), where the client pulls its copies
// toward it; it forwards every block's loss of health, every destroyed block and every kill
// from the host to the client, in order, after each frame; and it replays the host's scoops on
// the client. Offline it only clears its round state at each round start.
//
// Every packet goes through a MatchChannel: the session's own, or one a test hands it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Dynamics/Flight/ShipInput.h"
#include "Dynamics/Planet/PlanetCatalog.h"
#include "Engine/Core/Component.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Match/MatchState.h"
#include "Net/ByteStream.h"
#include "Net/Packets.h"
#include "VoxelSystem/VoxelTypes.h"

namespace Tessaron::Engine {
class RigidBody;
}
namespace Tessaron::VoxelSystem {
class ShipVoxelBody;
}
namespace Tessaron::Core {
class MatchManager;
class ShipChooser;
}  // namespace Tessaron::Core

namespace Tessaron::Net {

class NetSession;

// What the synchronisation needs of the link: whether it is up, and a way to send one packet.
class MatchChannel {
public:
    virtual ~MatchChannel() = default;
    virtual bool IsConnected() const = 0;
    // False when nothing went out; the caller carries on.
    virtual bool Send(PacketType type, const std::function<void(ByteWriter&)>& body, bool reliable) = 0;
};

class NetMatchSync : public Engine::Behaviour {
public:
    static constexpr float SnapshotInterval = 0.05f;
    static constexpr float InputInterval = 1.0f / 30.0f;
    static constexpr float SnapDistance = 6.0f;
    static constexpr float PositionBlend = 0.35f;
    static constexpr float VelocityBlend = 0.5f;
    static constexpr float LeadSeconds = 0.06f;
    static constexpr int EventsPerPacket = Packets::MaxVoxelEvents;
    static constexpr int ShipsPerSnapshot = Packets::MaxSnapshotShips;
    static constexpr float SaucerSnapDistance = 2.0f;

    enum class EventKind : uint8_t {
        Health = 0,     // a block lost health and lives
        Destroyed = 1,  // a block was removed
        Killed = 2,     // the whole ship died
    };
    using VoxelEvent = Packets::VoxelEvent;

    NetMatchSync();
    ~NetMatchSync() override;

    bool LocalReady() const { return localReady_; }
    bool RemoteReady() const { return remoteReady_; }
    NetSession* Session() const;

    // The READY button: offline, or when nothing changes, nothing happens.
    void SetReady(bool ready);
    // One line of the traffic counters for the test runs' logs.
    std::string Report() const;

    // Pulls a body toward the host's state of it (position p, rotation r in degrees, velocity v,
    // spin w): blended by PositionBlend / VelocityBlend, or moved at once beyond SnapDistance.
    // Returns the position error, also kept as LastError.
    static float Correct(Engine::RigidBody& body, Engine::Vec2 p, float r, Engine::Vec2 v, float w);
    static float LastError() { return lastError_; }
    static void ResetStatics();

    // The session's events; a test with its own channel calls them itself. HandlePacket reads
    // from a reader placed after the kind byte and lets a PacketError go to its caller, the
    // receive boundary.
    void HandleConnected(int seat);
    void HandleDisconnected(const std::string& reason);
    void HandlePacket(PacketType kind, ByteReader& reader);

    // Replaces the session's channel (null gives it back); for tests.
    void UseChannel(MatchChannel* channel);

    // Host: sends the first EventsPerPacket waiting events; sends nothing when none wait or
    // the link is down.
    void FlushVoxels();
    size_t PendingCount() const { return pending_.size(); }
    // Host, for tests: adds a waiting event as the hooked ships do.
    void QueueEvent(const VoxelEvent& event) { pending_.push_back(event); }

    int VoxelEventsSent() const { return voxelEventsSent_; }
    int VoxelEventsApplied() const { return voxelEventsApplied_; }
    int SnapshotsSent() const { return snapshotsSent_; }
    int SnapshotsApplied() const { return snapshotsApplied_; }
    int ScoopsSeen() const { return scoopsSeen_; }
    int ErrorCount() const { return errorCount_; }
    float ErrorMax() const { return errorMax_; }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Update() override;
    void LateUpdate() override;

private:
    class SessionChannel;

    MatchChannel* Channel() const;
    bool Connected() const;
    void Wire(bool on);
    void ClearReady();
    void ForgetRound();
    void LeaveOnlineRound();
    void SendLoadout();
    void TryStart();
    // Every waiting event, in as many packets as it takes.
    void FlushAllVoxels();

    void HandleSelectionChanged(int seat);
    void HandleRoundStarting(int32_t seed, float angle, const Dynamics::PlanetType& planet);
    void HandleRoundStarted();
    void HandleRoundEnded(int winner);
    void HandleStateChanged(Core::MatchState state);
    void HandleScooped(VoxelSystem::ShipVoxelBody* ship, VoxelSystem::VoxelType type, Engine::Vec3 position);
    void Hook(int seat, VoxelSystem::ShipVoxelBody& ship);

    void Dispatch(PacketType kind, ByteReader& reader);
    // Client: whether a packet must wait behind earlier ones, or until the round's ships are
    // built (they are built at the step after the round start that spawned them).
    bool Holds(PacketType kind) const;
    bool ShipsBuilt() const;
    void ReleaseHeld();

    void ReceiveLoadout(ByteReader& r);
    void ReceiveRoundStart(ByteReader& r);
    void ReceiveSnapshot(ByteReader& r);
    void ReceiveVoxels(ByteReader& r);
    void ReceiveScooped(ByteReader& r);
    void ApplyVoxelEvent(const VoxelEvent& e);

    void SendSnapshot();
    void SendInput();

    Engine::Handle<Core::ShipChooser> chooser_;
    Engine::Handle<NetSession> session_;
    Engine::Handle<Core::MatchManager> match_;
    std::unique_ptr<SessionChannel> sessionChannel_;
    MatchChannel* testChannel_ = nullptr;
    std::vector<VoxelEvent> pending_;
    std::vector<Engine::Handle<VoxelSystem::ShipVoxelBody>> hooked_;
    // Host, per seat: the cell of the block the last take put on the ship, in its grid before
    // that take, and the ship's growth shift as last seen.
    struct Placement {
        bool placed = false;
        Engine::Vec3i cell{0, 0, 0};
        Engine::Vec3i shiftSeen{0, 0, 0};
    };
    std::vector<Placement> placements_;
    // Client: packets held, in the order they came.
    struct Held {
        PacketType kind;
        std::vector<uint8_t> body;
    };
    std::vector<Held> held_;
    float nextSnapshot_ = 0.0f;
    float nextInput_ = 0.0f;
    Dynamics::ShipInput lastInput_{};
    bool wired_ = false;
    bool wasOnline_ = false;
    Engine::EventToken connectedToken_ = 0, disconnectedToken_ = 0, packetToken_ = 0;
    Engine::EventToken selectionToken_ = 0, roundStartingToken_ = 0, scoopToken_ = 0;
    Engine::EventToken roundStartedToken_ = 0, roundEndedToken_ = 0, stateToken_ = 0;
    Engine::Handle<Core::MatchManager> wiredMatch_;
    Engine::Handle<NetSession> wiredSession_;

    int voxelEventsSent_ = 0;
    int voxelEventsApplied_ = 0;
    int snapshotsSent_ = 0;
    int snapshotsApplied_ = 0;
    int scoopsSeen_ = 0;
    float errorSum_ = 0.0f;
    int errorCount_ = 0;
    float errorMax_ = 0.0f;
    bool localReady_ = false;
    bool remoteReady_ = false;
    static float lastError_;
};

}  // namespace Tessaron::Net
