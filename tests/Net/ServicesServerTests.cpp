// The online services server, as a real process on loopback, through the game's own client.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

#include "Net/OnlineServices.h"
#include "Net/Transport/RelayWire.h"
#include "Support/RelayMember.h"
#include "Support/ServicesProcess.h"

using namespace Tessaron::Net;
using Tessaron::Testing::ServicesProcess;
using UdpSocket = Tessaron::Testing::RelayMember;

namespace {

// A sign-in that throws is not caught here, so the failure ends the test that asked for the
// client. Calling it twice with one profile gives two different players.
OnlineServices SignedIn(const ServicesProcess& server, const std::string& profile) {
    OnlineServices s(ServicesAddress{"127.0.0.1", server.HttpPort()});
    s.SignInAnonymously(profile);
    return s;
}

// The flag after each value marks it as for members only: {"relay", {code, true}} is missing from
// a stranger's listing, while {"host", {"ACE", false}} appears in it. If a key is given twice, the
// later entry wins.
std::map<std::string, RoomData> Data(std::initializer_list<std::pair<const char*, RoomData>> entries) {
    std::map<std::string, RoomData> out;
    for (auto& [k, v] : entries) out[k] = v;
    return out;
}

// Turns a refusal into text that can be compared. An empty result means that no ServiceError was
// thrown, so expecting "" asserts success. Any other exception type passes through and fails the
// test.
std::string Message(const std::function<void()>& call) {
    try {
        call();
    } catch (const ServiceError& e) {
        return e.what();
    }
    return "";
}

// Polls every 50 ms. The extra check after the deadline counts a condition that came true during
// the last sleep, and it means that even a zero wait tests the condition once. The time the
// condition itself takes can carry the call past the deadline.
bool Eventually(const std::function<bool()>& condition, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

// googletest builds a new fixture for each test, so each gets its own server process, and rooms or
// allocations left by one test cannot show up in another's listing.
class ServicesServerTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes googletest skip the test body, so no test goes on to call a
    // server that did not start.
    void SetUp() override { ASSERT_TRUE(server.Running()); }
    ServicesProcess server;
};

TEST_F(ServicesServerTest, ListsOnlyPublicRoomsWithAFreeSlotNewestFirst) {
    auto a = SignedIn(server, "a");
    auto b = SignedIn(server, "b");
    auto c = SignedIn(server, "c");
    // The oldest room is made first and the newest last, with the two unlisted ones between them,
    // so a listing in order of creation would fail the checks on rooms[0] and rooms[1].
    const auto older = a.CreateRoom("OLDER DUEL", 2, false, false, Data({{"host", {"OLDER", false}}}), "OLDER");
    auto d = SignedIn(server, "d");
    // The owner takes a slot in its own room, so a capacity of 1 is full at once: 1 - 1 = 0 free.
    b.CreateRoom("FULL DUEL", 1, false, false, {}, "FULL");
    // This room has a free slot, so only the flag in third place keeps it out of the listing.
    d.CreateRoom("HIDDEN DUEL", 2, true, false, {}, "HIDDEN");
    const auto newer = c.CreateRoom("NEWER DUEL", 2, false, false, {}, "NEWER");

    const auto rooms = a.QueryRooms(20);
    ASSERT_EQ(rooms.size(), 2u);
    EXPECT_EQ(rooms[0].id, newer.id);
    EXPECT_EQ(rooms[1].id, older.id);
    // Capacity 2 less the owner leaves 1 slot.
    EXPECT_EQ(rooms[1].availableSlots, 1);
    EXPECT_EQ(rooms[1].players, 1);
    EXPECT_EQ(rooms[1].data.at("host"), "OLDER");
    // Two rooms qualify here, so a result of one shows that the argument caps the listing.
    EXPECT_EQ(a.QueryRooms(1).size(), 1u);
}

TEST_F(ServicesServerTest, MemberOnlyDataShowsOnlyAfterJoiningAndLockedOrFullRoomsRefuse) {
    auto host = SignedIn(server, "host");
    auto guest = SignedIn(server, "guest");
    auto late = SignedIn(server, "late");
    const auto room = host.CreateRoom("ACE DUEL", 2, false, false,
                                      Data({{"relay", {"SECRETCODE", true}}, {"host", {"ACE", false}}}), "ACE");
    EXPECT_EQ(room.data.at("relay"), "SECRETCODE");  // the owner is a member

    const auto listed = guest.QueryRooms(20);
    ASSERT_EQ(listed.size(), 1u);
    // The key itself must be absent, not merely blank: a stranger does not even learn that the
    // entry exists.
    EXPECT_EQ(listed[0].data.count("relay"), 0u);
    EXPECT_EQ(listed[0].data.at("host"), "ACE");

    const auto joined = guest.JoinRoom(room.id, "BEE");
    EXPECT_EQ(joined.data.at("relay"), "SECRETCODE");
    // Owner and guest fill both slots, 2 - 2 = 0, which sets up the refusal of the third player on
    // the next line.
    EXPECT_EQ(joined.availableSlots, 0);
    EXPECT_EQ(Message([&] { late.JoinRoom(room.id, "LATE"); }), "the room is full");

    auto other = SignedIn(server, "other");
    // One slot is still free in this room, so the refusal that follows can only come from the lock
    // and not from the capacity.
    const auto locked = other.CreateRoom("LOCKED", 2, false, true, {}, "ACE");
    EXPECT_EQ(Message([&] { late.JoinRoom(locked.id, "LATE"); }), "the room is locked");
    EXPECT_EQ(Message([&] { late.JoinRoom("nosuchroom", "LATE"); }), "no such room");
}

TEST_F(ServicesServerTest, OnlyTheOwnerDeletesBeatsOrRemovesOthersAndAGuestRemovesOnlyItself) {
    auto host = SignedIn(server, "host");
    auto guest = SignedIn(server, "guest");
    const auto room = host.CreateRoom("ACE DUEL", 2, false, false, {}, "ACE");
    guest.JoinRoom(room.id, "BEE");

    // The refused calls run while the guest is a member, so membership alone must not be enough
    // for them. They must also leave the room standing, since the later steps use it.
    EXPECT_EQ(Message([&] { guest.DeleteRoom(room.id); }), "only the room's owner may delete it");
    EXPECT_EQ(Message([&] { guest.Heartbeat(room.id); }), "only the room's owner may send its heartbeat");
    EXPECT_EQ(Message([&] { host.Heartbeat(room.id); }), "");
    EXPECT_EQ(Message([&] { guest.RemovePlayer(room.id, host.PlayerId()); }), "a player may remove only itself");
    EXPECT_EQ(Message([&] { guest.RemovePlayer(room.id, guest.PlayerId()); }), "");
    // The guest's slot is free again after it left. at(0) throws on an empty list, so a room that
    // vanished fails the test instead of being read out of bounds.
    EXPECT_EQ(host.QueryRooms(20).at(0).availableSlots, 1);
    // Joining again shows that leaving does not bar a return, and gives the owner someone to
    // remove.
    guest.JoinRoom(room.id, "BEE");
    EXPECT_EQ(Message([&] { host.RemovePlayer(room.id, guest.PlayerId()); }), "");
    // Removal is not idempotent: the second attempt on the same player is reported as an error,
    // and the slot count checked next must not rise a second time.
    EXPECT_EQ(Message([&] { host.RemovePlayer(room.id, guest.PlayerId()); }), "not in the room");
    EXPECT_EQ(host.QueryRooms(20).at(0).availableSlots, 1);
    EXPECT_EQ(Message([&] { host.DeleteRoom(room.id); }), "");
    EXPECT_TRUE(guest.QueryRooms(20).empty());
}

TEST_F(ServicesServerTest, SignInNeedsNoAccountButEveryOtherCallATokenAndAWellFormedBody) {
    OnlineServices anonymous(ServicesAddress{"127.0.0.1", server.HttpPort()});
    EXPECT_EQ(Message([&] { anonymous.QueryRooms(20); }), "sign in first");
    EXPECT_EQ(Message([&] { anonymous.SignInAnonymously("not a profile!"); }), "a profile is letters, digits, - and _");
    auto a = SignedIn(server, "a");
    auto b = SignedIn(server, "a");
    EXPECT_NE(a.PlayerId(), b.PlayerId());  // one player per sign-in, even for one profile
    // The rest of the request is valid, so the 65-character name is the sole reason for the
    // refusal.
    EXPECT_EQ(Message([&] { a.CreateRoom(std::string(65, 'N'), 2, false, false, {}, "ACE"); }), "name is too long");
    // Nothing is expected to listen on port 1 of loopback. The failed connection has to surface as
    // a ServiceError, because Message catches nothing else.
    OnlineServices nowhere(ServicesAddress{"127.0.0.1", 1}, 1.0);
    EXPECT_NE(Message([&] { nowhere.SignInAnonymously(""); }).find("cannot be reached"), std::string::npos);
}

TEST_F(ServicesServerTest, AnAllocationTakesOnePeerAndTheRelayCarriesOnlyItsPair) {
    auto host = SignedIn(server, "host");
    auto peer = SignedIn(server, "peer");
    auto third = SignedIn(server, "third");
    // The order matters from here on: the host's allocation yields a join code, the peer trades
    // the code for its own connection data and key, and each side then binds at the relay with its
    // own pair before any payload is sent.
    const auto allocation = host.CreateAllocation();
    ASSERT_EQ(allocation.endpoints.size(), 1u);
    EXPECT_EQ(allocation.endpoints[0].port, server.RelayPort());
    const std::string code = host.GetJoinCode(allocation.allocationId);
    EXPECT_EQ(code.size(), 10u);
    EXPECT_EQ(Message([&] { peer.GetJoinCode(allocation.allocationId); }), "only the allocation's owner may ask for its code");
    const auto joined = peer.JoinAllocation(code);
    EXPECT_EQ(joined.hostConnectionData, allocation.connectionData);
    EXPECT_EQ(Message([&] { third.JoinAllocation(code); }), "the allocation already has its peer");
    // This code has the same ten-character length as a real one, so it is refused as unknown and
    // not for its size.
    EXPECT_EQ(Message([&] { third.JoinAllocation("AAAAAAAAAA"); }), "no allocation has that join code");

    UdpSocket hostSocket, peerSocket, intruder;
    ASSERT_TRUE(hostSocket.Bind(server.RelayPort(), allocation.connectionData, allocation.key));
    ASSERT_TRUE(peerSocket.Bind(server.RelayPort(), joined.connectionData, joined.key));
    // The two directions carry different payloads, so a datagram echoed back to its sender could
    // not satisfy the second check.
    hostSocket.SendSealed(server.RelayPort(), {1, 2, 3});
    EXPECT_EQ(peerSocket.ReceiveOpened(1000), (std::vector<uint8_t>{1, 2, 3}));
    peerSocket.SendSealed(server.RelayPort(), {4, 5});
    EXPECT_EQ(hostSocket.ReceiveOpened(1000), (std::vector<uint8_t>{4, 5}));

    // A third address: its datagrams go nowhere, a wrong key binds nothing, and the peer's
    // own key cannot take the seat from another address while the peer holds it.
    intruder.SendTo(server.RelayPort(), {9, 9, 9});
    // Silence can only be shown by waiting. The host's wait can be shorter because the 200 ms
    // spent on the peer have already given a stray datagram time to arrive.
    EXPECT_FALSE(peerSocket.Receive(200));
    EXPECT_FALSE(hostSocket.Receive(50));
    RelayBytes wrongKey = joined.key;
    // Flipping one bit guarantees a key that differs from the real one, whatever its first byte
    // is.
    wrongKey[0] ^= 1;
    EXPECT_FALSE(intruder.Bind(server.RelayPort(), joined.connectionData, wrongKey));
    EXPECT_FALSE(intruder.Bind(server.RelayPort(), joined.connectionData, joined.key));
    intruder.SendTo(server.RelayPort(), {9});
    EXPECT_FALSE(hostSocket.Receive(200));
}

// A second socket on a bound member's own address and port stands for a forger of that
// source address: the relay forwards only what carries the member's tag, and each once.
TEST_F(ServicesServerTest, TheRelayDropsForgedTamperedAndReplayedDatagrams) {
    auto host = SignedIn(server, "host");
    auto peer = SignedIn(server, "peer");
    const auto allocation = host.CreateAllocation();
    EXPECT_TRUE(allocation.endpoints.at(0).secure);
    const auto joined = peer.JoinAllocation(host.GetJoinCode(allocation.allocationId));
    UdpSocket hostSocket(true), peerSocket;
    ASSERT_TRUE(hostSocket.Bind(server.RelayPort(), allocation.connectionData, allocation.key));
    ASSERT_TRUE(peerSocket.Bind(server.RelayPort(), joined.connectionData, joined.key));
    // The pointer is null if the second socket could not be set up, and without it the test would
    // prove nothing.
    auto forger = UdpSocket::SharingAddressOf(hostSocket);
    ASSERT_NE(forger, nullptr);

    // Sealing only builds the bytes. The forged variants are made from them and sent first, so the
    // genuine datagram is still unused when its turn comes.
    const std::vector<uint8_t> real = hostSocket.Sealed({1, 2, 3});
    std::vector<uint8_t> tampered = real;
    // Changes a payload byte, 0x02 to 0x42, but keeps the tag made for the original. The badTag
    // case does the reverse.
    tampered[1] ^= 0x40;
    std::vector<uint8_t> badTag = real;
    badTag.back() ^= 1;
    std::vector<uint8_t> zeroTrailer = {1, 2, 3};
    // Gives the forgery the full length, three payload bytes plus the trailer, so it cannot be
    // dropped merely for being short.
    zeroTrailer.resize(3 + RelayWire::TrailerSize, 0);
    for (const auto& forged : {std::vector<uint8_t>{1, 2, 3}, zeroTrailer, tampered, badTag}) forger->SendTo(server.RelayPort(), forged);
    EXPECT_FALSE(peerSocket.Receive(300)) << "nothing without the member's tag gets through";

    // The same bytes now pass from the forger's socket, so the relay judges the address and the
    // tag, not the socket. It also shows that the rejected forgeries did not use up the genuine
    // datagram's one delivery.
    forger->SendTo(server.RelayPort(), real);
    EXPECT_EQ(peerSocket.ReceiveOpened(1000), (std::vector<uint8_t>{1, 2, 3}));
    forger->SendTo(server.RelayPort(), real);
    EXPECT_FALSE(peerSocket.Receive(300)) << "a captured datagram sent again is dropped";
    // The host's next datagram must still get through, so dropping a replay does not harm the
    // member's link.
    hostSocket.SendSealed(server.RelayPort(), {4});
    EXPECT_EQ(peerSocket.ReceiveOpened(1000), (std::vector<uint8_t>{4}));
}

TEST(ServicesExpiryTest, ARoomWhoseHeartbeatStopsGoesAndABeatingOneStays) {
    ServicesProcess server({"--room-ttl", "0.6"});
    ASSERT_TRUE(server.Running());
    auto a = SignedIn(server, "a");
    auto b = SignedIn(server, "b");
    a.CreateRoom("SILENT", 2, false, false, {}, "A");
    const auto beating = b.CreateRoom("BEATING", 2, false, false, {}, "B");
    // Six beats 200 ms apart last about 1.2 s, twice the 0.6 s lifetime, while each gap is only a
    // third of it. The silent room therefore runs out and the beating one does not.
    for (int i = 0; i < 6; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        b.Heartbeat(beating.id);
    }
    const auto rooms = a.QueryRooms(20);
    ASSERT_EQ(rooms.size(), 1u);
    EXPECT_EQ(rooms[0].id, beating.id);
}

TEST(ServicesExpiryTest, AHostsRoomGoesWhenItsRelayLinkDrops) {
    ServicesProcess server({"--relay-idle", "0.5"});
    ASSERT_TRUE(server.Running());
    auto host = SignedIn(server, "host");
    const auto allocation = host.CreateAllocation();
    const std::string code = host.GetJoinCode(allocation.allocationId);
    host.CreateRoom("ACE DUEL", 2, false, false, Data({{"relay", {code, true}}}), "ACE");
    {
        // The inner block destroys the link right after it has bound, so the relay hears nothing
        // more from the host and its 0.5 s idle limit starts to run.
        UdpSocket link;
        ASSERT_TRUE(link.Bind(server.RelayPort(), allocation.connectionData, allocation.key));
    }
    // Checked at once, before the idle limit can pass, so that the empty listing below means the
    // room went and not that it was never there.
    EXPECT_EQ(host.QueryRooms(20).size(), 1u);
    // Three seconds is six times the idle limit, which leaves room for a slow machine.
    EXPECT_TRUE(Eventually([&] { return host.QueryRooms(20).empty(); }, 3.0));
}

}  // namespace

