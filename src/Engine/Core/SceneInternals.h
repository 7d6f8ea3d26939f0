#pragma once
// What GameObject, Component and Scene share of the loop's bookkeeping. Not for game code.
#include <vector>

#include "Engine/Core/Scene.h"

namespace Tessaron::Engine::SceneInternals {

// The callback kinds the scene keeps a list of behaviours for (besides the pending Starts).
enum class Callback : uint8_t { FixedUpdate, Update, LateUpdate, OnGUI, Count };

// Reused by GameObject's activation walk, which may nest (a callback flips another object):
// each walk pushes its part on top and takes it off again before it returns.
struct ActivationScratch {
    std::vector<Handle<Component>> components;
    std::vector<Handle<GameObject>> children;
};

struct Access {
    static void RegisterComponent(Scene& scene, Component& c);
    static void WakeComponent(Component& c);    // Awake once, then OnEnable for an enabled behaviour
    static void EnableBehaviour(Behaviour& b);  // OnEnable, once until the next OnDisable
    static void DisableBehaviour(Behaviour& b); // OnDisable, once after an OnEnable
    static void RunPendingStarts(Scene& scene);
    static void QueueDestroy(Scene& scene, Object& obj);
    static void DestroyComponentNow(Scene& scene, Component& c);
    static void DestroyObjectNow(Scene& scene, GameObject& go);
    // The base class's empty callback ran: the behaviour's class does not override it.
    static void Silence(Behaviour& b, Callback kind);
    static ActivationScratch& Scratch(Scene& scene);
    // Entries held in the scene's list of every behaviour, empty slots included (for tests).
    static size_t ListedBehaviours(const Scene& scene);

private:
    static void TearDown(Scene& scene, Component& c);
};

}  // namespace Tessaron::Engine::SceneInternals
