/*
 * Checks the ships of the running match at intervals and reports one that stays unseen. LateUpdate
 * asks Diagnose for a reason for each seat, times how long there has been one and hands a
 * confirmed case to Report, which writes the log and stores a marker. OnGUI draws that marker from
 * the stored place, text and end time until it runs out. The timing and marker arrays are indexed
 * by seat and hold two seats.
 */
#include "TestModes/ShipVanishWatch.h"

#include <cmath>
#include <fstream>
#include <system_error>
#include <vector>

#include "Dynamics/Ship/ShipPower.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/Transform.h"
#include "Engine/Platform/Paths.h"
#include "Engine/Render/GLDevice.h"
#include "Engine/Render/Graphics.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/MeshRenderer.h"
#include "Match/ArenaCamera.h"
#include "Match/WrapGhost.h"

namespace Tessaron::Core {

using Engine::FormatInvariant;
using Engine::Vec2;
using Engine::Vec3;

namespace {

float Now() { return static_cast<float>(Engine::Time::RealtimeSinceStartup()); }

bool Finite(float v) { return std::isfinite(v); }

std::string XY(Vec3 p) { return FormatInvariant(p.x, 1) + "," + FormatInvariant(p.y, 1); }

// Only a frame that was really drawn can say whether a renderer was seen.
bool Drawing() { return !Engine::Graphics::IsBatchMode() && Engine::GLDevice::Available(); }

}  // namespace

// The watch has to sit on the same object as the camera; without one, LateUpdate and OnGUI return
// before doing anything.
void ShipVanishWatch::Awake() { cam_ = GetComponent<Engine::Camera>(); }

// The checks run from the ship's existence to its drawing and the first failure is the answer.
// Their order matters, as the null test guards the dereferences after it. Empty text also covers
// the cases this function declines to judge.
std::string ShipVanishWatch::Diagnose(const VoxelSystem::ShipVoxelBody* ship, bool objectMissing,
                                      const Engine::Camera& cam) {
    if (!ship || objectMissing) return "ship object missing";
    const Engine::GameObject& go = ship->gameObject();
    if (!go.ActiveInHierarchy()) return "ship object inactive";
    const Vec3 pos = ship->transform().Position();
    // Has to come before the view test: ordering comparisons with NaN are false, so a NaN fraction
    // would exceed neither limit.
    if (!Finite(pos.x) || !Finite(pos.y)) return "ship position is not a number";
    const VoxelSystem::VoxelGrid* grid = ship->Grid();
    if (!grid || grid->Count() == 0) return "ship grid is empty";

    const float ortho = cam.OrthographicSize(), aspect = cam.Aspect();
    // Measured to the ship's nearest wrapped image, so a ship just across the arena's seam is
    // judged where the player sees it. A fraction of 1.10 is outside, 1.00 falls in the edge band
    // and 0.50 goes on to the renderer checks.
    const float f = ArenaCamera::ViewFraction(ArenaCamera::OffsetToNearestImage(cam, pos), ortho, aspect);
    if (f > OutsideFraction) return "ship is outside the view (" + FormatInvariant(f, 2) + " of the half view)";
    // The edge band is not examined further: a ship half over the edge may well be drawn off it.
    if (f > InsideFraction) return "";

    const std::vector<WrapGhost*> ghosts = go.GetComponentsInChildren<WrapGhost>(true);
    if (ghosts.empty()) return "ship has no wrap ghost";
    bool anyDrawn = false, anySeen = false;
    // Ghosts that are off, inactive or without vertices are passed over. One that can draw is
    // enough for anyDrawn, and one that is seen is enough for anySeen.
    for (const WrapGhost* ghost : ghosts) {
        const Engine::MeshRenderer* r = ghost->Renderer();
        const Engine::Mesh* mesh = ghost->Mesh();
        if (!r || !r->Enabled() || !ghost->gameObject().ActiveInHierarchy() || !mesh || mesh->VertexCount() == 0)
            continue;
        const Vec3 size = r->WorldBounds().Size();
        if (!Finite(size.x) || !Finite(size.y)) return "ship mesh bounds are not a number";
        anyDrawn = true;
        anySeen = anySeen || r->IsVisible();
    }
    if (!anyDrawn) return "every ship renderer is off or has an empty mesh";
    // This is the plain offset, not the nearest image's. Visibility is judged only when the ship's
    // own position is well inside the view too, so a ship seen only through its wrapped image is
    // not reported here.
    const Vec3 unwrapped = pos - cam.transform().Position();
    if (Drawing() && ArenaCamera::ViewFraction({unwrapped.x, unwrapped.y}, ortho, aspect) < InsideFraction && !anySeen)
        return "renderer reports not visible while inside the view";
    return "";
}

void ShipVanishWatch::LateUpdate() {
    const float now = Now();
    if (now < nextCheck_) return;
    nextCheck_ = now + CheckInterval;
    if (!match_) match_ = MatchManager::Instance();
    MatchManager* match = match_.Get();
    const Engine::Camera* cam = cam_.Get();
    if (!match || !cam || match->State() == MatchState::Setup) return;

    // The per-seat arrays have two entries, so the loop must not go past them however many ships
    // the match lists.
    const int seats = std::min(2, static_cast<int>(match->Ships().size()));
    for (int p = 0; p < seats; ++p) {
        // Clearing a dead seat lets its next life start its own timing and be reported again.
        if (!match->IsAlive(p)) {
            badSince_[p] = -1.0f;
            reported_[p] = false;
            continue;
        }
        const auto& handle = match->Ships()[static_cast<size_t>(p)];
        const VoxelSystem::ShipVoxelBody* ship = handle.Get();
        const std::string reason = Diagnose(ship, !ship, *cam);
        if (reason.empty()) {
            badSince_[p] = -1.0f;
            reported_[p] = false;
            continue;
        }
        const uint64_t frame = Engine::Time::FrameCount();
        // The clock starts at the first bad check and is not restarted when the reason changes, so
        // the report carries the latest reason, not necessarily the first.
        if (badSince_[p] < 0.0f) badSince_[p] = now, badSinceFrame_[p] = frame;
        // Checks are at least 0.1 s apart, so a problem first seen at 10.0 passes the time test at
        // about 10.3, not at 10.25. Frames are counted as well, so elapsed time is not enough when
        // few frames have run.
        if (!reported_[p] && now - badSince_[p] >= ConfirmSeconds && frame - badSinceFrame_[p] >= ConfirmFrames) {
            reported_[p] = true;
            Report(p, ship, reason, now);
        }
    }
}

// Needs a live camera, which LateUpdate has checked. The ship may be null: the marker then goes to
// the camera's centre and the log line stops after the reason.
void ShipVanishWatch::Report(int seat, const VoxelSystem::ShipVoxelBody* ship, const std::string& reason, float now) {
    const Engine::Camera& cam = *cam_.Get();
    ++reports_;
    const Vec3 camPos = cam.transform().Position();
    const Vec2 offset = ship ? ArenaCamera::OffsetToNearestImage(cam, ship->transform().Position()) : Vec2{0.0f, 0.0f};
    markAt_[seat] = {camPos.x + offset.x, camPos.y + offset.y};
    markReason_[seat] = reason;
    markUntil_[seat] = now + MarkSeconds;

    std::string line = "[VANISH] t=" + FormatInvariant(now, 2) + " P" + std::to_string(seat + 1) + ": " + reason;
    if (ship) {
        const Engine::Rect rect = cam.PixelRect();
        line += " | ship " + XY(ship->transform().Position()) + " camera " + XY(camPos) + " size " +
                FormatInvariant(cam.OrthographicSize(), 1) + " aspect " + FormatInvariant(cam.Aspect(), 3) +
                " rect (x:" + FormatInvariant(rect.x, 2) + ", y:" + FormatInvariant(rect.y, 2) +
                ", width:" + FormatInvariant(rect.width, 2) + ", height:" + FormatInvariant(rect.height, 2) + ")";
        line += " voxels " + std::to_string(ship->Grid() ? ship->Grid()->Count() : -1);
        if (const auto* power = ship->GetComponent<Dynamics::ShipPower>())
            line += " energy " + FormatInvariant(power->PoolFraction(), 2);
        const std::vector<WrapGhost*> ghosts = ship->gameObject().GetComponentsInChildren<WrapGhost>(true);
        line += " ghosts " + std::to_string(ghosts.size());
        for (const WrapGhost* ghost : ghosts) {
            const Engine::MeshRenderer* r = ghost->Renderer();
            const Engine::Mesh* mesh = ghost->Mesh();
            line += " [" + ghost->gameObject().Name() + (r && r->Enabled() ? " on" : " off") + " verts " +
                    std::to_string(mesh ? mesh->VertexCount() : -1) + (r && r->IsVisible() ? " visible" : " hidden") +
                    "]";
        }
    }
    lastReport_ = line;
    Engine::Log::Warning(line, this);
    AppendToLog(LogPath(), line);
}

std::filesystem::path ShipVanishWatch::LogPath() { return Engine::Paths::PackagedParentFolder() / "vanish.log"; }

bool ShipVanishWatch::AppendToLog(const std::filesystem::path& path, const std::string& line) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // A log that does not exist yet sets the error code and skips this step. The size is tested
    // before writing, so a file one byte short of the cap still takes a whole line and ends
    // slightly over it.
    if (!ec && size >= LogCapBytes) {
        std::filesystem::path old = path;
        old += ".1";
        std::filesystem::rename(path, old, ec);
        // If the full log cannot be moved aside it is deleted, giving up its lines so that the
        // file does not keep growing.
        if (ec) std::filesystem::remove(path, ec);
    }
    std::ofstream out(path, std::ios::app | std::ios::binary);
    if (!out) return false;
    out << line << '\n';
    return static_cast<bool>(out.flush());
}

