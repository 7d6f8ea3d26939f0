#pragma once
// What the audio layer provides to the layers below it: the cues flight and combat play
// directly, through the scene's sound player; the banter the chat reads; and the banter the
// match manager adds to its object when it wakes. The executable registers them at start-up.
namespace Tessaron::Core {

struct AudioServices {
    AudioServices() = delete;
    static void Register();
};

}  // namespace Tessaron::Core
