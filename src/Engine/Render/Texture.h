#pragma once
// Textures: Texture2D holds pixels made by code; RenderTexture is a target that cameras
// draw into and the interface can then draw like any texture.
#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Core/Asset.h"
#include "Engine/Core/Math.h"
#include "Engine/Render/Image.h"

namespace Tessaron::Engine {

enum class FilterMode : uint8_t { Point, Bilinear };
enum class WrapMode : uint8_t { Clamp, Repeat };

class Texture : public Asset {
public:
    int Width() const { return width_; }
    int Height() const { return height_; }
    FilterMode Filter() const { return filter_; }
    void SetFilter(FilterMode f) { filter_ = f; ++version_; }
    WrapMode Wrap() const { return wrap_; }
    void SetWrap(WrapMode w) { wrap_ = w; ++version_; }
    uint64_t Version() const { return version_; }

    struct GpuState {
        uint32_t texture = 0;  // the sampled GL texture
        uint32_t fbo = 0, depth = 0;              // render textures: the target
        uint32_t msaaFbo = 0, msaaColor = 0, msaaDepth = 0;
        uint64_t uploadedVersion = ~uint64_t{0};
        uint64_t context = 0;
    };
    GpuState& Gpu() const { return gpu_; }

protected:
    Texture(std::string name, int w, int h) : Asset(std::move(name)), width_(w), height_(h) {}
    ~Texture() override;
    int width_, height_;
    FilterMode filter_ = FilterMode::Bilinear;
    WrapMode wrap_ = WrapMode::Clamp;
    uint64_t version_ = 1;
    mutable GpuState gpu_;
};

class Texture2D final : public Texture {
public:
    Texture2D(int width, int height, std::string name = "Texture2D");
    static Texture2D* Create(int width, int height, std::string name = "Texture2D");

    void SetPixel(int x, int y, Color c);  // y from the bottom; outside is ignored
    Color GetPixel(int x, int y) const;
    void Fill(Color c);
    // Takes the pixel changes to the GPU on the next draw.
    void Apply() { ++version_; }
    // RGBA8, bottom row first.
    const std::vector<uint8_t>& Pixels() const { return pixels_; }
    // For code that fills many pixels at once (glyph atlases); Apply afterwards.
    uint8_t* MutablePixels() { return pixels_.data(); }

private:
    std::vector<uint8_t> pixels_;
};

enum class RenderTextureFormat : uint8_t { ARGB32, ARGBHalf };

class RenderTexture final : public Texture {
public:
    // depthBits 0, 16 or 24; antiAliasing 1, 2, 4 or 8 samples (resolved after each render).
    RenderTexture(int width, int height, int depthBits = 24,
                  RenderTextureFormat format = RenderTextureFormat::ARGB32, int antiAliasing = 1,
                  std::string name = "RenderTexture");
    static RenderTexture* Create(int width, int height, int depthBits = 24,
                                 RenderTextureFormat format = RenderTextureFormat::ARGB32,
                                 int antiAliasing = 1, std::string name = "RenderTexture");

    int DepthBits() const { return depthBits_; }
    RenderTextureFormat Format() const { return format_; }
    int AntiAliasing() const { return antiAliasing_; }
    // Reads the resolved colour back (empty in batch mode or before anything was drawn).
    Image ReadPixels() const;

private:
    int depthBits_;
    RenderTextureFormat format_;
    int antiAliasing_;
};

}  // namespace Tessaron::Engine
