/*
 * Plays the game without a person, following a script picked by a command-line mode, and logs and
 * photographs what it sees. Start reads the mode, caches the sibling components and subscribes to
 * the match and session events. Each Update then looks at the current screen and gives the frame
 * first to RunMode and, if that declines it, to DefaultScript, which pairs two machines for online
 * play. Nothing blocks: steps are spread over frames by timers and flags such as clickAt_,
 * nextShotAt_ and clicked_, which the modes share and use differently, so they only make sense for
 * the one mode of a run. The round-end handler merely counts, and Update ends the run at the
 * second round or at the time limit.
 */
#include "TestModes/NetAutoTest.h"

#include <charconv>
#include <cmath>

#include "Dynamics/Flight/ShipInputReader.h"
#include "Dynamics/Pilot/AiProfile.h"
#include "Dynamics/Planet/GravityWell.h"
#include "Dynamics/Weapons/Projectile.h"
#include "Dynamics/Weapons/ProjectilePool.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Time.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Platform/Paths.h"
#include "Engine/Render/ScreenCapture.h"
#include "Interface/GameQuit.h"
#include "Interface/PointerUi.h"
#include "Net/NetAuthority.h"
#include "TestModes/CameraSoak.h"
#include "TestModes/ScreenPresses.h"

namespace Tessaron::Core {

using Engine::FormatInvariant;
using Engine::Vec2;

namespace {

// The return after the switch covers a value outside the enumerators, so the log still gets a
// word.
const char* ScreenName(ChooserScreen s) {
    switch (s) {
        case ChooserScreen::Hidden: return "Hidden";
        case ChooserScreen::Chooser: return "Chooser";
        case ChooserScreen::Assembly: return "Assembly";
        case ChooserScreen::Title: return "Title";
        case ChooserScreen::Lobby: return "Lobby";
    }
    return "Hidden";
}

const char* StateName(Net::SessionState s) {
    switch (s) {
        case Net::SessionState::Offline: return "Offline";
        case Net::SessionState::SigningIn: return "SigningIn";
        case Net::SessionState::Ready: return "Ready";
        case Net::SessionState::Hosting: return "Hosting";
        case Net::SessionState::Joining: return "Joining";
        case Net::SessionState::Connected: return "Connected";
    }
    return "Offline";
}

const char* RoleName(Net::NetRole r) {
    switch (r) {
        case Net::NetRole::Host: return "Host";
        case Net::NetRole::Client: return "Client";
        default: return "Offline";
    }
}

const char* Bool(bool b) { return b ? "True" : "False"; }

std::string Point(Vec2 p) { return "(" + FormatInvariant(p.x, 2) + ", " + FormatInvariant(p.y, 2) + ")"; }

// Full path of a screenshot. The modes pass fixed file names, so the same mode writes to the same
// paths on each run.
std::string Shot(const std::string& name) { return (Engine::Paths::PackagedParentFolder() / name).string(); }

}  // namespace

std::string NetAutoTest::Mode() { return Net::NetSession::CommandLineValue("-netautotest"); }

// Page asked for with -guidepage. The whole text must be an integer: "3" gives 3, while an empty
// value, "3x", " 3" or a number too large for int gives 0. A negative number is passed on as it
// is.
int NetAutoTest::GuidePage() {
    const std::string text = Net::NetSession::CommandLineValue("-guidepage");
    int page = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), page);
    return error == std::errc() && end == text.data() + text.size() ? page : 0;
}

float NetAutoTest::ShotDelay() {
    // from_chars reads the C locale's "." whatever the process's language.
    const std::string text = Net::NetSession::CommandLineValue("-shotdelay");
    float seconds = 0.0f;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // from_chars stops at the first character it can't use, so the end check turns "2.5s" down
    // instead of taking 2.5. It also accepts "inf" and "nan", which would make a wait that never
    // ends, hence isfinite. Whatever is turned down becomes 5 seconds.
    return !text.empty() && error == std::errc() && end == text.data() + text.size() && std::isfinite(seconds) ? seconds
                                                                                                             : 5.0f;
}

