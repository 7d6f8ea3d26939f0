/*
 * Takes an object's render matrix straight from its transform's local-to-world matrix.
 */
#include "Engine/RenderMatrix.h"

#include "Engine/GameObject.h"

namespace Tessaron::Engine {

Mat4 RenderMatrixOf(const GameObject& go) { return go.transform().LocalToWorldMatrix(); }

}  // namespace Tessaron::Engine
