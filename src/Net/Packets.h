#pragma once
// The thirteen game packets that the two machines of an online duel send each other, each
// the payload of the one named message "tq": a kind byte, then the body's fields packed
// little-endian with no padding. A writer here appends one body; a reader reads one body
// from a reader placed after the kind byte and throws PacketError where the body runs out
// or carries something no sender writes (a count beyond its cap, a non-finite number).
#include <cstdint>
#include <string>
#include <vector>

#include "Dynamics/Flight/ShipInput.h"
#include "Net/ByteStream.h"

namespace Tessaron::Net {

enum class PacketType : uint8_t {
    Hello = 0,
    Loadout = 1,
    Ready = 2,
    RoundStart = 3,
    RoundEnd = 4,
    ToSetup = 5,
    Input = 6,
    Snapshot = 7,
    Voxels = 8,
    Killed = 9,  // reserved, never sent
    Scooped = 10,
    Enter = 11,
    Chat = 12,
};

// Input and Snapshot travel unreliable but in order; every other kind reliable.
bool IsReliable(PacketType type);

namespace Packets {

// Caps on what a reader accepts. A callsign is cut to 14 characters when it is cleaned, but
// one of a few dozen units is still a callsign; anything longer is not.
inline constexpr uint32_t MaxCallsignUnits = 64;
inline constexpr uint32_t MaxChatUnits = 120;
inline constexpr int MaxSnapshotShips = 2;
inline constexpr int MaxVoxelEvents = 400;

struct Hello {
    std::string callsign;
    bool hold = false;  // host only: the challenger waits for an Enter
};
void Write(ByteWriter& w, const Hello& p);
Hello ReadHello(ByteReader& r);

struct Loadout {
    std::string design;  // a JSON design document
    uint8_t primary = 0;
    uint8_t special = 0;
};
void Write(ByteWriter& w, const Loadout& p);
Loadout ReadLoadout(ByteReader& r);

struct Ready {
    bool ready = false;
};
void Write(ByteWriter& w, const Ready& p);
Ready ReadReady(ByteReader& r);

struct RoundStart {
    int32_t seed = 0;
    float angle = 0.0f;
    uint8_t archetype = 0;
    uint8_t size = 0;
    uint8_t density = 0;
};
void Write(ByteWriter& w, const RoundStart& p);
RoundStart ReadRoundStart(ByteReader& r);

struct RoundEnd {
    int32_t winner = -1;  // -1: a draw
};
void Write(ByteWriter& w, const RoundEnd& p);
RoundEnd ReadRoundEnd(ByteReader& r);

// The 9-byte control record, alone as the Input body and inside every snapshot entry.
void Write(ByteWriter& w, const Dynamics::ShipInput& input);
Dynamics::ShipInput ReadInput(ByteReader& r);

struct ShipState {
    bool present = false;  // nothing else is on the wire when false
    float x = 0, y = 0;
    float rotation = 0;  // degrees about z
    float vx = 0, vy = 0;
    float spin = 0;  // radians per second about z
    Dynamics::ShipInput control;
};

struct Snapshot {
    std::vector<ShipState> ships;  // seat 0 first, at most MaxSnapshotShips written
    bool saucerPresent = false;
    float saucerX = 0, saucerY = 0;
};
void Write(ByteWriter& w, const Snapshot& p);
// Reads every entry the count announces, beyond the two a match has too, so that the
// saucer fields after them are found.
Snapshot ReadSnapshot(ByteReader& r);

struct VoxelEvent {
    uint8_t ship = 0;
    uint8_t kind = 0;  // 0 Health, 1 Destroyed, 2 Killed; others are carried and do nothing
    int8_t x = 0, y = 0, z = 0;
    float health = 0;
    float px = 0, py = 0;
    bool operator==(const VoxelEvent&) const = default;
};
inline constexpr size_t VoxelEventBytes = 17;
void Write(ByteWriter& w, const VoxelEvent& e);
VoxelEvent ReadVoxelEvent(ByteReader& r);
// The count and then the events; writes at most MaxVoxelEvents of them from `first` on and
// returns how many it wrote.
size_t WriteVoxels(ByteWriter& w, const VoxelEvent* first, size_t count);
// Reads the count and hands each event to `apply` as soon as it is read, so the events
// before a cut are applied when the packet then fails.
template <class Apply>
void ReadVoxels(ByteReader& r, Apply&& apply) {
    const uint16_t count = r.ReadU16();
    if (count > MaxVoxelEvents) throw PacketError("too many voxel events in one packet");
    for (uint16_t i = 0; i < count; ++i) apply(ReadVoxelEvent(r));
}

struct Scooped {
    uint8_t ship = 0;
    uint8_t type = 0;
    float x = 0, y = 0;
    // The cell the host put the block in, in the ship's grid as it was before the take (so
    // before any growth the take caused): the client's copy of the ship stands a little off
    // the host's, and a point alone would land the block in a neighbouring cell.
    bool placed = false;
    int8_t cellX = 0, cellY = 0, cellZ = 0;
};
void Write(ByteWriter& w, const Scooped& p);
Scooped ReadScooped(ByteReader& r);

struct Chat {
    std::string text;
};
void Write(ByteWriter& w, const Chat& p);
Chat ReadChat(ByteReader& r);

}  // namespace Packets
}  // namespace Tessaron::Net