// Without a mode nothing is added, so a normal start has no script running. The component check
// makes a second call harmless.
void NetAutoTest::AddIfAsked(Engine::GameObject& shipyard) {
    if (!Mode().empty() && !shipyard.GetComponent<NetAutoTest>()) shipyard.AddComponent<NetAutoTest>();
}

// Real time since startup, not game time, so the script's waits don't depend on how the match
// clock runs.
float NetAutoTest::Now() const { return static_cast<float>(Engine::Time::RealtimeSinceStartup()); }

// The events are subscribed to only if their source exists at this moment. Without a match manager
// no round is ever counted, and the run can end only through its mode or the time limit.
void NetAutoTest::Start() {
    mode_ = Mode();
    chooser_ = GetComponent<ShipChooser>();
    session_ = GetComponent<Net::NetSession>();
    sync_ = GetComponent<Net::NetMatchSync>();
    match_ = MatchManager::Instance();
    // Only "host" opens a room in DefaultScript; any other mode that reaches its lobby step acts
    // as the joining side.
    host_ = mode_ == "host";
    if (mode_ == "camsoak" && !GetComponent<CameraSoak>()) gameObject().AddComponent<CameraSoak>();
    startedAt_ = Now();
    if (MatchManager* m = match_.Get()) {
        // These two callbacks capture this, so the tokens are kept and OnDestroy must give them
        // back before the component is gone.
        roundEndToken_ = m->OnRoundEnded.Subscribe([this](int winner) { HandleRoundEnded(winner); }, this);
        roundStartToken_ = m->OnRoundStarted.Subscribe([this] { HandleRoundStarted(); }, this);
    }
    if (Net::NetSession* s = session_.Get()) {
        connectedToken_ = s->OnConnected.Subscribe(
            [](int seat) { Engine::Log::Info("[AUTOTEST] connected as seat " + std::to_string(seat)); }, this);
        disconnectedToken_ = s->OnDisconnected.Subscribe(
            [](const std::string& reason) { Engine::Log::Info("[AUTOTEST] disconnected: " + reason); }, this);
    }
    Engine::Log::Info("[AUTOTEST] started as " + mode_);
}

// The match manager or session may have been destroyed first, so each handle is resolved again and
// its tokens are skipped if it no longer resolves.
void NetAutoTest::OnDestroy() {
    if (MatchManager* m = match_.Get()) {
        m->OnRoundEnded.Unsubscribe(&roundEndToken_);
        m->OnRoundStarted.Unsubscribe(&roundStartToken_);
    }
    if (Net::NetSession* s = session_.Get()) {
        s->OnConnected.Unsubscribe(&connectedToken_);
        s->OnDisconnected.Unsubscribe(&disconnectedToken_);
    }
}

// Ends the run at once, for modes that have nothing to tell another machine. Setting finished_
// stops the script from taking further steps in the frames before the program closes.
void NetAutoTest::Quit(int code) {
    finished_ = true;
    GameQuit::Request(code);
}

// Ends the run with a result line and a delayed quit. Unlike Quit it only sets the time; Update
// sends the request when quitAt_ is reached.
void NetAutoTest::Finish(const std::string& result) {
    const Net::NetMatchSync* sync = sync_.Get();
    Engine::Log::Info("[AUTOTEST] " + result + " " + (sync ? sync->Report() : std::string()) + " chat lines " +
                      std::to_string(ScreenPresses::ChatLineCount(gameObject())));
    // Online, the round's end that made this machine finish is still on its way to the other
    // one, which must see it too to finish: the link stays up a moment before the quit.
    finished_ = true;
    // The exit code tells the caller how it went: 0 for DONE, 2 for anything else, such as
    // TIMEOUT.
    exitCode_ = result == "DONE" ? 0 : 2;
    // Offline the wait is zero, so the request goes out on the next Update.
    quitAt_ = Now() + (Net::NetAuthority::IsOnline() ? LingerSeconds : 0.0f);
}

