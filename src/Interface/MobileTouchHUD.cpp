#include "Interface/MobileTouchHUD.h"

namespace Tessaron::Core {

bool MobileTouchHUD::TryRead(const Dynamics::ShipInputReader*, Dynamics::ShipInput& input) {
    input = Dynamics::ShipInput{};
    // No touch controls exist on any platform yet.
    return false;
}

}  // namespace Tessaron::Core
