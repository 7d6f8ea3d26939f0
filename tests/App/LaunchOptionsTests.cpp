#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "App/LaunchOptions.h"

using Tessaron::App::DesktopAvailable;
using Tessaron::App::ReadLaunchOptions;
using Tessaron::App::Usage;

namespace {

TEST(LaunchOptions, ReadsTheOptionsAndRefusesEverythingElse) {
    struct Case {
        std::vector<std::string> args;
        bool batch, help;
        std::string error;
    };
    const Case cases[] = {
        {{"tessaron"}, false, false, ""},
        {{"tessaron", "-batchmode"}, true, false, ""},
        {{"tessaron", "--help"}, false, true, ""},
        {{"tessaron", "-h", "-batchmode"}, true, true, ""},
        {{"tessaron", "--batchmode"}, false, false, "unknown option '--batchmode'"},
        {{"tessaron", "-Batchmode"}, false, false, "unknown option '-Batchmode'"},
        // The first refusal is the one reported, even after a good option or before help.
        {{"tessaron", "-batchmode", "--fullscreen", "-x"}, true, false, "unknown option '--fullscreen'"},
        {{"tessaron", "--help", "level2"}, false, true, "unexpected argument 'level2'"},
        {{"tessaron", ""}, false, false, "unexpected argument ''"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : "(none)");
        const auto options = ReadLaunchOptions(c.args);
        EXPECT_EQ(options.batch, c.batch);
        EXPECT_EQ(options.help, c.help);
        EXPECT_EQ(options.error, c.error);
    }
    EXPECT_TRUE(ReadLaunchOptions({}).error.empty());  // no program name either
}

TEST(LaunchOptions, UsageNamesEveryOptionThatIsRead) {
    const std::string usage = Usage("tessaron");
    EXPECT_EQ(usage.rfind("Usage: tessaron", 0), 0u);
    for (const char* option : {"-batchmode", "--help", "-h"}) {
        SCOPED_TRACE(option);
        EXPECT_NE(usage.find(option), std::string::npos);
        EXPECT_TRUE(ReadLaunchOptions({"tessaron", option}).error.empty());
    }
}

class DesktopVariables : public ::testing::Test {
protected:
    static constexpr const char* Names[] = {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"};
    void SetUp() override {
        for (size_t i = 0; i < 3; ++i) {
            const char* v = std::getenv(Names[i]);
            saved[i] = v ? std::optional<std::string>(v) : std::nullopt;
            unsetenv(Names[i]);
        }
    }
    void TearDown() override {
        for (size_t i = 0; i < 3; ++i) {
            if (saved[i])
                setenv(Names[i], saved[i]->c_str(), 1);
            else
                unsetenv(Names[i]);
        }
    }
    std::optional<std::string> saved[3];
};

TEST_F(DesktopVariables, AnyOfTheThreeVariablesMeansADesktop) {
    EXPECT_FALSE(DesktopAvailable());
    setenv("DISPLAY", "", 1);
    EXPECT_FALSE(DesktopAvailable());  // set but empty is no display
    for (const char* name : Names) {
        SCOPED_TRACE(name);
        setenv(name, ":0", 1);
        EXPECT_TRUE(DesktopAvailable());
        unsetenv(name);
    }
}

}  // namespace
