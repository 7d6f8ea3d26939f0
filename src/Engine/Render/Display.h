#pragma once
// The game window and its OpenGL 3.3 core context (SDL2). Sizes are drawable pixels, which
// on high-density screens exceed the window's size in points. With no display open the
// engine runs in batch mode: nothing is drawn and Width()/Height() report a virtual size.
// On a machine without a desktop (no DISPLAY or WAYLAND_DISPLAY) SDL's offscreen driver
// gives the same context through EGL, unless SDL_VIDEODRIVER says otherwise.
#include <functional>
#include <string>

namespace Tessaron::Engine {

struct DisplaySettings {
    std::string title = "Tessaron";
    int width = 1280, height = 720;  // window size in points
    bool fullScreen = false;         // desktop-sized borderless full screen
    bool resizable = true;
    bool vsync = true;
    bool hidden = false;
};

namespace Display {
// False, with the reason logged, when no window or GL 3.3 core context can be made.
bool Open(const DisplaySettings& settings = {});
void Close();
bool IsOpen();

int Width();   // drawable pixels
int Height();
// The size reported in batch mode (1920 x 1080 unless set).
void SetBatchSize(int width, int height);
int WindowWidth();  // points
int WindowHeight();
void SetWindowSize(int width, int height);
float Dpi();  // dots per inch of the window's screen; 0 when the system does not say

// The current mode of the screen the window is on (the batch size in batch mode).
void DesktopSize(int& width, int& height);
// The part of the drawable the system leaves uncovered (notches, rounded corners), pixels
// with the origin at the bottom left: the whole drawable on desktop machines.
void SafeArea(int& x, int& y, int& width, int& height);
// A phone or tablet build.
bool IsMobilePlatform();
// A phone's start-up: landscape either way up, the screen kept awake, no vertical sync.
void ApplyPhoneSettings();

bool IsFullScreen();
void SetFullScreen(bool fullScreen);

// Handles window events; false once the user asked to quit. Every SDL event is also
// handed to the hook (as a const SDL_Event*), for the input layer.
bool PumpEvents();
void SetEventHook(std::function<void(const void* sdlEvent)> hook);
bool QuitRequested();
// Asks the application to quit, as closing the window does, ending the process with that
// status (a later request keeps the first one's status).
void RequestQuit(int exitCode = 0);
int ExitCode();
// Frames a second the main loop aims at when nothing else paces it (no window with vertical
// sync): 60 by default; -1 for no target, as fast as frames come.
int TargetFrameRate();
void SetTargetFrameRate(int framesPerSecond);

// Ends the frame on screen: screenshots asked for are written, then buffers swap.
void Present();
}  // namespace Display

}  // namespace Tessaron::Engine
