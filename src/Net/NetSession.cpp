/*
 * Drives online duels as a state machine that moves on in Update: finished service calls are
 * drained first, then the link is serviced, then the room list is polled or the open room kept
 * alive. Hosting and joining both run service calls on the worker, continue on the main thread and
 * start the relay link, whose connected event leads to the Hello exchange and then to
 * ActivateLink. Continuations of hosting and joining compare the generation_ they captured with
 * the current one, since a tear-down bumps it to disown work still under way.
 */
#include "Net/NetSession.h"

#include <chrono>
#include <clocale>
#include <cwctype>
#include <locale.h>

#include "Engine/Core/Log.h"
#include "Engine/Core/StartupHooks.h"
#include "Engine/Core/Time.h"
#include "Engine/Platform/Paths.h"
#include "Engine/Platform/Settings.h"
#include "Engine/Platform/Text.h"
#include "Net/NetAuthority.h"
#include "Net/RemoteShipInput.h"
#include "Net/ServiceWorker.h"
#include "Net/Transport/RelayLink.h"

namespace Tessaron::Net {

namespace {

// Set by Awake and cleared by OnDestroy, so it is null while no session is awake.
NetSession* g_instance = nullptr;
void ResetSessionInstance() { g_instance = nullptr; }
TESSARON_BEFORE_SCENE(ResetSessionInstance);

constexpr const char* Pilot = "PILOT";

// Simple upper-casing beyond ASCII, from glibc's C.UTF-8 tables (the same on every machine with
// that locale; the plain "C" locale knows only ASCII).
locale_t UnicodeLocale() {
    // Created on the first call and kept from then on. newlocale gives null where the locale is
    // not installed, and ToUpper checks for that.
    static locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return loc;
}

// The game's own letter table, as design names use it, so a callsign keeps the same letters on
// every machine whatever its locales.
bool IsLetterOrDigit(char32_t c) { return c < 0x10000 && Engine::Text::IsLetterOrDigit(static_cast<char16_t>(c)); }

// ASCII is handled by arithmetic ('a' is 97, minus 32 gives 65, 'A') and needs no locale. Other
// characters go through the Unicode locale, or come back unchanged when it could not be created.
char32_t ToUpper(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
    locale_t loc = UnicodeLocale();
    if (!loc) return c;
    return static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), loc));
}

// Gives one unit below 0x10000 and a surrogate pair above. U+1F600 leaves 0xF600 after the
// subtraction: the top bits 0x3D make 0xD83D, the low ten bits 0x200 make 0xDE00.
std::u16string Utf16Of(char32_t c) {
    if (c < 0x10000) return std::u16string(1, static_cast<char16_t>(c));
    c -= 0x10000;
    return {static_cast<char16_t>(0xD800 + (c >> 10)), static_cast<char16_t>(0xDC00 + (c & 0x3FF))};
}

std::string OrPilot(std::string callsign) { return callsign.empty() ? std::string(Pilot) : callsign; }

}  // namespace

const std::vector<std::string_view>& NetSession::Prefixes() {
    static const std::vector<std::string_view> v = {"NOVA", "VOID", "NEON", "COMET", "PIXEL", "ORBIT",
                                                    "ZENITH", "RAVEN", "ECHO", "FLUX", "QUASAR", "VEGA"};
    return v;
}

const std::vector<std::string_view>& NetSession::Suffixes() {
    static const std::vector<std::string_view> v = {"FOX", "WOLF", "HAWK", "BYTE", "STORM", "DRIFT",
                                                    "SPARK", "BLADE", "WING", "PULSE", "RIDER", "COMET"};
    return v;
}

std::string_view NetSession::AppVersion() { return "0.1.0"; }

NetSession::NetSession() = default;
NetSession::~NetSession() = default;

NetSession* NetSession::Instance() { return g_instance; }

int NetSession::PendingCalls() const { return worker_ ? worker_->Pending() : 0; }

float NetSession::Now() const { return Engine::Time::UnscaledTime(); }

// ---- Helpers -------------------------------------------------------------------------------

