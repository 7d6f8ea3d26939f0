#pragma once
// Switching a desktop game between full screen and a window: the display buttons of the
// screens call Toggle, and the component (one per run, on its own object that survives scene
// loads) toggles on F11 or Alt+Enter anywhere.
#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"

namespace Tessaron::Core {

class GameDisplay final : public Engine::Behaviour {
public:
    static constexpr const char* Hint = "Switch between full screen and a window. F11 or Alt+Enter work anywhere.";

    static bool Available();
    // The mode the button switches to.
    static const char* Label();
    static void Toggle();
    // The window that leaving full screen on a display of this size opens.
    static Engine::Vec2i WindowedSize(int displayWidth, int displayHeight);
    // Makes the "GameDisplay" object once; called after the scene is built.
    static void Create(Engine::Scene& scene);

protected:
    void Update() override;
};

}  // namespace Tessaron::Core
