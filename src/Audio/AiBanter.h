#pragma once
// The computer pilot's voice in a solo duel: short canned lines at a round's start, on hits,
// shields, atmosphere skims and the round's end, and a reply when the player types in the chat.
// The lines go out through OnSpoke; the chat writes them into its log, where they are read in
// the Shipyard (the chat never shows during a duel). Banter is strictly offline: whenever
// another machine is involved it says nothing and draws nothing. Its draws come from a
// generator of its own, never the global one the online game keeps in step.
//
// It sits on the match manager's object, which adds it when it wakes. A stored switch,
// "orlevan.banter", turns it off and on: a missing value or a failed read counts as on, and a
// failed write keeps the new value for the rest of the run.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/EffectRandom.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/Object.h"

namespace Tessaron::VoxelSystem {
class ShipVoxelBody;
}

namespace Tessaron::Core {

class MatchManager;

class AiBanter : public Engine::Behaviour {
public:
    enum class Cue : int { RoundStart, LandedHit, TookHit, OwnShield, TheirShield, OwnSkim, TheirSkim, Won, Lost };
    static constexpr int CueCount = 9;

    static constexpr std::string_view PrefKey = "orlevan.banter";
    static constexpr float MinGap = 5.0f;        // game seconds between ordinary lines
    static constexpr float ImportantGap = 1.0f;  // round start, won, lost
    static constexpr float HitChance = 0.45f;
    static constexpr float RoundStartChance = 0.6f;
    static constexpr std::string_view Hint =
        "Canned trash talk from the computer pilot in a solo game, kept in the Shipyard chat log (never shown "
        "during the duel). Click to turn it off or on.";

    static const std::vector<std::string_view>& Lines(Cue cue);
    static const std::array<std::string_view, 7>& Replies();

    // Raised with the computer pilot's seat and the line, for every line said.
    static Engine::Event<int, const std::string&> OnSpoke;

    // The stored switch (not the component's own enabled state).
    static bool Enabled();
    static void SetSwitch(bool on);
    static void Toggle() { SetSwitch(!Enabled()); }
    static std::string_view Label() { return Enabled() ? "AI BANTER: ON" : "AI BANTER: OFF"; }
    // "SYNTH-0" and the seat + 1: SYNTH-01, SYNTH-02.
    static std::string Speaker(int seat);
    // A canned answer to the player's line; never the same one twice in a row.
    static std::string Reply();
    static void ResetStatics();

    const std::string& LastLine() const { return line_; }
    int Said() const { return said_; }
    int AiSeat() const { return aiSeat_; }
    // The seat the solo computer pilot flies now, or -1 (no solo game, or a human connected).
    int SoloAiSeat() const;
    static bool HumanConnected();
    // The ships whose damage this round is listened to (a destroyed ship reads as none).
    int HookedCount() const { return static_cast<int>(hooked_.size()); }

    // Seeds the generator the lines are drawn from (tests).
    void SetSeed(int32_t seed) { random_.Reseed(seed); }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Hook {
        Engine::Handle<VoxelSystem::ShipVoxelBody> ship;
        Engine::EventToken token = 0;
    };

    MatchManager* Match();
    void Say(Cue cue, bool important);
    void HandleRoundStarted();
    void HandleRoundEnded(int winner);
    void HandleDamaged(bool aiShip);
    void HandleShip(VoxelSystem::ShipVoxelBody* ship, Cue own, Cue theirs);
    void Unhook();

    std::array<int, CueCount> lastPick_{-1, -1, -1, -1, -1, -1, -1, -1, -1};
    std::vector<Hook> hooked_;
    Engine::Handle<MatchManager> match_;
    std::string line_;
    float saidAt_ = -100.0f;
    int aiSeat_ = -1;
    int said_ = 0;
    Engine::EffectRandom random_{0x62616E74};
    Engine::Handle<MatchManager> subscribed_;
    Engine::EventToken startedToken_ = 0, endedToken_ = 0, shieldToken_ = 0, bounceToken_ = 0;
};

}  // namespace Tessaron::Core