std::string NetSession::CleanHandle(std::string_view text) {
    // Works in UTF-16 units because the limit MaxHandleUnits counts those, not bytes. Unusable
    // characters are skipped rather than ending the text: "nova fox!7" becomes "NOVAFOX7". The
    // result can be empty, which callers must handle.
    const std::u16string units = Engine::Text::Utf8ToUtf16(text);
    std::u16string out;
    for (size_t i = 0; i < units.size();) {
        char32_t c = units[i];
        size_t width = 1;
        // A high surrogate followed by a low one is read as one code point and stepped over as two
        // units. IsLetterOrDigit refuses everything from 0x10000 up, so such a character is
        // dropped whole and never leaves half a pair behind.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            width = 2;
        }
        i += width;
        if (!(IsLetterOrDigit(c) || c == '_' || c == '-')) continue;
        const std::u16string upper = Utf16Of(ToUpper(c));
        // A character is never cut in two.
        if (out.size() + upper.size() > static_cast<size_t>(MaxHandleUnits)) break;
        out += upper;
        if (out.size() == static_cast<size_t>(MaxHandleUnits)) break;
    }
    return Engine::Text::Utf16ToUtf8(out);
}

// The longest words give six letters, a dash, five letters and a two-digit number, as in
// "QUASAR-STORM42": exactly the 14 units of MaxHandleUnits. A longer word in either list would
// break that limit, since the result does not pass through CleanHandle. The order of the three
// draws decides which name a given seed yields.
std::string NetSession::RandomHandle(Engine::SeededRandom& random) {
    const auto& p = Prefixes();
    const auto& s = Suffixes();
    std::string out(p[static_cast<size_t>(random.Next(static_cast<int32_t>(p.size())))]);
    out += '-';
    out += s[static_cast<size_t>(random.Next(static_cast<int32_t>(s.size())))];
    out += std::to_string(random.Next(10, 100));
    return out;
}

std::string NetSession::RandomHandle() { return RandomHandle(handleRandom_); }

std::string NetSession::CommandLineValue(const std::vector<std::string>& args, std::string_view key) {
    // The last argument is not tried as a key, since no value could follow it. Writing the bound
    // as i + 1 also keeps an empty list from wrapping the unsigned size. The first match wins, and
    // its value is returned even if it looks like another key.
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == key) return args[i + 1];
    return {};
}

std::string NetSession::CommandLineValue(std::string_view key) {
    return CommandLineValue(Engine::Paths::CommandLineArgs(), key);
}

bool NetSession::HasCommandLineFlag(std::string_view key) {
    for (const auto& a : Engine::Paths::CommandLineArgs())
        if (a == key) return true;
    return false;
}

std::string NetSession::Reason(std::string_view message) {
    std::string r = message.empty() ? std::string("unknown error") : std::string(message);
    for (char& c : r)
        if (c == '\n') c = ' ';
    return Engine::Text::TruncateUtf16(r, static_cast<int>(StatusReasonLength));
}

RelayEndpoint NetSession::PickEndpoint(const std::vector<RelayEndpoint>& endpoints) {
    // The continuations in HostMatch and JoinMatch catch this error and turn it into their own
    // failure status.
    if (endpoints.empty()) throw ServiceError("the relay gave no endpoint");
    // Preference is dtls, then udp, then whatever came first. The first dtls entry ends the
    // search, while a udp entry is only remembered: {tcp, udp, dtls} gives dtls, {tcp, udp} gives
    // udp and {tcp} alone gives tcp.
    RelayEndpoint chosen = endpoints.front();
    for (const auto& e : endpoints) {
        if (e.connectionType == "dtls") return e;
        if (e.connectionType == "udp") chosen = e;
    }
    return chosen;
}

RelayServerData NetSession::HostRelayData(const RelayAllocation& a) {
    const RelayEndpoint e = PickEndpoint(a.endpoints);
    RelayServerData d;
    d.host = e.host;
    d.port = static_cast<uint16_t>(e.port);
    d.allocationId = a.allocationIdBytes;
    d.connectionData = a.connectionData;
    // For a host its own connection data is also the host's. ClientRelayData starts from this
    // result and replaces just this field with the data of the host it joined.
    d.hostConnectionData = a.connectionData;
    d.key = a.key;
    d.secure = e.secure;
    return d;
}

