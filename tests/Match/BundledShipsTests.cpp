#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/Core/Log.h"
#include "Engine/Platform/Paths.h"
#include "Engine/Platform/TempFolder.h"
#include "Match/BundledShips.h"
#include "Match/ShipLibrary.h"
#include "VoxelSystem/BlueprintJson.h"

using namespace Tessaron;
using Core::BundledShips;
using Core::ShipLibrary;
using Engine::LogLevel;
using Engine::TestSupport::ReadFile;
using Engine::TestSupport::WriteFile;
namespace fs = std::filesystem;

namespace {

// Both sides of a comparison come from this function, so a copied file can be checked as a whole
// against DesignText of the same name.
std::string DesignText(const std::string& name) {
    // A fixed save time, so that equal texts mean the same copy.
    return VoxelSystem::BlueprintJson::ToJson(*VoxelSystem::ShipBlueprint::FromRows(name, {".W.", "SCS", "SRS"}),
                                              std::chrono::system_clock::time_point{});
}

TEST(BundledShipsIndex, ParseTable) {
    const std::string index =
        "a Dart One.json\n"
        "b ../x.json\n"
        "c sub/y.json\n"
        "nospace.json\n"
        "d readme.txt\n"
        "e Big.JSON\n";
    // The name is what follows the first space, so "Dart One.json" keeps its own space. A name
    // with a slash is dropped, a line without a space has no name, and the ending is compared
    // without regard to case, which lets Big.JSON through.
    EXPECT_EQ(BundledShips::ParseIndex(index), (std::vector<std::string>{"Dart One.json", "Big.JSON"}));

    struct Case {
        std::string line;
        std::vector<std::string> names;
    };
    // The row with a NUL passes its length, 11, since a string made from the bare literal would
    // stop at the NUL and test only "n nul".
    const Case cases[] = {
        {"", {}},
        {"   \r", {}},
        {"x  Spaced  Name.json  \r", {"Spaced  Name.json"}},  // trimmed, inner spaces kept
        {"  7 Lead.json", {"Lead.json"}},                      // the line is trimmed first
        {"f back\\slash.json", {}},
        {"g dots..json", {}},
        {"h .json", {".json"}},
        {"i x.json.bak", {}},
        {"j x.jSoN", {"x.jSoN"}},
        {"k tab\tname.json", {"tab\tname.json"}},
        {"tab\tonly.json", {}},  // only a space separates the word
        {std::string("n nul\0.json", 11), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.line));
        EXPECT_EQ(BundledShips::ParseIndex(c.line), c.names);
    }
    // Order is the index's, carriage returns or not, with or without a last line feed.
    EXPECT_EQ(BundledShips::ParseIndex("1 b.json\r\n2 a.json\r\n\r\n3 c.json"),
              (std::vector<std::string>{"b.json", "a.json", "c.json"}));
}

// Escaping works byte by byte: the two UTF-8 bytes CE A9 become two escapes. Plus and percent
// signs are escaped too, so neither can be misread when the URL is decoded.
TEST(BundledShipsIndex, NamesGoIntoUrlsWithSpacesAsPercent20) {
    EXPECT_EQ(BundledShips::EscapeName("Dart One.json"), "Dart%20One.json");
    EXPECT_EQ(BundledShips::EscapeName("A+B %.json"), "A%2BB%20%25.json");
    EXPECT_EQ(BundledShips::EscapeName("\xCE\xA9.json"), "%CE%A9.json");
}

// A packaged folder that can only be read by URL: a file:// URL of a temporary folder.
class UnpackTest : public testing::Test {
protected:
    void SetUp() override {
        Engine::Paths::OverrideUserDataFolder(temp_.Path() / "user");
        Engine::Paths::OverridePackagedDataFolder("file://" + (temp_.Path() / "packaged").string());
        fs::create_directories(Source());
    }
    void TearDown() override {
        Engine::Paths::OverrideUserDataFolder({});
        Engine::Paths::OverridePackagedDataFolder({});
        BundledShips::UnpackAtStart();  // back to the desktop's state: nothing unpacked
    }
    fs::path Source() const { return temp_.Path() / "packaged" / "Ships"; }
    fs::path Copy() const { return temp_.Path() / "user" / "BundledShips"; }
    void Ship(const std::string& file, const std::string& name) { WriteFile(Source() / file, DesignText(name)); }
    void Index(const std::string& text) { WriteFile(Source() / "_index.txt", text); }

