// The computer pilot's banter in a solo duel of the game's match: the switch and its store,
// the lines per moment with their gaps and no repeats, the replies, silence whenever a second
// human is involved, and no hold on a ship once it is destroyed.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Audio/AiBanter.h"
#include "Audio/AudioServices.h"
#include "Dynamics/Planet/PlanetAtmosphere.h"
#include "Dynamics/Weapons/EnergyShield.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Time.h"
#include "Engine/Platform/Settings.h"
#include "Engine/Platform/TempFolder.h"
#include "Match/ArenaMatch.h"
#include "Match/WakeCompanions.h"
#include "Net/NetAuthority.h"

using namespace Tessaron;
using Core::AiBanter;
using Cue = Core::AiBanter::Cue;

namespace {

// Tests the switch without a match. The order in SetUp matters: AiBanter remembers the switch once
// read, so its statics are reset after the settings move to the new folder, and the next Enabled()
// reads from there.
class BanterSwitchTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Settings::ResetForTests(temp.Path());
        AiBanter::ResetStatics();
    }
    void TearDown() override {
        Engine::Settings::ResetForTests({});
        AiBanter::ResetStatics();
    }
    Engine::TestSupport::TempFolder temp;
};

TEST_F(BanterSwitchTest, OnWhenMissingStoredWhenToggledAndReadAgainAfterAReset) {
    EXPECT_TRUE(AiBanter::Enabled());
    EXPECT_EQ(AiBanter::Label(), "AI BANTER: ON");
    AiBanter::Toggle();
    EXPECT_FALSE(AiBanter::Enabled());
    EXPECT_EQ(AiBanter::Label(), "AI BANTER: OFF");
    // The fallback of 7 tells a stored 0 from a missing key, which would give 7.
    EXPECT_EQ(Engine::Settings::GetInt(AiBanter::PrefKey, 7), 0);
    // Reopening the store on the same folder drops what was held in memory, so the off state below
    // can only come from the file that Toggle caused to be written.
    Engine::Settings::ResetForTests(temp.Path());
    AiBanter::ResetStatics();
    EXPECT_FALSE(AiBanter::Enabled()) << "read back from the file";
    Engine::Settings::SetInt(AiBanter::PrefKey, 5);
    AiBanter::ResetStatics();
    EXPECT_TRUE(AiBanter::Enabled()) << "any value but 0 is on";
}

TEST_F(BanterSwitchTest, AnUnreadableStoreCountsAsOnAndAFailedWriteKeepsTheNewValue) {
    { std::ofstream(temp.Path() / "settings.json") << "{ not json"; }
    // The stream above is a temporary, closed at the end of its statement, so the broken file is
    // complete before the store opens it.
    Engine::Settings::ResetForTests(temp.Path());
    AiBanter::ResetStatics();
    EXPECT_TRUE(AiBanter::Enabled());

    // A store whose folder is a plain file cannot be written.
    { std::ofstream(temp.Path() / "blocked") << "x"; }
    Engine::Settings::ResetForTests(temp.Path() / "blocked");
    AiBanter::ResetStatics();
    // The write fails, yet the switch must hold in memory. Toggle then works from that value,
    // turning false into true.
    AiBanter::SetSwitch(false);
    EXPECT_FALSE(AiBanter::Enabled());
    AiBanter::Toggle();
    EXPECT_TRUE(AiBanter::Enabled());
}

// Draws 200 replies, checking each against the one before and against the list. The final count
// also requires the list itself to hold no duplicates, since seen keeps one copy of each text.
TEST(BanterTextTest, SpeakersAndRepliesThatNeverRepeat) {
    EXPECT_EQ(AiBanter::Speaker(0), "SYNTH-01");
    EXPECT_EQ(AiBanter::Speaker(1), "SYNTH-02");
    AiBanter::ResetStatics();
    std::string last;
    std::vector<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string reply = AiBanter::Reply();
        EXPECT_NE(reply, last);
        EXPECT_NE(std::find(AiBanter::Replies().begin(), AiBanter::Replies().end(), reply), AiBanter::Replies().end());
        if (std::find(seen.begin(), seen.end(), reply) == seen.end()) seen.push_back(reply);
        last = reply;
    }
    EXPECT_EQ(seen.size(), AiBanter::Replies().size());
}

