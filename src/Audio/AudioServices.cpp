#include "Audio/AudioServices.h"

#include "Audio/GameAudio.h"
#include "Dynamics/Services/GameSounds.h"

namespace Tessaron::Core {

namespace {

class GameAudioSounds final : public Dynamics::GameSounds {
public:
    bool PlayCue(SoundCue cue) override {
        GameAudio* player = GameAudio::Instance();
        return player && player->Play(cue);
    }
};

GameAudioSounds g_sounds;

}  // namespace

void AudioServices::Register() { Engine::Service<Dynamics::GameSounds>::Register(&g_sounds); }

}  // namespace Tessaron::Core
