#pragma once
// A human seat's controls. Every frame it reads the seat's keyboard keys, the mouse (seat 0
// only) and the seat's own gamepad through one action map, merges seat 0's on-screen touch
// controls in, and writes the whole control record into the ship's ShipController. While a
// chat line is being typed it writes the zero record, so the message does not fly the ship.
//
// Two people share one keyboard: seat 0 flies on W A D / Space / Shift, E or the right mouse
// button / S, seat 1 on the arrows / right Ctrl / right Shift / Down. Gamepads go by the
// order they were connected: the first to seat 0, the second to seat 1.
#include <memory>
#include <string>
#include <string_view>

#include "Dynamics/Flight/ShipInput.h"
#include "Engine/Core/Component.h"
#include "Engine/Core/Object.h"

namespace Tessaron::Engine {
class InputAction;
class InputActionMap;
}  // namespace Tessaron::Engine

namespace Tessaron::Dynamics {

class ShipController;

class ShipInputReader : public Engine::Behaviour {
public:
    static constexpr std::string_view GamepadLegend = "Pad: A thrust, X fire, B or RB special, Y or LB shield";

    // Scene setting: the seat served, 0 or 1. The match sets it at every spawn.
    int playerIndex = 0;

    ShipInputReader();
    ~ShipInputReader() override;

    // Serves seat `index`: a new seat gets a new map; the same seat keeps its map. Devices
    // are assigned afresh either way, so pads plugged in since are picked up.
    void SetPlayer(int index);
    int PlayerIndex() const { return playerIndex; }

    // Legends for the interface, by seat (seat 0, or any other seat).
    static std::string_view FlyKeys(int seat);
    static std::string_view FireKey(int seat);
    static std::string_view SpecialKey(int seat);
    static std::string_view ShieldKey(int seat);
    static std::string_view SpecialKeyShort(int seat);
    static std::string_view ShieldKeyShort(int seat);

    // Seat 0's touch controls over its devices: turns add (clamped), thrust takes the larger,
    // buttons either.
    static ShipInput MergeTouch(const ShipInput& devices, const ShipInput& touch);

    // The seat's action map; null before the reader woke.
    const Engine::InputActionMap* Map() const { return map.get(); }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

private:
    void BuildActions();
    void AssignDevices();
    void DisposeMap();

    Engine::Handle<ShipController> controller;
    std::unique_ptr<Engine::InputActionMap> map;
    Engine::InputAction* thrust = nullptr;
    Engine::InputAction* turn = nullptr;
    Engine::InputAction* fire = nullptr;
    Engine::InputAction* special = nullptr;
    Engine::InputAction* shield = nullptr;
};

}  // namespace Tessaron::Dynamics
