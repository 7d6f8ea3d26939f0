/*
 * Turns characters into textured quads by rasterising each glyph on first use into an atlas kept
 * per pixel size. GlyphFor clamps the size, finds or builds that size's cache through CacheFor,
 * and calls Rasterise for a character not seen before; Place then picks a spot, Blit copies the
 * coverage and UvOf gives the texture rectangle. Characters without a shape go through BoxGlyph.
 * Metrics and kerning use the same caches, so measuring and drawing share one scale.
 */
#include "Engine/Render/Font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <fstream>

#include "Engine/Core/Log.h"
#include "Engine/Core/StartupHooks.h"
#include "Engine/Render/Texture.h"

namespace Tessaron::Engine {

namespace {
constexpr int MinSize = 1, MaxSize = 512;
// Lies beyond Unicode's last code point, 0x10FFFF, so the shared box can sit in the same map as
// real characters.
constexpr char32_t BoxKey = 0xFFFFFFFFu;
// Where Debian's fonts-dejavu-core puts its faces: the engine's built-in default.
constexpr const char* SystemRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* SystemBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

Handle<Font> g_default;
void ResetDefault() {
    Object::DestroyImmediate(g_default.Get());
    g_default = nullptr;
}
TESSARON_BEFORE_SCENE(ResetDefault);

// Doubles from 256 until sixteen ems fit across, stopping at 2048: size 16 gets 256, size 20 needs
// 320 and gets 512, and sizes above 128 stay at 2048 with fewer ems to a row.
int AtlasSide(int size) {
    int side = 256;
    while (side < size * 16 && side < 2048) side *= 2;
    return side;
}
}  // namespace

// info points into bytes, so the buffer must stay alive and unmoved for as long as the face is
// used.
struct Font::Face {
    std::vector<unsigned char> bytes;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;
};

struct Font::SizeCache {
    int size = 0;
    float scale = 1;  // font units to pixels
    float ascent = 0, lineHeight = 0;
    std::unique_ptr<Texture2D> atlas;
    int side = 0;
    int penX = 1, penY = 1, rowHeight = 0;  // shelf packing, from the top left
    // Set once a glyph finds no room; from then on nothing more is placed in this atlas, though
    // glyphs already cached keep drawing.
    bool full = false;
    // ASCII and Latin-1, nearly all the text there is, in a flat table; the rest by map.
    static constexpr char32_t FlatCount = 256;
    std::array<Glyph, FlatCount> flat;
    std::bitset<FlatCount> flatKnown;
    std::unordered_map<char32_t, Glyph> glyphs;
};

Font::Font(std::string name) : Asset(std::move(name)) {}
// Defined here because the unique_ptr members need the complete Face and SizeCache types to
// destroy them.
Font::~Font() = default;

Font* Font::Load(const std::filesystem::path& file, const std::string& name) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Log::Warning("Font: cannot read " + file.string());
        return nullptr;
    }
    auto face = std::make_unique<Face>();
    // In one read: a face is hundreds of kilobytes, and every scene that wants it loads it.
    in.seekg(0, std::ios::end);
    // tellg gives -1 on failure; that and an empty file both leave bytes empty, which the offset
    // test below turns into a logged failure.
    const std::streamoff length = in.tellg();
    in.seekg(0, std::ios::beg);
    if (length > 0) {
        face->bytes.resize(static_cast<size_t>(length));
        if (!in.read(reinterpret_cast<char*>(face->bytes.data()), length)) face->bytes.clear();
    }
    int offset = face->bytes.empty() ? -1 : stbtt_GetFontOffsetForIndex(face->bytes.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&face->info, face->bytes.data(), offset)) {
        Log::Warning("Font: " + file.string() + " is not a TrueType font");
        return nullptr;
    }
    stbtt_GetFontVMetrics(&face->info, &face->ascent, &face->descent, &face->lineGap);
    auto font = std::make_unique<Font>(name);
    font->face_ = std::move(face);
    return Assets::Adopt(std::move(font));
}

Font* Font::Default() {
    if (Font* f = g_default.Get()) return f;
    Font* f = nullptr;
    if (std::filesystem::exists(SystemRegular)) f = Load(SystemRegular, "Default");
    // The bold face is looked for only when the regular one loaded; without it BoldFace answers
    // with the font itself.
    if (f && std::filesystem::exists(SystemBold)) {
        if (Font* bold = Load(SystemBold, "Default Bold")) f->SetBoldFace(bold);
    }
    if (!f) {
        Log::Warning("Font: no default face installed; text draws as boxes.");
        f = Assets::Adopt(std::make_unique<Font>("Default"));
    }
    g_default = f;
    return f;
}

