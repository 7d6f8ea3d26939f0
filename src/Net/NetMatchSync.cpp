/*
 * Keeps two machines' matches together over a message channel. Events from the session, chooser,
 * match and ships come in through the subscriptions Wire makes. The host queues block changes in
 * pending_, flushes them in LateUpdate, and sends round records and timed snapshots; the client
 * sends its controls and replays what it receives. Packets enter through HandlePacket, which
 * either dispatches them or parks them in held_ until the ships have grids. Order matters
 * throughout: block events must leave before the graft, round end or round start that follows
 * them.
 */
#include "Net/NetMatchSync.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "Dynamics/Flight/RigidbodyTeleport.h"
#include "Dynamics/Flight/ShipController.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Weapons/AlienUfo.h"
#include "Dynamics/Wreckage/DebrisScoop.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/StartupHooks.h"
#include "Engine/Core/Time.h"
#include "Engine/Physics/Physics.h"
#include "Match/MatchManager.h"
#include "Match/ShipChooser.h"
#include "Net/NetAuthority.h"
#include "Net/NetSession.h"
#include "Net/RemoteShipInput.h"
#include "VoxelSystem/BlueprintJson.h"

namespace Tessaron::Net {

using Engine::Vec2;
using Engine::Vec3;
using VoxelSystem::ShipVoxelBody;
using VoxelSystem::VoxelType;

float NetMatchSync::lastError_ = 0.0f;

namespace {
void ResetMatchSync() { NetMatchSync::ResetStatics(); }
TESSARON_BEFORE_SCENE(ResetMatchSync);

float Now() { return Engine::Time::UnscaledTime(); }

// Null for a seat outside the list as well as for a ship that is gone. Seats taken from packets
// pass through here, so a bad one is ignored rather than used as an index.
ShipVoxelBody* ShipAt(const Core::MatchManager& match, int seat) {
    const auto& ships = match.Ships();
    if (seat < 0 || seat >= static_cast<int>(ships.size())) return nullptr;
    return ships[static_cast<size_t>(seat)].Get();
}

// A ship must pass this before its body is read or corrected; Correct takes the body by reference.
bool Flies(const ShipVoxelBody* ship) { return ship && !ship->IsDestroyed() && ship->Body(); }
}  // namespace

// The session as the channel: connected only while its state says so.
class NetMatchSync::SessionChannel final : public MatchChannel {
public:
    explicit SessionChannel(NetSession* session) : session_(session) {}
    bool IsConnected() const override {
        const NetSession* s = session_.Get();
        return s && s->State() == SessionState::Connected;
    }
    // False when the session is gone, otherwise the session's own answer.
    bool Send(PacketType type, const std::function<void(ByteWriter&)>& body, bool reliable) override {
        NetSession* s = session_.Get();
        return s && s->Send(type, body, reliable);
    }

private:
    Engine::Handle<NetSession> session_;
};

NetMatchSync::NetMatchSync() = default;
NetMatchSync::~NetMatchSync() = default;

void NetMatchSync::ResetStatics() { lastError_ = 0.0f; }

NetSession* NetMatchSync::Session() const { return session_.Get(); }

// A test channel takes precedence over the session, and null means there is nothing to send
// through.
MatchChannel* NetMatchSync::Channel() const {
    if (testChannel_) return testChannel_;
    return sessionChannel_.get();
}

bool NetMatchSync::Connected() const {
    const MatchChannel* c = Channel();
    return c && c->IsConnected();
}

// Takes the wiring down and puts it up again, so that Wire judges the new channel: passing null
// without a session leaves the object unwired. Before the first wiring the channel is just stored
// for Start to find. The channel is not owned and must outlive its use here.
void NetMatchSync::UseChannel(MatchChannel* channel) {
    const bool rewire = wired_;
    if (rewire) Wire(false);
    testChannel_ = channel;
    if (rewire) Wire(true);
}

// ---- Lifecycle -------------------------------------------------------------------------------

void NetMatchSync::Awake() {
    chooser_ = GetComponent<Core::ShipChooser>();
    session_ = GetComponent<NetSession>();
    if (NetSession* s = session_.Get()) sessionChannel_ = std::make_unique<SessionChannel>(s);
}

void NetMatchSync::Start() {
    // Must come before Wire, which subscribes to the match's events only if match_ is already set.
    match_ = Core::MatchManager::Instance();
    Wire(true);
}

void NetMatchSync::OnDestroy() { Wire(false); }

// Subscribes to or unsubscribes from everything this object listens to. Repeating the current
// state does nothing, so handlers are not doubled and OnDestroy may call it even if Start did not
// run.
void NetMatchSync::Wire(bool on) {
    if (on == wired_) return;
    Core::ShipChooser* chooser = chooser_.Get();
    if (on) {
        // Leaves wired_ false, so a later call can still succeed once a chooser and a channel
        // exist.
        if (!chooser || !Channel()) return;
        wired_ = true;
        if (NetSession* s = session_.Get()) {
            // Remembers which session the tokens belong to; unsubscribing goes to this one.
            wiredSession_ = s;
            connectedToken_ = s->OnConnected.Subscribe([this](int seat) { HandleConnected(seat); });
            disconnectedToken_ = s->OnDisconnected.Subscribe([this](const std::string& r) { HandleDisconnected(r); });
            packetToken_ = s->OnPacket.Subscribe([this](PacketType k, ByteReader& r) { HandlePacket(k, r); });
        }
        selectionToken_ = chooser->OnSelectionChanged.Subscribe([this](int seat) { HandleSelectionChanged(seat); });
        roundStartingToken_ = NetAuthority::RoundStarting().Subscribe(
            [this](int32_t seed, float angle, Dynamics::PlanetType planet) { HandleRoundStarting(seed, angle, planet); });
        scoopToken_ = Dynamics::DebrisScoop::OnAnyScooped.Subscribe(
            [this](ShipVoxelBody* ship, VoxelType type, Vec3 at) { HandleScooped(ship, type, at); });
        if (Core::MatchManager* m = match_.Get()) {
            // Like wiredSession_, this keeps the tokens paired with the match that issued them.
            wiredMatch_ = m;
            roundStartedToken_ = m->OnRoundStarted.Subscribe([this] { HandleRoundStarted(); });
            roundEndedToken_ = m->OnRoundEnded.Subscribe([this](int winner) { HandleRoundEnded(winner); });
            stateToken_ = m->OnStateChanged.Subscribe([this](Core::MatchState s) { HandleStateChanged(s); });
        }
        return;
    }
    wired_ = false;
    if (NetSession* s = wiredSession_.Get()) {
        s->OnConnected.Unsubscribe(&connectedToken_);
        s->OnDisconnected.Unsubscribe(&disconnectedToken_);
        s->OnPacket.Unsubscribe(&packetToken_);
    }
    // The handles come back null for objects already destroyed, so teardown works in whatever
    // order the scene takes its objects apart.
    if (chooser) chooser->OnSelectionChanged.Unsubscribe(&selectionToken_);
    NetAuthority::RoundStarting().Unsubscribe(&roundStartingToken_);
    Dynamics::DebrisScoop::OnAnyScooped.Unsubscribe(&scoopToken_);
    if (Core::MatchManager* m = wiredMatch_.Get()) {
        m->OnRoundStarted.Unsubscribe(&roundStartedToken_);
        m->OnRoundEnded.Unsubscribe(&roundEndedToken_);
        m->OnStateChanged.Unsubscribe(&stateToken_);
    }
}

// ---- Connecting and the ready handshake --------------------------------------------------------

void NetMatchSync::ClearReady() {
    localReady_ = false;
    remoteReady_ = false;
}

// Ready flags from an earlier link must not count for this one. The chooser is put into online
// mode before the loadout is read from it, so the design sent is the one it holds for the local
// seat from then on.
void NetMatchSync::HandleConnected(int seat) {
    ClearReady();
    wasOnline_ = true;
    if (Core::ShipChooser* c = chooser_.Get()) c->BeginOnline(seat);
    SendLoadout();
}

// Sends the local seat's design as JSON text together with its two weapon choices. Without a
// chooser, a live channel or a selected design it does nothing, so callers need not check first.
void NetMatchSync::SendLoadout() {
    const Core::ShipChooser* c = chooser_.Get();
    MatchChannel* channel = Channel();
    if (!c || !channel || !channel->IsConnected()) return;
    const int seat = NetAuthority::LocalSeat();
    const VoxelSystem::ShipBlueprint* design = c->GetSelection(seat);
    if (!design) return;
    Packets::Loadout loadout;
    loadout.design = VoxelSystem::BlueprintJson::ToJson(*design);
    const VoxelSystem::ShipArmament armament = c->GetArmament(seat);
    loadout.primary = static_cast<uint8_t>(armament.primary);
    loadout.special = static_cast<uint8_t>(armament.special);
    channel->Send(PacketType::Loadout, [&](ByteWriter& w) { Packets::Write(w, loadout); }, true);
}

void NetMatchSync::HandleSelectionChanged(int seat) {
    // Applying the other player's loadout may change the remote seat's selection; the seat test
    // keeps that from being sent back as if it were ours.
    if (!NetAuthority::IsOnline() || seat != NetAuthority::LocalSeat() || !Connected()) return;
    // Being ready applied to the old design. It is withdrawn before the new one is sent, so the
    // player has to confirm again.
    if (localReady_) SetReady(false);
    SendLoadout();
}

void NetMatchSync::SetReady(bool ready) {
    // Ignoring an unchanged value avoids sending Ready twice for one decision.
    if (!NetAuthority::IsOnline() || ready == localReady_) return;
    localReady_ = ready;
    // Goes out ahead of Ready, because the host may launch as soon as it handles that packet and
    // needs the design by then.
    if (ready) SendLoadout();
    if (MatchChannel* channel = Channel())
        channel->Send(PacketType::Ready, [&](ByteWriter& w) { Packets::Write(w, Packets::Ready{ready}); }, true);
    TryStart();
}

// Called when either flag may have changed, so whichever player gets ready second triggers the
// launch. The client returns at the first test and waits for the host's RoundStart instead.
void NetMatchSync::TryStart() {
    if (!NetAuthority::IsHost() || !localReady_ || !remoteReady_) return;
    Core::ShipChooser* c = chooser_.Get();
    if (!c || c->Screen() != Core::ChooserScreen::Chooser || !c->CanLaunch()) return;
    // Cleared before launching, so a call that arrives here again during Launch finds nothing to
    // start.
    ClearReady();
    c->Launch();
}

// ---- Losing the link -----------------------------------------------------------------------------

void NetMatchSync::ForgetRound() {
    hooked_.clear();
    placements_.clear();
    pending_.clear();
    RemoteShipInput::Latest = Dynamics::ShipInput{};
}

// What the host forced on this machine for its next round belongs to the online match alone:
// left in place, every later offline round would start at that angle.
void NetMatchSync::LeaveOnlineRound() {
    // Cleared so that Update runs this once per lost link and not on each offline frame.
    wasOnline_ = false;
    held_.clear();
    if (Core::MatchManager* m = match_.Get()) {
        m->SetStartAngle(std::nullopt);
        m->ClearNextPlanet();
    }
}

// The chooser leaves online mode before the lobby is shown with the reason. Update covers the
// other way out, where the role turns offline without this event.
void NetMatchSync::HandleDisconnected(const std::string& reason) {
    ForgetRound();
    held_.clear();
    ClearReady();
    LeaveOnlineRound();
    if (Core::ShipChooser* c = chooser_.Get()) {
        c->EndOnline();
        c->ShowLobby(reason);
    }
}

// ---- Round start ---------------------------------------------------------------------------------

void NetMatchSync::HandleRoundStarting(int32_t seed, float angle, const Dynamics::PlanetType& planet) {
    // The client's own round start raises this event too, or may; only the host has a round to
    // announce.
    if (!NetAuthority::IsHost()) return;
    // Damage taken in the reset delay decides the carried ship, which the client captures as
    // its round starts: every such event must be there before the round is.
    FlushAllVoxels();
    if (MatchChannel* channel = Channel()) {
        Packets::RoundStart p;
        p.seed = seed;
        p.angle = angle;
        p.archetype = static_cast<uint8_t>(planet.archetype);
        // One byte each: without the clamp a size of 300 would be sent as 44 instead of 255.
        p.size = static_cast<uint8_t>(std::clamp(planet.size, 0, 255));
        p.density = static_cast<uint8_t>(std::clamp(planet.density, 0, 255));
        channel->Send(PacketType::RoundStart, [&](ByteWriter& w) { Packets::Write(w, p); }, true);
    }
}

void NetMatchSync::ReceiveRoundStart(ByteReader& r) {
    // Read before the role test, so a malformed packet fails on either machine.
    const Packets::RoundStart p = Packets::ReadRoundStart(r);
    Core::MatchManager* m = match_.Get();
    if (!NetAuthority::IsReplica() || !m) return;
    // The planet has to be set before the round is started below, as do the start angle and the
    // random seed. Size and density are held to 1 to 10 whatever the byte said, so 0 becomes 1 and
    // 200 becomes 10.
    m->SetNextPlanet(Dynamics::PlanetType(static_cast<Dynamics::PlanetArchetype>(p.archetype),
                                          std::clamp<int32_t>(p.size, 1, 10), std::clamp<int32_t>(p.density, 1, 10)));
    ClearReady();
    // Lives to the end of the function, because the flag must still be up when Launch or
    // StartMatch asks for it, and it comes down even if one of them throws.
    NetAuthority::RoundStartScope allowed;
    m->SetStartAngle(p.angle);
    // The host drew its start angle right after seeding; the same draw keeps both in step.
    Engine::Random::InitState(p.seed);
    (void)Engine::Random::Range(0.0f, 360.0f);
    // With a chooser screen showing, the round starts through the chooser; when it is hidden, or
    // there is no chooser, the match is started directly.
    Core::ShipChooser* c = chooser_.Get();
    if (c && c->Screen() != Core::ChooserScreen::Hidden)
        c->Launch();
    else
        m->StartMatch();
}

void NetMatchSync::HandleRoundStarted() {
    // Runs on both machines and before the hooks: ForgetRound empties placements_ and hooked_,
    // which Hook is about to fill for the new ships.
    ForgetRound();
    Core::MatchManager* m = match_.Get();
    if (!NetAuthority::IsHost() || !m) return;
    const auto& ships = m->Ships();
    for (int seat = 0; seat < static_cast<int>(ships.size()); ++seat)
        if (ShipVoxelBody* ship = ships[static_cast<size_t>(seat)].Get()) Hook(seat, *ship);
}

// Subscribes to one ship's block events and turns them into queue entries. The host alone does
// this, since it decides the damage. The subscriptions hold handles instead of pointers, because
// the ship and this object can each be destroyed while the other lives on.
void NetMatchSync::Hook(int seat, ShipVoxelBody& ship) {
    Engine::Handle<NetMatchSync> self(this);
    Engine::Handle<ShipVoxelBody> body(&ship);
    const auto s = static_cast<uint8_t>(seat);
    auto cellEvent = [s](EventKind kind, Engine::Vec3i cell, float health, Vec3 at) {
        VoxelEvent e;
        e.ship = s;
        e.kind = static_cast<uint8_t>(kind);
        // Cells travel as signed bytes, so a coordinate must lie within -128 to 127 to arrive
        // unchanged.
        e.x = static_cast<int8_t>(cell.x);
        e.y = static_cast<int8_t>(cell.y);
        e.z = static_cast<int8_t>(cell.z);
        e.health = health;
        e.px = at.x;
        e.py = at.y;
        return e;
    };
    ship.OnVoxelHealthChanged.Subscribe([self, cellEvent](Engine::Vec3i cell, float health, Vec3 at) {
        if (NetMatchSync* sync = self.Get()) sync->pending_.push_back(cellEvent(EventKind::Health, cell, health, at));
    });
    // The event carries no position, so the cell's world position is taken now, while the ship
    // stands where the block broke.
    ship.OnVoxelDestroyed.Subscribe([self, body, cellEvent](Engine::Vec3i cell, VoxelSystem::Voxel) {
        NetMatchSync* sync = self.Get();
        const ShipVoxelBody* b = body.Get();
        if (sync && b) sync->pending_.push_back(cellEvent(EventKind::Destroyed, cell, 0.0f, b->CellToWorld(cell)));
    });
    ship.OnShipDestroyed.Subscribe([self, body, cellEvent] {
        NetMatchSync* sync = self.Get();
        const ShipVoxelBody* b = body.Get();
        if (sync && b)
            sync->pending_.push_back(cellEvent(EventKind::Killed, Engine::Vec3i(0), 0.0f, b->transform().Position()));
    });
    if (placements_.size() <= s) placements_.resize(s + 1u);
    // Starts from the ship's present shift, so that only growth after this point is subtracted
    // from a grafted cell.
    placements_[s] = Placement{false, Engine::Vec3i(0), ship.CellShift()};
    ship.OnVoxelGrafted.Subscribe([self, body, s](Engine::Vec3i cell, VoxelType) {
        NetMatchSync* sync = self.Get();
        const ShipVoxelBody* b = body.Get();
        if (!sync || !b || s >= sync->placements_.size()) return;
        Placement& p = sync->placements_[s];
        // The grid may have grown for this block: the cell as it was before the growth.
        p.cell = cell - (b->CellShift() - p.shiftSeen);
        // Moved on after the cell is worked out, so the next graft measures from here. If the
        // shift goes from 0 to 1 on x and the block lands in (0, 2, 0), the stored cell is (0 - 1,
        // 2, 0) = (-1, 2, 0), which is how the client's grid names it before it grows.
        p.shiftSeen = b->CellShift();
        // HandleScooped consumes this flag, pairing the graft with the take that caused it.
        p.placed = true;
    });
    hooked_.push_back(body);
}

// ---- The voxel stream ----------------------------------------------------------------------------

void NetMatchSync::FlushVoxels() {
    if (!NetAuthority::IsHost() || pending_.empty()) return;
    MatchChannel* channel = Channel();
    if (!channel || !channel->IsConnected()) return;
    // Filled in by the callback. It stays 0 if Send returns without running it, and then up to
    // EventsPerPacket entries are dropped instead.
    size_t written = 0;
    channel->Send(
        PacketType::Voxels, [&](ByteWriter& w) { written = Packets::WriteVoxels(w, pending_.data(), pending_.size()); },
        true);
    // Counted and dropped whether or not the link took them: a refused packet is not retried.
    if (written == 0) written = std::min<size_t>(pending_.size(), EventsPerPacket);
    // Counts events taken off the queue, including those the link refused.
    voxelEventsSent_ += static_cast<int>(written);
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(written));
}

