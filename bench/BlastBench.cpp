// Sixteen blasts, one physics step's worth, resolved over two 150-block ships lying nose to
// tail across the line of fire: the overlap query, the nearest point of every block in reach,
// one push per ship and the area damage walk. The blasts wear the hull but never break a
// block (the crew, systems and core sit out of reach, and the hull is mended between runs
// with the timer stopped), so every run resolves the same work.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Dynamics/Flight/ToroidalWrap.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Weapons/BlastField.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Layers.h"
#include "Engine/Core/Scene.h"
#include "Engine/Physics/Physics.h"
#include "VoxelSystem/ShipBlueprint.h"

using namespace Tessaron::Engine;
using namespace Tessaron::Dynamics;
using Tessaron::VoxelSystem::ShipBlueprint;
using Tessaron::VoxelSystem::ShipVoxelBody;
using Tessaron::VoxelSystem::VoxelGrid;

namespace {

constexpr int Blasts = BlastField::MaxBlastsPerStep;

// 15 x 10 = 150 blocks; the bottom rows face the line of fire.
ShipVoxelBody* MakeShip(Scene& scene, const std::string& name, Vec3 position, float angle) {
    GameObject* go = scene.CreateObject(name);
    go->SetLayer(Layers::Ship);
    go->transform().SetPositionAndRotation(position, QuatFromZ(angle));
    go->AddComponent<RigidBody>();
    auto* ship = go->AddComponent<ShipVoxelBody>();
    go->AddComponent<ToroidalWrap>();
    ship->Build(ShipBlueprint::FromRows(name, {"SSTSSSWSWSSSTSS", "SSSCCCCCCCCCSSS", "SSCCCCRCCCCCCSS",
                                               "SSSCCCCCCCCCSSS", "SSSSSSSSSSSSSSS", "SSEESSEESSEESSS",
                                               "SSSSSSSSSSSSSSS", "SSSSSSSSSSSSSSS", "SSSSSSSSSSSSSSS",
                                               "SSSSSSSSSSSSSSS"})
                    ->ToGrid());
    return ship;
}

void Mend(ShipVoxelBody& ship) {
    VoxelGrid& grid = *ship.Grid();
    for (auto type : ShipVoxelBody::SolidTypes) {
        const float health = grid.GetTypeDef(type).maxHealth;
        for (const Vec3i& cell : grid.CellsOfType(type)) grid.At(cell).health = health;
    }
}

void BM_BlastField_Resolve16OverTwoShips(benchmark::State& state) {
    auto scene = Scene::Load(nullptr);
    ShipVoxelBody* upper = MakeShip(*scene, "Ship P1", Vec3(0.0f, 2.6f, 0.0f), 0.0f);
    ShipVoxelBody* lower = MakeShip(*scene, "Ship P2", Vec3(0.0f, -2.6f, 0.0f), 180.0f);
    BlastField* field = BlastField::GetOrCreate();
    BlastSpec spec;
    spec.radius = 2.5f;
    spec.impulse = 4.0f;
    spec.damage = 0.5f;  // no flash: nothing is drawn in this run, and flashes would pile up
    int resolved = 0;
    for (auto _ : state) {
        for (int i = 0; i < Blasts; ++i) field->Detonate(Vec3(-3.75f + 0.5f * static_cast<float>(i), 0.0f, 0.0f), spec);
        resolved += field->ResolvePending();
        state.PauseTiming();
        Mend(*upper);
        Mend(*lower);
        state.ResumeTiming();
    }
    if (upper->Grid()->Count() != 150 || lower->Grid()->Count() != 150) state.SkipWithError("a block broke");
    state.counters["blasts"] = benchmark::Counter(static_cast<double>(resolved), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BlastField_Resolve16OverTwoShips)->Unit(benchmark::kMicrosecond);

}  // namespace
