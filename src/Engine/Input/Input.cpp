/*
 * Collects SDL events into live device state and publishes that state once per frame. Handle
 * writes the live fields as events arrive; CommitDevices copies them into the frame fields that
 * the State, Delta, Stick and similar getters read, and only then are the action maps evaluated.
 * Keyboard, mouse and touch screen are single static objects, while pads and typed text sit in
 * file-level lists. Edges and motion add up between commits, so short events survive until the
 * next frame. The screen keyboard at the end bypasses this cycle and talks to SDL directly.
 */
#include "Engine/Input/Input.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "Engine/Core/Log.h"
#include "Engine/Input/Gamepad.h"
#include "Engine/Input/InputActionMap.h"
#include "Engine/Input/Keyboard.h"
#include "Engine/Input/Mouse.h"
#include "Engine/Input/ScreenKeyboard.h"
#include "Engine/Input/Touchscreen.h"
#include "Engine/Render/Display.h"

namespace Tessaron::Engine {

namespace {

// Scancodes name positions on the keyboard, not characters, so a key keeps its place under another
// layout. The range branches add an offset to the first key, which requires the Key enumerators of
// each range to be consecutive and in SDL's order. Unmapped scancodes give Key::None, which Handle
// drops.
Key KeyFromScancode(SDL_Scancode s) {
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (s - SDL_SCANCODE_A));
    // SDL places 0 after 9, for the top row and the keypad alike, so the ranges cover 1 to 9 and
    // the zeros are cases in the switch. Scancode 3 is two past 1 and becomes Digit1 + 2.
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Digit1) + (s - SDL_SCANCODE_1));
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (s - SDL_SCANCODE_F1));
    if (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_9)
        return static_cast<Key>(static_cast<int>(Key::Numpad1) + (s - SDL_SCANCODE_KP_1));
    switch (s) {
        case SDL_SCANCODE_0: return Key::Digit0;
        case SDL_SCANCODE_SPACE: return Key::Space;
        case SDL_SCANCODE_RETURN: return Key::Enter;
        case SDL_SCANCODE_ESCAPE: return Key::Escape;
        case SDL_SCANCODE_TAB: return Key::Tab;
        case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
        case SDL_SCANCODE_DELETE: return Key::Delete;
        case SDL_SCANCODE_INSERT: return Key::Insert;
        case SDL_SCANCODE_HOME: return Key::Home;
        case SDL_SCANCODE_END: return Key::End;
        case SDL_SCANCODE_PAGEUP: return Key::PageUp;
        case SDL_SCANCODE_PAGEDOWN: return Key::PageDown;
        case SDL_SCANCODE_UP: return Key::Up;
        case SDL_SCANCODE_DOWN: return Key::Down;
        case SDL_SCANCODE_LEFT: return Key::Left;
        case SDL_SCANCODE_RIGHT: return Key::Right;
        case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT: return Key::RightShift;
        case SDL_SCANCODE_LCTRL: return Key::LeftCtrl;
        case SDL_SCANCODE_RCTRL: return Key::RightCtrl;
        case SDL_SCANCODE_LALT: return Key::LeftAlt;
        case SDL_SCANCODE_RALT: return Key::RightAlt;
        case SDL_SCANCODE_KP_0: return Key::Numpad0;
        case SDL_SCANCODE_KP_ENTER: return Key::NumpadEnter;
        case SDL_SCANCODE_KP_PLUS: return Key::NumpadPlus;
        case SDL_SCANCODE_KP_MINUS: return Key::NumpadMinus;
        case SDL_SCANCODE_KP_MULTIPLY: return Key::NumpadMultiply;
        case SDL_SCANCODE_KP_DIVIDE: return Key::NumpadDivide;
        case SDL_SCANCODE_KP_PERIOD: return Key::NumpadPeriod;
        case SDL_SCANCODE_MINUS: return Key::Minus;
        case SDL_SCANCODE_EQUALS: return Key::Equals;
        case SDL_SCANCODE_LEFTBRACKET: return Key::LeftBracket;
        case SDL_SCANCODE_RIGHTBRACKET: return Key::RightBracket;
        case SDL_SCANCODE_BACKSLASH: return Key::Backslash;
        case SDL_SCANCODE_SEMICOLON: return Key::Semicolon;
        case SDL_SCANCODE_APOSTROPHE: return Key::Quote;
        case SDL_SCANCODE_GRAVE: return Key::Backquote;
        case SDL_SCANCODE_COMMA: return Key::Comma;
        case SDL_SCANCODE_PERIOD: return Key::Period;
        case SDL_SCANCODE_SLASH: return Key::Slash;
        default: return Key::None;
    }
}

