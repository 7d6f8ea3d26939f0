#pragma once
// What happens when something touches the planet's surface. A ship without a raised shield
// crumples: bitten every few hundredths of a second while its momentum into the planet bleeds
// away, and killed when the crumple runs out. A ship whose shield is up is thrown back out. A
// severed chunk shatters; an energy cube bounces off; any other wreckage cube is lit to pop.
// Shots that meet a collider carrying this component may reflect off the planet too.
#include <memory>
#include <utility>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"

namespace Tessaron::Engine {
struct Collision;
}
namespace Tessaron::VoxelSystem {
class ShipVoxelBody;
}

namespace Tessaron::Dynamics {

class PlanetContact final : public Engine::Behaviour {
public:
    // One ship crumpling against the surface; records are kept for reuse.
    struct Crumple {
        Engine::Handle<VoxelSystem::ShipVoxelBody> ship;
        Engine::Vec3 travel{0.0f};  // the velocity the crumple imposes, always into the planet
        float startTime = 0.0f;
        float nextBiteTime = 0.0f;
    };

    // Scene settings.
    float biteInterval = 0.045f;
    float biteRadius = 0.45f;
    float maxCrumpleDuration = 0.4f;
    float momentumKeptPerBite = 0.85f;
    float bounceSpeed = 13.0f;
    float bounceRestitution = 1.0f;
    float popScatter = 0.8f;  // a crumpled ship's blocks leave slowly
    std::pair<float, float> debrisFuse{0.05f, 0.5f};
    float lastDeflectTime = -1.0f;  // one timer for the effects of every ship's deflection

    Engine::Event<VoxelSystem::ShipVoxelBody*> OnCrumpleStarted;

    float BiteInterval() const { return biteInterval; }
    float MaxCrumpleDuration() const { return maxCrumpleDuration; }
    int ActiveCrumples() const { return static_cast<int>(crumples.size()); }
    int Deflections() const { return deflections; }
    bool IsCrumpling(const VoxelSystem::ShipVoxelBody* ship) const;

protected:
    void FixedUpdate() override;
    void OnCollisionEnter(const Engine::Collision& collision) override { Touch(collision); }
    void OnCollisionStay(const Engine::Collision& collision) override { Touch(collision); }

private:
    void Touch(const Engine::Collision& collision);
    Crumple* Find(const VoxelSystem::ShipVoxelBody* ship) const;
    Crumple* Begin(VoxelSystem::ShipVoxelBody& ship, const Engine::Collision& collision);
    void Deflect(VoxelSystem::ShipVoxelBody& ship, const Engine::Collision& collision);
    void Release(Crumple* crumple);

    std::vector<std::unique_ptr<Crumple>> crumples;
    std::vector<std::unique_ptr<Crumple>> spare;
    int deflections = 0;
};

}  // namespace Tessaron::Dynamics
