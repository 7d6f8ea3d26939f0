#include "Match/WrapGhost.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/StartupHooks.h"

namespace Tessaron::Core {

namespace {
std::vector<WrapGhost*> g_all;

void ResetWrapGhosts() { g_all.clear(); }
TESSARON_BEFORE_SCENE(ResetWrapGhosts);
}  // namespace

const std::vector<WrapGhost*>& WrapGhost::All() { return g_all; }

void WrapGhost::Awake() {
    filter_ = GetComponent<Engine::MeshFilter>();
    renderer_ = GetComponent<Engine::MeshRenderer>();
}

void WrapGhost::OnEnable() { g_all.push_back(this); }

void WrapGhost::OnDisable() {
    for (size_t i = 0; i < g_all.size(); ++i) {
        if (g_all[i] != this) continue;
        g_all[i] = g_all.back();
        g_all.pop_back();
        return;
    }
}

}  // namespace Tessaron::Core
