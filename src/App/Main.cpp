// The game executable: builds the scene through the start-up hooks and runs its loop.
#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "Engine/Log.h"
#include "Engine/Paths.h"
#include "Engine/Scene.h"

namespace {
std::atomic<bool> g_quit{false};
void OnSignal(int) { g_quit = true; }
}  // namespace

int main(int argc, char** argv) {
    using namespace Tessaron::Engine;
    Paths::SetCommandLine(argc, argv);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    auto scene = Scene::Load([](Scene&) {});
    Log::Info("Tessaron running headless; press Ctrl+C to quit.");
    auto last = std::chrono::steady_clock::now();
    while (!g_quit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
        auto now = std::chrono::steady_clock::now();
        float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        scene->RunFrame(dt);
    }
    scene->Quit();
    return 0;
}
