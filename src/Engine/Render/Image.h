#pragma once
// Pixels read back from the GPU or made by code: 8-bit RGBA, top row first.
#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Core/Math.h"

namespace Tessaron::Engine {

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // width x height x 4

    bool Empty() const { return width <= 0 || height <= 0; }
    // (x, y) with y counted from the top; channels 0..1.
    Color At(int x, int y) const;
    // Same with y from the bottom, the way screen and camera positions count.
    Color AtBottomUp(int x, int y) const { return At(x, height - 1 - y); }
    // PNG file; false (with an error logged) when it cannot be written.
    bool WritePng(const std::string& path) const;
};

}  // namespace Tessaron::Engine
