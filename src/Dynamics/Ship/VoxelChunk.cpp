/*
 * Carries a severed group of blocks from set-up to break-up. Awake readies the rigid body, and
 * Initialize then takes the grid and builds colliders, mass and mesh from it a single time. While
 * enabled, the chunk stands in a shared list and is registered with the gravity well. Age and hard
 * collisions both lead to Shatter, which reads the grid, the body's motion and the stored
 * materials, hands the debris pool one cube per block and destroys the object.
 */
#include "Dynamics/Ship/VoxelChunk.h"

#include <algorithm>

#include "Dynamics/Flight/ToroidalWrap.h"
#include "Dynamics/Planet/GravityWell.h"
#include "Dynamics/Services/WrappedImages.h"
#include "Dynamics/Wreckage/DebrisPool.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/StartupHooks.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/Transform.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/MaterialProperties.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/MeshFilter.h"
#include "Engine/Render/MeshRenderer.h"

namespace Tessaron::VoxelSystem {

using namespace Engine;

namespace {
// Plain pointers that own nothing: OnEnable adds an entry and OnDisable takes it out, so none may
// stay behind once its chunk is gone.
std::vector<VoxelChunk*> allChunks;

void ResetChunkStatics() { VoxelChunk::ResetStatics(); }
TESSARON_BEFORE_SCENE(ResetChunkStatics);
}  // namespace

const std::vector<VoxelChunk*>& VoxelChunk::All() { return allChunks; }

int VoxelChunk::BaseColorId() {
    static const int id = PropertyToId("_BaseColor");
    return id;
}

VoxelMesher& VoxelChunk::SharedMesher() {
    // One builder for every chunk: a chunk builds its mesh once, so per-chunk lists would only
    // hold memory.
    static VoxelMesher mesher;
    return mesher;
}

void VoxelChunk::ResetStatics() { allChunks.clear(); }

void VoxelChunk::ClearAll() {
    // Goes from the back so that, should an entry be erased by OnDisable on the way, the ones
    // still to be visited keep their indices.
    for (size_t i = allChunks.size(); i-- > 0;) {
        VoxelChunk* chunk = allChunks[i];
        if (chunk && chunk->IsAlive()) Object::Destroy(&chunk->gameObject());
    }
    allChunks.clear();
}

// ----- lifecycle -----

void VoxelChunk::Awake() {
    // The chunk brings its own body: Detach only adds this component to a bare object.
    body = GetComponent<RigidBody>();
    if (!body) body = gameObject().AddComponent<RigidBody>();
    // Planar by construction (the physics layer moves bodies in x-y and turns them about z);
    // nothing slows a chunk but what it hits. Chunks are not interpolated.
    body->SetLinearDamping(0.0f);
    body->SetAngularDamping(0.0f);
    body->SetInterpolation(Interpolation::None);
}

void VoxelChunk::OnEnable() {
    allChunks.push_back(this);
    Dynamics::GravityWell::Register(body);
}

void VoxelChunk::OnDisable() {
    auto it = std::find(allChunks.begin(), allChunks.end(), this);
    // ClearAll may have emptied the list before this runs, so a missing entry is normal.
    if (it != allChunks.end()) allChunks.erase(it);
    Dynamics::GravityWell::Unregister(body);
}

void VoxelChunk::OnDestroy() {
    // The mesh was created for this chunk alone, so it goes with the chunk. The materials came
    // from the caller and are left alone.
    if (Mesh* m = mesh.Get()) Object::Destroy(m);
}

void VoxelChunk::FixedUpdate() {
    // A lifetime of zero or less means the chunk never expires by age.
    if (settings.lifetime > 0.0f && Time::FixedTime() - spawnTime >= settings.lifetime) Shatter();
}

void VoxelChunk::OnCollisionEnter(const Collision& collision) {
    // A fresh chunk still touches the hull it left; the grace lets it get clear first.
    if (Time::FixedTime() - spawnTime < settings.spawnGrace) return;
    if (glm::length(collision.relativeVelocity) >= settings.shatterSpeed) Shatter();
}

// ----- set-up -----

void VoxelChunk::Initialize(std::unique_ptr<VoxelGrid> chunkGrid, float size, float visualScale,
                            const std::vector<Material*>& typeMaterials, Dynamics::DebrisPool* pool,
                            ChunkSettings chunkSettings) {
    grid = std::move(chunkGrid);
    voxelSize = size;
    // Kept in the order of SolidTypes, because Shatter looks up the material of a kind by its
    // index there.
    materials.assign(typeMaterials.begin(), typeMaterials.end());
    debrisPool = pool;
    settings = chunkSettings;
    spawnTime = Time::FixedTime();
    // Without a grid the chunk gets no colliders, mesh or wrapping, and Shatter later destroys it
    // without making cubes.
    if (!grid) return;

    // The colliders never change: a chunk loses no blocks until it shatters whole. They lie
    // on the cell grid, so the physics carries rectangles of them.
    if (body) body->SetBoxLattice(Vec2(VoxelMesher::CellToLocal(*grid, Vec3i(0, 0, 0), size)), size);
    for (VoxelType type : ShipVoxelBody::SolidTypes)
        for (const Vec3i& cell : grid->CellsOfType(type))
            gameObject().AddComponent<BoxCollider>(VoxelMesher::CellToLocal(*grid, cell, size), Vec3(size));
    if (body) VoxelMass::Apply(*body, *grid, size);

    GameObject* child = GameObject::Create(VisualName);
    child->SetLayer(gameObject().Layer());
    child->transform().SetParent(&transform(), false);
    mesh = Mesh::Create(MeshName);
    SharedMesher().Rebuild(*grid, size, *mesh, visualScale);
    auto* filter = child->AddComponent<MeshFilter>();
    filter->SetSharedMesh(mesh.Get());
    auto* renderer = child->AddComponent<MeshRenderer>();
    renderer->SetSharedMaterials(typeMaterials);
    Dynamics::WrappedImages::MarkForWrap(*child);

    if (!GetComponent<Dynamics::ToroidalWrap>()) gameObject().AddComponent<Dynamics::ToroidalWrap>();
}

void VoxelChunk::SetOrigin(ShipVoxelBody* ship, Vec3i shift) {
    originShip = ship;
    originShift = shift;
}

// ----- shattering -----

void VoxelChunk::Shatter() {
    if (shattered) return;
    // Set before any work: the object lives on until the end of the frame, and a second collision
    // in that time would otherwise spawn the cubes twice.
    shattered = true;

    Dynamics::DebrisPool* pool = debrisPool ? debrisPool.Get() : Dynamics::DebrisPool::Instance();
    if (pool && grid && body) {
        const Vec3 com = body->WorldCenterOfMass();
        const Vec3 w = body->AngularVelocity();
        const Quat rotation = transform().Rotation();
        for (size_t i = 0; i < ShipVoxelBody::SolidTypes.size(); ++i) {
            const VoxelType type = ShipVoxelBody::SolidTypes[i];
            if (grid->CellsOfType(type).empty()) continue;
            Material* material = i < materials.size() ? materials[i].Get() : nullptr;
            // The popped-block event needs a colour even when the material is gone or has no base
            // colour; the palette supplies it then.
            const Color colour = material && material->HasProperty(BaseColorId()) ? material->GetColor(BaseColorId())
                                                                                 : VoxelPalette::ColorOf(type);
            for (const Vec3i& cell : grid->CellsOfType(type)) {
                const Vec3 p = transform().TransformPoint(VoxelMesher::CellToLocal(*grid, cell, voxelSize));
                ShipVoxelBody::RaiseVoxelPopped(p, type, colour);
                // Each cube starts with the body's velocity at its own place, so outer cubes of a
                // turning chunk leave faster: at 2 radians a second, a block 1.5 from the centre
                // of mass gains 3 units a second. The offset p - com points outward from that
                // centre.
                Dynamics::DebrisPiece* piece = pool->Spawn(p, rotation, voxelSize, material, body->GetPointVelocity(p), w,
                                                           p - com, settings.debrisScatter, type, nullptr);
                // Undoes the ship's shift at severing: with a shift of (1, 0, 0), chunk cell (5,
                // 3, 0) is tagged as (4, 3, 0).
                if (piece && type == VoxelType::Energy && originShip)
                    Dynamics::DebrisPool::TagOrigin(piece, originShip.Get(), cell - originShift);
            }
        }
    }
    Object::Destroy(&gameObject());
}

}  // namespace Tessaron::VoxelSystem
