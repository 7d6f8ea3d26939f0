#pragma once
// The one control record of a ship. Player input, the computer pilot and remote input each
// write a whole record into the ship's ShipController every frame; flight, energy demand,
// weapons, shield and special read it in the physics step.
#include <cstdint>

namespace Tessaron::Dynamics {

struct ShipInput {
    // Forward demand. Writers produce 0..1 (keys give 0 or 1, a trigger anything between);
    // flight clamps it to 0..1, so there is no reverse thrust.
    float thrust = 0.0f;
    // Turn demand, -1..1 after flight's clamp. Positive turns right: a negative spin about z
    // that swings the nose (local +y) toward the ship's local +x.
    float turn = 0.0f;
    bool fire = false;     // primary fire held
    bool special = false;  // special ability requested
    bool shield = false;   // shield ability requested

    // On the wire the three buttons travel as one byte of these bits, after the two floats.
    static constexpr uint8_t FireBit = 1;
    static constexpr uint8_t SpecialBit = 2;
    static constexpr uint8_t ShieldBit = 4;

    uint8_t Flags() const {
        return static_cast<uint8_t>((fire ? FireBit : 0) | (special ? SpecialBit : 0) | (shield ? ShieldBit : 0));
    }
    // Bits other than the three are ignored.
    static ShipInput FromWire(float thrust, float turn, uint8_t flags) {
        return ShipInput{thrust, turn, (flags & FireBit) != 0, (flags & SpecialBit) != 0, (flags & ShieldBit) != 0};
    }

    bool operator==(const ShipInput&) const = default;
};

}  // namespace Tessaron::Dynamics
