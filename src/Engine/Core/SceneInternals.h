#pragma once
// What GameObject, Component and Scene share of the loop's bookkeeping. Not for game code.
#include "Engine/Core/Scene.h"

namespace Tessaron::Engine::SceneInternals {

struct Access {
    static void RegisterComponent(Scene& scene, Component& c);
    static void WakeComponent(Component& c);    // Awake once, then OnEnable for an enabled behaviour
    static void EnableBehaviour(Behaviour& b);  // OnEnable, once until the next OnDisable
    static void DisableBehaviour(Behaviour& b); // OnDisable, once after an OnEnable
    static void RunPendingStarts(Scene& scene);
    static void QueueDestroy(Scene& scene, Object& obj);
    static void DestroyComponentNow(Scene& scene, Component& c);
    static void DestroyObjectNow(Scene& scene, GameObject& go);

private:
    static void TearDown(Scene& scene, Component& c);
};

}  // namespace Tessaron::Engine::SceneInternals
