/*
 * Works out, on each fixed step of a running match, how deep every followed ship sits in the air
 * and applies what follows from it. FixedUpdate finds the block nearest the planet and hands its
 * depth to StepShip, which emits heat, may bounce the ship and may strip that same block. Timers
 * and counts live in one Skim per position in the match's ship list, so they last between steps
 * and are wiped when another ship takes the position. Configure has to run whenever the planet
 * changes, because every depth is measured from the radius and thickness it stores.
 */
#include "Dynamics/Planet/PlanetAtmosphere.h"

#include <algorithm>
#include <cmath>

#include "Dynamics/Planet/PlanetFlares.h"
#include "Dynamics/Services/MatchView.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Weapons/EnergyShield.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/StartupHooks.h"
#include "Engine/Core/Time.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/Shader.h"
#include "Engine/Core/Transform.h"
#include "VoxelSystem/VoxelGrid.h"

namespace Tessaron::Dynamics {

using Engine::Vec3;
using Engine::Vec3i;
using VoxelSystem::ShipVoxelBody;
using VoxelSystem::VoxelType;

Engine::Event<ShipVoxelBody*> PlanetAtmosphere::OnBounced;

void PlanetAtmosphere::ResetStatics() { OnBounced.Clear(); }
TESSARON_BEFORE_SCENE(PlanetAtmosphere::ResetStatics);

namespace {
float PlanarLength(Vec3 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
}  // namespace

PlanetAtmosphere* PlanetAtmosphere::AttachTo(Engine::GameObject& planet) {
    if (auto* existing = planet.GetComponent<PlanetAtmosphere>()) return existing;
    return planet.AddComponent<PlanetAtmosphere>();
}

float PlanetAtmosphere::ThicknessFor(const PlanetType& type) {
    switch (type.archetype) {
        case PlanetArchetype::NeutronStar: return 1.2f;
        case PlanetArchetype::GasGiant: return 0.35f * type.Radius();
        // A radius of 7.5 gives 1.65; a radius of 5 would give 1.1 and is raised to 1.5.
        default: return std::max(0.22f * type.Radius(), 1.5f);
    }
}

Engine::Color PlanetAtmosphere::HeatColourFor(PlanetArchetype archetype) {
    switch (archetype) {
        case PlanetArchetype::GasGiant: return {1.0f, 0.7f, 0.35f, 1.0f};
        case PlanetArchetype::NeutronStar: return {0.7f, 0.85f, 1.0f, 1.0f};
        case PlanetArchetype::Reflective: return {0.5f, 1.0f, 1.0f, 1.0f};
        default: return {1.0f, 0.55f, 0.18f, 1.0f};
    }
}

// The totals in bounces and strips carry on across planets; only the passes and the visible trail
// are cleared.
void PlanetAtmosphere::Configure(const PlanetType& type) {
    surfaceRadius = type.Radius();
    thickness = ThicknessFor(type);
    dense = type.archetype == PlanetArchetype::GasGiant;
    heatColour = HeatColourFor(type.archetype);
    skims.fill(Skim{});
    if (Engine::ParticleSystem* t = trail.Get()) t->Clear();
}

// The trail sits on an object of its own that is not parented to the planet, and its material was
// created at run time, so both are destroyed here by hand.
void PlanetAtmosphere::OnDestroy() {
    if (Engine::ParticleSystem* t = trail.Get()) Engine::Object::Destroy(&t->gameObject());
    if (Engine::Material* m = trailMaterial.Get()) Engine::Object::Destroy(m);
}

void PlanetAtmosphere::EmitTrail(Vec3 point, Vec3 v, float heat) {
    using namespace Engine;
    // Rounding up gives any positive heat at least one particle: heat 0.5 on a ship at rest makes
    // 0.5 * 4 * 0.3 = 0.6, so 1. The speed factor is full from 4.2 units per second, where heat 1
    // gives all 4.
    const int count = static_cast<int>(std::ceil(heat * MaxTrailPerStep * std::min(glm::length(v) / 6.0f + 0.3f, 1.0f)));
    if (count <= 0) return;
    if (!trail) {
        GameObject* go = GameObject::Create("AtmosphereHeatTrail");
        go->SetLayer(gameObject().Layer());
        ParticleSystem* ps = go->AddComponent<ParticleSystem>();
        ps->Stop();
        ps->Clear();
        ps->simulationSpace = ParticleSpace::World;
        ps->SetMaxParticles(600);
        // Nothing is emitted automatically; particles come only from the Emit calls below, which
        // set position, speed, colour, size and lifetime themselves.
        ps->emissionRate = 0.0f;
        ps->shape.type = ParticleShape::None;
        ps->colorOverLifetimeEnabled = true;
        ps->colorOverLifetime.AddColor(0.0f, Vec3(1.0f)).AddColor(1.0f, Vec3(1.0f, 0.35f, 0.1f));
        ps->colorOverLifetime.AddAlpha(0.0f, 1.0f).AddAlpha(0.45f, 0.6f).AddAlpha(1.0f, 0.0f);
        ps->sizeOverLifetimeEnabled = true;
        ps->sizeOverLifetime = LifeCurve::Linear(1.0f, 0.2f);
        Shader* shader = Shader::FindFirst({"Tessaron/Spark", Shader::ParticlesUnlit});
        Material* m = Material::Create(shader, "HeatTrail_Runtime");
        // The fallback shader may not have this property, hence the test.
        if (m->HasProperty("_Intensity")) m->SetFloat("_Intensity", 6.0f);
        trailMaterial = m;
        ps->SetMaterial(m);
        ps->Play();
        trail = ps;
    }
    ParticleSystem* ps = trail.Get();
    const float sizeBase = heat < 0.0f ? 0.18f : Mathf::Clamp01(heat) * 0.32f + 0.18f;
    for (int i = 0; i < count; ++i) {
        const Vec2 jitter = trailRandom.InsideUnitCircle() * 0.25f;
        const Vec2 drift = trailRandom.InsideUnitCircle() * 0.8f;
        const float white = Mathf::Clamp01(trailRandom.Value() * 0.5f * heat);
        const float size = trailRandom.Range(0.7f, 1.2f) * sizeBase;
        const float life = trailRandom.Range(0.35f, 0.7f);
        trailParams.Clear();
        trailParams.SetPosition({point.x + jitter.x, point.y + jitter.y, point.z - 0.2f});
        // Particles keep about a third of the ship's velocity, so they fall behind it and form a
        // trail.
        trailParams.SetVelocity(v * 0.35f + Vec3(drift, 0.0f));
        trailParams.SetColor(Color32::From(Color::Lerp(heatColour, Color::White(), white)));
        trailParams.SetSize(size);
        trailParams.SetLifetime(life);
        ps->Emit(trailParams, 1);
    }
}

void PlanetAtmosphere::FixedUpdate() {
    const MatchView* match = MatchView::Current();
    if (!match || !match->IsRunning()) return;
    const Vec3 centre = transform().Position();
    const ShipList& ships = match->Ships();
    // Ships past the last slot are not followed at all: no heat, bounce or stripping.
    const int count = std::min(static_cast<int>(ships.size()), SkimSlots);
    for (int i = 0; i < count; ++i) {
        ShipVoxelBody* ship = ships[static_cast<size_t>(i)].Get();
        Skim& skim = skims[static_cast<size_t>(i)];
        // A slot belongs to a list position, so a different ship there must not inherit the
        // previous one's linger time or strip count.
        if (skim.ship.Get() != ship) {
            skim = Skim{};
            skim.ship = ship;
        }
        if (!ship || ship->IsDestroyed() || !ship->Grid() || !ship->Body()) continue;
        const VoxelSystem::VoxelGrid& grid = *ship->Grid();
        const float voxel = ship->VoxelSize();

        // Coarse test: the whole grid is clear of the air.
        const Vec3 com = ship->Body()->WorldCenterOfMass();
        // The full longer side is used rather than half of it, which leaves room for a turned
        // ship: the half diagonal of a square grid is about 0.71 sides.
        const float reach = voxel * static_cast<float>(std::max(grid.size.x, grid.size.y));
        if (PlanarLength(com - centre) - reach > OuterRadius()) {
            // Leaving the air ends the pass and restores the strip allowance. nextStripAt and
            // lastBounce are kept, so dipping out and in again does not shorten either wait.
            skim.deepTime = 0.0f;
            skim.strips = 0;
            continue;
        }

        // The block nearest the planet; the core is never taken by the air.
        bool found = false;
        Vec3i nearestCell{0};
        Vec3 nearestPoint{0.0f};
        float nearest = 0.0f;
        for (int x = 0; x < grid.size.x; ++x) {
            for (int y = 0; y < grid.size.y; ++y) {
                for (int z = 0; z < grid.size.z; ++z) {
                    const Vec3i cell(x, y, z);
                    const VoxelType type = grid.TypeAt(cell);
                    if (type == VoxelType::Empty || type == VoxelType::Core) continue;
                    const Vec3 point = ship->CellToWorld(cell);
                    const float distance = PlanarLength(point - centre);
                    // On equal distances the first cell in x, y, z order wins, which keeps the
                    // choice the same for the same grid and pose.
                    if (!found || distance < nearest) {
                        found = true;
                        nearest = distance;
                        nearestCell = cell;
                        nearestPoint = point;
                    }
                }
            }
        }
        if (!found) continue;
        // Half a block is taken off so that depth counts from the block's near side: with the
        // outer radius at 9.1, a block of size 0.5 centred at 9.2 is already 0.15 deep.
        const float depth = OuterRadius() - (nearest - voxel * 0.5f);
        if (depth <= 0.0f) {
            skim.deepTime = 0.0f;
            skim.strips = 0;
            continue;
        }
        StepShip(skim, *ship, nearestCell, nearestPoint, depth, centre);
    }
}

void PlanetAtmosphere::StepShip(Skim& skim, ShipVoxelBody& ship, Vec3i cell, Vec3 point, float depth, Vec3 centre) {
    // 0 is the outer edge and 1 the planet's surface; anything below the surface also counts as 1.
    const float d = Engine::Mathf::Clamp(depth / thickness, 0.0f, 1.0f);
    Vec3 n(point.x - centre.x, point.y - centre.y, 0.0f);
    const float sq = n.x * n.x + n.y * n.y;
    // A block right at the centre has no outward direction, so up stands in and the division by
    // zero is avoided.
    n = sq <= 1e-6f ? Vec3(0.0f, 1.0f, 0.0f) : n / std::sqrt(sq);
    Engine::RigidBody* body = ship.Body();
    const Vec3 v = body->LinearVelocity();
    const float t = Engine::Time::FixedTime();
    const float dt = Engine::Time::FixedDeltaTime();
    EmitTrail(point, v, d);

    // Speed along the outward normal, negative while the ship moves inward. Ships already leaving,
    // or barely sinking, are not bounced.
    const float e = glm::dot(v, n);
    if (e < -0.05f) {
        const Vec3 tangential = v - n * e;
        // In thin air the angle decides: at tangential speed 10 an inward speed of 5 is caught
        // (5.8 >= 5) and one of 6 goes through. In dense air only depth counts, from a third of
        // the way in.
        const bool caught = dense ? d > 0.33f : glm::length(tangential) * GrazingRatio >= -e;
        if (caught && t - skim.lastBounce > 0.15f) {
            const float restitution = dense ? denseRestitution : grazeRestitution;
            const float minSpeed = dense ? denseMinSpeed : grazeMinSpeed;
            // Only the inward part is reversed; the tangential part is kept whole. In dense air
            // with the default settings, 10 inward becomes 7.5 outward, while 4 inward would give
            // 3 and is raised to 6.
            const float out = std::max(minSpeed, restitution * -e);
            body->SetLinearVelocity(tangential + n * out);
            skim.lastBounce = t;
            ++bounces;
            OnBounced.Raise(&ship);
            PlanetFlares::TryRaise(point, -n * out, dense ? 1.4f : 0.9f, true, heatColour);
        }
    }

    if (d < 0.5f) {
        // Time in the shallow half drains the linger timer at the rate it filled instead of
        // clearing it, so bobbing across the middle still adds up if more time is spent deep.
        skim.deepTime = std::max(0.0f, skim.deepTime - dt);
        return;
    }
    skim.deepTime += dt;
    // With the defaults the first block goes after 0.5 s deep, the second 0.8 s later, and then
    // none until the ship has left the air.
    if (skim.strips >= maxStripsPerPass || skim.deepTime < lingerBeforeStrip || t < skim.nextStripAt) return;
    const auto* shield = ship.GetComponent<EnergyShield>();
    // An active shield stops the loss but not the timer, so a ship that drops its shield after
    // lingering can lose a block on that very step.
    if (shield && shield->IsActive()) return;
    ++skim.strips;
    skim.nextStripAt = t + stripInterval;
    ++strips;
    PlanetFlares::TryRaise(point, -n, 1.2f, false, heatColour);
    // On a replica the ship body ignores this; the host's record of the block follows.
    ship.DestroyVoxel(cell, point);
}

}  // namespace Tessaron::Dynamics
