// Flight and combat run here with the services the layers above provide, registered as the
// executable registers them: wrapped images, the shot view, the match's state, the authority
// gate, the chat's typing flag, the touch controls and the sounds played directly.
#include <gtest/gtest.h>

#include "Support/GameServices.h"

namespace {

class ServicesEnvironment : public ::testing::Environment {
public:
    void SetUp() override { Tessaron::Testing::RegisterGameServices(); }
};

const ::testing::Environment* const g_services = ::testing::AddGlobalTestEnvironment(new ServicesEnvironment);

}  // namespace
