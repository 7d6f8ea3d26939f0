#include "Match/ArenaFraming.h"

#include <algorithm>
#include <cmath>

namespace Tessaron::Core {

float ArenaFraming::WrapDelta(float delta, float halfExtent) {
    if (!(halfExtent > 0.0f)) return delta;
    const float a = 2.0f * halfExtent;
    const float shifted = delta + halfExtent;
    // Float rounding can land the remainder a hair outside [0, a]; the clamp keeps the result
    // inside the arena.
    const float b = std::clamp(shifted - a * std::floor(shifted / a), 0.0f, a);
    return b - halfExtent;
}

}  // namespace Tessaron::Core
