/*
 * Checks that a text file is replaced as a whole or left alone, that a read gives the exact bytes
 * or a reason, and that URL requests serve local files and nothing else. The tests that touch the
 * disk use a temporary folder and compare raw bytes. File requests finish in the background, so
 * their results are looked at after polling for completion, while a refused scheme is done at
 * once.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Engine/Platform/Files.h"
#include "Engine/Platform/TempFolder.h"
#include "Engine/Platform/UrlRequest.h"

using namespace Tessaron::Engine;
using TestSupport::ReadFile;
using TestSupport::WriteFile;
namespace fs = std::filesystem;

namespace {

// Sorted because directory iteration has no fixed order; comparing the full list catches a stray
// temporary.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Polls until the request is done and gives false once the limit has passed. The request is asked
// before the clock, so one already finished counts as done even with a limit of zero.
bool WaitDone(const UrlRequest& request, std::chrono::milliseconds limit) {
    const auto start = std::chrono::steady_clock::now();
    while (!request.IsDone()) {
        if (std::chrono::steady_clock::now() - start > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(Files, AtomicWriteReplacesTheFileAndLeavesNoTemporary) {
    TestSupport::TempFolder temp;
    const fs::path file = temp.Path() / "design.json";
    // An empty result means success; on failure it holds the reason as text.
    ASSERT_FALSE(Files::WriteTextAtomically(file, "first"));
    // A second name for the first file's data: a rewrite in place would change it too.
    fs::create_hard_link(file, temp.Path() / "old-link");
    // The length is passed because the literal alone would end at the nul: 4 letters, the nul, 3
    // letters and the newline make 9.
    const std::string binary("with\0nul\n", 9);
    ASSERT_FALSE(Files::WriteTextAtomically(file, binary));
    EXPECT_EQ(ReadFile(file), binary);
    EXPECT_EQ(ReadFile(temp.Path() / "old-link"), "first");
    EXPECT_EQ(Names(temp.Path()), (std::vector<std::string>{"design.json", "old-link"}));
}

TEST(Files, FailedAtomicWritesKeepTheOldFileAndRemoveTheirTemporary) {
    TestSupport::TempFolder temp;
    // The rename fails: a folder holds the name. It and what it holds stay as they were.
    const fs::path taken = temp.Path() / "taken.json";
    fs::create_directory(taken);
    WriteFile(taken / "inside.txt", "kept");
    // A plain file cannot be renamed onto a folder, so the write fails at its last step, when the
    // temporary already exists and has to be removed.
    auto error = Files::WriteTextAtomically(taken, "text");
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("rename failed"), std::string::npos) << *error;
    EXPECT_EQ(ReadFile(taken / "inside.txt"), "kept");
    EXPECT_EQ(Names(temp.Path()), (std::vector<std::string>{"taken.json"}));

    // The temporary cannot be made: the folder is missing.
    error = Files::WriteTextAtomically(temp.Path() / "missing" / "x.json", "text");
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("cannot create"), std::string::npos) << *error;
    EXPECT_FALSE(fs::exists(temp.Path() / "missing"));
}

TEST(Files, ReadTextGivesTheBytesOrAReason) {
    TestSupport::TempFolder temp;
    const std::string bytes("a\0\xFF\r\nz", 6);
    WriteFile(temp.Path() / "f", bytes);
    std::string text, error;
    ASSERT_TRUE(Files::TryReadText(temp.Path() / "f", text, error));
    EXPECT_EQ(text, bytes);
    EXPECT_TRUE(error.empty());

    // The second path is the folder itself, which exists but cannot be read as a file. The stale
    // text shows that a failed read empties its output.
    for (const fs::path& bad : {temp.Path() / "missing", temp.Path()}) {
        SCOPED_TRACE(bad.string());
        text = "stale";
        EXPECT_FALSE(Files::TryReadText(bad, text, error));
        EXPECT_TRUE(text.empty());
        EXPECT_FALSE(error.empty());
    }
}

TEST(UrlRequest, FilePathOfTable) {
    struct Case {
        const char* url;
        const char* path;  // null: not a file we serve
    };
    // Percent pairs are decoded to bytes, with hex digits in either case: %CE%A9 gives the two
    // bytes of one UTF-8 letter and %2b gives a plus. A cut-off or non-hex pair, an encoded nul or
    // a query gives no path.
    const Case cases[] = {
        {"file:///tmp/a/Ships/_index.txt", "/tmp/a/Ships/_index.txt"},
        {"FILE:///tmp/x.json", "/tmp/x.json"},
        {"file://localhost/tmp/x.json", "/tmp/x.json"},
        {"file:///tmp/Dart%20One.json", "/tmp/Dart One.json"},
        {"file:///tmp/%CE%A9%2b.json", "/tmp/\xCE\xA9+.json"},
        {"file:///tmp/a+b.json", "/tmp/a+b.json"},  // a plus is itself in a path
        {"file://otherhost/tmp/x.json", nullptr},
        {"file:/tmp/x.json", nullptr},
        {"file://", nullptr},
        {"file:///tmp/bad%2", nullptr},
        {"file:///tmp/bad%zz", nullptr},
        {"file:///tmp/cut%00off", nullptr},
        {"file:///tmp/x.json?v=2", nullptr},
        {"https://example.com/x.json", nullptr},
        {"/tmp/x.json", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        auto path = UrlRequest::FilePathOf(c.url);
        if (c.path) {
            ASSERT_TRUE(path);
            EXPECT_EQ(path->string(), c.path);
        } else {
            EXPECT_FALSE(path);
        }
    }
}

TEST(UrlRequest, EscapeFormTable) {
    // Here, unlike in a file path, a space becomes a plus, so a real plus has to become %2B to
    // stay distinct. Escaping goes byte by byte: a two-byte letter gives two escapes.
    EXPECT_EQ(UrlRequest::EscapeForm("Dart One.json"), "Dart+One.json");
    EXPECT_EQ(UrlRequest::EscapeForm("a-b_c.d*e"), "a-b_c.d*e");
    EXPECT_EQ(UrlRequest::EscapeForm("a+b%/c"), "a%2Bb%25%2Fc");
    EXPECT_EQ(UrlRequest::EscapeForm("\xCE\xA9"), "%CE%A9");
    EXPECT_EQ(UrlRequest::EscapeForm(""), "");
}

TEST(UrlRequest, ReadsFileUrlsAndRefusesEverythingElse) {
    TestSupport::TempFolder temp;
    WriteFile(temp.Path() / "A B.txt", "hello");
    UrlRequest ok("file://" + temp.Path().string() + "/A%20B.txt");
    ASSERT_TRUE(WaitDone(ok, std::chrono::seconds(10)));
    EXPECT_TRUE(ok.Succeeded());
    EXPECT_EQ(ok.Text(), "hello");

    UrlRequest missing("file://" + temp.Path().string() + "/none.txt");
    ASSERT_TRUE(WaitDone(missing, std::chrono::seconds(10)));
    EXPECT_FALSE(missing.Succeeded());
    EXPECT_FALSE(missing.Error().empty());

    // Nothing leaves the machine: another scheme fails before any read starts.
    UrlRequest web("https://example.com/ships/_index.txt");
    EXPECT_TRUE(web.IsDone());
    EXPECT_FALSE(web.Succeeded());
    EXPECT_NE(web.Error().find("only file://"), std::string::npos);
}

TEST(UrlRequest, AReadThatBlocksStaysPendingUntilItsDataComes) {
    TestSupport::TempFolder temp;
    const fs::path pipe = temp.Path() / "slow.json";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    UrlRequest request("file://" + pipe.string());
    // Gives the worker time to reach the pipe, where it has to wait because there is no writer
    // yet.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(request.IsDone());
    EXPECT_FALSE(request.Succeeded());
    EXPECT_TRUE(request.Text().empty());

    // The writer end opens once the worker waits on the reading end.
    int fd = -1;
    // A non-blocking open for writing fails while nobody has the pipe open for reading, hence the
    // retries, up to 5000 with a millisecond between them. A blocking open could hang the test.
    for (int i = 0; i < 5000 && fd < 0; ++i) {
        fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GE(fd, 0);
    // The close that follows gives the reader its end of file; until then it cannot know that
    // these four bytes are the whole content.
    ASSERT_EQ(::write(fd, "late", 4), 4);
    ::close(fd);
    ASSERT_TRUE(WaitDone(request, std::chrono::seconds(10)));
    EXPECT_TRUE(request.Succeeded());
    EXPECT_EQ(request.Text(), "late");
}

}  // namespace
