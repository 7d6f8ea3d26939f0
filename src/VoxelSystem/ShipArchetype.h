#pragma once
// The ship classes: the generator's plans, the armament tables and the built-in designs all
// speak of them.
#include <cstdint>

namespace Tessaron::VoxelSystem {

enum class ShipArchetype : int32_t {
    Dart = 0,
    Lance = 1,
    Barge = 2,
    Manta = 3,
    Bastion = 4,
};

}  // namespace Tessaron::VoxelSystem
