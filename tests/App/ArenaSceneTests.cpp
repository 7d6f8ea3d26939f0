#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "Dynamics/Planet/PlanetBody.h"
#include "Dynamics/Flight/StartOrbitHold.h"
#include "Dynamics/Planet/GravityWell.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Wreckage/DebrisPiece.h"
#include "Dynamics/Wreckage/DebrisPool.h"
#include "Dynamics/Wreckage/DebrisScoop.h"
#include "Engine/Core/Assets.h"
#include "Engine/Core/Time.h"
#include "Engine/Physics/Physics.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/Display.h"
#include "Engine/Render/Image.h"
#include "Engine/Render/ScreenCapture.h"
#include "Support/ShipFactory.h"
#include "VoxelSystem/VoxelTypes.h"

using namespace Tessaron;
using namespace Tessaron::Engine;

namespace {

constexpr int W = 960, H = 540;

// A ship flown into the planet without its shield crumples and is destroyed.
TEST(ArenaSceneBatch, AShipFlownIntoThePlanetCrumples) {
    if (Display::IsOpen()) GTEST_SKIP() << "this process has a display open";
    auto scene = AppTesting::LoadArena();
    auto* ship = AppTesting::SeatShips(*scene)[0];
    ASSERT_NE(ship, nullptr);
    ship->GetComponent<Dynamics::StartOrbitHold>()->Release();
    auto* well = Dynamics::GravityWell::Instance();
    ASSERT_NE(well, nullptr);
    const float radius = well->SurfaceRadius();
    ship->Body()->SetPosition({0.0f, radius + 3.0f, 0.0f});
    ship->Body()->SetLinearVelocity({0.0f, -12.0f, 0.0f});
    for (int i = 0; i < 100 && !ship->IsDestroyed(); ++i) scene->RunFrame(0.02f);
    EXPECT_TRUE(ship->IsDestroyed());
    scene.reset();
    Assets::Clear();
}

// The fuel a ship loses in a fight comes back to it: in the game's own scene, with the ships
// the match spawns, an Energy block shot off a ship flies out as a cube shed by that ship and
// is recalled after the own-energy wait, well before the ship's other wreckage may be re-taken.
TEST(ArenaSceneBatch, AShipsLostEnergyBlockComesBackAfterTheOwnEnergyWait) {
    if (Display::IsOpen()) GTEST_SKIP() << "this process has a display open";
    auto scene = AppTesting::LoadArena();
    auto seats = AppTesting::SeatShips(*scene);
    VoxelSystem::ShipVoxelBody* ship = seats[0];
    ASSERT_NE(ship, nullptr);
    ASSERT_NE(seats[1], nullptr);
    auto* scoop = ship->GetComponent<Dynamics::DebrisScoop>();
    auto* otherScoop = seats[1]->GetComponent<Dynamics::DebrisScoop>();
    auto* pool = Dynamics::DebrisPool::Instance();
    ASSERT_NE(scoop, nullptr);
    ASSERT_NE(otherScoop, nullptr);
    ASSERT_NE(pool, nullptr);

    // An Energy block with no crew beside it, so that its loss kills nobody.
    const VoxelSystem::VoxelGrid& grid = *ship->Grid();
    Vec3i socket(-1);
    for (const Vec3i& c : grid.CellsOfType(VoxelSystem::VoxelType::Energy)) {
        bool crewBeside = false;
        for (const Vec3i& d : VoxelSystem::VoxelDirections::Planar) {
            const auto t = grid.TypeAt(c + d);
            crewBeside = crewBeside || t == VoxelSystem::VoxelType::Crew || t == VoxelSystem::VoxelType::SlaveCrew;
        }
        if (!crewBeside) {
            socket = c;
            break;
        }
    }
    ASSERT_NE(socket, Vec3i(-1)) << "the seat's design has no Energy block clear of its crew";
    const int before = pool->ActiveCount();
    ship->DestroyVoxel(socket, ship->CellToWorld(socket));
    ASSERT_EQ(pool->ActiveCount(), before + 1);
    Dynamics::DebrisPiece* cube = pool->Active().back();
    ASSERT_EQ(cube->type, VoxelSystem::VoxelType::Energy);
    const float shedAt = cube->spawnTime;

    float takenAt = -1.0f;
    scoop->OnScooped.Subscribe([&](VoxelSystem::VoxelType type, Vec3) {
        if (type == VoxelSystem::VoxelType::Energy && takenAt < 0.0f) takenAt = Time::FixedTime();
    });
    for (int i = 0; i < 250 && takenAt < 0.0f; ++i) scene->RunFrame(0.02f);
    ASSERT_GE(takenAt, 0.0f) << "the cube was never taken back";
    EXPECT_GE(takenAt - shedAt, scoop->OwnEnergyDelay());
    EXPECT_LT(takenAt - shedAt, scoop->OwnDebrisDelay());
    EXPECT_EQ(scoop->EnergyReclaimed(), 1);
    EXPECT_EQ(otherScoop->EnergyScooped(), 0);
    EXPECT_EQ(ship->Grid()->TypeAt(socket + ship->CellShift()), VoxelSystem::VoxelType::Energy);
    scene.reset();
    Assets::Clear();
}

// Declared before the drawing suite, which opens the display for the rest of the process.
TEST(ArenaSceneBatch, RunsHundredsOfFramesWithoutDrawing) {
    if (Display::IsOpen()) GTEST_SKIP() << "this process has a display open";
    auto scene = AppTesting::LoadArena();
    for (int i = 0; i < 300; ++i) scene->RunFrame(1.0f / 60.0f);
    auto ships = scene->FindObjectsOfType<VoxelSystem::ShipVoxelBody>();
    ASSERT_EQ(ships.size(), 2u);
    for (auto* s : ships) EXPECT_GT(s->Grid()->Count(), 10);
    scene.reset();
    Assets::Clear();
}

class ArenaSceneTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { open = AppTesting::OpenHiddenDisplay(W, H); }
    static void TearDownTestSuite() { Assets::Clear(); }
    void TearDown() override {
        scene.reset();
        Assets::Clear();
    }
    static inline bool open = false;
    std::unique_ptr<Scene> scene;
};

