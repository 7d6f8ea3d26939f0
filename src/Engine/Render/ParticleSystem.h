#pragma once
// CPU particles drawn as billboards, one batch per system.
//
// A system holds at most `MaxParticles()` particles in one preallocated list (set with
// SetMaxParticles, which is the only call that allocates). While it plays it emits
// `emissionRate` particles a second from its shape, carrying fractions over to the next
// frame; `Emit(count)` adds particles from the shape at once and `Emit(params, count)` with
// any of position, velocity, colour, size and lifetime given explicitly. Particles past the
// capacity are not made. Every frame (`Update`, scaled game time) each particle ages, moves by
// its velocity and the noise drift, and dies when its life runs out; survivors keep their
// order. Live particles can be read out and written back (`GetParticles`, `SetParticles`) with
// their random seeds, which stay with a particle for its whole life.
//
// Space: in `Local` space positions and velocities are in the system object's own frame and
// move with it; in `World` space they are world values. Either way the batch is built in world
// space, for a frame that is drawn (the render asks for it after every other behaviour's late
// update; `BatchMesh` builds a batch that is due when read), as camera-facing quads (the game's cameras
// all look along +z, so a quad faces them in the x-y plane), each quad coloured
// startColor x colour-over-life and sized startSize x size-over-life, and drawn with the
// system's material through `Graphics::DrawMesh` on the object's layer. Quad corners carry uv
// (0, 0) to (1, 1), so a shader can shape a soft dot.
//
// Randomness (start values, shape points, seeds) comes from the system's own generator
// (`seed`), never the engine's global one.
//
// A writer (the planet dust) may keep some particles' values for itself and write them only
// when the particles are read: every read (and the batch) asks it first.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/EffectRandom.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/Render/Graphics.h"

namespace Tessaron::Engine {

class Material;
class Mesh;
struct Particle;

// Something that holds values of live particles back and writes them when they are read.
class ParticleWriter {
public:
    // Writes what is due into the live particles, as they are now.
    virtual void WriteDue(std::span<Particle> particles) = 0;

protected:
    ~ParticleWriter() = default;
};

// A colour of 8 bits per channel, as particles store theirs.
struct Color32 {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr bool operator==(const Color32&) const = default;
    // Each channel clamped into 0..1, times 255, rounded (halves to even).
    static Color32 From(Color c);
    Color ToColor() const {
        return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f,
                static_cast<float>(a) / 255.0f};
    }
};

enum class ParticleSpace : uint8_t { Local, World };
enum class ParticleShape : uint8_t {
    None,    // every particle starts at the origin, heading along +z
    Cone,    // from a disc of `radius` round the origin, heading within `angle` of +z
    Sphere,  // from a sphere of `radius` (its surface only when `shell`), heading outward
};

struct Particle {
    Vec3 position{0.0f};  // in the simulation space
    Vec3 velocity{0.0f};
    Color32 startColor;
    float startSize = 1.0f;
    float startLifetime = 1.0f;
    float remainingLifetime = 1.0f;
    uint32_t randomSeed = 0;
    float Age() const { return startLifetime - remainingLifetime; }
};

// A range to draw from (equal ends give that value).
struct ParticleRange {
    float min = 1.0f, max = 1.0f;
};

// A piecewise-linear curve over a particle's life (0 at birth, 1 at death): up to four keys
// in time order; before the first and after the last it holds their values. No keys: 1.
struct LifeCurve {
    struct Key {
        float time = 0.0f, value = 1.0f;
        bool operator==(const Key&) const = default;
    };
    std::array<Key, 4> keys{};
    int count = 0;
    static LifeCurve Linear(float atBirth, float atDeath);
    float Evaluate(float t) const;
    bool operator==(const LifeCurve&) const = default;
};

// A colour over a particle's life: up to four colour keys (rgb) and four alpha keys, each
// list in time order and blended linearly; no keys reads white and opaque.
struct LifeGradient {
    struct ColorKey {
        float time = 0.0f;
        Vec3 rgb{1.0f};
        bool operator==(const ColorKey&) const = default;
    };
    struct AlphaKey {
        float time = 0.0f, alpha = 1.0f;
        bool operator==(const AlphaKey&) const = default;
    };
    std::array<ColorKey, 4> colors{};
    std::array<AlphaKey, 4> alphas{};
    int colorCount = 0, alphaCount = 0;
    LifeGradient& AddColor(float time, Vec3 rgb);
    LifeGradient& AddAlpha(float time, float alpha);
    Color Evaluate(float t) const;
    bool operator==(const LifeGradient&) const = default;
};

// What `Emit(params, count)` sets explicitly; anything not set comes from the system's start
// values and shape as for ordinary emission.
struct ParticleEmitParams {
    bool hasPosition = false, hasVelocity = false, hasColor = false, hasSize = false, hasLifetime = false;
    Vec3 position{0.0f};
    Vec3 velocity{0.0f};
    Color32 startColor;
    float startSize = 1.0f;
    float startLifetime = 1.0f;
    void Clear() { *this = ParticleEmitParams{}; }
    void SetPosition(Vec3 p) { position = p, hasPosition = true; }
    void SetVelocity(Vec3 v) { velocity = v, hasVelocity = true; }
    void SetColor(Color32 c) { startColor = c, hasColor = true; }
    void SetSize(float s) { startSize = s, hasSize = true; }
    void SetLifetime(float l) { startLifetime = l, hasLifetime = true; }
};

