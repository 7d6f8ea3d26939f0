#pragma once
// The JSON document of a design: the saved-design file format and the text the online
// loadout carries. The reader never throws: every defect gives false or a skipped cell.
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "VoxelSystem/ShipBlueprint.h"
#include "VoxelSystem/VoxelTypes.h"

namespace Tessaron::VoxelSystem {

struct BlueprintJson {
    BlueprintJson() = delete;

    static constexpr int Version = 1;
    // Documents nested deeper than this are refused before parsing; a design needs three.
    static constexpr int MaxNestingDepth = 32;

    // Keys in the order name, version, width, height, voxels, savedUtc, cells; cells nose
    // row first, then left to right. Pretty-printed.
    static std::string ToJson(const ShipBlueprint& blueprint);
    static std::string ToJson(const ShipBlueprint& blueprint, std::chrono::system_clock::time_point savedAt);
    // True with a new design, or false with blueprint reset to null.
    static bool TryFromJson(std::string_view text, std::unique_ptr<ShipBlueprint>& blueprint);

    // yyyy-MM-ddTHH:mm:ss.fffffffZ in UTC.
    static std::string FormatUtc(std::chrono::system_clock::time_point time);
    // "#RRGGBB" of the kind's palette colour, channels rounded halves to even.
    static std::string ColorString(VoxelType type);
};

}  // namespace Tessaron::VoxelSystem
