/*
 * Packs and unpacks the packet bodies field by field, each reader taking the fields in the order
 * its writer put them. Nothing on the wire names a field or its width, so a writer and its reader
 * must change together. Presence flags and counts are written ahead of what they govern, which is
 * how a reader knows what follows.
 */
#include "Net/Packets.h"

#include <algorithm>

namespace Tessaron::Net {

// Written as an exclusion: a kind added to the enum travels reliable unless it is named here.
bool IsReliable(PacketType type) { return type != PacketType::Input && type != PacketType::Snapshot; }

namespace Packets {

void Write(ByteWriter& w, const Hello& p) {
    w.WriteText(p.callsign);
    w.WriteBool(p.hold);
}
Hello ReadHello(ByteReader& r) {
    Hello p;
    p.callsign = r.ReadText(MaxCallsignUnits);
    p.hold = r.ReadBool();
    return p;
}

void Write(ByteWriter& w, const Loadout& p) {
    w.WriteText(p.design);
    w.WriteU8(p.primary);
    w.WriteU8(p.special);
}
Loadout ReadLoadout(ByteReader& r) {
    Loadout p;
    // The document may fill the packet; the reader's own bound is the limit.
    p.design = r.ReadText(static_cast<uint32_t>(ByteWriter::Ceiling / 2));
    p.primary = r.ReadU8();
    p.special = r.ReadU8();
    return p;
}

void Write(ByteWriter& w, const Ready& p) { w.WriteBool(p.ready); }
Ready ReadReady(ByteReader& r) { return Ready{r.ReadBool()}; }

void Write(ByteWriter& w, const RoundStart& p) {
    w.WriteI32(p.seed);
    w.WriteFloat(p.angle);
    w.WriteU8(p.archetype);
    w.WriteU8(p.size);
    w.WriteU8(p.density);
}
RoundStart ReadRoundStart(ByteReader& r) {
    RoundStart p;
    p.seed = r.ReadI32();
    p.angle = r.ReadFloat();
    p.archetype = r.ReadU8();
    p.size = r.ReadU8();
    p.density = r.ReadU8();
    return p;
}

void Write(ByteWriter& w, const RoundEnd& p) { w.WriteI32(p.winner); }
RoundEnd ReadRoundEnd(ByteReader& r) { return RoundEnd{r.ReadI32()}; }

void Write(ByteWriter& w, const Dynamics::ShipInput& input) {
    w.WriteFloat(input.thrust);
    w.WriteFloat(input.turn);
    w.WriteU8(input.Flags());
}
Dynamics::ShipInput ReadInput(ByteReader& r) {
    // Thrust and turn are read into locals because C++ does not fix the order in which arguments
    // are evaluated; with several reads inside the call the fields could be swapped.
    const float thrust = r.ReadFloat();
    const float turn = r.ReadFloat();
    return Dynamics::ShipInput::FromWire(thrust, turn, r.ReadU8());
}

void Write(ByteWriter& w, const Snapshot& p) {
    // The count written is the one after the cut, so it matches the entries that follow: three
    // ships give a count of 2, and the third is dropped.
    const size_t count = std::min<size_t>(p.ships.size(), MaxSnapshotShips);
    w.WriteU8(static_cast<uint8_t>(count));
    for (size_t i = 0; i < count; ++i) {
        const ShipState& s = p.ships[i];
        w.WriteBool(s.present);
        // An absent ship still takes its place, which keeps later entries at their seat's index. A
        // present one adds six floats and the control record, 24 + 9 = 33 bytes, after its flag.
        if (!s.present) continue;
        w.WriteFloat(s.x);
        w.WriteFloat(s.y);
        w.WriteFloat(s.rotation);
        w.WriteFloat(s.vx);
        w.WriteFloat(s.vy);
        w.WriteFloat(s.spin);
        Write(w, s.control);
    }
    w.WriteBool(p.saucerPresent);
    if (p.saucerPresent) {
        w.WriteFloat(p.saucerX);
        w.WriteFloat(p.saucerY);
    }
}
Snapshot ReadSnapshot(ByteReader& r) {
    Snapshot p;
    const uint8_t count = r.ReadU8();
    // The announced count does not decide the memory kept: 200 reserves two entries, though the
    // loop still tries to read all 200.
    p.ships.reserve(std::min<size_t>(count, MaxSnapshotShips));
    for (uint8_t i = 0; i < count; ++i) {
        ShipState s;
        s.present = r.ReadBool();
        if (s.present) {
            s.x = r.ReadFloat();
            s.y = r.ReadFloat();
            s.rotation = r.ReadFloat();
            s.vx = r.ReadFloat();
            s.vy = r.ReadFloat();
            s.spin = r.ReadFloat();
            s.control = ReadInput(r);
        }
        // Entries beyond what a match holds are read past, not kept.
        if (i < MaxSnapshotShips) p.ships.push_back(s);
    }
    p.saucerPresent = r.ReadBool();
    if (p.saucerPresent) {
        p.saucerX = r.ReadFloat();
        p.saucerY = r.ReadFloat();
    }
    return p;
}

// Five single bytes and three floats make 5 + 12 = 17 bytes, which VoxelEventBytes must match.
void Write(ByteWriter& w, const VoxelEvent& e) {
    w.WriteU8(e.ship);
    w.WriteU8(e.kind);
    w.WriteI8(e.x);
    w.WriteI8(e.y);
    w.WriteI8(e.z);
    w.WriteFloat(e.health);
    w.WriteFloat(e.px);
    w.WriteFloat(e.py);
}
VoxelEvent ReadVoxelEvent(ByteReader& r) {
    VoxelEvent e;
    e.ship = r.ReadU8();
    e.kind = r.ReadU8();
    e.x = r.ReadI8();
    e.y = r.ReadI8();
    e.z = r.ReadI8();
    e.health = r.ReadFloat();
    e.px = r.ReadFloat();
    e.py = r.ReadFloat();
    return e;
}
// To send a longer list, call again from first + n with a fresh body: 900 events go as 400, 400
// and 100. A count of zero writes just the count and leaves first untouched.
size_t WriteVoxels(ByteWriter& w, const VoxelEvent* first, size_t count) {
    const size_t n = std::min<size_t>(count, MaxVoxelEvents);
    w.WriteU16(static_cast<uint16_t>(n));
    for (size_t i = 0; i < n; ++i) Write(w, first[i]);
    return n;
}

void Write(ByteWriter& w, const Scooped& p) {
    w.WriteU8(p.ship);
    w.WriteU8(p.type);
    w.WriteFloat(p.x);
    w.WriteFloat(p.y);
    w.WriteBool(p.placed);
    // The cell is written even when placed is false, so the reader takes it unconditionally as
    // well.
    w.WriteI8(p.cellX);
    w.WriteI8(p.cellY);
    w.WriteI8(p.cellZ);
}
Scooped ReadScooped(ByteReader& r) {
    Scooped p;
    p.ship = r.ReadU8();
    p.type = r.ReadU8();
    p.x = r.ReadFloat();
    p.y = r.ReadFloat();
    p.placed = r.ReadBool();
    p.cellX = r.ReadI8();
    p.cellY = r.ReadI8();
    p.cellZ = r.ReadI8();
    return p;
}

void Write(ByteWriter& w, const Chat& p) { w.WriteText(p.text); }
// The cap is applied here and not in the writer, so the sending side has to keep its text within
// MaxChatUnits.
Chat ReadChat(ByteReader& r) { return Chat{r.ReadText(MaxChatUnits)}; }

}  // namespace Packets
}  // namespace Tessaron::Net