Font* Font::BoldFace() const {
    Font* b = bold_.Get();
    return b ? b : const_cast<Font*>(this);
}

// Expects a size already clamped by the caller. Caches are held by pointer, so last_ and
// references handed out stay valid while the map grows.
Font::SizeCache& Font::CacheFor(int size) {
    if (last_ && size == lastSize_) return *last_;
    auto& slot = sizes_[size];
    lastSize_ = size;
    if (slot) return *(last_ = slot.get());
    slot = std::make_unique<SizeCache>();
    SizeCache& c = *slot;
    c.size = size;
    if (face_) {
        c.scale = stbtt_ScaleForMappingEmToPixels(&face_->info, static_cast<float>(size));
        c.ascent = static_cast<float>(face_->ascent) * c.scale;
        // Descent is normally negative in font units, so subtracting it adds the part below the
        // baseline.
        c.lineHeight = static_cast<float>(face_->ascent - face_->descent + face_->lineGap) * c.scale;
    } else {
        // With no face the metrics are fixed shares of the size: at 20 px the ascent is 16 and the
        // line height 23.
        c.ascent = 0.8f * static_cast<float>(size);
        c.lineHeight = 1.15f * static_cast<float>(size);
    }
    c.side = AtlasSide(size);
    c.atlas = std::make_unique<Texture2D>(c.side, c.side, Name() + " atlas " + std::to_string(size));
    // White with no coverage: tinting the atlas gives the text's colour.
    uint8_t* px = c.atlas->MutablePixels();
    for (size_t i = 0, n = static_cast<size_t>(c.side) * static_cast<size_t>(c.side); i < n; ++i) {
        px[i * 4] = px[i * 4 + 1] = px[i * 4 + 2] = 255;
        px[i * 4 + 3] = 0;
    }
    c.atlas->Apply();
    last_ = &c;
    return c;
}

namespace {
// Finds room for a w x h bitmap (with a pixel of gap); false when the atlas is full.
bool Place(int& penX, int& penY, int& rowHeight, int side, int w, int h, int& outX, int& outY) {
    // A bitmap too large even for an empty atlas is turned away before the pen moves.
    if (w + 2 > side || h + 2 > side) return false;
    // Starts a new shelf below the tallest bitmap of this one. With side 256, penX 250 and w 10,
    // 261 exceeds 256, so the pen returns to 1 and drops by rowHeight + 1.
    if (penX + w + 1 > side) {
        penX = 1;
        penY += rowHeight + 1;
        rowHeight = 0;
    }
    if (penY + h + 1 > side) return false;
    outX = penX;
    outY = penY;
    penX += w + 1;
    rowHeight = std::max(rowHeight, h);
    return true;
}

void Blit(Texture2D& atlas, int side, int x, int y, int w, int h, const unsigned char* alpha) {
    uint8_t* px = atlas.MutablePixels();
    for (int row = 0; row < h; ++row) {
        // The texture keeps its bottom row first; the bitmap comes top row first.
        size_t texRow = static_cast<size_t>(side - 1 - (y + row));
        for (int col = 0; col < w; ++col)
            px[(texRow * static_cast<size_t>(side) + static_cast<size_t>(x + col)) * 4 + 3] =
                alpha[static_cast<size_t>(row) * static_cast<size_t>(w) + static_cast<size_t>(col)];
    }
    atlas.Apply();
}

// Flips the packing's top-left origin to the texture's bottom-left one. With side 256, y 1 and h
// 20 the rectangle's lower edge is 235/256.
Rect UvOf(int side, int x, int y, int w, int h) {
    float s = static_cast<float>(side);
    return {static_cast<float>(x) / s, static_cast<float>(side - (y + h)) / s, static_cast<float>(w) / s,
            static_cast<float>(h) / s};
}
}  // namespace

