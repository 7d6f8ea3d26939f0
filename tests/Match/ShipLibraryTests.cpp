/*
 * Checks ShipLibrary, which turns design names into file names and saves, lists, loads, deletes
 * and collects ship designs, against real files in temporary folders. The fixture supplies one
 * folder for the player's own designs and one for packaged designs; passing std::nullopt as the
 * folder selects these defaults, while an explicit path selects that folder alone. Tests build
 * blueprints from text rows, put them on disk through Save or by writing the JSON directly, then
 * compare file names, loaded names, cell content and raw bytes. Several set-ups depend on order,
 * because a file written earlier is what takes a name, hides a packaged design or makes a later
 * one a duplicate.
 */
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/Core/Log.h"
#include "Engine/Platform/Paths.h"
#include "Engine/Platform/TempFolder.h"
#include "Support/ScratchDataFolders.h"
#include "Engine/Platform/Text.h"
#include "Match/DesignName.h"
#include "Match/ShipLibrary.h"
#include "VoxelSystem/BlueprintJson.h"
#include "VoxelSystem/BlueprintValidator.h"
#include "VoxelSystem/ShipBudget.h"

using namespace Tessaron;
using Core::ShipLibrary;
using Engine::TestSupport::ReadFile;
using Engine::TestSupport::WriteFile;
using VoxelSystem::BlueprintJson;
using VoxelSystem::ShipBlueprint;
using VoxelSystem::VoxelType;
namespace fs = std::filesystem;

namespace {

// Calls that keep the default rows give designs with equal cells whatever their names. The
// collecting test relies on this to make duplicates, so a test that needs distinct content must
// pass its own rows.
std::unique_ptr<ShipBlueprint> Design(const std::string& name, std::initializer_list<std::string> rows = {".W.", "SCS", "SRS", ".T."}) {
    auto bp = ShipBlueprint::FromRows(name, rows);
    bp->Recenter();
    return bp;
}

// Keeps the order of the paths and drops their folders, so comparing the result with a list checks
// the sorting too, but not which folder a file came from.
std::vector<std::string> FileNames(const std::vector<fs::path>& paths) {
    std::vector<std::string> names;
    for (const fs::path& p : paths) names.push_back(p.filename().string());
    return names;
}

// Every file of a folder with its bytes: what "nothing was lost" compares.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    // With the error code passed in, a folder that can't be opened gives an empty map instead of
    // an exception.
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) files[e.path().filename().string()] = ReadFile(e.path());
    return files;
}

// The per-user data folder and the packaged folder in a fresh temporary folder.
class LibraryTest : public testing::Test {
protected:
    // Only the packaged folder is made here. The player's folder stays absent until a test or a
    // save creates it, which lets a test check that a refused design creates nothing.
    void SetUp() override { fs::create_directories(Packaged()); }
    fs::path Own() const { return folders_.User() / "Ships"; }
    fs::path Packaged() const { return folders_.Packaged() / "Ships"; }
    // Writes the JSON without going through ShipLibrary::Save, so a design can sit under a file
    // name that its own name would not give, and packaged files can be set up at all.
    static void Put(const fs::path& file, const ShipBlueprint& design) {
        fs::create_directories(file.parent_path());
        WriteFile(file, BlueprintJson::ToJson(design));
    }

    Testing::ScratchDataFolders folders_;
    // Captures log output for the test's lifetime, so that a warning can be checked where the
    // return value alone does not tell why a call refused.
    Engine::LogCapture log_;
};

