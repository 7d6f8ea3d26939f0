// The title's timeline on real time, its keys and its press, and the fallback title's stars.
#include <gtest/gtest.h>

#include "Engine/Core/Random.h"
#include "Engine/Core/Time.h"
#include "Interface/Front/FrontTestSupport.h"
#include "Interface/Front/TitleSequence.h"

using namespace Tessaron;
using Core::ChooserScreen;
using Core::TitlePhase;
using Core::TitleSequence;

namespace {

TEST(TitleSequence, IdlesFadesAndCrawlsOnItsOwnClock) {
    struct Step {
        float dt;
        TitlePhase phase;
        int loops;
    };
    TitleSequence s;
    // With 51 rule lines this is 3.6 x 51 + 100 = 283.6 units. The check below pins it, because
    // the crawl times in the table hold only for that length.
    s.CrawlLength = 3.6f * TitleSequence::RulesLineCount + 100;  // as the view sets it
    EXPECT_FLOAT_EQ(s.CrawlLength, 283.6f);
    // The rows run on one sequence, so each dt adds to the time before it. The crawl moves 4.2
    // units a second from the end of the fade: 67 s give 281.4 units, and one more second gives
    // 285.6, past the length of 283.6, which counts a loop.
    const Step steps[] = {
        {5.9f, TitlePhase::Title, 0},   // idles
        {0.1f, TitlePhase::Fade, 0},    // 6 s: the fade begins
        {0.3f, TitlePhase::Fade, 0},    // 0.3 of 0.35 s
        {0.05f, TitlePhase::Crawl, 0},  // the fade is over
        {67.0f, TitlePhase::Crawl, 0},  // 281.4 of 283.6 units
        {1.0f, TitlePhase::Crawl, 1},   // wrapped: one loop lasts 67.5 s
    };
    for (const Step& step : steps) {
        s.Update(step.dt);
        EXPECT_EQ(s.Phase(), step.phase);
        EXPECT_EQ(s.Loops(), step.loops);
    }
    // A wrap keeps the remainder, 285.6 - 283.6 = 2 units, instead of starting again at 0, so a
    // long frame loses no ground.
    EXPECT_NEAR(s.CrawlOffset(), 4.2f * 68.0f - 283.6f, 1e-3f) << "the first line re-enters from the bottom";
    EXPECT_EQ(s.ArtAlpha(), 0);
    EXPECT_EQ(s.CrawlAlpha(), 1);
}

TEST(TitleSequence, TheFadeCrossesOverAndAdvanceAndSkipEndIt) {
    TitleSequence s;
    s.Advance();
    ASSERT_EQ(s.Phase(), TitlePhase::Fade);
    s.Update(0.175f);
    EXPECT_NEAR(s.ArtAlpha(), 0.5f, 1e-5f);
    EXPECT_NEAR(s.CrawlAlpha(), 0.5f, 1e-5f);
    s.Advance();
    EXPECT_TRUE(s.IsFinished()) << "a second advance during the fade leaves";
    s.Update(10);
    EXPECT_EQ(s.PhaseTime(), 0) << "nothing steps once finished";

    TitleSequence idle;
    // Zero turns the idle timer off rather than firing it at once, so even 600 s leave the title
    // up.
    idle.idleAdvanceSeconds = 0;
    idle.Update(600);
    EXPECT_EQ(idle.Phase(), TitlePhase::Title) << "no idle advance";
    idle.Skip();
    EXPECT_TRUE(idle.IsFinished());
    // Begin also revives a finished sequence, so one object can play the title again.
    idle.Begin();
    EXPECT_EQ(idle.Phase(), TitlePhase::Title);
}

TEST(TitleSequence, ArtOfAnyAspectFitsWholeAndCentred) {
    struct Case {
        Engine::Rect screen;
        float aspect;
        Engine::Rect fit;
    };
    // The art is scaled until it touches two sides and then centred: a square on 1920 x 1080
    // becomes 1080 wide with (1920 - 1080) / 2 = 420 to its left. An aspect of 0 or a screen of no
    // width gives the screen back unchanged.
    const Case cases[] = {
        {{0, 0, 1920, 1080}, 1.0f, {420, 0, 1080, 1080}},    // pillarboxed
        {{0, 0, 1000, 1000}, 2.0f, {0, 250, 1000, 500}},     // letterboxed
        {{0, 0, 1920, 1080}, 16.0f / 9, {0, 0, 1920, 1080}},  // exact
        {{0, 0, 800, 600}, 0.0f, {0, 0, 800, 600}},           // no aspect
        {{0, 0, 0, 600}, 1.0f, {0, 0, 0, 600}},               // no screen
    };
    for (const Case& c : cases) {
        const Engine::Rect r = TitleSequence::FitRect(c.screen, c.aspect);
        EXPECT_NEAR(r.x, c.fit.x, 0.01f);
        EXPECT_NEAR(r.y, c.fit.y, 0.01f);
        EXPECT_NEAR(r.width, c.fit.width, 0.01f);
        EXPECT_NEAR(r.height, c.fit.height, 0.01f);
    }
}

using TitleScreen = FrontTesting::FrontScreens;

TEST_F(TitleScreen, OpensOnTheTitleAndItsTimelineRunsOnRealTimeWhilePaused) {
    Build();
    // At scale 0 game time stands still, so a timeline that ran on it would never leave the title.
    Engine::Time::SetTimeScale(0);
    Frame();
    ASSERT_EQ(chooser->Screen(), ChooserScreen::Title);
    Frames(295);  // 5.92 s
    EXPECT_EQ(title->Phase(), TitlePhase::Title);
    // The 296 frames so far make 5.92 s at 0.02 s each. Five more pass the 6 s mark, and the 20
    // after them, 0.4 s, outlast the 0.35 s fade.
    Frames(5);
    EXPECT_EQ(title->Phase(), TitlePhase::Fade);
    Frames(20);
    EXPECT_EQ(title->Phase(), TitlePhase::Crawl);
    EXPECT_FLOAT_EQ(title->Sequence().CrawlLength, 283.6f) << "the drawn crawl sets its length";
    Engine::Time::SetTimeScale(1);
}

TEST_F(TitleScreen, KeysAdvanceSkipAndAreIgnoredUnderTheGuide) {
    Build();
    Frame();
    FrontTesting::KeyPress(SDL_SCANCODE_RETURN);
    Frame();
    EXPECT_EQ(title->Phase(), TitlePhase::Fade) << "Enter starts the fade at once";
    FrontTesting::KeyPress(SDL_SCANCODE_SPACE);
    Frame();
    EXPECT_EQ(chooser->Screen(), ChooserScreen::Lobby) << "a second key during the fade leaves, to the lobby";

    // Under the open guide the title's keys do nothing.
    Build();
    Frame();
    ASSERT_EQ(title->Phase(), TitlePhase::Title);
    guide->Show();
    FrontTesting::KeyPress(SDL_SCANCODE_ESCAPE);
    Frame();
    EXPECT_EQ(chooser->Screen(), ChooserScreen::Title);
    guide->Close(false);
    Frames(320);  // into the crawl
    ASSERT_EQ(title->Phase(), TitlePhase::Crawl);
    FrontTesting::KeyPress(SDL_SCANCODE_ESCAPE);
    Frame();
    EXPECT_EQ(chooser->Screen(), ChooserScreen::Lobby) << "Esc leaves from any phase";
}

TEST_F(TitleScreen, AClickStartsTheFadeAndWithoutALobbyTheTitleLeadsToTheShipyard) {
    Build(false);
    Frame();
    // A small area at the left edge, on no button, so the press counts as one on the title itself.
    FrontScreens::Press(title->Pointer(), {10, 500, 4, 4});
    Frame();
    EXPECT_EQ(title->Phase(), TitlePhase::Fade);
    Frames(30);
    FrontScreens::Press(title->Pointer(), {10, 500, 4, 4});
    Frame();
    EXPECT_EQ(title->Phase(), TitlePhase::Crawl) << "a click on no button during the crawl does nothing";
    FrontScreens::Press(title->Pointer(), title->GoOnRect());
    Frame();
    EXPECT_EQ(chooser->Screen(), ChooserScreen::Chooser);
}

TEST_F(TitleScreen, TheStarsStayInPlaceAndLeaveTheSharedGeneratorAlone) {
    Build();
    Frame();
    // The state is set here and compared whole afterwards, so even one number drawn by the title
    // would show.
    Engine::Random::InitState(1234);
    const Engine::RandomState before = Engine::Random::State();
    Frames(20);  // the fallback title drawn 20 times
    EXPECT_EQ(Engine::Random::State(), before) << "drawing must not move the simulation's generator";
    for (int i : {0, 45, 89}) {
        // Asked twice with the same index and screen, the function must give the same point;
        // otherwise the stars would jump from frame to frame.
        const Engine::Vec2 a = Core::TitleSplashView::StarPosition(i, 1920, 1080);
        EXPECT_EQ(a, Core::TitleSplashView::StarPosition(i, 1920, 1080));
        EXPECT_GE(a.x, 0);
        EXPECT_LT(a.x, 1920);
        EXPECT_LT(a.y, 1080);
    }
    EXPECT_NE(Core::TitleSplashView::StarPosition(0, 1920, 1080), Core::TitleSplashView::StarPosition(1, 1920, 1080));
}

}  // namespace
