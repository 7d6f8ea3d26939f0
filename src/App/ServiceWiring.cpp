/*
 * Calls each group's Register in turn; main does this before Scene::Load, so the banter companion
 * is known when a match manager wakes.
 */
#include "App/ServiceWiring.h"

#include "Audio/AudioServices.h"
#include "Interface/InterfaceServices.h"
#include "Match/MatchServices.h"
#include "Net/NetServices.h"
#include "TestModes/TestModesServices.h"

namespace Tessaron::App {

void WireServices() {
    Core::MatchServices::Register();
    Net::NetServices::Register();
    Core::InterfaceServices::Register();
    Core::AudioServices::Register();
    Core::TestModesServices::Register();
}

}  // namespace Tessaron::App
