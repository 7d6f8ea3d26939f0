#pragma once
// Counts heap allocations while a probe is alive, to show that warm work allocates nothing.
// Linking this replaces the global operator new and delete (every standard form) of the whole
// test executable; outside a probe they only pass through to malloc and free.
namespace Tessaron::Testing {

class AllocationProbe {
public:
    AllocationProbe();
    ~AllocationProbe();
    AllocationProbe(const AllocationProbe&) = delete;
    AllocationProbe& operator=(const AllocationProbe&) = delete;

    // Allocations made since the probe started, on any thread.
    int Count() const;
};

}  // namespace Tessaron::Testing
