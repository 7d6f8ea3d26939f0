/*
 * Records interface quads on the CPU while behaviours run and turns them into batched draws when
 * the pass ends. The Gui functions work on one shared state, `g`: its colours, transform, groups
 * and depth shape the quads that AddQuad stores with their texture and clip. Text goes through a
 * cache of laid-out lines, so a repeated label only offsets stored glyph quads. GuiSystem brackets
 * the work: BeforeInterfacePass empties the record, BeforeOnGUI resets the drawing state, and
 * AfterInterfacePass orders the segments by depth, merges neighbouring quads and hands them to
 * GLDevice.
 */
#include "Engine/Render/Gui.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "Engine/Core/StartupHooks.h"
#include "Engine/Platform/Text.h"
#include "Engine/Render/Display.h"
#include "Engine/Render/Font.h"
#include "Engine/Render/GLDevice.h"
#include "Engine/Render/Graphics.h"
#include "Engine/Render/Texture.h"

namespace Tessaron::Engine {

GuiStyle GuiStyle::DefaultLabel() {
    GuiStyle s;
    s.fontSize = 13;
    s.alignment = TextAnchor::UpperLeft;
    s.wordWrap = true;
    s.clipping = TextClipping::Clip;
    s.textColor = {0.9f, 0.9f, 0.9f, 1};
    return s;
}

namespace {

// What a recorded quad draws with; its four corners are in State::verts, in the same order.
struct QuadInfo {
    const Texture* texture;
    int clip;  // index into clips, -1 for none
};

// A run of quads, from begin up to but not including end, drawn at one depth. Runs are sorted as
// units, so inside one the order of recording stays.
struct Segment {
    int depth;
    size_t begin, end;
    size_t order;
};

// `clip` already includes the clips of the enclosing groups, so only the innermost group has to be
// looked at.
struct Group {
    Vec2 origin;  // the group's top-left corner in interface coordinates (before the transform)
    int clip;
};

// A character's unrounded place from the left end of its line. Spaces are kept here, because
// wrapping needs their positions.
struct PlacedGlyph {
    char32_t codepoint;
    float x;
};
// A drawn glyph of a laid-out line, in whole pixels from the line's left end on its baseline,
// with the atlas corners as the quad takes them.
struct GlyphQuad {
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
};
struct Line {
    float width;
    // While Build places characters these index `placed`; its last loop rewrites them to index
    // `quads`, which has no entry for a blank glyph.
    uint32_t first, count;  // into Layout::quads
};
// Everything a label needs of its text once laid out: a drawn label only offsets these.
struct Layout {
    std::vector<GlyphQuad> quads;
    std::vector<Line> lines;
    float width = 0;
    float lineHeight = 0, ascent = 0;  // ascent rounded to the pixel
    const Texture* atlas = nullptr;
};

// Vertices written in place as quads are recorded: no value-initialising of what is
// overwritten at once, and the storage is kept between passes.
class VertexBuffer {
public:
    // The returned pointer holds only until the next Append4, which may move the storage. Capacity
    // starts at 1024 and doubles, so one Grow is enough for four more vertices.
    GLDevice::GuiVertex* Append4() {
        if (size_ + 4 > capacity_) Grow();
        GLDevice::GuiVertex* v = data_.get() + size_;
        size_ += 4;
        return v;
    }
    void Clear() { size_ = 0; }
    const GLDevice::GuiVertex* Data() const { return data_.get(); }
    size_t Size() const { return size_; }
    std::span<const GLDevice::GuiVertex> Span() const { return {data_.get(), size_}; }

private:
    void Grow() {
        const size_t capacity = std::max<size_t>(1024, capacity_ * 2);
        // std::make_unique would zero the whole array here; plain new[] leaves it unset.
        std::unique_ptr<GLDevice::GuiVertex[]> grown(new GLDevice::GuiVertex[capacity]);
        if (size_) std::memcpy(grown.get(), data_.get(), size_ * sizeof(GLDevice::GuiVertex));
        data_ = std::move(grown);
        capacity_ = capacity;
    }
    std::unique_ptr<GLDevice::GuiVertex[]> data_;
    size_t size_ = 0, capacity_ = 0;
};

struct State {
    // Recorded quads: four corners each in verts, what they draw with in quads.
    VertexBuffer verts;
    std::vector<QuadInfo> quads;
    std::vector<Segment> segments;
    bool segmentOpen = false;
    std::vector<Rect> clips;  // screen pixels, top-left origin
    std::vector<Group> groups;
    std::vector<Mat4> savedTransforms;
    Mat4 matrix{1.0f};
    // True while `matrix` equals the identity, so that AddQuad can skip the multiplication. Change
    // the matrix through SetMatrix, or set both together as the resets do.
    bool identity = true;
    Color color{1, 1, 1, 1}, content{1, 1, 1, 1};
    int depth = 0;
    int lastQuads = 0, lastBatches = 0;
    // Whether this pass builds geometry at all (see Gui::BuildsGeometry), and whether it was
    // asked for with no display to draw it on.
    bool build = true, headlessGeometry = false;
    bool passOpen = false;  // between the scene system's calls before and after the pass
    // Submission buffers, kept between passes.
    std::vector<Segment> ordered;
    std::vector<GLDevice::GuiBatch> batches;
    // Text layouts.
    std::unordered_map<std::string, Layout> layouts;
    std::string key;
    std::u32string scratch;
    std::vector<PlacedGlyph> placed;
    Gui::TextCacheStats stats;
};
State g;

GuiSystem* g_system = nullptr;
Scene* g_systemScene = nullptr;

bool DrawingPossible() { return !Graphics::IsBatchMode() && GLDevice::Available(); }
// Geometry is also built when asked for without a display. The end of the pass tests
// DrawingPossible on its own, so such quads are counted but not drawn.
void UpdateBuild() { g.build = g.headlessGeometry || DrawingPossible(); }

void ResetGui() {
    g.verts.Clear();
    g.quads.clear();
    g.segments.clear();
    g.segmentOpen = false;
    g.clips.clear();
    g.groups.clear();
    g.savedTransforms.clear();
    g.matrix = Mat4(1.0f);
    g.identity = true;
    g.color = g.content = Color(1, 1, 1, 1);
    g.depth = 0;
    g.layouts.clear();
    g.stats = {};
    g.headlessGeometry = false;
    g.passOpen = false;
    // Comes last because it reads headlessGeometry, which was just cleared.
    UpdateBuild();
}
TESSARON_BEFORE_SCENE(ResetGui);

// The layer draws through the scene's GuiSystem; the first call in a scene makes it.
void EnsureSystem() {
    // A pass is only open while a system is registered, so calls inside it need no scene lookup.
    if (g.passOpen) return;
    Scene* s = Scene::Active();
    if (s && (g_system == nullptr || g_systemScene != s)) s->System<GuiSystem>();
}

// Closing the segment makes the next quad start a new one at depth 0, so one behaviour's SetDepth
// cannot reach another's quads. Groups and transforms left open are dropped as well.
void ResetBehaviourState() {
    g.segmentOpen = false;
    g.groups.clear();
    g.savedTransforms.clear();
    g.matrix = Mat4(1.0f);
    g.identity = true;
    g.color = g.content = Color(1, 1, 1, 1);
    g.depth = 0;
}

// begin and end both start at the next quad's index: opened after 12 quads, a segment runs from 12
// to 12 until AddQuad moves its end.
void OpenSegment() {
    g.segments.push_back({g.depth, g.quads.size(), g.quads.size(), g.segments.size()});
    g.segmentOpen = true;
}

inline Segment& CurrentSegment() {
    if (!g.segmentOpen) OpenSegment();
    return g.segments.back();
}

int CurrentClip() { return g.groups.empty() ? -1 : g.groups.back().clip; }
Vec2 Origin() { return g.groups.empty() ? Vec2(0, 0) : g.groups.back().origin; }

Vec2 ToScreen(Vec2 p) {
    if (g.identity) return p;
    Vec4 q = g.matrix * Vec4(p.x, p.y, 0, 1);
    return {q.x, q.y};
}

// The screen box of an interface rectangle (its transformed corners' bounds).
Rect ScreenBox(const Rect& r) {
    if (g.identity) return r;
    Vec2 c[4] = {ToScreen({r.x, r.y}), ToScreen({r.XMax(), r.y}), ToScreen({r.x, r.YMax()}),
                 ToScreen({r.XMax(), r.YMax()})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Vec2& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// Rectangles that do not meet give a size of zero, not a negative one: x from 0 to 10 against 20
// to 25 gives x 20 and width max(0, 10 - 20) = 0.
Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.XMax(), b.XMax()), y1 = std::min(a.YMax(), b.YMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Expects the group origin to be added already, and returns an index that holds until `clips` is
// cleared. Under a rotation the clip is the bounding box of the turned rectangle, since a scissor
// is axis-aligned.
int PushClip(const Rect& interfaceRect) {
    Rect box = ScreenBox(interfaceRect);
    int parent = CurrentClip();
    if (parent >= 0) box = Intersect(box, g.clips[static_cast<size_t>(parent)]);
    g.clips.push_back(box);
    return static_cast<int>(g.clips.size()) - 1;
}

// Takes corners relative to the current group and adds its origin here, so callers must not.
// Nothing is recorded for a fully transparent colour, an empty or inverted rectangle, or a quad
// whose screen bounds lie outside its clip.
void AddQuad(const Texture* texture, int clip, Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1, Color c) {
    if (c.a <= 0.0f) return;
    if (p1.x <= p0.x || p1.y <= p0.y) return;
    if (!g.groups.empty()) {
        const Vec2 o = g.groups.back().origin;
        p0 += o;
        p1 += o;
    }
    Vec2 s[4];
    float x0, x1, y0, y1;
    if (g.identity) {
        s[0] = p0;
        s[1] = {p1.x, p0.y};
        s[2] = p1;
        s[3] = {p0.x, p1.y};
        x0 = p0.x, x1 = p1.x, y0 = p0.y, y1 = p1.y;
    } else {
        const Vec2 corners[4] = {p0, {p1.x, p0.y}, p1, {p0.x, p1.y}};
        for (int i = 0; i < 4; ++i) {
            const Vec4 q = g.matrix * Vec4(corners[i].x, corners[i].y, 0, 1);
            s[i] = {q.x, q.y};
        }
        x0 = std::min({s[0].x, s[1].x, s[2].x, s[3].x});
        x1 = std::max({s[0].x, s[1].x, s[2].x, s[3].x});
        y0 = std::min({s[0].y, s[1].y, s[2].y, s[3].y});
        y1 = std::max({s[0].y, s[1].y, s[2].y, s[3].y});
    }
    if (clip >= 0) {
        const Rect& cr = g.clips[static_cast<size_t>(clip)];
        if (x1 <= cr.x || y1 <= cr.y || x0 >= cr.XMax() || y0 >= cr.YMax()) return;
    }
    // Has to run before the quad is pushed: a segment opened here takes the current quad count as
    // its begin, and would otherwise miss this quad.
    CurrentSegment();
    GLDevice::GuiVertex* v = g.verts.Append4();
    v[0] = {s[0].x, s[0].y, uv0.x, uv0.y, c.r, c.g, c.b, c.a};
    v[1] = {s[1].x, s[1].y, uv1.x, uv0.y, c.r, c.g, c.b, c.a};
    v[2] = {s[2].x, s[2].y, uv1.x, uv1.y, c.r, c.g, c.b, c.a};
    v[3] = {s[3].x, s[3].y, uv0.x, uv1.y, c.r, c.g, c.b, c.a};
    g.quads.push_back({texture, clip});
    g.segments.back().end = g.quads.size();
}

Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// ---- Text layout -------------------------------------------------------------------------

Font* FontOf(const GuiStyle& style) {
    Font* f = style.font.Get();
    if (!f) f = Font::Default();
    return style.bold ? f->BoldFace() : f;
}

int SizeOf(const GuiStyle& style) { return std::clamp(style.fontSize, 1, 512); }

// Joins surrogate pairs into one code point: D83D DE00 becomes 0x10000 + (0x3D << 10) + 0x200 =
// 0x1F600. A surrogate without its partner is passed on as it is.
void Decode(std::string_view text, std::u32string& out) {
    out.clear();
    std::u16string u16 = Text::Utf8ToUtf16(text);
    for (size_t i = 0; i < u16.size(); ++i) {
        char32_t c = u16[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < u16.size() && u16[i + 1] >= 0xDC00 && u16[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (u16[i + 1] - 0xDC00);
            ++i;
        }
        out.push_back(c);
    }
}

// Places characters with a moving pen, breaking at newlines and, when `wrap` is above zero, before
// a character that would pass that width; then turns the placed characters into quads. Even an
// empty text gives one line, and a trailing newline adds an empty one.
void Build(Layout& L, Font& font, int size, float wrap, std::string_view text) {
    Decode(text, g.scratch);
    std::vector<PlacedGlyph>& placed = g.placed;
    placed.clear();
    L.quads.clear();
    L.lines.clear();
    uint32_t lineStart = 0;
    float pen = 0;
    int lastSpace = -1;  // index in placed of the last space on this line
    char32_t prev = 0;
    auto endLine = [&](float width) {
        L.lines.push_back({width, lineStart, static_cast<uint32_t>(placed.size()) - lineStart});
        lineStart = static_cast<uint32_t>(placed.size());
        pen = 0;
        lastSpace = -1;
        prev = 0;
    };
    for (char32_t cp : g.scratch) {
        if (cp == '\r') continue;
        if (cp == '\n') {
            endLine(pen);
            continue;
        }
        const Font::Glyph& gl = font.GlyphFor(cp, size);
        float x = pen + (prev ? font.Kerning(prev, cp, size) : 0.0f);
        bool lineHasGlyphs = placed.size() > lineStart;
        // A space never causes a break and may hang past the edge. The first character of a line
        // is placed however wide it is, so no line stays empty through wrapping. The 0.01 keeps
        // text that fits exactly on its line despite float error.
        if (wrap > 0 && lineHasGlyphs && cp != ' ' && x + gl.advance > wrap + 0.01f) {
            // Without kerning, with letters 10 wide, a space 5 and wrap 40, the d of "ab cd" would
            // end at 45. The line then ends at the space with width 20, c moves from 25 to 0, and
            // d follows at 10.
            if (lastSpace >= 0) {
                // The words after the last space move down; the space itself goes.
                float width = placed[static_cast<size_t>(lastSpace)].x;
                std::vector<PlacedGlyph> carried(placed.begin() + lastSpace + 1, placed.end());
                // The cut comes before endLine, which counts the line's characters from the size
                // of `placed`. The carried ones are added back afterwards and so belong to the
                // next line.
                placed.resize(static_cast<size_t>(lastSpace));
                endLine(width);
                float shift = carried.empty() ? x : carried.front().x;
                for (PlacedGlyph p : carried) {
                    p.x -= shift;
                    placed.push_back(p);
                }
                pen = x - shift;
                // endLine cleared prev; restoring it keeps the kerning between the last carried
                // character and this one.
                if (!carried.empty()) prev = carried.back().codepoint;
                x = pen + (prev ? font.Kerning(prev, cp, size) : 0.0f);
            } else {
                // With no space to break at, the word itself is split before this character.
                endLine(pen);
                x = 0;
            }
        }
        if (cp == ' ') lastSpace = static_cast<int>(placed.size());
        placed.push_back({cp, x});
        pen = x + gl.advance;
        prev = cp;
    }
    endLine(pen);
    L.width = 0;
    for (const Line& l : L.lines) L.width = std::max(L.width, l.width);
    // The quads, once: whole pixels keep the glyphs as crisp as they were rasterised.
    for (Line& line : L.lines) {
        const uint32_t first = static_cast<uint32_t>(L.quads.size());
        for (uint32_t k = 0; k < line.count; ++k) {
            const PlacedGlyph& p = placed[line.first + k];
            const Font::Glyph& gl = font.GlyphFor(p.codepoint, size);
            // A glyph without width has already moved the pen, so it needs no quad.
            if (gl.x1 <= gl.x0) continue;
            const float gx = std::round(p.x);
            L.quads.push_back({gx + gl.x0, gl.y0, gx + gl.x1, gl.y1, gl.uv.x, gl.uv.YMax(), gl.uv.XMax(), gl.uv.y});
        }
        line.first = first;
        line.count = static_cast<uint32_t>(L.quads.size()) - first;
    }
    L.lineHeight = font.LineHeight(size);
    L.ascent = std::round(font.Ascent(size));
    L.atlas = L.quads.empty() ? nullptr : font.Atlas(size);
}

// The returned reference holds until a later miss clears the full cache; merely adding entries
// does not move the elements of an unordered_map. Finish with one layout before asking for the
// next.
const Layout& LayoutOf(Font& font, int size, float wrap, std::string_view text) {
    uint64_t id = font.InstanceId();
    // Widths are compared in 64ths of a pixel, so tiny changes can reuse a layout: 100.5 becomes
    // 6432. No wrapping is -1, which no positive width rounds to.
    int32_t w = wrap > 0 ? static_cast<int32_t>(std::lround(wrap * 64.0f)) : -1;
    g.key.clear();
    // The fixed-size fields come first and the text last, so keys need no separator to stay
    // distinct.
    g.key.append(reinterpret_cast<const char*>(&id), sizeof id);
    g.key.append(reinterpret_cast<const char*>(&size), sizeof size);
    g.key.append(reinterpret_cast<const char*>(&w), sizeof w);
    g.key.append(text.data(), text.size());
    auto it = g.layouts.find(g.key);
    if (it != g.layouts.end()) {
        ++g.stats.hits;
        return it->second;
    }
    ++g.stats.misses;
    // Changing texts (timers, scores) must not grow the cache without bound.
    if (g.layouts.size() >= 4096) g.layouts.clear();
    Layout& L = g.layouts[g.key];
    Build(L, font, size, wrap, text);
    return L;
}

// The share of the free width that goes left of the text. AlignY gives the same for the free
// height above it.
float AlignX(TextAnchor a) {
    switch (a) {
        case TextAnchor::UpperCenter:
        case TextAnchor::MiddleCenter:
        case TextAnchor::LowerCenter: return 0.5f;
        case TextAnchor::UpperRight:
        case TextAnchor::MiddleRight:
        case TextAnchor::LowerRight: return 1.0f;
        default: return 0.0f;
    }
}
float AlignY(TextAnchor a) {
    switch (a) {
        case TextAnchor::MiddleLeft:
        case TextAnchor::MiddleCenter:
        case TextAnchor::MiddleRight: return 0.5f;
        case TextAnchor::LowerLeft:
        case TextAnchor::LowerCenter:
        case TextAnchor::LowerRight: return 1.0f;
        default: return 0.0f;
    }
}

}  // namespace

namespace Gui {

Color GetColor() { return g.color; }
void SetColor(Color c) { g.color = c; }
Color GetContentColor() { return g.content; }
void SetContentColor(Color c) { g.content = c; }
const Mat4& GetMatrix() { return g.matrix; }
void SetMatrix(const Mat4& m) {
    g.matrix = m;
    g.identity = m == Mat4(1.0f);
}
// Applied after the current matrix, so the pivot is in coordinates already transformed by it. With
// y pointing down a positive angle turns clockwise: 90 degrees about (100, 100) takes (110, 100)
// to (100, 110).
void RotateAroundPivot(float degrees, Vec2 pivot) {
    Mat4 r = glm::translate(Mat4(1.0f), Vec3(pivot, 0)) *
             glm::rotate(Mat4(1.0f), glm::radians(degrees), Vec3(0, 0, 1)) *
             glm::translate(Mat4(1.0f), Vec3(-pivot, 0));
    SetMatrix(r * g.matrix);
}
void PushTransform() { g.savedTransforms.push_back(g.matrix); }
// A pop without a matching push falls back to the identity.
void PopTransform() {
    if (g.savedTransforms.empty()) {
        SetMatrix(Mat4(1.0f));
        return;
    }
    SetMatrix(g.savedTransforms.back());
    g.savedTransforms.pop_back();
}
int GetDepth() { return g.depth; }
void SetDepth(int depth) {
    EnsureSystem();
    g.depth = depth;
    // Retags the open segment, so quads this behaviour has already recorded move to the new depth
    // along with those to come.
    CurrentSegment().depth = depth;
}

void DrawTextureWithTexCoords(const Rect& r, const Texture* texture, const Rect& uv) {
    EnsureSystem();
    if (!g.build) return;
    // Screen y grows downwards and texture v upwards, so the top edge takes the larger v.
    AddQuad(texture, CurrentClip(), {r.x, r.y}, {r.XMax(), r.YMax()}, {uv.x, uv.YMax()}, {uv.XMax(), uv.y}, g.color);
}

void DrawTexture(const Rect& r, const Texture* texture) { DrawTextureWithTexCoords(r, texture, {0, 0, 1, 1}); }

void Label(const Rect& r, std::string_view text, const GuiStyle& style) { Label(r, text, style, style.textColor); }

void Label(const Rect& r, std::string_view text, const GuiStyle& style, Color textColor) {
    if (text.empty()) return;
    EnsureSystem();
    if (!g.build) return;
    Color c = Mul(Mul(textColor, g.content), g.color);
    if (c.a <= 0.0f) return;
    const Layout& L = LayoutOf(*FontOf(style), SizeOf(style), style.wordWrap ? r.width : 0.0f, text);
    int clip = CurrentClip();
    if (style.clipping == TextClipping::Clip) {
        Vec2 o = Origin();
        // Only the clip needs the group origin added here; AddQuad adds it to the glyph corners
        // itself.
        clip = PushClip({r.x + o.x, r.y + o.y, r.width, r.height});
    }
    const float lineHeight = L.lineHeight;
    const float blockHeight = lineHeight * static_cast<float>(L.lines.size());
    // Text taller than its rectangle makes the free height negative: with middle alignment, a
    // block 40 high in a height of 30 starts 5 pixels above the rectangle.
    const float top = std::round(r.y + (r.height - blockHeight) * AlignY(style.alignment));
    const float ax = AlignX(style.alignment);
    for (size_t i = 0; i < L.lines.size(); ++i) {
        const Line& line = L.lines[i];
        if (line.count == 0) continue;
        const float lx = std::round(r.x + (r.width - line.width) * ax);
        // The product is rounded, not the line height, so errors do not add up: at 15.4 the lines
        // sit 0, 15, 31 and 46 pixels down.
        const float baseline = top + L.ascent + std::round(lineHeight * static_cast<float>(i));
        for (uint32_t k = 0; k < line.count; ++k) {
            const GlyphQuad& q = L.quads[line.first + k];
            AddQuad(L.atlas, clip, {lx + q.x0, baseline + q.y0}, {lx + q.x1, baseline + q.y1}, {q.u0, q.v0}, {q.u1, q.v1}, c);
        }
    }
}

void BeginGroup(const Rect& r) {
    EnsureSystem();
    Vec2 o = Origin();
    // The clip is pushed before the group, while CurrentClip still names the parent. A group at
    // (10, 20) inside one at (100, 50) gets the origin (110, 70).
    int clip = PushClip({r.x + o.x, r.y + o.y, r.width, r.height});
    g.groups.push_back({o + Vec2(r.x, r.y), clip});
}

void EndGroup() {
    if (!g.groups.empty()) g.groups.pop_back();
}

// Lays the text out unwrapped whatever style.wordWrap says, so only newlines make further lines.
// The layout goes into the cache that Label uses.
Vec2 CalcSize(const GuiStyle& style, std::string_view text) {
    Font* font = FontOf(style);
    const int size = SizeOf(style);
    const Layout& L = LayoutOf(*font, size, 0.0f, text);
    return {L.width, font->LineHeight(size) * static_cast<float>(L.lines.size())};
}

float CalcHeight(const GuiStyle& style, std::string_view text, float width) {
    Font* font = FontOf(style);
    const int size = SizeOf(style);
    // Kept at one pixel or more because LayoutOf takes zero as no wrapping.
    const Layout& L = LayoutOf(*font, size, std::max(width, 1.0f), text);
    return font->LineHeight(size) * static_cast<float>(L.lines.size());
}

float ScreenWidth() { return static_cast<float>(Display::Width()); }
float ScreenHeight() { return static_cast<float>(Display::Height()); }
TextCacheStats TextCache() { return g.stats; }
void ResetTextCacheStats() { g.stats = {}; }
// Counts the quads recorded so far and falls to zero when the pass ends; LastPassQuadCount keeps
// the finished figure.
int QuadCount() { return static_cast<int>(g.quads.size()); }
bool BuildsGeometry() { return g.build; }
void SetGeometryWithoutDisplay(bool on) {
    g.headlessGeometry = on;
    UpdateBuild();
}
int LastPassQuadCount() { return g.lastQuads; }
int LastPassBatchCount() { return g.lastBatches; }

}  // namespace Gui

GuiSystem::GuiSystem(Scene& scene) {
    g_system = this;
    g_systemScene = &scene;
    UpdateBuild();
}

// Only the registered system clears the registration, so destroying an older one leaves its
// successor in place.
GuiSystem::~GuiSystem() {
    if (g_system == this) {
        g_system = nullptr;
        g_systemScene = nullptr;
        g.passOpen = false;
    }
}

void GuiSystem::BeforeInterfacePass(Scene& scene) {
    UpdateBuild();
    g.passOpen = g_system == this && g_systemScene == &scene;
    // Also discards whatever was recorded outside a pass since the last one.
    g.verts.Clear();
    g.quads.clear();
    g.segments.clear();
    g.clips.clear();
    ResetBehaviourState();
}

void GuiSystem::BeforeOnGUI(Scene&, const Behaviour&) { ResetBehaviourState(); }

void GuiSystem::AfterInterfacePass(Scene&) {
    g.passOpen = false;
    g.batches.clear();
    // Higher depths first, so the lowest lands on top; equal depths keep the pass's order. A
    // pass whose depths never rise is in that order already. The vertices stay where they were
    // recorded either way: a draw takes a run of quads recorded one after the other, of one
    // texture and one clip, so a reordered pass costs a draw where its order jumps, not a copy.
    bool inOrder = true;
    for (size_t i = 1; i < g.segments.size() && inOrder; ++i) inOrder = g.segments[i].depth <= g.segments[i - 1].depth;
    const std::vector<Segment>* order = &g.segments;
    if (!inOrder) {
        g.ordered.assign(g.segments.begin(), g.segments.end());
        std::stable_sort(g.ordered.begin(), g.ordered.end(),
                         [](const Segment& a, const Segment& b) { return a.depth > b.depth; });
        order = &g.ordered;
    }
    // Say quads 0 to 2 lie at depth 0 and 3 to 4 at depth 5: the order becomes 3, 4, 0, 1, 2, and
    // the jump from 4 to 0 starts a new batch even with the same texture and clip.
    for (const Segment& s : *order) {
        for (size_t i = s.begin; i < s.end; ++i) {
            const QuadInfo& q = g.quads[i];
            GLDevice::GuiBatch* last = g.batches.empty() ? nullptr : &g.batches.back();
            // Labels each push their own clip; equal rectangles still share one draw.
            const bool joins = last && static_cast<size_t>(last->firstQuad + last->quadCount) == i &&
                               last->texture == q.texture &&
                               (last->clip == q.clip || (last->clip >= 0 && q.clip >= 0 &&
                                                         last->clipRect == g.clips[static_cast<size_t>(q.clip)]));
            if (!joins) {
                GLDevice::GuiBatch b;
                b.texture = q.texture;
                b.clip = q.clip;
                // The batch carries its own copy of the rectangle, so `clips` can be emptied
                // without affecting it.
                if (q.clip >= 0) b.clipRect = g.clips[static_cast<size_t>(q.clip)];
                b.firstQuad = static_cast<int>(i);
                g.batches.push_back(b);
            }
            ++g.batches.back().quadCount;
        }
    }
    // Taken before the lists are emptied and whether or not anything is drawn, so the figures also
    // work without a display.
    g.lastQuads = static_cast<int>(g.quads.size());
    g.lastBatches = static_cast<int>(g.batches.size());
    if (DrawingPossible())
        GLDevice::DrawGui(g.verts.Span(), g.batches, std::max(Display::Width(), 1), std::max(Display::Height(), 1));
    // The vertices are released only after DrawGui, which reads them through a span into this
    // buffer.
    g.verts.Clear();
    g.quads.clear();
    g.segments.clear();
    g.clips.clear();
    g.segmentOpen = false;
}

}  // namespace Tessaron::Engine
