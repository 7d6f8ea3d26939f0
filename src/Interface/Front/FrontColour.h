#pragma once
// The colour helper the front screens share.
#include "Engine/Core/Math.h"

namespace Tessaron::Core {

inline Engine::Color WithAlpha(Engine::Color c, float a) { return {c.r, c.g, c.b, a}; }

}  // namespace Tessaron::Core
