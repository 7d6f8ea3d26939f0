// The lobby offline: the callsign's rules (14 characters, the cleaner), Esc committing an
// edit, text from elsewhere laid out on one line, and the games against the computer.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Interface/Front/FrontTestSupport.h"

using namespace Tessaron;
using Core::ChooserScreen;
using Core::LobbyView;
using Net::SessionState;

namespace {

TEST(LobbyCallsign, TheCleanerKeepsLettersDigitsDashAndUnderscoreUpperCasedUpTo14) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"", ""},
        {"ace pilot!", "ACEPILOT"},
        {"abcdefghijklmnopqrstuvwxyzabcd", "ABCDEFGHIJKLMN"},
        {"nova-fox_42", "NOVA-FOX_42"},
        {"caf\xC3\xA9", "CAF\xC3\x89"},  // é is a letter and becomes É
        {"a\tb\nc\x1b[31m", "ABC31M"},    // control characters and escape codes go
        {"!!!", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(LobbyView::CleanHandle(c.in), c.out) << c.in;
}

TEST(LobbyCallsign, TextFromElsewhereIsLaidOutOnOneLine) {
    EXPECT_EQ(LobbyView::OneLine("COULD NOT JOIN: bad\nroom\r\x07", 70), "COULD NOT JOIN: bad room  ");
    EXPECT_EQ(LobbyView::OneLine(std::string(200, 'X'), 70), std::string(70, 'X'));
    EXPECT_EQ(LobbyView::OneLine("\xE2\x80\xA8line", 70), " line") << "the line separator too";
}

// The guide stays shut (it would open over the lobby where an earlier test left a window open).
class Lobby : public FrontTesting::FrontScreens {
protected:
    void SetUp() override {
        FrontScreens::SetUp();
        Engine::Settings::SetInt(Core::SwatchGuide::SeenPref, 1);
    }
};

TEST_F(Lobby, TypingACallsignKeeps14CleanedCharactersAndEscCommitsIt) {
    Build();
    Frame();
    title->Skip();
    ASSERT_EQ(chooser->Screen(), ChooserScreen::Lobby);
    Net::NetSession* session = lobby->Session();
    ASSERT_NE(session, nullptr);
    // The failed sign-in comes back from the session's own thread, so a loaded machine may take
    // far longer than a few frames: wait on the state itself, with a bound only against a hang.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (session->State() != SessionState::Offline && std::chrono::steady_clock::now() < giveUp) {
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(session->State(), SessionState::Offline) << "no server: the lobby works offline";
    EXPECT_EQ(session->Status().rfind("NO CONNECTION: ", 0), 0u) << session->Status();
    Frames(100);  // the PILOT panel is revealed
    ASSERT_GT(lobby->LastButtons().callsign.width, 0);
    Press(lobby->Pointer(), lobby->LastButtons().callsign);
    Frame();
    ASSERT_TRUE(lobby->EditingHandle());
    while (!lobby->HandleText().empty()) {
        FrontTesting::KeyPress(SDL_SCANCODE_BACKSPACE);
        Frame();
    }
    for (const char* piece : {"ace", " ", "p!lot", "\xC3\xA9", "-_", "0123456789", "Z"}) FrontTesting::Type(piece);
    Frame();
    EXPECT_EQ(lobby->HandleText(), "ACEPLOT\xC3\x89-_0123") << "cleaned, upper-cased, the 15th character dropped";
    FrontTesting::KeyPress(SDL_SCANCODE_ESCAPE);
    Frame();
    EXPECT_FALSE(lobby->EditingHandle()) << "Esc commits; no key cancels";
    EXPECT_EQ(session->Handle(), "ACEPLOT\xC3\x89-_0123");
    EXPECT_EQ(Engine::Settings::GetString(Net::NetSession::HandlePref), "ACEPLOT\xC3\x89-_0123");
    FrontTesting::KeyPress(SDL_SCANCODE_ESCAPE);
    Frame();
    EXPECT_EQ(chooser->Screen(), ChooserScreen::Lobby) << "Esc while not hosting does nothing here";
}

TEST_F(Lobby, OfflineTheComputerGamesStillStartAndClearTheNotice) {
    Build();
    Frame();
    title->Skip();
    chooser->ShowLobby("ROOM CLOSED.");
    Frames(150);
    ASSERT_GT(lobby->LastButtons().hard.width, 0);
    EXPECT_EQ(lobby->LastButtons().quickDuel.width > 0, true);
    Press(lobby->Pointer(), lobby->LastButtons().hard);
    Frame();
    EXPECT_EQ(chooser->Screen(), ChooserScreen::Chooser);
    EXPECT_EQ(chooser->LobbyNotice(), "");
    EXPECT_TRUE(chooser->IsAi(1));
    EXPECT_EQ(chooser->Difficulty(), Dynamics::AiDifficulty::Hard);
}

}  // namespace
