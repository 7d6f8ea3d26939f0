#pragma once
// Ending the game from its quit buttons. The orderly quit runs the main loop's shutdown; a
// watchdog thread ends the process if that has not happened within QuitTimeoutMs. Phones
// have no quit button and nothing here acts on them.
namespace Tessaron::Core {

class GameQuit {
public:
    GameQuit() = delete;

    static constexpr const char* Label = "QUIT GAME";
    static constexpr int QuitTimeoutMs = 2500;

    static bool Available();
    // Time scale back to 1, the application asked to quit with that status, and the watchdog
    // started, which ends the process with the same status.
    static void Request(int exitCode = 0);
};

}  // namespace Tessaron::Core
