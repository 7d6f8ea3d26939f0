#pragma once
// The live state behind one seat's pilot portrait. At each round start it binds to its seat's
// ship and follows it: how much hull is left, the pilot's mood, a shake and a burst of sparks
// on every hit, spark showers and arcs while the hull is critical, cracks in the glass, and
// the lost signal when the ship is destroyed. It draws nothing; PilotPortraitView reads it.
//
// Everything random here (shake, bursts, sparks, arcs) draws from the portrait's own
// generator: a portrait is one machine's view, and the global generator must stay in step
// with the other machine's online.
#include <array>

#include "Engine/Core/Component.h"
#include "Engine/Core/EffectRandom.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Interface/Portraits/PilotPortraitLogic.h"
#include "Interface/Portraits/PilotPortraitSet.h"

namespace Tessaron::VoxelSystem {
class ShipVoxelBody;
}

namespace Tessaron::Core {

class MatchManager;

class PilotPortraitController : public Engine::Behaviour {
public:
    static constexpr int MaxParticles = 72, ArcCount = 3, ArcPoints = 6;

    // Scene values.
    Engine::Handle<MatchManager> match;  // MatchManager::Instance() at start when unset
    int player = 0;
    Engine::Handle<PilotPortraitSet> portraits;  // may be absent
    float flinchDuration = 0.3f;   // when the art has no flinch animation
    float fullShakeDamage = 30.0f;
    float shakeDecayTime = 0.35f;

    Engine::Event<PilotMood> OnMoodChanged;
    Engine::Event<float> OnImpact;  // strength 0..1
    Engine::Event<> OnSignalLost;

    void Configure(MatchManager* owner, int playerIndex, PilotPortraitSet* set);
    void SetPortraits(PilotPortraitSet* set) { portraits = set; }
    // Follows another ship, or none.
    void Bind(VoxelSystem::ShipVoxelBody* target);

    PilotPortraitSet* Portraits() const { return portraits.Get(); }
    VoxelSystem::ShipVoxelBody* Ship() const { return ship_.Get(); }
    PilotMood Mood() const { return mood_; }
    bool SignalLost() const { return signalLost_; }
    int CrackStage() const { return crackStage_; }
    float HullFraction() const { return hullFraction_; }
    int VoxelsLost() const { return voxelsLost_; }
    float Shake() const { return shake_; }
    Engine::Vec2 ShakeOffset() const { return shakeOffset_; }
    float LastImpactStrength() const { return lastImpactStrength_; }
    int ImpactCount() const { return impactCount_; }
    bool ArcsVisible() const { return arcsVisible_; }
    bool Flinching() const { return flinching_; }
    bool Victorious() const { return victorious_; }
    const std::array<PortraitParticle, MaxParticles>& Particles() const { return particles_; }
    const std::array<Engine::Vec2, ArcCount * ArcPoints>& ArcPointBuffer() const { return arcPoints_; }

    PortraitFx Fx() const;
    float SignalLostAge() const;
    float FlinchDuration() const;
    float FlinchGlow() const;
    float DamageGlow() const;
    bool IsCritical() const;
    int FrameIndex() const;
    int LiveParticleCount() const;

    // The portrait's own generator (seeded by seat when it starts).
    Engine::EffectRandom& Rng() { return rng_; }

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void HandleRoundStarted();
    void HandleRoundEnded(int winner);
    void HandleDamaged(float damage);
    void HandleShipDestroyed();
    void Leave();
    void RefreshHull();
    void RefreshMood();
    void Burst(float strength);
    void Sparks();
    void RollArcs();
    void Emit(const PortraitParticle& p);

    Engine::Handle<VoxelSystem::ShipVoxelBody> ship_;
    Engine::EventToken damagedToken_ = 0, rebuiltToken_ = 0, destroyedToken_ = 0;
    Engine::Handle<MatchManager> subscribed_;
    Engine::EventToken roundStartedToken_ = 0, roundEndedToken_ = 0;
    Engine::EffectRandom rng_;

    std::array<PortraitParticle, MaxParticles> particles_{};
    std::array<Engine::Vec2, ArcCount * ArcPoints> arcPoints_{};
    bool flinching_ = false, victorious_ = false;
    float flinchUntil_ = 0, flinchStart_ = 0, signalLostAt_ = 0;
    float nextSparkTime_ = 0, nextArcTime_ = 0, arcsOnUntil_ = 0;
    int nextParticle_ = 0;
    PilotMood mood_ = PilotMood::Healthy;
    bool signalLost_ = false;
    int crackStage_ = 0;
    float hullFraction_ = 1.0f;
    int voxelsLost_ = 0;
    float shake_ = 0;
    Engine::Vec2 shakeOffset_{0, 0};
    float lastImpactStrength_ = 0;
    int impactCount_ = 0;
    bool arcsVisible_ = false;
};

}  // namespace Tessaron::Core
