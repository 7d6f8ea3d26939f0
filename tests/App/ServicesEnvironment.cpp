// The executable wires its services before it builds a scene; its tests do the same.
#include <gtest/gtest.h>

#include "App/ServiceWiring.h"

namespace {

class WiredServices : public ::testing::Environment {
public:
    void SetUp() override { Tessaron::App::WireServices(); }
};

const ::testing::Environment* const g_wired = ::testing::AddGlobalTestEnvironment(new WiredServices);

}  // namespace
