// The chat on the Shipyard's pages, offline: the line cleaner, typing and its limits, the kept
// log, the flood gap, the computer pilot's reply and its banter lines, the keys that open a
// line, and the drawer and compact window read back from the screen (chat_*.png beside the run).
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>

#include "Audio/AiBanter.h"
#include "Audio/AudioServices.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Platform/Settings.h"
#include "Engine/Platform/Text.h"
#include "Engine/Render/Image.h"
#include "Engine/Render/ScreenCapture.h"
#include "Interface/ChatView.h"
#include "Interface/InterfaceTestSupport.h"
#include "Interface/ShipyardHarness.h"
#include "Support/ScratchDataFolders.h"

using namespace Tessaron;
using namespace Tessaron::InterfaceTesting;
using Core::AiBanter;
using Core::ChatView;
using Core::ChooserScreen;

namespace {

// The event is zeroed first and at most size - 1 bytes are copied, so the text always ends in a
// zero and longer text is cut. It goes straight to the input layer, and the tests run a frame
// before they look at the typed line.
void TypeText(const char* text) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, text, sizeof e.text.text - 1);
    Engine::Input::HandleEvent(&e);
}

TEST(ChatCleanTest, DropsControlAndInvisibleFormattingAndCutsTo120) {
    struct Case {
        const char* what;
        std::string in, out;
    } cases[] = {
        {"plain", "hello there", "hello there"},
        {"a tab in the middle is removed, not made a blank", "left\tright", "leftright"},
        {"line breaks and other controls", "a\nb\rc\x01" "d\x7f", "abcd"},
        {"zero-width space and right-to-left override", "pay\u200Bpal \u202Eevil", "paypal evil"},
        {"direction marks, embeddings and isolates", "\u200E\u200F\u202A\u202B\u202C\u202D\u2066\u2067\u2068\u2069ok", "ok"},
        {"joiners, word joiner and the byte-order mark", "\uFEFFa\u200Cb\u200Dc\u2060d", "abcd"},
        {"tag characters hide text", "hi\U000E0041\U000E0042", "hi"},
        {"blanks around are trimmed after cleaning", "  \u200B  spaced  \t", "spaced"},
        {"only blanks or controls clean to nothing", " \t \n ", ""},
        {"ordinary letters of other scripts stay", "Grüße 東京 🚀", "Grüße 東京 🚀"},
    };
    for (const Case& c : cases) EXPECT_EQ(ChatView::Clean(c.in), c.out) << c.what;

    // Plain ASCII, so bytes and characters agree and size() can stand for the length.
    const std::string longLine(200, 'w');
    EXPECT_EQ(ChatView::Clean(longLine).size(), 120u);
    // A character of two units is never cut in half.
    const std::string rockets = std::string(119, 'r') + "🚀🚀";
    // Each rocket takes two UTF-16 units. After 119 letters the first one would fill units 120 and
    // 121, so it is left out whole and 119 units remain, not 120.
    EXPECT_EQ(Engine::Text::Utf16Length(ChatView::Clean(rockets)), 119u);
}

// Builds a page with the chooser, the harness and the chat on one object. The raw pointers refer
// to components owned by the scene inside kit, so they are valid only between Build and TearDown.
class ChatViewTest : public ::testing::Test {
protected:
    void SetUp() override { Build(1200, 800); }
    // Settings are pointed at the scratch folder before the scene exists, so no component starts
    // from the user's own store. The last three frames let the page change settle, since keys are
    // ignored in that frame and the next.
    void Build(int w, int h) {
        Engine::Settings::ResetForTests(folders.User());
        Core::AudioServices::Register();  // the banter the chat reads
        kit = std::make_unique<KitScene>(w, h);
        Engine::GameObject* go = kit->scene->CreateObject("Shipyard");
        chooser = go->AddComponent<Core::ShipChooser>();
        chooser->SaveFolder = folders.User() / "Ships";
        harness = go->AddComponent<Testing::ShipyardHarness>();
        chat = go->AddComponent<ChatView>();
        kit->Frame();
        chooser->ShowLobby("");
        chooser->EnterShipYard();  // the Chooser page, pilot 2 the computer
        Frames(3);
    }
    void TearDown() override {
        // The scene goes before the settings are reset, so its components never outlive the store
        // they were built with.
        kit.reset();
        Engine::Settings::ResetForTests({});
    }
    void Frames(int n, double dt = 0.02) {
        for (int i = 0; i < n; ++i) kit->Frame(dt);
    }
    // Takes two frames, 0.04 s: one with the key down and one after its release. The held keys go
    // down before it and come up only after it, so a chord such as Alt+Enter is seen whole.
    void Tap(SDL_Scancode code, std::initializer_list<SDL_Scancode> held = {}) {
        for (SDL_Scancode h : held) Key(h, true);
        Key(code, true);
        kit->Frame();
        Key(code, false);
        for (SDL_Scancode h : held) Key(h, false);
        kit->Frame();
    }

