#pragma once
// One named action of an action map: a Value (a float or a Vec2: thrust, turn, aim) or a
// Button (fire). It may carry any number of bindings; each frame every binding the map's
// device list lets through is read (a gamepad binding once per listed pad) and THE LARGEST
// MAGNITUDE WINS: the value of the binding (or pad) furthest from zero becomes the action's
// value, sign and direction included; on a tie the binding added first wins. So a half-held
// trigger and a full key give 1, and a key turn of -1 beats a stick turn of 0.5.
//
// Values are converted to the action's value type: a float binding on a Vec2 action gives
// (v, 0), a 2D binding on a float action gives its length. ReadValue<float> on a Vec2 action
// gives its length; ReadValue<Vec2> on a float action gives (v, 0).
//
// The action is pressed while its value's magnitude is at least PressPoint (0.5), for either
// kind. WasPressedThisFrame / WasReleasedThisFrame report the frame it started and stopped
// being pressed; a press and release between two frames (a tap) reports both. A disabled
// action reads zero and nothing pressed. Values change only at Input::BeginFrame, or at once
// when its map is enabled or its bindings or devices change.
#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/Math.h"
#include "Engine/Input/InputBinding.h"

namespace Tessaron::Engine {

class InputActionMap;

enum class InputActionType : uint8_t { Value, Button };
enum class InputValueType : uint8_t { Float, Vector2 };

class InputAction {
public:
    static constexpr float PressPoint = 0.5f;

    InputAction(const InputAction&) = delete;
    InputAction& operator=(const InputAction&) = delete;

    const std::string& Name() const { return name_; }
    InputActionType Type() const { return type_; }
    InputValueType ValueType() const { return valueType_; }
    InputActionMap& Map() const { return *map_; }
    bool IsEnabled() const;

    InputAction& AddBinding(const InputBinding& binding);
    const std::vector<InputBinding>& Bindings() const { return bindings_; }

    bool IsPressed() const { return pressed_; }
    bool WasPressedThisFrame() const { return pressedThisFrame_; }
    bool WasReleasedThisFrame() const { return releasedThisFrame_; }

    template <class T>
    T ReadValue() const;

private:
    friend class InputActionMap;
    InputAction(InputActionMap& map, std::string name, InputActionType type, InputValueType valueType);
    // Reads the bindings against the current frame's device states. `newFrame` moves the
    // pressed state into the previous frame's first.
    void Evaluate(bool newFrame);
    void Clear();

    InputActionMap* map_;
    std::string name_;
    InputActionType type_;
    InputValueType valueType_;
    std::vector<InputBinding> bindings_;
    Vec2 value_{0, 0};  // x holds a float action's value
    bool pressed_ = false, wasPressed_ = false;
    bool pressedThisFrame_ = false, releasedThisFrame_ = false;
};

template <>
float InputAction::ReadValue<float>() const;
template <>
Vec2 InputAction::ReadValue<Vec2>() const;

}  // namespace Tessaron::Engine