// A started duel of the game's match, seat 1 flown by the computer, with the banter the match
// manager adds when it wakes. Game time moves without physics steps, so the ships stay put.
class BanterMatchTest : public ::testing::Test {
protected:
    // The audio services are registered before the match is built, as the banter is created while
    // the match wakes. The OnSpoke handler captures this fixture and must not be raised after it
    // is gone. The fixed seed makes the choice of lines repeatable.
    void SetUp() override {
        Engine::Settings::ResetForTests(temp.Path());
        AiBanter::ResetStatics();
        Core::AudioServices::Register();
        arena = std::make_unique<Testing::ArenaMatch>(false);
        banter = arena->match->gameObject().GetComponent<AiBanter>();
        ASSERT_NE(banter, nullptr) << "the match manager adds the banter when it wakes";
        AiBanter::OnSpoke.Subscribe([this](int seat, const std::string& text) { spoken.push_back({seat, text}); });
        banter->SetSeed(5);
    }
    void TearDown() override {
        // The network role is global, so a test that went online must not leave it set for the
        // next one.
        Net::NetAuthority::SetRole(Net::NetRole::Offline);
        arena.reset();
        AiBanter::ResetStatics();
        Engine::Settings::ResetForTests({});
    }
    void StartRound(bool ai0, bool ai1) {
        arena->match->SetAiControlled(0, ai0);
        arena->match->SetAiControlled(1, ai1);
        arena->Start();
        // With a fixed step of a million seconds no physics step falls due, and the raised maximum
        // lets a long frame count in full: Advance(6) is one frame of 6 s with no physics.
        Engine::Time::SetFixedDeltaTime(1e6f);
        Engine::Time::SetMaximumDeltaTime(1e6f);
    }
    void Advance(float seconds) { arena->scene->RunFrame(seconds); }
    // The line said by this event, or "" when none was.
    std::string Said(const std::function<void()>& raise) {
        // Relies on the line being spoken during raise() itself; one spoken in a later frame would
        // not be seen. If several were spoken, the last is returned.
        const size_t before = spoken.size();
        raise();
        return spoken.size() > before ? spoken.back().second : std::string();
    }
    VoxelSystem::ShipVoxelBody* Ship(int seat) { return arena->Ship(seat); }
    // These helpers raise the events directly, so no shield, bounce or damage has to be brought
    // about. OnDamaged belongs to one ship, while the shield and skim events are shared and name
    // the ship in their argument.
    void Shield(int seat) { Dynamics::EnergyShield::OnAnyRaised.Raise(Ship(seat)->gameObject().GetComponent<Dynamics::EnergyShield>()); }
    void Skim(int seat) { Dynamics::PlanetAtmosphere::OnBounced.Raise(Ship(seat)); }
    void Hit(int seat) { Ship(seat)->OnDamaged.Raise(1.0f, Engine::Vec3{}); }
    void RoundEnd(int winner) { arena->match->OnRoundEnded.Raise(winner); }

    Engine::TestSupport::TempFolder temp;
    std::unique_ptr<Testing::ArenaMatch> arena;
    AiBanter* banter = nullptr;
    std::vector<std::pair<int, std::string>> spoken;
};

TEST_F(BanterMatchTest, EachMomentHasItsLinesNeverTheSameTwiceInARow) {
    StartRound(false, true);
    // The computer flies seat 1, so its own cues below are raised with seat 1 and its opponent's
    // with seat 0.
    ASSERT_EQ(banter->AiSeat(), 1);
    struct Case {
        Cue cue;
        std::function<void()> raise;
        float gap;
    } cases[] = {
        {Cue::OwnShield, [&] { Shield(1); }, 5.1f},
        {Cue::TheirShield, [&] { Shield(0); }, 5.1f},
        {Cue::OwnSkim, [&] { Skim(1); }, 5.1f},
        {Cue::TheirSkim, [&] { Skim(0); }, 5.1f},
        {Cue::Won, [&] { RoundEnd(1); }, 1.1f},
        {Cue::Lost, [&] { RoundEnd(0); }, 1.1f},
        {Cue::TookHit, [&] { Hit(1); }, 5.1f},
        {Cue::LandedHit, [&] { Hit(0); }, 5.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.cue));
        const auto& lines = AiBanter::Lines(c.cue);
        std::string last;
        // Ends after 12 lines or 200 tries. The second limit stops a cue that stays silent from
        // looping forever; last is then still empty and the check after the loop fails.
        for (int said = 0, tries = 0; said < 12 && tries < 200; ++tries) {
            Advance(c.gap);
            const std::string line = Said(c.raise);  // a hit is commented on only now and then
            if (line.empty()) continue;
            ++said;
            EXPECT_NE(line, last);
            EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
            EXPECT_EQ(spoken.back().first, 1);
            last = line;
        }
        EXPECT_FALSE(last.empty());
    }
}