    Testing::ScratchDataFolders folders;
    std::unique_ptr<KitScene> kit;
    Core::ShipChooser* chooser = nullptr;
    Testing::ShipyardHarness* harness = nullptr;
    ChatView* chat = nullptr;
};

TEST_F(ChatViewTest, TypingALineAndItsLimits) {
    Key(SDL_SCANCODE_RETURN, true);
    TypeText("x");  // the key that opens the line types nothing into it
    kit->Frame();
    Key(SDL_SCANCODE_RETURN, false);
    ASSERT_TRUE(ChatView::IsTyping());
    EXPECT_TRUE(chat->DrawerOpen()) << "typing opens the drawer";
    EXPECT_EQ(chat->Typed(), "");
    Frames(3);
    // All five pieces of 25 characters arrive before a single frame, so the limit has to hold
    // within one batch of input, not just from frame to frame.
    for (int i = 0; i < 5; ++i) TypeText("abcdefghijklmnopqrstuvwxy");  // 125 characters
    kit->Frame();
    EXPECT_EQ(chat->Typed().size(), 120u) << "the 121st character is refused";
    Tap(SDL_SCANCODE_BACKSPACE);
    EXPECT_EQ(chat->Typed().size(), 119u);

    // Pressed by hand because Tap runs two frames, and the checks below must tell the closing
    // frame from the one after it.
    Key(SDL_SCANCODE_RETURN, true);
    kit->Frame();
    Key(SDL_SCANCODE_RETURN, false);
    EXPECT_FALSE(ChatView::IsTyping());
    EXPECT_TRUE(ChatView::JustClosed()) << "the frame the line closed";
    ASSERT_EQ(chat->Count(), 1);
    EXPECT_EQ(chat->Lines().back().from, "YOU");
    EXPECT_TRUE(chat->Lines().back().mine);
    kit->Frame();
    EXPECT_TRUE(ChatView::JustClosed()) << "and the next";
    kit->Frame();
    EXPECT_FALSE(ChatView::JustClosed());

    // Only blanks: the line closes and nothing is sent.
    Tap(SDL_SCANCODE_RETURN);
    // Blanks clean to an empty string, as the cleaner's table shows, so the count stays at 1.
    TypeText("   ");
    kit->Frame();
    Tap(SDL_SCANCODE_RETURN);
    EXPECT_FALSE(ChatView::IsTyping());
    EXPECT_EQ(chat->Count(), 1);
}

TEST_F(ChatViewTest, TheFloodGapAndTheFortyKeptLines) {
    chat->Say("one");
    kit->Frame(0.1);
    chat->Say("too soon");  // 0.1 s after the last send: dropped, text and all
    EXPECT_EQ(chat->Count(), 1);
    EXPECT_EQ(chat->Typed(), "");
    // Now 0.3 s have passed since "one", the last line that was accepted.
    kit->Frame(0.2);
    chat->Say("two");
    EXPECT_EQ(chat->Count(), 2);

    for (int i = 0; i < 45; ++i) {
        kit->Frame(0.26);
        chat->Say("line " + std::to_string(i));
    }
    EXPECT_EQ(chat->Count(), ChatView::KeptMessages);
    EXPECT_EQ(chat->Lines().front().text, "line 5") << "the oldest go first";
    EXPECT_EQ(chat->Lines().back().text, "line 44");
}