// Distance between two colours in 0..1 channels, ignoring alpha.
float Diff(Color a, Color b) { return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b); }

TEST_F(ArenaSceneTest, FirstPictureShowsPlanetAndBothShips) {
    if (!open) GTEST_SKIP() << "no OpenGL 3.3 context on this machine";
    scene = AppTesting::LoadArena();
    scene->RunFrame(1.0f / 60.0f);
    Image img = ScreenCapture::ReadScreen();
    ASSERT_EQ(img.width, W);
    img.WritePng("arena_scene.png");  // kept in the test's working folder to look at

    Camera* cam = scene->FindObjectOfType<Camera>();
    ASSERT_NE(cam, nullptr);
    const Color background = cam->BackgroundColor();
    Vec3 centre = cam->WorldToScreenPoint({0, 0, 0});
    EXPECT_GT(Diff(img.AtBottomUp(static_cast<int>(centre.x), static_cast<int>(centre.y)), background), 0.3f)
        << "the planet covers the arena's centre";
    // Each ship draws something other than the background around its origin.
    for (auto* ship : scene->FindObjectsOfType<VoxelSystem::ShipVoxelBody>()) {
        Vec3 p = cam->WorldToScreenPoint(ship->transform().Position());
        int hits = 0;
        for (int dy = -12; dy <= 12; dy += 3)
            for (int dx = -12; dx <= 12; dx += 3)
                if (Diff(img.AtBottomUp(static_cast<int>(p.x) + dx, static_cast<int>(p.y) + dy), background) > 0.1f) ++hits;
        EXPECT_GT(hits, 10) << ship->gameObject().Name();
    }
    // The view left of the side panel is letterboxed to the arena's 5:3 with black bars; inside
    // it, far from everything, the arena is its background with a few faint stars.
    const Rect view = cam->PixelRect();
    EXPECT_EQ(view.width, 787.0f);
    EXPECT_EQ(view.x, 0.0f);
    EXPECT_EQ(view.y, 34.0f);
    EXPECT_LT(Diff(img.AtBottomUp(W / 3, 10), Color::Black()), 0.01f);
    int dark = 0, patch = 0;
    for (int y = 45; y < 85; ++y)
        for (int x = 35; x < 75; ++x, ++patch)
            if (Diff(img.AtBottomUp(x, y), background) < 0.05f) ++dark;
    EXPECT_GT(dark, patch * 9 / 10);
}

