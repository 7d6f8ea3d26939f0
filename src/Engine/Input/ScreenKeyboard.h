#pragma once
// The platform's on-screen keyboard, for typing on a touch screen. Desktop machines have
// none (Supported() is false and Open gives nothing); their text comes from the hardware
// keyboard through Input::TypedTextThisFrame.
#include <memory>
#include <string>
#include <string_view>

namespace Tessaron::Engine {

enum class ScreenKeyboardStatus : uint8_t { Visible, Done, Canceled, LostFocus };

struct ScreenKeyboardOptions {
    std::string text;
    std::string placeholder;
    int characterLimit = 0;  // 0: none
    bool asciiCapable = true, autocorrection = false, multiline = false, secure = false, alert = false;
};

class ScreenKeyboard {
public:
    static bool Supported();
    // Null where there is no on-screen keyboard.
    static std::unique_ptr<ScreenKeyboard> Open(const ScreenKeyboardOptions& options);
    ~ScreenKeyboard();

    ScreenKeyboardStatus Status() const;
    const std::string& Text() const { return text_; }
    void Hide();

private:
    ScreenKeyboard() = default;
    std::string text_;
    int limit_ = 0;
    bool hidden_ = false;
    friend struct InputDeviceAccess;
};

}  // namespace Tessaron::Engine