TEST_F(ChatViewTest, TheComputerPilotRepliesAfterADelayAndOnlyInASoloGame) {
    ASSERT_EQ(chat->AiSeat(), 1);
    chat->Say("you're going down");
    EXPECT_TRUE(chat->ReplyPending());
    Frames(55);  // 1.1 s
    EXPECT_EQ(chat->Count(), 1);
    // The first of these frames reaches 1.16 s and the second 1.22 s, so the reply is due in the
    // second, clear of rounding at the 1.2 s mark.
    kit->Frame(0.06);
    kit->Frame(0.06);
    ASSERT_EQ(chat->Count(), 2) << "the reply comes 1.2 s after the line";
    const ChatView::Line& reply = chat->Lines().back();
    EXPECT_EQ(reply.from, "SYNTH-02");
    EXPECT_EQ(reply.seat, 1);
    EXPECT_FALSE(reply.mine);
    const auto& replies = AiBanter::Replies();
    // Which reply comes is not fixed, so the text only has to be one of the known replies.
    EXPECT_NE(std::find(replies.begin(), replies.end(), reply.text), replies.end());

    // A later line moves the pending reply; only one comes.
    chat->Say("first");
    // The count is 2 before "first". By the check for 4, 1.5 s have passed since "first" but only
    // 0.9 s since "second", so a reply tied to "first" would already show. Twenty more frames
    // bring "second" to 1.3 s, and its reply makes 5.
    Frames(30);
    chat->Say("second");
    Frames(45);
    EXPECT_EQ(chat->Count(), 4);
    Frames(20);
    EXPECT_EQ(chat->Count(), 5);

    // Two human pilots: no reply, and the header says the log is local.
    chooser->SetAi(1, false);
    EXPECT_EQ(chat->HeaderText(), "LOCAL - ON THIS MACHINE ONLY");
    Frames(20);
    chat->Say("anyone?");
    // 80 frames are 1.6 s, well past the reply delay, so a count of 6 means that no reply is
    // coming, not that it is late.
    Frames(80);
    EXPECT_EQ(chat->Count(), 6);
    EXPECT_FALSE(chat->ReplyPending());

    // Banter switched off: no reply either.
    chooser->SetAi(1, true);
    AiBanter::SetSwitch(false);
    EXPECT_EQ(chat->HeaderText(), "LOCAL - AI BANTER IS OFF");
    chat->Say("hello?");
    Frames(80);
    EXPECT_EQ(chat->Count(), 7);
    // The switch is not part of this fixture's objects, so it is put back on for the tests that
    // follow.
    AiBanter::SetSwitch(true);
}

TEST_F(ChatViewTest, BanterLinesCountAsUnreadAndTheHeadersTakeTurns) {
    // Raised directly, as if seat 1 had just spoken, so the test needs no match and no sound.
    AiBanter::OnSpoke.Raise(1, "Lucky shot.");
    ASSERT_EQ(chat->Count(), 1);
    EXPECT_EQ(chat->Lines().back().from, "SYNTH-02");
    EXPECT_EQ(chat->Unread(), 1);
    chat->Say("mine");  // own lines are never unread
    EXPECT_EQ(chat->Unread(), 1);

    std::vector<std::string> headers;
    // Four openings run through three headers and wrap round to the first. The drawer is collapsed
    // at the end of each pass so that the next ShowDrawer is a real opening.
    for (int i = 0; i < 4; ++i) {
        chat->ShowDrawer();
        headers.push_back(chat->HeaderText());
        EXPECT_EQ(chat->Unread(), 0) << "opening clears the count";
        chat->SetCollapsed(true);
    }
    EXPECT_EQ(headers, (std::vector<std::string>{std::string(ChatView::LocalHeaders[0]), std::string(ChatView::LocalHeaders[1]),
                                                 std::string(ChatView::LocalHeaders[2]), std::string(ChatView::LocalHeaders[0])}));
}