RelayServerData NetSession::ClientRelayData(const RelayAllocation& a) {
    RelayServerData d = HostRelayData(a);
    d.hostConnectionData = a.hostConnectionData;
    return d;
}

bool NetSession::SameVersion(const RoomInfo& room) const {
    // Only a room that names a different version is turned away. One without data, or without the
    // version key, counts as matching.
    if (!room.hasData) return true;
    auto it = room.data.find(std::string(VersionKey));
    return it == room.data.end() || it->second == AppVersion();
}

// ---- Lifecycle -----------------------------------------------------------------------------

void NetSession::Awake() {
    g_instance = this;
    // The mask keeps the low 31 bits of the clock, so the cast to a signed seed cannot turn
    // negative.
    handleRandom_ = Engine::SeededRandom(static_cast<int32_t>(
        std::chrono::steady_clock::now().time_since_epoch().count() & 0x7FFFFFFF));
    handle_ = Engine::Settings::GetString(HandlePref);
    if (handle_.empty()) handle_ = RandomHandle();

    std::string address = CommandLineValue("-services");
    if (address.empty()) address = Engine::Settings::GetString(ServicesPref);
    if (!address.empty() && !ServicesAddress::Parse(address, servicesAddress_))
        Engine::Log::Warning("The online services address is not host:port; using 127.0.0.1:7780.", this);
    worker_ = std::make_unique<ServiceWorker>();
    // Shared because jobs on the service thread capture their own copy of the pointer and must not
    // depend on this session still holding it.
    services_ = std::make_shared<OnlineServices>(servicesAddress_);
    state_ = SessionState::Offline;
    status_.clear();
}

void NetSession::OnDestroy() {
    // Has to come before the worker goes, because it may still queue the deletion of a hosted
    // room.
    TearDownOnQuit();
    // The calls already asked for finish on the service thread; their continuations never run.
    worker_.reset();
    // Another session may have taken the slot in its own Awake; then it must stay.
    if (g_instance == this) g_instance = nullptr;
}

void NetSession::OnApplicationQuit() { TearDownOnQuit(); }

// May run twice, on quit and again on destroy. The second pass finds no room and no link, so the
// room is not deleted again. Unlike TearDown it raises no event and waits for no answer.
void NetSession::TearDownOnQuit() {
    std::optional<RoomInfo> room = std::move(lobby_);
    // Moving out of an optional leaves it holding a moved-from value, so it has to be reset to
    // read as empty.
    lobby_.reset();
    if (room && signedIn_ && hostSession_ && worker_) {
        auto services = services_;
        const std::string id = room->id;
        worker_->Run([services, id] { services->DeleteRoom(id); }, nullptr);
    }
    ++generation_;
    if (link_) {
        link_->Shutdown();
        link_.reset();
    }
    linkActive_ = false;
    NetAuthority::SetRole(NetRole::Offline);
}

// State and status are both stored before the event, so a listener reads a matching pair. It may
// also start the next operation from inside the call.
void NetSession::SetState(SessionState next, std::string status) {
    state_ = next;
    status_ = std::move(status);
    OnChanged.Raise();
}

// ---- Frame ---------------------------------------------------------------------------------

void NetSession::Update() {
    if (worker_) worker_->Drain();
    if (link_) {
        // The link's handlers run inside Service and may tear the link down. While this flag is
        // set, DestroyNetwork parks the link in retired_ instead of destroying it under its own
        // call, and the list is emptied once Service has returned.
        servicing_ = true;
        link_->Service();
        servicing_ = false;
        retired_.clear();
    }
    if (!signedIn_ || leaving_) return;
    const float now = Now();
    if (state_ == SessionState::Ready && !busy_ && now >= nextPoll_) RefreshMatches();
    // Beats stop once a challenger connects, since the state leaves Hosting and lobby_ is emptied.
    // A beat sent at 100 s sets the next for 115 s; its outcome is not awaited.
    if (state_ == SessionState::Hosting && lobby_ && now >= nextHeartbeat_) {
        nextHeartbeat_ = now + HeartbeatSeconds;
        auto services = services_;
        const std::string id = lobby_->id;
        worker_->Run([services, id] { services->Heartbeat(id); }, nullptr);
    }
}

