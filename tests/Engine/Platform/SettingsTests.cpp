/*
 * Checks that settings keep their value and type through a save and reload, and that damaged
 * files, failed saves and odd values lose no data. The store is static and shared, so the fixture
 * points it at a temporary folder before each test and resets it afterwards. Setters change
 * memory, Save writes the file, and the file is read at the first access after a reset. Tests can
 * therefore put a file in place after the setup and still have it loaded.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Engine/Core/Log.h"
#include "Engine/Platform/Settings.h"
#include "Engine/Platform/TempFolder.h"

using namespace Tessaron::Engine;
using TestSupport::ReadFile;
using TestSupport::WriteFile;
namespace fs = std::filesystem;

namespace {

class SettingsTest : public testing::Test {
protected:
    void SetUp() override { Settings::ResetForTests(temp_.Path()); }
    void TearDown() override { Settings::ResetForTests({}); }
    fs::path File() const { return temp_.Path() / "settings.json"; }
    // Name of the n-th copy set aside; numbering starts at 1 and takes the first free number.
    fs::path Damaged(int n) const { return temp_.Path() / ("settings.json.damaged-" + std::to_string(n)); }
    // Forget the loaded store and read the file again, as the next run would.
    void Reload() { Settings::ResetForTests(temp_.Path()); }

    TestSupport::TempFolder temp_;
    // Collects log output, so a test can demand a certain warning or the absence of warnings.
    LogCapture log_;
};

}  // namespace

TEST_F(SettingsTest, ValuesSurviveSaveAndReloadExactlyWithTheirTypes) {
    const int intMin = std::numeric_limits<int>::min();
    Settings::SetInt("orlevan.banter", 1);
    Settings::SetInt("orlevan.min", intMin);
    // 0.1 has no exact binary form, so the exact comparison after the reload fails if the file
    // holds too few digits.
    Settings::SetFloat("orlevan.touchhud.stickshift.x", 0.1f);
    // A whole number has to stay a float in the file. Written as a bare 3 it would come back as an
    // integer, and GetFloat would give its default.
    Settings::SetFloat("orlevan.whole", 3.0f);
    Settings::SetFloat("orlevan.tiny", -1.0e-30f);
    Settings::SetString("orlevan.handle", "Nova \xF0\x9F\x98\x80 \"quoted\"\n");
    ASSERT_TRUE(Settings::Save());
    Reload();

    EXPECT_EQ(Settings::GetInt("orlevan.banter", -1), 1);
    EXPECT_EQ(Settings::GetInt("orlevan.min", 0), intMin);
    EXPECT_EQ(Settings::GetFloat("orlevan.touchhud.stickshift.x", -1), 0.1f);
    EXPECT_EQ(Settings::GetFloat("orlevan.whole", -1), 3.0f);
    EXPECT_EQ(Settings::GetFloat("orlevan.tiny", 0), -1.0e-30f);
    EXPECT_EQ(Settings::GetString("orlevan.handle", "none"), "Nova \xF0\x9F\x98\x80 \"quoted\"\n");

    // A key answers only to its own type, even after the trip through the file.
    EXPECT_EQ(Settings::GetInt("orlevan.whole", 7), 7);
    EXPECT_EQ(Settings::GetFloat("orlevan.banter", 7.5f), 7.5f);
    EXPECT_EQ(Settings::GetString("orlevan.banter", "d"), "d");
    EXPECT_EQ(Settings::GetInt("orlevan.handle", 9), 9);
    EXPECT_EQ(Settings::GetInt("missing", 4), 4);
    EXPECT_TRUE(Settings::HasKey("orlevan.whole"));
    EXPECT_FALSE(Settings::HasKey("missing"));
    EXPECT_EQ(log_.Count(LogLevel::Warning), 0u);
}

TEST_F(SettingsTest, MissingFileIsEmptyAndNothingIsWrittenBeforeSave) {
    EXPECT_FALSE(Settings::HasKey("orlevan.guide.seen"));
    Settings::SetInt("orlevan.guide.seen", 1);
    EXPECT_FALSE(fs::exists(File()));
    EXPECT_TRUE(Settings::Save());
    EXPECT_TRUE(fs::exists(File()));
    EXPECT_EQ(log_.Count(LogLevel::Warning), 0u);
}

TEST_F(SettingsTest, DeletionsPersist) {
    Settings::SetInt("a", 1);
    Settings::SetInt("b", 2);
    Settings::DeleteKey("a");
    // Deleting a key that does not exist is allowed and changes nothing.
    Settings::DeleteKey("never-there");
    ASSERT_TRUE(Settings::Save());
    Reload();
    EXPECT_FALSE(Settings::HasKey("a"));
    EXPECT_EQ(Settings::GetInt("b"), 2);
    // Like single deletions, this reaches the file only with the next Save.
    Settings::DeleteAll();
    ASSERT_TRUE(Settings::Save());
    Reload();
    EXPECT_FALSE(Settings::HasKey("b"));
}

TEST_F(SettingsTest, DamagedFilesAreMovedAsideNeverOverwritten) {
    // An empty file counts as damaged, unlike a missing one. The array and the string are valid
    // JSON, but the top level has to be an object.
    const std::string contents[] = {"", "{not json", "{\"a\": 1", "[1, 2]", "\"text\"", "\xFF\xFE{}"};
    int n = 0;
    for (const std::string& bad : contents) {
        SCOPED_TRACE(testing::PrintToString(bad));
        ++n;
        WriteFile(File(), bad);
        Reload();
        // Cleared before the first read, because that read loads the file and logs the warning.
        // The copies from earlier rounds stay, so round n has to use number n.
        log_.Clear();
        EXPECT_EQ(Settings::GetInt("a", -1), -1);
        EXPECT_TRUE(log_.Contains(LogLevel::Warning, "settings.json.damaged-" + std::to_string(n)));
        EXPECT_FALSE(fs::exists(File()));
        EXPECT_EQ(ReadFile(Damaged(n)), bad);

        // Saving after the damage makes a fresh file, which the next round overwrites with its own
        // bad content. The copy set aside must not change.
        Settings::SetInt("a", n);
        ASSERT_TRUE(Settings::Save());
        EXPECT_EQ(ReadFile(Damaged(n)), bad) << "an earlier copy was touched";
    }
    Reload();
    EXPECT_EQ(Settings::GetInt("a", -1), n);
}

TEST_F(SettingsTest, DamagedNameSkipsCopiesLeftByEarlierRuns) {
    WriteFile(Damaged(1), "old one");
    WriteFile(Damaged(2), "older one");
    WriteFile(File(), "garbage");
    // This first access loads the file and moves it aside. Numbers 1 and 2 are taken, so the
    // garbage must land in number 3.
    EXPECT_FALSE(Settings::HasKey("x"));
    EXPECT_EQ(ReadFile(Damaged(1)), "old one");
    EXPECT_EQ(ReadFile(Damaged(2)), "older one");
    EXPECT_EQ(ReadFile(Damaged(3)), "garbage");
}

TEST_F(SettingsTest, LeftoverTempFileFromInterruptedSaveDoesNotDisturbThePreviousFile) {
    Settings::SetString("orlevan.handle", "Kestrel");
    ASSERT_TRUE(Settings::Save());
    const std::string saved = ReadFile(File());
    // What a save cut off mid-write leaves: a partial temporary next to the old file.
    WriteFile(temp_.Path() / "settings.json.tmp-12345", "{\"orlevan.handle\": \"Kes");
    // Only settings.json itself is loaded; the partial temporary is neither read nor reported.
    Reload();
    EXPECT_EQ(Settings::GetString("orlevan.handle"), "Kestrel");
    EXPECT_EQ(ReadFile(File()), saved);
    EXPECT_EQ(log_.Count(LogLevel::Warning), 0u);
}

TEST_F(SettingsTest, FailedSaveIsReportedAsFailure) {
    // A plain file where the folder should be: nothing can be created inside it.
    const fs::path blocker = temp_.Path() / "not-a-folder";
    WriteFile(blocker, "x");
    // The settings path now runs through a plain file, so the save cannot succeed whatever rights
    // the test has.
    Settings::ResetForTests(blocker);
    Settings::SetInt("a", 1);
    EXPECT_FALSE(Settings::Save());
    EXPECT_TRUE(log_.Contains(LogLevel::Warning, "Could not save settings"));
    EXPECT_EQ(ReadFile(blocker), "x");
}

TEST_F(SettingsTest, ForeignValuesAreKeptButNotReadAsOurTypes) {
    // 5000000000 and its negative lie outside a 32-bit int, which ends at 2147483647 and
    // -2147483648, and 1e300 is far above the largest float, about 3.4e38. Such numbers must give
    // the default rather than a wrapped or infinite value.
    WriteFile(File(), R"({"flag": true, "list": [1, 2], "nothing": null, "big": 5000000000,
                         "neg": -5000000000, "huge": 1e300, "n": 5, "f": 2.5})");
    EXPECT_TRUE(Settings::HasKey("flag"));
    EXPECT_EQ(Settings::GetInt("flag", -1), -1);
    EXPECT_EQ(Settings::GetString("list", "d"), "d");
    EXPECT_EQ(Settings::GetInt("big", -1), -1);
    EXPECT_EQ(Settings::GetInt("neg", -1), -1);
    EXPECT_EQ(Settings::GetFloat("huge", -1.0f), -1.0f);
    EXPECT_EQ(Settings::GetInt("n", -1), 5);
    EXPECT_EQ(Settings::GetFloat("f", -1.0f), 2.5f);

    Settings::SetInt("n", 6);
    ASSERT_TRUE(Settings::Save());
    // Parsed directly because the getters would hide these values behind their defaults. Changing
    // one key and saving must carry the others over, even those of types the store does not offer.
    nlohmann::json written = nlohmann::json::parse(ReadFile(File()));
    EXPECT_EQ(written["flag"], true);
    EXPECT_EQ(written["list"], nlohmann::json::array({1, 2}));
    EXPECT_EQ(written["big"], 5000000000LL);
    EXPECT_EQ(written["n"], 6);
    EXPECT_EQ(log_.Count(LogLevel::Warning), 0u);
}

TEST_F(SettingsTest, UnstorableValuesNeitherCrashNorCorruptTheFile) {
    Settings::SetFloat("f", 1.5f);
    // A refused value leaves the key as it was: "f" keeps 1.5, and "g", never set before, does not
    // come into being.
    Settings::SetFloat("f", std::numeric_limits<float>::quiet_NaN());
    Settings::SetFloat("g", std::numeric_limits<float>::infinity());
    EXPECT_TRUE(log_.Contains(LogLevel::Warning, "non-finite"));
    EXPECT_EQ(Settings::GetFloat("f"), 1.5f);
    EXPECT_FALSE(Settings::HasKey("g"));

    // The byte C3 opens a two-byte UTF-8 sequence, but a space follows, so the text is invalid. It
    // comes back with the replacement character U+FFFD, bytes EF BF BD, in its place, and the save
    // still succeeds.
    Settings::SetString("name", "bad \xC3 byte");
    ASSERT_TRUE(Settings::Save());
    Reload();
    EXPECT_EQ(Settings::GetString("name"), "bad \xEF\xBF\xBD byte");
    EXPECT_EQ(Settings::GetFloat("f"), 1.5f);
}

TEST_F(SettingsTest, SaveReplacesTheFileInsteadOfRewritingItInPlace) {
    Settings::SetInt("round", 1);
    ASSERT_TRUE(Settings::Save());
    const std::string first = ReadFile(File());
    // A second name for the old file's data: an in-place rewrite would change it too, and
    // a crash during such a rewrite would leave a cut-off file.
    const fs::path oldData = temp_.Path() / "old-link";
    fs::create_hard_link(File(), oldData);

    Settings::SetInt("round", 2);
    ASSERT_TRUE(Settings::Save());
    // The link still leads to the first file's data, so the second save must have put a new file
    // under the name.
    EXPECT_EQ(ReadFile(oldData), first);
    Reload();
    EXPECT_EQ(Settings::GetInt("round"), 2);

    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(temp_.Path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"old-link", "settings.json"})) << "no temporary may stay behind";
}