TEST(ShipLibraryNames, FileNameForTable) {
    struct Case {
        std::string name, file;
    };
    const std::string sixty = "Abcdefghij Klmnopqrst Uvwxyz0123 456789-_ab cdefghijkl mnopqr";
    ASSERT_EQ(sixty.size(), 61u);
    // The rows fix these rules: outer spaces are trimmed, inner spaces become underscores, and
    // punctuation, path separators, tabs, no-break spaces, emoji and invalid bytes are dropped,
    // while letters outside ASCII stay. If nothing is left the stem is Unnamed. The 61-character
    // name is cut to a stem of 40, ending at "456789-".
    const Case cases[] = {
        {"  Dun*Moth 2  ", "DunMoth_2.json"},
        {"", "Unnamed.json"},
        {"!?*()[]{}.,;:'\"", "Unnamed.json"},
        {"   ", "Unnamed.json"},
        {"Kelvo Mk-2", "Kelvo_Mk-2.json"},
        {"Kelvo_Mk-2!", "Kelvo_Mk-2.json"},  // the same file as the one above
        {"Kelvo Survivor (2)", "Kelvo_Survivor_2.json"},
        {sixty, "Abcdefghij_Klmnopqrst_Uvwxyz0123_456789-.json"},
        {"../../etc/passwd", "etcpasswd.json"},
        {"..", "Unnamed.json"},
        {"a\\b/c:d", "abcd.json"},
        {"\tTabs\u00A0inside\tand out\u00A0", "Tabsinsideand_out.json"},
        {"\xCE\xA9mega \xE4\xB8\xAD", "\xCE\xA9mega_\xE4\xB8\xAD.json"},
        {"a\xF0\x9F\x98\x80z", "az.json"},
        {"bad\xFFutf", "badutf.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = ShipLibrary::FileNameFor(c.name);
        EXPECT_EQ(file, c.file);
        // The longest result is a 40-unit stem plus the 5 characters of ".json". The length is
        // counted in UTF-16 units, so a name with multi-byte letters is not measured by its bytes.
        EXPECT_LE(Engine::Text::Utf16Length(file), 45u);
        // Whatever the name, its file stays in the folder it is saved to.
        const fs::path folder = "/designs";
        EXPECT_EQ(ShipLibrary::PathFor(c.name, folder).parent_path(), folder);
        EXPECT_EQ(ShipLibrary::PathFor(c.name, folder).filename().string(), c.file);
    }
}

TEST_F(LibraryTest, SavedDesignsListLoadAndDeleteInTheDefaultFolder) {
    auto design = Design(" Dun*Moth 2 ");
    const fs::path path = ShipLibrary::Save(*design, std::nullopt);
    EXPECT_EQ(path, Own() / "DunMoth_2.json");
    EXPECT_EQ(ShipLibrary::DefaultFolder(), Own());
    // Looked up by a different spelling from the saved one: both clean to DunMoth_2.json, and the
    // file name is what identifies a design. The deletion below uses a third spelling, with the
    // underscore, for the same file.
    EXPECT_TRUE(ShipLibrary::Exists("DunMoth 2", std::nullopt));
    EXPECT_EQ(FileNames(ShipLibrary::List(std::nullopt)), (std::vector<std::string>{"DunMoth_2.json"}));

    std::unique_ptr<ShipBlueprint> loaded;
    ASSERT_TRUE(ShipLibrary::TryLoad(path, loaded));
    // The names differ at this point, so ContentEquals has to compare the cells and not the name.
    EXPECT_TRUE(loaded->ContentEquals(*design));
    EXPECT_EQ(loaded->Name, "DunMoth 2");  // cleaned as it came back from the file

    EXPECT_TRUE(ShipLibrary::Delete("DunMoth_2", std::nullopt));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(ShipLibrary::Delete("DunMoth_2", std::nullopt)) << "nothing left to delete";
    EXPECT_FALSE(ShipLibrary::Exists("DunMoth 2", std::nullopt));
}

TEST_F(LibraryTest, ListTakesOnlyDesignFilesSortedIgnoringCase) {
    // A folder that does not exist lists as empty and is not an error.
    EXPECT_TRUE(ShipLibrary::List(folders_.Root() / "nowhere").empty());
    const fs::path dir = folders_.Root() / "mixed";
    // A directory whose name ends in .json, to show that the extension alone does not make an
    // entry a design file.
    fs::create_directories(dir / "folder.json");
    for (const char* name : {"beta.json", "Alpha.json", "gamma.JSON", "Beta2.json", "notes.txt", "x.json.tmp-123",
                             "_index.txt", "json"})
        WriteFile(dir / name, "{}");
    // The extension matches in any case, so gamma.JSON is in, while x.json.tmp-123 ends in another
    // extension and "json" has none. Ignoring case, beta.json comes before Beta2.json because '.'
    // sorts before '2'; a plain byte order would put Beta2.json first.
    EXPECT_EQ(FileNames(ShipLibrary::List(dir)),
              (std::vector<std::string>{"Alpha.json", "beta.json", "Beta2.json", "gamma.JSON"}));
}

TEST_F(LibraryTest, PlayerFilesHidePackagedOnesOfTheSameFileName) {
    Put(Packaged() / "Wren.json", *Design("Wren", {"W", "C", "R"}));
    Put(Packaged() / "Halberd.json", *Design("Halberd"));
    Put(Packaged() / "cutter.json", *Design("Cutter"));
    Put(Own() / "wren.json", *Design("My Wren"));  // same file name but for case
    Put(Own() / "Brick.json", *Design("Brick"));

    const auto all = ShipLibrary::ListAll(std::nullopt);
    // Five files were put down and four are listed: the player's wren.json replaces the packaged
    // Wren.json, although the two hold different cells. Both folders are merged into one order,
    // not listed one after the other.
    EXPECT_EQ(FileNames(all), (std::vector<std::string>{"Brick.json", "cutter.json", "Halberd.json", "wren.json"}));
    EXPECT_EQ(all[3], Own() / "wren.json");
    EXPECT_EQ(all[1], Packaged() / "cutter.json");
    // A folder given by name lists that folder alone, and only the player's own are listed.
    EXPECT_EQ(FileNames(ShipLibrary::ListAll(Own())), (std::vector<std::string>{"Brick.json", "wren.json"}));
    // Packaged designs are never the player's to delete.
    EXPECT_FALSE(ShipLibrary::Delete("Halberd", std::nullopt));
    EXPECT_TRUE(fs::exists(Packaged() / "Halberd.json"));
}

TEST_F(LibraryTest, LoadRefusesWhatIsNotADesignAndCleansNames) {
    const fs::path dir = folders_.Root() / "in";
    // Another directory named like a design, this time for the loader to refuse. The files below
    // fail at different stages: no content, broken JSON, JSON without cells, and well-formed cells
    // that lie 5000 apart.
    fs::create_directories(dir / "folder.json");
    WriteFile(dir / "empty.json", "");
    WriteFile(dir / "garbage.json", "{not json");
    WriteFile(dir / "nocells.json", R"({"name": "x"})");
    WriteFile(dir / "wide.json",
              R"({"name": "Wide", "cells": [{"x": 0, "y": 0, "type": "Core"}, {"x": 5000, "y": 0, "type": "Crew"}]})");
    for (const char* bad : {"missing.json", "folder.json", "empty.json", "garbage.json", "nocells.json", "wide.json"}) {
        SCOPED_TRACE(bad);
        // Starts out holding a design so that the check below proves a failed load resets the
        // pointer to null and does not leave the caller with an old blueprint.
        auto design = Design("stale");
        EXPECT_FALSE(ShipLibrary::TryLoad(dir / bad, design));
        EXPECT_EQ(design, nullptr);
    }

    // A name that leads back to its own file is the game's: it stays as saved, whatever its
    // length. Any other is cleaned as a name from outside.
    const std::string longest(Core::DesignName::MaxSavedLength, 'k');
    struct Case {
        std::string raw, file, loaded;
    };
    // The same raw name loads differently by file: "Kelvo Survivor (2)" keeps its parentheses in
    // Kelvo_Survivor_2.json but loses them in named.json. The match is case-sensitive, so the
    // lower-case spelling is cleaned. One character past MaxSavedLength also means cleaning, down
    // to MaxLength, though the 40-character stem is the same. A tab or angle brackets are removed
    // even where the name leads to its own file.
    const Case names[] = {
        {"  <b>Raider</b>!!  ", "named.json", "bRaiderb"},
        {"***", "named.json", "Visitor"},
        {"", "named.json", "Unnamed"},
        {"An opponent with a very long name indeed", "named.json", "An opponent with a very"},
        {"Kelvo Survivor (2)", "named.json", "Kelvo Survivor 2"},
        {"Kelvo Survivor (2)", "Kelvo_Survivor_2.json", "Kelvo Survivor (2)"},
        {"kelvo survivor (2)", "Kelvo_Survivor_2.json", "kelvo survivor 2"},
        {"An opponent with a very long name indeed", "An_opponent_with_a_very_long_name_indeed.json",
         "An opponent with a very long name indeed"},
        {"Wren Mk.2 Survivor Survivor Survivor (12)", "Wren_Mk2_Survivor_Survivor_Survivor_12.json",
         "Wren Mk.2 Survivor Survivor Survivor (12)"},
        {longest, std::string(40, 'k') + ".json", longest},
        {longest + "k", std::string(40, 'k') + ".json", std::string(Core::DesignName::MaxLength, 'k')},
        {"Tab\tbed", "Tabbed.json", "Tabbed"},
        {"<Raider>", "Raider.json", "Raider"},
    };
    for (const Case& c : names) {
        SCOPED_TRACE(c.raw + " in " + c.file);
        auto design = Design(c.raw);
        Put(dir / c.file, *design);
        std::unique_ptr<ShipBlueprint> loaded;
        ASSERT_TRUE(ShipLibrary::TryLoad(dir / c.file, loaded));
        EXPECT_EQ(loaded->Name, c.loaded);
        // Cleaning may change the name only; the cells must come through as they were written.
        EXPECT_TRUE(loaded->ContentEquals(*design));
        fs::remove(dir / c.file);
    }
}

TEST_F(LibraryTest, SurvivorNamesCountUpAndNeverReuseATakenFile) {
    auto kelvo = Design("Kelvo Survivor");
    // FreeName only proposes a name and reserves nothing. The file has to be saved before the next
    // call, or that call would give the same name again.
    auto name = ShipLibrary::FreeName(kelvo->Name, std::nullopt);
    ASSERT_TRUE(name);
    EXPECT_EQ(*name, "Kelvo Survivor");
    kelvo->Name = *name;
    EXPECT_EQ(ShipLibrary::Save(*kelvo, std::nullopt).filename(), "Kelvo_Survivor.json");

    name = ShipLibrary::FreeName("Kelvo Survivor", std::nullopt);
    ASSERT_TRUE(name);
    EXPECT_EQ(*name, "Kelvo Survivor (2)");
    kelvo->Name = *name;
    EXPECT_EQ(ShipLibrary::Save(*kelvo, std::nullopt).filename(), "Kelvo_Survivor_2.json");

    // Free means no file of that name: another name sharing number 3's file takes it.
    WriteFile(Own() / "Kelvo_Survivor_3.json", "someone else's");
    // The file for number 3 holds no valid design, yet it still counts as taken, so the search
    // moves on to 4.
    EXPECT_EQ(ShipLibrary::FreeName("Kelvo Survivor", std::nullopt), "Kelvo Survivor (4)");

    // Fills the remaining numbers. With the unnumbered file and numbers 2 and 3 already there, the
    // folder then holds LastNumber files, which the count below pins at 999.
    for (int n = 4; n <= ShipLibrary::LastNumber; ++n) WriteFile(Own() / ("Kelvo_Survivor_" + std::to_string(n) + ".json"), "x");
    const auto before = Snapshot(Own());
    EXPECT_EQ(ShipLibrary::FreeName("Kelvo Survivor", std::nullopt), std::nullopt);
    EXPECT_EQ(before.size(), 999u);
    // A base name that itself ends in a number is numbered afresh: Kelvo_Survivor_5.json is taken,
    // but Kelvo_Survivor_5_2.json is not.
    EXPECT_EQ(ShipLibrary::FreeName("Kelvo Survivor 5", Own()), "Kelvo Survivor 5 (2)");
}

// A name whose file name is cut at 40 characters would lose its number there: the end of
// the name gives way instead, so every number still has a file of its own.
TEST_F(LibraryTest, NumberedNamesPastTheFileNameLimitKeepTheirNumber) {
    const std::string base = "Abcdefghijklmnopqrstuvwx Survivor Survivor";  // 42 characters
    auto design = Design(base);
    // The 42 characters are cut to a stem of 40, which loses the final "or". Appending a number to
    // the full name would therefore give this same file again.
    ASSERT_EQ(ShipLibrary::Save(*design, std::nullopt).filename(), "Abcdefghijklmnopqrstuvwx_Survivor_Surviv.json");
    std::vector<std::string> files;
    // The suffix " (2)" becomes "_2" in the file name, since the parentheses are dropped, so it
    // costs 2 of the 40 characters. That leaves 38 for the base, which ends at "Surv".
    for (const char* expected : {"Abcdefghijklmnopqrstuvwx Survivor Surv (2)", "Abcdefghijklmnopqrstuvwx Survivor Surv (3)"}) {
        const auto name = ShipLibrary::FreeName(base, std::nullopt);
        ASSERT_TRUE(name);
        EXPECT_EQ(*name, expected);
        design->Name = *name;
        files.push_back(ShipLibrary::Save(*design, std::nullopt).filename().string());
        std::unique_ptr<ShipBlueprint> loaded;
        ASSERT_TRUE(ShipLibrary::TryLoad(Own() / files.back(), loaded));
        // The shortened name leads back to the file it was saved in, so loading keeps its
        // parentheses and number.
        EXPECT_EQ(loaded->Name, *name);
    }
    EXPECT_EQ(files, (std::vector<std::string>{"Abcdefghijklmnopqrstuvwx_Survivor_Surv_2.json",
                                               "Abcdefghijklmnopqrstuvwx_Survivor_Surv_3.json"}));
    // Dropped characters count for nothing, and a space left at the cut is trimmed.
    WriteFile(Own() / (std::string(39, 'z') + ".json"), "x");
    // The parentheses don't reach the file name, so the stem is 39 characters and only one z has
    // to go to make room for "_2". The opening pair stays in the name, and the closing pair goes
    // with the cut.
    EXPECT_EQ(ShipLibrary::FreeName("((" + std::string(39, 'z') + "))", std::nullopt), "((" + std::string(38, 'z') + " (2)");
    WriteFile(Own() / (std::string(37, 'y') + "_y.json"), "x");
    // The stem is 37 y's, an underscore and a y, 39 in all. Cutting it to 38 would leave the space
    // at the end, so that goes too and the name continues straight into " (2)".
    EXPECT_EQ(ShipLibrary::FreeName(std::string(37, 'y') + " y", std::nullopt), std::string(37, 'y') + " (2)");
}

TEST_F(LibraryTest, CollectedDesignsAreKeptOncePerContent) {
    // A null design and one without cells are both refused before anything touches the disk, as
    // the check for the missing folder confirms.
    EXPECT_EQ(ShipLibrary::SaveCollected(nullptr, std::nullopt), std::nullopt);
    ShipBlueprint empty("Nothing");
    EXPECT_EQ(ShipLibrary::SaveCollected(&empty, std::nullopt), std::nullopt);
    EXPECT_FALSE(fs::exists(Own()));

    auto raider = Design("  **Raider**  ");
    auto first = ShipLibrary::SaveCollected(raider.get(), std::nullopt);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, Own() / "Raider.json");
    std::unique_ptr<ShipBlueprint> kept;
    ASSERT_TRUE(ShipLibrary::TryLoad(*first, kept));
    EXPECT_EQ(kept->Name, "Raider");

    // The same cells under another name, or cells the packaged designs hold: nothing new.
    auto renamed = Design("Someone else");
    // Duplicates are found by cells alone: this design shares the default rows with the Raider
    // saved above, so a new name does not make it new.
    EXPECT_EQ(ShipLibrary::SaveCollected(renamed.get(), std::nullopt), std::nullopt);
    auto packaged = Design("Bulwark", {".W.", "SCS", "SRS", "SES", "T.T"});
    // This one exists only in the packaged folder, so refusing its copy shows that the search
    // covers more than the folder being saved to.
    Put(Packaged() / "Bulwark.json", *packaged);
    auto same = Design("Copycat", {".W.", "SCS", "SRS", "SES", "T.T"});
    EXPECT_EQ(ShipLibrary::SaveCollected(same.get(), std::nullopt), std::nullopt);
    EXPECT_EQ(Snapshot(Own()).size(), 1u);

    // New cells under a taken name are numbered; a blank name becomes Visitor.
    auto other = Design("Raider", {"W.W", "SCS", "SRS", "T.T"});
    auto second = ShipLibrary::SaveCollected(other.get(), std::nullopt);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->filename(), "Raider_2.json");
    ASSERT_TRUE(ShipLibrary::TryLoad(*second, kept));
    EXPECT_EQ(kept->Name, "Raider (2)") << "loaded back under the name it was saved with";
    EXPECT_TRUE(kept->ContentEquals(*other));
    // The rows must differ from those used earlier in this test, or the design would be refused as
    // a duplicate before its name mattered.
    auto blank = Design("?!", {"WW", "CS", "RS"});
    auto third = ShipLibrary::SaveCollected(blank.get(), std::nullopt);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->filename(), "Visitor.json");
}

