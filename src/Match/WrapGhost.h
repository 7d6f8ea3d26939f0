#pragma once
// Marks an object whose mesh is drawn again across the arena edges, so a ship half over the
// edge shows on both sides. The wrapped-image renderer walks All after every frame.
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/Object.h"
#include "Engine/Render/MeshFilter.h"
#include "Engine/Render/MeshRenderer.h"

namespace Tessaron::Core {

class WrapGhost : public Engine::Behaviour {
public:
    // The enabled ghosts. A ghost joins at the end and leaves by swapping the last one into its
    // slot, so both are constant-time and the order is not kept.
    static const std::vector<WrapGhost*>& All();

    Engine::MeshFilter* Filter() const { return filter_.Get(); }
    Engine::MeshRenderer* Renderer() const { return renderer_.Get(); }
    // The filter's shared mesh, or null.
    Engine::Mesh* Mesh() const;
    // Its slot in All, -1 while not listed.
    int Index() const { return index_; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Engine::Handle<Engine::MeshFilter> filter_;
    Engine::Handle<Engine::MeshRenderer> renderer_;
    int index_ = -1;
};

}  // namespace Tessaron::Core