// Gives -1 for a button with no counterpart; callers must test for it before casting to size_t.
int MouseButtonIndex(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return static_cast<int>(MouseButton::Left);
        case SDL_BUTTON_RIGHT: return static_cast<int>(MouseButton::Right);
        case SDL_BUTTON_MIDDLE: return static_cast<int>(MouseButton::Middle);
        case SDL_BUTTON_X1: return static_cast<int>(MouseButton::Back);
        case SDL_BUTTON_X2: return static_cast<int>(MouseButton::Forward);
        default: return -1;
    }
}

// SDL's A, B, X and Y stand for positions here because Init turns the button label hint off;
// without that, A would not be the bottom button on every pad.
int GamepadButtonIndex(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_CONTROLLER_BUTTON_A: return static_cast<int>(GamepadButton::South);
        case SDL_CONTROLLER_BUTTON_B: return static_cast<int>(GamepadButton::East);
        case SDL_CONTROLLER_BUTTON_X: return static_cast<int>(GamepadButton::West);
        case SDL_CONTROLLER_BUTTON_Y: return static_cast<int>(GamepadButton::North);
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return static_cast<int>(GamepadButton::LeftShoulder);
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return static_cast<int>(GamepadButton::RightShoulder);
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return static_cast<int>(GamepadButton::LeftStick);
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return static_cast<int>(GamepadButton::RightStick);
        case SDL_CONTROLLER_BUTTON_START: return static_cast<int>(GamepadButton::Start);
        case SDL_CONTROLLER_BUTTON_BACK: return static_cast<int>(GamepadButton::Select);
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return static_cast<int>(GamepadButton::DpadUp);
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return static_cast<int>(GamepadButton::DpadDown);
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return static_cast<int>(GamepadButton::DpadLeft);
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return static_cast<int>(GamepadButton::DpadRight);
        default: return -1;  // the guide button and the extras are left to the system
    }
}

// Our raw axis slots: 0..3 the sticks (left x, left y, right x, right y), 4 and 5 the triggers.
int GamepadAxisSlot(uint8_t sdlAxis) {
    // Other code relies on this numbering: RawStick reads a stick as two neighbouring slots,
    // AxisValue flips slots 1 and 3 and treats 4 and up as triggers.
    switch (sdlAxis) {
        case SDL_CONTROLLER_AXIS_LEFTX: return 0;
        case SDL_CONTROLLER_AXIS_LEFTY: return 1;
        case SDL_CONTROLLER_AXIS_RIGHTX: return 2;
        case SDL_CONTROLLER_AXIS_RIGHTY: return 3;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return 4;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return 5;
        default: return -1;
    }
}

// Maps SDL's 16-bit range to -1..1. The clamp is needed because the range is lopsided: -32768 /
// 32767 falls just below -1. A raw 32767 on slot 1, the stick pulled fully down, gives -1.
float AxisValue(int slot, int16_t raw) {
    float v = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
    if (slot == 1 || slot == 3) v = -v;  // SDL's stick y grows downwards; ours grows up
    // Triggers have no negative side, so they end up in 0..1.
    if (slot >= 4) v = std::max(v, 0.0f);
    return v;
}

// Publishes one device's buttons and clears the edges, so each press or release is reported for
// one frame, while `down` stays and keeps a held button held. The braces rely on ButtonState's
// member order. A press and release between two commits gives {false, true, true}.
template <size_t N>
void Commit(std::array<ButtonState, N>& frame, const std::array<bool, N>& down, std::array<bool, N>& wentDown,
            std::array<bool, N>& wentUp) {
    for (size_t i = 0; i < N; ++i) {
        frame[i] = {down[i], wentDown[i], wentUp[i]};
        wentDown[i] = wentUp[i] = false;
    }
}