// ---- Sign-in and rooms ---------------------------------------------------------------------

void NetSession::SignIn() {
    if (signedIn_ || busy_) return;
    busy_ = true;
    SetState(SessionState::SigningIn, "CONNECTING TO THE NETWORK...");
    std::string profile = CommandLineValue("-profile");
    // Cleaning drops characters and cuts at 14 units but keeps the length of plain ASCII letters,
    // so a shorter result reveals an unusable profile. "dev-1" stays 5 long and passes unchanged,
    // while "dev 1" shrinks to 4 and is refused.
    if (!profile.empty() && CleanHandle(profile).size() != profile.size()) {
        Engine::Log::Warning("The -profile value is not letters, digits, - and _; signing in without one.", this);
        profile.clear();
    }
    auto services = services_;
    worker_->Run(
        [services, profile] {
            if (!services->IsSignedIn()) services->SignInAnonymously(profile);
        },
        [this, services](const std::string& error) {
            // Cleared on failure as well, so that SignIn can be tried again.
            busy_ = false;
            if (!error.empty()) {
                SetState(SessionState::Offline, "NO CONNECTION: " + Reason(error) + "  PLAY VS. AI WORKS OFFLINE.");
                return;
            }
            signedIn_ = true;
            playerId_ = services->PlayerId();
            // Ready must be set first, because RefreshMatches returns at once in any other state.
            SetState(SessionState::Ready, "ONLINE. PICK AN OPEN MATCH, HOST ONE, OR QUICK DUEL.");
            RefreshMatches();
        });
}

void NetSession::RefreshMatches(std::function<void()> then) {
    if (!signedIn_ || state_ != SessionState::Ready) return;
    // Moved forward before the call is made, so a slow answer does not let Update queue another
    // query each frame. A refresh at 10 s allows the next poll at 14 s.
    nextPoll_ = Now() + PollSeconds;
    auto services = services_;
    // The job fills this list on the service thread and the continuation reads it on the main
    // thread. Sharing it keeps it alive for both, and openMatches_ is touched only here on the
    // main thread.
    auto rooms = std::make_shared<std::vector<RoomInfo>>();
    worker_->Run([services, rooms] { *rooms = services->QueryRooms(20); },
                 [this, rooms, then](const std::string& error) {
                     if (!error.empty()) {
                         // The earlier list stays in place, and the state stays as it is. The
                         // shared OnChanged below announces both outcomes.
                         status_ = "LIST FAILED: " + Reason(error);
                     } else {
                         openMatches_.clear();
                         for (const RoomInfo& r : *rooms) {
                             if (r.isLocked || r.availableSlots <= 0 || !SameVersion(r)) continue;
                             auto host = r.data.find(std::string(HostKey));
                             // The host's name comes from another machine: cleaned before it is shown.
                             const std::string name = host == r.data.end() ? std::string(Pilot) : OrPilot(CleanHandle(host->second));
                             openMatches_.push_back(OpenMatch{r.id, name, r.players, r.maxPlayers});
                         }
                     }
                     OnChanged.Raise();
                     // Runs after the list is updated, which QuickDuel relies on when it picks a
                     // room.
                     if (then) then();
                 });
}

