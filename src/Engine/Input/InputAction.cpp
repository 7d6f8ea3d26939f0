#include "Engine/Input/InputAction.h"

#include <algorithm>
#include <cmath>

#include "Engine/Input/InputActionMap.h"
#include "Engine/Input/Keyboard.h"

namespace Tessaron::Engine {

namespace {

// Every live map, in the order made, so BeginFrame updates them in a fixed order.
std::vector<InputActionMap*> g_maps;

float KeyValue(Key k) { return Keyboard::Current()->IsHeld(k) ? 1.0f : 0.0f; }
bool KeyTapped(Key k) { return Keyboard::Current()->WasPressedThisFrame(k); }

// Calls `use(value, twoDimensional, pressedThisFrame)` once for each device the map lets
// the binding hear (once per heard pad for a gamepad binding).
template <class F>
void ReadBinding(const InputBinding& b, const InputActionMap& map, F&& use) {
    switch (b.DeviceKind()) {
        case InputDeviceKind::Keyboard: {
            if (!map.Hears(Keyboard::Current()->Id())) return;
            const auto& k = b.keys;
            if (b.kind == InputBindingKind::Key) {
                use(Vec2(KeyValue(k[0]), 0), false, KeyTapped(k[0]));
            } else if (b.kind == InputBindingKind::KeyAxis) {
                use(Vec2(KeyValue(k[1]) - KeyValue(k[0]), 0), false, KeyTapped(k[0]) || KeyTapped(k[1]));
            } else {
                Vec2 v(KeyValue(k[3]) - KeyValue(k[2]), KeyValue(k[0]) - KeyValue(k[1]));
                float length = std::sqrt(v.x * v.x + v.y * v.y);
                if (length > 1.0f) v /= length;  // a diagonal is as strong as a straight push
                use(v, true, KeyTapped(k[0]) || KeyTapped(k[1]) || KeyTapped(k[2]) || KeyTapped(k[3]));
            }
            return;
        }
        case InputDeviceKind::Mouse: {
            const Mouse* m = Mouse::Current();
            if (!map.Hears(m->Id())) return;
            use(Vec2(m->IsHeld(b.mouseButton) ? 1.0f : 0.0f, 0), false, m->WasPressedThisFrame(b.mouseButton));
            return;
        }
        case InputDeviceKind::Gamepad:
            for (const Gamepad* pad : Gamepad::All()) {
                if (!map.Hears(pad->Id())) continue;
                if (b.kind == InputBindingKind::GamepadButton)
                    use(Vec2(pad->IsHeld(b.gamepadButton) ? 1.0f : 0.0f, 0), false,
                        pad->WasPressedThisFrame(b.gamepadButton));
                else if (b.kind == InputBindingKind::GamepadAxis)
                    use(Vec2(pad->Axis(b.gamepadAxis), 0), false, false);
                else
                    use(pad->Stick(b.gamepadStick), true, false);
            }
            return;
        case InputDeviceKind::Touchscreen: return;  // no binding reads the touch screen
    }
}

}  // namespace

InputBinding InputBinding::KeyAxis(Key negative, Key positive) {
    InputBinding b(negative);
    b.kind = InputBindingKind::KeyAxis;
    b.keys = {negative, positive, Key::None, Key::None};
    return b;
}

InputBinding InputBinding::KeyComposite2D(Key up, Key down, Key left, Key right) {
    InputBinding b(up);
    b.kind = InputBindingKind::KeyComposite2D;
    b.keys = {up, down, left, right};
    return b;
}

InputDeviceKind InputBinding::DeviceKind() const {
    switch (kind) {
        case InputBindingKind::MouseButton: return InputDeviceKind::Mouse;
        case InputBindingKind::GamepadButton:
        case InputBindingKind::GamepadAxis:
        case InputBindingKind::GamepadStick: return InputDeviceKind::Gamepad;
        default: return InputDeviceKind::Keyboard;
    }
}

// ---- InputAction ----

InputAction::InputAction(InputActionMap& map, std::string name, InputActionType type, InputValueType valueType)
    : map_(&map), name_(std::move(name)), type_(type),
      // A button's value is how far it is pushed: one number.
      valueType_(type == InputActionType::Button ? InputValueType::Float : valueType) {}

bool InputAction::IsEnabled() const { return map_->IsEnabled(); }

InputAction& InputAction::AddBinding(const InputBinding& binding) {
    bindings_.push_back(binding);
    if (map_->IsEnabled()) Evaluate(false);
    return *this;
}

void InputAction::Clear() {
    value_ = Vec2(0, 0);
    pressed_ = wasPressed_ = pressedThisFrame_ = releasedThisFrame_ = false;
}

void InputAction::Evaluate(bool newFrame) {
    if (newFrame) wasPressed_ = pressed_;
    const bool twoD = valueType_ == InputValueType::Vector2;
    Vec2 best(0, 0);
    float bestMagnitude = 0.0f;
    bool tapped = false;
    for (const InputBinding& b : bindings_) {
        ReadBinding(b, *map_, [&](Vec2 v, bool bindingTwoD, bool pressedThisFrame) {
            tapped = tapped || pressedThisFrame;
            if (!twoD && bindingTwoD) v = Vec2(std::sqrt(v.x * v.x + v.y * v.y), 0);
            float magnitude = twoD ? std::sqrt(v.x * v.x + v.y * v.y) : std::fabs(v.x);
            if (magnitude > bestMagnitude) {  // strictly: on a tie the earlier binding stays
                bestMagnitude = magnitude;
                best = v;
            }
        });
    }
    value_ = best;
    pressed_ = bestMagnitude >= PressPoint;
    // A control pressed and let go between two frames never shows as held; it still counts
    // as a press and a release of the action, so a quick tap is not lost.
    bool tap = tapped && !wasPressed_ && !pressed_;
    pressedThisFrame_ = (!wasPressed_ && pressed_) || tap;
    releasedThisFrame_ = (wasPressed_ && !pressed_) || tap;
}

template <>
float InputAction::ReadValue<float>() const {
    return valueType_ == InputValueType::Vector2 ? std::sqrt(value_.x * value_.x + value_.y * value_.y) : value_.x;
}

template <>
Vec2 InputAction::ReadValue<Vec2>() const {
    return valueType_ == InputValueType::Vector2 ? value_ : Vec2(value_.x, 0);
}

// ---- InputActionMap ----

InputActionMap::InputActionMap(std::string name) : name_(std::move(name)) { g_maps.push_back(this); }

InputActionMap::~InputActionMap() { g_maps.erase(std::find(g_maps.begin(), g_maps.end(), this)); }

InputAction& InputActionMap::AddAction(std::string name, InputActionType type, InputValueType valueType) {
    actions_.push_back(std::unique_ptr<InputAction>(new InputAction(*this, std::move(name), type, valueType)));
    return *actions_.back();
}

InputAction* InputActionMap::FindAction(std::string_view name) const {
    for (auto& a : actions_)
        if (a->Name() == name) return a.get();
    return nullptr;
}

void InputActionMap::Enable() {
    if (enabled_) return;
    enabled_ = true;
    // Read at once, so a map enabled during a frame answers in that same frame; a control
    // already held counts as pressed this frame.
    for (auto& a : actions_) {
        a->Clear();
        a->Evaluate(false);
    }
}

void InputActionMap::Disable() {
    if (!enabled_) return;
    enabled_ = false;
    for (auto& a : actions_) a->Clear();
}

void InputActionMap::SetDevices(const std::vector<const InputDevice*>& devices) {
    std::vector<InputDeviceId> ids;
    for (const InputDevice* d : devices)
        if (d) ids.push_back(d->Id());
    devices_ = std::move(ids);
    if (enabled_) Evaluate(false);
}

void InputActionMap::ClearDevices() {
    devices_.reset();
    if (enabled_) Evaluate(false);
}

bool InputActionMap::Hears(InputDeviceId device) const {
    return !devices_ || std::find(devices_->begin(), devices_->end(), device) != devices_->end();
}

void InputActionMap::Evaluate(bool newFrame) {
    for (auto& a : actions_) a->Evaluate(newFrame);
}

void InputInternals::UpdateActionMaps() {
    for (InputActionMap* m : g_maps)
        if (m->IsEnabled()) m->Evaluate(true);
}

}  // namespace Tessaron::Engine
