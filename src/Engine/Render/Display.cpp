/*
 * Keeps one SDL window and its GL context in file-level variables behind free functions, so a
 * process has a single display. Open starts the video subsystem, then makes the window, the
 * context and the GLDevice state; Close takes them down in the opposite order. While no window
 * exists, the size queries answer with the batch size instead. Within a frame, PumpEvents gathers
 * input and the quit flag, and Present swaps what GLDevice has drawn into the window's back
 * buffer.
 */
#include "Engine/Render/Display.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>

#include "Engine/Core/Log.h"
#include "Engine/Render/GLDevice.h"
#include "Engine/Render/ScreenCapture.h"

namespace Tessaron::Engine {

namespace {
SDL_Window* g_window = nullptr;
SDL_GLContext g_context = nullptr;
int g_batchW = 1920, g_batchH = 1080;
bool g_quit = false;
int g_exitCode = 0;
int g_targetFrameRate = 60;
std::function<void(const void*)> g_hook;

void Fail(const std::string& what) { Log::Error("Display: " + what + ": " + SDL_GetError()); }
}  // namespace

bool Display::Open(const DisplaySettings& s) {
    // A second call while the window is open succeeds without applying the new settings.
    if (g_window) return true;
    // A headless machine has no desktop to show a window on; the offscreen driver still
    // gives a GL context.
    if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Fail("no video");
        return false;
    }
    // SDL reads these attributes when the window and context are made, so they have to be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the frame is drawn in our own target
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (s.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (s.hidden) flags |= SDL_WINDOW_HIDDEN;
    if (s.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    g_window = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                std::max(s.width, 1), std::max(s.height, 1), flags);
    if (!g_window) {
        Fail("no window");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    g_context = SDL_GL_CreateContext(g_window);
    // The version comes from the context SDL_GL_CreateContext has just made current; epoxy reports
    // 3.3 as 33 and 4.6 as 46.
    if (!g_context || epoxy_gl_version() < 33) {
        Fail("no OpenGL 3.3 core context");
        if (g_context) SDL_GL_DeleteContext(g_context);
        g_context = nullptr;
        SDL_DestroyWindow(g_window);
        g_window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    SDL_GL_SetSwapInterval(s.vsync ? 1 : 0);
    g_quit = false;
    g_exitCode = 0;
    // g_window is already set at this point, so Close can do the whole clean-up on failure.
    if (!GLDevice::OnContextCreated()) {
        Close();
        return false;
    }
    Log::Info(std::string("Display: ") + reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ", GL " +
              reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    return true;
}

void Display::Close() {
    if (!g_window) return;
    // GL objects can be deleted only while their context is current, so the device goes before the
    // context.
    GLDevice::OnContextDestroyed();
    SDL_GL_DeleteContext(g_context);
    SDL_DestroyWindow(g_window);
    g_context = nullptr;
    g_window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool Display::IsOpen() { return g_window != nullptr; }

int Display::Width() {
    if (!g_window) return g_batchW;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(g_window, &w, &h);
    return w;
}
int Display::Height() {
    if (!g_window) return g_batchH;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(g_window, &w, &h);
    return h;
}
void Display::SetBatchSize(int width, int height) {
    g_batchW = std::max(width, 1);
    g_batchH = std::max(height, 1);
}
int Display::WindowWidth() {
    if (!g_window) return g_batchW;
    int w = 0, h = 0;
    SDL_GetWindowSize(g_window, &w, &h);
    return w;
}
int Display::WindowHeight() {
    if (!g_window) return g_batchH;
    int w = 0, h = 0;
    SDL_GetWindowSize(g_window, &w, &h);
    return h;
}
void Display::SetWindowSize(int width, int height) {
    if (g_window) SDL_SetWindowSize(g_window, std::max(width, 1), std::max(height, 1));
}
float Display::Dpi() {
    float ddpi = 0;
    if (g_window && SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(g_window), &ddpi, nullptr, nullptr) == 0 && ddpi > 0)
        return ddpi;
    return 0.0f;
}

void Display::DesktopSize(int& width, int& height) {
    // The batch size is filled in first, so a failed query still leaves usable values.
    width = g_batchW;
    height = g_batchH;
    SDL_DisplayMode mode;
    if (g_window && SDL_GetCurrentDisplayMode(std::max(SDL_GetWindowDisplayIndex(g_window), 0), &mode) == 0 &&
        mode.w > 0 && mode.h > 0) {
        width = mode.w;
        height = mode.h;
    }
}

void Display::SafeArea(int& x, int& y, int& width, int& height) {
    x = y = 0;
    width = Width();
    height = Height();
}

bool Display::IsMobilePlatform() {
#if defined(__ANDROID__) || defined(__IPHONEOS__)
    return true;
#else
    return false;
#endif
}

void Display::ApplyPhoneSettings() {
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
    SDL_DisableScreenSaver();
    // The interval belongs to a current context, and Open sets its own from the vsync setting, so
    // this step has a lasting effect only after Open.
    if (g_window) SDL_GL_SetSwapInterval(0);
}

bool Display::IsFullScreen() {
    // SDL's desktop full-screen flag includes the plain full-screen bit, so one test covers both
    // kinds.
    return g_window && (SDL_GetWindowFlags(g_window) & SDL_WINDOW_FULLSCREEN) != 0;
}
void Display::SetFullScreen(bool fullScreen) {
    if (g_window && SDL_SetWindowFullscreen(g_window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        Fail("full screen switch refused");
}

bool Display::PumpEvents() {
    // Without a window no events are read, so only RequestQuit can raise the flag here.
    if (!g_window) return !g_quit;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) g_quit = true;
        // The hook gets a pointer to this loop's local event, valid only during the call. The
        // queue is drained to its end, so events behind a quit are still handed over.
        if (g_hook) g_hook(&e);
    }
    return !g_quit;
}
void Display::SetEventHook(std::function<void(const void*)> hook) { g_hook = std::move(hook); }
bool Display::QuitRequested() { return g_quit; }
void Display::RequestQuit(int exitCode) {
    // After RequestQuit(3), a RequestQuit(0) changes nothing and ExitCode stays 3. A quit event
    // raises the flag too, so a status requested after it is ignored.
    if (!g_quit) g_exitCode = exitCode;
    g_quit = true;
}
int Display::ExitCode() { return g_exitCode; }
int Display::TargetFrameRate() { return g_targetFrameRate; }
// Zero and negative rates are both stored as -1, no target.
void Display::SetTargetFrameRate(int framesPerSecond) { g_targetFrameRate = framesPerSecond > 0 ? framesPerSecond : -1; }

void Display::Present() {
    if (!g_window) return;
    // A back buffer's contents are undefined after a swap, so captures have to be written before
    // it.
    ScreenCapture::WritePending();
    SDL_GL_SwapWindow(g_window);
}

}  // namespace Tessaron::Engine
