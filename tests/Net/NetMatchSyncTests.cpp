// The match synchronisation against a recording channel: what each side sends, in which order,
// and what it does with what the other side sends, over a real match and Shipyard.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Dynamics/Planet/GravityWell.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Weapons/AlienUfo.h"
#include "Dynamics/Wreckage/DebrisPool.h"
#include "Dynamics/Wreckage/DebrisScoop.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Random.h"
#include "Engine/Core/Scene.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Platform/Paths.h"
#include "Match/DesignName.h"
#include "Match/MatchManager.h"
#include "Match/MatchServices.h"
#include "Match/ShipChooser.h"
#include "Match/ShipTemplate.h"
#include "Net/NetAuthority.h"
#include "Net/NetMatchSync.h"
#include "Net/NetServices.h"
#include "Net/RemoteShipInput.h"
#include "VoxelSystem/BlueprintJson.h"
#include "VoxelSystem/ShipBlueprint.h"
#include "VoxelSystem/ShipPresets.h"

using namespace Tessaron;
using namespace Tessaron::Net;
using Core::ChooserScreen;
using Core::MatchState;
using Engine::Vec2;
using Engine::Vec3;
namespace fs = std::filesystem;

namespace {

// One packet as the channel was asked to send it. The kind is kept apart from the body, which is
// also how HandlePacket takes them, so a record can be delivered to the other side unchanged.
struct Sent {
    PacketType type;
    std::vector<uint8_t> body;  // after the kind byte
    bool reliable;
};

// Records every packet instead of sending it.
class RecordingChannel final : public MatchChannel {
public:
    bool connected = true;
    std::vector<Sent> sent;
    bool IsConnected() const override { return connected; }
    // The body writer runs at once, so the record holds the values as they stood at the send. A
    // missing writer gives a packet with an empty body. When the channel is not connected the
    // writer is not called, nothing is recorded and the caller gets false.
    bool Send(PacketType type, const std::function<void(ByteWriter&)>& body, bool reliable) override {
        if (!connected) return false;
        ByteWriter w;
        if (body) body(w);
        sent.push_back(Sent{type, std::vector<uint8_t>(w.Bytes().begin(), w.Bytes().end()), reliable});
        return true;
    }
    // Packet kinds in the order they were sent. An empty filter lets all through; a filter keeps
    // the order and drops kinds a test is not about, such as snapshots.
    std::vector<PacketType> Kinds(std::initializer_list<PacketType> only = {}) const {
        std::vector<PacketType> out;
        for (const Sent& s : sent)
            if (only.size() == 0 || std::find(only.begin(), only.end(), s.type) != only.end()) out.push_back(s.type);
        return out;
    }
    // The pointers lead into the sent list, so they hold only until the next send, clear or Load.
    // Copy a packet that has to last longer.
    std::vector<const Sent*> Of(PacketType type) const {
        std::vector<const Sent*> out;
        for (const Sent& s : sent)
            if (s.type == type) out.push_back(&s);
        return out;
    }
};

// Counts by decoding with the packet reader, so the number is what a receiver would get.
size_t VoxelCount(const Sent& s) {
    ByteReader r(s.body);
    size_t n = 0;
    Packets::ReadVoxels(r, [&](const Packets::VoxelEvent&) { ++n; });
    return n;
}

// Builds an event that can be told from its neighbours: number 457 becomes x 57, y 4, health 457.
// Splitting the number keeps both coordinates within int8_t for the thousand events used here.
Packets::VoxelEvent EventNumber(int i) {
    Packets::VoxelEvent e;
    e.ship = 0;
    e.kind = 0;
    e.x = static_cast<int8_t>(i % 100);
    e.y = static_cast<int8_t>(i / 100);
    e.health = static_cast<float>(i);
    return e;
}

// A match that waits in Setup, a Shipyard over it and the synchronisation on the Shipyard,
// speaking through a recording channel.
class MatchSync : public ::testing::Test {
protected:
    // The user data folder is redirected to an empty one, named after the process and the test so
    // that runs side by side do not share files. Removing it first clears what an earlier run with
    // the same name may have left.
    void SetUp() override {
        Core::MatchServices::Register();
        NetServices::Register();
        root = fs::temp_directory_path() / ("tessaron-sync-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "user");
        Engine::Paths::OverrideUserDataFolder(root / "user");
    }
    // The scene goes first, because the synchronisation in it holds a pointer to the channel and
    // the scene was working with the redirected folder. The role and the folder override are
    // global and would otherwise carry over into the next test.
    void TearDown() override {
        scene.reset();
        NetAuthority::SetRole(NetRole::Offline);
        Engine::Paths::OverrideUserDataFolder({});
        fs::remove_all(root);
    }

    // Sets up a fresh machine in the given role. A test may call it again to change sides, playing
    // the host first and then the client with the host's recorded packets. The old scene is
    // destroyed before the channel is replaced, since its synchronisation still points at it.
    void Load(NetRole role) {
        scene.reset();
        channel = RecordingChannel{};
        scene = Engine::Scene::Load(nullptr);
        scene->CreateObject("GravityWell")->AddComponent<Dynamics::GravityWell>();
        scene->CreateObject("DebrisPool")->AddComponent<Dynamics::DebrisPool>();
        match = scene->CreateObject("MatchManager")->AddComponent<Core::MatchManager>();
        match->Configure(Core::ShipTemplate::Standard(), nullptr);
        // Keeps the match in Setup through the first frame; a test starts it by readying,
        // launching or delivering a round start.
        match->startOnPlay = false;
        Engine::GameObject* yard = scene->CreateObject("Shipyard");
        chooser = yard->AddComponent<Core::ShipChooser>();
        chooser->aiByDefault = {false, false};
        sync = yard->AddComponent<NetMatchSync>();
        sync->UseChannel(&channel);
        scene->RunFrame(0.02f);
        // The role is set after the load because loading a scene puts it back to Offline. The
        // connection is then announced with this machine's own seat, 0 for the host and 1 for the
        // client.
        NetAuthority::SetRole(role);
        if (role != NetRole::Offline) sync->HandleConnected(NetAuthority::LocalSeat());
        // Whatever connecting sent is dropped, so a test counts only packets it caused itself.
        channel.sent.clear();
    }

    // Writes a packet with the given body and hands its bytes to the synchronisation as if they
    // had come from the other machine. Decoding is therefore part of what is tested.
    template <class Body>
    void Deliver(PacketType type, Body&& body) {
        ByteWriter w;
        body(w);
        ByteReader r(w.Bytes());
        sync->HandlePacket(type, r);
    }
    void Deliver(const Sent& s) {
        ByteReader r(s.body);
        sync->HandlePacket(s.type, r);
    }

    // A fixed round: seed, planet and sizes are the same at each call and only the angle varies,
    // so two rounds started from it can be compared.
    static Packets::RoundStart Round(float angle = 90.0f) {
        Packets::RoundStart p;
        p.seed = 4242;
        p.angle = angle;
        p.archetype = 0;
        p.size = 5;
        p.density = 5;
        return p;
    }

    // A running round with built ships, started as the role starts one.
    void Run(NetRole role, float angle = 90.0f) {
        // The two roles start differently. A client has to be told by a RoundStart packet, while a
        // host launches from its chooser and sends that packet itself.
        Load(role);
        if (role == NetRole::Client)
            Deliver(PacketType::RoundStart, [&](ByteWriter& w) { Packets::Write(w, Round(angle)); });
        else
            ASSERT_TRUE(chooser->Launch());
        ASSERT_EQ(match->State(), MatchState::Running);
        // Starting does not build the ships; the following step does. Without this frame Grid()
        // would still be null and tests would have no blocks to work on.
        scene->RunFrame(0.02f);
        ASSERT_NE(Ship(0)->Grid(), nullptr);
        channel.sent.clear();
    }

    VoxelSystem::ShipVoxelBody* Ship(int seat) const { return match->Ships()[static_cast<size_t>(seat)].Get(); }

    fs::path root;
    std::unique_ptr<Engine::Scene> scene;
    RecordingChannel channel;
    Core::MatchManager* match = nullptr;
    Core::ShipChooser* chooser = nullptr;
    NetMatchSync* sync = nullptr;
};

TEST_F(MatchSync, TheHostLaunchesOnlyFromTheChooserPageWithBothReady) {
    Load(NetRole::Host);
    // Opened before either READY, so that the page is the only thing holding the launch back once
    // both are in.
    chooser->OpenAssembly(0);
    Deliver(PacketType::Ready, [](ByteWriter& w) { Packets::Write(w, Packets::Ready{true}); });
    sync->SetReady(true);
    EXPECT_TRUE(sync->LocalReady());
    EXPECT_TRUE(sync->RemoteReady());
    EXPECT_EQ(match->State(), MatchState::Setup) << "no launch while the host edits a design";

    // Coming back changes the host's own pick, which withdraws its READY: still no launch.
    chooser->CloseAssembly();
    EXPECT_FALSE(sync->LocalReady());
    EXPECT_EQ(match->State(), MatchState::Setup);

    // The other side's READY was never withdrawn, so the host's own is the last condition missing
    // and the round starts inside this call, without a frame.
    sync->SetReady(true);
    EXPECT_EQ(match->State(), MatchState::Running);
    // Launching uses up both flags; the next round needs two new ones.
    EXPECT_FALSE(sync->LocalReady());
    EXPECT_FALSE(sync->RemoteReady());
    EXPECT_EQ(channel.Of(PacketType::RoundStart).size(), 1u);
}

TEST_F(MatchSync, ReadyingSendsTheLoadoutFirstAndAPickChangeWithdrawsBeforeTheNewLoadout) {
    Load(NetRole::Client);
    Deliver(PacketType::Ready, [](ByteWriter& w) { Packets::Write(w, Packets::Ready{true}); });
    sync->SetReady(true);
    // READY counts towards the launch, so the design it stands for has to arrive ahead of it. Both
    // sides are ready now, yet the client sends no RoundStart: that is left to the host.
    EXPECT_EQ(channel.Kinds(), (std::vector<PacketType>{PacketType::Loadout, PacketType::Ready}));

    channel.sent.clear();
    chooser->SelectPreset(1, VoxelSystem::ShipArchetype::Dart);
    // The order is reversed here. The withdrawal, a READY whose body is the single byte 0, goes
    // first so that the old READY never stands for the new design.
    ASSERT_EQ(channel.Kinds(), (std::vector<PacketType>{PacketType::Ready, PacketType::Loadout}));
    EXPECT_EQ(channel.sent[0].body, std::vector<uint8_t>{0});
    EXPECT_TRUE(channel.sent[0].reliable);
    std::unique_ptr<VoxelSystem::ShipBlueprint> design;
    ByteReader r(channel.sent[1].body);
    ASSERT_TRUE(VoxelSystem::BlueprintJson::TryFromJson(Packets::ReadLoadout(r).design, design));
    EXPECT_EQ(design->Count(), chooser->GetSelection(1)->Count());
    EXPECT_FALSE(sync->LocalReady());
    EXPECT_TRUE(sync->RemoteReady()) << "the other side's READY stays as it was";

    // The other seat's pick came from the other machine: it is not sent back.
    channel.sent.clear();
    // This machine is the client in seat 1, so seat 0 is the host's.
    chooser->SelectPreset(0, VoxelSystem::ShipArchetype::Lance);
    EXPECT_TRUE(channel.sent.empty());
}

TEST_F(MatchSync, AThousandEventsGoOutAsFourHundredFourHundredAndTwoHundredOverThreeFrames) {
    Load(NetRole::Host);
    // Queueing only stores the event. A frame then takes up to 400 from the front of the queue, so
    // the fourth frame finds nothing left and sends no packet.
    for (int i = 0; i < 1000; ++i) sync->QueueEvent(EventNumber(i));
    std::vector<Packets::VoxelEvent> received;
    for (int frame = 0; frame < 4; ++frame) {
        channel.sent.clear();
        scene->RunFrame(0.02f);
        const auto packets = channel.Of(PacketType::Voxels);
        ASSERT_EQ(packets.size(), frame < 3 ? 1u : 0u) << "frame " << frame;
        if (packets.empty()) continue;
        EXPECT_EQ(VoxelCount(*packets[0]), frame < 2 ? 400u : 200u);
        // The recorded body lacks the kind byte, so one is added back before comparing with the
        // size limit.
        EXPECT_LE(packets[0]->body.size() + 1, 6803u);
        ByteReader r(packets[0]->body);
        Packets::ReadVoxels(r, [&](const Packets::VoxelEvent& e) { received.push_back(e); });
    }
    ASSERT_EQ(received.size(), 1000u);
    // Compares each event at its own index, so one lost, repeated or swapped where two packets
    // meet, such as 399 and 400, would show.
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(received[static_cast<size_t>(i)], EventNumber(i)) << i;
    EXPECT_EQ(sync->VoxelEventsSent(), 1000);
}

TEST_F(MatchSync, OnlyTheHostByRoleSendsTheHostsPackets) {
    // The channel reports itself connected in both cases, so it is the role and not a missing link
    // that keeps these packets back.
    for (NetRole role : {NetRole::Offline, NetRole::Client}) {
        Load(role);
        for (int i = 0; i < 3; ++i) sync->QueueEvent(EventNumber(i));
        scene->RunFrame(0.02f);
        Dynamics::DebrisScoop::OnAnyScooped.Raise(nullptr, VoxelSystem::VoxelType::Crew, Vec3(0.0f));
        EXPECT_TRUE(channel.Of(PacketType::Voxels).empty()) << static_cast<int>(role);
        EXPECT_TRUE(channel.Of(PacketType::Scooped).empty()) << static_cast<int>(role);
    }
}

TEST_F(MatchSync, AtRoundEndFourHundredGoFirstThenTheRoundEndThenTheRest) {
    Run(NetRole::Host);
    // One full packet of 400 and 50 more, to see on which side of the RoundEnd the remainder goes.
    for (int i = 0; i < 450; ++i) sync->QueueEvent(EventNumber(i));
    match->EndMatch(0);
    scene->RunFrame(0.02f);
    const std::initializer_list<PacketType> stream{PacketType::Voxels, PacketType::RoundEnd};
    // The remainder does not wait for another frame: after this one all three packets are out. The
    // filter leaves out other kinds the frame may have sent.
    ASSERT_EQ(channel.Kinds(stream), (std::vector<PacketType>{PacketType::Voxels, PacketType::RoundEnd, PacketType::Voxels}));
    const auto voxels = channel.Of(PacketType::Voxels);
    EXPECT_EQ(VoxelCount(*voxels[0]), 400u);
    EXPECT_EQ(VoxelCount(*voxels[1]), 50u);
}

TEST_F(MatchSync, EveryWaitingEventGoesBeforeAScoopAndBeforeTheNextRoundStart) {
    Run(NetRole::Host);
    for (int i = 0; i < 450; ++i) sync->QueueEvent(EventNumber(i));
    // No frame runs here. Reporting a scoop empties the queue on the spot, in two packets, so that
    // the client's ship has lost the same blocks as the host's before the new one is put on.
    Dynamics::DebrisScoop::OnAnyScooped.Raise(Ship(1), VoxelSystem::VoxelType::Crew, Vec3(1.0f, 2.0f, 0.0f));
    EXPECT_EQ(channel.Kinds(), (std::vector<PacketType>{PacketType::Voxels, PacketType::Voxels, PacketType::Scooped}));
    ByteReader r(channel.Of(PacketType::Scooped)[0]->body);
    const Packets::Scooped scoop = Packets::ReadScooped(r);
    EXPECT_EQ(scoop.ship, 1);
    EXPECT_EQ(scoop.type, static_cast<uint8_t>(VoxelSystem::VoxelType::Crew));

    match->EndMatch(0);
    channel.sent.clear();
    // These belong to the round that has ended. Sent after the RoundStart, they would be taken for
    // damage to the new ships.
    for (int i = 0; i < 5; ++i) sync->QueueEvent(EventNumber(i));
    match->StartMatch();
    const std::initializer_list<PacketType> stream{PacketType::Voxels, PacketType::RoundStart};
    EXPECT_EQ(channel.Kinds(stream), (std::vector<PacketType>{PacketType::Voxels, PacketType::RoundStart}));
    EXPECT_EQ(sync->PendingCount(), 0u);
}

TEST_F(MatchSync, AScoopReportCarriesTheCellTheHostsTakeFilledBeforeAnyGrowth) {
    Run(NetRole::Host);
    VoxelSystem::ShipVoxelBody* ship = Ship(1);
    const Vec3 far = ship->transform().Position() + Vec3(0.0f, 40.0f, 0.0f);
    Engine::Vec3i expected;
    // Asked before the take, because the graft may grow the grid and cells then change their
    // numbers. The report has to carry the cell as numbered before that growth.
    ASSERT_TRUE(ship->TryFindGraftCell(VoxelSystem::VoxelType::Thruster, far, expected));
    ship->GetComponent<Dynamics::DebrisScoop>()->Replay(VoxelSystem::VoxelType::Thruster, far);
    const auto scoops = channel.Of(PacketType::Scooped);
    ASSERT_EQ(scoops.size(), 1u);
    ByteReader r(scoops[0]->body);
    const Packets::Scooped p = Packets::ReadScooped(r);
    EXPECT_TRUE(p.placed);
    EXPECT_EQ(Engine::Vec3i(p.cellX, p.cellY, p.cellZ), expected);

    // An energy cube taken as energy puts nothing on: the next report says so.
    channel.sent.clear();
    // Raised without a take, right after one that did place a block. The report must not repeat
    // the cell of the earlier graft.
    Dynamics::DebrisScoop::OnAnyScooped.Raise(ship, VoxelSystem::VoxelType::Energy, far);
    ByteReader r2(channel.Of(PacketType::Scooped).at(0)->body);
    EXPECT_FALSE(Packets::ReadScooped(r2).placed);
}

// A ship's grid as text: its size, then every cell's kind, row by row.
std::string Picture(const VoxelSystem::ShipVoxelBody& ship) {
    const VoxelSystem::VoxelGrid* grid = ship.Grid();
    if (!grid) return "no grid";
    std::string out = std::to_string(grid->size.x) + "x" + std::to_string(grid->size.y) + (ship.IsDestroyed() ? " dead" : "");
    // The top row comes first, so the text reads the way the ship looks. Only layer 0 is drawn. A
    // cell is the character that many places after '0', so kind 2 prints as 2.
    for (int y = grid->size.y - 1; y >= 0; --y) {
        out += " ";
        for (int x = 0; x < grid->size.x; ++x) out += static_cast<char>('0' + static_cast<int>(grid->TypeAt({x, y, 0})));
    }
    return out;
}

// A crew block, two hull blocks and the core in a column: losing the hull beside the core cuts
// the core away from the crew.
std::unique_ptr<VoxelSystem::VoxelGrid> CoreOnAStalk() {
    return VoxelSystem::ShipBlueprint::FromRows("Stalk", {"C", "H", "H", "R"})->ToGrid();
}

// For kinds the ship should have exactly once. On a wrong count the expectation fails, and the
// zero cell returned for an empty set avoids reading past its end.
Engine::Vec3i OnlyCell(const VoxelSystem::ShipVoxelBody& ship, VoxelSystem::VoxelType type) {
    const auto& cells = ship.Grid()->CellsOfType(type);
    EXPECT_EQ(cells.size(), 1u);
    return cells.empty() ? Engine::Vec3i(0) : *cells.begin();
}

// One host frame: a shot's hit cuts the core away (the ship lives on without it until its next
// lost block), the ship grafts a cube that grows its grid, then loses a block and dies. The
// client, handed the host's packets, must follow it block for block: its copy may not die of the
// core's loss before the host's does, or it refuses the graft and its grid ends smaller.
TEST_F(MatchSync, TheClientsCopyDiesWhenTheHostsShipDiesNotWhenItsOwnReplayCutsTheCoreAway) {
    Run(NetRole::Host);
    VoxelSystem::ShipVoxelBody* ship = Ship(1);
    // Building is not sent as a packet, so the client's copy below is built from the same rows by
    // hand. Both sides have to start from the same blocks for the replay to match.
    ship->Build(CoreOnAStalk());
    const Engine::Vec3i core = OnlyCell(*ship, VoxelSystem::VoxelType::Core);
    // Does not assume which way up the rows are laid: if the cell above the core is hull the stalk
    // is there, otherwise it is the cell below.
    const Engine::Vec3i stalk = core + Engine::Vec3i(0, ship->Grid()->TypeAt(core + Engine::Vec3i(0, 1, 0)) ==
                                                               VoxelSystem::VoxelType::Shell ? 1 : -1, 0);
    ASSERT_EQ(ship->Grid()->TypeAt(stalk), VoxelSystem::VoxelType::Shell);
    // The hit's batch destroys the stalk; the core is cut off when the batch closes, after the
    // hit's death test.
    ship->ApplyBlast(stalk, 1000.0f, 0.0f, ship->CellToWorld(stalk));
    ASSERT_FALSE(ship->IsDestroyed());
    // The state this test needs: the core is gone while the ship still counts as alive, so it can
    // take the graft that follows.
    ASSERT_TRUE(ship->CoreLost());
    // Far off the ship's side: the block goes just outside the grid, which grows to hold it.
    const Vec3 far = ship->transform().TransformPoint(Vec3(40.0f, 0.0f, 0.0f));
    ship->GetComponent<Dynamics::DebrisScoop>()->Replay(VoxelSystem::VoxelType::Thruster, far);
    const std::string grafted = Picture(*ship);
    ASSERT_NE(ship->Grid()->size, Engine::Vec3i(1, 4, 1)) << "the graft grew the grid: " << grafted;
    ship->DestroyVoxel(OnlyCell(*ship, VoxelSystem::VoxelType::Thruster), far);
    ASSERT_TRUE(ship->IsDestroyed()) << "the next lost block weighs the lost core";
    const std::string dead = Picture(*ship);
    scene->RunFrame(0.02f);
    // A copy, because starting the client's round replaces the channel's list.
    const std::vector<Sent> sent = channel.sent;
    // The scoop pushes the hit's losses out ahead of itself, and the frame sends the final loss.
    // Merging the two Voxels packets would put the graft on the wrong side of one of them.
    ASSERT_EQ(channel.Kinds({PacketType::Voxels, PacketType::Scooped}),
              (std::vector<PacketType>{PacketType::Voxels, PacketType::Scooped, PacketType::Voxels}));

    Run(NetRole::Client);
    VoxelSystem::ShipVoxelBody* copy = Ship(1);
    copy->Build(CoreOnAStalk());
    for (const Sent& s : sent) {
        // Snapshots correct positions, which play no part in comparing blocks.
        if (s.type == PacketType::Snapshot) continue;
        Deliver(s);
        if (s.type == PacketType::Scooped) {
            EXPECT_EQ(Picture(*copy), grafted) << "after the graft";
        }
    }
    // The picture holds the grid's size, its cells and the word dead, so this one comparison
    // covers the growth, the losses and the death.
    EXPECT_EQ(Picture(*copy), dead) << "at the end";
    EXPECT_EQ(copy->GraftedCount(), 1);
}

// A late link hands the client a round start and that round's first reports in one burst, before
// the new ships are built (they are built at the next step): the reports wait for them, in order,
// and so does everything after them.
TEST_F(MatchSync, ReportsThatComeWithTheRoundStartWaitForTheShipsToBeBuilt) {
    // Where the round's ships have their blocks, learnt from a round started the ordinary way.
    Run(NetRole::Client);
    // The cell is copied out, since the next Load destroys this ship. It is valid for the second
    // round because both are started from the same Round() values.
    const Engine::Vec3i shell = *Ship(1)->Grid()->CellsOfType(VoxelSystem::VoxelType::Shell).begin();
    const std::string built = Picture(*Ship(1));

    Load(NetRole::Client);
    Deliver(PacketType::RoundStart, [&](ByteWriter& w) { Packets::Write(w, Round()); });
    ASSERT_EQ(match->State(), MatchState::Running);
    ASSERT_EQ(Ship(1)->Grid(), nullptr) << "not built before the next step";
    Packets::VoxelEvent lost{1, static_cast<uint8_t>(NetMatchSync::EventKind::Destroyed),
                             static_cast<int8_t>(shell.x), static_cast<int8_t>(shell.y), static_cast<int8_t>(shell.z),
                             0.0f, 0.0f, 0.0f};
    Deliver(PacketType::Voxels, [&](ByteWriter& w) { Packets::WriteVoxels(w, &lost, 1); });
    // Ending a round needs no grid, so this packet waits only because an earlier one does. Handled
    // at once, it would overtake the loss reported before it.
    Deliver(PacketType::RoundEnd, [](ByteWriter& w) { Packets::Write(w, Packets::RoundEnd{0}); });
    EXPECT_EQ(match->State(), MatchState::Running) << "the round's end waits behind its reports";
    // One frame does it all in order: the ships are built, the waiting loss is applied and the
    // round ends.
    scene->RunFrame(0.02f);
    ASSERT_NE(Ship(1)->Grid(), nullptr);
    EXPECT_EQ(sync->VoxelEventsApplied(), 1);
    EXPECT_EQ(Ship(1)->Grid()->TypeAt(shell), VoxelSystem::VoxelType::Empty) << "was " << built;
    EXPECT_EQ(match->State(), MatchState::RoundOver);
}

TEST_F(MatchSync, AHealthEventLowersABlockOnlyWhenItIsBelowTheBlocksHealth) {
    Run(NetRole::Client);
    VoxelSystem::ShipVoxelBody* ship = Ship(1);
    const auto& shells = ship->Grid()->CellsOfType(VoxelSystem::VoxelType::Shell);
    ASSERT_FALSE(shells.empty());
    const Engine::Vec3i cell = *shells.begin();
    VoxelSystem::Voxel block;
    ASSERT_TRUE(ship->Grid()->TryGet(cell, block));
    struct Row {
        float health;
        float expected;
    };
    // The host's record of the block's new health; the block's health after it.
    auto report = [&](float health) {
        Packets::VoxelEvent e;
        e.ship = 1;
        e.kind = static_cast<uint8_t>(NetMatchSync::EventKind::Health);
        e.x = static_cast<int8_t>(cell.x);
        e.y = static_cast<int8_t>(cell.y);
        e.z = static_cast<int8_t>(cell.z);
        e.health = health;
        Deliver(PacketType::Voxels, [&](ByteWriter& w) { Packets::WriteVoxels(w, &e, 1); });
        VoxelSystem::Voxel now;
        EXPECT_TRUE(ship->Grid()->TryGet(cell, now));
        return now.health;
    };
    // The rows act on the same block one after another. Health above or equal to the block's own
    // leaves it alone, so a report never heals; the last row lowers it by 1, and the search below
    // starts from there.
    const float h = block.health;
    for (const Row& row : {Row{h + 1.0f, h}, Row{h, h}, Row{h - 1.0f, h - 1.0f}})
        EXPECT_FLOAT_EQ(report(row.health), row.expected) << "event health " << row.health;
    // A large loss lands on the host's very value, though the difference taken off again
    // need not give it to the last bit.
    const float now = h - 1.0f;
    float reported = 0.0f;
    // Looks for a health e that float rounding spoils: the loss is now - e, yet now minus that
    // loss is not exactly e. It tries steps of one hundredth of the block's health up to half and
    // keeps the first hit.
    for (float f = 0.01f; f < 0.5f && reported == 0.0f; f += 0.01f)
        if (const float e = now * f; now - (now - e) != e) reported = e;
    // Without such a value the exact comparison below would prove nothing.
    ASSERT_NE(reported, 0.0f);
    // Compared exactly, unlike the rows above: the block must take the host's value itself, not a
    // result recomputed from the loss.
    EXPECT_EQ(report(reported), reported);
    EXPECT_FALSE(NetAuthority::ApplyingRemote());
    // The client's own damage code does nothing outside a replay.
    ship->ApplyDamage(cell, 0.001f, Vec3(0.0f));
    VoxelSystem::Voxel after;
    ship->Grid()->TryGet(cell, after);
    EXPECT_EQ(after.health, reported);
}

TEST_F(MatchSync, AScoopReportReplaysTheHostsOutcomeForAKindThatCanBeScooped) {
    struct Row {
        uint8_t seat;
        uint8_t type;
        bool placed;
        int seen;
        int blocksAdded;
    };
    const auto thruster = static_cast<uint8_t>(VoxelSystem::VoxelType::Thruster);
    // The first two rows are a thruster that was placed and one that was not. The others name
    // hull, an empty cell, kind 200 and seat 7, and must be dropped without being counted.
    for (const Row& row : {Row{1, thruster, true, 1, 1}, Row{1, thruster, false, 1, 0},
                           Row{1, static_cast<uint8_t>(VoxelSystem::VoxelType::Shell), true, 0, 0},
                           Row{1, static_cast<uint8_t>(VoxelSystem::VoxelType::Empty), true, 0, 0}, Row{1, 200, true, 0, 0},
                           Row{7, static_cast<uint8_t>(VoxelSystem::VoxelType::Crew), true, 0, 0}}) {
        // A new round for each row, so the scoop count and the blocks start afresh.
        Run(NetRole::Client);
        VoxelSystem::ShipVoxelBody* ship = Ship(1);
        const int before = ship->Grid()->Count();
        // The host's cell: one beside the hull, far from where this copy's cubes would put it.
        const Vec3 far = ship->transform().Position() + Vec3(0.0f, 40.0f, 0.0f);
        Engine::Vec3i cell;
        ASSERT_TRUE(ship->TryFindGraftCell(VoxelSystem::VoxelType::Thruster, far, cell));
        Packets::Scooped scoop{row.seat, row.type, 0.0f, 0.0f, row.placed, static_cast<int8_t>(cell.x),
                               static_cast<int8_t>(cell.y), static_cast<int8_t>(cell.z)};
        Deliver(PacketType::Scooped, [&](ByteWriter& w) { Packets::Write(w, scoop); });
        // A scoop that placed nothing is still counted as seen; the number of blocks tells the two
        // outcomes apart.
        EXPECT_EQ(sync->ScoopsSeen(), row.seen) << "seat " << int(row.seat) << " type " << int(row.type);
        EXPECT_EQ(ship->Grid()->Count(), before + row.blocksAdded) << "type " << int(row.type) << " placed " << row.placed;
        if (row.blocksAdded > 0) {
            // In the host's cell, moved with the blocks if the grid grew to hold it.
            EXPECT_EQ(ship->Grid()->TypeAt(cell + ship->CellShift()), VoxelSystem::VoxelType::Thruster);
        }
    }
}

TEST_F(MatchSync, ASnapshotAfterTheRoundEndedIsCountedNowhereAndChangesNothing) {
    Run(NetRole::Client);
    Deliver(PacketType::RoundEnd, [](ByteWriter& w) { Packets::Write(w, Packets::RoundEnd{0}); });
    ASSERT_EQ(match->State(), MatchState::RoundOver);
    const Vec3 before = Ship(0)->Body()->Position();
    Packets::Snapshot snap;
    Packets::ShipState s;
    s.present = true;
    // In a running round a body 3 off would be pulled part of the way, so a position left exactly
    // as it was shows that the snapshot was ignored.
    s.x = before.x + 3.0f;
    s.y = before.y;
    snap.ships.push_back(s);
    Deliver(PacketType::Snapshot, [&](ByteWriter& w) { Packets::Write(w, snap); });
    EXPECT_EQ(sync->SnapshotsApplied(), 0);
    EXPECT_EQ(sync->ErrorCount(), 0);
    EXPECT_EQ(Ship(0)->Body()->Position(), before);
}

TEST_F(MatchSync, ASnapshotCorrectsBothShipsAndTheSaucerOnlyBeyondItsThreshold) {
    Run(NetRole::Client);
    Dynamics::AlienUfo* ufo = match->Ufo();
    ASSERT_NE(ufo, nullptr);
    ASSERT_TRUE(ufo->Appear());
    struct Row {
        float offset;
        bool moved;
    };
    // The two offsets lie on either side of the saucer's threshold: at 1.9 it stays where it is,
    // at 2.1 it goes the whole way to the reported position.
    for (const Row& row : {Row{1.9f, false}, Row{2.1f, true}}) {
        const Vec2 from = ufo->Position();
        Packets::Snapshot snap;
        for (int seat = 0; seat < 2; ++seat) {
            Packets::ShipState s;
            const Vec3 p = Ship(seat)->Body()->Position();
            s.present = true;
            // Each ship is put 1 off its current place, read anew for each row. Unlike the saucer,
            // a ship is corrected for an error this small.
            s.x = p.x + 1.0f;
            s.y = p.y;
            // Different thrust for the two seats, so the check at the end shows whose record was
            // kept.
            s.control.thrust = seat == 0 ? 0.75f : 0.25f;
            snap.ships.push_back(s);
        }
        snap.saucerPresent = true;
        snap.saucerX = from.x + row.offset;
        snap.saucerY = from.y;
        Deliver(PacketType::Snapshot, [&](ByteWriter& w) { Packets::Write(w, snap); });
        const Vec2 expected = row.moved ? Vec2(from.x + row.offset, from.y) : from;
        EXPECT_NEAR(ufo->Position().x, expected.x, 1e-4f) << row.offset;
        EXPECT_NEAR(ufo->Position().y, expected.y, 1e-4f) << row.offset;
    }
    EXPECT_EQ(sync->SnapshotsApplied(), 2);
    // Two snapshots with two ships each make four. The saucer's move is not counted as an error.
    EXPECT_EQ(sync->ErrorCount(), 4) << "both ships, the client's own included";
    EXPECT_FLOAT_EQ(RemoteShipInput::Latest.thrust, 0.75f) << "the host's ship's record flies it here";
}

// from and fromAngle place the body, the next four values go to Correct in that order, and
// everything from error on is the expected result.
struct CorrectRow {
    const char* name;
    Vec2 from;
    float fromAngle;
    Vec2 p;
    float r;
    Vec2 v;
    float w;
    float error;
    Vec2 position;
    float angle;
    Vec2 velocity;
    float spin;
};

class CorrectTest : public ::testing::TestWithParam<CorrectRow> {};

TEST_P(CorrectTest, PullsTheBodyTowardTheHostsState) {
    const CorrectRow& row = GetParam();
    auto scene = Engine::Scene::Load(nullptr);
    auto* body = scene->CreateObject("Body")->AddComponent<Engine::RigidBody>();
    body->SetPositionAndRotation(Vec3(row.from, 0.0f), Engine::QuatFromZ(row.fromAngle));
    // The error is the distance to the predicted point, not to the reported one, and both the
    // return value and LastError() must give it.
    const float e = NetMatchSync::Correct(*body, row.p, row.r, row.v, row.w);
    EXPECT_NEAR(e, row.error, 1e-4f);
    EXPECT_NEAR(NetMatchSync::LastError(), row.error, 1e-4f);
    EXPECT_NEAR(body->Position().x, row.position.x, 1e-4f);
    EXPECT_NEAR(body->Position().y, row.position.y, 1e-4f);
    // Brought into 0 to 360 first, since 357 may be read back from the rotation as -3.
    EXPECT_NEAR(Engine::Mathf::Repeat(Engine::ZAngleOf(body->Rotation()), 360.0f), row.angle, 1e-3f);
    EXPECT_NEAR(body->LinearVelocity().x, row.velocity.x, 1e-4f);
    EXPECT_NEAR(body->LinearVelocity().y, row.velocity.y, 1e-4f);
    EXPECT_NEAR(body->AngularVelocity().z, row.spin, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CorrectTest,
    ::testing::Values(
        // 5.9 off, at rest: blended by 0.35, velocities halfway to the host's.
        CorrectRow{"BlendBelowSnap", {0, 0}, 0, {5.9f, 0}, 0, {0, 0}, 2.0f, 5.9f, {2.065f, 0}, 0, {0, 0}, 1.0f},
        // 6.1 off: moved at once to the predicted point with the host's velocities and angle.
        CorrectRow{"TeleportAboveSnap", {0, 0}, 0, {6.1f, 0}, 40, {1, 2}, 0.5f, 6.16117f, {6.16f, 0.12f}, 40, {1, 2}, 0.5f},
        // The worked case: predicted (1.6, 0), error 1.6, body to (0.56, 0), velocity (5, 0).
        CorrectRow{"PredictsAlongVelocity", {0, 0}, 0, {1, 0}, 0, {10, 0}, 0, 1.6f, {0.56f, 0}, 0, {5, 0}, 0},
        // 350 to 10 is +20 the short way through 360: 357.
        CorrectRow{"TurnsTheShortWay", {0, 0}, 350, {0, 0}, 10, {0, 0}, 0, 0, {0, 0}, 357, {0, 0}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MatchSync, TheReportShowsZeroErrorsBeforeAnyCorrection) {
    Load(NetRole::Client);
    // With no corrections yet the average has nothing to divide by; the text must still show 0.00.
    EXPECT_EQ(sync->Report(), "sent voxels 0 snaps 0 | applied voxels 0 snaps 0 scoops 0 | position error avg 0.00 max 0.00");
}

TEST_F(MatchSync, TheClientsGeneratorMatchesTheHostsAfterRoundSetUp) {
    Load(NetRole::Host);
    // The host starts from 777 and the client, below, from 31337, so equal states at the end can
    // only come from the round start packet.
    Engine::Random::InitState(777);
    ASSERT_TRUE(chooser->Launch());
    // Read straight after the launch, before a frame can draw further numbers.
    const Engine::RandomState host = Engine::Random::State();
    const auto starts = channel.Of(PacketType::RoundStart);
    ASSERT_EQ(starts.size(), 1u);
    // Copied whole, because the Load below empties the list the pointer leads into.
    const Sent start = *starts[0];
    const float hostAngle = match->StartAngle();

    Load(NetRole::Client);
    Engine::Random::InitState(31337);
    Deliver(start);
    ASSERT_EQ(match->State(), MatchState::Running);
    EXPECT_EQ(match->StartAngle(), hostAngle);
    // Compares the whole generator state, so both sides must also have drawn equally often while
    // setting up the round.
    EXPECT_EQ(Engine::Random::State(), host);
}

TEST_F(MatchSync, LosingTheLinkMidRoundGoesBackToTheLobbyAndForgetsTheHostsStartAngle) {
    for (bool told : {true, false}) {
        Run(NetRole::Client, 123.0f);
        ASSERT_EQ(match->StartAngle(), 123.0f);
        // Leaves the host's ship under thrust, so that clearing the record on a drop can be seen.
        RemoteShipInput::Latest.thrust = 1.0f;
        // The role is Offline before the synchronisation hears of it, on both paths.
        NetAuthority::SetRole(NetRole::Offline);
        if (told) {
            sync->HandleDisconnected("YOUR OPPONENT DISCONNECTED.");
            EXPECT_EQ(match->State(), MatchState::Setup);
            EXPECT_EQ(chooser->Screen(), ChooserScreen::Lobby);
            EXPECT_EQ(chooser->LobbyNotice(), "YOUR OPPONENT DISCONNECTED.");
            EXPECT_FALSE(chooser->IsOnline());
            EXPECT_EQ(RemoteShipInput::Latest.thrust, 0.0f);
        } else {
            // Left without a word: the next frame sees the machine offline.
            scene->RunFrame(0.02f);
            // On this path the test goes back to Setup itself; what is checked is that the frame
            // alone made the client forget the angle.
            match->ReturnToSetup();
        }
        // A fixed seed makes the newly drawn angle the same on each run, so the comparison with
        // 123 does not depend on chance.
        Engine::Random::InitState(5);
        match->StartMatch();
        ASSERT_EQ(match->State(), MatchState::Running);
        EXPECT_NE(match->StartAngle(), 123.0f) << (told ? "after the drop" : "after a silent leave");
    }
}

TEST_F(MatchSync, ARemoteDesignIsReadWithinTheReadersLimitsAndItsNameCleaned) {
    Load(NetRole::Host);
    const std::string before = chooser->GetSelection(1)->Name;
    auto dirty = VoxelSystem::ShipPresets::Create(VoxelSystem::ShipArchetype::Dart);
    // Padded with spaces and holding control characters, to give the cleaning something to remove.
    dirty->Name = "  Raider\x07\xE2\x80\xAE\n ";
    auto wide = VoxelSystem::ShipPresets::Create(VoxelSystem::ShipArchetype::Dart);
    // A valid design apart from one block at x 2000, so it is refused for its extent and not for
    // its form.
    wide->Set(Engine::Vec2i(2000, 0), VoxelSystem::VoxelType::Shell);
    struct Row {
        std::string document;
        std::string name;  // the seat's design name afterwards
    };
    // The refused documents come first, while the seat still has its old design, and must leave
    // that name in place. Only the last row replaces it, with the cleaned name.
    for (const Row& row : {Row{"not a design", before}, Row{VoxelSystem::BlueprintJson::ToJson(*wide), before},
                           Row{VoxelSystem::BlueprintJson::ToJson(*dirty), Core::DesignName::FromOutside(dirty->Name)}}) {
        Deliver(PacketType::Loadout, [&](ByteWriter& w) { Packets::Write(w, Packets::Loadout{row.document, 1, 2}); });
        EXPECT_EQ(chooser->GetSelection(1)->Name, row.name);
    }
    EXPECT_EQ(chooser->GetSelection(1)->Name.find('\x07'), std::string::npos);
    // The weapon numbers travel beside the design, and the 1 sent as primary is read back as the
    // pulse laser.
    EXPECT_EQ(chooser->GetArmament(1).primary, VoxelSystem::PrimaryWeapon::PulseLaser);
    // Taking over a received design changes the chooser just as a local pick does, so without this
    // rule the two machines could send the same loadout back and forth.
    EXPECT_TRUE(channel.sent.empty()) << "the other seat's design is not sent back";
}

}  // namespace