// Records a change of state together with its edge. Edges are not undone by a later opposite
// change: releasing and pressing a held key again within one frame leaves it down with both edges
// set.
template <size_t N>
void SetDown(size_t i, bool isDown, std::array<bool, N>& down, std::array<bool, N>& wentDown,
             std::array<bool, N>& wentUp) {
    if (i >= N || down[i] == isDown) return;  // repeats and duplicates change nothing
    down[i] = isDown;
    (isDown ? wentDown : wentUp)[i] = true;
}

// True from a successful Init until Shutdown, so the subsystem is started once and quit only if it
// was started here.
bool g_controllerSubsystem = false;
// RemovePad leaves the object in this list, so a pointer to an unplugged pad stays valid until
// ClosePads. A pad plugged in again gets a new object.
std::vector<std::unique_ptr<Gamepad>> g_pads;  // every pad seen since Init, for stable pointers
// Non-owning, in order of connection; each entry is owned by g_pads.
std::vector<Gamepad*> g_connected;
// g_typed is the text readers see this frame; g_liveTyped gathers pieces for the next one.
std::vector<std::string> g_typed, g_liveTyped;

}  // namespace

// The writing side of the devices: static functions over shared objects, with no data members of
// its own. Each device is created on first use and then stays at the same address, so Reset clears
// its contents instead of replacing it.
struct InputDeviceAccess {
    static Keyboard& Keys() {
        static Keyboard keyboard;
        return keyboard;
    }
    static Mouse& Pointer() {
        static Mouse mouse;
        return mouse;
    }
    static Touchscreen& Touch() {
        static Touchscreen touch;
        return touch;
    }

    // Follows one finger through its slot. Positions are kept as SDL gives them, as fractions of
    // the window with y growing downwards, and CommitTouch converts them.
    static void Finger(const SDL_TouchFingerEvent& f, uint32_t type) {
        Touchscreen& t = Touch();
        t.seen_ = true;
        const int64_t id = static_cast<int64_t>(f.fingerId);
        const Vec2 at(f.x, f.y);
        Touchscreen::Live* slot = nullptr;
        // Lifted slots are skipped, so if an id comes down again in the frame it lifted, it opens
        // a new slot and the earlier release is still reported.
        for (auto& s : t.live_)
            if (s.used && s.down && s.finger == id) slot = &s;
        if (type == SDL_FINGERDOWN) {
            if (slot) return;  // already down: a duplicate
            // The first slot nobody holds; a slot that lifted this frame stays for this frame.
            for (auto& s : t.live_)
                if (!s.used) {
                    slot = &s;
                    break;
                }
            if (!slot) return;  // more fingers than slots
            *slot = {};
            slot->used = slot->down = slot->wentDown = true;
            slot->finger = id;
            slot->position = slot->start = at;
            return;
        }
        // A finger that found no free slot has its later motion and lift dropped here.
        if (!slot) return;
        slot->position = at;
        // `used` stays set after the lift, so CommitTouch can still show the release, even for a
        // touch that began and ended between two frames.
        if (type == SDL_FINGERUP) {
            slot->down = false;
            slot->wentUp = true;
        }
    }

    // Wipes live and frame state together, so held keys vanish without a release edge. Pads are
    // not covered; ClosePads deals with them.
    static void Reset() {
        Keyboard& k = Keys();
        k.frame_ = {};
        k.down_ = k.wentDown_ = k.wentUp_ = {};
        Mouse& m = Pointer();
        m.position_ = m.delta_ = m.scroll_ = m.livePosition_ = m.liveDelta_ = m.liveScroll_ = Vec2(0, 0);
        m.frame_ = {};
        m.down_ = m.wentDown_ = m.wentUp_ = {};
        Touchscreen& t = Touch();
        t.frame_ = {};
        t.live_ = {};
        t.seen_ = false;
        g_typed.clear();
        g_liveTyped.clear();
    }

