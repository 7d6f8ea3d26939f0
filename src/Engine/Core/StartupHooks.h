#pragma once
// Functions run before the scene is built (every type with static state resets it there:
// instances, static events, live lists, switches and caches) and after it is built.
// Register at static-initialisation time with the macros, next to the state they reset:
//     TESSARON_BEFORE_SCENE(ResetMyStatics);
#include <functional>

namespace Tessaron::Engine {

class Scene;

namespace StartupHooks {
using BeforeFn = void (*)();
using AfterFn = void (*)(Scene&);
bool RegisterBeforeScene(BeforeFn fn);
bool RegisterAfterScene(AfterFn fn);
void RunBeforeScene();  // in registration order
void RunAfterScene(Scene& scene);
}  // namespace StartupHooks

}  // namespace Tessaron::Engine

#define TESSARON_HOOK_CAT2(a, b) a##b
#define TESSARON_HOOK_CAT(a, b) TESSARON_HOOK_CAT2(a, b)
#define TESSARON_BEFORE_SCENE(fn) \
    static const bool TESSARON_HOOK_CAT(tessaronBeforeHook_, __LINE__) = ::Tessaron::Engine::StartupHooks::RegisterBeforeScene(fn)
#define TESSARON_AFTER_SCENE(fn) \
    static const bool TESSARON_HOOK_CAT(tessaronAfterHook_, __LINE__) = ::Tessaron::Engine::StartupHooks::RegisterAfterScene(fn)