// Counted from the start of the round: a line at 6 s, an ordinary one refused at 8 s, a round's
// end spoken at 8 s and refused at 8.5 s. At 9.1 s the draw is silent and uses up no gap, so the
// loss speaks. A skim is refused at 13.6 s, 4.5 s later, and speaks at 14.6 s.
TEST_F(BanterMatchTest, OrdinaryLinesWaitFiveSecondsImportantOnesOne) {
    StartRound(false, true);
    Advance(6);
    ASSERT_NE(Said([&] { Skim(0); }), "");
    Advance(2);
    EXPECT_EQ(Said([&] { Shield(0); }), "") << "2 s after a line, an ordinary one waits";
    EXPECT_NE(Said([&] { RoundEnd(1); }), "") << "a round's end needs only 1 s";
    Advance(0.5f);
    EXPECT_EQ(Said([&] { RoundEnd(0); }), "");
    Advance(0.6f);
    EXPECT_EQ(Said([&] { RoundEnd(-1); }), "") << "a draw says nothing";
    EXPECT_NE(Said([&] { RoundEnd(0); }), "");
    Advance(4.5f);
    EXPECT_EQ(Said([&] { Skim(1); }), "");
    Advance(1);
    EXPECT_NE(Said([&] { Skim(1); }), "");

    AiBanter::SetSwitch(false);
    // The 6 s outlast the longest gap, so only the switch can explain the silence. Once it is back
    // on, a line comes with no further wait: the muted event did not restart the gap.
    Advance(6);
    EXPECT_EQ(Said([&] { Skim(1); }), "") << "switched off";
    AiBanter::SetSwitch(true);
    EXPECT_NE(Said([&] { Skim(1); }), "");
}

TEST_F(BanterMatchTest, SilentWithTwoHumansTwoComputersOnlineAndInSetup) {
    struct Case {
        const char* what;
        bool ai0, ai1;
        bool online;
    } cases[] = {
        {"two humans", false, false, false},
        {"two computer pilots", true, true, false},
        {"an online duel", false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Net::NetAuthority::SetRole(c.online ? Net::NetRole::Host : Net::NetRole::Offline);
        // Cleared before the round starts, so a line spoken at the start would fail the case too.
        spoken.clear();
        if (arena->match->State() != Core::MatchState::Setup) arena->match->ReturnToSetup();
        StartRound(c.ai0, c.ai1);
        // -1 means that no seat has a computer pilot who talks.
        EXPECT_EQ(banter->AiSeat(), -1);
        for (int i = 0; i < 5; ++i) {
            // Longer than the 5 s gap, so waiting cannot be the reason for the silence in any
            // pass.
            Advance(6);
            Shield(0);
            Skim(1);
            Hit(0);
            Hit(1);
            RoundEnd(0);
            RoundEnd(1);
        }
        EXPECT_TRUE(spoken.empty());
    }
    // A solo round whose game goes online midway falls silent at once.
    Net::NetAuthority::SetRole(Net::NetRole::Offline);
    arena->match->ReturnToSetup();
    StartRound(false, true);
    ASSERT_EQ(banter->AiSeat(), 1);
    Advance(6);
    // No new round starts here, so the role has to be checked when the event arrives, not just at
    // the round's start.
    Net::NetAuthority::SetRole(Net::NetRole::Client);
    EXPECT_EQ(Said([&] { Skim(0); }), "");
    // Back offline first, so that the silence below is due to Setup and not to the role.
    Net::NetAuthority::SetRole(Net::NetRole::Offline);
    arena->match->ReturnToSetup();
    Advance(6);
    EXPECT_EQ(Said([&] { RoundEnd(1); }), "") << "nothing is said in Setup";
}

TEST_F(BanterMatchTest, ADestroyedShipIsNotHeldOnTo) {
    StartRound(false, true);
    // One damage handler for each of the two ships.
    ASSERT_EQ(banter->HookedCount(), 2);
    // The object is only marked here and goes during the next frame, so a frame must run before
    // the round event is raised.
    Engine::Object::Destroy(&Ship(0)->gameObject());
    Advance(0.02f);  // the destruction goes through
    // The next round unhooks what is left; the ship that went is skipped, not touched.
    arena->match->OnRoundStarted.Raise();
    EXPECT_LE(banter->HookedCount(), 2);
    // Disabling takes the handlers off, and enabling again does not put them back by itself, so
    // the count stays 0.
    banter->SetEnabled(false);
    banter->SetEnabled(true);
    EXPECT_EQ(banter->HookedCount(), 0) << "disabling removes every damage handler";
}

}  // namespace