    // Looks up by SDL's instance id, which stays with a pad while it is connected, unlike a device
    // index. Null means the pad is not open here, and callers then ignore the event.
    static Gamepad* FindConnected(int32_t instance) {
        for (Gamepad* p : g_connected)
            if (p->Id().instance == instance) return p;
        return nullptr;
    }

    // Takes a device index, which is only good for opening; from then on the pad is known by its
    // instance id.
    static void AddPad(int deviceIndex) {
        // SDL returns -1 when it has no id for the index; the lookup is then skipped and the check
        // after opening catches a duplicate.
        if (SDL_JoystickGetDeviceInstanceID(deviceIndex) >= 0 &&
            FindConnected(SDL_JoystickGetDeviceInstanceID(deviceIndex)))
            return;  // SDL reports pads present at start-up once more when asked to open them
        SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
        if (!c) {
            Log::Warning(std::string("Input: gamepad could not be opened: ") + SDL_GetError());
            return;
        }
        int32_t instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
        if (FindConnected(instance)) {
            SDL_GameControllerClose(c);  // opening again only added a reference
            return;
        }
        // SDL may have no name for the pad, and building a std::string from null is undefined.
        const char* name = SDL_GameControllerName(c);
        auto pad = std::unique_ptr<Gamepad>(new Gamepad(instance, name ? name : "Gamepad"));
        pad->controller_ = c;
        // A stick already off centre or a button already held sends no event until it moves.
        for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a) {
            int slot = GamepadAxisSlot(static_cast<uint8_t>(a));
            if (slot >= 0)
                pad->liveAxes_[slot] = AxisValue(slot, SDL_GameControllerGetAxis(c, static_cast<SDL_GameControllerAxis>(a)));
        }
        // SetDown records an edge too, so a button held while the pad connects reads as pressed in
        // the first committed frame.
        for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
            int i = GamepadButtonIndex(static_cast<uint8_t>(b));
            if (i >= 0 && SDL_GameControllerGetButton(c, static_cast<SDL_GameControllerButton>(b)))
                SetDown(static_cast<size_t>(i), true, pad->down_, pad->wentDown_, pad->wentUp_);
        }
        Log::Info("Input: gamepad connected: " + pad->name_);
        // The raw pointer must be taken before the move empties `pad`; the Gamepad itself does not
        // move, so the pointer stays good.
        g_connected.push_back(pad.get());
        g_pads.push_back(std::move(pad));
    }

    // Clears the frame state as well, so the pad reads as idle at once instead of at the next
    // commit. It reports no release edge itself, but an action it was holding compares its own
    // previous state and reports a release at the next update, unless another control holds it.
    static void RemovePad(int32_t instance) {
        Gamepad* p = FindConnected(instance);
        if (!p) return;
        g_connected.erase(std::find(g_connected.begin(), g_connected.end(), p));
        if (p->controller_) SDL_GameControllerClose(static_cast<SDL_GameController*>(p->controller_));
        // Marks the handle as closed; the object lives on in g_pads.
        p->controller_ = nullptr;
        p->connected_ = false;
        p->axes_ = p->liveAxes_ = {};
        p->frame_ = {};
        p->down_ = p->wentDown_ = p->wentUp_ = {};
        Log::Info("Input: gamepad disconnected: " + p->name_);
    }

    // Destroys the pad objects too, so no Gamepad pointer may be used afterwards. The non-owning
    // list is emptied first and never points at destroyed pads.
    static void ClosePads() {
        for (Gamepad* p : g_connected)
            if (p->controller_) SDL_GameControllerClose(static_cast<SDL_GameController*>(p->controller_));
        g_connected.clear();
        g_pads.clear();
    }

    // Routes one event to the live state, which readers don't see until CommitDevices. Unplugging
    // a pad is the exception: it takes effect immediately.
    static void Handle(const SDL_Event& e) {
        switch (e.type) {
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                Key key = KeyFromScancode(e.key.keysym.scancode);
                if (key == Key::None) return;
                Keyboard& k = Keys();
                SetDown(static_cast<size_t>(key), e.type == SDL_KEYDOWN, k.down_, k.wentDown_, k.wentUp_);
                return;
            }
            case SDL_MOUSEMOTION: {
                Mouse& m = Pointer();
                m.livePosition_ = Vec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
                // Motion is summed while the position is overwritten: two events of 3 and 4 give a
                // delta of 7 at the last position.
                m.liveDelta_ += Vec2(static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel));
                return;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                int i = MouseButtonIndex(e.button.button);
                if (i < 0) return;
                Mouse& m = Pointer();
                m.livePosition_ = Vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                SetDown(static_cast<size_t>(i), e.type == SDL_MOUSEBUTTONDOWN, m.down_, m.wentDown_, m.wentUp_);
                return;
            }
            case SDL_MOUSEWHEEL: {
                // With flipped ("natural") scrolling SDL reports the opposite sign; multiplying by
                // -1 gives one direction for both settings.
                float sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                Pointer().liveScroll_ += sign * Vec2(e.wheel.preciseX, e.wheel.preciseY);
                return;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: Finger(e.tfinger, e.type); return;
            // The text is copied into a string, since its buffer is part of the event.
            case SDL_TEXTINPUT: g_liveTyped.emplace_back(e.text.text); return;
            // The same field means different things: a device index when a pad is added, an
            // instance id when it is removed.
            case SDL_CONTROLLERDEVICEADDED: AddPad(e.cdevice.which); return;
            case SDL_CONTROLLERDEVICEREMOVED: RemovePad(e.cdevice.which); return;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP: {
                Gamepad* p = FindConnected(e.cbutton.which);
                int i = GamepadButtonIndex(e.cbutton.button);
                if (!p || i < 0) return;
                SetDown(static_cast<size_t>(i), e.type == SDL_CONTROLLERBUTTONDOWN, p->down_, p->wentDown_, p->wentUp_);
                return;
            }
            case SDL_CONTROLLERAXISMOTION: {
                Gamepad* p = FindConnected(e.caxis.which);
                int slot = GamepadAxisSlot(e.caxis.axis);
                // The last value before the commit wins; axes carry no edges, so movement in
                // between is not seen.
                if (p && slot >= 0) p->liveAxes_[slot] = AxisValue(slot, e.caxis.value);
                return;
            }
            default: return;
        }
    }

    // Meant to run once per frame: a second call would publish empty edges, motion and text, and
    // readers would miss the first set.
    static void CommitDevices() {
        Keyboard& k = Keys();
        Commit(k.frame_, k.down_, k.wentDown_, k.wentUp_);
        Mouse& m = Pointer();
        Commit(m.frame_, m.down_, m.wentDown_, m.wentUp_);
        m.position_ = m.livePosition_;
        m.delta_ = m.liveDelta_;
        m.scroll_ = m.liveScroll_;
        // Motion and wheel start again from zero, or the next frame would count them twice. The
        // live position stays, as the pointer remains where it is.
        m.liveDelta_ = m.liveScroll_ = Vec2(0, 0);
        for (Gamepad* p : g_connected) {
            Commit(p->frame_, p->down_, p->wentDown_, p->wentUp_);
            p->axes_ = p->liveAxes_;
        }
        // After the swap g_liveTyped holds the previous frame's pieces, so it must be cleared
        // before new text arrives.
        g_typed.swap(g_liveTyped);
        g_liveTyped.clear();
        CommitTouch();
    }

    // Converts to drawable pixels with y growing upwards: on a 1000 by 500 display, (0.25, 0.2)
    // becomes (250, 400). The start point is converted again each frame, so both points follow a
    // change of display size.
    static void CommitTouch() {
        Touchscreen& t = Touch();
        const float w = static_cast<float>(Display::Width()), h = static_cast<float>(Display::Height());
        auto pixels = [&](Vec2 n) { return Vec2(n.x * w, h - n.y * h); };
        for (int i = 0; i < Touchscreen::SlotCount; ++i) {
            Touchscreen::Live& s = t.live_[static_cast<size_t>(i)];
            TouchSlot& f = t.frame_[static_cast<size_t>(i)];
            if (!s.used) {
                f = {};
                continue;
            }
            f.touchId = static_cast<int32_t>(s.finger);
            f.position = pixels(s.position);
            f.startPosition = pixels(s.start);
            f.isPressed = s.down;
            f.wasPressedThisFrame = s.wentDown;
            f.wasReleasedThisFrame = s.wentUp;
            s.wentDown = s.wentUp = false;
            // A tap between two frames shows as not pressed with both edges set; its slot can take
            // a new finger straight after this commit, and otherwise reads empty next frame.
            if (!s.down) s.used = false;  // shown once after it lifted, then free
        }
    }
};

