#include "Interface/GameQuit.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "Engine/Core/Time.h"
#include "Engine/Render/Display.h"
#include "Interface/MobileScreen.h"

namespace Tessaron::Core {

bool GameQuit::Available() { return !MobileScreen::IsMobile(); }

void GameQuit::Request() {
    if (!Available()) return;
    Engine::Time::SetTimeScale(1.0f);
    Engine::Display::RequestQuit();
    // Detached, so it never holds the process open; if the orderly quit stalls it ends the
    // process as a finished quit would, with status 0, touching no game state on the way.
    std::thread([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(QuitTimeoutMs));
        std::_Exit(0);
    }).detach();
}

}  // namespace Tessaron::Core
