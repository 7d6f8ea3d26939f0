#pragma once
// Holds the mesh an object's MeshRenderer draws.
#include "Engine/Core/Component.h"
#include "Engine/Render/Mesh.h"

namespace Tessaron::Engine {

class MeshFilter final : public Component {
public:
    Mesh* SharedMesh() const { return mesh_.Get(); }
    void SetSharedMesh(Mesh* m) { mesh_ = m; }

private:
    Handle<Mesh> mesh_;
};

}  // namespace Tessaron::Engine
