#pragma once
// One way for every test to make a ship: the object the ship template gives the match (the
// "Ship" layer, a rigid body, the ship body and the arena wrap), built from a design.
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "Dynamics/Flight/ToroidalWrap.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Layers.h"
#include "Engine/Core/Scene.h"
#include "Engine/Physics/Physics.h"
#include "VoxelSystem/ShipBlueprint.h"

namespace Tessaron::Testing {

struct ShipOptions {
    std::string name = "Ship P1";
    Engine::Vec3 position{0.0f};
    // Runs after the components woke and before Build: scene values, baselines, listeners.
    std::function<void(VoxelSystem::ShipVoxelBody&)> beforeBuild;
};

inline VoxelSystem::ShipVoxelBody* MakeShip(Engine::Scene& scene, std::unique_ptr<VoxelSystem::VoxelGrid> grid,
                                            const ShipOptions& options = {}) {
    Engine::GameObject* go = scene.CreateObject(options.name);
    go->SetLayer(Engine::Layers::Ship);
    go->transform().SetPosition(options.position);
    go->AddComponent<Engine::RigidBody>();
    auto* ship = go->AddComponent<VoxelSystem::ShipVoxelBody>();
    go->AddComponent<Dynamics::ToroidalWrap>();
    if (options.beforeBuild) options.beforeBuild(*ship);
    ship->Build(std::move(grid));
    return ship;
}

// Rows as ShipBlueprint::FromRows reads them: first row the nose, one symbol per block.
inline VoxelSystem::ShipVoxelBody* MakeShip(Engine::Scene& scene, std::initializer_list<std::string> rows,
                                            const ShipOptions& options = {}) {
    return MakeShip(scene, VoxelSystem::ShipBlueprint::FromRows(options.name, rows)->ToGrid(), options);
}

}  // namespace Tessaron::Testing
