#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Ship/SlaveCrewFlash.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Layers.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/Time.h"
#include "Engine/Render/Material.h"
#include "Engine/Render/Mesh.h"
#include "Engine/Render/MeshFilter.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/Shader.h"
#include "Match/WrapGhost.h"
#include "Support/ShipFactory.h"

using namespace Tessaron;
using namespace Tessaron::Engine;
using namespace Tessaron::VoxelSystem;
using Tessaron::Testing::MakeShip;
using Tessaron::Testing::ShipOptions;

namespace {

constexpr float Frame = 1.0f / 60.0f;
constexpr int IndicesPerFace = 6;
constexpr float ShellHealth = 30.0f;

// Nose row first: four Shell corners round a Core (front) and a Thruster (back). 3 x 2 cells,
// so the outline has 10 sides facing open space.
const std::initializer_list<std::string> Small = {"SRS", "STS"};
constexpr Vec3i Corner{0, 0, 0};  // a Shell block whichever way the rows run
constexpr int SmallOutline = 10;

std::vector<GameObject*> ChildrenNamed(const ShipVoxelBody& ship, const std::string& name) {
    std::vector<GameObject*> found;
    for (Transform* child : ship.transform().Children())
        if (child->gameObject().Name() == name) found.push_back(&child->gameObject());
    return found;
}

GameObject* OnlyChild(const ShipVoxelBody& ship, const std::string& name) {
    auto found = ChildrenNamed(ship, name);
    EXPECT_LE(found.size(), 1u) << name;
    return found.empty() ? nullptr : found.front();
}

Mesh* MeshOf(GameObject* child) {
    if (!child) return nullptr;
    auto* filter = child->GetComponent<MeshFilter>();
    return filter ? filter->SharedMesh() : nullptr;
}

int Faces(const Mesh& m, VoxelType type) {
    for (int i = 0; i < static_cast<int>(ShipVoxelBody::SolidTypes.size()); ++i)
        if (ShipVoxelBody::SolidTypes[static_cast<size_t>(i)] == type)
            return static_cast<int>(m.Triangles(i).size()) / IndicesPerFace;
    return -1;
}

void ExpectOverlayChild(const ShipVoxelBody& ship, GameObject* child, const std::string& name) {
    ASSERT_NE(child, nullptr) << name;
    EXPECT_EQ(child->Layer(), ship.gameObject().Layer());
    EXPECT_EQ(child->transform().LocalPosition(), Vec3(0.0f));
    EXPECT_NE(child->GetComponent<Core::WrapGhost>(), nullptr);
    Mesh* m = MeshOf(child);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Name(), name + "Mesh");
    EXPECT_TRUE(m->IsDynamic());
    auto* r = child->GetComponent<MeshRenderer>();
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->CastShadows());
    EXPECT_FALSE(r->ReceiveShadows());
}

void ExpectColour(Color actual, Color expected) {
    EXPECT_NEAR(actual.r, expected.r, 1e-5f);
    EXPECT_NEAR(actual.g, expected.g, 1e-5f);
    EXPECT_NEAR(actual.b, expected.b, 1e-5f);
    EXPECT_NEAR(actual.a, expected.a, 1e-5f);
}

// Puts a hull block at an exact health the way damage does (health written in place, then the
// hull look told of the change), without damage's events, its network gate or a block's loss,
// so that a case reaches a fade step's health at once.
void SetShellHealth(ShipVoxelBody& ship, Vec3i cell, float health) {
    const float old = ship.Grid()->At(cell).health;
    ship.Grid()->At(cell).health = health;
    ship.NoteHullDamage(cell, old);
}

// A build without the overlay shader: the scene may still hand over its own material.
class WithoutOverlayShader {
public:
    WithoutOverlayShader() : desc(Shader::Find("Tessaron/HullScorch")->Desc()) {
        Shader::Unregister(desc.name);
    }
    ~WithoutOverlayShader() { Shader::Register(desc); }

private:
    ShaderDesc desc;
};