Keyboard* Keyboard::Current() { return &InputDeviceAccess::Keys(); }
// Key::None is tested on its own, so the unused key places of a binding never read as held. Values
// beyond the table also give an empty state.
ButtonState Keyboard::State(Key key) const {
    auto i = static_cast<size_t>(key);
    return key == Key::None || i >= frame_.size() ? ButtonState{} : frame_[i];
}

Mouse* Mouse::Current() { return &InputDeviceAccess::Pointer(); }
ButtonState Mouse::State(MouseButton b) const {
    auto i = static_cast<size_t>(b);
    return i < frame_.size() ? frame_[i] : ButtonState{};
}

namespace {
// Window points to drawable pixels (they differ on high-density screens).
Vec2 PixelScale() {
    // A drawable 1600 wide over a window 800 wide gives 2. A window size of zero gives 1 and
    // avoids dividing by zero.
    int ww = Display::WindowWidth(), wh = Display::WindowHeight();
    return {ww > 0 ? static_cast<float>(Display::Width()) / static_cast<float>(ww) : 1.0f,
            wh > 0 ? static_cast<float>(Display::Height()) / static_cast<float>(wh) : 1.0f};
}
}  // namespace

// Scales first, then flips y to count from the bottom. With a scale of 2 and a drawable 1200 high,
// (100, 50) becomes (200, 1100).
Vec2 Mouse::Position() const {
    Vec2 s = PixelScale();
    return {position_.x * s.x, static_cast<float>(Display::Height()) - position_.y * s.y};
}
// A difference has no origin, so y only changes sign: 10 points down at a scale of 2 gives -20.
Vec2 Mouse::Delta() const {
    Vec2 s = PixelScale();
    return {delta_.x * s.x, -delta_.y * s.y};
}