void ShipVanishWatch::OnGUI() {
    const Engine::Camera* cam = cam_.Get();
    if (!cam) return;
    const float now = Now();
    for (int p = 0; p < 2; ++p) {
        if (markUntil_[p] <= now) continue;
        if (!labelMade_) {
            label_ = Engine::GuiStyle::DefaultLabel();
            label_.alignment = Engine::TextAnchor::UpperCenter;
            label_.fontSize = 12;
            label_.bold = true;
            labelMade_ = true;
        }
        // The marker is a fixed world point, converted each time so that it stays in place as the
        // camera moves. Screen y is flipped for the GUI: 100 on a 720 high screen becomes 620.
        const Vec3 screen = cam->WorldToScreenPoint({markAt_[p].x, markAt_[p].y, 0.0f});
        const float x = screen.x, y = Engine::Gui::ScreenHeight() - screen.y;
        // The opacity swings between 0.2 and 1.0 about twice a second, so the marker never fades
        // out completely.
        const float pulse = 0.6f + 0.4f * std::sin(12.0f * now);
        const Engine::Color colour{1.0f, 0.1f, 0.9f, pulse};
        const Engine::Color before = Engine::Gui::GetColor();
        Engine::Gui::SetColor(colour);
        constexpr float r = 46.0f, bar = 3.0f;
        Engine::Gui::DrawTexture({x - r, y - r, 2 * r, bar}, nullptr);
        Engine::Gui::DrawTexture({x - r, y + r - bar, 2 * r, bar}, nullptr);
        Engine::Gui::DrawTexture({x - r, y - r, bar, 2 * r}, nullptr);
        Engine::Gui::DrawTexture({x + r - bar, y - r, bar, 2 * r}, nullptr);
        Engine::Gui::SetColor(before);
        Engine::Gui::Label({x - 160.0f, y + 50.0f, 320.0f, 40.0f}, "P" + std::to_string(p + 1) + " VANISH: " + markReason_[p],
                           label_, colour);
    }
}

}  // namespace Tessaron::Core
