// Two design names that give one file name never share the file: the build grid's save picks a
// free file for the second, and its delete removes only the file of that very design.
#include <gtest/gtest.h>

#include <filesystem>

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"
#include "Engine/Platform/TempFolder.h"
#include "Match/ShipChooser.h"
#include "Match/ShipLibrary.h"

using namespace Tessaron;
using Core::ShipLibrary;
using VoxelSystem::ShipBlueprint;
namespace fs = std::filesystem;

namespace {

class DesignFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = Engine::Scene::Load(nullptr);
        chooser = scene->CreateObject("Shipyard")->AddComponent<Core::ShipChooser>();
        chooser->SaveFolder = Folder();
        scene->RunFrame(0.02f);
        chooser->OpenAssembly(0);
        ASSERT_NE(chooser->Assembly(), nullptr);
    }
    fs::path Folder() const { return temp.Path() / "Ships"; }
    std::string NameIn(const fs::path& file) {
        std::unique_ptr<ShipBlueprint> design;
        return ShipLibrary::TryLoad(file, design) ? design->Name : std::string("(none)");
    }
    fs::path SaveAs(const std::string& name) {
        chooser->Assembly()->Rename(name);
        const auto path = chooser->SaveDesign();
        EXPECT_TRUE(path.has_value()) << chooser->StatusMessage();
        return path.value_or(fs::path());
    }
    size_t FileCount() { return ShipLibrary::List(Folder()).size(); }

    Engine::TestSupport::TempFolder temp;
    std::unique_ptr<Engine::Scene> scene;
    Core::ShipChooser* chooser = nullptr;
};

TEST_F(DesignFilesTest, ANameThatSharesAFileNameGetsAFileOfItsOwn) {
    const fs::path baron = SaveAs("RedBaron");
    EXPECT_EQ(baron.filename(), "RedBaron.json");
    const fs::path dotted = SaveAs("Red.Baron");
    EXPECT_EQ(dotted.filename(), "RedBaron_2.json");
    EXPECT_EQ(chooser->StatusMessage(), "Saved RedBaron_2.json");
    EXPECT_EQ(NameIn(baron), "RedBaron") << "the other design's file is untouched";
    EXPECT_EQ(NameIn(dotted), "Red.Baron");

    // Saving again overwrites the design's own file, wherever it is.
    EXPECT_EQ(SaveAs("Red.Baron"), dotted);
    EXPECT_EQ(SaveAs("RedBaron"), baron);
    EXPECT_EQ(FileCount(), 2u);
    EXPECT_TRUE(chooser->IsSavedName("Red.Baron"));
    EXPECT_FALSE(chooser->IsSavedName("Red_Baron")) << "Red_Baron.json does not exist";
    EXPECT_FALSE(chooser->IsSavedName("Red Baron!")) << "no file holds that name";
}

TEST_F(DesignFilesTest, DeleteRemovesOnlyTheFileOfThatVeryDesign) {
    const fs::path baron = SaveAs("RedBaron");
    chooser->Assembly()->Rename("Red.Baron");
    EXPECT_FALSE(chooser->IsSavedName("Red.Baron"));
    EXPECT_FALSE(chooser->DeleteDesign()) << "Red.Baron was never saved";
    EXPECT_EQ(chooser->StatusMessage(), "No saved ship called Red.Baron");
    EXPECT_TRUE(fs::exists(baron));

    const fs::path dotted = SaveAs("Red.Baron");
    EXPECT_TRUE(chooser->DeleteDesign());
    EXPECT_EQ(chooser->StatusMessage(), "Deleted Red.Baron");
    EXPECT_FALSE(fs::exists(dotted));
    EXPECT_TRUE(fs::exists(baron));
    EXPECT_EQ(NameIn(baron), "RedBaron");

    // A name saved with blanks around it is the same design as the trimmed one.
    const fs::path gull = SaveAs(" Gull ");
    EXPECT_EQ(gull.filename(), "Gull.json");
    chooser->Assembly()->Rename("Gull");
    EXPECT_TRUE(chooser->IsSavedName("Gull"));
    EXPECT_TRUE(chooser->DeleteDesign());
    EXPECT_FALSE(fs::exists(gull));
}

TEST_F(DesignFilesTest, AnEmptyNameIsTheDocumentsUnnamedAndLongNamesNumberWithinTheLimit) {
    // A design document reads an empty name as "Unnamed": the two are one design and one file.
    const fs::path unnamed = SaveAs("Unnamed");
    EXPECT_EQ(SaveAs(""), unnamed);
    EXPECT_EQ(FileCount(), 1u);

    const std::string longName(40, 'A');
    const fs::path first = SaveAs(longName);
    const fs::path second = SaveAs(std::string(20, 'A') + "." + std::string(20, 'A'));
    EXPECT_EQ(first.filename(), longName + ".json");
    EXPECT_EQ(second.filename(), std::string(38, 'A') + "_2.json") << "the number fits in the 40 characters";
    EXPECT_NE(NameIn(first), NameIn(second)) << "each file keeps its own design";
}

}  // namespace
