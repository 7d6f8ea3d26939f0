// The game executable: builds the scene through the start-up hooks and runs its loop.
#include <atomic>
#include <chrono>
#include <csignal>
#include <iostream>
#include <string>
#include <thread>

#include "App/ArenaScene.h"
#include "App/InterfaceObjects.h"
#include "App/LaunchOptions.h"
#include "App/ServiceWiring.h"
#include "Engine/Core/Assets.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Scene.h"
#include "Engine/Input/Input.h"
#include "Engine/Platform/Paths.h"
#include "Engine/Render/Display.h"

namespace {
std::atomic<bool> g_quit{false};
void OnSignal(int) { g_quit = true; }
}  // namespace

int main(int argc, char** argv) {
    using namespace Tessaron::Engine;
    Paths::SetCommandLine(argc, argv);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    const std::string program = argc > 0 && argv[0] ? argv[0] : "tessaron";
    const Tessaron::App::LaunchOptions options = Tessaron::App::ReadLaunchOptions(Paths::CommandLineArgs());
    if (!options.error.empty()) {
        std::cerr << program << ": " << options.error << "\nTry '" << program << " --help' for the options it takes.\n";
        return 2;
    }
    if (options.help) {
        std::cout << Tessaron::App::Usage(program);
        return 0;
    }

    // Without a desktop SDL would still make an invisible off-screen window and draw into it
    // for no one; batch mode runs the same game without drawing, and the user is told why.
    bool batch = options.batch;
    if (!batch && !Tessaron::App::DesktopAvailable()) {
        Log::Warning("No display found (neither DISPLAY nor WAYLAND_DISPLAY is set): running in batch mode, "
                     "without a window. Start it from a desktop session to play.");
        batch = true;
    }
    if (!batch && !Display::Open({})) Log::Warning("The window could not be opened: running in batch mode, without a window.");
    // Keyboard and mouse come with the window; gamepads need their own subsystem. Every event
    // the window pumps goes to the input layer (in batch mode nothing is pumped).
    if (Display::IsOpen()) Input::Init();
    Display::SetEventHook([](const void* e) { Input::HandleEvent(e); });

    Tessaron::App::WireServices();
    auto scene = Scene::Load(Tessaron::App::ArenaScene::With({}));
    Tessaron::App::AddInterfaceObjects(*scene);
    if (!Display::IsOpen()) Log::Info("Tessaron is running in batch mode; press Ctrl+C to quit.");
    auto last = std::chrono::steady_clock::now();
    while (!g_quit && !Display::QuitRequested()) {
        if (Display::IsOpen()) {
            if (!Display::PumpEvents()) break;
        } else if (Display::TargetFrameRate() > 0) {
            std::this_thread::sleep_until(last + std::chrono::microseconds(1000000 / Display::TargetFrameRate()));
        }
        // This frame's key, button and stick states, fixed before anything reads them.
        Input::BeginFrame();
        auto now = std::chrono::steady_clock::now();
        float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        scene->RunFrame(dt);
        Display::Present();
    }
    scene->Quit();
    scene.reset();
    Assets::Clear();  // GPU copies go while the context still exists
    Display::SetEventHook(nullptr);
    Input::Shutdown();
    Display::Close();
    return g_quit ? 0 : Display::ExitCode();
}
