#pragma once
// Reports a live ship that a player cannot see: gone, inactive, at no finite place, with no
// cells, outside the view, or inside it with nothing drawn for it. The arena camera carries one
// in every run, not only in the test modes, because a ship that vanishes during a real duel is
// exactly what nobody is there to notice. A problem must last a quarter of a second before it
// is reported, once, until the ship is fine (or dead) again: a log warning, a line in
// "vanish.log" beside the data folder and a pulsing marker for four seconds where the ship
// should be. It changes nothing in the game.
#include <filesystem>
#include <string>

#include "Engine/Core/Component.h"
#include "Engine/Core/Object.h"
#include "Engine/Core/Math.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Gui.h"
#include "Match/MatchManager.h"
#include "Match/ViewOrder.h"

namespace Tessaron::Core {

class ShipVanishWatch final : public Engine::Behaviour {
public:
    static constexpr float ConfirmSeconds = 0.25f;
    static constexpr float MarkSeconds = 4.0f;
    static constexpr float CheckInterval = 0.1f;
    static constexpr float InsideFraction = 0.9f;
    // Past the edge band a ship counts as outside the view.
    static constexpr float OutsideFraction = 1.05f;
    // The log starts afresh past this size, the full one kept as "vanish.log.1", so a run that
    // reports every few seconds for days never fills a disc.
    static constexpr std::uintmax_t LogCapBytes = 1u << 20;

    int Reports() const { return reports_; }
    const std::string& LastReport() const { return lastReport_; }

    // The first reason the ship cannot be seen through this camera, or "" when it can.
    static std::string Diagnose(const VoxelSystem::ShipVoxelBody* ship, bool objectMissing, const Engine::Camera& cam);
    // Where the log lives: in the folder that holds the packaged data folder, never inside the
    // per-user one.
    static std::filesystem::path LogPath();
    // Appends one line, moving a full log aside first; false when the file cannot be written.
    static bool AppendToLog(const std::filesystem::path& path, const std::string& line);

    int ExecutionOrder() const override { return ViewOrder::ViewLossWatch; }

protected:
    void Awake() override;
    void LateUpdate() override;
    void OnGUI() override;

private:
    void Report(int seat, const VoxelSystem::ShipVoxelBody* ship, const std::string& reason, float now);

    Engine::Handle<Engine::Camera> cam_;
    Engine::Handle<MatchManager> match_;
    float nextCheck_ = 0.0f;
    float badSince_[2] = {-1.0f, -1.0f};
    bool reported_[2] = {false, false};
    float markUntil_[2] = {0.0f, 0.0f};
    Engine::Vec2 markAt_[2] = {};
    std::string markReason_[2];
    bool labelMade_ = false;
    Engine::GuiStyle label_;
    int reports_ = 0;
    std::string lastReport_;
};

}  // namespace Tessaron::Core