// Ends because each pass removes at least one event, whether or not it was delivered. Needed
// wherever the next packet relies on every earlier block change having gone out.
void NetMatchSync::FlushAllVoxels() {
    while (NetAuthority::IsHost() && !pending_.empty() && Connected()) FlushVoxels();
}

// One packet per frame, after the frame's updates have queued their events; a large burst is
// spread over several frames.
void NetMatchSync::LateUpdate() { FlushVoxels(); }

void NetMatchSync::ReceiveVoxels(ByteReader& r) {
    if (!NetAuthority::IsReplica()) return;
    Packets::ReadVoxels(r, [this](const VoxelEvent& e) { ApplyVoxelEvent(e); });
}

// Replays one host event on the local copy of the ship. A ship that is missing or has no grid yet
// loses the event, which is why Holds keeps early packets back.
void NetMatchSync::ApplyVoxelEvent(const VoxelEvent& e) {
    Core::MatchManager* m = match_.Get();
    if (!m) return;
    ShipVoxelBody* ship = ShipAt(*m, e.ship);
    if (!ship || !ship->Grid()) return;
    // Counts events that reached a ship with a grid, even if they then change nothing.
    ++voxelEventsApplied_;
    // Must span the whole switch: on the client, MayChangeShips is true only while this flag is
    // up.
    NetAuthority::RemoteApplyScope applying;
    const Engine::Vec3i cell(e.x, e.y, e.z);
    const Vec3 at(e.px, e.py, 0.0f);
    switch (static_cast<EventKind>(e.kind)) {
        case EventKind::Killed: ship->Kill(); break;
        case EventKind::Destroyed: ship->DestroyVoxel(cell, at); break;
        case EventKind::Health: {
            VoxelSystem::Voxel block;
            // Health is only brought down. A block at 40 with a host value of 25 takes 15 damage;
            // one already at 20 is left alone, so an event cannot heal.
            if (ship->Grid()->TryGet(cell, block) && block.type != VoxelType::Empty && block.health > e.health) {
                // The damage may remove the block or even the grid, so both are looked up again
                // before the exact value is written.
                ship->ApplyDamage(cell, block.health - e.health, at);
                // The difference taken off again need not give the host's value to the last bit.
                if (ship->Grid() && ship->Grid()->TryGet(cell, block) && block.type != VoxelType::Empty)
                    ship->Grid()->At(cell).health = e.health;
            }
            break;
        }
        // An unknown kind changes nothing and does not stop the events after it.
        default: break;
    }
}

