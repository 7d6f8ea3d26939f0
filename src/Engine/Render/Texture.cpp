/*
 * Keeps texture pixels on the CPU as four bytes each and leaves the GPU side to GLDevice. Writes
 * change only the byte array; Apply raises the version that marks it as changed. Sizes below 1
 * become 1, so a texture has at least one pixel.
 */
#include "Engine/Render/Texture.h"

#include <algorithm>

#include "Engine/Render/GLDevice.h"

namespace Tessaron::Engine {

namespace {
// Adding 0.5 rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128. Values above 1 are cut to
// 255.
uint8_t ToByte(float v) { return static_cast<uint8_t>(Mathf::Clamp01(v) * 255.0f + 0.5f); }
}  // namespace

Texture::~Texture() { GLDevice::ReleaseTexture(gpu_); }

Texture2D::Texture2D(int width, int height, std::string name)
    : Texture(std::move(name), std::max(width, 1), std::max(height, 1)) {
    // 255 in all four channels starts the texture as opaque white.
    pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 255);
}

Texture2D* Texture2D::Create(int width, int height, std::string name) {
    return Assets::Adopt(std::make_unique<Texture2D>(width, height, std::move(name)));
}

void Texture2D::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // Rows follow each other without padding: in a texture 4 wide, pixel (1, 2) starts at (2 * 4 +
    // 1) * 4 = 36.
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
    pixels_[i] = ToByte(c.r);
    pixels_[i + 1] = ToByte(c.g);
    pixels_[i + 2] = ToByte(c.b);
    pixels_[i + 3] = ToByte(c.a);
}

Color Texture2D::GetPixel(int x, int y) const {
    // A read outside gives the nearest edge pixel, whereas SetPixel ignores a write there.
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
    return {pixels_[i] / 255.0f, pixels_[i + 1] / 255.0f, pixels_[i + 2] / 255.0f, pixels_[i + 3] / 255.0f};
}

void Texture2D::Fill(Color c) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) SetPixel(x, y, c);
}

// Depth bits round up to 16 or 24, samples round down to a supported count: 20 bits become 24, 6
// samples become 4.
RenderTexture::RenderTexture(int width, int height, int depthBits, RenderTextureFormat format,
                             int antiAliasing, std::string name)
    : Texture(std::move(name), std::max(width, 1), std::max(height, 1)),
      depthBits_(depthBits <= 0 ? 0 : (depthBits <= 16 ? 16 : 24)),
      format_(format),
      antiAliasing_(antiAliasing >= 8 ? 8 : antiAliasing >= 4 ? 4 : antiAliasing >= 2 ? 2 : 1) {}

RenderTexture* RenderTexture::Create(int width, int height, int depthBits, RenderTextureFormat format,
                                     int antiAliasing, std::string name) {
    return Assets::Adopt(
        std::make_unique<RenderTexture>(width, height, depthBits, format, antiAliasing, std::move(name)));
}

Image RenderTexture::ReadPixels() const { return GLDevice::ReadTexture(*this); }

}  // namespace Tessaron::Engine