void NetSession::HostMatch() {
    if (!signedIn_ || busy_ || state_ != SessionState::Ready) return;
    busy_ = true;
    SetState(SessionState::Hosting, "OPENING A ROOM...");
    CreateNetwork();
    // Carries the job's results to its continuation. If a call throws part of the way through,
    // room stays empty, which tells the continuation whether there is anything to delete.
    struct Made {
        RelayAllocation allocation;
        std::string joinCode;
        std::optional<RoomInfo> room;
    };
    auto made = std::make_shared<Made>();
    auto services = services_;
    const std::string handle = handle_;
    const uint64_t generation = generation_;
    worker_->Run(
        [services, made, handle] {
            // The order is fixed: the join code needs the allocation's id, and the room carries
            // the join code. Creating the room last means it cannot be listed before its code
            // exists.
            made->allocation = services->CreateAllocation();
            made->joinCode = services->GetJoinCode(made->allocation.allocationId);
            std::map<std::string, RoomData> data;
            data[std::string(RelayKey)] = RoomData{made->joinCode, true};
            data[std::string(HostKey)] = RoomData{handle, false};
            data[std::string(VersionKey)] = RoomData{std::string(AppVersion()), false};
            made->room = services->CreateRoom(handle + " DUEL", MaxPlayers, false, false, data, handle);
        },
        [this, made, services, generation](const std::string& error) {
            // busy_ is left alone on this path: the tear-down already cleared it, and a newer
            // operation may have set it again.
            if (generation != generation_) {
                // Left while the room was opening: the room must not outlive the wish.
                if (made->room) {
                    const std::string id = made->room->id;
                    worker_->Run([services, id] { services->DeleteRoom(id); }, nullptr);
                }
                return;
            }
            if (!error.empty()) return FailHost(error);
            // Room and role are recorded before the steps that can still fail, so that FailHost's
            // tear-down finds the room and deletes it as its host.
            lobby_ = made->room;
            hostSession_ = true;
            nextHeartbeat_ = Now() + HeartbeatSeconds;
            RelayServerData data;
            try {
                data = HostRelayData(made->allocation);
            } catch (const ServiceError& e) {
                return FailHost(e.what());
            }
            if (!link_ || !link_->StartHost(data)) return FailHost("the network could not start");
            busy_ = false;
            SetState(SessionState::Hosting, "WAITING FOR A CHALLENGER (1/2)...");
        });
}

void NetSession::FailHost(const std::string& reason) {
    busy_ = false;
    const std::string status = "COULD NOT OPEN A ROOM: " + Reason(reason);
    // If there is a room to give up, Ready is set only after the services have answered. Until
    // then the state still refuses a new HostMatch or JoinMatch.
    TearDown([this, status] { SetState(SessionState::Ready, status); });
}

void NetSession::JoinMatch(const std::string& lobbyId) {
    if (!signedIn_ || busy_ || state_ != SessionState::Ready) return;
    busy_ = true;
    SetState(SessionState::Joining, "JOINING...");
    auto services = services_;
    auto room = std::make_shared<RoomInfo>();
    const std::string handle = handle_;
    const uint64_t generation = generation_;
    worker_->Run([services, room, lobbyId, handle] { *room = services->JoinRoom(lobbyId, handle); },
                 [this, services, room, generation](const std::string& error) {
                     // lobby_ was not yet set when the tear-down ran, so it could not leave this
                     // room. If the join succeeded, the player is taken out here.
                     if (generation != generation_) {
                         if (error.empty()) {
                             const std::string id = room->id, me = playerId_;
                             worker_->Run([services, id, me] { services->RemovePlayer(id, me); }, nullptr);
                         }
                         return;
                     }
                     if (!error.empty()) return FailJoin(error);
                     // Stored before the room's data is checked, so that each FailJoin below also
                     // leaves the room.
                     lobby_ = *room;
                     auto relay = room->data.find(std::string(RelayKey));
                     if (!room->hasData || relay == room->data.end()) return FailJoin("the room has no link");
                     auto host = room->data.find(std::string(HostKey));
                     const std::string hostName = host == room->data.end() ? std::string(Pilot) : OrPilot(CleanHandle(host->second));
                     CreateNetwork();
                     auto joined = std::make_shared<RelayAllocation>();
                     const std::string code = relay->second;
                     worker_->Run([services, joined, code] { *joined = services->JoinAllocation(code); },
                                  [this, joined, hostName, generation](const std::string& error2) {
                                      // Nothing to undo here, unlike in the first step: lobby_ was
                                      // already set, so the tear-down that bumped the generation
                                      // has left the room.
                                      if (generation != generation_) return;
                                      if (!error2.empty()) return FailJoin(error2);
                                      RelayServerData data;
                                      try {
                                          data = ClientRelayData(*joined);
                                      } catch (const ServiceError& e) {
                                          return FailJoin(e.what());
                                      }
                                      // HandleClientConnected reads this flag to tell which id is
                                      // the other side, so it must be right before the link
                                      // starts.
                                      hostSession_ = false;
                                      opponentHandle_ = hostName;
                                      if (!link_ || !link_->StartClient(data)) return FailJoin("the network could not start");
                                      busy_ = false;
                                      SetState(SessionState::Joining, "CONNECTING TO " + hostName + "...");
                                  });
                 });
}

