// The test modes run over the services every layer below registers, as the executable wires
// them.
#include <gtest/gtest.h>

#include "Support/GameServices.h"
#include "TestModes/TestModesServices.h"

namespace {

class ServicesEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        Tessaron::Testing::RegisterGameServices();
        Tessaron::Core::TestModesServices::Register();
    }
};

const ::testing::Environment* const g_services = ::testing::AddGlobalTestEnvironment(new ServicesEnvironment);

}  // namespace
