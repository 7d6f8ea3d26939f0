#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <span>
#include <vector>

#include "Net/ByteStream.h"
#include "Net/Packets.h"

using namespace Tessaron::Net;
using Tessaron::Dynamics::ShipInput;

namespace {

std::vector<uint8_t> Bytes(const ByteWriter& w) { return {w.Bytes().begin(), w.Bytes().end()}; }

struct VectorCase {
    const char* name;
    PacketType kind;
    std::function<void(ByteWriter&)> write;
    // Reads the body back and writes it again, so a field read wrongly shows as a byte changed.
    std::function<void(ByteReader&, ByteWriter&)> reread;
    std::vector<uint8_t> expected;
};

Packets::VoxelEvent DestroyedCell() { return Packets::VoxelEvent{1, 1, 12, 5, 0, 0.0f, 3.5f, -2.0f}; }

TEST(PacketsTest, EveryLayoutMatchesItsBytesAndReadsBack) {
    const std::vector<VectorCase> cases = {
        {"Input", PacketType::Input, [](ByteWriter& w) { Packets::Write(w, ShipInput{1.0f, -0.5f, true, false, true}); },
         [](ByteReader& r, ByteWriter& w) { Packets::Write(w, Packets::ReadInput(r)); },
         {0x06, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xBF, 0x05}},
        {"RoundStart", PacketType::RoundStart, [](ByteWriter& w) { Packets::Write(w, Packets::RoundStart{12345, 90.0f, 1, 5, 7}); },
         [](ByteReader& r, ByteWriter& w) { Packets::Write(w, Packets::ReadRoundStart(r)); },
         {0x03, 0x39, 0x30, 0x00, 0x00, 0x00, 0x00, 0xB4, 0x42, 0x01, 0x05, 0x07}},
        {"Hello", PacketType::Hello, [](ByteWriter& w) { Packets::Write(w, Packets::Hello{"ACE", true}); },
         [](ByteReader& r, ByteWriter& w) { Packets::Write(w, Packets::ReadHello(r)); },
         {0x00, 0x03, 0x00, 0x00, 0x00, 0x41, 0x00, 0x43, 0x00, 0x45, 0x00, 0x01}},
        {"Voxels", PacketType::Voxels,
         [](ByteWriter& w) {
             const auto e = DestroyedCell();
             EXPECT_EQ(Packets::WriteVoxels(w, &e, 1), 1u);
         },
         [](ByteReader& r, ByteWriter& w) {
             std::vector<Packets::VoxelEvent> events;
             Packets::ReadVoxels(r, [&](const Packets::VoxelEvent& e) { events.push_back(e); });
             Packets::WriteVoxels(w, events.data(), events.size());
         },
         {0x08, 0x01, 0x00, 0x01, 0x01, 0x0C, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x60, 0x40, 0x00, 0x00, 0x00, 0xC0}},
        {"Snapshot, no ships, no saucer", PacketType::Snapshot, [](ByteWriter& w) { Packets::Write(w, Packets::Snapshot{}); },
         [](ByteReader& r, ByteWriter& w) { Packets::Write(w, Packets::ReadSnapshot(r)); }, {0x07, 0x00, 0x00}},
        {"Snapshot, seat 0 absent", PacketType::Snapshot,
         [](ByteWriter& w) {
             Packets::Snapshot s;
             s.ships.resize(2);
             s.ships[1] = Packets::ShipState{true, 1.0f, 0, 0, 0, 0, 0, ShipInput{0, 0, true, false, false}};
             Packets::Write(w, s);
         },
         [](ByteReader& r, ByteWriter& w) { Packets::Write(w, Packets::ReadSnapshot(r)); },
         {0x07, 0x02, 0x00, 0x01, 0x00, 0x00, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
          0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x00}},
        {"Ready", PacketType::Ready, [](ByteWriter& w) { Packets::Write(w, Packets::Ready{true}); },
         [](ByteReader& r, ByteWriter& w) { Packets::Write(w, Packets::ReadReady(r)); }, {0x02, 0x01}},
        {"Scooped", PacketType::Scooped, [](ByteWriter& w) { Packets::Write(w, Packets::Scooped{1, 3, 1.0f, -2.0f}); },
         [](ByteReader& r, ByteWriter& w) { Packets::Write(w, Packets::ReadScooped(r)); },
         {0x0A, 0x01, 0x03, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00}},
        {"ScoopedIntoACell", PacketType::Scooped,
         [](ByteWriter& w) { Packets::Write(w, Packets::Scooped{0, 5, 0.0f, 0.0f, true, -1, 7, 0}); },
         [](ByteReader& r, ByteWriter& w) { Packets::Write(w, Packets::ReadScooped(r)); },
         {0x0A, 0x00, 0x05, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0xFF, 0x07, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ByteWriter w;
        w.WriteU8(static_cast<uint8_t>(c.kind));
        c.write(w);
        EXPECT_EQ(Bytes(w), c.expected);

        ByteReader r(c.expected);
        ByteWriter again;
        again.WriteU8(r.ReadU8());
        c.reread(r, again);
        EXPECT_EQ(Bytes(again), c.expected);
        EXPECT_EQ(r.Remaining(), 0u);
    }
}

// Both ship entries and the saucer, every field a different value: each field at its offset on
// the wire, and each read back from those bytes into its own field.
TEST(PacketsTest, ASnapshotWithBothShipsAndTheSaucerHasEveryFieldAtItsOffset) {
    Packets::Snapshot snap;
    snap.ships = {Packets::ShipState{true, 1.0f, 2.0f, 90.0f, -1.0f, 0.5f, -2.0f, ShipInput{0.25f, -0.75f, true, true, false}},
                  Packets::ShipState{true, -4.0f, 8.0f, 180.0f, 3.0f, -0.25f, 1.5f, ShipInput{1.0f, 0.0f, false, false, true}}};
    snap.saucerPresent = true;
    snap.saucerX = 10.0f;
    snap.saucerY = -6.0f;
    const std::vector<uint8_t> expected = {
        0x07, 0x02,
        // seat 0: present, x, y, rotation, vx, vy, spin, thrust, turn, buttons
        0x01, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0xB4, 0x42, 0x00, 0x00, 0x80, 0xBF,
        0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x80, 0x3E, 0x00, 0x00, 0x40, 0xBF, 0x03,
        // seat 1
        0x01, 0x00, 0x00, 0x80, 0xC0, 0x00, 0x00, 0x00, 0x41, 0x00, 0x00, 0x34, 0x43, 0x00, 0x00, 0x40, 0x40,
        0x00, 0x00, 0x80, 0xBE, 0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x04,
        // saucer: present, x, y
        0x01, 0x00, 0x00, 0x20, 0x41, 0x00, 0x00, 0xC0, 0xC0};
    ASSERT_EQ(expected.size(), 79u) << "the largest snapshot";
    ByteWriter w;
    w.WriteU8(static_cast<uint8_t>(PacketType::Snapshot));
    Packets::Write(w, snap);
    EXPECT_EQ(Bytes(w), expected);

    ByteReader r(std::span<const uint8_t>(expected).subspan(1));
    const Packets::Snapshot got = Packets::ReadSnapshot(r);
    EXPECT_EQ(r.Remaining(), 0u);
    ASSERT_EQ(got.ships.size(), 2u);
    struct Field {
        const char* name;
        float got, want;
    };
    for (size_t seat = 0; seat < 2; ++seat) {
        SCOPED_TRACE(seat);
        const Packets::ShipState& s = got.ships[seat];
        const Packets::ShipState& want = snap.ships[seat];
        EXPECT_TRUE(s.present);
        for (const Field& f : {Field{"x", s.x, want.x}, Field{"y", s.y, want.y}, Field{"rotation", s.rotation, want.rotation},
                               Field{"vx", s.vx, want.vx}, Field{"vy", s.vy, want.vy}, Field{"spin", s.spin, want.spin},
                               Field{"thrust", s.control.thrust, want.control.thrust},
                               Field{"turn", s.control.turn, want.control.turn}})
            EXPECT_EQ(f.got, f.want) << f.name;
        EXPECT_EQ(s.control.fire, want.control.fire);
        EXPECT_EQ(s.control.special, want.control.special);
        EXPECT_EQ(s.control.shield, want.control.shield);
    }
    EXPECT_TRUE(got.saucerPresent);
    EXPECT_EQ(got.saucerX, 10.0f);
    EXPECT_EQ(got.saucerY, -6.0f);
}

TEST(PacketsTest, ReadyTakesAnyNonZeroByteAsTrueAndOnlyInputAndSnapshotAreUnreliable) {
    const uint8_t body[] = {0x02};
    ByteReader r(body);
    EXPECT_TRUE(Packets::ReadReady(r).ready);
    for (int k = 0; k <= 12; ++k) {
        const auto type = static_cast<PacketType>(k);
        EXPECT_EQ(IsReliable(type), type != PacketType::Input && type != PacketType::Snapshot) << k;
    }
}

TEST(PacketsTest, ATruncatedVoxelsPacketAppliesTheEventsBeforeTheCutThenFails) {
    std::vector<Packets::VoxelEvent> sent;
    for (int i = 0; i < 3; ++i) sent.push_back(Packets::VoxelEvent{0, 0, static_cast<int8_t>(i), 1, 0, 2.5f, 1.0f, 2.0f});
    ByteWriter w;
    Packets::WriteVoxels(w, sent.data(), sent.size());
    // Cut in the middle of the third event.
    std::vector<uint8_t> cut(w.Bytes().begin(), w.Bytes().end() - 5);
    ByteReader r(cut);
    std::vector<Packets::VoxelEvent> applied;
    EXPECT_THROW(Packets::ReadVoxels(r, [&](const Packets::VoxelEvent& e) { applied.push_back(e); }), PacketError);
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_EQ(applied[0], sent[0]);
    EXPECT_EQ(applied[1], sent[1]);
}

TEST(PacketsTest, LyingCountsAndNonFiniteNumbersFailThePacket) {
    auto fails = [](std::vector<uint8_t> bytes, const std::function<void(ByteReader&)>& read) {
        ByteReader r(bytes);
        EXPECT_THROW(read(r), PacketError);
    };
    // A text count whose doubled value wraps to 2 in 32 bits, with 4 bytes left.
    fails({0x01, 0x00, 0x00, 0x80, 0x41, 0x00, 0x42, 0x00}, [](ByteReader& r) { r.ReadText(0xFFFFFFFFu); });
    fails({0xFF, 0xFF, 0xFF, 0xFF}, [](ByteReader& r) { r.ReadText(0xFFFFFFFFu); });
    // A callsign longer than any sender writes, though the packet holds it.
    {
        ByteWriter w;
        w.WriteText(std::string(Packets::MaxCallsignUnits + 1, 'A'));
        w.WriteBool(false);
        fails({w.Bytes().begin(), w.Bytes().end()}, [](ByteReader& r) { Packets::ReadHello(r); });
    }
    fails({0x91, 0x01}, [](ByteReader& r) { Packets::ReadVoxels(r, [](const Packets::VoxelEvent&) {}); });  // 401 events
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()}) {
        ByteWriter w;
        Packets::Write(w, ShipInput{bad, 0.0f, false, false, false});
        fails({w.Bytes().begin(), w.Bytes().end()}, [](ByteReader& r) { Packets::ReadInput(r); });
    }
    fails({}, [](ByteReader& r) { r.ReadU8(); });
}

TEST(PacketsTest, MalformedUtf16BecomesReplacementCharacters) {
    // "A", a lone high surrogate, "B".
    const std::vector<uint8_t> bytes = {0x03, 0, 0, 0, 0x41, 0x00, 0x00, 0xD8, 0x42, 0x00};
    ByteReader r(bytes);
    EXPECT_EQ(r.ReadText(10), "A\xEF\xBF\xBD" "B");
}

TEST(PacketsTest, TheWriterRefusesToPassItsCeiling) {
    ByteWriter w;
    w.WriteU8(1);
    EXPECT_THROW(w.WriteText(std::string(ByteWriter::Ceiling / 2, 'x')), PacketError);
    EXPECT_EQ(w.Size(), 1u);  // nothing of the refused text was written
    ByteWriter full;
    for (size_t i = 0; i < ByteWriter::Ceiling; ++i) full.WriteU8(0);
    EXPECT_THROW(full.WriteU8(0), PacketError);
    // Never more than 400 voxel events go in one packet.
    std::vector<Packets::VoxelEvent> many(401);
    ByteWriter v;
    EXPECT_EQ(Packets::WriteVoxels(v, many.data(), many.size()), 400u);
    EXPECT_EQ(v.Size(), 2 + 400 * Packets::VoxelEventBytes);
}

}  // namespace
