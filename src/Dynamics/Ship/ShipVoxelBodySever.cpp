// Severing: after a batch of removals, every group of blocks that no longer reaches the crew
// leaves the ship, a lone block as a loose cube and anything larger as a chunk that drifts
// off with the ship's motion.
#include <cmath>

#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Ship/VoxelChunk.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Transform.h"
#include "Engine/Physics/Physics.h"

namespace Tessaron::VoxelSystem {

using namespace Engine;

void ShipVoxelBody::SeverDisconnected() {
    if (!grid || connectivity.FindSevered(*grid, islands) == 0) return;
    // The removals below are part of the flush that called this; they must not flush again
    // one by one.
    ++batchDepth;
    for (const std::vector<Vec3i>& island : islands) Detach(island);
    dirtyInBatch = false;
    removedSinceCheck = false;
    --batchDepth;
}

void ShipVoxelBody::Detach(const std::vector<Vec3i>& island) {
    const Vec3 com = body ? body->WorldCenterOfMass() : transform().Position();
    const Vec3 shipVelocity = body ? body->LinearVelocity() : Vec3(0.0f);
    const Vec3 shipSpin = body ? body->AngularVelocity() : Vec3(0.0f);

    Voxel removed;
    if (static_cast<int>(island.size()) < minChunkVoxels) {
        for (const Vec3i& cell : island) {
            const Vec3 p = CellToWorld(cell);
            if (!grid->Remove(cell, removed)) continue;
            SpawnDebris(p, removed.type, shipVelocity, shipSpin, p - com, 1.0f, cell);
            // The reactor still turns a lost Energy, Weapon or Core block into a blast.
            if (OnVoxelDestroyed.HasSubscribers()) OnVoxelDestroyed.Raise(cell, removed);
        }
        return;
    }

    auto chunkGrid = std::make_unique<VoxelGrid>(grid->size);
    chunkGrid->SetTypeDefs(effectiveDefs);
    for (const Vec3i& cell : island) {
        if (!grid->Remove(cell, removed)) continue;
        chunkGrid->Set(cell, removed.type, removed.facing);
        chunkGrid->At(cell).health = removed.health;
    }

    // Same cells, same place: the chunk's blocks appear exactly where they were.
    GameObject* go = GameObject::Create(gameObject().Name() + " Chunk");
    go->SetLayer(gameObject().Layer());
    go->transform().SetPosition(transform().Position());
    go->transform().SetRotation(transform().Rotation());
    auto* chunk = go->AddComponent<VoxelChunk>();
    chunk->Initialize(std::move(chunkGrid), voxelSize, voxelVisualScale, CurrentMaterials(), debrisPool.Get(),
                      chunkSettings);
    chunk->SetOrigin(this, cellShift);

    RigidBody* chunkBody = chunk->Body();
    if (chunkBody) {
        const Vec3 c = chunkBody->WorldCenterOfMass();
        Vec3 s(c.x - com.x, c.y - com.y, 0.0f);
        const float lengthSquared = glm::dot(s, s);
        if (lengthSquared > 0.000001f) {
            const float length = std::sqrt(lengthSquared);
            s = (length > 0.00001f ? s / length : Vec3(0.0f)) * chunkSeparationSpeed;
        } else {
            s = Vec3(0.0f);
        }
        chunkBody->SetLinearVelocity(s + (body ? body->GetPointVelocity(c) : Vec3(0.0f)));
        chunkBody->SetAngularVelocity(shipSpin);
    }
    if (OnChunkSevered.HasSubscribers()) OnChunkSevered.Raise(chunk);
}

}  // namespace Tessaron::VoxelSystem
