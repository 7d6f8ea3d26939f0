/*
 * Reads single pixels out of an RGBA byte buffer and saves the whole buffer as a PNG.
 */
#include "Engine/Render/Image.h"

#include <stb_image_write.h>

#include "Engine/Core/Log.h"

namespace Tessaron::Engine {

Color Image::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color::Clear();
    // Widened before multiplying so a large image cannot overflow int; with width 4, pixel (1, 2)
    // starts at byte (2 * 4 + 1) * 4 = 36.
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, rgba[i + 3] / 255.0f};
}

bool Image::WritePng(const std::string& path) const {
    if (Empty()) {
        Log::Error("PNG not written (empty image): " + path);
        return false;
    }
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        Log::Error("PNG could not be written: " + path);
        return false;
    }
    return true;
}

}  // namespace Tessaron::Engine
