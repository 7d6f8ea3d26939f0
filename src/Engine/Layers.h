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
}  // namespace Layers

}  // namespace Tessaron::Engine