// Close up, each ship shows its hull and its seat's trim colour.
TEST_F(ArenaSceneTest, CloseUpShowsHullAndSeatTrim) {
    if (!open) GTEST_SKIP() << "no OpenGL 3.3 context on this machine";
    scene = AppTesting::LoadArena();
    Camera* cam = AppTesting::HandHeldCamera(*scene);
    cam->SetOrthographicSize(7.0f);
    for (auto* ship : scene->FindObjectsOfType<VoxelSystem::ShipVoxelBody>()) {
        Vec3 p = ship->transform().Position();
        cam->transform().SetPosition({p.x, p.y, -50});
        scene->RunFrame(1.0f / 60.0f);
        Image img = ScreenCapture::ReadScreen();
        img.WritePng(ship->gameObject().Name() == "Ship P1" ? "arena_ship1.png" : "arena_ship2.png");
        const Color trim = ship->TrimColor();
        int trimPixels = 0, hullPixels = 0;
        for (int y = 0; y < img.height; y += 2)
            for (int x = 0; x < img.width; x += 2) {
                Color c = img.AtBottomUp(x, y);
                if (Diff(c, trim) < 0.25f) ++trimPixels;
                if (Diff(c, VoxelSystem::VoxelPalette::Shell) < 0.12f) ++hullPixels;
            }
        EXPECT_GT(trimPixels, 50) << ship->gameObject().Name();
        EXPECT_GT(hullPixels, 200) << ship->gameObject().Name();
    }
}

// After a round ends the next one starts round a new planet with both ships back on their start
// orbits, the winner carried with its damage.
TEST_F(ArenaSceneTest, TheNextRoundStartsRoundANewPlanet) {
    if (!open) GTEST_SKIP() << "no OpenGL 3.3 context on this machine";
    App::ArenaSceneOptions options;
    options.frontScreens = false;
    scene = Scene::Load(App::ArenaScene::With(options));
    scene->RunFrame(0.02f);  // the ship-picking page
    AppTesting::LaunchWhenPicking(*scene);
    scene->RunFrame(0.02f);  // built
    Core::MatchManager* match = Core::MatchManager::Instance();
    ASSERT_EQ(match->State(), Core::MatchState::Running);
    const Dynamics::PlanetType first = match->CurrentPlanet();
    auto ships = AppTesting::SeatShips(*scene);
    ships[1]->Kill();
    for (int i = 0; i < 155; ++i) scene->RunFrame(0.02f);  // the round's end and its reset delay
    ASSERT_EQ(match->RoundNumber(), 2);
    for (int i = 0; i < 30; ++i) scene->RunFrame(0.02f);   // settled on the start orbits
    EXPECT_NE(match->CurrentPlanet().archetype, first.archetype);
    EXPECT_EQ(Dynamics::PlanetBody::Instance()->Type().archetype, match->CurrentPlanet().archetype);
    ships = AppTesting::SeatShips(*scene);
    ASSERT_TRUE(ships[0] && ships[1]);
    const Vec2 centre(Dynamics::GravityWell::Instance()->Center());
    for (int seat = 0; seat < 2; ++seat) {
        auto* hold = ships[seat]->GetComponent<Dynamics::StartOrbitHold>();
        EXPECT_TRUE(hold->Holding());
        EXPECT_NEAR(glm::length(Vec2(ships[seat]->transform().Position()) - centre), hold->Radius(), 0.5f);
    }
    Image img = ScreenCapture::ReadScreen();
    img.WritePng("arena_next_round.png");
    Camera* cam = scene->FindObjectOfType<Camera>();
    const Color background = cam->BackgroundColor();
    for (auto* ship : ships) {
        Vec3 p = cam->WorldToScreenPoint(ship->transform().Position());
        int hits = 0;
        for (int dy = -12; dy <= 12; dy += 3)
            for (int dx = -12; dx <= 12; dx += 3)
                if (Diff(img.AtBottomUp(static_cast<int>(p.x) + dx, static_cast<int>(p.y) + dy), background) > 0.1f) ++hits;
        EXPECT_GT(hits, 10) << ship->gameObject().Name();
    }
}

