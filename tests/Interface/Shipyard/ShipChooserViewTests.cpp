// The Shipyard screen's rules that need no drawing: the page's geometry on a full-HD screen,
// the pause card's, the tier labels, the card's stat lines and pips, the first blocker, the set
// progress line, the isometric picture's cube size and what Escape does on every page.
#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <locale>

#include "Interface/Shipyard/ShipChooserView.h"
#include "Match/ShipChooser.h"
#include "VoxelSystem/Armaments.h"

using namespace Tessaron;
using namespace Tessaron::Core;
using Engine::Rect;
using VoxelSystem::Armaments;
using VoxelSystem::BlueprintIssue;
using VoxelSystem::BlueprintReport;
using VoxelSystem::PrimaryWeapon;
using VoxelSystem::SpecialAbility;

namespace {

// The tolerance is an absolute hundredth of a pixel, since the expected numbers are rounded
// decimals of products of u. All four values are checked even after one fails, so a shifted
// rectangle shows at once which of its sides moved.
void ExpectRect(const Rect& r, float x, float y, float w, float h, const char* what) {
    EXPECT_NEAR(r.x, x, 0.01f) << what;
    EXPECT_NEAR(r.y, y, 0.01f) << what;
    EXPECT_NEAR(r.width, w, 0.01f) << what;
    EXPECT_NEAR(r.height, h, 0.01f) << what;
}

TEST(ShipyardLayout, FullHdPageHasItsHeaderStripCardsAndBar) {
    float u = 0;
    Rect area;
    PointerUi::LayoutFor(1920, 1080, u, area);
    // Every expected pixel below is a multiple of this unit, one hundredth of the 1080 height, so
    // a wrong unit stops the test here instead of failing each rectangle in turn.
    ASSERT_FLOAT_EQ(u, 10.8f);
    const auto l = ShipChooserView::LayoutChooser(u, area, 2);
    ExpectRect(l.guide, 21.6f, 16.2f, 280.8f, 54, "HOW TO PLAY");
    ExpectRect(l.lobby, 324, 16.2f, 280.8f, 54, "BACK TO LOBBY");
    // The right-hand buttons are written from the screen's right edge: 1920 - 259.2 + 237.6 =
    // 1898.4, which leaves the same 2u (21.6) margin as on the left. The display switch ends at
    // 1650, one unit before QUIT GAME starts at 1660.8.
    ExpectRect(l.quit, 1920 - 259.2f, 16.2f, 237.6f, 54, "QUIT GAME");
    ExpectRect(l.display, 1920 - 259.2f - 270, 16.2f, 259.2f, 54, "display switch");
    ExpectRect(l.strip, 21.6f, 120.96f, 1876.8f, 54, "strip");
    // The step of 146.88 is a 13u button plus a 0.6u gap. The same 0.6u separates the buttons from
    // the strip's top and bottom: 0.6 + 3.8 + 0.6 = 5u, the strip's height.
    for (int t = 0; t < 4; ++t)
        ExpectRect(l.tiers[static_cast<size_t>(t)], 237.6f + 146.88f * static_cast<float>(t), 127.44f, 140.4f, 41.04f,
                   "tier button");
    for (int i = 0; i < 3; ++i)
        ExpectRect(l.levels[static_cast<size_t>(i)], 1008.72f + 136.08f * static_cast<float>(i), 127.44f, 129.6f,
                   41.04f, "level button");
    // The planet field ends at 1551.96 + 330.24 = 1882.2, which is 1.5u inside the strip's right
    // edge at 1898.4.
    ExpectRect(l.planet, 1551.96f, 127.44f, 330.24f, 41.04f, "planet");
    // An ASSERT, because the next lines index into the vector and would read past its end if a
    // card were absent.
    ASSERT_EQ(l.cards.size(), 2u);
    // Two cards share the row with a 2u gap between them: (1876.8 - 21.6) / 2 = 927.6.
    ExpectRect(l.cards[0], 21.6f, 187.92f, 927.6f, 723.6f, "card 1");
    ExpectRect(l.cards[1], 21.6f + 927.6f + 21.6f, 187.92f, 927.6f, 723.6f, "card 2");
    ExpectRect(l.bar, 21.6f, 950.4f, 1876.8f, 108, "bar");
    // The status line sits between cards and bar without touching either: the cards end at 911.52,
    // the line runs from 913.68 to 946.08, and the bar starts at 950.4.
    ExpectRect(l.status, 21.6f, 950.4f - 36.72f, 1876.8f, 32.4f, "status line");
    ExpectRect(l.randomize, 21.6f, 950.4f, 0.36f * 1876.8f, 108, "RANDOMIZE");
    // The 2u gap comes out of LAUNCH's 64 percent share, not RANDOMIZE's 36, so the two buttons
    // and the gap together fill the bar exactly.
    ExpectRect(l.launch, 21.6f + 0.36f * 1876.8f + 21.6f, 950.4f, 0.64f * 1876.8f - 21.6f, 108, "LAUNCH DUEL");
    // One pilot takes the whole row.
    const auto one = ShipChooserView::LayoutChooser(u, area, 1);
    ASSERT_EQ(one.cards.size(), 1u);
    EXPECT_NEAR(one.cards[0].width, 1876.8f, 0.01f);
}

TEST(ShipyardLayout, StandardCardScalesItsRowsToFitItsHeight) {
    const float u = 10.8f;
    const auto l = ShipChooserView::LayoutCard(u, {21.6f, 187.92f, 927.6f, 723.6f});
    // The card is 723.6 / 10.8 = 67u high, and 67 / 71 gives this scale. Sizes multiplied by it
    // shrink with the card: the title is 5u * s = 50.96 and the portrait 14u * s = 142.68.
    EXPECT_NEAR(l.s, 0.944f, 0.001f);
    EXPECT_NEAR(l.title.height, 50.96f, 0.01f);
    EXPECT_NEAR(l.portrait.width, 142.68f, 0.01f);
    EXPECT_NEAR(l.portrait.height, 142.68f, 0.01f);
    EXPECT_NEAR(l.rosterMiddle.height, 42.8f, 0.05f);
    // Part of this height does not scale: 0.2u + 4u * s = 2.16 + 40.77 = 42.93. The HUMAN and
    // COMPUTER buttons likewise keep a fixed 0.4u beside their scaled 4u.
    EXPECT_NEAR(l.primaryRow.height, 42.93f, 0.01f);
    EXPECT_NEAR(l.specialRow.height, 42.93f, 0.01f);
    ExpectRect(l.human, 21.6f + 927.6f - 330.48f, l.title.y, 151.2f, 0.4f * u + 4 * u * l.s, "HUMAN");
    // Both buttons are placed from the card's right edge at 949.2. COMPUTER ends 2u inside it, and
    // HUMAN ends 0.6u before COMPUTER begins.
    ExpectRect(l.computer, 21.6f + 927.6f - 172.8f, l.title.y, 151.2f, l.human.height, "COMPUTER");
    EXPECT_LT(l.build.YMax(), 187.92f + 723.6f) << "everything fits inside the card";
    EXPECT_GT(l.picture.x, l.portrait.XMax());
}

TEST(ShipyardLayout, PauseCardGrowsWithItsRows) {
    float u = 0;
    Rect area;
    PointerUi::LayoutFor(1920, 1080, u, area);
    const auto six = ShipChooserView::LayoutPause(u, area, 1920, 6);
    // The height is 9.5u above the first row, six rows of 6u, five gaps of 1.6u and 3.6u below the
    // last row: 9.5 + 36 + 8 + 3.6 = 57.1u.
    ExpectRect(six.card, 960 - 280.8f, 108, 561.6f, 57.1f * u, "card of six rows");
    const auto eight = ShipChooserView::LayoutPause(u, area, 1920, 8);
    // Two more rows add twice 6u + 1.6u, that is 15.2u: 57.1 + 15.2 = 72.3u.
    EXPECT_NEAR(eight.card.height, 72.3f * u, 0.01f);
    ASSERT_EQ(six.rows.size(), 6u);
    ExpectRect(six.rows[0], (1920 - 432) / 2.0f, 108 + 102.6f, 432, 64.8f, "RESUME");
    EXPECT_NEAR(six.rows[1].y - six.rows[0].YMax(), 1.6f * u, 0.01f) << "1.6u apart";
}

TEST(ShipyardTexts, TierLabelsShortenRoundThousandsOfOpenCredits) {
    ProgressionRules rules;
    EXPECT_EQ(ShipChooserView::TierLabel(StartTier::Tier1, rules), "T1 400");
    EXPECT_EQ(ShipChooserView::TierLabel(StartTier::Tier2, rules), "T2 700");
    // A numbered tier keeps its digits even at a round thousand; the K form is expected for the
    // Open tier alone.
    EXPECT_EQ(ShipChooserView::TierLabel(StartTier::Tier3, rules), "T3 1000");
    EXPECT_EQ(ShipChooserView::TierLabel(StartTier::Open, rules), "OPEN 10K");
    // 2500 is not a whole number of thousands, so it is written out rather than rounded to 2K or
    // 3K.
    rules.openCredits = 2500;
    EXPECT_EQ(ShipChooserView::TierLabel(StartTier::Open, rules), "OPEN 2500");
}

// One weapon and the exact text its card must show, spacing included: two spaces divide the parts
// of a line.
struct LineCase {
    PrimaryWeapon primary;
    const char* line;
};

TEST(ShipyardTexts, PrimaryLinesOfTheWeapons) {
    // The Blaster row is the bare form. The others show the optional parts and their places: the
    // bolt count right after the damage, then BURST, then the gun blocks needed, at the end.
    const LineCase cases[] = {
        {PrimaryWeapon::Blaster, "DMG x1.00  RATE x1.0  SPEED x1.0"},
        {PrimaryWeapon::PulseLaser, "DMG x0.55  RATE x2.0  SPEED x1.2"},
        {PrimaryWeapon::TwinCannons, "DMG x0.60 x2  RATE x1.0  SPEED x1.0  NEEDS 2 GUN BLOCKS"},
        {PrimaryWeapon::FusionOrb, "DMG x1.80  RATE x0.4  SPEED x0.4  BURST 8  NEEDS 2 GUN BLOCKS"},
        {PrimaryWeapon::FocusBeam, "DMG x0.80  RATE x3.3  SPEED x2.6  NEEDS 2 GUN BLOCKS"},
    };
    for (const LineCase& c : cases) EXPECT_EQ(ShipChooserView::PrimaryLine(Armaments::Primary(c.primary)), c.line);
    // The hint's wording comes from Armaments itself, so this pins the prefix and stays valid when
    // a hint is reworded.
    EXPECT_EQ(ShipChooserView::TriggerLine(PrimaryWeapon::Blaster),
              "FIRE: " + Armaments::TriggerHint(PrimaryWeapon::Blaster));
}

TEST(ShipyardTexts, SpecialAndShieldLines) {
    struct Case {
        SpecialAbility special;
        const char* line;
    } const cases[] = {
        {SpecialAbility::None, "NOTHING ON THE SECOND TRIGGER"},
        {SpecialAbility::RearMissile, "COOLDOWN 2.5s  ENERGY 1  DMG 14  RANGE INFINITE"},
        {SpecialAbility::MicroBlink, "COOLDOWN 7s  ENERGY 2  RANGE 30"},
        {SpecialAbility::MiniDrones, "COOLDOWN 12s  ENERGY 2  DMG 0.4  RANGE 9"},
    };
    for (const Case& c : cases) EXPECT_EQ(ShipChooserView::SpecialLine(Armaments::Special(c.special)), c.line);
    // Damage is left at its default here, and the expected line has no DMG part, as with
    // MicroBlink above.
    VoxelSystem::SpecialStats eight;
    eight.cooldown = 8;
    eight.energyCost = 3;
    eight.range = 12.5f;  // a whole number, halves to even
    EXPECT_EQ(ShipChooserView::SpecialLine(eight), "COOLDOWN 8s  ENERGY 3  RANGE 12");

    VoxelSystem::ShieldStats shield;
    EXPECT_EQ(ShipChooserView::ShieldLine(shield), "SHIELD 100  SOAKS 12  UP 1.6s  RECHARGE 2.5s  ENERGY 1");
    // A whole duration keeps its decimal (2.0s), while a whole capacity drops it (12, not 12.0).
    // The two numbers are formatted by different rules.
    shield.duration = 2;
    shield.capacity = 7.5f;
    EXPECT_EQ(ShipChooserView::ShieldLine(shield), "SHIELD 100  SOAKS 7.5  UP 2.0s  RECHARGE 2.5s  ENERGY 1");
}

// A machine set to a language that writes 1,5 for one and a half still shows 1.5 on the cards.
TEST(ShipyardTexts, NumbersKeepTheDecimalPointUnderACommaLocale) {
    // A number format with a comma for decimals and a dot between thousands. The grouping string
    // is one character of value 3, an octal escape and not the digit, so a stream using this
    // locale would print 1000 as 1.000.
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    // The new locale owns the facet and deletes it, so it needs no cleanup here. The call returns
    // the previous global locale, which must be kept for putting back.
    const std::locale before = std::locale::global(std::locale(std::locale::classic(), new Comma));
    // Where the machine has a comma locale installed, the C library's numbers use it too.
    const char* cBefore = std::setlocale(LC_NUMERIC, nullptr);
    // The text is copied because a later setlocale call may overwrite the buffer the returned
    // pointer refers to.
    const std::string savedC = cBefore ? cBefore : "C";
    // A name that is not installed returns null and changes nothing. If none is installed, the C
    // library keeps its numbers as they were and the test covers the C++ locale alone.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name)) break;
    // All the lines are built under the comma locales but compared after both are restored. The
    // settings belong to the whole process, so leaving them changed would reach later tests.
    const std::string primary = ShipChooserView::PrimaryLine(Armaments::Primary(PrimaryWeapon::FocusBeam));
    const std::string special = ShipChooserView::SpecialLine(Armaments::Special(SpecialAbility::MiniDrones));
    const std::string shield = ShipChooserView::ShieldLine({});
    const std::string tier = ShipChooserView::TierLabel(StartTier::Tier3, {});
    std::setlocale(LC_NUMERIC, savedC.c_str());
    std::locale::global(before);
    EXPECT_EQ(primary, "DMG x0.80  RATE x3.3  SPEED x2.6  NEEDS 2 GUN BLOCKS");
    EXPECT_EQ(special, "COOLDOWN 12s  ENERGY 2  DMG 0.4  RANGE 9");
    EXPECT_EQ(shield, "SHIELD 100  SOAKS 12  UP 1.6s  RECHARGE 2.5s  ENERGY 1");
    EXPECT_EQ(tier, "T3 1000") << "no thousands separator either";
}

TEST(ShipyardTexts, PipsRoundHalvesToEvenAndStayWithinOneToFive) {
    VoxelSystem::PrimaryStats p;  // damage 1, one bolt, cooldown 1
    // The first pip counts damage and the second the rate of fire. Rounding halves upward would
    // give 3 and 3 here.
    EXPECT_EQ(ShipChooserView::PrimaryPips(p), (std::array<int, 2>{2, 2})) << "2.5 and 2.5 go to the even 2";
    p.bolts = 2;
    // Doubling the bolts doubles 2.5 to exactly 5, the highest pip.
    EXPECT_EQ(ShipChooserView::PrimaryPips(p)[0], 5);
    p.cooldown = 0.05f;  // counts as 0.1: 25, held to 5
    EXPECT_EQ(ShipChooserView::PrimaryPips(p)[1], 5);
    // Both values now round to zero: 0.01 * 2.5 = 0.025 and 2.5 / 40 = 0.0625. The lower limit
    // lifts each to one.
    p.damage = 0.01f;
    p.bolts = 1;
    p.cooldown = 40;
    EXPECT_EQ(ShipChooserView::PrimaryPips(p), (std::array<int, 2>{1, 1})) << "never below one";

    VoxelSystem::SpecialStats s;
    s.cooldown = 2.5f;
    s.damage = 0;
    EXPECT_EQ(ShipChooserView::SpecialPips(s), (std::array<int, 2>{5, 1}));
    // The order is cooldown pip first, damage pip second: a long cooldown gives few pips, a short
    // one such as 2.5 s gives all five.
    s.cooldown = 12.1f;
    s.damage = 1;  // 1.5 goes to 2
    EXPECT_EQ(ShipChooserView::SpecialPips(s), (std::array<int, 2>{1, 2}));
    s.damage = 3;  // 4.5 goes to 4
    EXPECT_EQ(ShipChooserView::SpecialPips(s)[1], 4);
}

TEST(ShipyardTexts, IssueSummaryAndTheFirstBlockerFollowTheIssueOrder) {
    BlueprintReport legal;
    EXPECT_EQ(ShipChooserView::IssueSummary(legal), "READY TO FIGHT");
    BlueprintReport noCrew;
    noCrew.issues = BlueprintIssue::NoCrew;
    BlueprintReport three;
    // The budget issue is written last here, yet the summary must name it first, so the order
    // comes from the walk over the issues and not from how the flags were combined. The other two
    // are merely counted as "+2 more".
    three.issues = BlueprintIssue::OverVoxelCap | BlueprintIssue::OverSpan | BlueprintIssue::OverCredits;
    EXPECT_EQ(ShipChooserView::IssueSummary(three),
              "Over budget: remove something or pick a higher Start Tier  (+2 more)");
    BlueprintReport coreAndCrew;
    coreAndCrew.issues = BlueprintIssue::NoCrew | BlueprintIssue::MissingCore;
    BlueprintReport unknown;
    unknown.issues = static_cast<BlueprintIssue>(1 << 20);  // illegal, but with no issue the walk knows

    // The player number is the place in the list, so a null report is passed over but still takes
    // up its number. The blocker names one issue of one pilot, without the "+2 more" of the
    // summary. A report whose flag has no text does not hide the next pilot's problem.
    struct Case {
        std::vector<const BlueprintReport*> reports;
        const char* blocker;
    } const cases[] = {
        {{&legal, &legal}, ""},
        {{&legal, &noCrew}, "PLAYER 2: No Crew: place at least 1 Crew (green)"},
        {{&coreAndCrew, &noCrew}, "PLAYER 1: No Core: place exactly 1 Core (blue). It powers the ship"},
        {{&unknown, &noCrew}, "PLAYER 2: No Crew: place at least 1 Crew (green)"},
        {{nullptr, &three}, "PLAYER 2: Over budget: remove something or pick a higher Start Tier"},
    };
    for (const Case& c : cases) EXPECT_EQ(ShipChooserView::FirstBlocker(c.reports), c.blocker);
}

TEST(ShipyardTexts, SetProgressLine) {
    EXPECT_EQ(ShipChooserView::SetProgressLine(nullptr), "");
    MatchProgression progression(2, nullptr);
    const std::string base =
        "After every 3 rounds you return here: +200 credits and the value of the cubes you scooped (up to 1500).";
    // With no round of the set played yet, the line has no SET prefix.
    EXPECT_EQ(ShipChooserView::SetProgressLine(&progression), base);
    progression.SetRoundsInSet(1);
    EXPECT_EQ(ShipChooserView::SetProgressLine(&progression), "SET 1, ROUND 2 OF 3.  " + base);
    // The round shown is the one about to be played, rounds done plus one. Three done would read
    // ROUND 4 OF 3 without the limit.
    progression.SetRoundsInSet(3);
    EXPECT_EQ(ShipChooserView::SetProgressLine(&progression), "SET 1, ROUND 3 OF 3.  " + base) << "held to the set";
}

TEST(ShipyardLayout, IsoCubeSizeOfOneCellAndOfAFullDesign) {
    const float u = 10.8f, s = 67.0f / 71.0f;
    // This rebuilds the picture area of the standard card: k is the portrait's side, 14u * s =
    // 142.68, and the picture takes the remaining width, 884.4 - 142.68 - 12.96 = 728.76, at the
    // same height.
    const float inner = 927.6f - 4 * u, k = 14 * u * s;
    const Rect picture{0, 0, inner - k - 1.2f * u, k};
    // A single cube would otherwise grow to fill the picture; the cap holds it at 3.2 * 10.8 =
    // 34.56.
    EXPECT_FLOAT_EQ(ShipChooserView::IsoCellSize(picture, {0, 0}, {0, 0}, u), 3.2f * u) << "one cell: the cap";
    // The corners are inclusive, so -10 to 10 is 21 cells. At 6.2 the height of 142.68 holds about
    // 23 cube sizes, while the width has room to spare.
    EXPECT_NEAR(ShipChooserView::IsoCellSize(picture, {-10, -10}, {10, 10}, u), 6.2f, 0.01f) << "21 x 21: the height";
}

TEST(ShipyardKeys, EscapeOnEveryPageInItsOrder) {
    using A = ShipChooserView::EscapeAction;
    using P = ChooserScreen;
    // The default context must have a keyboard and no other condition set, since the first row
    // expects it to pause.
    ShipChooserView::EscapeContext plain;
    // Each call changes its own copy of the plain context, so flags set for one row cannot reach
    // another.
    auto with = [&](auto change) {
        ShipChooserView::EscapeContext c = plain;
        change(c);
        return c;
    };
    // The rows fix which rule wins when several apply: an open guide beats arranging, and
    // arranging beats the pause card. Going back to the lobby needs a phone, a lobby, no sparring
    // and no online match, and for each of these a row breaks it and expects nothing. Being online
    // does not stop the pause card or closing the build grid.
    struct Case {
        const char* what;
        P page;
        ShipChooserView::EscapeContext context;
        A action;
    } const cases[] = {
        {"duel: pause", P::Hidden, plain, A::TogglePause},
        {"duel, online: the card all the same", P::Hidden, with([](auto& c) { c.online = true; }), A::TogglePause},
        {"arranging the touch controls comes first", P::Hidden, with([](auto& c) { c.arranging = true; }), A::EndArrange},
        {"desktop chooser: nothing", P::Chooser, with([](auto& c) { c.hasLobby = true; }), A::None},
        {"phone chooser with a lobby: back", P::Chooser, with([](auto& c) { c.mobile = c.hasLobby = true; }), A::ShowLobby},
        {"phone chooser, sparring: nothing", P::Chooser,
         with([](auto& c) { c.mobile = c.hasLobby = c.sparring = true; }), A::None},
        {"phone chooser without a lobby: nothing", P::Chooser, with([](auto& c) { c.mobile = true; }), A::None},
        {"online chooser: nothing", P::Chooser, with([](auto& c) { c.online = c.mobile = c.hasLobby = true; }), A::None},
        {"build grid: close it", P::Assembly, plain, A::CloseAssembly},
        {"build grid online: close it", P::Assembly, with([](auto& c) { c.online = true; }), A::CloseAssembly},
        {"title answers its own keys", P::Title, plain, A::None},
        {"lobby answers its own keys", P::Lobby, with([](auto& c) { c.mobile = c.hasLobby = true; }), A::None},
        {"guide open", P::Hidden, with([](auto& c) { c.guideOpen = true; }), A::None},
        {"chat typing", P::Assembly, with([](auto& c) { c.chatTyping = true; }), A::None},
        {"chat just closed", P::Hidden, with([](auto& c) { c.chatJustClosed = true; }), A::None},
        {"no keyboard", P::Hidden, with([](auto& c) { c.keyboard = false; }), A::None},
        {"guide open while arranging", P::Hidden, with([](auto& c) { c.guideOpen = c.arranging = true; }), A::None},
    };
    // The row's text is added to a failure, because the page and action values alone would not
    // tell which row it was.
    for (const Case& c : cases) EXPECT_EQ(ShipChooserView::EscapeFor(c.page, c.context), c.action) << c.what;
}

}  // namespace
