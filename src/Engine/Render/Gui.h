#pragma once
// Immediate-mode interface drawing, for the OnGUI pass.
//
// Coordinates are pixels from the top-left corner of the drawable, x right, y down. Every
// call records what it draws; when the pass ends the drawing of each behaviour's OnGUI is
// put in order by its depth (SetDepth, 0 unless set during that OnGUI; the lower depth is
// drawn on top, ties in the pass's order) and submitted over the frame the cameras drew.
// Calls outside the pass are dropped with the next pass. In batch mode the drawing is built
// and ordered all the same and then thrown away.
//
// Geometry nothing will ever draw is not built: with no display open the pass runs as ever
// (every OnGUI with its input, layout, measuring and hit tests) but the drawing calls record
// no quads, unless something asked to see them (SetGeometryWithoutDisplay).
//
// What a call draws is tinted by the global colour (SetColor); text also by the content
// colour (SetContentColor) and its style's text colour. The drawing transform (SetMatrix,
// RotateAroundPivot, Push/PopTransform) maps interface points before they reach the screen.
// A group (BeginGroup/EndGroup) clips what is drawn inside it to its rectangle and makes its
// top-left corner the origin; groups nest, each clipping within its parent.
//
// Text is UTF-8. A style names a font (the engine's default when none), an integer size in
// pixels, an alignment within the rectangle, word wrap, bold (the font's bold face) and
// clipping. Measurement goes through the same line layout as drawing, and laid-out text is
// cached by font, size, wrap width and text.
#include <cstdint>
#include <string_view>

#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/Core/Rect.h"
#include "Engine/Core/Scene.h"

namespace Tessaron::Engine {

class Font;
class Texture;

enum class TextAnchor : uint8_t {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

enum class TextClipping : uint8_t { Overflow, Clip };

struct GuiStyle {
    Handle<Font> font;  // null: Font::Default()
    int fontSize = 13;  // pixels; below 1 draws at 1
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wordWrap = false;
    bool bold = false;
    TextClipping clipping = TextClipping::Clip;
    Color textColor{1, 1, 1, 1};

    // The default label: the default font at 13 pixels, upper left, word wrap, clipped,
    // light grey text.
    static GuiStyle DefaultLabel();
};

namespace Gui {

// ---- State ------------------------------------------------------------------------------
Color GetColor();
void SetColor(Color c);
Color GetContentColor();
void SetContentColor(Color c);
const Mat4& GetMatrix();
void SetMatrix(const Mat4& m);
// Turns what follows by `degrees` (clockwise on screen, as y runs down) about an interface
// point, after the current transform.
void RotateAroundPivot(float degrees, Vec2 pivot);
void PushTransform();  // saves the current transform
void PopTransform();   // brings the last saved one back; an unmatched pop sets identity
int GetDepth();
void SetDepth(int depth);

// ---- Drawing ----------------------------------------------------------------------------
// The texture stretched over the rectangle (null: plain white), tinted by the colour.
void DrawTexture(const Rect& r, const Texture* texture);
// Part of the texture: `uv` in texture coordinates (0..1, y up, beyond 1 repeats when the
// texture repeats); the rectangle's top edge shows uv.y + uv.height.
void DrawTextureWithTexCoords(const Rect& r, const Texture* texture, const Rect& uv);
void Label(const Rect& r, std::string_view text, const GuiStyle& style);
// The same in the given text colour in place of the style's.
void Label(const Rect& r, std::string_view text, const GuiStyle& style, Color textColor);

void BeginGroup(const Rect& r);
void EndGroup();  // an unmatched end is ignored

// ---- Measuring --------------------------------------------------------------------------
// Width of the widest line and the height of all lines, with no wrapping.
Vec2 CalcSize(const GuiStyle& style, std::string_view text);
// Height of the text wrapped at `width` (the style's word-wrap switch aside).
float CalcHeight(const GuiStyle& style, std::string_view text, float width);

// ---- Figures ----------------------------------------------------------------------------
float ScreenWidth();   // the drawable, pixels
float ScreenHeight();
struct TextCacheStats {
    uint64_t hits = 0, misses = 0;
};
TextCacheStats TextCache();
void ResetTextCacheStats();
// Whether the drawing calls record quads: with a display to draw on, or when asked for
// without one. Drawing that only feeds quads may be skipped where this is false.
bool BuildsGeometry();
// Records the quads with no display open as well, for whatever inspects them; each scene
// load switches it off again.
void SetGeometryWithoutDisplay(bool on);
// Quads recorded so far in the current pass, and submitted by the last one (none recorded
// unless BuildsGeometry).
int QuadCount();
int LastPassQuadCount();
int LastPassBatchCount();  // draws the last pass took (runs of one texture and one clip)

}  // namespace Gui

// The scene system that orders and submits each pass; made on first use of the layer, or
// by `scene.System<GuiSystem>()`.
class GuiSystem final : public SceneSystem {
public:
    explicit GuiSystem(Scene&);
    ~GuiSystem() override;
    void BeforeInterfacePass(Scene&) override;
    void BeforeOnGUI(Scene&, const Behaviour&) override;
    void AfterInterfacePass(Scene&) override;
};

}  // namespace Tessaron::Engine
