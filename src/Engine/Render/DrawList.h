#pragma once
// One sub-mesh draw as the renderer sorts and issues it, and the view it is drawn in.
#include <cstdint>

#include "Engine/Core/Math.h"
#include "Engine/Render/Camera.h"

namespace Tessaron::Engine {

class Mesh;
class Material;
class Shader;
class PropertySheet;
class RenderTexture;

struct DrawItem {
    const Mesh* mesh = nullptr;
    int subMesh = 0;
    const Material* material = nullptr;
    const Shader* shader = nullptr;
    Mat4 model{1.0f};
    const PropertySheet* block = nullptr;  // overrides, may be null
    int queue = 0;
    float viewDepth = 0.0f;  // distance ahead of the camera of the bounds' centre
    uint32_t order = 0;      // submission order, the last tie-break
};

struct RenderView {
    Mat4 view{1.0f}, projection{1.0f};
    int x = 0, y = 0, width = 0, height = 0;  // pixels of the target, origin bottom left
    CameraClear clear = CameraClear::SolidColor;
    Color background = Color::Black();
    RenderTexture* target = nullptr;  // null: the screen
};

}  // namespace Tessaron::Engine