// ---- Scoops --------------------------------------------------------------------------------------

void NetMatchSync::HandleScooped(ShipVoxelBody* ship, VoxelType type, Vec3 position) {
    Core::MatchManager* m = match_.Get();
    if (!NetAuthority::IsHost() || !m) return;
    // The event is raised for any ship, so the seat is found by comparing pointers. A ship that is
    // not in this match, or null, keeps -1 and is not reported.
    int seat = -1;
    const auto& ships = m->Ships();
    for (int i = 0; i < static_cast<int>(ships.size()); ++i)
        if (ship && ships[static_cast<size_t>(i)].Get() == ship) seat = i;
    if (seat < 0) return;
    Packets::Scooped p{static_cast<uint8_t>(seat), static_cast<uint8_t>(type), position.x, position.y};
    // What this take put on the hull belongs to this take alone, sent or not.
    if (static_cast<size_t>(seat) < placements_.size() && placements_[static_cast<size_t>(seat)].placed) {
        Placement& placed = placements_[static_cast<size_t>(seat)];
        // Taken down before the connection test, so a take made while the link is down cannot pass
        // its cell on to the next one.
        placed.placed = false;
        p.placed = true;
        p.cellX = static_cast<int8_t>(placed.cell.x);
        p.cellY = static_cast<int8_t>(placed.cell.y);
        p.cellZ = static_cast<int8_t>(placed.cell.z);
    }
    // Tested after the placement has been consumed, and before the flush, which would send
    // nothing.
    if (!Connected()) return;
    // A graft may grow the grid and move every cell: the events from before it must be
    // applied before it, at the cells they name.
    FlushAllVoxels();
    if (MatchChannel* channel = Channel())
        channel->Send(PacketType::Scooped, [&](ByteWriter& w) { Packets::Write(w, p); }, true);
}

