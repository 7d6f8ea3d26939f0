#pragma once
// The shell of air round the planet. A ship skimming it at a shallow angle (or anywhere in a
// gas giant's thick air) is bounced back out; a ship lingering in its deeper half without a
// raised shield loses blocks, a few per pass. The wreckage pool bounces energy cubes off its
// outer edge so that energy is not lost to the planet.
#include <array>

#include "Dynamics/Planet/PlanetCatalog.h"
#include "Engine/Core/Component.h"
#include "Engine/Core/EffectRandom.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Render/ParticleSystem.h"

namespace Tessaron::Engine {
class GameObject;
class Material;
class ParticleSystem;
}  // namespace Tessaron::Engine
namespace Tessaron::VoxelSystem {
class ShipVoxelBody;
}

namespace Tessaron::Dynamics {

class PlanetAtmosphere : public Engine::Behaviour {
public:
    // Most heat-trail particles per ship per step.
    static constexpr int MaxTrailPerStep = 4;
    // A pass is shallow enough to bounce while tangential speed x this reaches the inward speed
    // (about 30 degrees from the tangent).
    static constexpr float GrazingRatio = 0.58f;
    // Ships followed at once: the duel's seats and a margin.
    static constexpr int SkimSlots = 4;

    // One ship's pass through the air.
    struct Skim {
        Engine::Handle<VoxelSystem::ShipVoxelBody> ship;
        float deepTime = 0.0f;     // seconds spent in the deeper half this pass
        int strips = 0;            // blocks stripped this pass
        float nextStripAt = 0.0f;  // fixed-step time before which no strip happens
        float lastBounce = 0.0f;   // fixed-step time of the last bounce
    };

    float surfaceRadius = 7.5f;
    float thickness = 1.6f;
    bool dense = false;
    // Tint of the heat trail and of the air's flares.
    Engine::Color heatColour{1.0f, 0.55f, 0.18f, 1.0f};
    float denseRestitution = 0.75f;
    float grazeRestitution = 0.5f;
    float denseMinSpeed = 6.0f;
    float grazeMinSpeed = 3.0f;
    float lingerBeforeStrip = 0.5f;
    float stripInterval = 0.8f;
    int maxStripsPerPass = 2;

    // Once per bounce, with the bounced ship.
    static Engine::Event<VoxelSystem::ShipVoxelBody*> OnBounced;
    static void ResetStatics();

    // The atmosphere on the planet's object, added when it has none.
    static PlanetAtmosphere* AttachTo(Engine::GameObject& planet);
    // A neutron star's air is a fixed 1.2; a gas giant's a third of its radius and more;
    // everything else a little over a fifth of its radius, never under 1.5.
    static float ThicknessFor(const PlanetType& type);
    static Engine::Color HeatColourFor(PlanetArchetype archetype);

    // Takes the round's planet: its radius, the thickness and kind of its air. Forgets every
    // pass in progress.
    void Configure(const PlanetType& type);

    float SurfaceRadius() const { return surfaceRadius; }
    float Thickness() const { return thickness; }
    float OuterRadius() const { return surfaceRadius + thickness; }
    bool Dense() const { return dense; }
    int Bounces() const { return bounces; }
    int Strips() const { return strips; }
    const Skim& SkimAt(int slot) const { return skims.at(static_cast<size_t>(slot)); }
    // The heat trail's particles (null until a ship first heats the air).
    Engine::ParticleSystem* Trail() const { return trail.Get(); }
    // Emits the heat trail at a point of a ship moving at v, for a heat of 0..1 (the fixed
    // step calls it for each ship in the air). Its draws come from the trail's own generator,
    // not the engine's global one: they are cosmetic, and the two machines online need not see
    // the same heat to keep their gameplay draws in step.
    void EmitTrail(Engine::Vec3 point, Engine::Vec3 v, float heat);

protected:
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    void StepShip(Skim& skim, VoxelSystem::ShipVoxelBody& ship, Engine::Vec3i cell, Engine::Vec3 point, float depth,
                  Engine::Vec3 centre);

    std::array<Skim, SkimSlots> skims{};
    Engine::Handle<Engine::ParticleSystem> trail;
    Engine::Handle<Engine::Material> trailMaterial;
    Engine::ParticleEmitParams trailParams;
    Engine::EffectRandom trailRandom{0x7EA7};
    int bounces = 0;
    int strips = 0;
};

}  // namespace Tessaron::Dynamics