class ShipVisualsTest : public ::testing::Test {
protected:
    void SetUp() override { scene = Scene::Load(nullptr); }
    std::unique_ptr<Scene> scene;
};

TEST_F(ShipVisualsTest, BlockMeshDrawsEveryKindWithItsOwnMaterial) {
    ShipVoxelBody* ship = MakeShip(*scene, Small);
    GameObject* visual = OnlyChild(*ship, "VoxelVisual");
    Mesh* m = MeshOf(visual);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Name(), "ShipVoxelMesh");
    EXPECT_TRUE(m->IsDynamic());
    ASSERT_EQ(m->SubMeshCount(), 7);
    // At the default 0.94 every block is its own smaller cube with all six faces.
    EXPECT_EQ(Faces(*m, VoxelType::Shell), 4 * 6);
    EXPECT_EQ(Faces(*m, VoxelType::Core), 6);
    EXPECT_EQ(Faces(*m, VoxelType::Thruster), 6);
    EXPECT_EQ(Faces(*m, VoxelType::Crew), 0);
    EXPECT_EQ(m->VertexCount(), 6 * 6 * 4);
    // Cells 0.5 apart, centred: the outer cube faces sit 0.5 + 0.5 x 0.5 x 0.94 out.
    EXPECT_NEAR(m->LocalBounds().Max().x, 0.735f, 1e-5f);
    EXPECT_NEAR(m->LocalBounds().Max().z, 0.235f, 1e-5f);

    auto* renderer = visual->GetComponent<MeshRenderer>();
    ASSERT_EQ(renderer->MaterialCount(), 7);
    for (int i = 0; i < 7; ++i) {
        const VoxelType t = ShipVoxelBody::SolidTypes[static_cast<size_t>(i)];
        ASSERT_NE(renderer->MaterialAt(i), nullptr);
        EXPECT_EQ(renderer->MaterialAt(i), ship->MaterialOf(t));
        EXPECT_EQ(renderer->MaterialAt(i)->Name(), "Voxel_" + VoxelTypeName(t));
    }

    // A new type material reaches the renderer at once, in its kind's slot.
    Material* hull = Material::Create(Shader::Find(Shader::Unlit), "Hull P1");
    ship->SetTypeMaterial(VoxelType::Shell, hull);
    EXPECT_EQ(renderer->MaterialAt(0), hull);
    EXPECT_EQ(renderer->MaterialAt(1), ship->MaterialOf(VoxelType::Crew));
}

TEST_F(ShipVisualsTest, FullScaleJoinsBlocksIntoOneSolid) {
    ShipOptions opt;
    opt.beforeBuild = [](ShipVoxelBody& s) { s.voxelVisualScale = 1.0f; };
    ShipVoxelBody* ship = MakeShip(*scene, Small, opt);
    Mesh* m = MeshOf(OnlyChild(*ship, "VoxelVisual"));
    ASSERT_NE(m, nullptr);
    // Front and back of every block plus only the sides that face open space.
    EXPECT_EQ(Faces(*m, VoxelType::Shell), 4 * 2 + 8);
    EXPECT_EQ(Faces(*m, VoxelType::Core), 2 + 1);
    EXPECT_EQ(Faces(*m, VoxelType::Thruster), 2 + 1);
}

