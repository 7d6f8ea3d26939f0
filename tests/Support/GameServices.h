#pragma once
// The services every layer above flight and combat provides, registered as the executable
// registers them, for the test executables that run those layers without the whole scene.
#include "Audio/AudioServices.h"
#include "Interface/InterfaceServices.h"
#include "Match/MatchServices.h"
#include "Net/NetServices.h"

namespace Tessaron::Testing {

inline void RegisterGameServices() {
    Core::MatchServices::Register();
    Net::NetServices::Register();
    Core::InterfaceServices::Register();
    Core::AudioServices::Register();
}

}  // namespace Tessaron::Testing
