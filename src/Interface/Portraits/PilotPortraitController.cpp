/*
 * Turns the events of a match and of one ship into portrait state that a view can read. Round
 * events choose the ship and the victory; the ship's own events then drive shake, flinch, hull
 * loss and the lost signal. Mood changes go through RefreshMood, and Update runs the timers,
 * sparks and arcs on game time. Bind starts everything afresh for a new ship, dropping the old
 * subscriptions before their tokens are overwritten.
 */
#include "Interface/Portraits/PilotPortraitController.h"

#include <cmath>

#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Engine/Core/Time.h"
#include "Match/MatchManager.h"

namespace Tessaron::Core {

using Engine::Mathf::Clamp01;
using Engine::Time;
using Engine::Vec2;
using Logic = PilotPortraitLogic;

namespace {
constexpr int32_t SeedBase = 0x50727472;  // each seat's portrait its own sequence
}

// Only stores the values. Start takes the seed and the round subscriptions from them, so call this
// first; a match set later does not move those subscriptions.
void PilotPortraitController::Configure(MatchManager* owner, int playerIndex, PilotPortraitSet* set) {
    match = owner;
    player = playerIndex;
    portraits = set;
}

void PilotPortraitController::Start() {
    rng_.Reseed(SeedBase + player);
    if (!match) match = MatchManager::Instance();
    MatchManager* m = match.Get();
    if (!m) return;
    // Kept apart from match, which is public and can be reassigned: OnDestroy must unsubscribe
    // from the match that issued the tokens.
    subscribed_ = m;
    roundStartedToken_ = m->OnRoundStarted.Subscribe([this] { HandleRoundStarted(); });
    roundEndedToken_ = m->OnRoundEnded.Subscribe([this](int winner) { HandleRoundEnded(winner); });
    // If the seat already has a ship, bind now instead of waiting for the next round start.
    if (player >= 0 && player < static_cast<int>(m->Ships().size()) && m->Ships()[static_cast<size_t>(player)])
        HandleRoundStarted();
}

// The subscribed lambdas capture this, so they have to go before the object does.
void PilotPortraitController::OnDestroy() {
    Leave();
    if (MatchManager* m = subscribed_.Get()) {
        m->OnRoundStarted.Unsubscribe(&roundStartedToken_);
        m->OnRoundEnded.Unsubscribe(&roundEndedToken_);
    }
    subscribed_ = nullptr;
}

// A seat out of range or without a ship binds to none, which still resets the portrait.
void PilotPortraitController::HandleRoundStarted() {
    MatchManager* m = match.Get();
    VoxelSystem::ShipVoxelBody* target = nullptr;
    if (m && player >= 0 && player < static_cast<int>(m->Ships().size()))
        target = m->Ships()[static_cast<size_t>(player)].Get();
    Bind(target);
}

void PilotPortraitController::HandleRoundEnded(int winner) {
    victorious_ = winner == player;
    // A win cuts a running flinch short, and HandleDamaged starts no new one while victorious_ is
    // set.
    if (victorious_) flinching_ = false;
    RefreshMood();
}

void PilotPortraitController::Leave() {
    // A ship destroyed with its object took its events along: nothing to leave.
    if (VoxelSystem::ShipVoxelBody* old = ship_.Get()) {
        old->OnDamaged.Unsubscribe(&damagedToken_);
        old->OnGridRebuilt.Unsubscribe(&rebuiltToken_);
        old->OnShipDestroyed.Unsubscribe(&destroyedToken_);
    }
    damagedToken_ = rebuiltToken_ = destroyedToken_ = 0;
    ship_ = nullptr;
}

// impactCount_ and lastImpactStrength_ are not reset here, so they carry over from ship to ship.
void PilotPortraitController::Bind(VoxelSystem::ShipVoxelBody* target) {
    Leave();
    ship_ = target;
    if (target) {
        damagedToken_ = target->OnDamaged.Subscribe([this](float damage, Engine::Vec3) { HandleDamaged(damage); });
        rebuiltToken_ = target->OnGridRebuilt.Subscribe([this] { RefreshHull(); });
        destroyedToken_ = target->OnShipDestroyed.Subscribe([this] { HandleShipDestroyed(); });
    }
    signalLost_ = false;
    flinching_ = false;
    victorious_ = false;
    shake_ = 0;
    shakeOffset_ = {0, 0};
    arcsVisible_ = false;
    arcsOnUntil_ = 0;
    // A life of zero marks a particle slot as unused.
    for (auto& p : particles_) p.life = 0;
    // Comes last because it resolves the mood from the flags cleared above.
    RefreshHull();
}

// No ship or no grid counts as an intact hull. Otherwise 150 voxels left of 200 give a fraction of
// 0.75 and 50 lost. A grid that has grown past its start gives a fraction above 1, but the loss
// stays at 0.
void PilotPortraitController::RefreshHull() {
    const VoxelSystem::ShipVoxelBody* s = ship_.Get();
    const VoxelSystem::VoxelGrid* grid = s ? s->Grid() : nullptr;
    if (!grid) {
        hullFraction_ = 1.0f;
        voxelsLost_ = 0;
        crackStage_ = 0;
    } else {
        const int start = s->StartingVoxelCount(), now = grid->Count();
        hullFraction_ = start > 0 ? static_cast<float>(now) / static_cast<float>(start) : 0.0f;
        voxelsLost_ = start - now > 0 ? start - now : 0;
        crackStage_ = Logic::CrackStage(hullFraction_, voxelsLost_);
    }
    RefreshMood();
}

void PilotPortraitController::RefreshMood() {
    const PilotMood next = Logic::Resolve(hullFraction_, voxelsLost_, flinching_, victorious_);
    if (next == mood_) return;
    // Set before the event goes out, so a listener that asks for Mood() gets the new one.
    mood_ = next;
    OnMoodChanged.Raise(next);
}

void PilotPortraitController::HandleDamaged(float damage) {
    if (signalLost_) return;
    const float strength = Logic::ShakeForDamage(damage, fullShakeDamage);
    lastImpactStrength_ = strength;
    ++impactCount_;
    // Hits add up, but only to 1: 0.8 plus a hit of 0.5 is still 1.
    shake_ = std::min(1.0f, shake_ + strength);
    OnImpact.Raise(strength);
    // Further hits during a flinch still shake and raise OnImpact, but they neither restart the
    // animation nor throw another burst.
    if (victorious_ || flinching_) return;
    const float now = Time::GameTime();
    flinching_ = true;
    flinchStart_ = now;
    flinchUntil_ = now + FlinchDuration();
    RefreshMood();
    Burst(0.35f + 0.65f * strength);
}

void PilotPortraitController::HandleShipDestroyed() {
    // The loss holds until the next Bind; until then, damage and repeated destroyed events are
    // ignored.
    if (signalLost_) return;
    signalLost_ = true;
    signalLostAt_ = Time::GameTime();
    flinching_ = false;
    arcsVisible_ = false;
    arcsOnUntil_ = 0;
    for (auto& p : particles_) p.life = 0;
    RefreshMood();
    OnSignalLost.Raise();
}

// The slots form a ring: when all are in use, the next particle overwrites the one emitted longest
// ago. maxLife is filled in here, so emitters set only life.
void PilotPortraitController::Emit(const PortraitParticle& p) {
    PortraitParticle& slot = particles_[static_cast<size_t>(nextParticle_)];
    slot = p;
    slot.maxLife = p.life;
    nextParticle_ = (nextParticle_ + 1) % MaxParticles;
}

// Positions are fractions of the portrait, and the burst starts near its left or right side. A hit
// of strength 0.5 arrives as 0.675 and gives 22 + 15 = 37 particles; the most is 44 of the 72
// slots.
void PilotPortraitController::Burst(float strength) {
    const Vec2 origin{rng_.Value() < 0.5f ? 0.12f : 0.88f, rng_.Range(0.3f, 0.6f)};
    const int count = 22 + Engine::Mathf::RoundToIntHalfEven(22.0f * Clamp01(strength));
    for (int i = 0; i < count; ++i) {
        PortraitParticle p;
        p.position = origin;
        const Vec2 dir = Engine::SafeNormalize(rng_.InsideUnitCircle());
        p.velocity = dir * ((strength + 0.6f) * rng_.Range(0.6f, 2.2f));
        const float t = rng_.Value();
        p.color = {1.0f, 0.55f + 0.45f * t, 0.1f + 0.9f * t, 1.0f};
        p.life = rng_.Range(0.2f, 0.45f);
        p.size = rng_.Range(0.03f, 0.075f);
        Emit(p);
    }
}

void PilotPortraitController::Sparks() {
    const Vec2 origin{rng_.Range(0.7f, 0.95f), rng_.Range(0.45f, 0.8f)};
    const int count = rng_.Range(4, 10);
    for (int i = 0; i < count; ++i) {
        PortraitParticle p;
        p.position = origin;
        p.velocity.x = rng_.Range(-0.9f, 0.3f);
        p.velocity.y = rng_.Range(-1.1f, -0.1f);
        const float t = rng_.Range(0.0f, 0.6f);
        p.color = {1.0f, 0.9f + 0.1f * t, 0.3f + 0.7f * t, 1.0f};
        p.life = rng_.Range(0.3f, 0.65f);
        p.size = rng_.Range(0.022f, 0.045f);
        Emit(p);
    }
}

// Each arc is a line of ArcPoints points in its own run of the buffer. The two ends stay exact and
// the inner points are pushed off by up to 0.06. Update rolls them anew on every frame they show,
// which makes them flicker.
void PilotPortraitController::RollArcs() {
    for (int a = 0; a < ArcCount; ++a) {
        const Vec2 start{rng_.Range(0.72f, 0.98f), rng_.Range(0.35f, 0.9f)};
        const Vec2 offset{rng_.Range(-0.3f, 0.05f), rng_.Range(-0.3f, 0.3f)};
        for (int i = 0; i < ArcPoints; ++i) {
            Vec2 p = start + offset * (static_cast<float>(i) / static_cast<float>(ArcPoints - 1));
            if (i > 0 && i < ArcPoints - 1) p += rng_.InsideUnitCircle() * 0.06f;
            arcPoints_[static_cast<size_t>(a * ArcPoints + i)] = p;
        }
    }
}

void PilotPortraitController::Update() {
    const float now = Time::GameTime(), dt = Time::DeltaTime();
    if (flinching_ && now >= flinchUntil_) {
        flinching_ = false;
        RefreshMood();
    }
    if (shake_ > 0.0f) {
        // Uses the shake before it decays, so the first frame after a hit shows its full strength.
        shakeOffset_ = rng_.InsideUnitCircle() * shake_;
        // A full shake dies out in shakeDecayTime seconds; a time of zero or less ends it at once
        // instead of dividing by it.
        shake_ = shakeDecayTime > 0.0f ? Engine::Mathf::MoveTowards(shake_, 0.0f, dt / shakeDecayTime) : 0.0f;
    } else {
        shakeOffset_ = {0, 0};
    }
    for (auto& p : particles_) {
        if (p.life <= 0.0f) continue;
        p.life -= dt;
        p.velocity.y += 1.6f * dt;
        p.position += p.velocity * dt;
        if (p.position.x < 0.0f || p.position.x > 1.0f || p.position.y < 0.0f || p.position.y > 1.0f) p.life = 0.0f;
    }
    // Below here is only for a critical hull. The particle loop comes before this return, so
    // sparks already in flight still finish.
    if (signalLost_ || mood_ == PilotMood::Victory || hullFraction_ >= Logic::PanickedBelow) {
        arcsVisible_ = false;
        return;
    }
    if (now >= nextSparkTime_) {
        nextSparkTime_ = now + rng_.Range(0.05f, 0.22f);
        Sparks();
    }
    if (now >= nextArcTime_) {
        nextArcTime_ = now + 0.05f;
        // After a spell of arcs there are at least 0.12 seconds without any; then each roll, at
        // most one every 0.05 seconds, has a 45% chance of starting the next.
        if (now >= arcsOnUntil_ + 0.12f && rng_.Value() < 0.45f) arcsOnUntil_ = now + rng_.Range(0.08f, 0.25f);
    }
    arcsVisible_ = now < arcsOnUntil_;
    if (arcsVisible_) RollArcs();
}

PortraitFx PilotPortraitController::Fx() const { return signalLost_ ? PortraitFx::None : Logic::FxFor(mood_); }

float PilotPortraitController::SignalLostAge() const { return signalLost_ ? Time::GameTime() - signalLostAt_ : 0.0f; }

// Follows the art when it has a flinch animation: 6 frames at 20 per second last 0.3 seconds.
float PilotPortraitController::FlinchDuration() const {
    const PilotPortraitSet* art = portraits.Get();
    if (art && art->framesPerSecond > 0.0f && art->FrameCount(PilotMood::Flinch) > 0)
        return static_cast<float>(art->FrameCount(PilotMood::Flinch)) / art->framesPerSecond;
    return flinchDuration;
}

// Falls from 1 to 0 over the flinch; the small floor prevents a division by zero when the duration
// is zero.
float PilotPortraitController::FlinchGlow() const {
    if (!flinching_) return 0.0f;
    return Clamp01((flinchUntil_ - Time::GameTime()) / std::max(FlinchDuration(), 0.0001f));
}

float PilotPortraitController::DamageGlow() const {
    return signalLost_ ? 0.0f : Logic::DamageGlow(hullFraction_, voxelsLost_);
}

// The same test that lets Update make sparks and arcs, so change the two together.
bool PilotPortraitController::IsCritical() const {
    return !signalLost_ && mood_ != PilotMood::Victory && hullFraction_ < Logic::PanickedBelow;
}

int PilotPortraitController::FrameIndex() const {
    const PilotPortraitSet* art = portraits.Get();
    if (!art) return 0;
    const int m = static_cast<int>(mood_);
    // Mood values outside 0 to 4 show the Victory frames.
    const PilotMood shown = m >= 0 && m <= 4 ? mood_ : PilotMood::Victory;
    const bool once = shown == PilotMood::Flinch;
    // A flinch plays once from its own start. The other moods loop on the game clock, so switching
    // between them does not restart at the first frame.
    const float elapsed = once ? Time::GameTime() - flinchStart_ : Time::GameTime();
    return PilotPortraitSet::FrameAt(elapsed, art->framesPerSecond, art->FrameCount(shown), !once);
}

int PilotPortraitController::LiveParticleCount() const {
    int n = 0;
    for (const auto& p : particles_) n += p.life > 0.0f ? 1 : 0;
    return n;
}

}  // namespace Tessaron::Core
