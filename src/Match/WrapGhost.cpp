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

Engine::Mesh* WrapGhost::Mesh() const {
    const Engine::MeshFilter* filter = filter_.Get();
    return filter ? filter->SharedMesh() : nullptr;
}

void WrapGhost::Awake() {
    filter_ = GetComponent<Engine::MeshFilter>();
    renderer_ = GetComponent<Engine::MeshRenderer>();
}

void WrapGhost::OnEnable() {
    index_ = static_cast<int>(g_all.size());
    g_all.push_back(this);
}

void WrapGhost::OnDisable() {
    // A slot that no longer holds this ghost (the list was emptied by a scene's start-up
    // reset) is left alone.
    if (index_ >= 0 && index_ < static_cast<int>(g_all.size()) && g_all[static_cast<size_t>(index_)] == this) {
        WrapGhost* last = g_all.back();
        g_all[static_cast<size_t>(index_)] = last;
        last->index_ = index_;
        g_all.pop_back();
    }
    index_ = -1;
}

}  // namespace Tessaron::Core
