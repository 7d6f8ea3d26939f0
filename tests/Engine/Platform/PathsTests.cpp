/*
 * Checks where user data and packaged data are looked for, and how command line flags are read.
 * For both folders an override beats the environment, which beats a built-in default. Overrides,
 * environment and arguments are shared by the whole process, so the fixture saves or clears them
 * around each test. Within a test the order of the steps matters, since each one builds on the
 * settings left by those before it.
 */
#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "Engine/Platform/Paths.h"
#include "Engine/Platform/TempFolder.h"

using namespace Tessaron::Engine;
namespace fs = std::filesystem;

namespace {

// Sets environment variables for one test and puts them back afterwards.
class PathsTest : public testing::Test {
protected:
    void SetUp() override {
        // A variable that is not set is kept as nullopt, apart from one set to an empty string, so
        // that it can be removed again later. The values are copied because later changes to the
        // environment may invalidate what getenv returned.
        for (const char* name : {"TESSARON_DATA_DIR", "TESSARON_PACKAGED_DIR", "XDG_DATA_HOME", "HOME"}) {
            const char* v = std::getenv(name);
            saved_.push_back({name, v ? std::optional<std::string>(v) : std::nullopt});
        }
    }
    void TearDown() override {
        for (auto& [name, value] : saved_) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
        // An empty path clears an override, so the environment and the defaults count again.
        Paths::OverrideUserDataFolder({});
        Paths::OverridePackagedDataFolder({});
        Paths::SetCommandLine(0, nullptr);
    }
    // A null value removes the variable instead of setting it.
    static void Env(const char* name, const char* value) {
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    TestSupport::TempFolder temp_;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace

TEST_F(PathsTest, UserDataFolderFollowsOverrideThenEnvironmentAndIsCreated) {
    const fs::path root = temp_.Path();
    const std::string xdg = (root / "xdg").string(), home = (root / "home").string(),
                      dir = (root / "own" / "deep").string();
    // Points the home folder into the temporary one, so the default location does not touch the
    // real user's data.
    Env("HOME", home.c_str());

    Env("TESSARON_DATA_DIR", nullptr);
    Env("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(Paths::UserDataFolder(), root / "home" / ".local" / "share" / "Tessaron");

    Env("XDG_DATA_HOME", "relative/xdg");  // not absolute: ignored
    EXPECT_EQ(Paths::UserDataFolder(), root / "home" / ".local" / "share" / "Tessaron");

    Env("XDG_DATA_HOME", xdg.c_str());
    EXPECT_EQ(Paths::UserDataFolder(), root / "xdg" / "Tessaron");

    // This variable names the folder itself, so no "Tessaron" is appended as it is for
    // XDG_DATA_HOME. Both missing levels, own and deep, get created.
    Env("TESSARON_DATA_DIR", dir.c_str());
    EXPECT_EQ(Paths::UserDataFolder(), fs::path(dir));
    EXPECT_TRUE(fs::is_directory(dir));

    Paths::OverrideUserDataFolder(root / "forced");
    EXPECT_EQ(Paths::UserDataFolder(), root / "forced");
    EXPECT_TRUE(fs::is_directory(root / "forced"));
}

TEST_F(PathsTest, PackagedFolderSitsBesideTheExecutable) {
    Env("TESSARON_PACKAGED_DIR", nullptr);
    // The check relies on the test program being called engine_tests; renaming the build target
    // breaks it.
    fs::path exeFolder = Paths::ExecutableFolder();
    EXPECT_TRUE(fs::exists(exeFolder / "engine_tests")) << exeFolder;
    EXPECT_EQ(Paths::PackagedDataFolder(), exeFolder / "data");
    EXPECT_EQ(Paths::PackagedParentFolder(), exeFolder);

    // With the trailing slash, the standard parent_path would only strip the slash and give
    // install/data. Both spellings must give install.
    Paths::OverridePackagedDataFolder(temp_.Path() / "install" / "data/");
    EXPECT_EQ(Paths::PackagedParentFolder(), temp_.Path() / "install");
    Paths::OverridePackagedDataFolder(temp_.Path() / "install" / "data");
    EXPECT_EQ(Paths::PackagedParentFolder(), temp_.Path() / "install");

    // The environment moves it (a test run of the executable keeps its files out of the
    // build); an override still wins.
    Env("TESSARON_PACKAGED_DIR", (temp_.Path() / "run" / "data").c_str());
    EXPECT_EQ(Paths::PackagedParentFolder(), temp_.Path() / "install");
    Paths::OverridePackagedDataFolder({});
    EXPECT_EQ(Paths::PackagedDataFolder(), temp_.Path() / "run" / "data");
    EXPECT_EQ(Paths::PackagedParentFolder(), temp_.Path() / "run");
}

TEST_F(PathsTest, FlagValuesComeFromTheArgumentAfterTheFlag) {
    // The first entry stands for the program name and is spelled like a flag on purpose. If it
    // were searched too, the value of "-profile" would be the second "-profile" instead of "p2".
    const char* argv[] = {"-profile", "-profile", "p2", "-netautotest", "-shotdelay", "-1", "-guidepage"};
    Paths::SetCommandLine(7, argv);
    ASSERT_EQ(Paths::CommandLineArgs().size(), 7u);
    EXPECT_EQ(Paths::CommandLineArgs()[0], "-profile");

    struct Case {
        const char* flag;
        bool present;
        std::optional<std::string> value;
    };
    // Presence and value are checked apart, because a flag at the end is present yet has no value.
    // Matching is case-sensitive.
    const Case cases[] = {
        {"-profile", true, "p2"},
        {"-netautotest", true, "-shotdelay"},  // no guessing at what a value looks like
        {"-shotdelay", true, "-1"},
        {"-guidepage", true, std::nullopt},  // last argument: no value
        {"-camscenario", false, std::nullopt},
        {"-PROFILE", false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        EXPECT_EQ(Paths::HasFlag(c.flag), c.present);
        EXPECT_EQ(Paths::FlagValue(c.flag), c.value);
    }

    // The program name is never a flag.
    const char* only[] = {"-profile"};
    Paths::SetCommandLine(1, only);
    EXPECT_FALSE(Paths::HasFlag("-profile"));
}

TEST_F(PathsTest, MalformedArgumentListsGiveWhatIsThere) {
    Paths::SetCommandLine(3, nullptr);
    EXPECT_TRUE(Paths::CommandLineArgs().empty());
    // The null entry ends the list although the count says 4: two arguments remain, "ghost" is not
    // reached, and "-profile" is last and so has no value.
    const char* argv[] = {"game", "-profile", nullptr, "ghost"};
    Paths::SetCommandLine(4, argv);
    EXPECT_EQ(Paths::CommandLineArgs().size(), 2u);
    EXPECT_EQ(Paths::FlagValue("-profile"), std::nullopt);
    // A negative count gives an empty list and also drops the two arguments set before.
    Paths::SetCommandLine(-1, argv);
    EXPECT_TRUE(Paths::CommandLineArgs().empty());
}
