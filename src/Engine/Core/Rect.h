#pragma once
// A rectangle as origin and size. Camera viewports use it normalised (0..1 of the target,
// origin bottom left) and in pixels.
namespace Tessaron::Engine {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
    constexpr bool operator==(const Rect&) const = default;
    constexpr float XMax() const { return x + width; }
    constexpr float YMax() const { return y + height; }
    constexpr bool Contains(float px, float py) const { return px >= x && py >= y && px < XMax() && py < YMax(); }
};

}  // namespace Tessaron::Engine
