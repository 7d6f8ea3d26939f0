#pragma once
// A ship's own sounds: a thruster hum that follows how many thrusters work and how hard the
// ship pushes, its guns' volleys as shot sounds, its pickups and severed chunks, and a hiss
// while it skims the planet's air. All of it plays through the sound player; without one the
// ship is silent. Counted on game time, so a paused fight holds its hum where it was.
#include <cstdint>

#include "Engine/Core/Component.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/Object.h"

namespace Tessaron::Engine {
class AudioSource;
}
namespace Tessaron::VoxelSystem {
class ShipVoxelBody;
}
namespace Tessaron::Dynamics {
class ShipController;
class ShipWeapons;
class DebrisScoop;
class PlanetAtmosphere;
class PlanetBody;
}  // namespace Tessaron::Dynamics

namespace Tessaron::Core {

class ShipAudio : public Engine::Behaviour {
public:
    static constexpr float GrazeSeconds = 2.0f;
    static constexpr float BareGrazeHeight = 3.0f;
    static constexpr float GrazeQuietest = 0.2f;
    static constexpr float MinShotGap = 0.14f;

    float thrusterResponse = 6.0f;  // per second

    // 1 at or below the surface, 0 at or past the top, linear between.
    static float Closeness(float hullDistance, float surface, float top);

    int ActiveThrusters() const;
    Engine::AudioSource* ThrusterSource() const { return thrusterSource_; }
    Engine::AudioSource* GrazeSource() const { return grazeSource_; }
    int GrazesPlayed() const { return grazesPlayed_; }
    float GrazeCloseness() const { return grazeCloseness_; }
    float TargetThrusterVolume() const { return targetVolume_; }
    float TargetThrusterPitch() const { return targetPitch_; }

    // One volley of one stack; the weapons' OnStackFired lands here.
    void OnStackFired(int depth);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void UpdateThruster(float dt);
    void UpdateGraze(float dt);

    Engine::Handle<Dynamics::ShipController> controller_;
    Engine::Handle<Dynamics::ShipWeapons> weapons_;
    Engine::Handle<Dynamics::DebrisScoop> scoop_;
    Engine::Handle<VoxelSystem::ShipVoxelBody> voxelBody_;
    // The planet's air, looked up once per planet: a component search every frame adds up.
    Engine::Handle<Dynamics::PlanetBody> airPlanet_;
    Engine::Handle<Dynamics::PlanetAtmosphere> air_;
    Engine::AudioSource* thrusterSource_ = nullptr;
    Engine::AudioSource* grazeSource_ = nullptr;
    Engine::EventToken firedToken_ = 0, scoopToken_ = 0, chunkToken_ = 0;

    float grazeTarget_ = 1.0f;
    float nextGrazeAt_ = 0.0f;
    int grazesPlayed_ = 0;
    float grazeCloseness_ = 0.0f;
    float lastShotSound_ = -1.0f;
    int64_t lastShotSoundFrame_ = -1;
    int64_t shotFrame_ = -1;
    uint32_t depthsThisFrame_ = 0;
    float targetVolume_ = 0.0f;
    float targetPitch_ = 1.0f;
};

}  // namespace Tessaron::Core