// Logs a status line at most every ten seconds. It uses chooser_ without a check, so call it only
// after Update has found the chooser present.
void NetAutoTest::ReportStatus(float now) {
    if (now < nextReport_) return;
    nextReport_ = now + 10.0f;
    const Net::NetSession* s = session_.Get();
    const Net::NetMatchSync* sync = sync_.Get();
    Engine::Log::Info("[AUTOTEST] t=" + FormatInvariant(now - startedAt_, 0) + " screen " +
                      ScreenName(chooser_.Get()->Screen()) + " session " +
                      (s ? StateName(s->State()) : "Offline") + " " + (s ? s->Status() : std::string()) + " " +
                      (sync ? sync->Report() : std::string()));
}

void NetAutoTest::Update() {
    ShipChooser* chooser = chooser_.Get();
    // In camsoak mode CameraSoak runs the whole session and ends it, so neither the time limit nor
    // the two-round end below applies.
    if (!chooser || mode_ == "camsoak") return;
    const float now = Now();
    if (finished_) {
        // After Finish, frames only wait here. Putting quitAt_ back to -1 makes the request go out
        // once, not every frame until the program closes.
        if (quitAt_ >= 0.0f && now >= quitAt_) {
            quitAt_ = -1.0f;
            GameQuit::Request(exitCode_);
        }
        return;
    }
    // Tested before the round count, so a run that is over time reports TIMEOUT even if its second
    // round has just ended.
    if (now - startedAt_ > TimeoutSeconds) return Finish("TIMEOUT");
    // This holds for the scripted modes too: two ended rounds finish a run whose own steps aren't
    // done yet.
    if (roundsEnded_ >= 2) return Finish("DONE");
    ReportStatus(now);
    const ChooserScreen screen = chooser->Screen();
    // The other modes start from the lobby, so the title is skipped for them. showguide opens the
    // guide on whatever screen is up, the title included.
    if (screen == ChooserScreen::Title && mode_ != "showguide") {
        ScreenPresses::SkipTitle(gameObject(), *chooser);
        return;
    }
    // RunMode returns true when it has claimed the frame, even if it only waited; otherwise the
    // default script could open or join a room in the middle of a mode.
    if (!RunMode(now, screen)) DefaultScript(now, screen);
}

// One line of running projectile totals. A value of -1 means there is no pool, which keeps it
// apart from a real count of 0.
std::string NetAutoTest::ShotLine(float sinceLaunch) {
    using Dynamics::Projectile;
    const int edge = Projectile::EndedAtEdge();
    // The sum holds each bolt's flown share of its range, as a fraction: 4 bolts with a sum of 3.2
    // give 80%. With no bolt ended at the edge it is 0 rather than a division by zero.
    const float avg = edge > 0 ? Projectile::EdgeRangeShareSum() / static_cast<float>(edge) * 100.0f : 0.0f;
    const Dynamics::ProjectilePool* pool = Dynamics::ProjectilePool::Instance();
    return "[BOLTS] t=" + FormatInvariant(sinceLaunch, 0) + " range=" + std::to_string(Projectile::EndedByRange()) +
           " lifetime=" + std::to_string(Projectile::EndedByLifetime()) + " edge=" + std::to_string(edge) + " (avg " +
           FormatInvariant(avg, 0) + "% of range flown) evicted=" + std::to_string(pool ? pool->Evicted() : -1) +
           " peak=" + std::to_string(pool ? pool->PeakActive() : -1) + "/" + std::to_string(pool ? pool->MaxActive() : -1) +
           " live=" + std::to_string(pool ? static_cast<int>(pool->Active().size()) : -1);
}

