// libFuzzer target: every game packet reader over arbitrary bytes. A reader may only return
// or throw PacketError; anything else (a crash, a sanitizer report, another exception) is
// a fault. The first byte picks the packet kind, as on the wire.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Net/ByteStream.h"
#include "Net/Packets.h"

using namespace Tessaron::Net;

namespace {
void RequireFinite(float v) {
    if (!std::isfinite(v)) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ByteReader r({data, size});
    try {
        switch (static_cast<PacketType>(r.ReadU8())) {
        case PacketType::Hello: Packets::ReadHello(r); break;
        case PacketType::Loadout: Packets::ReadLoadout(r); break;
        case PacketType::Ready: Packets::ReadReady(r); break;
        case PacketType::RoundStart: RequireFinite(Packets::ReadRoundStart(r).angle); break;
        case PacketType::RoundEnd: Packets::ReadRoundEnd(r); break;
        case PacketType::Input: {
            const auto in = Packets::ReadInput(r);
            RequireFinite(in.thrust);
            RequireFinite(in.turn);
            break;
        }
        case PacketType::Snapshot: {
            const auto s = Packets::ReadSnapshot(r);
            if (s.ships.size() > static_cast<size_t>(Packets::MaxSnapshotShips)) std::abort();
            for (const auto& ship : s.ships)
                for (float v : {ship.x, ship.y, ship.rotation, ship.vx, ship.vy, ship.spin}) RequireFinite(v);
            break;
        }
        case PacketType::Voxels: {
            int count = 0;
            Packets::ReadVoxels(r, [&](const Packets::VoxelEvent& e) {
                RequireFinite(e.health);
                if (++count > Packets::MaxVoxelEvents) std::abort();
            });
            break;
        }
        case PacketType::Scooped: Packets::ReadScooped(r); break;
        case PacketType::Chat: Packets::ReadChat(r); break;
        default: break;
        }
    } catch (const PacketError&) {
    }
    if (r.Position() > size) std::abort();
    return 0;
}
