// The guide's pages and its store: the page clamp, the reveal, the weapons page from the
// armament tables, the keys, and "orlevan.guide.seen" written when the player closes it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Interface/Front/FrontTestSupport.h"
#include "Interface/Front/GuideThumbnails.h"
#include "Engine/Core/Log.h"
#include "Engine/Platform/Text.h"
#include "Interface/PointerUi.h"
#include "VoxelSystem/Armaments.h"

using namespace Tessaron;
using Core::SwatchGuide;

namespace {

using Guide = FrontTesting::FrontScreens;

TEST(GuidePages, TheWeaponsPageIsBuiltFromTheArmamentTables) {
    std::vector<SwatchGuide::Entry> primaries, specials;
    SwatchGuide::BuildLoadoutEntries(primaries, specials);
    ASSERT_EQ(primaries.size(), 6u);
    ASSERT_EQ(specials.size(), 5u);
    using VoxelSystem::Armaments;
    const auto& orb = Armaments::Primary(VoxelSystem::PrimaryWeapon::FusionOrb);
    EXPECT_EQ(primaries[4].body, orb.summary);
    // The heading must end in three blanks and the trigger hint, so the place where they are found
    // is the length less both: with 20 characters and a hint of 6 that is 11. If they are missing,
    // find returns npos and the check fails.
    EXPECT_EQ(primaries[4].heading.find("   " + Armaments::TriggerHint(VoxelSystem::PrimaryWeapon::FusionOrb)),
              primaries[4].heading.size() - 3 - Armaments::TriggerHint(VoxelSystem::PrimaryWeapon::FusionOrb).size());
    const auto& drones = Armaments::Special(VoxelSystem::SpecialAbility::MiniDrones);
    EXPECT_EQ(specials[4].body, drones.summary + "  Recharge " + SwatchGuide::FormatSeconds(drones.cooldown) + " s.");
    // Upper-casing must change nothing, which means the trigger hints inside the headings are in
    // capitals too.
    for (const auto& e : primaries) EXPECT_EQ(e.heading, Engine::Text::ToUpperInvariant(e.heading));

    struct Case {
        float seconds;
        const char* text;
    };
    // One decimal at most, and a zero decimal is dropped: 1.04 rounds to 1.0 and reads "1". 0.25
    // is exact in binary, a true tie, and it goes to the even digit, 0.2 and not 0.3.
    for (const Case& c : {Case{6, "6"}, Case{2.5f, "2.5"}, Case{10, "10"}, Case{0.25f, "0.2"}, Case{1.04f, "1"}})
        EXPECT_EQ(SwatchGuide::FormatSeconds(c.seconds), c.text) << c.seconds;
}

TEST_F(Guide, PagesClampTheRevealCanBeSkippedAndTheKeysTurn) {
    Build();
    Frame();
    ASSERT_NE(guide, nullptr) << "the lobby adds the guide";
    EXPECT_FALSE(SwatchGuide::IsOpen()) << "headless, the guide never opens by itself";
    struct Case {
        int asked, shown;
    };
    // The pages run from 0 to 4, so 9 is brought down to 4 and -3 up to 0.
    for (const Case& c : {Case{9, 4}, Case{-3, 0}, Case{2, 2}}) {
        guide->ShowPage(c.asked);
        EXPECT_EQ(guide->Page(), c.shown) << c.asked;
    }
    // Closing with false does not store that the guide was seen, which the check for 0 on the last
    // page relies on.
    guide->Close(false);

    guide->Show();
    EXPECT_TRUE(Core::PointerUi::InputBlocked());
    EXPECT_FALSE(guide->FullyRevealed());
    FrontTesting::KeyPress(SDL_SCANCODE_RETURN);
    Frame();
    EXPECT_EQ(guide->Page(), 0) << "the first Enter shows every card at once";
    EXPECT_TRUE(guide->FullyRevealed());
    FrontTesting::KeyPress(SDL_SCANCODE_LEFT);
    Frame();
    EXPECT_EQ(guide->Page(), 0);
    // The cards are all shown by now, so this Enter turns the page instead of finishing the
    // reveal.
    FrontTesting::KeyPress(SDL_SCANCODE_RETURN);
    Frame();
    EXPECT_EQ(guide->Page(), 1);
    // One press in each frame, from page 1 to page 4.
    for (int i = 0; i < 3; ++i) {
        FrontTesting::KeyPress(SDL_SCANCODE_RIGHT);
        Frame();
    }
    ASSERT_EQ(guide->Page(), 4);
    EXPECT_EQ(guide->PrimaryEntries().size(), 6u) << "built when the weapons page was drawn";
    EXPECT_GT(guide->DrawCalls(), 0);
    // Reaching the last page is not enough; the mark is stored only when the player closes the
    // guide.
    EXPECT_EQ(Engine::Settings::GetInt(SwatchGuide::SeenPref, 0), 0);
    FrontTesting::KeyPress(SDL_SCANCODE_RIGHT);
    Frame();
    EXPECT_FALSE(SwatchGuide::IsOpen()) << "Right on the last page closes";
    EXPECT_FALSE(Core::PointerUi::InputBlocked());
    EXPECT_EQ(Engine::Settings::GetInt(SwatchGuide::SeenPref, 0), 1);
    EXPECT_TRUE(Core::GuideThumbnails::Attempted()) << "the pictures are tried the first frame it is open";
}

TEST_F(Guide, SeenIsStoredOnceWhenThePlayerClosesItAndSurvivesARestart) {
    Build();
    Frame();
    guide->Show();
    guide->Close(false);  // as when the component is disabled
    // Reloads the store from the same folder, so the check sees what reached the file and not a
    // value still in memory.
    Engine::Settings::ResetForTests(folders.User());
    EXPECT_EQ(Engine::Settings::GetInt(SwatchGuide::SeenPref, 0), 0);
    guide->Show();
    FrontTesting::KeyPress(SDL_SCANCODE_ESCAPE);
    Frame();
    EXPECT_FALSE(SwatchGuide::IsOpen());
    Engine::Settings::ResetForTests(folders.User());  // read again from the file
    EXPECT_EQ(Engine::Settings::GetInt(SwatchGuide::SeenPref, 0), 1);
}

TEST_F(Guide, AStoreThatCannotBeWrittenIsLoggedAndTheGuideStillCloses) {
    Build();
    Frame();
    // The store's folder is a file: nothing can be written there.
    const auto blocked = folders.Root() / "not-a-folder";
    // The temporary stream closes at the end of this statement, so the file is in place before the
    // settings are pointed at it.
    std::ofstream(blocked) << "x";
    Engine::Settings::ResetForTests(blocked);
    // Must exist before the guide is closed, as the warning is logged during Close.
    Engine::LogCapture log;
    guide->Show();
    // True takes the path that stores the mark, as when the player closes the guide; with false
    // there would be no write to fail.
    guide->Close(true);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "Could not store that the guide was seen"));
    EXPECT_FALSE(SwatchGuide::IsOpen());
    EXPECT_FALSE(Core::PointerUi::InputBlocked());
    Frames(3);  // and the game goes on
    // The title was never skipped, so this is still the page the test began on.
    EXPECT_EQ(chooser->Screen(), Core::ChooserScreen::Title);
}

}  // namespace