TEST_F(LibraryTest, CollectingWithEveryNumberTakenSavesNothing) {
    fs::create_directories(Own());
    // Neither this file nor the numbered ones hold a readable design, so no content can match. The
    // refusal can only come from running out of names.
    WriteFile(Own() / "Raider.json", "not a design");
    for (int n = 2; n <= ShipLibrary::LastNumber; ++n) WriteFile(Own() / ("Raider_" + std::to_string(n) + ".json"), "taken");
    const auto before = Snapshot(Own());
    auto raider = Design("Raider");
    EXPECT_EQ(ShipLibrary::SaveCollected(raider.get(), std::nullopt), std::nullopt);
    // Compares names and bytes, so an overwritten file would show up as well as an added one.
    EXPECT_EQ(Snapshot(Own()), before);
    EXPECT_TRUE(log_.Contains(Engine::LogLevel::Warning, "is taken"));
}

TEST_F(LibraryTest, ASaveFolderUnderARegularFileFailsAndLosesNothing) {
    const fs::path blocker = folders_.Root() / "blocker";
    WriteFile(blocker, "a plain file");
    // A folder can't be created beneath a regular file, whatever the user's permissions, so the
    // failure also happens when the tests run as root.
    const fs::path folder = blocker / "Ships";
    auto design = Design("Kelvo");
    try {
        ShipLibrary::Save(*design, folder);
        // FAIL returns from the test at once, so the checks after the try block run only if Save
        // threw.
        FAIL() << "the save should have failed";
    } catch (const ShipLibrary::FileError& e) {
        const std::string message = e.what();
        // The message has to name the folder that failed and stay on a single line.
        EXPECT_NE(message.find(folder.string()), std::string::npos) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos);
    }
    EXPECT_EQ(ReadFile(blocker), "a plain file");
    // The operations that never throw answer their failure result instead.
    EXPECT_EQ(ShipLibrary::SaveCollected(design.get(), folder), std::nullopt);
    EXPECT_FALSE(ShipLibrary::Delete("Kelvo", folder));
    std::unique_ptr<ShipBlueprint> loaded;
    EXPECT_FALSE(ShipLibrary::TryLoad(folder / "Kelvo.json", loaded));
    EXPECT_TRUE(ShipLibrary::List(folder).empty());
    EXPECT_EQ(ReadFile(blocker), "a plain file");
}

