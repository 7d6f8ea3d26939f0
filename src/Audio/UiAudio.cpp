/*
 * Turns the ship chooser's events into interface sounds. While enabled it listens to screen,
 * selection and launch events, and on entering the assembly screen it also attaches to that
 * screen's build grid. The last screen seen and whether a launch has happened decide which sound a
 * screen change makes.
 */
#include "Audio/UiAudio.h"

#include "Audio/GameAudio.h"
#include "Engine/Core/GameObject.h"
#include "VoxelSystem/ShipAssembly.h"

namespace Tessaron::Core {

void UiAudio::Play(SoundCue cue) {
    if (GameAudio* player = GameAudio::Instance()) player->Play(cue);
}

void UiAudio::Awake() { chooser_ = gameObject().GetComponent<ShipChooser>(); }

void UiAudio::OnEnable() {
    ShipChooser* c = chooser_.Get();
    if (!c) return;
    screenToken_ = c->OnScreenChanged.Subscribe([this] { OnScreenChanged(); });
    // Selection changes raised while another screen is up stay silent.
    selectionToken_ = c->OnSelectionChanged.Subscribe([this](int) {
        if (const ShipChooser* chooser = chooser_.Get(); chooser && chooser->Screen() == ChooserScreen::Chooser)
            Play(SoundCue::UiSelect);
    });
    launchToken_ = c->OnLaunching.Subscribe([this] {
        launched_ = true;
        Play(SoundCue::UiLaunch);
    });
}

void UiAudio::OnDisable() {
    if (ShipChooser* c = chooser_.Get()) {
        c->OnScreenChanged.Unsubscribe(&screenToken_);
        c->OnSelectionChanged.Unsubscribe(&selectionToken_);
        c->OnLaunching.Unsubscribe(&launchToken_);
        Listen(nullptr);
    } else {
        // The controller and its build grid are gone already.
        assembly_ = nullptr;
    }
}

void UiAudio::Listen(VoxelSystem::ShipAssembly* target) {
    // Returning early for the same grid keeps a repeated visit to the assembly screen from
    // subscribing twice and doubling each sound.
    if (target == assembly_) return;
    if (assembly_) {
        assembly_->OnChanged.Unsubscribe(&changedToken_);
        assembly_->OnRefused.Unsubscribe(&refusedToken_);
    }
    assembly_ = target;
    if (!target) return;
    changedToken_ = target->OnChanged.Subscribe([this] {
        // The grid stays subscribed after the screen is left, so changes made to it elsewhere must
        // be filtered out here.
        if (const ShipChooser* c = chooser_.Get(); c && c->Screen() == ChooserScreen::Assembly) Play(SoundCue::UiPlace);
    });
    refusedToken_ = target->OnRefused.Subscribe([] { Play(SoundCue::UiRefuse); });
}

void UiAudio::OnScreenChanged() {
    ShipChooser* c = chooser_.Get();
    if (!c) return;
    const ChooserScreen screen = c->Screen();
    if (screen == ChooserScreen::Chooser) {
        if (previous_ == ChooserScreen::Assembly)
            Play(SoundCue::UiClick);
        else if (previous_ == ChooserScreen::Hidden && launched_)
            Play(SoundCue::UiBack);
    } else if (screen == ChooserScreen::Assembly) {
        Listen(c->Assembly());
        Play(SoundCue::UiClick);
    }
    // Stored last, because the branches above compare against the screen being left.
    previous_ = screen;
}

}  // namespace Tessaron::Core
