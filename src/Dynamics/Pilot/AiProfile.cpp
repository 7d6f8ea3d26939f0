#include "Dynamics/Pilot/AiProfile.h"

#include <algorithm>

namespace Tessaron::Dynamics {

AiProfile AiProfile::For(AiDifficulty difficulty) {
    switch (difficulty) {
        case AiDifficulty::Easy:
            return AiProfile{9.0f, 12.0f, 0.5f, 0.4f, 1.6f, 22.0f};
        case AiDifficulty::Hard:
            return AiProfile{2.0f, 5.0f, 0.1f, 1.0f, 0.25f, 12.0f};
        case AiDifficulty::Normal:
        default:
            return AiProfile{5.0f, 8.0f, 0.25f, 0.7f, 0.9f, 16.0f};
    }
}

float AiProfile::DutyCycle() const {
    // The floor keeps a row with no burst and no rest from dividing by zero.
    return burstSeconds / std::max(burstSeconds + restSeconds, 0.0001f);
}

}  // namespace Tessaron::Dynamics
