#pragma once
// A piece of at least two blocks cut off from its ship's crew. It flies on its own with the
// blocks, health and colours it had, pulled by the planet and wrapped at the arena edges, and
// shatters into wreckage cubes when something hits it hard enough, when its lifetime runs out
// or when a shot, a blast or the planet breaks it.
#include <memory>
#include <vector>

#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "VoxelSystem/VoxelGrid.h"
#include "VoxelSystem/VoxelMesher.h"

namespace Tessaron::Engine {
class Material;
class Mesh;
class RigidBody;
struct Collision;
}  // namespace Tessaron::Engine

namespace Tessaron::Dynamics {
class DebrisPool;
}

namespace Tessaron::VoxelSystem {

class VoxelChunk : public Engine::Behaviour {
public:
    static constexpr const char* MeshName = "ChunkVoxelMesh";
    static constexpr const char* VisualName = "ChunkVisual";

    // Every enabled chunk, in the order they were enabled.
    static const std::vector<VoxelChunk*>& All();
    static int BaseColorId();  // "_BaseColor"

    // Takes the blocks (in the cell coordinates they had in the ship) and builds colliders,
    // mass and the drawn mesh once; `typeMaterials` follows the solid kinds' order. A null
    // pool means the pool's instance at shatter time.
    void Initialize(std::unique_ptr<VoxelGrid> grid, float size, float visualScale,
                    const std::vector<Engine::Material*>& typeMaterials, Dynamics::DebrisPool* pool,
                    ChunkSettings chunkSettings);
    // The ship it came from and that ship's cell shift at severing, so that its Energy cubes
    // can find their old sockets.
    void SetOrigin(ShipVoxelBody* ship, Vec3i shift);

    // Breaks into cubes (once) and destroys the chunk's object.
    void Shatter();

    // Destroys every chunk; the list is empty at once, the objects go at the end of the frame.
    static void ClearAll();
    // Part of the start-up reset of static state.
    static void ResetStatics();

    VoxelGrid* Grid() const { return grid.get(); }
    Engine::RigidBody* Body() const { return body; }
    int VoxelCount() const { return grid ? grid->Count() : 0; }
    const ChunkSettings& Settings() const { return settings; }
    bool IsShattered() const { return shattered; }
    ShipVoxelBody* OriginShip() const { return originShip.Get(); }
    Vec3i OriginShift() const { return originShift; }
    Engine::Mesh* VisualMesh() const { return mesh.Get(); }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const Engine::Collision& collision) override;
    void OnDestroy() override;

private:
    static VoxelMesher& SharedMesher();

    ChunkSettings settings = ChunkSettings::Default;
    std::vector<Engine::Handle<Engine::Material>> materials;
    Engine::Handle<Dynamics::DebrisPool> debrisPool;
    Engine::Handle<Engine::Mesh> mesh;
    float voxelSize = 0.5f;
    float spawnTime = 0.0f;
    bool shattered = false;
    Engine::Handle<ShipVoxelBody> originShip;
    Vec3i originShift{0, 0, 0};
    std::unique_ptr<VoxelGrid> grid;
    Engine::RigidBody* body = nullptr;
};

}  // namespace Tessaron::VoxelSystem