namespace {

// The relay's test-only impairment: binds untouched, a share of the forwarded datagrams lost,
// the rest held back and shuffled by the jitter.
TEST(RelayImpairmentTest, TheRelayLosesDelaysAndReordersWhatItForwardsButNeverABind) {
    ServicesProcess server({"--test-loss", "0.3", "--test-delay-ms", "100", "--test-jitter-ms", "50", "--test-seed", "9"});
    ASSERT_TRUE(server.Running());
    auto host = SignedIn(server, "host");
    auto peer = SignedIn(server, "peer");
    const auto allocation = host.CreateAllocation();
    const auto joined = peer.JoinAllocation(host.GetJoinCode(allocation.allocationId));
    UdpSocket hostSocket, peerSocket;
    ASSERT_TRUE(hostSocket.Bind(server.RelayPort(), allocation.connectionData, allocation.key));
    ASSERT_TRUE(peerSocket.Bind(server.RelayPort(), joined.connectionData, joined.key));

    // Values 0 to 199 fit in one byte, so each datagram carries a distinct number and the cast
    // does not wrap.
    constexpr int Sent = 200;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < Sent; ++i) hostSocket.SendSealed(server.RelayPort(), {static_cast<uint8_t>(i)});
    std::vector<int> order;
    std::optional<double> firstAfter;
    // Reads until 400 ms pass in silence. The longest hold is 100 + 50 = 150 ms, so such a gap
    // means that the rest were lost and not merely late.
    while (auto d = peerSocket.ReceiveOpened(400)) {
        if (!firstAfter)
            firstAfter = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        order.push_back((*d)[0]);
    }
    ASSERT_TRUE(firstAfter.has_value());
    // The shortest hold is 100 - 50 = 50 ms, and the bound allows 5 ms of slack. The clock started
    // before the first send, so sending time can only lengthen the measured value.
    EXPECT_GE(*firstAfter, 0.045) << "nothing arrives before the delay less the jitter";
    // With three in ten lost, about 140 of 200 should arrive. The bounds of 100 and 180 lie far
    // enough from that to absorb chance.
    EXPECT_GT(order.size(), 100u);
    EXPECT_LT(order.size(), 180u) << "about three in ten are lost";
    EXPECT_FALSE(std::is_sorted(order.begin(), order.end())) << "the jitter lets datagrams overtake";
}

}  // namespace
