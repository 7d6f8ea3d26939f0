#pragma once
// Every texture the interface draws with, generated pixel by pixel from signed-distance
// shapes on first use and kept for the run (made again if destroyed). All but the two cubes
// are white with the shape in their alpha, so one texture serves any colour through the
// drawing tint. Shapes are in texture pixels from the top left, y down, at pixel centres.
#include <array>
#include <string>
#include <vector>

#include "Engine/Core/Math.h"
#include "Engine/Render/Texture.h"

namespace Tessaron::Core {

class UiSprites {
public:
    UiSprites() = delete;

    static constexpr int SliceSize = 128, SliceRadius = 24, SliceBorder = 4, SliceCorner = 32;
    static constexpr int GlowSize = 192, GlowInset = 48, GlowCorner = 80;

    // The isometric cube's faces, (u, v) pairs in 0..1 with v down.
    static const std::array<float, 8> TopFace, LeftFace, RightFace;

    struct Sprite {
        std::string name;
        Engine::Texture2D* texture = nullptr;
        int border = 0;
    };

    static Engine::Texture2D* Sheen();
    static Engine::Texture2D* CardFill();
    static Engine::Texture2D* CardBorder();
    static Engine::Texture2D* CardGlow();
    static Engine::Texture2D* Bracket();
    static Engine::Texture2D* Dot();
    static Engine::Texture2D* DiscGlow();
    static Engine::Texture2D* GridTile();
    static Engine::Texture2D* IsoCube();
    static Engine::Texture2D* IconCube();
    static Engine::Texture2D* IsoFloor();
    static Engine::Texture2D* IconDice();
    static Engine::Texture2D* IconViewfinder();
    static Engine::Texture2D* IconChevron();
    static Engine::Texture2D* IconWeapon();
    static Engine::Texture2D* IconSpecial();
    static std::vector<Sprite> All();
    static void ResetStatics();

    // The shapes (signed distances in pixels, negative inside) and their coverage.
    static float Cover(float d);
    static Engine::Color White(float a);
    static float RoundBox(float x, float y, float hw, float hh, float r);
    static float Box(float x, float y, float left, float top, float w, float h);
    static float Seg(float x, float y, Engine::Vec2 a, Engine::Vec2 b, float r);
    static float Tri(float x, float y, Engine::Vec2 a, Engine::Vec2 b, Engine::Vec2 c);
    static float Convex(float x, float y, const float* polygon, int count);
    static Engine::Color IsoCubePixel(float u, float v, float size);
};

}  // namespace Tessaron::Core