TEST_F(ChatViewTest, WhichKeysOpenALine) {
    struct Case {
        const char* what;
        ChooserScreen page;
        SDL_Scancode key;
        std::initializer_list<SDL_Scancode> held;
        bool opens;
    } cases[] = {
        {"Enter on the Chooser page", ChooserScreen::Chooser, SDL_SCANCODE_RETURN, {}, true},
        {"keypad Enter", ChooserScreen::Chooser, SDL_SCANCODE_KP_ENTER, {}, true},
        {"T on the Chooser page", ChooserScreen::Chooser, SDL_SCANCODE_T, {}, true},
        {"Alt+Enter is the full-screen switch", ChooserScreen::Chooser, SDL_SCANCODE_RETURN, {SDL_SCANCODE_LALT}, false},
        {"T on the Lobby page", ChooserScreen::Lobby, SDL_SCANCODE_T, {}, false},
        {"Enter on the Lobby page", ChooserScreen::Lobby, SDL_SCANCODE_RETURN, {}, true},
        {"Enter on the build grid", ChooserScreen::Assembly, SDL_SCANCODE_RETURN, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.page == ChooserScreen::Lobby) chooser->ShowLobby("");
        if (c.page == ChooserScreen::Chooser) {
            // Going through the lobby gives every Chooser case a real page change, even when the
            // case before it ended on the same page.
            chooser->ShowLobby("");
            chooser->EnterShipYard();
        }
        if (c.page == ChooserScreen::Assembly) chooser->OpenAssembly(0);
        Frames(3);  // keys wait out the frame of the page change and the next
        // Without this a case that expects no line could pass merely because its page was never
        // reached.
        ASSERT_EQ(chooser->Screen(), c.page);
        Tap(c.key, c.held);
        EXPECT_EQ(ChatView::IsTyping(), c.opens);
        // Esc closes the typing line, and then the drawer.
        if (ChatView::IsTyping()) {
            Tap(SDL_SCANCODE_ESCAPE);
            EXPECT_FALSE(ChatView::IsTyping());
            EXPECT_TRUE(chat->DrawerOpen());
            Tap(SDL_SCANCODE_ESCAPE);
            EXPECT_FALSE(chat->DrawerOpen());
        }
        // The grid is the last case and Enter opens no line there, so it must be closed before the
        // Enter that follows the loop.
        if (chooser->Screen() == ChooserScreen::Assembly) chooser->CloseAssembly();
    }
    // Leaving the pages for a duel closes the line.
    Frames(3);
    Tap(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(ChatView::IsTyping());
    Core::ShipChooser::ReleaseTextFocus();  // no registered screens: nothing
    ChatView::ForceCloseAll();
    EXPECT_FALSE(ChatView::IsTyping());
    EXPECT_EQ(chat->Typed(), "");
}

class ChatCapture : public ChatViewTest {
protected:
    void SetUp() override {
        // Skipping returns before Build, so the test body does not run and kit stays null.
        // TearDown still runs, and resetting a null kit does nothing.
        if (!Testing::OpenHiddenDisplay(1920, 1080)) GTEST_SKIP() << "no OpenGL 3.3 context on this machine";
        Build(1920, 1080);
    }
    // Draws a fresh frame and reads it back at once, so the picture shows the state the test has
    // just set up. The image is also returned for checks on single pixels.
    Engine::Image Capture(const char* file) {
        kit->Frame();
        Engine::Image img = Engine::ScreenCapture::ReadScreen();
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns an image.
        EXPECT_FALSE(img.Empty());
        img.WritePng(file);
        return img;
    }
    void Conversation() {
        AiBanter::OnSpoke.Raise(1, "Fresh orbit. Fresh wreckage. Yours.");
        AiBanter::OnSpoke.Raise(1, "Ooh, that left a mark.");
        Frames(20);
        chat->Say("Nice try. My turn next round.");
        // 1.4 s, longer than the reply delay. If the next line came sooner it would move this
        // reply, and the conversation would end with five lines instead of six.
        Frames(70);  // the reply
        chat->Say("Typing while you fly is bold.");
        Frames(70);
        ASSERT_EQ(chat->Count(), 6);  // two banter lines, two of ours, two replies
    }
};

TEST_F(ChatCapture, TheDrawerOverTheChooserPageWithAComputerReply) {
    Conversation();
    chat->ShowDrawer();
    Frames(3);
    Tap(SDL_SCANCODE_T);
    Frames(3);
    // Tap sends only the key and no text event, so the T that opened the line is not expected in
    // front of "gg".
    TypeText("gg");
    Frames(2);
    ASSERT_EQ(chat->Typed(), "gg");
    const Engine::Image img = Capture("chat_drawer.png");
    const Engine::Rect occluder = Core::PointerUi::Occluder();
    EXPECT_GT(occluder.width, 0) << "the open drawer covers what is under it";
    // The drawer's card is dark over the lighter backdrop.
    const Engine::Color inside = img.At(static_cast<int>(occluder.x + occluder.width / 2), static_cast<int>(occluder.y + 10));
    EXPECT_LT(inside.r + inside.g + inside.b, 0.6f);
}

TEST_F(ChatCapture, TheCompactWindowOnTheBuildGrid) {
    Conversation();
    chooser->OpenAssembly(0);
    Frames(60);
    chat->SetCollapsed(false);
    Frames(2);
    chat->OpenLine();
    Frames(3);
    TypeText("one sec, building");
    Frames(2);
    Capture("chat_compact_assembly.png");
    EXPECT_EQ(Core::PointerUi::Occluder().width, 0) << "the compact window occludes nothing";
}

}  // namespace
