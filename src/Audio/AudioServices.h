#pragma once
// What the audio layer provides to flight and combat below it: the cues they play directly,
// through the scene's sound player. The executable registers it once at start-up.
namespace Tessaron::Core {

struct AudioServices {
    AudioServices() = delete;
    static void Register();
};

}  // namespace Tessaron::Core
