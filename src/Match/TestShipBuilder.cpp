/*
 * Picks one block grid for the ship, by priority, and hands it over to the ship's voxel body at
 * start. A carried grid is moved out, so this builder no longer holds it afterwards, while a
 * blueprint stays and is turned into a new grid.
 */
#include "Match/TestShipBuilder.h"

#include <algorithm>

#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Engine/Physics/RigidBody.h"

namespace Tessaron::Core {

using VoxelSystem::VoxelGrid;
using VoxelSystem::VoxelType;

void TestShipBuilder::Start() {
    auto* ship = GetComponent<VoxelSystem::ShipVoxelBody>();
    if (!ship) return;
    std::unique_ptr<VoxelGrid> grid;
    if (carriedGrid)
        grid = std::move(carriedGrid);
    else if (blueprint)
        grid = blueprint->ToGrid();
    else
        grid = CreateSampleGrid(0);
    ship->Build(std::move(grid));
    if (Engine::RigidBody* body = ship->Body()) body->SetLinearVelocity(initialVelocity);
}

std::unique_ptr<VoxelGrid> TestShipBuilder::CreateSampleGrid(int extraWidth) {
    auto grid = std::make_unique<VoxelGrid>(Engine::Vec3i(7 + std::max(extraWidth, 0), 6, 1));
    // Columns 0 and 6 and row 5 stay empty around the 5 by 5 box; extra width adds empty columns
    // on the right.
    for (int x = 1; x <= 5; ++x)
        for (int y = 0; y <= 4; ++y) grid->Set({x, y, 0}, VoxelType::Shell);
    // These overwrite nine of the 25 Shell cells, leaving 16.
    grid->Set({3, 2, 0}, VoxelType::Crew);
    grid->Set({2, 3, 0}, VoxelType::Energy);
    grid->Set({4, 3, 0}, VoxelType::Energy);
    grid->Set({3, 4, 0}, VoxelType::Weapon);
    grid->Set({3, 0, 0}, VoxelType::Core);
    for (Engine::Vec3i cell : {Engine::Vec3i(2, 1, 0), Engine::Vec3i(2, 0, 0), Engine::Vec3i(4, 1, 0), Engine::Vec3i(4, 0, 0)})
        grid->Set(cell, VoxelType::Thruster, VoxelGrid::DefaultThrusterFacing);
    return grid;
}

}  // namespace Tessaron::Core