Gamepad::Gamepad(int32_t instanceId, std::string name)
    : InputDevice({InputDeviceKind::Gamepad, instanceId}), name_(std::move(name)) {}

// This is the live list itself: handling a connect or disconnect event changes it, so don't handle
// events while iterating.
const std::vector<Gamepad*>& Gamepad::All() { return g_connected; }

ButtonState Gamepad::State(GamepadButton b) const {
    auto i = static_cast<size_t>(b);
    return i < frame_.size() ? frame_[i] : ButtonState{};
}

Vec2 Gamepad::RawStick(GamepadStick s) const {
    size_t base = s == GamepadStick::Left ? 0 : 2;
    return {axes_[base], axes_[base + 1]};
}

Vec2 Gamepad::Stick(GamepadStick s) const { return ApplyStickDeadZone(RawStick(s)); }

// Stick axes come from the whole stick after its dead zone, so a small x is kept when y is pushed
// far. Triggers are returned without a dead zone.
float Gamepad::Axis(GamepadAxis a) const {
    switch (a) {
        case GamepadAxis::LeftStickX: return Stick(GamepadStick::Left).x;
        case GamepadAxis::LeftStickY: return Stick(GamepadStick::Left).y;
        case GamepadAxis::RightStickX: return Stick(GamepadStick::Right).x;
        case GamepadAxis::RightStickY: return Stick(GamepadStick::Right).y;
        case GamepadAxis::LeftTrigger: return axes_[4];
        case GamepadAxis::RightTrigger: return axes_[5];
    }
    return 0.0f;
}

