#pragma once
// Wrap arithmetic of the camera's framing of the arena.

namespace Tessaron::Core {

struct ArenaFraming {
    ArenaFraming() = delete;
    // The shortest wrapped form of a one-axis offset, in [-halfExtent, halfExtent]. A half
    // extent of 0 or less (no arena) leaves the offset as it is instead of dividing by zero.
    static float WrapDelta(float delta, float halfExtent);
};

}  // namespace Tessaron::Core