Font::Glyph Font::BoxGlyph(SizeCache& c, int size) {
    Glyph g;
    g.missing = true;
    // The minimums keep the box hollow at tiny sizes: 3 x 4 with a stroke of 1 leaves a 1 x 2
    // hole. At size 20 the box is 10 x 14 with an advance of 13.
    const int w = std::max(3, static_cast<int>(std::lround(0.5f * static_cast<float>(size)))),
              h = std::max(4, static_cast<int>(std::lround(0.7f * static_cast<float>(size))));
    const int stroke = std::max(1, size / 14);
    g.advance = static_cast<float>(w) + std::max(1.0f, 0.15f * static_cast<float>(size));
    g.x0 = std::max(0.5f, 0.07f * static_cast<float>(size));
    g.x0 = std::round(g.x0);
    g.y0 = -static_cast<float>(h);
    g.x1 = g.x0 + static_cast<float>(w);
    g.y1 = 0;
    std::vector<unsigned char> bmp(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (x < stroke || y < stroke || x >= w - stroke || y >= h - stroke)
                bmp[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] = 255;
    int ax = 0, ay = 0;
    if (!c.full && Place(c.penX, c.penY, c.rowHeight, c.side, w, h, ax, ay)) {
        Blit(*c.atlas, c.side, ax, ay, w, h, bmp.data());
        g.uv = UvOf(c.side, ax, ay, w, h);
    } else {
        g.x1 = g.x0;  // nowhere to draw it: it keeps its advance only
    }
    return g;
}

Font::Glyph Font::Rasterise(SizeCache& c, char32_t cp, int size) {
    if (!face_) return BoxGlyph(c, size);
    int index = stbtt_FindGlyphIndex(&face_->info, static_cast<int>(cp));
    // Index 0 is the face's missing-glyph entry. Characters that map to it share one box per size,
    // cached under BoxKey, so they take atlas room only once.
    if (index == 0 && cp != 0) {
        auto it = c.glyphs.find(BoxKey);
        if (it == c.glyphs.end()) it = c.glyphs.emplace(BoxKey, BoxGlyph(c, size)).first;
        return it->second;
    }
    Glyph g;
    int advance = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&face_->info, index, &advance, &lsb);
    g.advance = static_cast<float>(advance) * c.scale;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&face_->info, index, c.scale, c.scale, &x0, &y0, &x1, &y1);
    const int w = x1 - x0, h = y1 - y0;
    // Nothing to place, but the advance is already set, so the pen still moves.
    if (w <= 0 || h <= 0) return g;  // a space
    std::vector<unsigned char> bmp(static_cast<size_t>(w) * static_cast<size_t>(h));
    stbtt_MakeGlyphBitmap(&face_->info, bmp.data(), w, h, w, c.scale, c.scale, index);
    int ax = 0, ay = 0;
    if (c.full || !Place(c.penX, c.penY, c.rowHeight, c.side, w, h, ax, ay)) {
        if (!c.full) Log::Warning("Font: the " + std::to_string(size) + " px atlas of " + Name() + " is full");
        // Setting the flag after the warning keeps it to one per size. The glyph returned has its
        // advance but an empty quad, so the text's layout holds.
        c.full = true;
        return g;
    }
    Blit(*c.atlas, c.side, ax, ay, w, h, bmp.data());
    // stb's box is relative to the baseline with y down, the same convention as Glyph, so it is
    // taken over unchanged.
    g.x0 = static_cast<float>(x0);
    g.y0 = static_cast<float>(y0);
    g.x1 = static_cast<float>(x1);
    g.y1 = static_cast<float>(y1);
    g.uv = UvOf(c.side, ax, ay, w, h);
    return g;
}

const Font::Glyph& Font::GlyphFor(char32_t cp, int size) {
    size = std::clamp(size, MinSize, MaxSize);
    SizeCache& c = CacheFor(size);
    if (cp < SizeCache::FlatCount) {
        if (!c.flatKnown[cp]) {
            c.flat[cp] = Rasterise(c, cp, size);
            c.flatKnown.set(cp);
        }
        return c.flat[cp];
    }
    auto it = c.glyphs.find(cp);
    if (it != c.glyphs.end()) return it->second;
    Glyph g = Rasterise(c, cp, size);
    // Rasterise may itself have added the shared box to this map, so the glyph is inserted afresh
    // rather than through the earlier iterator. References into an unordered_map survive
    // rehashing, so the result stays valid as more glyphs arrive.
    return c.glyphs.emplace(cp, g).first->second;
}

float Font::Kerning(char32_t left, char32_t right, int size) {
    if (!face_) return 0;
    size = std::clamp(size, MinSize, MaxSize);
    return static_cast<float>(stbtt_GetCodepointKernAdvance(&face_->info, static_cast<int>(left),
                                                            static_cast<int>(right))) *
           CacheFor(size).scale;
}

float Font::Ascent(int size) { return CacheFor(std::clamp(size, MinSize, MaxSize)).ascent; }
float Font::LineHeight(int size) { return CacheFor(std::clamp(size, MinSize, MaxSize)).lineHeight; }

Texture2D* Font::Atlas(int size) {
    // Looks up without creating. Ascent, LineHeight and, with a face, Kerning build the cache too,
    // so an atlas can exist before its first glyph.
    auto it = sizes_.find(std::clamp(size, MinSize, MaxSize));
    return it == sizes_.end() ? nullptr : it->second->atlas.get();
}

}  // namespace Tessaron::Engine
