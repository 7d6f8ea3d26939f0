/*
 * Publishes the audio layer through interfaces: stateless adapters forward calls to the scene's
 * GameAudio and to AiBanter's static members, and Register hands them out together with the hook
 * that adds banter to a match.
 */
#include "Audio/AudioServices.h"

#include "Audio/AiBanter.h"
#include "Audio/GameAudio.h"
#include "Dynamics/Services/GameSounds.h"
#include "Engine/Core/GameObject.h"
#include "Match/BanterLink.h"
#include "Match/WakeCompanions.h"

namespace Tessaron::Core {

namespace {

class GameAudioSounds final : public Dynamics::GameSounds {
public:
    bool PlayCue(SoundCue cue) override {
        // Looked up on each call, so no player pointer is kept between scenes; with no player the
        // answer is false.
        GameAudio* player = GameAudio::Instance();
        return player && player->Play(cue);
    }
};

// The chat's view of the computer pilot's banter.
class AiBanterLink final : public BanterLink {
public:
    bool Enabled() const override { return AiBanter::Enabled(); }
    std::string Label() const override { return std::string(AiBanter::Label()); }
    std::string Hint() const override { return std::string(AiBanter::Hint); }
    void Toggle() override { AiBanter::Toggle(); }
    std::string Reply() override { return AiBanter::Reply(); }
    std::string Speaker(int seat) const override { return AiBanter::Speaker(seat); }
    Engine::Event<int, const std::string&>& Spoke() override { return AiBanter::OnSpoke; }
};

void AddBanter(Engine::GameObject& match) {
    if (!match.GetComponent<AiBanter>()) match.AddComponent<AiBanter>();
}

// Register gives out the addresses of these two, so they must last as long as the program.
GameAudioSounds g_sounds;
AiBanterLink g_banter;

}  // namespace

void AudioServices::Register() {
    Engine::Service<Dynamics::GameSounds>::Register(&g_sounds);
    Engine::Service<BanterLink>::Register(&g_banter);
    WakeCompanions::Register(CompanionHost::MatchManager, AddBanter);
}

}  // namespace Tessaron::Core