    Engine::TestSupport::TempFolder temp_;
    Engine::LogCapture log_;
};

TEST_F(UnpackTest, OnlyAPackedFolderIsUnpacked) {
    // The same folder, given as a plain path instead of a URL: its designs can be read in place,
    // so BundledFolder stays at the source and no copy appears.
    Engine::Paths::OverridePackagedDataFolder(temp_.Path() / "packaged");
    Index("1 Wren.json\n");
    Ship("Wren.json", "Wren");
    EXPECT_FALSE(BundledShips::IsPacked());
    BundledShips::UnpackAtStart();
    EXPECT_FALSE(fs::exists(Copy()));
    EXPECT_EQ(BundledShips::Unpacked(), 0);
    EXPECT_EQ(ShipLibrary::BundledFolder(), Source());
    EXPECT_EQ(ShipLibrary::ListAll(std::nullopt), (std::vector<fs::path>{Source() / "Wren.json"}));
}

TEST_F(UnpackTest, CopiesTheListedDesignsThatCanBeRead) {
    EXPECT_TRUE(BundledShips::IsPacked());
    // Five lines give four names, since the parser drops the one with a path. Of these,
    // Missing.json has no file and Empty.json no text, hence 2 of 4, and still no LastError.
    Index("a Dart One.json\nb ../Wren.json\nc Missing.json\nd Empty.json\ne Big.JSON\n");
    Ship("Dart One.json", "Dart One");
    Ship("Big.JSON", "Big");
    Ship("Wren.json", "Wren");
    WriteFile(Source() / "Empty.json", "");
    BundledShips::UnpackAtStart();

    EXPECT_EQ(BundledShips::Unpacked(), 2);
    EXPECT_EQ(BundledShips::LastError(), std::nullopt);
    EXPECT_TRUE(log_.Contains(LogLevel::Info, "[BundledShips] unpacked 2 of 4 ships"));
    EXPECT_EQ(ReadFile(Copy() / "Dart One.json"), DesignText("Dart One"));  // read through "Dart%20One.json"
    EXPECT_EQ(ReadFile(Copy() / "Big.JSON"), DesignText("Big"));
    EXPECT_EQ(ReadFile(Copy() / "_index.txt"), ReadFile(Source() / "_index.txt"));
    EXPECT_FALSE(fs::exists(Copy() / "Empty.json"));
    EXPECT_FALSE(fs::exists(temp_.Path() / "user" / "Wren.json")) << "a name with a path is never followed";

    // The saved-design list reads the copy.
    EXPECT_EQ(ShipLibrary::BundledFolder(), Copy());
    const auto listed = ShipLibrary::ListAll(std::nullopt);
    EXPECT_EQ(listed, (std::vector<fs::path>{Copy() / "Big.JSON", Copy() / "Dart One.json"}));

    // A design missing from the copy makes the next start do the whole copy again.
    log_.Clear();
    BundledShips::UnpackAtStart();
    EXPECT_TRUE(log_.Contains(LogLevel::Info, "[BundledShips] unpacked 2 of 4 ships"));
}

TEST_F(UnpackTest, AnUnchangedPackageIsKeptAndAOneCharacterChangeRedoesItAll) {
    const std::string index = "1 Wren.json\n2 Gull Wing.json\n";
    Index(index);
    Ship("Wren.json", "Wren");
    Ship("Gull Wing.json", "Gull Wing");
    BundledShips::UnpackAtStart();
    ASSERT_EQ(BundledShips::Unpacked(), 2);

    // Unchanged: only the index is read. With the packaged designs gone and the copy
    // marked, a second copy would show.
    WriteFile(Copy() / "Wren.json", "marked copy");
    fs::remove(Source() / "Wren.json");
    fs::remove(Source() / "Gull Wing.json");
    log_.Clear();
    BundledShips::UnpackAtStart();
    EXPECT_EQ(BundledShips::Unpacked(), 2);
    EXPECT_EQ(ReadFile(Copy() / "Wren.json"), "marked copy");
    EXPECT_TRUE(fs::exists(Copy() / "Gull Wing.json"));
    EXPECT_TRUE(log_.Lines().empty());

    // One character of the index differs: the old folder goes, everything is copied anew.
    Ship("Wren.json", "Wren");
    Ship("Gull Wing.json", "Gull Wing");
    WriteFile(Copy() / "stray.json", "left by an older build");
    // The names are the same as before; just the word in front of the second one changes from 2 to
    // 3, and that is enough for a new copy.
    Index("1 Wren.json\n3 Gull Wing.json\n");
    BundledShips::UnpackAtStart();
    EXPECT_EQ(BundledShips::Unpacked(), 2);
    EXPECT_EQ(ReadFile(Copy() / "Wren.json"), DesignText("Wren"));
    EXPECT_FALSE(fs::exists(Copy() / "stray.json"));
    EXPECT_EQ(ReadFile(Copy() / "_index.txt"), "1 Wren.json\n3 Gull Wing.json\n");
    EXPECT_TRUE(log_.Contains(LogLevel::Info, "[BundledShips] unpacked 2 of 2 ships"));
}

