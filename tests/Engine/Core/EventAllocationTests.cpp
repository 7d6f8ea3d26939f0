// Shot, hit and blast events are raised every step with many listeners: a raise takes no
// memory. The probe that counts it is checked first.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Core/Event.h"
#include "Engine/Core/Math.h"
#include "Support/AllocationProbe.h"

namespace {

using namespace Tessaron::Engine;
using Tessaron::Testing::AllocationProbe;

std::vector<int>* g_sink = nullptr;  // kept where the optimiser cannot drop the allocation

// The counter itself must see what it is there to see.
TEST(AllocationCounting, CountingOperatorNewSeesAnAllocation) {
    long seen = 0;
    {
        AllocationProbe probe;
        g_sink = new std::vector<int>(100);
        seen = probe.Count();
    }
    delete g_sink;
    g_sink = nullptr;
    EXPECT_EQ(seen, 2);  // the vector object and its elements
}

// Shot, hit and blast events have many listeners in a match (effects, sounds, the camera);
// a raise must not copy them.
TEST(EventAllocation, RaisingAnEventWithManyHandlersAllocatesNothing) {
    Event<Vec3, Vec3> fired;
    int calls = 0;
    for (int i = 0; i < 12; ++i) fired.Subscribe([&calls](Vec3, Vec3) { ++calls; });
    long allocations = 0;
    {
        AllocationProbe probe;
        for (int i = 0; i < 100; ++i) fired.Raise(Vec3(1.0f), Vec3(0.0f, 1.0f, 0.0f));
        allocations = probe.Count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(calls, 1200);
}

}  // namespace
