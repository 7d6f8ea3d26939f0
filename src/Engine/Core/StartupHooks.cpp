/*
 * Keeps two lists of plain function pointers, one run before a scene is built and one after, each
 * in registration order.
 */
#include "Engine/Core/StartupHooks.h"

#include <vector>

namespace Tessaron::Engine::StartupHooks {

namespace {
// Function-local statics: registration runs during static initialisation of other files.
std::vector<BeforeFn>& Before() {
    static std::vector<BeforeFn> v;
    return v;
}
std::vector<AfterFn>& After() {
    static std::vector<AfterFn> v;
    return v;
}
}  // namespace

bool RegisterBeforeScene(BeforeFn fn) {
    if (fn) Before().push_back(fn);
    return true;
}

bool RegisterAfterScene(AfterFn fn) {
    if (fn) After().push_back(fn);
    return true;
}

void RunBeforeScene() {
    // The size is read again on every pass, so a hook registered by a running hook still runs.
    for (size_t i = 0; i < Before().size(); ++i) Before()[i]();
}

void RunAfterScene(Scene& scene) {
    for (size_t i = 0; i < After().size(); ++i) After()[i](scene);
}

}  // namespace Tessaron::Engine::StartupHooks