// A known ship: three block kinds at their screen places, a faded hull block showing the
// background through it, and the seat trim round the hull.
TEST_F(ArenaSceneTest, KnownShipDrawsKindsFadedHullAndTrim) {
    if (!open) GTEST_SKIP() << "no OpenGL 3.3 context on this machine";
    scene = Scene::Load({});
    GameObject* camObj = scene->CreateObject("Main Camera");
    camObj->transform().SetPosition({0, 0, -20});
    Camera* cam = camObj->AddComponent<Camera>();
    cam->SetOrthographicSize(2.0f);
    const Color background(0.05f, 0.05f, 0.05f);
    cam->SetBackgroundColor(background);
    // Rows from the nose down; the grid is centred, so cell (1, 1) sits on the origin.
    auto* ship = Testing::MakeShip(*scene, {"SWS", "SRS", "SSS"});
    ship->SetTrim(VoxelSystem::VoxelPalette::TrimForPlayer(0));
    const Vec3i faded{0, 0, 0};  // bottom-left hull block
    auto& voxel = ship->Grid()->At(faded);
    const float old = voxel.health;
    voxel.health = 3.0f;
    ship->NoteHullDamage(faded, old);
    scene->RunFrame(1.0f / 60.0f);
    scene->RunFrame(1.0f / 60.0f);
    ASSERT_TRUE(ship->IsFaded(faded));
    Image img = ScreenCapture::ReadScreen();
    img.WritePng("known_ship.png");

    auto at = [&](Vec3i cell) {
        Vec3 p = cam->WorldToScreenPoint(ship->CellToWorld(cell));
        return img.AtBottomUp(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    using VoxelSystem::VoxelPalette;
    // Lit blocks are never brighter than their colour; hue decides.
    Color weapon = at({1, 2, 0}), core = at({1, 1, 0}), hull = at({2, 0, 0});
    EXPECT_GT(weapon.r, weapon.g + 0.3f);
    EXPECT_GT(core.b, core.r + 0.3f);
    EXPECT_LT(Diff(hull, VoxelPalette::Shell), 0.25f);
    Color fadedPixel = at(faded);
    EXPECT_GT(Diff(fadedPixel, hull), 0.03f) << "the faded block is not drawn as a solid hull block";
    EXPECT_GT(Diff(fadedPixel, background), 0.03f) << "but something of it is drawn";
    // The trim runs along the hull's outline, half a cell out from a border block's centre.
    Vec3 edge = cam->WorldToScreenPoint(ship->CellToWorld({2, 1, 0}) + Vec3(ship->VoxelSize() * 0.5f, 0, 0));
    int trimHits = 0;
    for (int dx = -4; dx <= 4; ++dx)
        if (Diff(img.AtBottomUp(static_cast<int>(edge.x) + dx, static_cast<int>(edge.y)), VoxelPalette::TrimForPlayer(0)) < 0.35f)
            ++trimHits;
    EXPECT_GT(trimHits, 0);
}

}  // namespace