TEST_F(ShipVisualsTest, FadedHullMovesToTheOverlayAfterTheFrame) {
    struct Case {
        float health;
        bool faded;
        int overlayQuads;  // the square, and four rim bars when weak
    };
    const Case cases[] = {{28, false, 0}, {27, true, 1}, {17, true, 5}, {3, true, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.health);
        scene = Scene::Load(nullptr);
        ShipVoxelBody* ship = MakeShip(*scene, Small);
        Mesh* block = MeshOf(OnlyChild(*ship, "VoxelVisual"));
        ASSERT_NE(block, nullptr);

        SetShellHealth(*ship, Corner, c.health);
        // Nothing moves until the frame is over.
        EXPECT_FALSE(ship->IsFaded(Corner));
        EXPECT_EQ(Faces(*block, VoxelType::Shell), 4 * 6);
        scene->RunFrame(Frame);

        EXPECT_EQ(ship->IsFaded(Corner), c.faded);
        EXPECT_EQ(Faces(*block, VoxelType::Shell), (c.faded ? 3 : 4) * 6);
        EXPECT_EQ(ship->ScorchedCount(), c.faded ? 1 : 0);
        GameObject* scorch = OnlyChild(*ship, "HullScorch");
        if (!c.faded) {
            EXPECT_EQ(scorch, nullptr);  // made on first need only
            continue;
        }
        ExpectOverlayChild(*ship, scorch, "HullScorch");
        ASSERT_NE(ship->ScorchRenderer(), nullptr);
        EXPECT_TRUE(ship->ScorchRenderer()->Enabled());
        EXPECT_EQ(ship->ScorchRenderer()->SharedMaterial()->Name(), "HullScorch_Runtime");
        Mesh* m = MeshOf(scorch);
        ASSERT_EQ(m->VertexCount(), 4 * c.overlayQuads);
        // The square covers the drawn block, just in front of it, in the brightened Shell
        // colour at the block's health as opacity (never below 0.18).
        EXPECT_NEAR(m->Vertices()[0].x, -0.5f - 0.235f, 1e-5f);
        EXPECT_NEAR(m->Vertices()[0].y, -0.25f - 0.235f, 1e-5f);
        EXPECT_NEAR(m->Vertices()[0].z, -0.262f, 1e-5f);
        const Color shell = VoxelTypeDefaults::ColorOf(VoxelType::Shell) * 1.35f;
        ExpectColour(m->Colors()[0], Color(shell.r, shell.g, shell.b, std::max(c.health / ShellHealth, 0.18f)));
        if (c.overlayQuads > 1) {
            EXPECT_NEAR(m->Colors()[4].r, 2.4f, 1e-5f);  // the rim glows red
        }
    }
}

// Blocks lost one by one in a frame rebuild the block mesh once, when the frame ends; what the
// ship knows of its faded blocks is right at once.
TEST_F(ShipVisualsTest, AFramesBlockLossesRebuildTheBlockMeshOnceAtItsEnd) {
    ShipVoxelBody* ship = MakeShip(*scene, Small);
    Mesh* block = MeshOf(OnlyChild(*ship, "VoxelVisual"));
    ASSERT_NE(block, nullptr);
    SetShellHealth(*ship, Corner, 20);
    scene->RunFrame(Frame);
    ASSERT_TRUE(ship->IsFaded(Corner));
    const uint64_t built = block->Version();
    const int shellFaces = Faces(*block, VoxelType::Shell);

    ship->Grid()->Remove(Corner);
    EXPECT_FALSE(ship->IsFaded(Corner));
    ship->Grid()->Remove({2, 0, 0});
    ship->Grid()->Remove({2, 1, 0});
    EXPECT_EQ(block->Version(), built);
    scene->RunFrame(Frame);
    EXPECT_GT(block->Version(), built);
    const uint64_t rebuilt = block->Version();
    EXPECT_EQ(Faces(*block, VoxelType::Shell), shellFaces - 2 * 6);
    scene->RunFrame(Frame);
    EXPECT_EQ(block->Version(), rebuilt);  // nothing changed since
}

