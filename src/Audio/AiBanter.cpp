/*
 * Turns match, damage, shield and atmosphere events into spoken lines. A round's start fixes the
 * computer pilot's seat and hooks the damage event of the ships; the handlers then choose a cue
 * from whose ship was involved and pass it to Say, which decides whether a line may go out and
 * raises OnSpoke. The switch, the replies and OnSpoke are static and shared by all instances,
 * while the seat, the hooks and the timing belong to the component.
 */
#include "Audio/AiBanter.h"

#include <optional>

#include "Dynamics/Planet/PlanetAtmosphere.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Dynamics/Weapons/EnergyShield.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/StartupHooks.h"
#include "Engine/Core/Time.h"
#include "Engine/Platform/Settings.h"
#include "Match/MatchManager.h"
#include "Net/NetAuthority.h"
#include "Net/NetSession.h"

namespace Tessaron::Core {

using VoxelSystem::ShipVoxelBody;

namespace {

// Empty until Enabled first reads the store; from then on this copy is the answer.
std::optional<bool> g_enabled;
int g_lastReply = -1;
// The replies' own generator; it is the chat's, so it never touches the global one.
Engine::EffectRandom g_replyRandom{0x7265706C};

// Rows stand in the order of the Cue enum, because Lines uses the cue's number as the index. Each
// row needs at least one line: Say picks from it without checking for an empty one.
const std::array<std::vector<std::string_view>, AiBanter::CueCount> kLines{{
    {"Fresh orbit. Fresh wreckage. Yours.", "I calibrated my guns on your last ship.",
     "Try not to hit the planet this time.", "Systems green. Your odds, less so.", "Let's dance, scrap pile."},
    {"Ooh, that left a mark.", "Hull integrity? Optional, apparently.", "Ping! Right on target.",
     "Hold still, I'm working.", "You're shedding parts.", "Was that important? It's floating now."},
    {"Lucky shot.", "That was my decorative hull.", "Okay, now I'm annoyed.", "Rude!", "Calibrating revenge.",
     "Just a scratch. A big one."},
    {"Shields up. Try again.", "Nope. Bubble.", "Denied."},
    {"Hiding in a bubble?", "Shields won't save you forever.", "Come out and play."},
    {"Just a little aerobrake.", "Wheee!", "Meant to do that."},
    {"Careful, that's a planet.", "Toasty in there?", "Nice skid."},
    {"GG. Mostly G for me.", "Another one for the scrapyard.", "Rematch? I'll go easy. Not.", "Flawless. Well, nearly."},
    {"I let you win. Obviously.", "My crew demands a recount.", "Fine. Best of nine?", "Logging that one as a draw."},
}};

const std::array<std::string_view, 7> kReplies{
    "Bold words for someone in a box of plates.", "Type all you want. My guns read faster.", "Noted. Ignored.",
    "Save it for the debrief.", "Cute. See you in orbit.", "Is that a challenge? Accepted.",
    "Less typing, more flying.",
};

void ResetBanter() { AiBanter::ResetStatics(); }

}  // namespace

TESSARON_BEFORE_SCENE(ResetBanter);

Engine::Event<int, const std::string&> AiBanter::OnSpoke;

const std::vector<std::string_view>& AiBanter::Lines(Cue cue) { return kLines[static_cast<size_t>(cue)]; }
const std::array<std::string_view, 7>& AiBanter::Replies() { return kReplies; }

// Drops every OnSpoke subscriber, so whoever listens must subscribe after this has run. The
// emptied switch is read from the store again at the next Enabled call, and the reseeded generator
// repeats its sequence from the start.
void AiBanter::ResetStatics() {
    OnSpoke.Clear();
    g_lastReply = -1;
    g_enabled.reset();
    g_replyRandom.Reseed(0x7265706C);
}

bool AiBanter::Enabled() {
    if (!g_enabled) {
        // The store answers its default for a missing, damaged or mistyped value: on.
        try {
            g_enabled = Engine::Settings::GetInt(PrefKey, 1) != 0;
        } catch (...) {
            g_enabled = true;
        }
    }
    return *g_enabled;
}

// The copy in memory changes before the store is touched, so an exception from the store still
// leaves the new value in force.
void AiBanter::SetSwitch(bool on) {
    g_enabled = on;
    try {
        Engine::Settings::SetInt(PrefKey, on ? 1 : 0);
        Engine::Settings::Save();  // a failed write is logged there; the switch stays as set
    } catch (...) {
    }
}

std::string AiBanter::Speaker(int seat) { return "SYNTH-0" + std::to_string(seat + 1); }

std::string AiBanter::Reply() {
    const int count = static_cast<int>(kReplies.size());
    int r = g_replyRandom.Range(0, count);
    // A repeat moves on to the next reply and wraps at the end: with seven replies, drawing 6
    // after 6 gives (6 + 1) % 7 = 0.
    if (r == g_lastReply) r = (r + 1) % count;
    g_lastReply = r;
    return std::string(kReplies[static_cast<size_t>(r)]);
}

void AiBanter::Awake() { match_ = gameObject().GetComponent<MatchManager>(); }

// Looks again if Awake found no manager. The const methods and the handlers read match_ directly,
// so they depend on Awake or OnEnable having filled it.
MatchManager* AiBanter::Match() {
    if (!match_) match_ = gameObject().GetComponent<MatchManager>();
    return match_.Get();
}

void AiBanter::OnEnable() {
    if (MatchManager* m = Match()) {
        // Remembers which manager holds the two tokens, so that OnDisable unsubscribes from that
        // same one.
        subscribed_ = m;
        startedToken_ = m->OnRoundStarted.Subscribe([this] { HandleRoundStarted(); }, this);
        endedToken_ = m->OnRoundEnded.Subscribe([this](int winner) { HandleRoundEnded(winner); }, this);
    }
    // This event and the next are static and fire for any ship; HandleShip works out whose it was.
    shieldToken_ = Dynamics::EnergyShield::OnAnyRaised.Subscribe(
        [this](Dynamics::EnergyShield* shield) {
            if (shield) HandleShip(shield->Ship(), Cue::OwnShield, Cue::TheirShield);
        },
        this);
    bounceToken_ = Dynamics::PlanetAtmosphere::OnBounced.Subscribe(
        [this](ShipVoxelBody* ship) { HandleShip(ship, Cue::OwnSkim, Cue::TheirSkim); }, this);
}

// A manager that is already gone is skipped, but its tokens are zeroed all the same. The damage
// hooks removed here return only with the next round's start, as OnEnable does not renew them.
void AiBanter::OnDisable() {
    if (MatchManager* m = subscribed_.Get()) {
        m->OnRoundStarted.Unsubscribe(&startedToken_);
        m->OnRoundEnded.Unsubscribe(&endedToken_);
    }
    subscribed_.Reset();
    startedToken_ = endedToken_ = 0;
    Dynamics::EnergyShield::OnAnyRaised.Unsubscribe(&shieldToken_);
    Dynamics::PlanetAtmosphere::OnBounced.Unsubscribe(&bounceToken_);
    Unhook();
}

// Counts a human as connected before play is online too: a session still joining, or one with a
// challenger waiting, is enough to silence the banter.
bool AiBanter::HumanConnected() {
    if (Net::NetAuthority::IsOnline()) return true;
    const Net::NetSession* session = Net::NetSession::Instance();
    if (!session) return false;
    const Net::SessionState s = session->State();
    return s == Net::SessionState::Joining || s == Net::SessionState::Connected || session->ChallengerWaiting();
}

int AiBanter::SoloAiSeat() const {
    const MatchManager* m = match_.Get();
    if (!m || m->State() == MatchState::Setup || HumanConnected() || m->Ships().size() != 2) return -1;
    const bool ai0 = m->IsAiControlled(0), ai1 = m->IsAiControlled(1);
    // Exactly one of the two seats must be the computer's. Two computers or two humans give -1; a
    // human in seat 0 against a computer in seat 1 gives 1.
    if (ai0 == ai1) return -1;
    return ai0 ? 0 : 1;
}

// The solo check is made again for each line, since a human may connect in the middle of a round.
// A refused cue returns before the draw, so it changes neither the line generator nor the last
// pick.
void AiBanter::Say(Cue cue, bool important) {
    if (!Enabled() || SoloAiSeat() < 0) return;
    const float now = Engine::Time::GameTime();
    // Both kinds of line share one clock. After a line at 10 s, an ordinary cue at 14 s is refused
    // (4 < 5) while an important one passes (4 >= 1).
    if (now - saidAt_ < (important ? ImportantGap : MinGap)) return;
    const auto& lines = Lines(cue);
    const int count = static_cast<int>(lines.size());
    int& last = lastPick_[static_cast<size_t>(cue)];
    int i = random_.Range(0, count);
    if (count > 1 && i == last) i = (i + 1) % count;
    last = i;
    line_ = std::string(lines[static_cast<size_t>(i)]);
    saidAt_ = now;
    ++said_;
    // Raised last, so a listener that reads LastLine or Said already sees this line.
    OnSpoke.Raise(aiSeat_, line_);
}

void AiBanter::HandleRoundStarted() {
    // Old hooks go first, even when the new round turns out not to be solo; otherwise a ship kept
    // from the last round would report each hit twice.
    Unhook();
    aiSeat_ = SoloAiSeat();
    if (aiSeat_ < 0) return;
    const MatchManager* m = match_.Get();
    const auto& ships = m->Ships();
    for (size_t seat = 0; seat < ships.size(); ++seat) {
        ShipVoxelBody* ship = ships[seat].Get();
        if (!ship) continue;
        const bool aiShip = static_cast<int>(seat) == aiSeat_;
        // The handler holds no ship: a destroyed one simply stops raising.
        const Engine::EventToken token = ship->OnDamaged.Subscribe([this, aiShip](float, Engine::Vec3) { HandleDamaged(aiShip); }, this);
        hooked_.push_back({ship, token});
    }
    if (random_.Value() < RoundStartChance) Say(Cue::RoundStart, true);
}

void AiBanter::HandleRoundEnded(int winner) {
    // A negative winner gets no line, nor does a round that began without a solo computer pilot.
    if (winner < 0 || aiSeat_ < 0) return;
    Say(winner == aiSeat_ ? Cue::Won : Cue::Lost, true);
}

// The cue depends only on whose ship was damaged, not on the cause: any damage to the player's
// ship counts as a hit landed.
void AiBanter::HandleDamaged(bool aiShip) {
    const MatchManager* m = match_.Get();
    if (aiSeat_ < 0 || !m || m->State() != MatchState::Running) return;
    if (random_.Value() > HitChance) return;
    Say(aiShip ? Cue::TookHit : Cue::LandedHit, false);
}

void AiBanter::HandleShip(ShipVoxelBody* ship, Cue own, Cue theirs) {
    const MatchManager* m = match_.Get();
    if (aiSeat_ < 0 || !ship || !m || m->State() != MatchState::Running) return;
    // A ship that is not in the match's list matches no seat and passes without a line.
    const auto& ships = m->Ships();
    for (size_t seat = 0; seat < ships.size(); ++seat)
        if (ships[seat].Get() == ship) {
            Say(static_cast<int>(seat) == aiSeat_ ? own : theirs, false);
            return;
        }
}

void AiBanter::Unhook() {
    for (Hook& hook : hooked_)
        if (ShipVoxelBody* ship = hook.ship.Get()) ship->OnDamaged.Unsubscribe(hook.token);
    hooked_.clear();
}

}  // namespace Tessaron::Core