void NetSession::FailJoin(const std::string& reason) {
    busy_ = false;
    const std::string status = "COULD NOT JOIN: " + Reason(reason);
    TearDown([this, status] {
        SetState(SessionState::Ready, status);
        RefreshMatches();
    });
}

void NetSession::QuickDuel() {
    if (!signedIn_ || busy_ || state_ != SessionState::Ready) return;
    // Keeps Update's polling and other requests out while the list is fetched. The callback clears
    // it first, since HostMatch and JoinMatch refuse to start while busy.
    busy_ = true;
    const uint64_t generation = generation_;
    RefreshMatches([this, generation] {
        busy_ = false;
        if (generation != generation_ || state_ != SessionState::Ready) return;
        // After a failed refresh the earlier list decides, so this may try a room from the
        // previous answer.
        if (openMatches_.empty())
            HostMatch();
        else
            JoinMatch(openMatches_.front().id);
    });
}

void NetSession::Leave(const std::string& reason, bool notify) {
    if (leaving_) return;
    // Blocks a second Leave, pauses polling and heartbeats in Update, and makes
    // HandleClientDisconnected ignore drops until the tear-down has ended.
    leaving_ = true;
    TearDown([this, reason, notify] {
        // Cleared before the events, so that a listener may act on the session again. The state is
        // also settled before OnDisconnected is raised.
        leaving_ = false;
        if (signedIn_)
            SetState(SessionState::Ready, reason.empty() ? std::string("LEFT THE ROOM.") : reason);
        else
            SetState(SessionState::Offline, reason);
        if (notify) OnDisconnected.Raise(reason.empty() ? std::string("YOU LEFT THE MATCH.") : reason);
        if (signedIn_) RefreshMatches();
    });
}

void NetSession::TearDown(std::function<void()> then) {
    std::optional<RoomInfo> room = std::move(lobby_);
    lobby_.reset();
    // Copied because hostSession_ is reset below, while the job still has to choose between
    // deleting the room and leaving it.
    const bool wasHost = hostSession_;
    // Whatever is still under way belongs to the session being torn down.
    ++generation_;
    busy_ = false;
    DestroyNetwork();
    NetAuthority::SetRole(NetRole::Offline);
    // Drops the last input received, so the next duel does not begin with the previous opponent's
    // controls.
    RemoteShipInput::Latest = {};
    hostSession_ = false;
    holding_ = false;
    holdChallenger_ = false;
    opponentHandle_.clear();
    if (room && signedIn_) {
        auto services = services_;
        const std::string id = room->id, me = playerId_;
        worker_->Run(
            [services, id, me, wasHost] {
                if (wasHost)
                    services->DeleteRoom(id);
                else
                    services->RemovePlayer(id, me);
            },
            [then](const std::string&) {
                if (then) then();
            });
        return;
    }
    // Reached when there is no room to give up, for example for a host whose challenger has
    // connected and whose room DeleteRoomQuietly already took. Here then runs before TearDown
    // returns; with a room it runs in a later frame's drain, even if the call failed.
    if (then) then();
}

