// The game executable: builds the scene through the start-up hooks and runs its loop.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

#include "App/ArenaScene.h"
#include "App/InterfaceObjects.h"
#include "App/ServiceWiring.h"
#include "Engine/Core/Assets.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Scene.h"
#include "Engine/Input/Input.h"
#include "Engine/Input/Keyboard.h"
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

    // "-batchmode" runs the game without a window or any drawing.
    bool batch = false;
    for (int i = 1; i < argc; ++i) batch = batch || std::strcmp(argv[i], "-batchmode") == 0;
    if (!batch && !Display::Open({})) Log::Warning("No display: running in batch mode.");
    // Keyboard and mouse come with the window; gamepads need their own subsystem. Every event
    // the window pumps goes to the input layer (in batch mode nothing is pumped).
    if (Display::IsOpen()) Input::Init();
    Display::SetEventHook([](const void* e) { Input::HandleEvent(e); });

    Tessaron::App::WireServices();
    auto scene = Scene::Load(Tessaron::App::ArenaScene::With({}));
    Tessaron::App::AddInterfaceObjects(*scene);
    if (!Display::IsOpen()) Log::Info("Tessaron running headless; press Ctrl+C to quit.");
    auto last = std::chrono::steady_clock::now();
    while (!g_quit && !Display::QuitRequested()) {
        if (Display::IsOpen()) {
            if (!Display::PumpEvents()) break;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        // This frame's key, button and stick states, fixed before anything reads them.
        Input::BeginFrame();
        // Until the screens exist there is nothing for Esc to go back to: it quits.
        if (Keyboard::Current()->WasPressedThisFrame(Key::Escape)) break;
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
    return 0;
}
