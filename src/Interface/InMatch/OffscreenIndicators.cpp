/*
 * Marks living ships that lie outside the camera's view with an arrow at the view's edge and a tag
 * giving player and distance. On each OnGUI call Collect works out the markers afresh from the
 * match and the camera, and DrawArrow and DrawTag only paint them. Offsets and angles are kept
 * with y up until a marker is placed, where they turn to interface coordinates with y down.
 */
#include "Interface/InMatch/OffscreenIndicators.h"

#include <algorithm>
#include <cmath>

#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Render/Font.h"
#include "Interface/InMatch/ArenaViewRect.h"
#include "Interface/PointerUi.h"
#include "Match/ArenaCamera.h"
#include "Match/MatchManager.h"
#include "VoxelSystem/VoxelTypes.h"

namespace Tessaron::Core {

namespace Gui = Engine::Gui;
using Engine::Color;
using Engine::Rect;
using Engine::Vec2;

void OffscreenIndicators::AddTo(Engine::GameObject& host) {
    if (!host.GetComponent<OffscreenIndicators>()) host.AddComponent<OffscreenIndicators>();
}

void OffscreenIndicators::Awake() { cam_ = GetComponent<Engine::Camera>(); }

// Stretches the unit direction until it meets the nearer side of the inset rectangle; the result
// is relative to the centre. With 800 by 600 and an inset of 30 the half sizes are 370 and 270, so
// (1, 0) gives (370, 0) and (1, 1) gives (270, 270). A near-zero direction counts as straight up,
// and the small floors avoid dividing by zero.
Vec2 OffscreenIndicators::EdgePoint(Vec2 direction, Vec2 screenSize, float inset) {
    Vec2 dir = direction;
    const float sq = dir.x * dir.x + dir.y * dir.y;
    dir = sq < 1e-8f ? Vec2{0, 1} : dir / std::sqrt(sq);
    const float hx = screenSize.x * 0.5f - inset, hy = screenSize.y * 0.5f - inset;
    const float t = std::min(hx / std::max(std::fabs(dir.x), 0.0001f), hy / std::max(std::fabs(dir.y), 0.0001f));
    return dir * t;
}

// The tag sits on the side of the arrow facing the middle of the view, and its centre stays 50
// pixels from either side so that its 100 pixels fit. In a view from 0 to 800, an arrow at 770
// gets a tag from 700 to 800.
Rect OffscreenIndicators::TagRect(Vec2 arrow, const Rect& view) {
    const float cx = std::max(view.x + 50.0f, std::min(arrow.x, view.XMax() - 50.0f));
    const bool upper = arrow.y < view.y + view.height * 0.5f;
    return {cx - 50.0f, (upper ? arrow.y + 22.0f : arrow.y - 22.0f) - 9.0f, 100.0f, 18.0f};
}

std::string OffscreenIndicators::TagText(int seat, float distance) {
    return "P" + std::to_string(seat + 1) + "  " + std::to_string(Engine::Mathf::RoundToIntHalfEven(distance)) + "m";
}

int OffscreenIndicators::Collect(Marker* out, int capacity) const {
    // Looked up again for as long as no match manager has been found.
    if (!match_) match_ = MatchManager::Instance();
    const MatchManager* m = match_.Get();
    const Engine::Camera* cam = cam_.Get();
    if (!m || m->State() == MatchState::Setup || !cam) return 0;
    const Rect view = ArenaViewRect(*cam);
    const Vec2 centre{view.x + view.width * 0.5f, view.y + view.height * 0.5f};
    const float aspect = std::max(cam->Aspect(), 0.01f), ortho = cam->OrthographicSize();
    int n = 0;
    for (int seat = 0; seat < static_cast<int>(m->Ships().size()) && n < capacity; ++seat) {
        if (!m->IsAlive(seat)) continue;
        const VoxelSystem::ShipVoxelBody* ship = m->Ships()[static_cast<size_t>(seat)].Get();
        if (!ship) continue;
        const Vec2 d = ArenaCamera::OffsetToNearestImage(*cam, ship->transform().Position());
        const float f = ArenaCamera::ViewFraction(d, ortho, aspect);
        if (f <= 1.0f) continue;
        // The offset as it lies on the screen: world units to pixels on each axis. (Dividing
        // x by the aspect alone, as a view-fraction would, turns the arrow off the ship on any
        // view that is not square.)
        const Vec2 onScreen{d.x * view.width / (2.0f * std::max(ortho * aspect, 0.01f)),
                            d.y * view.height / (2.0f * std::max(ortho, 0.01f))};
        const Vec2 p = EdgePoint(onScreen, {view.width, view.height}, EdgeInset);
        Marker& mk = out[n++];
        mk.seat = seat;
        // Fades in as the ship moves out: a fraction of 1.1 gives 0.6, and about 1.17 or more
        // gives full opacity.
        mk.opacity = Engine::Mathf::Clamp01((f - 1.0f) * 6.0f);
        // The edge point has y up and the interface y down, hence the minus; DrawArrow negates the
        // angle for the same reason.
        mk.centre = {centre.x + p.x, centre.y - p.y};
        mk.degrees = std::atan2(onScreen.y, onScreen.x) * Engine::Mathf::Rad2Deg;
        mk.tag = TagRect(mk.centre, view);
        // The distance comes from the world offset, not from the pixel one used for the direction.
        mk.text = TagText(seat, std::sqrt(d.x * d.x + d.y * d.y));
    }
    return n;
}

void OffscreenIndicators::DrawArrow(Vec2 c, float degrees, Color color, float o) const {
    const Color was = Gui::GetColor();
    Gui::PushTransform();
    Gui::RotateAroundPivot(-degrees, c);
    // The backing takes the opacity separately, because the colour passed in already has it
    // multiplied into its alpha.
    PointerUi::Fill({c.x - 19, c.y - 7, 38, 14}, {0, 0, 0, 0.7f * o});
    PointerUi::Fill({c.x - 16, c.y - 3, 22, 6}, color);
    Gui::PopTransform();
    // The head: the square turned 45 degrees about its own centre on the arrow's axis, then
    // the whole turned with the arrow.
    Gui::PushTransform();
    Gui::RotateAroundPivot(45.0f, {c.x + 8, c.y});
    Gui::RotateAroundPivot(-degrees, c);
    PointerUi::Fill({c.x + 2, c.y - 6, 12, 12}, color);
    Gui::PopTransform();
    Gui::SetColor(was);
}

void OffscreenIndicators::DrawTag(const Marker& m, Color color) {
    // The style is built on the first draw and kept; without the retro font it stays with the
    // default label's font.
    if (!labelBuilt_) {
        label_ = Engine::GuiStyle::DefaultLabel();
        label_.alignment = Engine::TextAnchor::MiddleCenter;
        label_.fontSize = 12;
        label_.bold = true;
        label_.wordWrap = false;
        if (Engine::Font* f = PointerUi::RetroFont()) label_.font = f;
        labelBuilt_ = true;
    }
    const Rect shadow{m.tag.x + 1, m.tag.y + 1, m.tag.width, m.tag.height};
    Gui::Label(shadow, m.text, label_, {0, 0, 0, color.a});
    Gui::Label(m.tag, m.text, label_, color);
}

void OffscreenIndicators::OnGUI() {
    Marker markers[8];
    // The capacity must match the array, as Collect stops there and leaves later seats unmarked.
    const int n = Collect(markers, 8);
    for (int i = 0; i < n; ++i) {
        const Marker& m = markers[i];
        Color c = VoxelSystem::VoxelPalette::TrimForPlayer(m.seat);
        c.a *= m.opacity;
        DrawArrow(m.centre, m.degrees, c, m.opacity);
        DrawTag(m, c);
    }
}

}  // namespace Tessaron::Core