// Gives up only the room and leaves link, state and generation untouched, so a duel that has just
// connected goes on. Emptying lobby_ also keeps a later tear-down from deleting the room twice.
void NetSession::DeleteRoomQuietly() {
    std::optional<RoomInfo> room = std::move(lobby_);
    lobby_.reset();
    if (!room) return;
    auto services = services_;
    const std::string id = room->id;
    worker_->Run([services, id] { services->DeleteRoom(id); }, nullptr);
}

void NetSession::SetHandle(std::string_view text) {
    std::string cleaned = CleanHandle(text);
    // Text with nothing usable, such as "!!!", gets a random name, so the stored handle is not
    // left empty. A room already open keeps the name it was created with.
    if (cleaned.empty()) cleaned = RandomHandle();
    handle_ = cleaned;
    Engine::Settings::SetString(HandlePref, handle_);
    Engine::Settings::Save();
}

// ---- The link ------------------------------------------------------------------------------

void NetSession::CreateNetwork() {
    // Any earlier link goes first, with its handlers detached, so it cannot report into the flags
    // reset below.
    DestroyNetwork();
    link_ = std::make_unique<RelayLink>();
    RelayLink::Events events;
    events.connected = [this](uint64_t id) { HandleClientConnected(id); };
    events.disconnected = [this](uint64_t id) { HandleClientDisconnected(id); };
    events.message = [this](uint64_t sender, std::string_view name, std::span<const uint8_t> payload) {
        HandleMessage(sender, name, payload);
    };
    link_->SetEvents(std::move(events));
    remoteId_ = 0;
    linkActive_ = false;
    messageRegistered_ = false;
    heldByHost_ = false;
    helloSeen_ = false;
}

void NetSession::DestroyNetwork() {
    if (!link_) return;
    // No drop handling for a tear-down started here.
    link_->SetEvents({});
    if (link_->IsListening()) link_->Shutdown();
    // A handler of the link's own service call may be tearing it down: it goes after the call.
    if (servicing_) retired_.push_back(std::move(link_));
    // Already null when the link was moved to retired_; otherwise this destroys it now.
    link_.reset();
    linkActive_ = false;
    messageRegistered_ = false;
}

void NetSession::HandleClientConnected(uint64_t id) {
    if (!link_) return;
    if (hostSession_) {
        // Id 0 is the host's own connection, not a challenger. A client in turn reacts only to its
        // own id.
        if (id == 0) return;
    } else if (id != link_->LocalClientId()) {
        return;
    }
    // Once Connected, further connect events are ignored, so the peer is not replaced in the
    // middle of a duel.
    if (state_ != SessionState::Hosting && state_ != SessionState::Joining) return;
    // Each side stores the other's id: the host keeps the challenger's, the client keeps 0 for the
    // host. HandleMessage accepts packets from this id alone.
    remoteId_ = hostSession_ ? id : 0;
    messageRegistered_ = true;
    if (hostSession_) DeleteRoomQuietly();
    // Must come before the Hello, because Send refuses to work in any state but Connected.
    SetState(SessionState::Connected, "CONNECTED.");
    const bool hold = hostSession_ && holdChallenger_;
    const std::string handle = handle_;
    Send(PacketType::Hello, [&](ByteWriter& w) { Packets::Write(w, Packets::Hello{handle, hold}); }, true);
    // A client stops here and waits for the host's Hello, which says whether to activate at once
    // or to hold for Enter.
    if (!hostSession_) return;
    if (!hold) {
        ActivateLink();
        return;
    }
    holding_ = true;
    OnChallengerJoined.Raise();
}

void NetSession::ActivateLink() {
    holding_ = false;
    holdChallenger_ = false;
    linkActive_ = true;
    // The role is set before OnConnected, since LocalSeat and the listeners ask NetAuthority about
    // it. Clearing holdChallenger_ above makes a hold last for one challenger only.
    NetAuthority::SetRole(hostSession_ ? NetRole::Host : NetRole::Client);
    OnConnected.Raise(NetAuthority::LocalSeat());
}

