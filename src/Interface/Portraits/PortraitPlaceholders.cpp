#include "Interface/Portraits/PortraitPlaceholders.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "Engine/Core/Object.h"
#include "Engine/Core/SeededRandom.h"
#include "Engine/Core/StartupHooks.h"

namespace Tessaron::Core {

using Engine::Color;
using Engine::Texture2D;

namespace {

constexpr int FaceSlots = PilotPortraitLogic::MoodCount;

std::array<Engine::Handle<Texture2D>, FaceSlots> g_faces;
std::array<Engine::Handle<Texture2D>, 4> g_cracks;  // slots 1 to 3

// The expression, row 1 on top: "." leaves the face, "o" is white, anything else dark.
constexpr const char* Expressions[FaceSlots][5] = {
    {"........", ".X....X.", "........", ".X....X.", "..XXXX.."},  // Healthy
    {".XX..XX.", ".X....X.", "........", "........", "..XXXX.."},  // Focused
    {"XX....XX", ".X....X.", "........", ".XooooX.", ".XXXXXX."},  // Stressed
    {".X....X.", "oX....Xo", "........", "..XXXX..", "..XooX.."},  // Panicked
    {"XX....XX", "XX....XX", "........", "..XXXX..", "........"},  // Flinch
    {".X....X.", "X.X..X.X", "........", "XooooooX", ".XXXXXX."},  // Victory
};
// These rows are where the five strings of an expression land on the face, so both lists must keep
// the same length.
constexpr int ExpressionRows[5] = {6, 7, 8, 10, 11};  // rows from the top; 9 stays bare

// Entries follow the numeric order of PilotMood, as do Expressions and MoodNames, since one slot
// number indexes all three.
constexpr Color Backgrounds[FaceSlots] = {
    {0.1f, 0.3f, 0.32f, 1}, {0.34f, 0.26f, 0.08f, 1}, {0.36f, 0.1f, 0.1f, 1},
    {0.75f, 0.08f, 0.08f, 1}, {1.0f, 0.85f, 0.6f, 1}, {0.95f, 0.8f, 0.3f, 1},
};
constexpr const char* MoodNames[FaceSlots] = {"Healthy", "Focused", "Stressed", "Panicked", "Flinch", "Victory"};

constexpr Color Rim{0.85f, 0.45f, 0.1f, 1}, Helmet{0.32f, 0.34f, 0.38f, 1}, Shoulders{0.22f, 0.24f, 0.27f, 1},
    Skin{0.72f, 0.5f, 0.36f, 1}, Light{1, 1, 1, 1}, Dark{0.08f, 0.06f, 0.06f, 1};

// The result is a valid index for each table above, even when the mood was cast from a stray
// number.
int SlotOf(PilotMood mood) {
    const int m = static_cast<int>(mood);
    return m >= 0 && m < FaceSlots ? m : static_cast<int>(PilotMood::Healthy);
}

void Clear() {
    for (auto& h : g_faces) {
        Engine::Object::DestroyImmediate(h.Get());
        h = nullptr;
    }
    for (auto& h : g_cracks) {
        Engine::Object::DestroyImmediate(h.Get());
        h = nullptr;
    }
}

Texture2D* MakeTexture(int w, int h, std::string name) {
    Texture2D* t = Texture2D::Create(w, h, std::move(name));
    // Point filtering keeps the few pixels sharp when they are stretched over a card, and clamping
    // keeps opposite edges from blending into each other.
    t->SetFilter(Engine::FilterMode::Point);
    t->SetWrap(Engine::WrapMode::Clamp);
    return t;
}

Texture2D* BuildFace(int slot) {
    Texture2D* t = MakeTexture(PortraitPlaceholders::Width, PortraitPlaceholders::Height,
                               std::string("PortraitPlaceholder_") + MoodNames[slot]);
    for (int y = 0; y < PortraitPlaceholders::Height; ++y)
        for (int x = 0; x < PortraitPlaceholders::Width; ++x) {
            // 11.5 is the midpoint of columns 0 to 23, which makes the face symmetrical.
            const float d = static_cast<float>(x) - 11.5f;
            const float hy = (static_cast<float>(y) - 9.0f) / 8.5f, hx = d / 8.0f;
            const float e = hy * hy + hx * hx;
            Color c = Backgrounds[slot];
            // e is 1 on the helmet's outline and falls towards its centre, so values above 0.78
            // form the rim. At x 11, y 1 it is about 0.89, which is Rim; one row lower it is about
            // 0.68, which is Helmet. Shoulders fill only what the helmet leaves free.
            if (e <= 1.0f)
                c = e > 0.78f ? Rim : Helmet;
            else if (y >= 16 && std::fabs(d) < 10.0f)
                c = Shoulders;
            const float fy = (static_cast<float>(y) - 9.5f) / 5.6f, fx = d / 5.2f;
            if (fy * fy + fx * fx <= 1.0f) c = Skin;
            // y counts down from the top here, but texture rows count up from the bottom, so y 0
            // is written to row 19.
            t->SetPixel(x, PortraitPlaceholders::Height - 1 - y, c);
        }
    for (int row = 0; row < 5; ++row) {
        const int y = ExpressionRows[row];
        for (int i = 0; i < 8; ++i) {
            const char ch = Expressions[slot][row][i];
            if (ch == '.') continue;
            // The eight marks take columns 8 to 15, centred on the face, and are painted last so
            // that they cover the skin.
            t->SetPixel(8 + i, PortraitPlaceholders::Height - 1 - y, ch == 'o' ? Light : Dark);
        }
    }
    t->Apply();
    return t;
}

Texture2D* BuildCrack(int stage) {
    constexpr int W = PortraitPlaceholders::CrackWidth, H = PortraitPlaceholders::CrackHeight;
    Texture2D* t = MakeTexture(W, H, "PortraitCrack_" + std::to_string(stage));
    t->Fill({0, 0, 0, 0});
    uint8_t* px = t->MutablePixels();
    // Each stage restarts from the same seed and draws four strands per stage, so a higher stage
    // repeats the strands of the lower one and adds more. Cracks therefore spread as damage grows
    // instead of jumping to a new pattern.
    Engine::SeededRandom rng(PortraitPlaceholders::CrackSeed);
    auto next = [&rng] { return static_cast<float>(rng.Sample()); };
    constexpr Engine::Vec2 Roots[3] = {{34.56f, 28.0f}, {8.64f, 10.0f}, {19.2f, 34.0f}};
    for (int s = 0; s < 4 * stage; ++s) {
        float angle = 6.2832f * next();
        const float length = 48.0f * (0.25f + 0.45f * next());
        // Every four strands share a root. The stage must not exceed 3, or this index would run
        // past Roots; Crack clamps it first.
        Engine::Vec2 p = Roots[s / 4];
        for (int c = 0;; ++c) {
            // Each step is one pixel long and bends by a small random angle, which gives a jagged
            // line. A length of 22.8 allows 23 steps.
            angle += 0.7f * (next() - 0.5f);
            p.x += std::cos(angle);
            p.y += std::sin(angle);
            const int col = Engine::Mathf::RoundToIntHalfEven(p.x), row = Engine::Mathf::RoundToIntHalfEven(p.y);
            // A strand ends where it leaves the picture. The check must come before the write
            // below, which goes straight into the pixel memory.
            if (row > H - 1 || col > W - 1 || row < 0 || col < 0) break;
            const float fade = Engine::Mathf::Clamp01(static_cast<float>(c) / length);
            uint8_t* q = px + (static_cast<size_t>(row) * W + static_cast<size_t>(col)) * 4;
            q[0] = 225;
            q[1] = 240;
            q[2] = 255;
            // Alpha falls from 235 at the root towards 120 at the tip.
            q[3] = static_cast<uint8_t>(235.0f - 115.0f * fade);
            if (!(static_cast<float>(c + 1) < length)) break;
        }
    }
    t->Apply();
    return t;
}

}  // namespace

TESSARON_BEFORE_SCENE(Clear);

void PortraitPlaceholders::ResetStatics() { Clear(); }

Texture2D* PortraitPlaceholders::Face(PilotMood mood) {
    const int slot = SlotOf(mood);
    if (Texture2D* t = g_faces[static_cast<size_t>(slot)].Get()) return t;
    Texture2D* t = BuildFace(slot);
    g_faces[static_cast<size_t>(slot)] = t;
    return t;
}

Texture2D* PortraitPlaceholders::Crack(int stage) {
    // Clamping also keeps the index within g_cracks. Stage 0 yields the stage 1 picture, so a
    // caller wanting no cracks must not call this.
    stage = Engine::Mathf::Clamp(stage, 1, PilotPortraitLogic::CrackStages);
    if (Texture2D* t = g_cracks[static_cast<size_t>(stage)].Get()) return t;
    Texture2D* t = BuildCrack(stage);
    g_cracks[static_cast<size_t>(stage)] = t;
    return t;
}

Color PortraitPlaceholders::BackgroundOf(PilotMood mood) { return Backgrounds[SlotOf(mood)]; }

int PortraitPlaceholders::CrackPixelCount(int stage) {
    const auto& px = Crack(stage)->Pixels();
    int n = 0;
    // Alpha is the fourth byte of each pixel, hence the start at 3 and the step of 4. A pixel
    // crossed by several strands counts once.
    for (size_t i = 3; i < px.size(); i += 4) n += px[i] != 0 ? 1 : 0;
    return n;
}

}  // namespace Tessaron::Core