void NetMatchSync::ReceiveScooped(ByteReader& r) {
    const Packets::Scooped p = Packets::ReadScooped(r);
    Core::MatchManager* m = match_.Get();
    if (!NetAuthority::IsReplica() || !m) return;
    ShipVoxelBody* ship = ShipAt(*m, p.ship);
    if (!ship) return;
    // The byte is cast unchecked, so the scoopable test that follows also has to turn away values
    // that name no block type.
    const auto type = static_cast<VoxelType>(p.type);
    // No host takes such a cube; replaying it would hand out energy for nothing.
    if (!Dynamics::DebrisScoop::IsScoopable(type)) return;
    ++scoopsSeen_;
    // The host's outcome, not this copy's: its pose and its cubes stand a little off the host's.
    std::optional<Engine::Vec3i> placed;
    // Stays empty when the host placed no block, so Replay can tell a take without a graft from
    // one at cell (0, 0, 0).
    if (p.placed) placed = Engine::Vec3i(p.cellX, p.cellY, p.cellZ);
    if (auto* scoop = ship->GetComponent<Dynamics::DebrisScoop>()) scoop->Replay(type, Vec3(p.x, p.y, 0.0f), placed);
}

// ---- Round end and the return to setup -----------------------------------------------------------

void NetMatchSync::HandleRoundEnded(int winner) {
    if (!NetAuthority::IsHost() || !Connected()) return;
    // Sends the latest damage ahead of the result. This is one packet's worth; anything beyond it
    // follows from LateUpdate, and ApplyVoxelEvent does not require a running match, so the client
    // still applies it.
    FlushVoxels();
    if (MatchChannel* channel = Channel())
        channel->Send(PacketType::RoundEnd, [&](ByteWriter& w) { Packets::Write(w, Packets::RoundEnd{winner}); }, true);
}

