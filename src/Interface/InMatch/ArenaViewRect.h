#pragma once
// Where a camera's view lies in interface coordinates (pixels from the top left, y down): its
// pixel rectangle turned over, so that its top edge is the screen height minus the rectangle's
// top in pixels from the bottom.
#include "Engine/Core/Rect.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Gui.h"

namespace Tessaron::Core {

inline Engine::Rect ArenaViewRect(const Engine::Camera& cam) {
    const Engine::Rect px = cam.PixelRect();
    return {px.x, Engine::Gui::ScreenHeight() - (px.y + px.height), px.width, px.height};
}

}  // namespace Tessaron::Core