TEST_F(UnpackTest, NoIndexLeavesTheEarlierCopyAndSaysWhy) {
    fs::create_directories(Copy());
    WriteFile(Copy() / "Old.json", DesignText("Old"));
    // The missing index comes first because the second pass writes the empty file, which then
    // stays. The cast gives both list elements one type; with a bare nullptr the list's type could
    // not be deduced.
    for (const char* index : {static_cast<const char*>(nullptr), ""}) {
        SCOPED_TRACE(index ? "empty index" : "no index");
        if (index) Index(index);
        log_.Clear();
        BundledShips::UnpackAtStart();
        EXPECT_EQ(BundledShips::LastError(), "no ship index in the build");
        EXPECT_TRUE(log_.Contains(LogLevel::Warning, "[BundledShips] no ship index in the build"));
        // Old.json lies in the copy, yet it does not count: without a usable index the number is
        // 0.
        EXPECT_EQ(BundledShips::Unpacked(), 0);
        EXPECT_EQ(ReadFile(Copy() / "Old.json"), DesignText("Old"));
    }
}

TEST_F(UnpackTest, AFileSystemErrorIsCaughtAtStartUp) {
    // The per-user data folder lies under a plain file: the copy cannot be made.
    WriteFile(temp_.Path() / "plain", "x");
    Engine::Paths::OverrideUserDataFolder(temp_.Path() / "plain" / "user");
    Index("1 Wren.json\n");
    Ship("Wren.json", "Wren");
    BundledShips::UnpackAtStart();
    ASSERT_TRUE(BundledShips::LastError());
    EXPECT_FALSE(BundledShips::LastError()->empty());
    EXPECT_TRUE(log_.Contains(LogLevel::Warning, "[BundledShips] " + *BundledShips::LastError()));
    EXPECT_EQ(ReadFile(temp_.Path() / "plain"), "x");
}

TEST_F(UnpackTest, AReadThatHangsGivesUpAtItsLimit) {
    const fs::path pipe = Source() / "Stuck.json";
    // Opening a pipe for reading blocks until something opens it for writing, so the read below
    // hangs. If the pipe were not made, ReadText would answer nullopt for a missing file instead,
    // hence the ASSERT.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(BundledShips::ReadText("file://" + pipe.string(), std::chrono::milliseconds(40)), std::nullopt);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(40));
    // Four seconds leave room for a slow machine but stay below the 5000 ms of ReadLimit, so the
    // limit passed in was the one used.
    EXPECT_LT(waited, std::chrono::seconds(4));
    EXPECT_EQ(BundledShips::ReadLimit, std::chrono::milliseconds(5000));
    // Let the abandoned read finish before the folder goes.
    int fd = -1;
    for (int i = 0; i < 5000 && fd < 0; ++i) {
        // With O_NONBLOCK this open fails as long as no reader has the pipe open, so the loop
        // tries again after a millisecond instead of blocking the test. Once it succeeds, closing
        // the write end gives the reader its end of file.
        fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (fd >= 0) ::close(fd);

    WriteFile(Source() / "Ok.json", "text");
    EXPECT_EQ(BundledShips::ReadText("file://" + (Source() / "Ok.json").string()), "text");
    EXPECT_EQ(BundledShips::ReadText("file://" + (Source() / "None.json").string()), std::nullopt);
}

}  // namespace
