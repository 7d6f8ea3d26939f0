#pragma once
// Marks an object whose mesh the arena draws again across its edges, so a ship, shot or cube
// half over an edge shows on both sides. The match's wrapped-image renderer provides it and
// registers at start-up; with none registered nothing is drawn twice.
#include "Engine/Core/Service.h"

namespace Tessaron::Engine {
class GameObject;
}

namespace Tessaron::Dynamics {

class WrappedImages {
public:
    virtual ~WrappedImages() = default;

    // Marking an object that is marked already changes nothing. Called once the object's mesh
    // filter and renderer are on it.
    virtual void Mark(Engine::GameObject& go) = 0;

    static void MarkForWrap(Engine::GameObject& go) {
        if (WrappedImages* images = Engine::Service<WrappedImages>::Get()) images->Mark(go);
    }
};

}  // namespace Tessaron::Dynamics
