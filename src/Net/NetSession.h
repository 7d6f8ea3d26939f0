#pragma once
// The one online session: signs in anonymously to our online services, keeps this player's
// callsign, lists the open rooms, opens a room for a duel, joins one, leaves it, and reports
// each step as a SessionState and a status line for the lobby. It also owns the link: the
// relay transport (RelayLink) that carries every game packet as the named message "tq".
//
// Service calls run on the session's own service thread and continue on the main thread
// (drained every frame in Update). A continuation whose operation was overtaken by a
// tear-down (a leave while a room was still opening, say) cleans up what it made instead of
// going on: the room it created is deleted, its half-built link is not started.
//
// The services' address is "-services host:port" on the command line, else the stored
// setting "orlevan.services", else 127.0.0.1:7780.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/SeededRandom.h"
#include "Net/ByteStream.h"
#include "Net/OnlineServices.h"
#include "Net/Packets.h"

namespace Tessaron::Net {

class ServiceWorker;
class RelayLink;

enum class SessionState : int32_t {
    Offline = 0,
    SigningIn = 1,
    Ready = 2,
    Hosting = 3,
    Joining = 4,
    Connected = 5,
};

struct OpenMatch {
    std::string id;
    std::string host;
    int32_t players = 0;
    int32_t maxPlayers = 0;
};

class NetSession : public Engine::Behaviour {
public:
    static constexpr std::string_view PacketName = "tq";
    static constexpr int MaxPlayers = 2;
    static constexpr std::string_view RelayKey = "relay";
    static constexpr std::string_view HostKey = "host";
    static constexpr std::string_view VersionKey = "ver";
    static constexpr float PollSeconds = 4.0f;
    static constexpr float HeartbeatSeconds = 15.0f;
    static constexpr std::string_view HandlePref = "orlevan.handle";
    static constexpr std::string_view ServicesPref = "orlevan.services";
    static constexpr int MaxHandleUnits = 14;
    static constexpr size_t StatusReasonLength = 70;
    static const std::vector<std::string_view>& Prefixes();
    static const std::vector<std::string_view>& Suffixes();

    // This build's version text, the rooms' "ver" data.
    static std::string_view AppVersion();

    NetSession();
    ~NetSession() override;

    static NetSession* Instance();

    SessionState State() const { return state_; }
    const std::string& Status() const { return status_; }
    const std::string& Handle() const { return handle_; }
    const std::string& OpponentHandle() const { return opponentHandle_; }
    bool HoldChallenger() const { return holdChallenger_; }
    void SetHoldChallenger(bool hold) { holdChallenger_ = hold; }
    const std::vector<OpenMatch>& OpenMatches() const { return openMatches_; }
    bool IsBusy() const { return busy_; }
    bool IsSignedIn() const { return signedIn_; }
    bool ChallengerWaiting() const { return holding_; }
    bool IsHostSession() const { return hostSession_; }
    bool IsLeaving() const { return leaving_; }

    Engine::Event<> OnChanged;
    Engine::Event<> OnChallengerJoined;
    Engine::Event<int> OnConnected;
    Engine::Event<const std::string&> OnDisconnected;
    Engine::Event<PacketType, ByteReader&> OnPacket;

    void SignIn();
    // `then` runs when this refresh has ended, however it ended (none when it did not start).
    void RefreshMatches(std::function<void()> then = {});
    void HostMatch();
    void JoinMatch(const std::string& lobbyId);
    void QuickDuel();
    void Leave(const std::string& reason = {}, bool notify = false);
    void SetHandle(std::string_view text);
    void EnterShipyardTogether();

    // Writes the kind byte, lets `body` append the fields and sends the packet to the other
    // machine. False (and logged) when nothing was sent: no link, not Connected, a body past
    // the packet ceiling or a transport refusal; the caller carries on.
    bool Send(PacketType type, const std::function<void(ByteWriter&)>& body, bool reliable);
    bool Send(PacketType type, const std::function<void(ByteWriter&)>& body) { return Send(type, body, IsReliable(type)); }

    static std::string CleanHandle(std::string_view text);
    static std::string RandomHandle(Engine::SeededRandom& random);
    std::string RandomHandle();
    static std::string CommandLineValue(std::string_view key);
    static std::string CommandLineValue(const std::vector<std::string>& args, std::string_view key);
    static bool HasCommandLineFlag(std::string_view key);
    // The failure's message made a status reason: line feeds become spaces, cut to 70.
    static std::string Reason(std::string_view message);
    static RelayEndpoint PickEndpoint(const std::vector<RelayEndpoint>& endpoints);
    static RelayServerData HostRelayData(const RelayAllocation& allocation);
    static RelayServerData ClientRelayData(const RelayAllocation& joined);

    // What was refused at the receive boundary: packets that failed to read, came from
    // someone other than the connected peer or in a state that does not expect them.
    uint64_t RejectedPackets() const { return rejectedPackets_; }
    // Where the services are reached; read once when the session wakes.
    const ServicesAddress& Services() const { return servicesAddress_; }
    // For tests: the link, while there is one.
    RelayLink* Link() const { return link_.get(); }
    // Service calls under way (their continuations not yet run).
    int PendingCalls() const;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;

private:
    void SetState(SessionState next, std::string status);
    void CreateNetwork();
    void DestroyNetwork();
    // Takes the room, tells the services (a host deletes, a client leaves), drops the link
    // and the role; `then` runs once the services have answered.
    void TearDown(std::function<void()> then);
    void TearDownOnQuit();
    void DeleteRoomQuietly();
    void FailHost(const std::string& reason);
    void FailJoin(const std::string& reason);
    void ActivateLink();
    void HandleClientConnected(uint64_t id);
    void HandleClientDisconnected(uint64_t id);
    void HandleMessage(uint64_t sender, std::string_view name, std::span<const uint8_t> payload);
    void HandlePacket(uint64_t sender, ByteReader& reader);
    bool SameVersion(const RoomInfo& room) const;
    float Now() const;

    std::unique_ptr<ServiceWorker> worker_;
    std::shared_ptr<OnlineServices> services_;
    ServicesAddress servicesAddress_;
    std::unique_ptr<RelayLink> link_;
    std::vector<std::unique_ptr<RelayLink>> retired_;  // dropped while the link was servicing
    bool servicing_ = false;
    std::optional<RoomInfo> lobby_;
    std::string playerId_;
    uint64_t generation_ = 0;  // bumped by every tear-down
    float nextPoll_ = 0;
    float nextHeartbeat_ = 0;
    bool busy_ = false;
    bool signedIn_ = false;
    uint64_t remoteId_ = 0;
    bool leaving_ = false;
    bool hostSession_ = false;
    bool holding_ = false;
    bool linkActive_ = false;
    bool messageRegistered_ = false;
    bool heldByHost_ = false;  // client: the host's Hello asked to wait for Enter
    bool helloSeen_ = false;
    std::vector<OpenMatch> openMatches_;
    SessionState state_ = SessionState::Offline;
    std::string status_;
    std::string handle_;
    std::string opponentHandle_;
    bool holdChallenger_ = false;
    uint64_t rejectedPackets_ = 0;
    Engine::SeededRandom handleRandom_{1};
};

}  // namespace Tessaron::Net