class ParticleSystem final : public Behaviour, private DeferredDraw {
public:
    // Settings; change them at any time.
    ParticleSpace simulationSpace = ParticleSpace::Local;
    ParticleRange startLifetime{5.0f, 5.0f};  // seconds
    ParticleRange startSpeed{5.0f, 5.0f};
    ParticleRange startSize{1.0f, 1.0f};
    Color startColorA = Color::White(), startColorB = Color::White();  // a blend of the two at random
    float emissionRate = 10.0f;  // particles a second while playing; 0: none
    struct Shape {
        ParticleShape type = ParticleShape::None;
        float angle = 25.0f;  // cone half angle, degrees
        float radius = 1.0f;
        bool shell = false;  // sphere: emit from the surface only
    } shape;
    struct Noise {
        bool enabled = false;
        float strength = 1.0f;   // drift speed at full noise, units a second
        float frequency = 0.5f;  // of the noise field over space (and time)
    } noise;
    bool sizeOverLifetimeEnabled = false;
    LifeCurve sizeOverLifetime;
    bool colorOverLifetimeEnabled = false;
    LifeGradient colorOverLifetime;
    bool castShadows = false, receiveShadows = false;  // stored; no shadows are drawn

    ParticleSystem();
    ~ParticleSystem() override;

    // Allocates the particle list and the batch for that many (the only call that allocates);
    // particles beyond a smaller capacity are dropped.
    void SetMaxParticles(int count);
    int MaxParticles() const { return capacity_; }
    // Reseeds the system's own generator (start values, shapes, particle seeds).
    void SetSeed(int32_t seed) { random_.Reseed(seed); }

    Material* GetMaterial() const { return material_.Get(); }
    void SetMaterial(Material* m) { material_ = m; }

    void Play() { playing_ = true; }
    // Stops emitting; live particles play out.
    void Stop() { playing_ = false; }
    // Kills every particle (and the carried fraction of emission).
    void Clear();
    bool IsPlaying() const { return playing_; }
    // Held still: no emission, ageing or motion until resumed; the particles stay as they are.
    void SetPaused(bool paused) { paused_ = paused; }
    bool IsPaused() const { return paused_; }

    int ParticleCount() const { return static_cast<int>(particles_.size()); }
    // Emission from the shape with the start values; returns how many were made.
    int Emit(int count);
    int Emit(const ParticleEmitParams& params, int count = 1);

    // Copies up to out.size() live particles, in order; returns how many.
    int GetParticles(std::span<Particle> out) const;
    // The live particles become these (at most the capacity), seeds and all.
    void SetParticles(std::span<const Particle> in);
    std::span<const Particle> Particles() const {
        Settle();
        return particles_;
    }
    // The live particles to change in place (the same as reading them out and writing them
    // back, without the two copies); valid until the next emission, simulation or write.
    std::span<Particle> EditParticles() {
        Settle();
        ++rewrites_;
        return particles_;
    }
    // Times the live particles were written from outside (SetParticles, EditParticles).
    uint64_t Rewrites() const { return rewrites_; }

    // The writer that holds values back (null: none); it alone edits through WriterParticles,
    // which reads the particles as they are, without asking it, and counts as no rewrite.
    void SetWriter(ParticleWriter* writer) {
        writer_ = writer;
        due_ = false;
    }
    void MarkDue() { due_ = writer_ != nullptr; }
    std::span<Particle> WriterParticles() { return particles_; }

    // What each frame does: emission by rate (while playing), then ageing and moving.
    void Simulate(float dt);
    // Builds the billboard batch now and returns its mesh.
    Mesh* BuildBatch();
    // The batch, built first when a late update left it due.
    Mesh* BatchMesh() {
        if (batchDue_) BuildBatch();
        return mesh_.Get();
    }
    // Emitted so far (by rate and by Emit).
    long long EmittedCount() const { return emitted_; }

protected:
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;
    // After every other late update, so that code that rewrites live particles there is drawn.
    int ExecutionOrder() const override { return 1 << 30; }

private:
    void IssueDraws() override;
    // Has the writer write what it holds back (a read changes nothing that was due).
    void Settle() const {
        if (due_) const_cast<ParticleSystem*>(this)->WriteDue();
    }
    void WriteDue();
    bool MakeParticle(const ParticleEmitParams* params);
    void ShapePoint(Vec3& position, Vec3& direction);

    std::vector<Particle> particles_;
    ParticleWriter* writer_ = nullptr;
    bool due_ = false;
    bool paused_ = false;
    bool batchDue_ = false;
    uint64_t rewrites_ = 0;
    int capacity_ = 0;
    bool playing_ = false;
    float emitDebt_ = 0.0f;
    long long emitted_ = 0;
    float noiseTime_ = 0.0f;
    EffectRandom random_;
    Handle<Material> material_;
    Handle<Mesh> mesh_;
    std::vector<Vec3> vertices_;
    std::vector<Vec2> uvs_;
    size_t trianglesWritten_ = 0;
    static constexpr int LifeSteps = 256;
    std::array<float, LifeSteps + 1> sizeTable_{};
    std::array<Color, LifeSteps + 1> colorTable_{};
    // The curves the tables were sampled from; a table is sampled again only when its curve
    // changed.
    LifeCurve sizeTableCurve_;
    LifeGradient colorTableCurve_;
    bool sizeTableSampled_ = false, colorTableSampled_ = false;
};

}  // namespace Tessaron::Engine
