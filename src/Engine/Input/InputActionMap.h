#pragma once
// A named set of actions that is enabled and disabled as one, and hears only the devices in
// its device list: a seat's map lists the keyboard (and the mouse) plus its own gamepad, so
// two maps can share a keyboard with different keys while each hears only its own pad. With
// no device list the map hears every device (every connected pad).
//
// Maps start disabled. Enabled maps are re-evaluated at each Input::BeginFrame, in the order
// the maps were made. A map is a plain object owned by whoever made it; destroying it
// disposes its actions.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Input/InputAction.h"
#include "Engine/Input/InputDevice.h"

namespace Tessaron::Engine {

namespace InputInternals {
void UpdateActionMaps();  // Input::BeginFrame's second half
}

class InputActionMap {
public:
    explicit InputActionMap(std::string name);
    ~InputActionMap();
    InputActionMap(const InputActionMap&) = delete;
    InputActionMap& operator=(const InputActionMap&) = delete;

    const std::string& Name() const { return name_; }

    // Names are not checked for clashes; FindAction returns the first.
    InputAction& AddAction(std::string name, InputActionType type,
                           InputValueType valueType = InputValueType::Float);
    InputAction* FindAction(std::string_view name) const;
    const std::vector<std::unique_ptr<InputAction>>& Actions() const { return actions_; }

    void Enable();
    void Disable();
    bool IsEnabled() const { return enabled_; }

    // Restricts the map to these devices (null entries are skipped). Devices unplugged later
    // simply stop being heard.
    void SetDevices(const std::vector<const InputDevice*>& devices);
    // Lets the map hear every device again.
    void ClearDevices();
    const std::optional<std::vector<InputDeviceId>>& Devices() const { return devices_; }
    bool Hears(InputDeviceId device) const;

private:
    friend class InputAction;
    friend void InputInternals::UpdateActionMaps();
    // Re-reads every action against this frame's device states; `newFrame` when a frame
    // begins, otherwise the same frame is re-read after a change to the map.
    void Evaluate(bool newFrame);

    std::string name_;
    std::vector<std::unique_ptr<InputAction>> actions_;
    std::optional<std::vector<InputDeviceId>> devices_;
    bool enabled_ = false;
};

}  // namespace Tessaron::Engine