TEST_F(LibraryTest, ASaveCutOffBeforeTheRenameLeavesTheOldFileWhole) {
    auto small = Design("Kelvo");
    const fs::path path = ShipLibrary::Save(*small, std::nullopt);
    const std::string old = ReadFile(path);

    // A crash mid-write, as the next start finds it: a partial temporary beside the design.
    WriteFile(Own() / "Kelvo.json.tmp-4242", old.substr(0, old.size() / 2));
    // The partial file's extension is .tmp-4242, not .json, so the listing passes over it and it
    // can't be taken for a design.
    EXPECT_EQ(FileNames(ShipLibrary::List(std::nullopt)), (std::vector<std::string>{"Kelvo.json"}));
    std::unique_ptr<ShipBlueprint> loaded;
    ASSERT_TRUE(ShipLibrary::TryLoad(path, loaded));
    EXPECT_TRUE(loaded->ContentEquals(*small));

    // A write that the system cuts off part-way (a file-size limit, which binds root too).
    auto big = Design("Kelvo", {"WWWWWWWWW", "SSSSSSSSS", "SCSCSCSCS", "SSSSRSSSS", "SESESESES", "SSSSSSSSS", "TTTTTTTTT"});
    // Guards the set-up: the new JSON must be well over the cap of old.size() + 512 set below, or
    // the save would simply succeed and the test would prove nothing.
    ASSERT_GT(BlueprintJson::ToJson(*big).size(), old.size() + 2048);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the file-size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write fails with an error that Save can report.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit capped = saved;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again afterwards. The 512 spare bytes let the write get past the old file's size
    // before it is stopped.
    capped.rlim_cur = old.size() + 512;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &capped), 0);
    // The outcome is kept in a flag and checked later, because the limit applies to the whole
    // process and has to be restored before anything else writes.
    bool threw = false;
    try {
        ShipLibrary::Save(*big, std::nullopt);
    } catch (const ShipLibrary::FileError&) {
        threw = true;
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_TRUE(threw);
    // The old bytes survive only if Save writes the new content elsewhere and replaces the design
    // once that is complete.
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_EQ(Snapshot(Own()).count("Kelvo.json.tmp-" + std::to_string(::getpid())), 0u) << "its temporary is removed";

    // And once the system lets it, the same save goes through whole.
    ShipLibrary::Save(*big, std::nullopt);
    ASSERT_TRUE(ShipLibrary::TryLoad(path, loaded));
    EXPECT_TRUE(loaded->ContentEquals(*big));
}