// One line with each ship's distance, angle and speed about the planet. Without a match it holds
// the time only.
std::string NetAutoTest::OrbitLine(float sinceLaunch, const MatchManager* match) {
    std::string line = "[ORBIT] t=" + FormatInvariant(sinceLaunch, 1);
    if (!match) return line;
    line += " planet=" + match->CurrentPlanet().Badge() + " rate=" + FormatInvariant(match->StartOrbitRate(), 3);
    const Dynamics::GravityWell* well = Dynamics::GravityWell::Instance();
    // Without a gravity well, positions are measured from the origin.
    const Engine::Vec3 centre = well ? well->Center() : Engine::Vec3{0.0f};
    for (int i = 0; i < static_cast<int>(match->Ships().size()); ++i) {
        const VoxelSystem::ShipVoxelBody* ship = match->Ships()[static_cast<size_t>(i)].Get();
        const Engine::RigidBody* body = ship ? ship->Body() : nullptr;
        // A ship that is out, or has no body to read, is still listed, so the columns keep their
        // player numbers.
        if (!match->IsAlive(i) || !body) {
            line += " | P" + std::to_string(i + 1) + " dead";
            continue;
        }
        // Distance, angle and speed use x and y only. An offset of (3, 4) gives r=5.00 and ang=53;
        // angles run from -180 to 180 degrees, anticlockwise from +x.
        const Engine::Vec3 d = body->Position() - centre;
        const Engine::Vec3 v = body->LinearVelocity();
        line += " | P" + std::to_string(i + 1) + " r=" + FormatInvariant(std::sqrt(d.x * d.x + d.y * d.y), 2) +
                " ang=" + FormatInvariant(std::atan2(d.y, d.x) * 57.29578f, 0) +
                " v=" + FormatInvariant(std::sqrt(v.x * v.x + v.y * v.y), 2);
    }
    return line;
}

