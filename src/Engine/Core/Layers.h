#pragma once
// The 32 object layers and their names. Layers the game names itself are set up at start.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace Tessaron::Engine {

namespace Layers {
inline constexpr int Count = 32;
int NameToLayer(std::string_view name);  // -1 when no layer has that name
std::string LayerToName(int layer);      // empty for an unnamed or invalid layer
void SetName(int layer, std::string name);
// A mask with the bits of the named layers (unknown names add nothing).
uint32_t GetMask(std::initializer_list<std::string_view> names);
// Layers 0..5 keep their standard names ("Default", "TransparentFX", "Ignore Raycast", "",
// "Water", "UI"); the game's own ("Ship", "Planet", "Debris", "Projectile", ...) come after.
void ResetToDefaults();
// The game's own layers. SetupGameLayers (run before every scene) clears every name past the
// standard ones and names these, so a test that renamed a layer cannot leak into the next.
inline constexpr int Ship = 8;
inline constexpr int Planet = 9;
inline constexpr int Debris = 10;
inline constexpr int Projectile = 11;
void SetupGameLayers();
}  // namespace Layers

}  // namespace Tessaron::Engine
