#pragma once
// Pictures of the screen as PNG files.
#include <string>

#include "Engine/Render/Image.h"

namespace Tessaron::Engine {

namespace ScreenCapture {
// Written when the frame is presented, so the interface drawn after the cameras is in it.
void CaptureScreenshot(std::string path);
// What the screen holds now (empty in batch mode).
Image ReadScreen();
// Reads the screen now and writes it; false when there is nothing to read or no file.
bool CaptureNow(const std::string& path);
// Carries out the pending screenshots (Display::Present calls it).
void WritePending();
}  // namespace ScreenCapture

}  // namespace Tessaron::Engine
