/*
 * Builds the scene's two sound objects and attaches the sound components of ships and the
 * Shipyard. AddPlayers creates each object inactive, fills in its component's library or clips
 * from the packaged data folder, and only then activates it, so the component finds them set when
 * it wakes. The other two methods add one component to the object passed in.
 */
#include "App/SceneSound.h"

#include <filesystem>
#include <system_error>

#include "Audio/GameAudio.h"
#include "Audio/MusicManager.h"
#include "Audio/ShipAudio.h"
#include "Audio/SoundLibrary.h"
#include "Audio/UiAudio.h"
#include "Engine/Audio/AudioClip.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"
#include "Engine/Platform/Paths.h"

namespace Tessaron::App {

namespace {

// A track's file when the packaged folder has one; its data is read when it first plays.
Engine::AudioClip* Track(const std::filesystem::path& folder, const char* name) {
    const std::filesystem::path file = folder / (std::string(name) + ".wav");
    // The error code keeps the check from throwing when the folder is missing or unreadable; that
    // counts as no track.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return nullptr;
    return Engine::AudioClip::FromFile(name, file.string());
}

}  // namespace

void SceneSound::AddPlayers(Engine::Scene& scene) {
    const std::filesystem::path packaged = Engine::Paths::PackagedDataFolder();
    Engine::GameObject* sfx = scene.CreateObject("GameAudio");
    // Set before the player wakes, like any scene setting.
    sfx->SetActive(false);
    auto* player = sfx->AddComponent<Core::GameAudio>();
    player->library = Core::SoundLibrary::LoadFolder((packaged / Core::SoundLibrary::SfxFolder).string());
    sfx->SetActive(true);

    Engine::GameObject* music = scene.CreateObject("MusicManager");
    music->SetActive(false);
    auto* manager = music->AddComponent<Core::MusicManager>();
    const std::filesystem::path tracks = packaged / Core::MusicManager::AudioFolder;
    // Each track is looked up by itself, so a missing file leaves its own clip null and the others
    // set.
    manager->menuClip = Track(tracks, Core::MusicManager::MenuClipName);
    manager->battleClip = Track(tracks, Core::MusicManager::BattleClipName);
    manager->introClip = Track(tracks, Core::MusicManager::IntroClipName);
    music->SetActive(true);
}

void SceneSound::AddShipSounds(Engine::GameObject& ship) { ship.AddComponent<Core::ShipAudio>(); }

void SceneSound::AddInterfaceSounds(Engine::GameObject& shipyard) { shipyard.AddComponent<Core::UiAudio>(); }

}  // namespace Tessaron::App
