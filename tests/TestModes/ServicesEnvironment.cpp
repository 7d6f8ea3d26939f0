// The test modes run over the services every layer below registers, as the executable wires
// them.
#include <gtest/gtest.h>

#include "Audio/AudioServices.h"
#include "Interface/InterfaceServices.h"
#include "Match/MatchServices.h"
#include "Net/NetServices.h"
#include "TestModes/TestModesServices.h"

namespace {

class ServicesEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        Tessaron::Core::MatchServices::Register();
        Tessaron::Net::NetServices::Register();
        Tessaron::Core::InterfaceServices::Register();
        Tessaron::Core::AudioServices::Register();
        Tessaron::Core::TestModesServices::Register();
    }
};

const ::testing::Environment* const g_services = ::testing::AddGlobalTestEnvironment(new ServicesEnvironment);

}  // namespace