void NetSession::EnterShipyardTogether() {
    if (!holding_ || state_ != SessionState::Connected) return;
    // Sent ahead of ActivateLink, whose listeners may begin sending game packets; the client
    // rejects those until Enter has activated its own link. Reliable, because a held client has
    // nothing else to release it.
    Send(PacketType::Enter, nullptr, true);
    ActivateLink();
}

void NetSession::HandleClientDisconnected(uint64_t id) {
    if (leaving_ || !link_) return;
    // The host skips its own id 0 and treats any other as the challenger. A client reacts to 0,
    // the host going away, or to its own id, and skips the rest.
    if (hostSession_ ? id == 0 : !(id == 0 || id == link_->LocalClientId())) return;
    if (state_ == SessionState::Connected)
        Leave("YOUR OPPONENT DISCONNECTED.", true);
    else
        Leave("COULD NOT CONNECT.", false);
}

void NetSession::HandleMessage(uint64_t sender, std::string_view name, std::span<const uint8_t> payload) {
    if (!messageRegistered_ || name != PacketName || state_ != SessionState::Connected || sender != remoteId_) {
        ++rejectedPackets_;
        return;
    }
    ByteReader reader(payload);
    // The receive boundary: a packet that cannot be read stops here, with what it had
    // already applied kept; nothing after the cut is.
    try {
        HandlePacket(sender, reader);
    } catch (const PacketError& e) {
        ++rejectedPackets_;
        Engine::Log::Warning(std::string("Dropped a game packet from the other machine: ") + e.what(), this);
    }
}

void NetSession::HandlePacket(uint64_t, ByteReader& reader) {
    const auto kind = static_cast<PacketType>(reader.ReadU8());
    if (kind == PacketType::Enter) {
        // Valid only for a client that was told to hold and is not active yet. A second Enter, or
        // one sent to a host, is counted as rejected.
        if (!hostSession_ && heldByHost_ && !linkActive_) ActivateLink();
        else ++rejectedPackets_;
        return;
    }
    if (kind == PacketType::Hello) {
        // Read before helloSeen_ is set, so a Hello that fails to read does not use up the one
        // that is accepted.
        const Packets::Hello hello = Packets::ReadHello(reader);
        if (helloSeen_) {
            ++rejectedPackets_;
            return;
        }
        helloSeen_ = true;
        opponentHandle_ = OrPilot(CleanHandle(hello.callsign));
        // The host takes only the name from a Hello. Whether it activates or holds was settled in
        // HandleClientConnected.
        if (!hostSession_) {
            if (hello.hold) {
                heldByHost_ = true;
                SetState(SessionState::Connected, "HOST IS FINISHING WARM-UP - ENTERING SHIPYARD SHORTLY...");
            } else {
                ActivateLink();
            }
        }
        OnChanged.Raise();
        return;
    }
    // Game packets belong to a linked duel; before the link activates nobody expects them.
    if (!linkActive_) {
        ++rejectedPackets_;
        return;
    }
    // The reader stands just past the kind byte, so listeners read the fields from there. A
    // PacketError thrown by one of them ends in HandleMessage's catch.
    OnPacket.Raise(kind, reader);
}

bool NetSession::Send(PacketType type, const std::function<void(ByteWriter&)>& body, bool reliable) {
    // These cases return false without a log line; the warnings below cover a body that could not
    // be written and a send the link refused.
    if (!link_ || !link_->IsListening() || state_ != SessionState::Connected) return false;
    ByteWriter writer;
    try {
        writer.WriteU8(static_cast<uint8_t>(type));
        // Without a body the packet is just its kind byte, as for Enter. The link sees the bytes
        // only after the body has finished, so a body that throws sends nothing at all.
        if (body) body(writer);
    } catch (const PacketError& e) {
        Engine::Log::Warning(std::string("Could not send a game packet: ") + e.what(), this);
        return false;
    }
    if (!link_->Send(remoteId_, PacketName, writer.Bytes(), reliable)) {
        Engine::Log::Warning("Could not send a game packet of kind " + std::to_string(static_cast<int>(type)) + ".", this);
        return false;
    }
    return true;
}

}  // namespace Tessaron::Net
