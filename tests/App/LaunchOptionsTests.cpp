/*
 * Checks how a command line becomes launch options, and when the process counts as having a
 * desktop. A table of argument lists is run through the reader and compared with the expected
 * flags and the exact refusal text. The usage text is then held against the reader's own option
 * table, so an option cannot be accepted and left undocumented. The desktop test changes real
 * environment variables, so its fixture clears them first and puts the earlier values back
 * afterwards.
 */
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
    // An empty error means the whole line was accepted. The flags are expected for refused lines
    // too: "-batchmode --fullscreen -x" still reports batch as true beside the error.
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
        {{"tessaron", "-help"}, false, true, ""},
        // The options that take a value, each checked where it enters.
        {{"tessaron", "-services", "127.0.0.1:7780", "-profile", "alpha"}, false, false, ""},
        {{"tessaron", "-services", "games.example:7780", "-batchmode"}, true, false, ""},
        {{"tessaron", "-services"}, false, false, "option '-services' needs a value (HOST:PORT)"},
        {{"tessaron", "-services", "host:99999"}, false, false,
         "'-services host:99999' is not an address: give host:port, for example 127.0.0.1:7780"},
        {{"tessaron", "-profile", "two words"}, false, false,
         "'-profile two words' is not a profile name: use up to 14 letters, digits, - and _"},
        {{"tessaron", "-profile", "abcdefghijklmnopq"}, false, false,
         "'-profile abcdefghijklmnopq' is not a profile name: use up to 14 letters, digits, - and _"},
        {{"tessaron", "-netautotest", "host", "-guidepage", "3", "-shotdelay", "2.5", "-camscenario", "convoy"}, false,
         false, ""},
        {{"tessaron", "-guidepage", "two"}, false, false, "'-guidepage two' is not a whole number"},
        {{"tessaron", "-shotdelay", "2,5"}, false, false,
         "'-shotdelay 2,5' is not a number of seconds (use '.' for the point)"},
    };
    for (const Case& c : cases) {
        // Labels a failure with the first argument after the program name; a case holding the
        // program name alone has none to show.
        SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : "(none)");
        const auto options = ReadLaunchOptions(c.args);
        EXPECT_EQ(options.batch, c.batch);
        EXPECT_EQ(options.help, c.help);
        EXPECT_EQ(options.error, c.error);
    }
    EXPECT_TRUE(ReadLaunchOptions({}).error.empty());  // no program name either

    // The table compares only flags and errors, so the stored values are checked here.
    const auto given = ReadLaunchOptions({"tessaron", "-services", "10.1.2.3:7780", "-profile", "beta", "-netautotest", "x"});
    EXPECT_EQ(given.services, "10.1.2.3:7780");
    EXPECT_EQ(given.profile, "beta");
}

TEST(LaunchOptions, UsageNamesEveryOptionOnALineOfItsOwn) {
    const std::string usage = Usage("tessaron");
    // A search from the end that may only match at position 0 is a starts-with test.
    EXPECT_EQ(usage.rfind("Usage: tessaron", 0), 0u);
    for (const auto& option : Tessaron::App::KnownLaunchOptions()) {
        SCOPED_TRACE(option.name);
        // The line break and two spaces pin the name to the start of a line, and the trailing
        // space stops a longer name with the same beginning from passing.
        EXPECT_NE(usage.find("\n  " + option.name + " "), std::string::npos);
        std::vector<std::string> args{"tessaron", option.name};
        // "2" passes as a whole number, as seconds and as a profile name; only -services needs the
        // host:port form.
        if (!option.value.empty()) args.push_back(option.name == "-services" ? "127.0.0.1:1" : "2");
        EXPECT_TRUE(ReadLaunchOptions(args).error.empty()) << ReadLaunchOptions(args).error;
    }
    // Spelled out by hand because the loop above follows the table: an option dropped from the
    // table would go unnoticed there.
    for (const char* option : {"-services", "-profile", "-netautotest", "-guidepage", "-shotdelay", "-camscenario", "--help"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

class DesktopVariables : public ::testing::Test {
protected:
    static constexpr const char* Names[] = {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"};
    void SetUp() override {
        for (size_t i = 0; i < 3; ++i) {
            // The text is copied before unsetenv, since the pointer getenv returns may not survive
            // a change to the environment.
            const char* v = std::getenv(Names[i]);
            saved[i] = v ? std::optional<std::string>(v) : std::nullopt;
            unsetenv(Names[i]);
        }
    }
    // Runs after a failed expectation too, so later tests in this process see the variables as
    // they were.
    void TearDown() override {
        for (size_t i = 0; i < 3; ++i) {
            if (saved[i])
                setenv(Names[i], saved[i]->c_str(), 1);
            else
                unsetenv(Names[i]);
        }
    }
    // Empty optional: the variable was not set. An empty string inside: it was set to nothing, and
    // is restored as such.
    std::optional<std::string> saved[3];
};

TEST_F(DesktopVariables, AnyOfTheThreeVariablesMeansADesktop) {
    EXPECT_FALSE(DesktopAvailable());
    setenv("DISPLAY", "", 1);
    EXPECT_FALSE(DesktopAvailable());  // set but empty is no display
    for (const char* name : Names) {
        SCOPED_TRACE(name);
        // Overwrites the empty DISPLAY left from above when its turn comes.
        setenv(name, ":0", 1);
        EXPECT_TRUE(DesktopAvailable());
        // Cleared again so that the next name is tried without this one's help.
        unsetenv(name);
    }
}

}  // namespace
