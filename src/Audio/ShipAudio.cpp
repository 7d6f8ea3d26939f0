/*
 * Gives one ship its sounds: shots, pickups and severed chunks go to the shared GameAudio, while
 * the thruster loop and the planet graze run on two voices of the ship's own. Awake finds the
 * sibling components and makes the voices, OnEnable and OnDisable pair the subscriptions, and
 * Update eases volume and pitch towards targets worked out anew each frame. Components that are
 * missing are skipped, so a ship without weapons or a scoop still works.
 */
#include "Audio/ShipAudio.h"

#include <algorithm>
#include <cmath>

#include "Audio/AudioTuning.h"
#include "Audio/GameAudio.h"
#include "Dynamics/Flight/ShipController.h"
#include "Dynamics/Planet/GravityWell.h"
#include "Dynamics/Planet/PlanetAtmosphere.h"
#include "Dynamics/Planet/PlanetBody.h"
#include "Dynamics/Ship/ShipPower.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Weapons/ShipWeapons.h"
#include "Dynamics/Wreckage/DebrisScoop.h"
#include "Engine/Audio/AudioDevice.h"
#include "Engine/Audio/AudioSource.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Time.h"
#include "Engine/Physics/RigidBody.h"
#include "VoxelSystem/VoxelGrid.h"