TEST_F(ShipVisualsTest, FurtherDamageRedrawsOnlyTheOverlayAndLossHidesIt) {
    ShipVoxelBody* ship = MakeShip(*scene, Small);
    Mesh* block = MeshOf(OnlyChild(*ship, "VoxelVisual"));
    SetShellHealth(*ship, Corner, 26);
    scene->RunFrame(Frame);
    Mesh* scorch = MeshOf(OnlyChild(*ship, "HullScorch"));
    ASSERT_NE(scorch, nullptr);
    ASSERT_EQ(scorch->VertexCount(), 4);
    const uint64_t blockVersion = block->Version();

    SetShellHealth(*ship, Corner, 10);
    scene->RunFrame(Frame);
    EXPECT_EQ(block->Version(), blockVersion);
    EXPECT_EQ(scorch->VertexCount(), 20);  // the rim came in
    EXPECT_NEAR(scorch->Colors()[0].a, 10.0f / ShellHealth, 1e-5f);

    // The faded block is shot away: the overlay has nothing left to draw and is hidden.
    ship->Grid()->Remove(Corner);
    EXPECT_FALSE(ship->IsFaded(Corner));
    scene->RunFrame(Frame);
    EXPECT_EQ(ship->ScorchedCount(), 0);
    EXPECT_FALSE(ship->ScorchRenderer()->Enabled());
    EXPECT_EQ(ChildrenNamed(*ship, "HullScorch").size(), 1u);  // kept for the next time
}

TEST_F(ShipVisualsTest, TrimFollowsTheSeatColourAndGoesWithAlphaZero) {
    ShipVoxelBody* ship = MakeShip(*scene, Small);
    scene->RunFrame(Frame);
    EXPECT_EQ(OnlyChild(*ship, "PlayerTrim"), nullptr);  // no trim colour yet
    EXPECT_EQ(ship->TrimSegmentCount(), 0);

    const Color seat = VoxelPalette::TrimForPlayer(0);
    ship->SetTrim(Color(seat.r, seat.g, seat.b, 0.2f));
    EXPECT_EQ(ship->TrimColor().a, 0.2f);
    scene->RunFrame(Frame);
    EXPECT_EQ(ship->TrimSegmentCount(), SmallOutline);
    GameObject* trim = OnlyChild(*ship, "PlayerTrim");
    ExpectOverlayChild(*ship, trim, "PlayerTrim");
    ASSERT_NE(ship->TrimRenderer(), nullptr);
    EXPECT_TRUE(ship->TrimRenderer()->Enabled());
    Mesh* m = MeshOf(trim);
    ASSERT_EQ(m->VertexCount(), 4 * SmallOutline);
    // Brightened seat colour, nearly opaque whatever the trim's own alpha.
    for (const Color& c : m->Colors()) ExpectColour(c, Color(seat.r * 1.3f, seat.g * 1.3f, seat.b * 1.3f, 0.95f));
    for (const Vec3& v : m->Vertices()) EXPECT_NEAR(v.z, -0.27f, 1e-5f);

    // The hull and the trim never share a run-time material.
    SetShellHealth(*ship, Corner, 20);
    scene->RunFrame(Frame);
    ASSERT_NE(ship->ScorchRenderer(), nullptr);
    EXPECT_NE(ship->ScorchRenderer()->SharedMaterial(), ship->TrimRenderer()->SharedMaterial());

    // A grid change redraws the outline after the frame.
    ship->Grid()->Remove({1, 0, 0});
    scene->RunFrame(Frame);
    EXPECT_EQ(ship->TrimSegmentCount(), SmallOutline + 2);

    ship->SetTrim(Color(seat.r, seat.g, seat.b, 0.0f));
    scene->RunFrame(Frame);
    EXPECT_EQ(ship->TrimSegmentCount(), 0);
    EXPECT_FALSE(ship->TrimRenderer()->Enabled());
}

TEST_F(ShipVisualsTest, SingleBlockShipGetsFourBarsAndNoHullOverlay) {
    ShipVoxelBody* ship = MakeShip(*scene, {"R"});
    ship->SetTrim(VoxelPalette::TrimForPlayer(1));
    scene->RunFrame(Frame);
    EXPECT_EQ(ship->TrimSegmentCount(), 4);
    EXPECT_EQ(ship->ScorchedCount(), 0);
    EXPECT_EQ(OnlyChild(*ship, "HullScorch"), nullptr);
    EXPECT_EQ(Core::WrapGhost::All().size(), 2u);  // block mesh and trim
}

