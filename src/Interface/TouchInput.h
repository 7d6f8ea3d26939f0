#pragma once
// This frame's touches in interface coordinates (pixels from the top left, y down),
// gathered once per frame from the touch screen's slots, plus the mouse acting as one more
// finger while the touch flight controls are switched On on a desktop machine, so they can
// be tried without a touch screen. Every reader of a frame sees the same array.
#include <array>
#include <memory>
#include <string>

#include "Engine/Core/Math.h"

namespace Tessaron::Engine {
class ScreenKeyboard;
enum class ScreenKeyboardStatus : uint8_t;
}  // namespace Tessaron::Engine

namespace Tessaron::Core {

struct TouchPoint {
    int id = 0;  // the platform's touch id; MouseId for the mouse
    Engine::Vec2 position{0, 0};
    Engine::Vec2 start{0, 0};
    bool began = false;  // went down in this frame
    bool down = false;   // down now
    bool mouse = false;  // the mouse acting as a finger
};

class TouchInput {
public:
    TouchInput() = delete;
    static constexpr int Max = 10;
    static constexpr int MouseId = -77;

    static void Refresh();  // once per frame; later calls in the frame do nothing
    static int Count();     // refreshes first
    static const TouchPoint& Get(int index);  // 0..Count()-1; a blank point outside that
    static bool SeenTouch();
    static void ResetStatics();
};

enum class TouchTextState : uint8_t { Closed = 0, Typing = 1, Done = 2, Canceled = 3 };

// The on-screen keyboard for one editable text. Where the platform has none (desktop
// machines) Open does nothing and Poll stays Closed; the owner takes hardware keys instead.
class TouchTextEntry {
public:
    TouchTextEntry();
    ~TouchTextEntry();
    TouchTextEntry(const TouchTextEntry&) = delete;
    TouchTextEntry& operator=(const TouchTextEntry&) = delete;

    static bool Supported();
    bool IsOpen() const;
    std::string Text() const;
    void Open(const std::string& text, int characterLimit, const std::string& placeholder);
    TouchTextState Poll() const;
    void Close();

    // How a keyboard's status reads: visible typing, done, cancelled, and lost focus as done.
    static TouchTextState StateOf(Engine::ScreenKeyboardStatus status);

private:
    std::unique_ptr<Engine::ScreenKeyboard> keyboard;
};

}  // namespace Tessaron::Core
