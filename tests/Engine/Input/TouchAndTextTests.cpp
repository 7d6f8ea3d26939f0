// Touch slots from SDL's finger events and typed text from its text events, fixed per frame.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "Engine/Input/Input.h"
#include "Engine/Input/ScreenKeyboard.h"
#include "Engine/Input/Touchscreen.h"
#include "Engine/Render/Display.h"

using namespace Tessaron::Engine;

namespace {

// Hands Input one finger event in the form SDL sends it. SDL gives finger positions as fractions
// of the window with y growing downwards, so (0.1, 0.2) lies near the top left. SDL_zero clears
// the fields that are not set here.
void Finger(uint32_t type, int64_t id, float nx, float ny) {
    SDL_Event e;
    SDL_zero(e);
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = nx;
    e.tfinger.y = ny;
    Input::HandleEvent(&e);
}

class TouchAndText : public ::testing::Test {
protected:
    void SetUp() override {
        Input::Shutdown();
        // An open display is left as it is, so the size is read back from Display and the expected
        // positions scale with it instead of assuming 1000 by 500.
        if (!Display::IsOpen()) Display::SetBatchSize(1000, 500);
        w = static_cast<float>(Display::Width());
        h = static_cast<float>(Display::Height());
    }
    void TearDown() override { Input::Shutdown(); }
    float w = 0, h = 0;
};

TEST_F(TouchAndText, FingersFillSlotsWithStartPositionsAndATapWithinOneFrameStillShows) {
    Finger(SDL_FINGERDOWN, 41, 0.1f, 0.2f);
    Finger(SDL_FINGERDOWN, 42, 0.5f, 0.5f);
    Finger(SDL_FINGERUP, 42, 0.5f, 0.5f);  // down and up before the frame
    Input::BeginFrame();
    Touchscreen* t = Touchscreen::Current();
    ASSERT_NE(t, nullptr) << "a finger event shows there is a touch screen";
    const TouchSlot& a = t->Slots()[0];
    const TouchSlot& b = t->Slots()[1];
    EXPECT_EQ(a.touchId, 41);
    EXPECT_TRUE(a.isPressed);
    EXPECT_TRUE(a.wasPressedThisFrame);
    EXPECT_FLOAT_EQ(a.position.x, 0.1f * w);
    // SDL's 0.2 is measured from the top: in a window 500 high the finger is expected at 500 - 100
    // = 400.
    EXPECT_FLOAT_EQ(a.position.y, h - 0.2f * h) << "pixels from the bottom left";
    EXPECT_EQ(b.touchId, 42);
    EXPECT_FALSE(b.isPressed);
    EXPECT_TRUE(b.wasPressedThisFrame);
    EXPECT_TRUE(b.wasReleasedThisFrame);

    Finger(SDL_FINGERMOTION, 41, 0.3f, 0.2f);
    // The motion shows up with this BeginFrame, which also ends the one-frame press and release
    // flags of the frame before.
    Input::BeginFrame();
    EXPECT_FLOAT_EQ(t->Slots()[0].position.x, 0.3f * w);
    EXPECT_FLOAT_EQ(t->Slots()[0].startPosition.x, 0.1f * w) << "the start stays";
    EXPECT_FALSE(t->Slots()[0].wasPressedThisFrame);
    EXPECT_FALSE(t->Slots()[1].wasPressedThisFrame) << "the tapped slot is free again";
    EXPECT_FALSE(t->Slots()[1].isPressed);
}

TEST_F(TouchAndText, TypedTextArrivesInOrderForOneFrame) {
    // The middle piece is one character in two UTF-8 bytes; it must come back whole, so three
    // events make three entries, not four.
    for (const char* piece : {"A", "\xC3\xA9", "7"}) {
        SDL_Event e;
        SDL_zero(e);
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, piece, sizeof e.text.text);
        Input::HandleEvent(&e);
    }
    EXPECT_TRUE(Input::TypedTextThisFrame().empty()) << "nothing changes before the frame";
    Input::BeginFrame();
    ASSERT_EQ(Input::TypedTextThisFrame().size(), 3u);
    EXPECT_EQ(Input::TypedTextThisFrame()[1], "\xC3\xA9");
    // No text event came since the last frame, so this one must start with an empty list.
    Input::BeginFrame();
    EXPECT_TRUE(Input::TypedTextThisFrame().empty());
}

TEST_F(TouchAndText, TheDesktopHasNoScreenKeyboard) {
    EXPECT_FALSE(ScreenKeyboard::Supported());
    EXPECT_EQ(ScreenKeyboard::Open({}), nullptr);
}

}  // namespace