void NetMatchSync::HandleStateChanged(Core::MatchState state) {
    // Only the host's return to setup is announced; the client's own change of state, made on
    // receiving ToSetup, stops here.
    if (state != Core::MatchState::Setup || !NetAuthority::IsHost() || !Connected()) return;
    FlushVoxels();
    ClearReady();
    // This packet has no body; its kind is the whole message.
    if (MatchChannel* channel = Channel()) channel->Send(PacketType::ToSetup, nullptr, true);
}

// ---- Control records and snapshots ---------------------------------------------------------------

void NetMatchSync::Update() {
    // Checked before wasOnline_ is set below, so the first offline frame after a link cleans up
    // the forced angle and planet.
    if (wasOnline_ && !NetAuthority::IsOnline()) LeaveOnlineRound();
    // Comes before the early return, because held packets must be released in setup too: a held
    // RoundStart may be what leaves it.
    if (NetAuthority::IsReplica()) ReleaseHeld();
    if (NetAuthority::IsOnline()) wasOnline_ = true;
    Core::MatchManager* m = match_.Get();
    if (!NetAuthority::IsOnline() || !m || m->State() == Core::MatchState::Setup || !Connected()) return;
    const float now = Now();
    if (NetAuthority::IsReplica() && now >= nextInput_) {
        // Counted from now rather than from the previous due time, so after a one-second stall a
        // single record goes out, not a second's worth.
        nextInput_ = now + InputInterval;
        SendInput();
    }
    if (NetAuthority::IsHost() && now >= nextSnapshot_) {
        ++snapshotsSent_;
        nextSnapshot_ = now + SnapshotInterval;
        SendSnapshot();
    }
}

