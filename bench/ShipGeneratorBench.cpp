// Cost of one generated design per call, for each class at the default budget, through
// Generate (seeded class) and GenerateAny (class and credits rolled from the seed).
#include <benchmark/benchmark.h>

#include "VoxelSystem/ShipGenerator.h"
#include "VoxelSystem/ShipPresets.h"

using namespace Tessaron::VoxelSystem;

namespace {

void BM_Generate(benchmark::State& state) {
    const auto archetype = static_cast<ShipArchetype>(state.range(0));
    const ShipBudget budget;
    int seed = 1;
    for (auto _ : state) {
        auto design = ShipGenerator::Generate(archetype, seed++, &budget);
        benchmark::DoNotOptimize(design.get());
    }
    state.SetLabel(ArchetypeName(archetype));
}

void BM_GenerateAny(benchmark::State& state) {
    const ShipBudget budget;
    int seed = 1;
    for (auto _ : state) {
        auto design = ShipGenerator::GenerateAny(seed++, &budget);
        benchmark::DoNotOptimize(design.get());
    }
}

// GenerateAny with the seeds restricted to one rolled class, so the per-class figure is
// comparable with Generate's.
void BM_GenerateAnyOfClass(benchmark::State& state) {
    const auto archetype = static_cast<ShipArchetype>(state.range(0));
    const ShipBudget budget;
    std::vector<int> seeds;
    for (int s = 1; seeds.size() < 256; ++s)
        if (ShipGenerator::RollArchetype(s) == archetype) seeds.push_back(s);
    size_t i = 0;
    for (auto _ : state) {
        auto design = ShipGenerator::GenerateAny(seeds[i++ % seeds.size()], &budget);
        benchmark::DoNotOptimize(design.get());
    }
    state.SetLabel(ArchetypeName(archetype));
}

}  // namespace

BENCHMARK(BM_Generate)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GenerateAny)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GenerateAnyOfClass)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);
