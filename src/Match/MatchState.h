#pragma once
#include <cstdint>

namespace Tessaron::Core {

// The values are stable: the match synchronisation sends them between machines.
enum class MatchState : uint8_t {
    Setup = 0,
    Running = 1,
    RoundOver = 2,
};

}  // namespace Tessaron::Core