// Sends the controls the local ship is flying with. It goes unreliably, as the next record
// replaces a lost one.
void NetMatchSync::SendInput() {
    const Core::MatchManager* m = match_.Get();
    const ShipVoxelBody* ship = m ? ShipAt(*m, NetAuthority::LocalSeat()) : nullptr;
    if (!ship) return;
    const auto* controller = ship->GetComponent<Dynamics::ShipController>();
    if (!controller) return;
    lastInput_ = controller->CurrentInput();
    if (MatchChannel* channel = Channel())
        channel->Send(PacketType::Input, [&](ByteWriter& w) { Packets::Write(w, lastInput_); }, false);
}

void NetMatchSync::SendSnapshot() {
    const Core::MatchManager* m = match_.Get();
    if (!m) return;
    Packets::Snapshot snap;
    // Caps the list at what a snapshot can carry; ships beyond that are not reported.
    const int count = std::min<int>(static_cast<int>(m->Ships().size()), ShipsPerSnapshot);
    for (int seat = 0; seat < count; ++seat) {
        Packets::ShipState s;
        const ShipVoxelBody* ship = ShipAt(*m, seat);
        if (Flies(ship)) {
            const Engine::RigidBody& body = *ship->Body();
            const Vec3 p = body.Position();
            const Vec3 v = body.LinearVelocity();
            s.present = true;
            s.x = p.x;
            s.y = p.y;
            // Brought into one turn, so -90 degrees is sent as 270.
            s.rotation = Engine::Mathf::Repeat(Engine::ZAngleOf(body.Rotation()), 360.0f);
            s.vx = v.x;
            s.vy = v.y;
            s.spin = body.AngularVelocity().z;
            if (const auto* controller = ship->GetComponent<Dynamics::ShipController>()) s.control = controller->CurrentInput();
        }
        // A ship that is not flying is still added, marked absent. The receiver takes the index as
        // the seat, so leaving out seat 0 would apply seat 1's state to the wrong ship.
        snap.ships.push_back(s);
    }
    if (const Dynamics::AlienUfo* ufo = m->Ufo(); ufo && ufo->IsAlive()) {
        snap.saucerPresent = true;
        snap.saucerX = ufo->Position().x;
        snap.saucerY = ufo->Position().y;
    }
    if (MatchChannel* channel = Channel())
        channel->Send(PacketType::Snapshot, [&](ByteWriter& w) { Packets::Write(w, snap); }, false);
}