TEST_F(ShipVisualsTest, OverlaysNeedTheSceneMaterialOrTheOverlayShader) {
    WithoutOverlayShader missing;
    ShipVoxelBody* ship = MakeShip(*scene, Small);
    SetShellHealth(*ship, Corner, 20);
    ship->SetTrim(VoxelPalette::TrimForPlayer(0));
    scene->RunFrame(Frame);
    // Counted, not drawn.
    EXPECT_EQ(ship->ScorchedCount(), 1);
    EXPECT_EQ(ship->TrimSegmentCount(), SmallOutline);
    EXPECT_TRUE(ship->IsFaded(Corner));
    EXPECT_EQ(ship->ScorchRenderer(), nullptr);
    EXPECT_EQ(ship->TrimRenderer(), nullptr);
    EXPECT_TRUE(ChildrenNamed(*ship, "HullScorch").empty());
    EXPECT_TRUE(ChildrenNamed(*ship, "PlayerTrim").empty());
    EXPECT_EQ(Core::WrapGhost::All().size(), 1u);

    // The scene's own overlay material needs no shader lookup; both overlays use it.
    Material* overlay = Material::Create(Shader::Find(Shader::UnlitTransparent), "Scene overlay");
    ShipOptions opt;
    opt.name = "Ship P2";
    opt.beforeBuild = [overlay](ShipVoxelBody& s) { s.scorchMaterial = overlay; };
    ShipVoxelBody* other = MakeShip(*scene, Small, opt);
    SetShellHealth(*other, Corner, 20);
    other->SetTrim(VoxelPalette::TrimForPlayer(1));
    scene->RunFrame(Frame);
    ASSERT_NE(other->ScorchRenderer(), nullptr);
    ASSERT_NE(other->TrimRenderer(), nullptr);
    EXPECT_EQ(other->ScorchRenderer()->SharedMaterial(), overlay);
    EXPECT_EQ(other->TrimRenderer()->SharedMaterial(), overlay);
}

TEST_F(ShipVisualsTest, MeshesGoWithTheComponentChildrenWithTheShip) {
    ShipVoxelBody* ship = MakeShip(*scene, Small);
    SetShellHealth(*ship, Corner, 20);
    ship->SetTrim(VoxelPalette::TrimForPlayer(0));
    scene->RunFrame(Frame);
    Handle<Mesh> block = MeshOf(OnlyChild(*ship, "VoxelVisual"));
    Handle<Mesh> scorch = MeshOf(OnlyChild(*ship, "HullScorch"));
    Handle<Mesh> trim = MeshOf(OnlyChild(*ship, "PlayerTrim"));
    ASSERT_TRUE(block && scorch && trim);
    EXPECT_EQ(Core::WrapGhost::All().size(), 3u);
    std::vector<Handle<GameObject>> children;
    for (Transform* child : ship->transform().Children()) children.emplace_back(&child->gameObject());
    ASSERT_EQ(children.size(), 3u);
    GameObject& shipObject = ship->gameObject();

    Object::Destroy(ship);
    scene->RunFrame(Frame);
    EXPECT_FALSE(block);
    EXPECT_FALSE(scorch);
    EXPECT_FALSE(trim);

    Object::Destroy(&shipObject);
    scene->RunFrame(Frame);
    for (const auto& child : children) EXPECT_FALSE(child);
    EXPECT_TRUE(Core::WrapGhost::All().empty());
}

