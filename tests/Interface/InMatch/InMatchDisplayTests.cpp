// The in-match display on a real match and camera, without drawing: the viewport the side
// panel hands the arena camera, its readout texts and banner, the planet callout's timing,
// the off-screen markers' geometry, and the companions the match and the camera wake with.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Engine/Core/Time.h"
#include "Engine/Render/Camera.h"
#include "Interface/InMatch/OffscreenIndicators.h"
#include "Interface/InMatch/PlanetCallout.h"
#include "Interface/InMatch/SidePanelHud.h"
#include "Interface/InterfaceTestSupport.h"
#include "Interface/Portraits/PilotPortraitController.h"
#include "Match/ArenaCamera.h"
#include "Match/ArenaMatch.h"
#include "Match/WakeCompanions.h"

using namespace Tessaron;
using namespace Tessaron::Core;
using Engine::Rect;
using Engine::Vec2;

namespace {

// A match in Setup with the game's camera (arena camera and all) and the side panel with its
// two portraits, the companions registered as the executable registers them.
// The executable's registrations, made before the match and the camera wake.
struct Companions {
    // Bounds the registrations to this object's lifetime: those made for one Display must not
    // reach a later one, which the test with the bare display depends on.
    WakeCompanions::Scope scope;
    explicit Companions(bool registered) {
        if (!registered) return;
        WakeCompanions::Register(CompanionHost::MatchManager, &PlanetCallout::AddTo);
        WakeCompanions::Register(CompanionHost::ArenaCamera, &OffscreenIndicators::AddTo);
    }
};

// The member order matters: the companions register before the arena and its match are built,
// because they are added when the match wakes. The camera and the panel follow in the constructor
// body, and the tests start the round themselves.
struct Display {
    Companions companions;
    Testing::ArenaMatch arena{false};
    Engine::Camera* cam = nullptr;
    ArenaCamera* arenaCam = nullptr;
    SidePanelHud* hud = nullptr;