void NetMatchSync::ReceiveSnapshot(ByteReader& r) {
    Core::MatchManager* m = match_.Get();
    // After the round's end the host's state is no longer this machine's to follow.
    if (!NetAuthority::IsReplica() || !m || m->State() != Core::MatchState::Running) return;
    // Counted before the read, so a packet that then fails to parse is included.
    ++snapshotsApplied_;
    const Packets::Snapshot snap = Packets::ReadSnapshot(r);
    for (size_t seat = 0; seat < snap.ships.size(); ++seat) {
        const Packets::ShipState& s = snap.ships[seat];
        if (!s.present) continue;
        // Seat 0 is the host's ship, and its controls steer the local copy between snapshots. They
        // are taken even if that copy is not flying at the moment.
        if (seat == 0) RemoteShipInput::Latest = s.control;
        ShipVoxelBody* ship = ShipAt(*m, static_cast<int>(seat));
        if (!Flies(ship)) continue;
        // Both ships are corrected, the client's own included, since the host's simulation decides
        // where each one is.
        const float e = Correct(*ship->Body(), Vec2(s.x, s.y), s.rotation, Vec2(s.vx, s.vy), s.spin);
        errorSum_ += e;
        ++errorCount_;
        errorMax_ = std::max(errorMax_, e);
    }
    if (!snap.saucerPresent) return;
    if (Dynamics::AlienUfo* ufo = m->Ufo(); ufo && ufo->IsAlive()) {
        const Vec2 to(snap.saucerX, snap.saucerY);
        const Vec2 off = ufo->Position() - to;
        // Compared as squares, which saves a root. Within the snap distance the saucer is left to
        // the local simulation.
        if (glm::dot(off, off) > SaucerSnapDistance * SaucerSnapDistance) ufo->Teleport(to);
    }
}

// Pulls one body toward the host's state and returns how far off it was. A large gap is closed at
// once by a teleport; a smaller one is closed by a fraction per snapshot, so the ship does not
// visibly jerk.
float NetMatchSync::Correct(Engine::RigidBody& body, Vec2 p, float r, Vec2 v, float w) {
    // The state is old by the time it arrives, so the target is moved ahead along the host's
    // velocity by LeadSeconds.
    const Vec2 q = p + v * LeadSeconds;
    const Vec3 position = body.Position();
    const Vec2 d = q - Vec2(position.x, position.y);
    const float e = glm::length(d);
    lastError_ = e;
    const float a = Engine::Mathf::Repeat(Engine::ZAngleOf(body.Rotation()), 360.0f);
    // Turns the difference into the short way round, above -180 and up to 180. From 350 to 10 the
    // raw -340 becomes 20; from 10 to 350 the raw 340 becomes -20. Blending the raw value would
    // spin the ship nearly a full turn.
    float t = r - a;
    t = t - std::floor(t / 360.0f) * 360.0f;
    t = std::clamp(t, 0.0f, 360.0f);
    if (t > 180.0f) t -= 360.0f;
    const Vec3 velocity(v.x, v.y, 0.0f);
    const Vec3 spin(0.0f, 0.0f, w);
    if (e > SnapDistance) {
        // Velocities are set outright after the teleport, because blending them with the old
        // motion would carry the ship off its new place again. The body's own z is kept.
        Dynamics::RigidbodyTeleport::Teleport(&body, Vec3(q.x, q.y, position.z), Engine::QuatFromZ(r));
        body.SetLinearVelocity(velocity);
        body.SetAngularVelocity(spin);
        return e;
    }
    // Position and angle move by the same fraction: with a blend of 0.25, a gap of 4 units would
    // close by 1.
    body.SetPositionAndRotation(Vec3(position.x + PositionBlend * d.x, position.y + PositionBlend * d.y, position.z),
                                Engine::QuatFromZ(a + PositionBlend * t));
    const Vec3 lv = body.LinearVelocity();
    body.SetLinearVelocity(lv + VelocityBlend * (velocity - lv));
    const Vec3 av = body.AngularVelocity();
    body.SetAngularVelocity(av + VelocityBlend * (spin - av));
    return e;
}

// ---- Receiving -----------------------------------------------------------------------------------

void NetMatchSync::ReceiveLoadout(ByteReader& r) {
    const Packets::Loadout p = Packets::ReadLoadout(r);
    std::unique_ptr<VoxelSystem::ShipBlueprint> design;
    // The reader holds the document to its limits (span, nesting, cell values); the
    // controller cleans the name before anything shows or saves it.
    if (!VoxelSystem::BlueprintJson::TryFromJson(p.design, design) || !design) return;
    Core::ShipChooser* c = chooser_.Get();
    if (!c) return;
    const VoxelSystem::ShipArmament armament(static_cast<VoxelSystem::PrimaryWeapon>(p.primary),
                                             static_cast<VoxelSystem::SpecialAbility>(p.special));
    // The seat comes from this machine's role, not from the packet, so a loadout cannot replace
    // the local player's ship.
    c->ApplyRemote(NetAuthority::RemoteSeat(), std::move(design), armament);
}

