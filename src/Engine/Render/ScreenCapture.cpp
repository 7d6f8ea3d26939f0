/*
 * Reads the screen through GLDevice and writes it as PNG, either at once or from a list of paths
 * that waits for WritePending.
 */
#include "Engine/Render/ScreenCapture.h"

#include <vector>

#include "Engine/Core/Log.h"
#include "Engine/Core/StartupHooks.h"
#include "Engine/Render/GLDevice.h"

namespace Tessaron::Engine {

namespace {
std::vector<std::string> g_pending;
void ResetPending() { g_pending.clear(); }
}  // namespace

void ScreenCapture::CaptureScreenshot(std::string path) { g_pending.push_back(std::move(path)); }

Image ScreenCapture::ReadScreen() { return GLDevice::ReadScreen(); }

bool ScreenCapture::CaptureNow(const std::string& path) {
    Image img = ReadScreen();
    if (img.Empty()) {
        Log::Warning("Screen capture: nothing to capture (no display).");
        return false;
    }
    return img.WritePng(path);
}

void ScreenCapture::WritePending() {
    if (g_pending.empty()) return;
    // One read serves all waiting paths, so they get the same picture. The list is emptied even
    // when nothing could be read; those requests are not retried.
    Image img = ReadScreen();
    for (auto& p : g_pending)
        if (!img.Empty()) img.WritePng(p);
    g_pending.clear();
}

TESSARON_BEFORE_SCENE(ResetPending);

}  // namespace Tessaron::Engine
