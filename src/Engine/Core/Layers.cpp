/*
 * Keeps one table of 32 layer names for the whole process, searched from index 0 up and refilled
 * by SetupGameLayers through the hook registered at the bottom.
 */
#include "Engine/Core/Layers.h"

#include <array>

#include "Engine/Core/StartupHooks.h"

namespace Tessaron::Engine::Layers {

namespace {
std::array<std::string, Count>& Names() {
    static std::array<std::string, Count> names = [] {
        std::array<std::string, Count> n;
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        return n;
    }();
    return names;
}
}  // namespace

int NameToLayer(std::string_view name) {
    // Unnamed layers hold an empty string, so without this an empty name would match one of them,
    // layer 3 in the default table.
    if (name.empty()) return -1;
    auto& n = Names();
    for (int i = 0; i < Count; ++i)
        if (n[static_cast<size_t>(i)] == name) return i;
    return -1;
}

std::string LayerToName(int layer) {
    if (layer < 0 || layer >= Count) return {};
    return Names()[static_cast<size_t>(layer)];
}

void SetName(int layer, std::string name) {
    if (layer < 0 || layer >= Count) return;
    Names()[static_cast<size_t>(layer)] = std::move(name);
}

uint32_t GetMask(std::initializer_list<std::string_view> names) {
    uint32_t mask = 0;
    for (auto n : names) {
        int l = NameToLayer(n);
        // Ship and Debris give 1 << 8 | 1 << 10 = 1280. The unsigned 1 lets layer 31 use the top
        // bit.
        if (l >= 0) mask |= 1u << l;
    }
    return mask;
}

void ResetToDefaults() {
    auto& n = Names();
    for (int i = 6; i < Count; ++i) n[static_cast<size_t>(i)].clear();
}

void SetupGameLayers() {
    // Must come first: it clears the names from 6 up, these four included.
    ResetToDefaults();
    SetName(Ship, "Ship");
    SetName(Planet, "Planet");
    SetName(Debris, "Debris");
    SetName(Projectile, "Projectile");
}

TESSARON_BEFORE_SCENE(SetupGameLayers);

}  // namespace Tessaron::Engine::Layers
