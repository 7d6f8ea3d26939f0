#pragma once
// The music: three looping tracks cross-faded as the match and the Shipyard change, the intro
// on the title, the menu track on every other page while no round is on, the battle track
// while a match runs or waits between rounds. Fades run on unscaled time, so a paused game
// still finishes one.
#include <cstdint>

#include "Engine/Core/Component.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/Object.h"
#include "Match/MatchState.h"
#include "Match/ShipChooser.h"

namespace Tessaron::Engine {
class AudioClip;
class AudioSource;
}  // namespace Tessaron::Engine

namespace Tessaron::Core {

class MatchManager;

enum class MusicTrack : int32_t { None = 0, Menu = 1, Battle = 2, Intro = 3 };

class MusicManager : public Engine::Behaviour {
public:
    static constexpr const char* MenuClipName = "Music_Menu";
    static constexpr const char* BattleClipName = "Music_Battle";
    static constexpr const char* IntroClipName = "Music_Intro";
    static constexpr const char* AudioFolder = "Audio";

    // Scene settings.
    Engine::Handle<MatchManager> match;  // none: the match's Instance at start
    Engine::Handle<Engine::AudioClip> menuClip, battleClip, introClip;
    float volume = 0.55f;
    float fadeSeconds = 1.5f;

    static MusicManager* Instance();
    static void ResetStatics();

    static MusicTrack TrackFor(MatchState state);
    static MusicTrack TrackFor(MatchState state, ChooserScreen screen);
    static float FadeStep(float level, bool wanted, float deltaTime, float fadeSeconds);

    MusicTrack Target() const { return target_; }
    float MenuLevel() const { return menuLevel_; }
    float BattleLevel() const { return battleLevel_; }
    float IntroLevel() const { return introLevel_; }
    float FadeSeconds() const { return fadeSeconds; }
    Engine::AudioClip* MenuClip() const { return menuClip.Get(); }
    Engine::AudioClip* BattleClip() const { return battleClip.Get(); }
    Engine::AudioClip* IntroClip() const { return introClip.Get(); }
    bool IsMenuPlaying() const;
    bool IsBattlePlaying() const;
    bool IsIntroPlaying() const;
    Engine::AudioSource* MenuSource() const { return menuSource_; }
    Engine::AudioSource* BattleSource() const { return battleSource_; }
    Engine::AudioSource* IntroSource() const { return introSource_; }

    void SetTarget(MusicTrack track) { target_ = track; }
    void SetClips(Engine::AudioClip* menu, Engine::AudioClip* battle);
    void SetIntroClip(Engine::AudioClip* intro);
    void Tick(float deltaTime);
    void Refresh();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Apply(Engine::AudioSource* voice, Engine::AudioClip* clip, float level);

    Engine::AudioSource *menuSource_ = nullptr, *battleSource_ = nullptr, *introSource_ = nullptr;
    Engine::Handle<ShipChooser> chooser_;
    Engine::EventToken stateToken_ = 0, screenToken_ = 0;
    MusicTrack target_ = MusicTrack::None;
    float menuLevel_ = 0.0f, battleLevel_ = 0.0f, introLevel_ = 0.0f;
};

}  // namespace Tessaron::Core
