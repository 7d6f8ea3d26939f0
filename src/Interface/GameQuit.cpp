#include "Interface/GameQuit.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "Engine/Core/Time.h"
#include "Engine/Render/Display.h"
#include "Interface/MobileScreen.h"

namespace Tessaron::Core {

bool GameQuit::Available() { return !MobileScreen::IsMobile(); }

void GameQuit::Request(int exitCode) {
    if (!Available()) return;
    Engine::Time::SetTimeScale(1.0f);
    Engine::Display::RequestQuit(exitCode);
    // Detached, so it never holds the process open; if the orderly quit stalls it ends the
    // process as a finished quit would, with the status asked for, touching no game state on
    // the way.
    const int status = Engine::Display::ExitCode();
    std::thread([status] {
        std::this_thread::sleep_for(std::chrono::milliseconds(QuitTimeoutMs));
        std::_Exit(status);
    }).detach();
}

}  // namespace Tessaron::Core
