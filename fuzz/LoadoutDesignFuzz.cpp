// libFuzzer target: the design a Loadout packet carries, as the client reads it off the wire:
// the packet reader, then the design document's reader. Both must only return (a design, or
// none); a crash, a sanitizer report or an exception is a fault, and so is a design that
// breaks the reader's own limits. The input is the packet's body after its kind byte; the
// bytes also go to the document reader as they stand, so the fuzzer reaches it with or
// without a well-formed packet around them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "Net/ByteStream.h"
#include "Net/Packets.h"
#include "VoxelSystem/BlueprintJson.h"

using namespace Tessaron;

namespace {
void CheckDesign(std::string_view text) {
    std::unique_ptr<VoxelSystem::ShipBlueprint> design;
    const bool ok = VoxelSystem::BlueprintJson::TryFromJson(text, design);
    if (ok != (design != nullptr)) std::abort();
    // A design that was read is written, and reads back with as many cells.
    if (ok) {
        std::unique_ptr<VoxelSystem::ShipBlueprint> again;
        if (!VoxelSystem::BlueprintJson::TryFromJson(VoxelSystem::BlueprintJson::ToJson(*design), again) ||
            again->Count() != design->Count())
            std::abort();
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Net::ByteReader r({data, size});
    try {
        CheckDesign(Net::Packets::ReadLoadout(r).design);
    } catch (const Net::PacketError&) {
    }
    CheckDesign(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