#ifdef TESSARON_SOURCE_DATA
// The designs the game ships with: listed in the index, legal within the default budget,
// and each in the file a player's save of it would use, so that a saved copy hides it.
TEST_F(LibraryTest, ShippedDesignsAreListedLegalAndFiledByTheirNames) {
    // The player's folder is still the fixture's temporary one and holds nothing, so the merged
    // list below contains only the shipped designs.
    Engine::Paths::OverridePackagedDataFolder(TESSARON_SOURCE_DATA);
    const fs::path shipped = fs::path(TESSARON_SOURCE_DATA) / "Ships";
    const auto listed = ShipLibrary::ListAll(std::nullopt);
    // Without a minimum, an empty or wrong data folder would skip the loop and check no design at
    // all.
    ASSERT_GE(listed.size(), 4u);
    std::vector<std::string> names;
    for (const fs::path& path : listed) {
        SCOPED_TRACE(path.string());
        EXPECT_EQ(path.parent_path(), shipped);
        std::unique_ptr<ShipBlueprint> design;
        ASSERT_TRUE(ShipLibrary::TryLoad(path, design));
        EXPECT_EQ(ShipLibrary::FileNameFor(design->Name), path.filename().string());
        const auto report = VoxelSystem::BlueprintValidator::Validate(*design, VoxelSystem::ShipBudget::Default());
        EXPECT_TRUE(report.IsLegal()) << static_cast<int>(report.issues);
        names.push_back(path.filename().string());
    }
    std::vector<std::string> indexed;
    std::ifstream index(shipped / "_index.txt");
    // Keeps what follows the first space on each index line. A line without a space is kept whole,
    // because npos + 1 wraps round to 0.
    for (std::string line; std::getline(index, line);) indexed.push_back(line.substr(line.find(' ') + 1));
    // ListAll sorts ignoring case and names was filled in that order. The comparison below depends
    // on order, so the index entries need the same sorting, whatever their order in the file.
    std::sort(indexed.begin(), indexed.end(), [](const std::string& a, const std::string& b) {
        return Engine::Text::ToLowerInvariant(a) < Engine::Text::ToLowerInvariant(b);
    });
    EXPECT_EQ(indexed, names) << "every shipped design is in the index and nothing else";
}
#endif

}  // namespace