// The scripted modes, in the order they are tried; false hands the frame to the default script.
bool NetAutoTest::RunMode(float now, ChooserScreen screen) {
    // Dereferenced unchecked, because Update returns early when the chooser is gone.
    ShipChooser& chooser = *chooser_.Get();
    Engine::GameObject& yard = gameObject();
    const bool frontPage = screen == ChooserScreen::Title || screen == ChooserScreen::Lobby;

    if (mode_ == "clicklobbyquit" && screen == ChooserScreen::Lobby) {
        // Zero means the timer isn't set yet, so the first lobby frame starts the three seconds
        // and later frames leave it alone.
        if (clickAt_ <= 0.0f) clickAt_ = now + 3.0f;
        if (!clicked_ && clickAt_ > 0.0f && now >= clickAt_) {
            clicked_ = true;
            Vec2 centre{0.0f, 0.0f};
            ScreenPresses::LobbyQuitCentre(yard, centre);
            Engine::Log::Info("[AUTOTEST] pressing QUIT GAME at " + Point(centre));
            ScreenPresses::PressLobbyQuit(yard);
        }
        // Claimed while waiting as well, or DefaultScript would go on to join a match from the
        // lobby.
        return true;
    }
    if (mode_ == "chatshot") {
        if (frontPage) {
            ScreenPresses::CloseGuide(yard);
            chooser.StartVersusAi(Dynamics::AiDifficulty::Normal);
            // Set again on every front-page frame, so the count starts from the last one. If that
            // is at 10 s, the chat is sent at 13 s, the shot taken at 15.5 s and the quit
            // requested at 16.5 s.
            clickAt_ = now + 3.0f;
        } else if (clickAt_ > 0.0f && now >= clickAt_) {
            if (!clicked_) {
                clicked_ = true;
                ScreenPresses::SendChat(yard, "Ready when you are.");
                ScreenPresses::OpenChatDrawer(yard);
                nextShotAt_ = now + 2.5f;
            } else if (!shot_ && now >= nextShotAt_) {
                shot_ = true;
                Engine::ScreenCapture::CaptureScreenshot(Shot("autotest_chatshot.png"));
                const Engine::Rect o = PointerUi::Occluder();
                Engine::Log::Info("[AUTOTEST] chat lines " + std::to_string(ScreenPresses::ChatLineCount(yard)) +
                                  " drawer open " + Bool(ScreenPresses::ChatDrawerOpen(yard)) + " occluder (x:" +
                                  FormatInvariant(o.x, 2) + ", y:" + FormatInvariant(o.y, 2) + ", width:" +
                                  FormatInvariant(o.width, 2) + ", height:" + FormatInvariant(o.height, 2) + ")");
                nextShotAt_ = now + 1.0f;
            } else if (shot_ && now >= nextShotAt_) {
                Quit(0);
            }
        }
        return true;
    }
    // Both seats are flown by the computer, so bolts are fired without a player. From the launch
    // on, clickAt_ holds the launch time, not a deadline.
    if (mode_ == "boltaudit") {
        if (frontPage) {
            ScreenPresses::CloseGuide(yard);
            chooser.StartVersusAi(Dynamics::AiDifficulty::Hard);
            chooser.SetAi(0, true);
        } else if (screen == ChooserScreen::Chooser) {
            chooser.Launch();
            clickAt_ = now;
            nextShotAt_ = now + 5.0f;
        } else if (clickAt_ > 0.0f && now >= nextShotAt_) {
            // The next line is timed from this frame, so each falls slightly later than a multiple
            // of five. The eighth therefore usually comes just past 40 s and is the last.
            nextShotAt_ = now + 5.0f;
            Engine::Log::Info(ShotLine(now - clickAt_));
            if (now - clickAt_ > 40.0f) Quit(0);
        }
        return true;
    }
    if (mode_ == "orbitidle") {
        if (frontPage) {
            ScreenPresses::CloseGuide(yard);
            chooser.StartVersusAi(Dynamics::AiDifficulty::Easy);
        } else if (screen == ChooserScreen::Chooser) {
            // Nobody flies, so both ships keep their start orbits.
            chooser.SetAi(0, false);
            chooser.SetAi(1, false);
            chooser.Launch();
            clickAt_ = now;
            nextShotAt_ = now + 0.5f;
        } else if (clickAt_ > 0.0f && match_ && now >= nextShotAt_) {
            nextShotAt_ = now + 1.0f;
            Engine::Log::Info(OrbitLine(now - clickAt_, match_.Get()));
            if (now - clickAt_ > 12.0f) Quit(0);
        }
        return true;
    }
    // Takes ten pictures of a fight between two computer pilots. Shooting starts at clickAt_ - 6,
    // three seconds after launch: launched at 20 s, it shoots from 23 s to about 26.2 s and quits
    // near 27.5 s.
    if (mode_ == "duelshot") {
        if (screen == ChooserScreen::Chooser) {
            chooser.Launch();
            clickAt_ = now + 9.0f;
            return true;
        }
        if (screen == ChooserScreen::Lobby) {
            ScreenPresses::CloseGuide(yard);
            chooser.StartVersusAi(Dynamics::AiDifficulty::Hard);
            chooser.SetAi(0, true);
            return true;
        }
        // The test for a set timer matters: with clickAt_ still 0, now would already be past -6
        // and the pictures would start before a launch.
        if (clickAt_ > 0.0f && now >= clickAt_ - 6.0f) {
            if (shotsTaken_ <= 9) {
                if (now >= nextShotAt_) {
                    nextShotAt_ = now + 0.35f;
                    Engine::ScreenCapture::CaptureScreenshot(Shot("autotest_duel" + std::to_string(shotsTaken_) + ".png"));
                    ++shotsTaken_;
                }
            } else if (now >= nextShotAt_ + 1.0f) {
                Quit(0);
            }
        }
        return true;
    }
    if (mode_ == "showguide") {
        // The unset timer also marks the guide as not yet opened, so the page is shown once and
        // photographed four seconds later.
        if (clickAt_ <= 0.0f) {
            clickAt_ = now + 4.0f;
            ScreenPresses::ShowGuidePage(yard, GuidePage());
        }
        if (!clicked_ && now >= clickAt_) {
            clicked_ = true;
            Engine::ScreenCapture::CaptureScreenshot(Shot("autotest_showguide.png"));
            Engine::Log::Info(std::string("[AUTOTEST] showguide screenshot, screen ") + ScreenName(screen) + " draws " +
                              std::to_string(ScreenPresses::GuideDrawCalls(yard)));
        }
        if (clicked_ && now >= clickAt_ + 2.0f) Quit(0);
        return true;
    }
    if (mode_ == "lobbyshot" && screen == ChooserScreen::Lobby) {
        // Closed on each lobby frame, so a guide that opens during the wait is shut again before
        // the picture.
        ScreenPresses::CloseGuide(yard);
        if (clickAt_ <= 0.0f) clickAt_ = now + ShotDelay();
        if (!clicked_ && now >= clickAt_) {
            clicked_ = true;
            Engine::ScreenCapture::CaptureScreenshot(Shot("autotest_lobbyshot.png"));
        }
        // The quit is two seconds after the planned time of the picture, so the request doesn't
        // fall in the frame of the capture.
        if (clicked_ && now >= clickAt_ + 2.0f) Quit(0);
        return true;
    }
    // Three modes share these steps and differ in where they press. Each starts a match against
    // the computer from the lobby, then waits three seconds in the Shipyard.
    if (mode_ == "clickyardquit" || mode_ == "clickyardguide" || mode_ == "yardshot") {
        if (screen == ChooserScreen::Lobby) {
            ScreenPresses::CloseGuide(yard);
            chooser.StartVersusAi(Dynamics::AiDifficulty::Normal);
            clickAt_ = now + 3.0f;
            return true;
        }
        if (screen == ChooserScreen::Chooser && clickAt_ > 0.0f) {
            if (!clicked_ && now >= clickAt_) {
                clicked_ = true;
                // yardshot looks up no button, so its press goes to this starting point.
                Vec2 at{-99.5f, -99.5f};
                if (mode_ == "clickyardquit") ScreenPresses::YardQuitCentre(yard, at);
                if (mode_ == "clickyardguide") ScreenPresses::YardGuideCentre(yard, at);
                Engine::Log::Info("[AUTOTEST] pressing " + mode_ + " at " + Point(at) + " guide open " +
                                  Bool(ScreenPresses::GuideOpen()) + " blocked " + Bool(PointerUi::InputBlocked()));
                ScreenPresses::PressYardAt(yard, at);
            } else if (clicked_ && now >= clickAt_ + 2.0f) {
                // The picture comes two seconds after the planned press, so it shows the screen
                // the press led to.
                if (!shot_) {
                    shot_ = true;
                    Engine::ScreenCapture::CaptureScreenshot(Shot("autotest_" + mode_ + ".png"));
                    Engine::Log::Info(std::string("[AUTOTEST] screenshot taken, guide open ") +
                                      Bool(ScreenPresses::GuideOpen()) + " enabled " +
                                      Bool(ScreenPresses::GuideEnabled(yard)) + " draws " +
                                      std::to_string(ScreenPresses::GuideDrawCalls(yard)));
                } else {
                    Engine::Log::Info(std::string("[AUTOTEST] after the press: guide open ") +
                                      Bool(ScreenPresses::GuideOpen()) + " blocked " + Bool(PointerUi::InputBlocked()));
                }
            }
            return true;
        }
        return false;
    }
    Net::NetSession* session = session_.Get();
    // Until the session is Ready this falls through to DefaultScript, which does nothing in the
    // lobby in that state, so no room is opened or joined first.
    if (mode_ == "quitlobby" && screen == ChooserScreen::Lobby && session && session->State() == Net::SessionState::Ready) {
        Engine::Log::Info("[AUTOTEST] quitting from the lobby");
        Quit(0);
        return true;
    }
    if (mode_ == "quithost" && screen == ChooserScreen::Lobby && session) {
        // Waits for hosting to be fully under way: a session that is still busy isn't quit yet.
        // requested_ keeps HostMatch from being called again in the meantime.
        if (session->State() == Net::SessionState::Hosting && !session->IsBusy()) {
            Engine::Log::Info("[AUTOTEST] quitting while hosting");
            Quit(0);
        } else if (session->State() == Net::SessionState::Ready && !requested_) {
            requested_ = true;
            session->HostMatch();
        }
        return true;
    }
    return false;
}

