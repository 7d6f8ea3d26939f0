/*
 * Collects the frame's fingers, and sometimes the mouse, into one fixed array, and separately
 * drives a single on-screen keyboard for text entry. Refresh fills the file-level state the first
 * time it is called in a frame. Count triggers it, while Get and SeenTouch only read what is
 * already there, so a reader starts with Count or Refresh. Text entry shares none of that state:
 * its owner opens it, polls it, reads the text and then closes it.
 */
#include "Interface/TouchInput.h"

#include "Engine/Core/StartupHooks.h"
#include "Engine/Core/Time.h"
#include "Engine/Input/Mouse.h"
#include "Engine/Input/ScreenKeyboard.h"
#include "Engine/Input/Touchscreen.h"
#include "Engine/Render/Display.h"
#include "Interface/MobileScreen.h"
#include "Interface/MobileTouchHUD.h"

namespace Tessaron::Core {

namespace {
std::array<TouchPoint, TouchInput::Max> g_points{};
int g_count = 0;
// Starts below any real frame number, so the first Refresh always gathers.
int64_t g_frame = -1;
Engine::Vec2 g_mouseStart{0, 0};
bool g_mouseWasDown = false;
bool g_seenTouch = false;
const TouchPoint g_blank{};

// The input system measures y from the bottom: on a 1080 pixel high display, y = 1000 becomes 80.
Engine::Vec2 ToGui(Engine::Vec2 p) { return {p.x, static_cast<float>(Engine::Display::Height()) - p.y}; }
}  // namespace

TESSARON_BEFORE_SCENE(TouchInput::ResetStatics);

void TouchInput::ResetStatics() {
    g_count = 0;
    g_frame = -1;
    g_mouseWasDown = false;
    g_seenTouch = false;
}

void TouchInput::Refresh() {
    const int64_t frame = static_cast<int64_t>(Engine::Time::FrameCount());
    if (frame == g_frame) return;
    g_frame = frame;
    g_count = 0;
    if (const Engine::Touchscreen* screen = Engine::Touchscreen::Current()) {
        for (const Engine::TouchSlot& s : screen->Slots()) {
            if (g_count >= Max) break;
            // A tap that goes down and up within one frame is kept, with began set and down clear.
            // A finger that has lifted simply drops out of the array, without a closing entry.
            if (!s.isPressed && !s.wasPressedThisFrame) continue;
            g_points[static_cast<size_t>(g_count++)] = {s.touchId, ToGui(s.position), ToGui(s.startPosition),
                                                        s.wasPressedThisFrame, s.isPressed, false};
        }
        // Checked before the mouse is added, so only real touches set it; it then stays set until
        // ResetStatics.
        if (g_count > 0) g_seenTouch = true;
    }
    const Engine::Mouse* m = Engine::Mouse::Current();
    const bool held = m->IsHeld(Engine::MouseButton::Left);
    const bool pressed = m->WasPressedThisFrame(Engine::MouseButton::Left);
    if (!MobileScreen::IsMobile() && MobileTouchHUD::Mode() == TouchHudMode::On && (held || pressed)) {
        // Touches fill the array first, and the mouse joins only if a slot is left.
        if (g_count <= Max - 1) {
            Engine::Vec2 p = ToGui(m->Position());
            // The start point is also taken when the button is found held without a press, as when
            // the touch controls are switched on in the middle of a drag.
            if (pressed || !g_mouseWasDown) g_mouseStart = p;
            g_points[static_cast<size_t>(g_count++)] = {MouseId, p, g_mouseStart, pressed, held, true};
        }
        g_mouseWasDown = held;
    } else {
        // Forgets the drag, so the next one takes a fresh start point.
        g_mouseWasDown = false;
    }
}

int TouchInput::Count() {
    Refresh();
    return g_count;
}

const TouchPoint& TouchInput::Get(int index) {
    // The reference points into the shared array, which a later frame's Refresh overwrites; copy
    // the point to keep it longer.
    return index >= 0 && index < g_count ? g_points[static_cast<size_t>(index)] : g_blank;
}

bool TouchInput::SeenTouch() { return g_seenTouch; }

TouchTextEntry::TouchTextEntry() = default;
// Defined here because destroying the unique_ptr needs the complete ScreenKeyboard type, which the
// header only declares.
TouchTextEntry::~TouchTextEntry() { Close(); }

bool TouchTextEntry::Supported() { return Engine::ScreenKeyboard::Supported(); }
bool TouchTextEntry::IsOpen() const { return keyboard != nullptr; }
std::string TouchTextEntry::Text() const { return keyboard ? keyboard->Text() : std::string(); }

void TouchTextEntry::Open(const std::string& text, int characterLimit, const std::string& placeholder) {
    if (!Supported()) return;
    // Any earlier keyboard is hidden and released before its replacement is requested.
    Close();
    Engine::ScreenKeyboardOptions o;
    o.text = text;
    o.placeholder = placeholder;
    o.characterLimit = characterLimit;
    o.asciiCapable = true;
    o.autocorrection = o.multiline = o.secure = o.alert = false;
    keyboard = Engine::ScreenKeyboard::Open(o);
}

TouchTextState TouchTextEntry::StateOf(Engine::ScreenKeyboardStatus status) {
    switch (status) {
        case Engine::ScreenKeyboardStatus::Visible: return TouchTextState::Typing;
        case Engine::ScreenKeyboardStatus::Canceled: return TouchTextState::Canceled;
        case Engine::ScreenKeyboardStatus::Done:
        case Engine::ScreenKeyboardStatus::LostFocus: return TouchTextState::Done;
    }
    // Reached only by a status outside the listed ones, which also counts as finished.
    return TouchTextState::Done;
}

TouchTextState TouchTextEntry::Poll() const {
    // Polling never closes anything: the object is held until Close, after which Text returns an
    // empty string, so read the text first.
    return keyboard ? StateOf(keyboard->Status()) : TouchTextState::Closed;
}

void TouchTextEntry::Close() {
    if (!keyboard) return;
    keyboard->Hide();
    keyboard.reset();
}

}  // namespace Tessaron::Core
