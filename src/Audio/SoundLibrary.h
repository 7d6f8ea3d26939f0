#pragma once
// Recorded sounds, where the game has any: sets of weapon shots by stack depth, a thruster
// loop and one set per cue. The sound player takes a clip from here first and falls back to
// its synthesised sounds wherever a set is missing or empty.
#include <string>
#include <vector>

#include "Dynamics/Services/GameSounds.h"
#include "Engine/Audio/AudioClip.h"
#include "Engine/Core/Asset.h"
#include "Engine/Core/EffectRandom.h"
#include "Engine/Core/Object.h"

namespace Tessaron::Engine {
class AudioClip;
}

namespace Tessaron::Core {

// The sound's own generator for clip picks and pitch jitter: what plays on one machine must
// never move the shared simulation's sequence. Reseeded before each scene.
Engine::EffectRandom& AudioRandom();

struct SoundSet {
    std::string name;
    std::vector<Engine::Handle<Engine::AudioClip>> clips;
    float volume = 1.0f;
    float pitchJitter = 0.04f;

    bool HasClips() const;
    // One clip at random; null when there are none.
    Engine::AudioClip* Pick() const;
};

class SoundLibrary final : public Engine::Asset {
public:
    static constexpr int CueCount = Dynamics::SoundCueCount;
    static constexpr const char* SfxFolder = "Audio/Sfx";
    static constexpr const char* WeaponFolderPrefix = "Weapon_";
    static constexpr const char* ThrusterFolder = "Thruster_Loop";
    static constexpr int WeaponDepths = 6;

    std::vector<SoundSet> weaponsByDepth;  // index 0 is stack depth 1
    Engine::Handle<Engine::AudioClip> thrusterLoop;
    std::vector<SoundSet> cues;  // by cue value; may be shorter than the cue list

    explicit SoundLibrary(std::string name = "SoundLibrary") : Asset(std::move(name)) {}
    static SoundLibrary* Create(std::string name = "SoundLibrary");
    // The authoring layout under a folder: one subfolder per cue (FolderFor), "Weapon_1" ..
    // "Weapon_6" and "Thruster_Loop", each holding wave files read in name order. Null when
    // the folder holds no sound at all.
    static SoundLibrary* LoadFolder(const std::string& folder);

    const SoundSet* Cue(Dynamics::SoundCue cue) const;
    const SoundSet* WeaponSet(int depth) const;
    static int WeaponSetIndex(int depth, int count);
    static std::string FolderFor(Dynamics::SoundCue cue);
    static std::string WeaponFolder(int depth);
    static const char* CueName(Dynamics::SoundCue cue);
};

}  // namespace Tessaron::Core
