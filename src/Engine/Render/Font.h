#pragma once
// A TrueType face for interface text, rasterised with stb_truetype into one glyph atlas per
// pixel size (a texture that is white with the glyphs' coverage in its alpha, grown as new
// glyphs arrive). Sizes are em sizes in pixels, as font sizes are everywhere in the
// interface. A character the face lacks, and every character of a font with no face at all,
// is drawn as a hollow box with the box's advance: text never fails to draw or measure.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Engine/Core/Asset.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Rect.h"

namespace Tessaron::Engine {

class Texture2D;

class Font final : public Asset {
public:
    // One glyph at one size. The quad runs from (x0, y0) to (x1, y1) pixels relative to the
    // pen on the baseline, y down; uv is its place in the size's atlas (y up, 0..1).
    struct Glyph {
        float advance = 0;
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        Rect uv;
        bool missing = false;  // drawn as the box
    };

    // An empty font: every character is a box. Load gives one with a face.
    explicit Font(std::string name);
    ~Font() override;

    // A font file, adopted by the asset store; null (logged) when it cannot be read or is no
    // TrueType face.
    static Font* Load(const std::filesystem::path& file, const std::string& name);
    // The engine's built-in default: the system's DejaVu Sans (with its bold face) where it
    // is installed, else a face-less font that draws boxes. Made again after it is destroyed.
    static Font* Default();

    bool HasFace() const { return face_ != nullptr; }
    // The face used for bold text; the font itself when none was given.
    Font* BoldFace() const;
    void SetBoldFace(Font* bold) { bold_ = bold; }

    // Sizes below 1 are taken as 1, above 512 as 512.
    const Glyph& GlyphFor(char32_t codepoint, int size);
    float Kerning(char32_t left, char32_t right, int size);
    float Ascent(int size);      // baseline below the line's top, pixels
    float LineHeight(int size);  // distance between baselines
    // The atlas of a size (null before any glyph of it was asked for).
    Texture2D* Atlas(int size);

private:
    struct Face;
    struct SizeCache;
    SizeCache& CacheFor(int size);
    Glyph Rasterise(SizeCache& cache, char32_t codepoint, int size);
    Glyph BoxGlyph(SizeCache& cache, int size);

    std::unique_ptr<Face> face_;
    Handle<Font> bold_;
    std::map<int, std::unique_ptr<SizeCache>> sizes_;
    // The size asked for last: text comes in runs of one size.
    int lastSize_ = 0;
    SizeCache* last_ = nullptr;
};

}  // namespace Tessaron::Engine