TEST_F(ShipVisualsTest, BlockAndCubeMaterials) {
    ShipVoxelBody* ship = MakeShip(*scene, Small);
    ShipOptions opt;
    opt.name = "Ship P2";
    ShipVoxelBody* other = MakeShip(*scene, Small, opt);

    EXPECT_EQ(ship->MaterialOf(VoxelType::Empty), nullptr);
    EXPECT_EQ(ship->MaterialOf(static_cast<VoxelType>(8)), nullptr);
    Material* crew = ship->MaterialOf(VoxelType::Crew);
    ASSERT_NE(crew, nullptr);
    EXPECT_EQ(ship->MaterialOf(VoxelType::Crew), crew);  // made once
    EXPECT_NE(other->MaterialOf(VoxelType::Crew), crew);  // and per ship
    EXPECT_TRUE(crew->IsKeywordEnabled("_EMISSION"));
    ExpectColour(ship->ColorOf(VoxelType::Weapon), VoxelTypeDefaults::ColorOf(VoxelType::Weapon));

    // A scene material without a base colour leaves the palette colour for blasts.
    ShaderDesc plain;
    plain.name = "Test/NoBaseColour";
    Material* flat = Material::Create(Shader::Register(plain), "Flat");
    Material* red = Material::Create(Shader::Find(Shader::Unlit), "Red");
    red->SetColor("_BaseColor", Color(1, 0, 0, 1));
    ship->SetTypeMaterial(VoxelType::Weapon, red);
    ship->SetTypeMaterial(VoxelType::Core, flat);
    ExpectColour(ship->ColorOf(VoxelType::Weapon), Color(1, 0, 0, 1));
    ExpectColour(ship->ColorOf(VoxelType::Core), VoxelPalette::ColorOf(VoxelType::Core));

    // The power glow's swap: the ship's Energy blocks glow, its Energy cubes stay plain.
    Material* plainEnergy = ship->MaterialOf(VoxelType::Energy);
    EXPECT_EQ(ship->DebrisMaterialOf(VoxelType::Energy), plainEnergy);
    ship->SetDebrisMaterial(VoxelType::Energy, plainEnergy);
    Material* glow = Material::Create(Shader::Find(Shader::Lit), "Energy glow");
    ship->SetTypeMaterial(VoxelType::Energy, glow);
    EXPECT_EQ(ship->MaterialOf(VoxelType::Energy), glow);
    EXPECT_EQ(ship->DebrisMaterialOf(VoxelType::Energy), plainEnergy);

    ship->SetDebrisMaterial(static_cast<VoxelType>(16), glow);
    EXPECT_EQ(ship->DebrisMaterialOf(static_cast<VoxelType>(16)), nullptr);
    ship->SetDebrisMaterial(static_cast<VoxelType>(15), glow);
    EXPECT_EQ(ship->DebrisMaterialOf(static_cast<VoxelType>(15)), glow);
}

TEST_F(ShipVisualsTest, SlaveCrewPulsesOnGameTime) {
    ShipVoxelBody* plain = MakeShip(*scene, Small);
    plain->gameObject().AddComponent<SlaveCrewFlash>();
    auto grid = ShipBlueprint::FromRows("Taken", Small)->ToGrid();
    grid->Set({1, 0, 0}, VoxelType::SlaveCrew);
    ShipOptions opt;
    opt.name = "Ship P2";
    ShipVoxelBody* taken = MakeShip(*scene, std::move(grid), opt);
    taken->gameObject().AddComponent<SlaveCrewFlash>();
    Material* slave = taken->MaterialOf(VoxelType::SlaveCrew);
    Material* untouched = plain->MaterialOf(VoxelType::SlaveCrew);
    const Color before = untouched->GetColor("_EmissionColor");

    scene->RunFrame(0.1f);
    EXPECT_TRUE(slave->IsKeywordEnabled("_EMISSION"));
    const Color first = slave->GetColor("_EmissionColor");
    ExpectColour(first, VoxelPalette::SlaveCrewGlowAt(Time::GameTime(), 0.0f));
    scene->RunFrame(0.1f);
    ExpectColour(slave->GetColor("_EmissionColor"), VoxelPalette::SlaveCrewGlowAt(Time::GameTime(), 0.0f));
    EXPECT_NE(slave->GetColor("_EmissionColor").r, first.r);

    // A ship without slave crew is left alone.
    EXPECT_FALSE(untouched->IsKeywordEnabled("_EMISSION"));
    ExpectColour(untouched->GetColor("_EmissionColor"), before);
}

}  // namespace
