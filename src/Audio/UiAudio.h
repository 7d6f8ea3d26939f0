#pragma once
// The Shipyard's sounds: a click into and out of the design editor, a tick when a pilot's pick
// changes, a placement and a refusal on the build grid, the launch, and the way back after a
// match. It sits on the Shipyard's object beside the controller and plays through the sound
// player, so without one it is silent.
#include "Engine/Core/Component.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/Object.h"
#include "Dynamics/Services/GameSounds.h"
#include "Match/ShipChooser.h"

namespace Tessaron::VoxelSystem {
class ShipAssembly;
}

namespace Tessaron::Core {

class UiAudio : public Engine::Behaviour {
public:
    bool Launched() const { return launched_; }
    ChooserScreen Previous() const { return previous_; }
    VoxelSystem::ShipAssembly* ListenedAssembly() const { return assembly_; }
    // Moves the build grid's two events to another grid (or to none).
    void Listen(VoxelSystem::ShipAssembly* target);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnScreenChanged();
    static void Play(Dynamics::SoundCue cue);

    Engine::Handle<ShipChooser> chooser_;
    // The build grid belongs to the controller, which outlives this component on its object.
    VoxelSystem::ShipAssembly* assembly_ = nullptr;
    ChooserScreen previous_ = ChooserScreen::Hidden;
    bool launched_ = false;
    Engine::EventToken screenToken_ = 0, selectionToken_ = 0, launchToken_ = 0, changedToken_ = 0, refusedToken_ = 0;
};

}  // namespace Tessaron::Core
