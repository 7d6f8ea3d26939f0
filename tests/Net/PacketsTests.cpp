#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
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
