#pragma once
// About a thousand faint dust grains orbiting the planet, most in the bands of the ring's lines
// and the rest between an inner radius and just past the ring. Each grain's orbit slot comes
// from its particle seed through a hash; ship wakes push grains off their slots and a damped
// spring pulls them back, so a passing ship leaves a swirl that heals over a second or two.
// Purely visual. The orbit of each grain is worked out once, when it is born or the belt
// changes, and from then on its slot is advanced by a small rotation each frame, all grains at
// once in lanes of eight.
//
// Added by the ring beside itself; the planet body restyles it at every apply. After every
// frame the grains a wake reaches, and those still settling, are moved and written back to the
// particle system; a grain at rest on its slot is not touched: its place is written only when
// the particles are read (the batch of a drawn frame, or anyone reading them), so a frame
// nobody looks at costs little more than the turn of the slots.
#include <array>
#include <memory>
#include <span>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/ParticleSystem.h"

namespace Tessaron::Engine {
class Material;
}

namespace Tessaron::Dynamics {

class PlanetRing;

class PlanetDust : public Engine::Behaviour, private Engine::ParticleWriter {
public:
    struct Wake {
        Engine::Vec2 position{0.0f};  // the ship's centre of mass
        Engine::Vec2 velocity{0.0f};
        Engine::Vec2 astern{0.0f};  // unit, opposite to the nose
        float thrust = 0.0f;
    };
    static constexpr int WakeSlots = 4;

    // Settings (scene values; the defaults are the game's).
    int count = 1100;
    Engine::Vec2 lifetime{16.0f, 28.0f};
    Engine::Vec2 size{0.045f, 0.11f};
    float intensity = 1.8f;
    float orbitSpeed = 0.14f;
    float bandSpread = 0.32f;
    float secondaryShare = 0.25f;
    float wakeRadius = 3.2f;
    float pushAcceleration = 26.0f;
    float dragAlong = 2.6f;
    float swirl = 0.7f;
    float exhaustAcceleration = 34.0f;
    float returnSpring = 2.2f;
    float returnDamping = 3.6f;
    std::vector<Engine::Color> tints{{0.55f, 0.95f, 1.0f, 1.0f}, {0.55f, 1.0f, 0.7f, 1.0f}, {0.8f, 0.65f, 1.0f, 1.0f}};

    PlanetDust();
    ~PlanetDust() override;

    // PCG's RXS-M-XS output permutation over seed x 747796405 + salt x 2891336453, low 24 bits
    // over 2^24: a value in [0, 1).
    static float Hash(uint32_t seed, uint32_t salt);
    // With no display open nothing can show the belt: it stands still, its particles held as
    // they are and at no cost, and goes on from where it stood once frames are drawn again.
    // Off by default (a belt made on its own keeps moving); the game's scene turns it on.
    static void SetPausedWhileNothingDraws(bool on);
    static bool PausedWhileNothingDraws();

    void Restyle(float speedScale, const std::vector<Engine::Color>& newTints, float inner);
    // The orbit slot of a grain at a time, relative to the planet's centre; depthSign +1 on the
    // far half (z 3.2), -1 on the near half (z -3.2). Without ring lines every grain fills the
    // gap between the inner radius and the ring's reach.
    Engine::Vec3 OrbitPoint(uint32_t seed, float time, float& depthSign) const;
    // The wake's push on a grain at `point` over dt (zero at wakeRadius or more).
    Engine::Vec2 WakeAcceleration(const Wake& wake, Engine::Vec2 point, float dt) const;
    // The tint of a grain (never out of range: a short list repeats its last entry, an empty
    // one reads white).
    Engine::Color TintFor(uint32_t seed) const;

    int LiveCount() const { return liveCount; }
    Engine::ParticleSystem* System() const { return system.Get(); }
    int Disturbed() const { return disturbed; }
    float InnerRadius() const { return innerRadius; }
    float OrbitSpeed() const { return orbitSpeed; }
    bool Warmed() const { return warmed; }
    int WakeCount() const { return wakeCount; }
    const Wake& WakeAt(int i) const { return wakes[static_cast<size_t>(i)]; }
    // The frame's time step as the update takes it: game time since the last, within 0..0.1.
    static float StepDelta(float now, float last) { return Engine::Mathf::Clamp(now - last, 0.0f, 0.1f); }
    // Runs the after-frame update now (LateUpdate does).
    void Step();

protected:
    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    // A grain's orbit worked out from its seed, with the slot it held at the last update and
    // the turn a frame of `stepDelta` makes.
    struct Orbit {
        float axisX = 0.0f, axisY = 0.0f;  // the slot is axis x cos + minor x sin
        float minorX = 0.0f, minorY = 0.0f;
        float rate = 0.0f;
        float cosAngle = 1.0f, sinAngle = 0.0f;  // of the angle at the last update
        float slotX = 0.0f, slotY = 0.0f;        // the slot then, from the planet's centre
        float cosStep = 1.0f, sinStep = 0.0f;
    };
    // What a grain keeps besides its orbit, which lives in the lanes at the same index.
    struct Mote {
        uint32_t seed = 0;
        Engine::Color32 restColour;  // the colour and size of a grain at rest
        float restSize = 0.0f;
        Engine::Color tint;       // its seed's tint and brightness
        float brightness = 0.0f;
        bool gone = false;     // its particle died; the place is reused at the next compaction
    };
    struct Lanes;
    // What the orbits were worked out from; any change works them out again.
    struct BeltShape {
        std::vector<float> lineRadii;
        std::vector<Engine::Color> tints;
        float reach = 0.0f, tilt = 0.0f, flatten = 0.0f, secondaryTilt = 0.0f, secondaryFlatten = 0.0f;
        float inner = 0.0f, speed = 0.0f, spread = 0.0f, share = 0.0f, sizeMin = 0.0f, sizeMax = 0.0f;
    };

    void BuildDust();
    void GatherWakes();
    bool BeltChanged();
    Orbit MakeOrbit(uint32_t seed, float time) const;
    size_t AddMote(uint32_t seed, float dt, float residual);
    void TurnSlots(float dt, float residual, bool restep);
    void DropGone();
    void WriteDue(std::span<Engine::Particle> particles) override;
    // The look of a grain of this tint and brightness (its seed's) moving at `speed`.
    void Colour(Engine::Particle& p, const Engine::Color& tint, float brightness, float speed) const;

    Engine::Handle<PlanetRing> ring;
    Engine::Handle<Engine::ParticleSystem> system;
    Engine::Handle<Engine::GameObject> root;
    Engine::Handle<Engine::Material> dustMaterial;
    // One per grain, in the particles' order, with the places of dead grains among them until
    // they are compacted away.
    std::vector<Mote> motes;
    std::unique_ptr<Lanes> lanes;
    size_t goneCount = 0;
    uint64_t seenRewrites = 0;  // the particle system's count of outside writes at the last update
    Engine::Vec3 stepPlanet{0.0f};  // the planet's centre at the last update
    float stepDelta = 0.0f;   // the frame time every mote's step turn is for
    BeltShape shape;
    std::array<Wake, WakeSlots> wakes{};
    int wakeCount = 0;
    float lastTime = 0.0f;
    bool warmed = false;
    int liveCount = 0;
    float baseOrbitSpeed = -1.0f;
    float innerRadius = 4.2f;
    int disturbed = 0;
};

}  // namespace Tessaron::Dynamics
