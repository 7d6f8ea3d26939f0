#pragma once
// The round's planet on the gravity well's object. Apply turns it into a planet kind: its
// size, the well's pull and surface radius, the surface and halo looks, the atmosphere, and
// how far its visuals reach (the camera framing and the start layout read that). During play
// it shows a ripple where a bolt bounced off a reflective world. It reshapes the ring and
// restyles the dust when the planet carries them, and lights a neutron star's polar jets or a
// volcanic world's embers.
//
// The planet mesh and its collider have a diameter of 1 in the object's own units, so the
// scale 2r that Apply sets gives them the planet's radius.
#include <vector>

#include "Dynamics/Planet/PlanetCatalog.h"
#include "Dynamics/Planet/PlanetRing.h"
#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/ParticleSystem.h"
#include "Engine/Render/MaterialProperties.h"

namespace Tessaron::Engine {
class GameObject;
class Material;
class MeshRenderer;
class ParticleSystem;
}  // namespace Tessaron::Engine

namespace Tessaron::Dynamics {

class GravityWell;

class PlanetBody : public Engine::Behaviour {
public:
    // The least halo scale, for planets whose air is thin next to their size.
    static constexpr float HaloScale = 1.14f;
    // How long a ripple plays.
    static constexpr float RippleDuration = 1.3f;

    // What a planet kind looks like; field order as the surface shader's inputs are listed.
    struct Look {
        float style = 0.0f;
        Engine::Color low, high, bandA, bandB, haze, rim, emission, halo, ripple;
        float hazeAmount = 0.0f, rimPower = 0.0f, rimIntensity = 0.0f, spin = 0.0f, bandFreq = 0.0f;
        float facets = 0.0f, emissionStrength = 0.0f, iridescence = 0.0f, ambient = 0.0f;
        float haloIntensity = 0.0f;
        std::vector<Engine::Color> ringColours;
        float ringInner = 0.0f, ringOuter = 0.0f;  // multiples of the planet radius
        float flatten = 0.0f, moteSpeed = 0.0f, dustSpeed = 0.0f;
        std::vector<Engine::Color> dustTints;
        // The five ring lines of this look for a planet of radius R (the last one secondary).
        std::vector<PlanetRing::RingLine> Rings(float R) const;
    };
    // A gas giant is teal when size + density is odd, amber when even; unknown kinds look
    // terrestrial.
    static Look LookFor(const PlanetType& type);

    // The planet body that woke last; null once it is destroyed.
    static PlanetBody* Instance();
    // How far from the centre the planet's visuals reach (9 before any planet is applied).
    static float VisualReach();
    static void ResetStatics();
    // Null for a null well; else the body on the well's object, added when missing.
    static PlanetBody* AttachTo(GravityWell* well);

    void Apply(const PlanetType& type);

    const PlanetType& Type() const { return type_; }
    float Radius() const { return type_.Radius(); }
    bool Reflects() const { return type_.Reflects(); }
    // Bolts that bounced off the surface.
    int Bounces() const { return bounces; }
    Engine::Vec3 Position() const;
    // A ripple where a bolt bounced off; counted whether or not it can be drawn.
    void Ripple(Engine::Vec3 worldPoint);
    // In the planet's own orientation; zero for a point at the centre.
    Engine::Vec3 LastRippleDirection() const { return rippleDirection; }
    bool RippleLive() const { return rippleLive; }

    Engine::MeshRenderer* SurfaceRenderer() const;
    Engine::MeshRenderer* HaloRenderer() const;
    Engine::Material* SurfaceMaterial() const;
    Engine::Material* HaloMaterial() const;
    // The neutron star's jets (their pivot object and the two systems) and the volcanic world's
    // embers; null until the first planet of that kind.
    Engine::GameObject* JetPivot() const;
    Engine::ParticleSystem* Jet(int i) const;
    Engine::ParticleSystem* Embers() const;
    // The material of jets and embers, "PlanetFx_Runtime" (made on first need).
    Engine::Material* SparkMaterial();
    float JetSpin() const { return jetSpin; }

protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    void PushBlock();
    void MakeJets();
    void MakeEmbers();

    PlanetType type_ = PlanetCatalog::Standard();
    int bounces = 0;
    Engine::Handle<Engine::MeshRenderer> surface_, halo_;
    Engine::Handle<Engine::Material> surfaceMaterial_, haloMaterial_;
    Engine::MaterialPropertyBlock block_;
    float rippleStart = -10.0f;
    bool rippleLive = false;
    Engine::Vec3 rippleDirection{0.0f};
    Engine::MaterialPropertyBlock scratch_;
    Engine::Handle<Engine::GameObject> jetPivot_, embersObject_;
    Engine::Handle<Engine::ParticleSystem> jets_[2], embers_;
    Engine::Handle<Engine::Material> sparkMaterial_;
    float jetSpin = 0.0f;
};

}  // namespace Tessaron::Dynamics