// Two machines: the host opens a room, the other joins the first it sees; both hand their seat
// to the computer pilot and ready three seconds after reaching the Shipyard, again after a set.
void NetAutoTest::DefaultScript(float now, ChooserScreen screen) {
    ShipChooser& chooser = *chooser_.Get();
    Net::NetSession* session = session_.Get();
    Net::NetMatchSync* sync = sync_.Get();
    if (screen == ChooserScreen::Lobby && session) {
        // requested_ is never cleared here, so a run asks to host or join once and doesn't try
        // again after a failure or a lost link.
        if (session->State() != Net::SessionState::Ready || session->IsBusy() || requested_) return;
        if (host_) {
            requested_ = true;
            session->HostMatch();
        } else if (!session->OpenMatches().empty()) {
            requested_ = true;
            session->JoinMatch(session->OpenMatches().front().id);
        }
        return;
    }
    if (screen != ChooserScreen::Chooser || !chooser.IsOnline() || !sync) return;
    if (!readied_) {
        // Two steps on one timer: the first frame hands over the seat and sets the time, a later
        // one readies. Reached at 40 s, the ready goes out at 43 s.
        if (readyAt_ <= 0.0f) {
            chooser.SetAi(chooser.OnlineSeat(), true);
            readyAt_ = now + 3.0f;
        } else if (now >= readyAt_) {
            readied_ = true;
            sync->SetReady(true);
        }
    } else if (!sync->LocalReady()) {
        readied_ = false;
        readyAt_ = 0.0f;
    }
}

