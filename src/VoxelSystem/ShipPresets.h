#pragma once
// The ready-made design of each ship class, two larger custom variants, a one-line
// description per class and the classes in roster order. Every call builds a fresh design
// that the caller owns and may edit.
#include <array>
#include <memory>
#include <string>

#include "VoxelSystem/ShipArchetype.h"
#include "VoxelSystem/ShipBlueprint.h"

namespace Tessaron::VoxelSystem {

struct ShipPresets {
    ShipPresets() = delete;

    // Roster order; also the order the generator rolls a class from.
    static constexpr std::array<ShipArchetype, 5> All{ShipArchetype::Dart, ShipArchetype::Lance, ShipArchetype::Barge,
                                                      ShipArchetype::Manta, ShipArchetype::Bastion};

    // The class's hint line; empty for a value outside the enumeration.
    static std::string Describe(ShipArchetype archetype);
    // The class design; "Bastion" for a value outside the enumeration.
    static std::unique_ptr<ShipBlueprint> Create(ShipArchetype archetype);

    static std::unique_ptr<ShipBlueprint> Dart();
    static std::unique_ptr<ShipBlueprint> Lance();
    static std::unique_ptr<ShipBlueprint> Barge();
    static std::unique_ptr<ShipBlueprint> Manta();
    static std::unique_ptr<ShipBlueprint> Bastion();
    static std::unique_ptr<ShipBlueprint> BargeCustom();
    static std::unique_ptr<ShipBlueprint> BastionCustom();
};

}  // namespace Tessaron::VoxelSystem
