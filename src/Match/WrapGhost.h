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
    // Enabled ghosts, in the order they were enabled except where a removal swapped the last
    // one into its place.
    static const std::vector<WrapGhost*>& All();

    Engine::MeshFilter* Filter() const { return filter_.Get(); }
    Engine::MeshRenderer* Renderer() const { return renderer_.Get(); }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Engine::Handle<Engine::MeshFilter> filter_;
    Engine::Handle<Engine::MeshRenderer> renderer_;
};

}  // namespace Tessaron::Core