// A burst that brings a round start and the first reports of that round in one go must not
// meet the new ships before they are built: a report on a ship without its grid would be lost.
bool NetMatchSync::Holds(PacketType kind) const {
    if (!NetAuthority::IsReplica()) return false;
    switch (kind) {
        case PacketType::Loadout:
        case PacketType::Ready:
        case PacketType::RoundStart:
        case PacketType::RoundEnd:
        case PacketType::ToSetup:
        case PacketType::Snapshot:
        case PacketType::Voxels:
        case PacketType::Scooped: break;
        default: return false;  // not ours, or not the client's
    }
    // Once something waits, the kinds listed above wait behind it, even a snapshot that could be
    // applied now. Overtaking would, for example, let a RoundEnd be handled before the damage that
    // led to it.
    if (!held_.empty()) return true;
    return (kind == PacketType::Voxels || kind == PacketType::Scooped) && !ShipsBuilt();
}

// Ships that are gone do not count as unbuilt, and neither does an empty list or a missing match;
// otherwise the hold might have nothing to end it.
bool NetMatchSync::ShipsBuilt() const {
    const Core::MatchManager* m = match_.Get();
    if (!m) return true;
    for (const auto& handle : m->Ships())
        if (const ShipVoxelBody* ship = handle.Get(); ship && !ship->Grid()) return false;
    return true;
}

// In the frame after the hold began: the ships have been built by now. A round start among the
// held packets spawns new ships, so what follows it waits for the next frame again.
void NetMatchSync::ReleaseHeld() {
    while (!held_.empty()) {
        // Taken off the queue before it is dispatched, so a packet that throws is not tried again,
        // and a handler that clears held_ leaves this one intact.
        const Held packet = std::move(held_.front());
        held_.erase(held_.begin());
        // The reader only views the bytes, so packet must stay alive until Dispatch returns.
        ByteReader reader(packet.body);
        try {
            // Goes straight to Dispatch; through HandlePacket it could be put back in the queue.
            Dispatch(packet.kind, reader);
        } catch (const PacketError& e) {
            // As at the receive boundary: what the packet applied before the cut stays applied.
            Engine::Log::Warning(std::string("Dropped a held game packet: ") + e.what(), this);
        }
        if (packet.kind == PacketType::RoundStart) break;
    }
}

void NetMatchSync::HandlePacket(PacketType kind, ByteReader& reader) {
    if (Holds(kind)) {
        // The unread bytes are copied, because the reader is just a view of a buffer owned
        // elsewhere that need not last until the next frame.
        held_.push_back(Held{kind, std::vector<uint8_t>(reader.Rest().begin(), reader.Rest().end())});
        return;
    }
    Dispatch(kind, reader);
}

// Sends a packet to its handler. A PacketError thrown while reading passes through to the caller:
// ReleaseHeld for held packets, the receive boundary for the rest.
void NetMatchSync::Dispatch(PacketType kind, ByteReader& reader) {
    switch (kind) {
        case PacketType::Loadout: ReceiveLoadout(reader); break;
        case PacketType::Ready:
            remoteReady_ = Packets::ReadReady(reader).ready;
            // The host may have been ready first, in which case this packet is what starts the
            // round.
            TryStart();
            break;
        case PacketType::RoundStart: ReceiveRoundStart(reader); break;
        case PacketType::RoundEnd: {
            const Packets::RoundEnd p = Packets::ReadRoundEnd(reader);
            Core::MatchManager* m = match_.Get();
            // Applied only to a running match, so a client that has already ended the round does
            // not end it twice.
            if (NetAuthority::IsReplica() && m && m->State() == Core::MatchState::Running) m->EndMatch(p.winner);
            break;
        }
        case PacketType::ToSetup: {
            Core::MatchManager* m = match_.Get();
            if (NetAuthority::IsReplica() && m && m->State() != Core::MatchState::Setup) m->ReturnToSetup();
            // Runs even when the client is already in setup, so both players have to get ready
            // again.
            ClearReady();
            break;
        }
        case PacketType::Input:
            // On the client the packet is ignored without being read, which keeps Latest reserved
            // for the host ship's controls from the snapshots.
            if (NetAuthority::IsHost()) RemoteShipInput::Latest = Packets::ReadInput(reader);
            break;
        case PacketType::Snapshot: ReceiveSnapshot(reader); break;
        case PacketType::Voxels: ReceiveVoxels(reader); break;
        case PacketType::Scooped: ReceiveScooped(reader); break;
        default: break;  // the session's own kinds and the chat's
    }
}

// ---- Report --------------------------------------------------------------------------------------

std::string NetMatchSync::Report() const {
    // Zero before the first correction, which avoids dividing by zero. Both ships' corrections go
    // into the one average.
    const float average = errorCount_ > 0 ? errorSum_ / static_cast<float>(errorCount_) : 0.0f;
    return "sent voxels " + std::to_string(voxelEventsSent_) + " snaps " + std::to_string(snapshotsSent_) +
           " | applied voxels " + std::to_string(voxelEventsApplied_) + " snaps " + std::to_string(snapshotsApplied_) +
           " scoops " + std::to_string(scoopsSeen_) + " | position error avg " + Engine::FormatInvariant(average, 2) +
           " max " + Engine::FormatInvariant(errorMax_, 2);
}

}  // namespace Tessaron::Net
