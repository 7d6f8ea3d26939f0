#pragma once
// One loose wreckage cube: its object, body and look, and what it stands for. Only the pool
// makes and reuses these; everyone else receives them from the pool and reads them.
#include <limits>

#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "VoxelSystem/VoxelTypes.h"

namespace Tessaron::Engine {
class BoxCollider;
class GameObject;
class Material;
class MeshRenderer;
class RigidBody;
class Transform;
}  // namespace Tessaron::Engine

namespace Tessaron::VoxelSystem {
class ShipVoxelBody;
}

namespace Tessaron::Dynamics {

class DebrisPiece {
public:
    Engine::Handle<Engine::GameObject> gameObject;  // inactive while the cube is free
    Engine::Transform* transform = nullptr;         // the object's placement; its scale stays 1
    Engine::Handle<Engine::RigidBody> body;         // also the key the pool finds the cube by
    Engine::Handle<Engine::MeshRenderer> renderer;  // the first renderer on the object or below
    float expireTime = std::numeric_limits<float>::infinity();  // fixed-step clock
    float spawnTime = 0.0f;                                     // fixed-step clock
    VoxelSystem::VoxelType type = VoxelSystem::VoxelType::Empty;
    Engine::Handle<Engine::RigidBody> source;  // the body that shed the cube, if any
    float popTime = 0.0f;                      // 0: not ignited; else when it pops
    bool live = false;
    Engine::Vec3 launchDirection{0.0f};  // planar unit throw direction, jitter left out
    Engine::Handle<Engine::Material> defaultMaterial;
    bool glowing = false;
    Engine::Color glowColor{0.0f, 0.0f, 0.0f, 0.0f};
    float glowPhase = 0.0f;     // radians, 0..2 pi
    float glowStrength = 1.0f;  // pulse intensity multiplier
    float breathe = 0.0f;       // relative size swing
    float baseSize = 0.0f;      // edge length given to the spawn
    bool isCorePickup = false;
    Engine::Handle<VoxelSystem::ShipVoxelBody> originShip;  // Energy cubes: the ship it left
    Engine::Vec3i originSocket{0, 0, 0};                    // its cell in build coordinates
    bool hasSocket = false;

    // The collider keeps the cube's edge length; only `visual` (the renderer's own transform,
    // a child of the cube) breathes, so the cube's reach never pulses with its glow.
    Engine::Handle<Engine::BoxCollider> collider;
    Engine::Transform* visual = nullptr;

    // The origin ship while it exists and is still flying, else null.
    VoxelSystem::ShipVoxelBody* LiveOwner() const;
};

}  // namespace Tessaron::Dynamics
