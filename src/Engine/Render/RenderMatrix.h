#pragma once
// Where an object is drawn. Everything that draws an object asks here, so bodies that the
// physics layer interpolates can be drawn between their last two physics poses.
#include "Engine/Core/Math.h"

namespace Tessaron::Engine {

class GameObject;

Mat4 RenderMatrixOf(const GameObject& go);

}  // namespace Tessaron::Engine
