#pragma once
// Makes a ship's SlaveCrew blocks (crew grafted aboard from scooped Crew cubes) pulse between
// the crew glow and orange, so both pilots can see who was taken. The match adds it to each
// ship at spawn. Every SlaveCrew block of a ship shares one material, so they pulse together.
#include "Engine/Core/Component.h"
#include "Engine/Core/Object.h"
#include "Engine/Render/Material.h"

namespace Tessaron::VoxelSystem {

class ShipVoxelBody;

class SlaveCrewFlash : public Engine::Behaviour {
public:
    static int EmissionId();  // "_EmissionColor"

protected:
    void Awake() override;
    void Update() override;

private:
    Engine::Handle<ShipVoxelBody> body;
    Engine::Handle<Engine::Material> material;  // the ship's SlaveCrew material, taken once
    bool keywordSet = false;
};

}  // namespace Tessaron::VoxelSystem
