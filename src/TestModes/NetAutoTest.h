#pragma once
// Scripted, unattended runs for developers, chosen by the mode after "-netautotest": two
// machines that meet through the lobby and fly a duel, screenshots of the screens, a shot audit
// and a start-orbit audit. A run presses through the screens with the operations their buttons
// call, logs what it sees with "[AUTOTEST] " lines and ends the program: status 0 for a finished
// duel or measurement, 2 when it runs out of time. Its times are real time.
#include <string>

#include "Engine/Core/Component.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Match/MatchManager.h"
#include "Match/ShipChooser.h"
#include "Net/NetMatchSync.h"
#include "Net/NetSession.h"

namespace Tessaron::Core {

class NetAutoTest final : public Engine::Behaviour {
public:
    static constexpr float TimeoutSeconds = 240.0f;
    // How long an online run keeps its link up after it has finished, so that the other
    // machine gets the round's end too.
    static constexpr float LingerSeconds = 1.5f;

    // The value after "-netautotest", "" without one.
    static std::string Mode();
    // "-guidepage" as a whole number, 0 when absent, empty or not a number.
    static int GuidePage();
    // "-shotdelay" in seconds with "." as the decimal point whatever the system's language;
    // 5 when absent, empty or not a number.
    static float ShotDelay();
    // Adds the run to the lobby's object when a mode was given, and nothing otherwise.
    static void AddIfAsked(Engine::GameObject& shipyard);

    // Status lines, written as the runs write them.
    static std::string ShotLine(float sinceLaunch);
    static std::string OrbitLine(float sinceLaunch, const MatchManager* match);

    bool Finished() const { return finished_; }

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Finish(const std::string& result);
    void Quit(int code);
    void ReportStatus(float now);
    bool RunMode(float now, ChooserScreen screen);
    void DefaultScript(float now, ChooserScreen screen);
    void HandleRoundStarted();
    void HandleRoundEnded(int winner);
    float Now() const;

    std::string mode_;
    Engine::Handle<ShipChooser> chooser_;
    Engine::Handle<Net::NetSession> session_;
    Engine::Handle<Net::NetMatchSync> sync_;
    Engine::Handle<MatchManager> match_;
    bool host_ = false;
    bool requested_ = false;
    bool readied_ = false;
    float readyAt_ = 0.0f;
    int roundsEnded_ = 0;
    float startedAt_ = 0.0f;
    float nextReport_ = 0.0f;
    float clickAt_ = 0.0f;
    bool clicked_ = false;
    bool shot_ = false;
    int shotsTaken_ = 0;
    float nextShotAt_ = 0.0f;
    float launchedAt_ = -1.0f;
    bool finished_ = false;
    int exitCode_ = 0;
    float quitAt_ = -1.0f;
    Engine::EventToken roundStartToken_{}, roundEndToken_{}, connectedToken_{}, disconnectedToken_{};
};

}  // namespace Tessaron::Core