// Works on the length, not on each axis, so the direction is kept while lengths from Min to Max
// are stretched to 0..1. If the limits were 0.2 and 0.9, (0.33, 0.44) with length 0.55 would scale
// to 0.5 and give (0.3, 0.4). Max must be greater than Min.
Vec2 Gamepad::ApplyStickDeadZone(Vec2 raw) {
    float length = std::sqrt(raw.x * raw.x + raw.y * raw.y);
    // Written as a negation so that a NaN length also gives zero. With a minimum above zero, a
    // centred stick leaves here before the division by its length.
    if (!(length >= StickDeadZoneMin)) return {0, 0};
    // Capping at Max makes every longer push exactly 1, including corners where the raw length
    // exceeds 1.
    float scaled = (std::min(length, StickDeadZoneMax) - StickDeadZoneMin) / (StickDeadZoneMax - StickDeadZoneMin);
    return raw * (scaled / length);
}

// Calling it again after success does nothing; SDL counts subsystem starts, and Shutdown makes
// only one matching quit. After a failure it may be tried again.
bool Input::Init() {
    if (g_controllerSubsystem) return true;
    // Name buttons by where they sit, so South is the bottom button on every pad.
    SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Log::Warning(std::string("Input: no gamepads: ") + SDL_GetError());
        return false;
    }
    g_controllerSubsystem = true;
    return true;
}

// Pads are closed before the subsystem that owns their handles is quit. Clearing the flag lets
// Init start it again.
void Input::Shutdown() {
    InputDeviceAccess::ClosePads();
    InputDeviceAccess::Reset();
    if (g_controllerSubsystem) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    g_controllerSubsystem = false;
}

void Input::HandleEvent(const void* sdlEvent) {
    if (sdlEvent) InputDeviceAccess::Handle(*static_cast<const SDL_Event*>(sdlEvent));
}

// The order matters: actions read the frame fields, so evaluating them first would show them the
// previous frame's input.
void Input::BeginFrame() {
    InputDeviceAccess::CommitDevices();
    InputInternals::UpdateActionMaps();
}

// The same vector is refilled by each BeginFrame; copy the pieces to keep them longer.
const std::vector<std::string>& Input::TypedTextThisFrame() { return g_typed; }

bool Input::TextInputActive() { return SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_IsTextInputActive() == SDL_TRUE; }

// Null until a touch device is found or a finger event arrives. The answer then sticks until
// Reset, even if SDL stops listing the device.
Touchscreen* Touchscreen::Current() {
    Touchscreen& t = InputDeviceAccess::Touch();
    if (!t.seen_ && SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetNumTouchDevices() > 0) t.seen_ = true;
    return t.seen_ ? &t : nullptr;
}

// SDL shows the system's keyboard when text input starts on a platform that has one; it
// reports no statuses, so a keyboard that was hidden by the system counts as done.
bool ScreenKeyboard::Supported() { return SDL_HasScreenKeyboardSupport() == SDL_TRUE; }

// Returns null where the platform has no screen keyboard, so callers must check. The object owns
// the text input it starts: hiding or destroying it stops that input.
std::unique_ptr<ScreenKeyboard> ScreenKeyboard::Open(const ScreenKeyboardOptions& options) {
    if (!Supported()) return nullptr;
    auto k = std::unique_ptr<ScreenKeyboard>(new ScreenKeyboard());
    k->text_ = options.text;
    k->limit_ = options.characterLimit;
    SDL_StartTextInput();
    return k;
}

ScreenKeyboard::~ScreenKeyboard() { Hide(); }

// Done follows only from Hide on this object; if text input was stopped elsewhere, the status is
// LostFocus.
ScreenKeyboardStatus ScreenKeyboard::Status() const {
    if (hidden_) return ScreenKeyboardStatus::Done;
    return SDL_IsTextInputActive() ? ScreenKeyboardStatus::Visible : ScreenKeyboardStatus::LostFocus;
}

// Acts once, so destroying a keyboard already hidden does not stop text input that something else
// has started since.
void ScreenKeyboard::Hide() {
    if (hidden_) return;
    hidden_ = true;
    SDL_StopTextInput();
}

}  // namespace Tessaron::Engine
