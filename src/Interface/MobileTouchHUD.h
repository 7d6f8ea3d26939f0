#pragma once
// The on-screen flight controls of phones and tablets. They are not built yet, so there are
// none to read: TryRead always answers with the zero record and false, and seat 0 flies on
// its keyboard, mouse and pad alone.
#include "Dynamics/Flight/ShipInput.h"

namespace Tessaron::Dynamics {
class ShipInputReader;
}

namespace Tessaron::Core {

class MobileTouchHUD {
public:
    MobileTouchHUD() = delete;

    // Sets `input` to the zero record; true, with the controls' current record in `input`,
    // only when touch controls exist and are showing. A reader's poll is what keeps them
    // showing, so readers poll even when they will ignore the answer.
    static bool TryRead(const Dynamics::ShipInputReader* reader, Dynamics::ShipInput& input);
};

}  // namespace Tessaron::Core
