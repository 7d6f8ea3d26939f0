#include "Engine/StartupHooks.h"

#include <vector>

namespace Tessaron::Engine::StartupHooks {

namespace {
// Function-local statics: registrations happen during static initialisation of other
// translation units, which may run before or after this one.
std::vector<BeforeFn>& BeforeHooks() {
    static std::vector<BeforeFn> hooks;
    return hooks;
}
std::vector<AfterFn>& AfterHooks() {
    static std::vector<AfterFn> hooks;
    return hooks;
}
}  // namespace

bool RegisterBeforeScene(BeforeFn fn) {
    if (fn) BeforeHooks().push_back(fn);
    return true;
}

bool RegisterAfterScene(AfterFn fn) {
    if (fn) AfterHooks().push_back(fn);
    return true;
}

void RunBeforeScene() {
    // By index: a hook may register another, which then runs in this same pass.
    auto& hooks = BeforeHooks();
    for (size_t i = 0; i < hooks.size(); ++i) hooks[i]();
}

void RunAfterScene(Scene& scene) {
    auto& hooks = AfterHooks();
    for (size_t i = 0; i < hooks.size(); ++i) hooks[i](scene);
}

}  // namespace Tessaron::Engine::StartupHooks