namespace Tessaron::Core {

using Engine::Mathf::Clamp01;

namespace {
float MoveTowards(float current, float target, float step) {
    if (std::fabs(target - current) <= step) return target;
    return current + (target > current ? step : -step);
}
}  // namespace

// 1 at the surface or below, 0 at the top or above, linear between: with surface 100 and top 120,
// a hull at 115 gives 0.25. When there is no band between them it becomes a plain on or off.
float ShipAudio::Closeness(float hullDistance, float surface, float top) {
    if (!(top > surface)) return hullDistance <= surface ? 1.0f : 0.0f;
    return 1.0f - Clamp01((hullDistance - surface) / (top - surface));
}

int ShipAudio::ActiveThrusters() const {
    const Dynamics::ShipController* c = controller_.Get();
    const Dynamics::ShipPower* power = c ? c->Power() : nullptr;
    return power ? power->ThrusterSystems() : 0;
}

void ShipAudio::Awake() {
    Engine::GameObject& go = gameObject();
    controller_ = go.GetComponent<Dynamics::ShipController>();
    weapons_ = go.GetComponent<Dynamics::ShipWeapons>();
    scoop_ = go.GetComponent<Dynamics::DebrisScoop>();
    voxelBody_ = go.GetComponent<VoxelSystem::ShipVoxelBody>();
    thrusterSource_ = go.AddComponent<Engine::AudioSource>();
    thrusterSource_->SetLoop(true);
    thrusterSource_->SetVolume(0.0f);
    grazeSource_ = go.AddComponent<Engine::AudioSource>();
}

void ShipAudio::OnEnable() {
    if (auto* w = weapons_.Get())
        firedToken_ = w->OnStackFired.Subscribe([this](Engine::Vec3, Engine::Vec3, int depth) { OnStackFired(depth); });
    if (auto* s = scoop_.Get())
        scoopToken_ = s->OnScooped.Subscribe([](VoxelSystem::VoxelType type, Engine::Vec3) {
            // The player is looked up at each event, so it may appear or be replaced after this
            // ship was enabled.
            if (GameAudio* player = GameAudio::Instance()) player->PlayPickup(type);
        });
    if (auto* b = voxelBody_.Get())
        chunkToken_ = b->OnChunkSevered.Subscribe([](VoxelSystem::VoxelChunk*) {
            if (GameAudio* player = GameAudio::Instance()) player->Play(SoundCue::ChunkSevered);
        });
}

void ShipAudio::OnDisable() {
    if (auto* w = weapons_.Get()) w->OnStackFired.Unsubscribe(&firedToken_);
    if (auto* s = scoop_.Get()) s->OnScooped.Unsubscribe(&scoopToken_);
    if (auto* b = voxelBody_.Get()) b->OnChunkSevered.Unsubscribe(&chunkToken_);
    // Update no longer runs to fade these voices, so they are stopped outright.
    if (thrusterSource_) thrusterSource_->Stop();
    if (grazeSource_) grazeSource_->Stop();
}

// Sounds each depth at most once per frame, however many stacks of that depth fire together, and
// spaces firing frames by MinShotGap.
void ShipAudio::OnStackFired(int depth) {
    GameAudio* player = GameAudio::Instance();
    if (!player) return;
    const auto frame = static_cast<int64_t>(Engine::Time::FrameCount());
    if (frame != shotFrame_) {
        shotFrame_ = frame;
        depthsThisFrame_ = 0;
    }
    const int d = AudioTuning::ClampDepth(depth);
    // One bit per clamped depth: stacks of 2, 2 and 3 set bits 2 and 3 and give two sounds.
    const uint32_t bit = 1u << d;
    if (depthsThisFrame_ & bit) return;
    depthsThisFrame_ |= bit;
    const float now = Engine::Time::GameTime();
    // Rapid fire sounds one frame of shots every MinShotGap; a volley's stacks share a frame.
    if (lastShotSoundFrame_ >= 0 && lastShotSoundFrame_ != frame && now - lastShotSound_ < MinShotGap) return;
    // Only shots that sound move the time on, so continuous fire is thinned and not silenced.
    lastShotSound_ = now;
    lastShotSoundFrame_ = frame;
    player->PlayWeapon(depth);
}

void ShipAudio::Update() {
    const float dt = Engine::Time::DeltaTime();
    UpdateThruster(dt);
    // UpdateGraze counts on this test for its player; UpdateThruster makes its own and keeps its
    // targets current without one.
    if (GameAudio::Instance()) UpdateGraze(dt);
}

void ShipAudio::UpdateThruster(float dt) {
    const int n = ActiveThrusters();
    const Dynamics::ShipController* c = controller_.Get();
    const float thrust = Clamp01(c ? c->ThrustLevel() : 0.0f);
    targetVolume_ = AudioTuning::ThrusterVolume(n, thrust);
    targetPitch_ = AudioTuning::ThrusterPitch(n, thrust);
    GameAudio* player = GameAudio::Instance();
    if (!player || !thrusterSource_) return;
    // The most that volume or pitch may change this frame, which smooths sudden changes in thrust.
    const float step = thrusterResponse * dt;
    thrusterSource_->SetVolume(MoveTowards(thrusterSource_->Volume(), targetVolume_ * player->SfxVolume(), step));
    thrusterSource_->SetPitch(MoveTowards(thrusterSource_->Pitch(), targetPitch_, step));
    const bool playing = thrusterSource_->IsPlaying();
    // The loop runs only while it can be heard. The clip is fetched at each start, so a library
    // set meanwhile is picked up then.
    if (thrusterSource_->Volume() > 0.001f && !playing) {
        thrusterSource_->SetClip(player->ThrusterLoop());
        thrusterSource_->Play();
    } else if (thrusterSource_->Volume() <= 0.001f && playing) {
        thrusterSource_->Stop();
    }
}

void ShipAudio::UpdateGraze(float dt) {
    GameAudio* player = GameAudio::Instance();
    grazeCloseness_ = 0.0f;
    const VoxelSystem::ShipVoxelBody* body = voxelBody_.Get();
    const Dynamics::GravityWell* well = Dynamics::GravityWell::Instance();
    const bool destroyed = !body || body->IsDestroyed();
    if (well && body && body->Grid() && !body->IsDestroyed() && body->Body()) {
        const float surface = well->SurfaceRadius();
        // The band in which grazing is heard ends at this height unless the planet has an
        // atmosphere, whose thickness then replaces it.
        float top = surface + BareGrazeHeight;
        if (Dynamics::PlanetBody* planet = Dynamics::PlanetBody::Instance()) {
            // The component lookup is repeated only when the planet changes or no atmosphere is
            // held.
            if (planet != airPlanet_.Get() || !air_) {
                airPlanet_.Reset(planet);
                air_.Reset(planet->gameObject().GetComponent<Dynamics::PlanetAtmosphere>());
            }
            if (const Dynamics::PlanetAtmosphere* air = air_.Get(); air && air->Thickness() > 0.0f)
                top = surface + air->Thickness();
        }
        // Distance is measured in the x-y plane. Half the longer grid side stands in for the
        // hull's radius, whatever its rotation: 20 by 12 voxels of size 0.5 take off 5.
        const Engine::Vec3 d = body->Body()->WorldCenterOfMass() - well->Center();
        const Engine::Vec3i size = body->Grid()->size;
        const float hull = std::sqrt(d.x * d.x + d.y * d.y) -
                           body->VoxelSize() * 0.5f * static_cast<float>(std::max(size.x, size.y));
        grazeCloseness_ = Closeness(hull, surface, top);
    }
    const float now = Engine::Time::GameTime();
    // A new graze needs the last one to have ended and its time to have passed; staying close
    // repeats the sound.
    if (grazeCloseness_ > 0.0f && !grazeSource_->IsPlaying() && now >= nextGrazeAt_) {
        float volume = 1.0f;
        if (Engine::AudioClip* clip = player->PickCue(SoundCue::PlanetGraze, volume)) {
            grazeSource_->SetClip(clip);
            // Starts silent; the easing below brings it up.
            grazeSource_->SetVolume(0.0f);
            grazeSource_->SetPitch(1.0f);
            grazeSource_->SetTime(0.0f);
            grazeSource_->Play();
            grazeSource_->SetScheduledEndTime(Engine::AudioDevice::DspTime() + GrazeSeconds);
            grazeTarget_ = volume;
            ++grazesPlayed_;
            nextGrazeAt_ = now + GrazeSeconds;
        }
    }
    if (grazeSource_->IsPlaying() && !destroyed) {
        // GrazeQuietest is the floor while grazing, so even a faint touch is heard; outside the
        // band the target drops to 0 instead. A destroyed ship skips this and its volume is left
        // as it was.
        const float level = grazeTarget_ * player->SfxVolume() * (GrazeQuietest + (1.0f - GrazeQuietest) * Clamp01(grazeCloseness_));
        const float target = grazeCloseness_ > 0.0f ? level : 0.0f;
        const float current = grazeSource_->Volume();
        const float step = (current < level ? 6.0f : 2.0f) * dt;
        grazeSource_->SetVolume(MoveTowards(current, target, step));
    }
}

}  // namespace Tessaron::Core