    explicit Display(int w = 1920, int h = 1080, bool registered = true) : companions(registered) {
        InterfaceTesting::UseScreen(w, h);
        Engine::GameObject* go = arena.scene->CreateObject("Main Camera");
        go->transform().SetPosition({0, 0, -10});
        cam = go->AddComponent<Engine::Camera>();
        arenaCam = go->AddComponent<ArenaCamera>();
        Engine::GameObject* panel = arena.scene->CreateObject("SidePanel");
        hud = panel->AddComponent<SidePanelHud>();
        for (int seat = 0; seat < 2; ++seat) {
            Engine::GameObject* child = arena.scene->CreateObject("Portrait");
            child->transform().SetParent(&panel->transform(), false);
            child->AddComponent<PilotPortraitController>()->player = seat;
        }
        // One frame lets the panel hand its area to the camera; tests read the result as soon as
        // the fixture is built.
        Frame();
    }
    ~Display() { Engine::Assets::Clear(); }
    void Frame() { arena.scene->RunFrame(0.02f); }
    void Frames(float seconds) {
        // The margin of 1e-4 absorbs the rounding of the summed steps, which could otherwise add a
        // frame: 0.2 s is 10 frames.
        for (float t = 0; t < seconds - 1e-4f; t += 0.02f) Frame();
    }
};

void ExpectRect(Rect r, Rect e, const char* what) {
    const float tolerance = e.width > 2 ? 1e-3f : 1e-5f;  // pixels or fractions
    EXPECT_NEAR(r.x, e.x, tolerance) << what;
    EXPECT_NEAR(r.y, e.y, tolerance) << what;
    EXPECT_NEAR(r.width, e.width, tolerance) << what;
    EXPECT_NEAR(r.height, e.height, tolerance) << what;
}

TEST(SidePanel, HandsTheArenaCameraTheScreenLeftOfThePanelAndGivesItBack) {
    struct Case {
        int w, h;
        Rect pixels;  // the camera's letterboxed viewport left of the panel
    };
    // The panel takes 18 percent of the width, and the viewport is the largest 5:3 area in the
    // rest, centred in height. At 1000 x 1000 that is 820 wide, 820 x 3 / 5 = 492 high and (1000 -
    // 492) / 2 = 254 from the edge. The other sizes come out fractional and are snapped to whole
    // pixels.
    const Case cases[] = {{1920, 1080, {0, 68, 1574, 944}}, {1280, 720, {0, 46, 1049, 629}}, {1000, 1000, {0, 254, 820, 492}}};
    for (const Case& c : cases) {
        Display d(c.w, c.h);
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_TRUE(d.hud->CameraRectApplied());
        ExpectRect(d.arenaCam->Available(), {0, 0, 0.82f, 1}, "the available area");
        ExpectRect(d.hud->AppliedAvailable(), {0, 0, 0.82f, 1}, "what the panel handed over");
        d.Frame();
        ExpectRect(d.cam->PixelRect(), c.pixels, "the viewport");
        // Switching the panel off or on acts inside SetEnabled, with no frame between. A new
        // panelWidth waits for the next frame, and 0.25 then leaves 1 - 0.25 = 0.75 of the width.
        d.hud->SetEnabled(false);
        EXPECT_FALSE(d.hud->CameraRectApplied());
        ExpectRect(d.arenaCam->Available(), {0, 0, 1, 1}, "given back");
        d.hud->SetEnabled(true);
        ExpectRect(d.arenaCam->Available(), {0, 0, 0.82f, 1}, "taken again");
        d.hud->panelWidth = 0.25f;
        d.Frame();
        ExpectRect(d.arenaCam->Available(), {0, 0, 0.75f, 1}, "a changed share is handed over in the next frame");
    }
}

TEST(SidePanel, WithoutTheArenaCameraTheViewportItselfIsSetAndRestored) {
    InterfaceTesting::UseScreen(1600, 900);
    auto scene = Engine::Scene::Load({});
    auto* cam = scene->CreateObject("Main Camera")->AddComponent<Engine::Camera>();
    // An unusual viewport, set before the panel's first frame, so that giving it back can't be
    // mistaken for a reset to the full screen.
    cam->SetViewportRect({0.1f, 0.1f, 0.8f, 0.8f});
    auto* hud = scene->CreateObject("SidePanel")->AddComponent<SidePanelHud>();
    scene->RunFrame(0.02f);
    ExpectRect(cam->ViewportRect(), {0, 0, 0.82f, 1}, "taken over");
    hud->SetEnabled(false);
    ExpectRect(cam->ViewportRect(), {0.1f, 0.1f, 0.8f, 0.8f}, "its own viewport back");
    EXPECT_EQ(hud->GetStatus(0).wins, 0) << "no match: the defaults";
    EXPECT_EQ(hud->GetPortrait(0), nullptr);
    scene.reset();
    Engine::Assets::Clear();
}

TEST(SidePanel, FontSizeForOneAndTwoSections) {
    struct Case {
        bool compact;
        float safeHeight, sections;
        int count;
        float panel;
        int size;
    };
    // For two sections the height is the tighter limit, for one it is 0.085 of the panel's width.
    // The smaller is rounded and held to at least 9. The compact rows follow 0.023 of the safe
    // height alone: 1080 gives 24.84, and 300 gives 6.9, which is raised to 9.
    const Case cases[] = {
        {false, 1080, 1080, 2, 345.6f, 13},  // (540 - 226.8 - 55.3) / 20.25 = 12.7
        {false, 1080, 1080, 1, 345.6f, 29},  // 0.085 x 345.6 = 29.4 is the smaller
        {false, 720, 720, 2, 230.4f, 9},     // 8.5 is raised to the floor of 9
        {false, 720, 720, 1, 230.4f, 20},    // 0.085 x 230.4 = 19.6
        {false, 1080, 1080, 0, 345.6f, 29},  // no section counts as one
        {true, 1080, 0, 2, 0, 25},           // 24.84
        {true, 720, 0, 2, 0, 17},            // 16.56
        {true, 300, 0, 2, 0, 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SidePanelHud::FontSizeFor(c.compact, c.safeHeight, c.sections, c.count, c.panel), c.size)
            << c.compact << " " << c.safeHeight << " " << c.count;
}

TEST(SidePanel, TextsAreRebuiltOnlyWhenAShownNumberChanges) {
    Display d;
    d.arena.Start();
    ASSERT_EQ(d.hud->SectionCount(), 2);
    EXPECT_EQ(d.hud->Title(1), "PLAYER 2");
    ShipStatus s;
    s.alive = true;
    s.energy = 0.3125f;
    s.energyCapacity = 40;
    s.integrity = 0.574f;
    s.wins = 2;
    const int before = d.hud->TextRebuilds();
    struct Step {
        const char* what;
        float energy;
        bool brownedOut, hasCore;
        float integrity;
        int wins;
        const char* energyLine;
        const char* hull;
        int rebuilt;
    };
    // The last column counts the lines made anew. The first row makes energy, hull and wins. At a
    // capacity of 40, 0.3125 is 12.5 and shows as 12, so 0.31 (12.4) changes nothing, while 0.3375
    // is 13.5 and shows as 14. Losing the core swaps the energy line without a counted rebuild, so
    // that row counts the hull alone; the last row counts hull and wins.
    const Step steps[] = {
        {"first", 0.3125f, false, true, 0.574f, 2, "ENERGY 12/40", "HULL 57%", 3},
        {"nothing shown changes", 0.31f, false, true, 0.571f, 2, "ENERGY 12/40", "HULL 57%", 0},
        {"12.5 rounds to even, 13.5 up", 0.3375f, false, true, 0.571f, 2, "ENERGY 14/40", "HULL 57%", 1},
        {"a brownout", 0.3375f, true, true, 0.571f, 2, "ENERGY 14/40 BROWNOUT", "HULL 57%", 1},
        {"no core", 0.3375f, true, false, 0.565f, 2, "REACTOR LOST", "HULL 56%", 1},
        {"a grafted hull", 0.3375f, true, false, 1.125f, 3, "REACTOR LOST", "HULL 112%", 2},
    };
    int total = before;
    for (const Step& st : steps) {
        s.energy = st.energy;
        s.brownedOut = st.brownedOut;
        s.hasCore = st.hasCore;
        s.integrity = st.integrity;
        s.wins = st.wins;
        d.hud->RefreshSeat(0, s);
        total += st.rebuilt;
        EXPECT_EQ(d.hud->TextRebuilds(), total) << st.what;
        EXPECT_EQ(d.hud->EnergyLineFor(0, s), st.energyLine) << st.what;
        EXPECT_EQ(d.hud->HullText(0), st.hull) << st.what;
    }
    EXPECT_EQ(d.hud->WinsText(0), "WINS 3");

    // The real ships: a full hull, and a dead seat's energy line reads 0/0.
    d.hud->RefreshTexts();
    EXPECT_EQ(d.hud->HullText(1), "HULL 100%");
    EXPECT_EQ(d.hud->WinsText(1), "WINS 0");
    const int settled = d.hud->TextRebuilds();
    d.Frames(0.2f);
    d.hud->RefreshTexts();
    d.hud->RefreshTexts();
    EXPECT_LE(d.hud->TextRebuilds() - settled, 4) << "only the energy that moved";
    // There is no seat 7, so this is the default status: not alive, yet with a core and full
    // power, which keeps an empty seat from reading as a lost reactor.
    ShipStatus dead = d.hud->GetStatus(7);
    EXPECT_FALSE(dead.alive);
    EXPECT_TRUE(dead.hasCore);
    EXPECT_EQ(dead.powerRatio, 1.0f);
}

TEST(SidePanel, StatusOfLiveShipsAndOfShipsDestroyedAtTheRoundsEnd) {
    Display d;
    d.arena.Start();
    const ShipStatus live = d.hud->GetStatus(0);
    EXPECT_TRUE(live.alive);
    EXPECT_GT(live.crew, 0);
    EXPECT_EQ(live.crew, live.crewStart);
    EXPECT_FLOAT_EQ(live.integrity, 1.0f);
    EXPECT_GT(live.energyCapacity, 0.0f);
    EXPECT_NE(d.hud->GetPortrait(0), nullptr);
    EXPECT_EQ(d.hud->GetPortrait(0)->Ship(), d.arena.Ship(0));
    EXPECT_EQ(d.hud->GetPortrait(2), nullptr);
    EXPECT_EQ(d.hud->GetPortrait(-1), nullptr);
    const Rect r0 = d.hud->GetPortraitRect(0), r1 = d.hud->GetPortraitRect(1);
    EXPECT_FLOAT_EQ(r0.width, r0.height);
    EXPECT_GT(r0.x, 1920 * 0.82f);
    EXPECT_GT(r1.y, r0.YMax()) << "seat 1's section lies below seat 0's";

    // Both ships go with their objects: every cached part reads as missing, nothing dangles.
    for (int seat = 0; seat < 2; ++seat) Engine::Object::Destroy(&d.arena.Ship(seat)->gameObject());
    d.Frames(0.1f);
    const ShipStatus gone = d.hud->GetStatus(0);
    EXPECT_FALSE(gone.alive);
    EXPECT_EQ(gone.energy, 0.0f);
    EXPECT_FALSE(gone.hasSpecial);
    EXPECT_EQ(d.hud->GetPortrait(0)->Ship(), nullptr);
    d.hud->RefreshTexts();
    // A winner of -1 ends the round as a draw. The next round is running within 3.1 s, with new
    // ships that the panel must look up afresh.
    d.arena.match->EndMatch(-1);
    d.Frames(3.1f);
    EXPECT_TRUE(d.hud->GetStatus(0).alive) << "the next round caches the new ships";
    EXPECT_GT(d.hud->GetStatus(0).energyCapacity, 0.0f);
}

TEST(SidePanel, TheRoundBannerNamesTheWinnerOrADraw) {
    Display d;
    EXPECT_EQ(d.hud->Banner(), "");
    d.arena.Start();
    d.arena.match->EndMatch(0);
    EXPECT_EQ(d.hud->Banner(), "PLAYER 1 WINS");
    d.Frames(3.1f);
    EXPECT_EQ(d.arena.match->State(), MatchState::Running);
    EXPECT_EQ(d.hud->Banner(), "") << "cleared when the next round runs";
    d.arena.match->EndMatch(1);
    EXPECT_EQ(d.hud->Banner(), "PLAYER 2 WINS");
    d.Frames(3.1f);
    d.arena.match->EndMatch(-1);
    EXPECT_EQ(d.hud->Banner(), "DRAW");
}

TEST(PlanetCallout, ShowsThreeSecondsOfGameTimeAndFadesOverTheLastHalf) {
    Display d;
    auto* callout = d.arena.match->GetComponent<PlanetCallout>();
    ASSERT_NE(callout, nullptr) << "the match manager added it when it woke";
    EXPECT_FALSE(callout->Showing());
    // The choice is made before Start, which is when the round takes up its planet and the callout
    // begins.
    d.arena.match->SetNextPlanet({Dynamics::PlanetArchetype::Volcanic, 3, 4});
    d.arena.Start();
    EXPECT_TRUE(callout->Showing());
    EXPECT_EQ(callout->Text(), PlanetCallout::LineFor(d.arena.match->CurrentPlanet()));
    EXPECT_NE(callout->Text().find("     "), std::string::npos);
    EXPECT_EQ(callout->Accent(), Engine::Color(1, 0.45f, 0.15f, 1));
    struct Row {
        float at, alpha;
    };
    // The line stands for 3 s and its alpha falls over the last 0.5 s: at 2.74 s it is (3 - 2.74)
    // / 0.5 = 0.52. One frame is worth 0.04 there, more than the tolerance of 0.03, so a slip of a
    // single frame shows.
    const Row rows[] = {{0.5f, 1}, {2.0f, 1}, {2.74f, 0.52f}, {2.9f, 0.2f}, {3.02f, 0}};
    float t = 0.02f;  // the round started a frame ago
    for (const Row& r : rows) {
        for (; t < r.at - 1e-4f; t += 0.02f) d.Frame();
        EXPECT_NEAR(callout->AlphaFor(0), r.alpha, 0.03f) << r.at;
        EXPECT_EQ(callout->AlphaFor(22), 0.0f) << "a band of 22 px carries the line instead";
    }
    EXPECT_GT(callout->AlphaFor(21.9f), -1.0f);
    // A new choice restarts the line with its own colour.
    callout->Show({Dynamics::PlanetArchetype::NeutronStar, 2, 2});
    // The earlier line had run out, so full alpha proves that Show restarted the clock. 21 px lies
    // under the 22 px at which the callout stays hidden.
    EXPECT_FLOAT_EQ(callout->AlphaFor(21), 1.0f);
    EXPECT_EQ(callout->Accent(), Engine::Color(0.7f, 0.85f, 1, 1));
    d.arena.match->EndMatch(-1);
    EXPECT_FALSE(callout->Showing()) << "the round's end hides it at once";
    EXPECT_EQ(PlanetCallout::AccentOf(static_cast<Dynamics::PlanetArchetype>(9)), Engine::Color(0.4f, 0.95f, 0.6f, 1));
}

TEST(WakeCompanionsOfTheDisplay, OnlyASceneWithTheInterfaceGetsThem) {
    {
        // The block ends this display, and its registrations with it, before the bare one is
        // built, so the null checks below speak for a scene with none.
        Display d(1920, 1080, true);
        EXPECT_EQ(d.arena.match->gameObject().GetComponents<PlanetCallout>().size(), 1u);
        EXPECT_EQ(d.cam->gameObject().GetComponents<OffscreenIndicators>().size(), 1u);
        PlanetCallout::AddTo(d.arena.match->gameObject());
        EXPECT_EQ(d.arena.match->gameObject().GetComponents<PlanetCallout>().size(), 1u) << "found, not added twice";
    }
    Display bare(1920, 1080, false);
    EXPECT_EQ(bare.arena.match->GetComponent<PlanetCallout>(), nullptr);
    EXPECT_EQ(bare.cam->GetComponent<OffscreenIndicators>(), nullptr);
}

// ---- Off-screen markers -------------------------------------------------------------------

TEST(OffscreenIndicators, EdgePoints) {
    struct Case {
        Vec2 dir, expected;
    };
    // Points are measured from the view's centre with y up. The inset leaves half sizes of 800 -
    // 44 = 756 and 450 - 44 = 406, and the direction is stretched until it meets the first of
    // them: (2, 1) reaches x = 756 at a factor of 378, before y = 406, and so ends at (756, 378).
    const Case cases[] = {
        {{0, 1}, {0, 406}},         {{0, 0}, {0, 406}},  // too short: straight up
        {{1, 0}, {756, 0}},         {{-3, 0}, {-756, 0}},
        {{1, 1}, {406, 406}},       {{2, 1}, {756, 378}},
    };
    for (const Case& c : cases) {
        const Vec2 p = OffscreenIndicators::EdgePoint(c.dir, {1600, 900}, 44);
        EXPECT_NEAR(p.x, c.expected.x, 1e-3f) << c.dir.x << "," << c.dir.y;
        EXPECT_NEAR(p.y, c.expected.y, 1e-3f) << c.dir.x << "," << c.dir.y;
    }
    EXPECT_EQ(OffscreenIndicators::TagText(1, 37.4f), "P2  37m");
    EXPECT_EQ(OffscreenIndicators::TagText(0, 36.5f), "P1  36m") << "halves to even";
    const Rect view{0, 0, 1600, 900};
    // The tag is 100 x 18, centred on the arrow in x and then kept inside the view: 10 - 50 = -40
    // becomes 0, and 1590 - 50 = 1540 becomes 1600 - 100 = 1500. It starts 13 px below an arrow in
    // the upper half (44 + 13 = 57) and ends 13 px above one in the lower half (800 - 13 - 18 =
    // 769).
    EXPECT_EQ(OffscreenIndicators::TagRect({10, 44}, view), Rect(0, 57, 100, 18)) << "kept inside at the left";
    EXPECT_EQ(OffscreenIndicators::TagRect({1590, 800}, view), Rect(1500, 769, 100, 18)) << "above an arrow in the lower half";
    // Here the upper bound is 60 - 100 = -40, less than the lower bound of 0, so the order in
    // which the two are applied decides.
    EXPECT_EQ(OffscreenIndicators::TagRect({30, 100}, {0, 0, 60, 900}).x, 0.0f) << "the lower bound wins in a narrow view";
}

// No companions are registered, so the rig's own OffscreenIndicators is the only one, and without
// an ArenaCamera the view stays as a test sets it. The match starts with its ships, which Place
// needs. Size 20 shows 20 units up and down and 20 x 16 / 9 = 35.6 to each side.
struct MarkerRig {
    Companions companions{false};
    Testing::ArenaMatch arena{true};
    Engine::Camera* cam = nullptr;
    OffscreenIndicators* marks = nullptr;
    MarkerRig() {
        InterfaceTesting::UseScreen(1600, 900);
        Engine::GameObject* go = arena.scene->CreateObject("Main Camera");
        go->transform().SetPosition({0, 0, -10});
        cam = go->AddComponent<Engine::Camera>();
        cam->SetOrthographicSize(20);
        marks = go->AddComponent<OffscreenIndicators>();
        Place(0, {0, 0});
        Place(1, {0, 0});
    }
    ~MarkerRig() { Engine::Assets::Clear(); }
    // Body and transform are moved together, since tests call Collect without running a frame that
    // could bring one in line with the other.
    void Place(int seat, Vec2 p) { arena.Ship(seat)->Body()->SetPosition({p.x, p.y, 0}); arena.Ship(seat)->transform().SetPosition({p.x, p.y, 0}); }
    int Collect(OffscreenIndicators::Marker* out) const { return marks->Collect(out, 4); }
};

TEST(OffscreenIndicators, OpacityInsetAndTagOfAShipStraightAbove) {
    MarkerRig rig;
    OffscreenIndicators::Marker m[4];
    EXPECT_EQ(rig.Collect(m), 0) << "both in view";
    struct Row {
        float y, opacity;
    };
    // The view's edge is at y = 20. The opacities fit 0.3 per unit beyond it, capped at 1: 21
    // gives 0.3 and 23.34 gives 1.002. An opacity of -1 marks the row that expects no marker.
    for (const Row& r : {Row{20.0f, -1}, Row{21.0f, 0.3f}, Row{23.34f, 1.0f}, Row{40.0f, 1.0f}}) {
        rig.Place(1, {0, r.y});
        const int n = rig.Collect(m);
        if (r.opacity < 0) {
            EXPECT_EQ(n, 0) << "on the edge is in view";
            continue;
        }
        ASSERT_EQ(n, 1) << r.y;
        EXPECT_EQ(m[0].seat, 1);
        EXPECT_NEAR(m[0].opacity, r.opacity, 0.01f) << r.y;
        EXPECT_NEAR(m[0].centre.x, 800, 1e-3f);
        EXPECT_NEAR(m[0].centre.y, 44, 1e-3f) << "44 px below the view's top edge";
        EXPECT_NEAR(m[0].degrees, 90, 1e-3f) << "pointing up";
        EXPECT_NEAR(m[0].tag.y - m[0].centre.y, 13, 1e-3f);
        EXPECT_EQ(m[0].text, "P2  " + std::to_string(static_cast<int>(std::lround(r.y))) + "m");
    }
}

TEST(OffscreenIndicators, OnAWideViewTheArrowPointsAtTheShip) {
    MarkerRig rig;
    rig.Place(1, {60, 30});  // up and to the right, off the axes and out of the 35.6 x 20 view
    OffscreenIndicators::Marker m[4];
    ASSERT_EQ(rig.Collect(m), 1);
    const float toShip = std::atan2(30.0f, 60.0f) * Engine::Mathf::Rad2Deg;
    EXPECT_NEAR(m[0].degrees, toShip, 0.01f) << "26.6 degrees, where the ship lies on the screen";
    // The arrow sits on the line from the view's centre to the ship's place on the screen.
    const Vec2 fromCentre{m[0].centre.x - 800, 450 - m[0].centre.y};
    EXPECT_NEAR(std::atan2(fromCentre.y, fromCentre.x) * Engine::Mathf::Rad2Deg, toShip, 0.01f);
    // The line to the ship rises 1 in 2, so it meets x = 756 at y = 378, short of the upper inset
    // of 406; 800 + 756 = 1556. The distance is the root of 60 x 60 + 30 x 30, 67.08, shown as 67.
    EXPECT_NEAR(m[0].centre.x, 1556, 0.01f) << "on the right edge's inset";
    EXPECT_EQ(m[0].text, "P2  67m");
}

TEST(OffscreenIndicators, AcrossTheSeamTheNearerImageAndNothingForTheDeadOrInSetup) {
    MarkerRig rig;
    // The arena repeats every 180 units in x, so -85 is also 95, which is 15 to the right of the
    // camera and of ship 0; the plain difference would be 165 to the left. At size 5 the view
    // reaches only 8.9 to each side, so ship 1 lies outside it.
    rig.cam->transform().SetPosition({80, 0, -10});
    rig.cam->SetOrthographicSize(5);
    rig.Place(0, {80, 0});
    rig.Place(1, {-85, 0});  // 15 to the right across the seam at x = 90
    OffscreenIndicators::Marker m[4];
    ASSERT_EQ(rig.Collect(m), 1);
    EXPECT_EQ(m[0].text, "P2  15m");
    EXPECT_NEAR(m[0].degrees, 0, 1e-3f) << "pointing right, to the nearer image";
    Engine::Object::Destroy(&rig.arena.Ship(1)->gameObject());
    rig.arena.scene->RunFrame(0.02f);
    EXPECT_EQ(rig.Collect(m), 0) << "a destroyed ship gets nothing";
    rig.arena.match->ReturnToSetup();
    EXPECT_EQ(rig.Collect(m), 0) << "nothing in Setup";
}

}  // namespace
