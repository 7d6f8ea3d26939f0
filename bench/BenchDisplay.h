#pragma once
// The hidden 1920 x 1080 display a drawing benchmark runs under, closed again when the
// benchmark ends: a display left open makes every later benchmark draw its frames through the
// software GL driver (and SDL, while its video is up, holds SIGINT and SIGTERM for itself).
#include "Engine/Render/Display.h"

namespace Tessaron::Bench {

class HiddenDisplay {
public:
    HiddenDisplay() {
        if (Engine::Display::IsOpen()) {
            ok_ = true;  // someone else's: left as it is
            return;
        }
        Engine::DisplaySettings s;
        s.width = 1920;
        s.height = 1080;
        s.hidden = true;
        s.vsync = false;
        ok_ = owned_ = Engine::Display::Open(s);
    }
    ~HiddenDisplay() {
        if (owned_) Engine::Display::Close();
    }
    HiddenDisplay(const HiddenDisplay&) = delete;
    HiddenDisplay& operator=(const HiddenDisplay&) = delete;
    bool Ok() const { return ok_; }

private:
    bool ok_ = false;
    bool owned_ = false;
};

}  // namespace Tessaron::Bench
