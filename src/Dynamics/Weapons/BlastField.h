#pragma once
// The one blast resolver of the scene, and the pool of flash quads every combat flash of the
// game is drawn with.
//
// Detonate shows a blast's flashes at once and queues it; each fixed step resolves up to
// MaxBlastsPerStep queued blasts in detonation order. A resolution pushes every free body
// within the radius away from the centre (once per body, at its point nearest the centre),
// then damages the ships in reach (through a raised shield first when the blast is soaked by
// shields) and shatters the severed chunks in reach. Blocks lost to that damage detonate
// again through their reactors; those blasts join the same step while the step has room, so
// a chain of losses spreads over several steps instead of all landing at once.
//
// Flashes run on game time, so they freeze while the game is paused. Each ShowFlash draws
// one value from the global generator (its seed), which both machines of an online duel
// draw alike; a push with no usable direction draws a random one.
//
// Settings are fields; the scene sets them on an inactive object before it wakes
// (prewarmFlashes, flashMaterial), the others are read where they are used.
#include <array>
#include <memory>
#include <vector>

#include "Dynamics/Weapons/BlastSpec.h"
#include "Engine/Core/Component.h"
#include "Engine/Core/EffectRandom.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/Render/MaterialProperties.h"

namespace Tessaron::Engine {
class Collider;
class GameObject;
class Material;
class Mesh;
class MeshRenderer;
class RigidBody;
class Transform;
}  // namespace Tessaron::Engine

namespace Tessaron::Dynamics {

class BlastField : public Engine::Behaviour {
public:
    static constexpr const char* FlashShaderName = "Tessaron/Flash";
    static constexpr const char* FlashMaterialName = "BlastFlash_Runtime";
    static constexpr const char* FlashObjectName = "BlastFlash";
    static constexpr int MaxBlastsPerStep = 16;
    static constexpr int OverlapCapacity = 192;  // colliders one blast can see
    // A cube thrown out within this reach of a blast centre and this young keeps its course.
    static constexpr float FreshCubeReach = 0.6f;
    static constexpr float FreshCubeSeconds = 0.1f;

    // A queued blast.
    struct Pending {
        Engine::Vec3 position{0.0f};  // z is always 0
        BlastSpec spec;
        Engine::Handle<Engine::RigidBody> exclude;  // neither pushed nor damaged
        bool shieldSoaks = false;  // a raised energy shield takes the damage first
    };

    // One pooled flash quad.
    struct Flash {
        Engine::GameObject* gameObject = nullptr;  // a child of the field, owned with it
        Engine::Transform* transform = nullptr;
        Engine::MeshRenderer* renderer = nullptr;
        Engine::Color color{0.0f, 0.0f, 0.0f, 0.0f};
        float intensity = 0.0f;
        float size = 0.0f;
        float startTime = 0.0f;  // game time
        float duration = 0.0f;
        float ring = 0.0f;
        float rays = 0.0f;
        float swirl = 0.0f;
        float seed = 0.0f;              // random phase, 0 to 2 pi
        Engine::Vec3 velocity{0.0f};    // z always 0
    };

    // Settings.
    Engine::Handle<Engine::Material> flashMaterial;  // none: the run-time flash material
    float lightBodyMass = 0.5f;  // lighter bodies get a proportionally smaller push; <= 0: off
    float flashDepth = -0.6f;    // z of every flash quad
    int prewarmFlashes = 6;

    // Raised at the end of every Detonate, with the position's z set to 0.
    Engine::Event<Engine::Vec3, BlastSpec> OnDetonated;

    BlastField();
    ~BlastField() override;

    static BlastField* Instance();
    // The instance, or a new object "BlastField" carrying a new field.
    static BlastField* GetOrCreate();
    // Part of the start-up reset of static state.
    static void ResetStatics();

    // Queues the blast and shows its flashes at once.
    void Detonate(Engine::Vec3 position, const BlastSpec& spec);
    void Detonate(Engine::Vec3 position, const BlastSpec& spec, Engine::RigidBody* exclude, bool shieldSoaks);
    // One flash quad; nothing for a size or duration of 0 or less.
    void ShowFlash(Engine::Vec3 position, Engine::Color color, float intensity, float size, float duration, float ring,
                   float rays, Engine::Vec3 velocity, float swirl);
    // Drops every queued blast and releases every flash (round start, back to setup).
    void Clear();

    // What each fixed step does: resolves up to MaxBlastsPerStep queued blasts in order,
    // blasts queued meanwhile included while there is room. Returns how many it resolved.
    int ResolvePending();

    int DetonationCount() const { return detonationCount_; }
    int PendingCount() const { return static_cast<int>(pending_.size()); }
    int ActiveFlashCount() const { return static_cast<int>(activeFlashes_.size()); }
    int FreeFlashCount() const { return static_cast<int>(freeFlashes_.size()); }
    int FlashesShown() const { return flashesShown_; }
    const std::vector<Flash*>& ActiveFlashes() const { return activeFlashes_; }
    const std::vector<Pending>& PendingBlasts() const { return pending_; }
    // The material the flashes use, made if needed.
    Engine::Material* FlashMaterial();

    // Shader property ids.
    static int BaseColorId();
    static int IntensityId();
    static int ProgressId();
    static int RingId();
    static int RaysId();
    static int SwirlId();
    static int SeedId();

protected:
    void Awake() override;
    void FixedUpdate() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Resolve(const Pending& blast);
    Flash* TakeFlash();
    Flash* MakeFlash();
    void ReleaseFlashAt(size_t index);
    void ApplyFlash(Flash& flash, float progress);

    std::vector<Pending> pending_;
    // Working lists of one resolution: each body met, its point nearest the centre, and
    // that point's squared distance.
    std::vector<Engine::RigidBody*> bodies_;
    std::vector<Engine::Vec3> nearestPoints_;
    std::vector<float> nearestSqr_;
    std::vector<std::unique_ptr<Flash>> flashes_;  // every flash made, for the field's life
    std::vector<Flash*> activeFlashes_;
    std::vector<Flash*> freeFlashes_;  // a stack
    Engine::MaterialPropertyBlock block_;
    Engine::Handle<Engine::Material> runtimeMaterial_;
    Engine::Handle<Engine::Mesh> quad_;
    int detonationCount_ = 0;
    int flashesShown_ = 0;
    Engine::EffectRandom flashRandom_{0xF1A5};
};

}  // namespace Tessaron::Dynamics