// Logs the start and, online only, sends a chat line and turns off the local ship's input. Offline
// modes keep their input reader.
void NetAutoTest::HandleRoundStarted() {
    const MatchManager* match = match_.Get();
    Engine::Log::Info(std::string("[AUTOTEST] round started, role ") + RoleName(Net::NetAuthority::Role()) +
                      ", start angle " + FormatInvariant(match ? match->StartAngle() : 0.0f, 2));
    if (!Net::NetAuthority::IsOnline() || !match) return;
    // The number is the rounds ended so far, so the host's first line reads "hello from host 0"
    // and its next "hello from host 1".
    ScreenPresses::SendChat(gameObject(), "hello from " + mode_ + " " + std::to_string(roundsEnded_));
    // Only the computer pilot flies the local ship.
    const size_t seat = Net::NetAuthority::Role() == Net::NetRole::Client ? 1 : 0;
    // Repeated at every round start, and skipped if the seat, its ship or the reader isn't there.
    if (seat < match->Ships().size())
        if (VoxelSystem::ShipVoxelBody* ship = match->Ships()[seat].Get())
            if (auto* reader = ship->GetComponent<Dynamics::ShipInputReader>()) reader->SetEnabled(false);
}

// Counts the round and logs its outcome. It doesn't end the run itself; Update sees the count on
// its next frame.
void NetAutoTest::HandleRoundEnded(int winner) {
    ++roundsEnded_;
    const MatchManager* match = match_.Get();
    std::string line = "[AUTOTEST] round ended, voxels left";
    for (int i = 0; match && i < static_cast<int>(match->Ships().size()); ++i) {
        const VoxelSystem::ShipVoxelBody* ship = match->Ships()[static_cast<size_t>(i)].Get();
        // A ship or grid that no longer exists is logged as -1, so it can't be mistaken for one
        // with 0 voxels left.
        line += " ship" + std::to_string(i) + "=" + std::to_string(ship && ship->Grid() ? ship->Grid()->Count() : -1);
    }
    const Net::NetMatchSync* sync = sync_.Get();
    line += ", winner " + std::to_string(winner) + ", wins " + std::to_string(match ? match->GetWins(0) : 0) + "-" +
            std::to_string(match ? match->GetWins(1) : 0) + ", " + (sync ? sync->Report() : std::string());
    Engine::Log::Info(line);
}

}  // namespace Tessaron::Core
