// One machine of an online duel in its own process: the game's scene with its session and match
// synchronisation, driven like the scripted test runs: sign in, host or join, hand the own
// seat to the computer pilot, READY, play. It reports on standard output:
//   ROUND n winner w grids HASH cells a b | report     at each round end
//   WIRE sent S received R seconds T                   bytes/s each way over the round
//   SET DONE n | report                                when the set is over
//   LOBBY screen notice | status state=S role=R saved=N  after the link is lost
// Usage: tessaron_duelpeer host|join|drop -services HOST:PORT [-speed N] [-fullfire]
// "drop" joins and leaves with notice a few seconds into the first round.
#include <bit>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "App/ArenaScene.h"
#include "App/ServiceWiring.h"
#include "Dynamics/Flight/ShipController.h"
#include "Dynamics/Flight/ShipInputReader.h"
#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/Time.h"
#include "Engine/Platform/Paths.h"
#include "Match/MatchManager.h"
#include "Match/ShipChooser.h"
#include "Match/ShipLibrary.h"
#include "Net/NetAuthority.h"
#include "Net/NetMatchSync.h"
#include "Net/NetSession.h"
#include "Net/Transport/RelayLink.h"
#include "PeerReport.h"

using namespace Tessaron;
using Net::NetSession;
using Net::SessionState;
using PeerTesting::RoleName;
using PeerTesting::Say;

namespace {

// The default branch takes in every state other than the two named, so a new state added to the
// enum would be printed as RoundOver until it gets its own case.
const char* StateName(Core::MatchState s) {
    switch (s) {
        case Core::MatchState::Setup: return "Setup";
        case Core::MatchState::Running: return "Running";
        default: return "RoundOver";
    }
}

const char* ScreenName(Core::ChooserScreen s) {
    switch (s) {
        case Core::ChooserScreen::Hidden: return "Hidden";
        case Core::ChooserScreen::Chooser: return "Chooser";
        case Core::ChooserScreen::Assembly: return "Assembly";
        case Core::ChooserScreen::Title: return "Title";
        default: return "Lobby";
    }
}

// Every seat's grid, block for block: its size, then each cell's kind and health in a fixed order.
uint32_t HashGrids(const Core::MatchManager& match) {
    // A 32-bit FNV-1a hash. Two machines get the same value only if they feed the same words in
    // the same order, so changing the order of seats, axes or fields here requires both sides to
    // run the same build.
    uint32_t h = 2166136261u;
    // Takes the word apart by shifts, lowest byte first, so the result does not depend on the
    // machine's byte order: 0x12345678 goes in as 78, 56, 34, 12.
    auto mix = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            h ^= (v >> (8 * i)) & 0xFFu;
            h *= 16777619u;
        }
    };
    for (const auto& handle : match.Ships()) {
        const VoxelSystem::ShipVoxelBody* ship = handle.Get();
        const VoxelSystem::VoxelGrid* grid = ship ? ship->Grid() : nullptr;
        if (!grid) {
            // A seat without a ship or grid still feeds a marker. Otherwise a ship missing from
            // seat 0 and one missing from seat 1 could give the same hash.
            mix(0xFFFFFFFFu);
            continue;
        }
        // The size goes in first, so the same run of cells laid out as 2x3 and as 3x2 hashes
        // differently.
        mix(static_cast<uint32_t>(grid->size.x));
        mix(static_cast<uint32_t>(grid->size.y));
        mix(static_cast<uint32_t>(grid->size.z));
        for (int z = 0; z < grid->size.z; ++z)
            for (int y = 0; y < grid->size.y; ++y)
                for (int x = 0; x < grid->size.x; ++x) {
                    VoxelSystem::Voxel v;
                    if (!grid->TryGet({x, y, z}, v)) {
                        // An empty cell also adds a word, which keeps the position of every later
                        // block significant.
                        mix(0);
                        continue;
                    }
                    mix(static_cast<uint32_t>(v.type));
                    // Hashes the exact bits of the health, so even the smallest rounding
                    // difference between the machines changes the result.
                    mix(std::bit_cast<uint32_t>(v.health));
                }
    }
    return h;
}

// Each seat's grid size and, per kind, the sum of its cells' coordinates: where grids differ.
std::string Shape(const Core::MatchManager& match) {
    std::string out;
    for (const auto& handle : match.Ships()) {
        const VoxelSystem::ShipVoxelBody* ship = handle.Get();
        const VoxelSystem::VoxelGrid* grid = ship ? ship->Grid() : nullptr;
        if (!grid) {
            out += " none";
            continue;
        }
        out += " " + std::to_string(grid->size.x) + "x" + std::to_string(grid->size.y);
        for (VoxelSystem::VoxelType type : VoxelSystem::ShipVoxelBody::SolidTypes) {
            int sum = 0, n = 0;
            for (const auto& c : grid->CellsOfType(type)) {
                // Weighting x by 31 tells most moved cells apart where a plain sum would not:
                // (2,5) adds 67 and (5,2) adds 157, though both add up to 7.
                sum += c.x * 31 + c.y;
                ++n;
            }
            out += "," + std::to_string(n) + ":" + std::to_string(sum);
        }
    }
    return out;
}

// Returns -1 for a seat past the end, a ship that is gone or one without a grid, so that 0 still
// means a grid with no cells left. The seat must not be negative, since only the upper bound is
// checked.
int CellsOf(const Core::MatchManager& match, int seat) {
    const auto& ships = match.Ships();
    if (seat >= static_cast<int>(ships.size())) return -1;
    const VoxelSystem::ShipVoxelBody* ship = ships[static_cast<size_t>(seat)].Get();
    return ship && ship->Grid() ? ship->Grid()->Count() : -1;
}

}  // namespace

// The exit code tells how far the run got: 2 for no script argument, 3 for a scene part that is
// missing, 1 for a stage that was not reached in time. 0 covers every way out of the play loop,
// the time limit included, so the outcome of the duel has to be read from the printed lines.
int main(int argc, char** argv) {
    // Has to come before the flag lookups below, which are given no argv of their own.
    Engine::Paths::SetCommandLine(argc, argv);
    Engine::Log::SetStderrMuted(true);
    if (argc < 2) return 2;
    const std::string script = argv[1];
    // Any word other than "host" takes the joining path. "drop" differs from "join" only by the
    // early leave in the play loop.
    const bool hosting = script == "host";
    const std::string speedText = NetSession::CommandLineValue("-speed");
    const double speed = speedText.empty() ? 1.0 : std::stod(speedText);
    // The own ship's guns held down all the time, for measuring the heaviest traffic.
    const bool fullFire = NetSession::HasCommandLineFlag("-fullfire");

    App::WireServices();
    App::ArenaSceneOptions options;
    options.difficulty = Dynamics::AiDifficulty::Hard;
    auto scene = Engine::Scene::Load(App::ArenaScene::With(options));
    Engine::GameObject* yard = scene->Find("Shipyard");
    auto* chooser = yard->GetComponent<Core::ShipChooser>();
    auto* session = yard->GetComponent<NetSession>();
    auto* sync = yard->GetComponent<Net::NetMatchSync>();
    Core::MatchManager* match = Core::MatchManager::Instance();
    if (!chooser || !session || !sync || !match) return 3;

    // The event handlers below write these locals by reference, and the waits and the play loop
    // read them. A seat of -1 means not connected yet.
    int seat = -1;
    bool lost = false;
    int rounds = 0;
    // Zero means that no READY is pending. Otherwise it is the unscaled time at which to send it.
    float readyAt = 0.0f;
    // Stays negative until the first round starts, which keeps the traffic figures and the early
    // leave from working with a start time that does not exist.
    float roundStartedAt = -1.0f;
    uint64_t wireSentAt = 0, wireReceivedAt = 0;
    bool finished = false;
    std::chrono::steady_clock::time_point finishAt;

    auto wire = [&](bool sent) -> uint64_t {
        const Net::RelayLink* link = session->Link();
        if (!link) return 0;
        return sent ? link->WireBytesSent() : link->WireBytesReceived();
    };

    session->OnConnected.Subscribe([&](int s) {
        seat = s;
        Say(std::string("ACTIVE seat=") + std::to_string(s) + " role=" + RoleName());
    });
    // Only raises a flag. The play loop prints the LOBBY line after the frame has run, when the
    // scene has had the chance to return to its lobby.
    session->OnDisconnected.Subscribe([&](const std::string&) { lost = true; });
    match->OnRoundStarted.Subscribe([&] {
        // Only the computer pilot flies this machine's ship.
        const int local = Net::NetAuthority::LocalSeat();
        if (local < static_cast<int>(match->Ships().size()))
            if (auto* ship = match->Ships()[static_cast<size_t>(local)].Get())
                if (auto* reader = ship->GetComponent<Dynamics::ShipInputReader>()) reader->SetEnabled(false);
        roundStartedAt = Engine::Time::UnscaledTime();
        // The link's counters are running totals, so the round's traffic is the difference between
        // these values and those read at the round's end.
        wireSentAt = wire(true);
        wireReceivedAt = wire(false);
    });
    match->OnRoundEnded.Subscribe([&](int winner) {
        ++rounds;
        // Eight hex digits and the terminator need 9 bytes. Zero padding keeps the width fixed, so
        // the hashes of two peers can be compared as text.
        char hash[16];
        std::snprintf(hash, sizeof hash, "%08x", HashGrids(*match));
        Say("ROUND " + std::to_string(rounds) + " winner " + std::to_string(winner) + " grids " + hash + " cells " +
            std::to_string(CellsOf(*match, 0)) + " " + std::to_string(CellsOf(*match, 1)) + " | " + sync->Report());
        Say("SHAPE" + Shape(*match));
        const double seconds = Engine::Time::UnscaledTime() - roundStartedAt;
        // Guards the division against a round of no length. The casts cut off fractions: 12000
        // bytes over 2.5 s print as 4800, and the seconds as 2.
        if (roundStartedAt >= 0.0f && seconds > 0.0)
            Say("WIRE sent " + std::to_string(static_cast<long long>((wire(true) - wireSentAt) / seconds)) + " received " +
                std::to_string(static_cast<long long>((wire(false) - wireReceivedAt) / seconds)) + " seconds " +
                std::to_string(static_cast<long long>(seconds)));
    });
    match->OnSetCompleted.Subscribe([&](int sets) {
        Say("SET DONE " + std::to_string(sets) + " | " + sync->Report());
        finished = true;
        // Leaves 1.5 s of real time in which frames keep running, so the session is still being
        // stepped after this side has counted the set as done.
        finishAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    });

    PeerTesting::PacedFrames paced(
        *scene, speed,
        [&] {
            if (!fullFire || match->State() != Core::MatchState::Running) return;
            const int local = Net::NetAuthority::LocalSeat();
            if (local < static_cast<int>(match->Ships().size()))
                if (auto* ship = match->Ships()[static_cast<size_t>(local)].Get())
                    if (auto* controller = ship->GetComponent<Dynamics::ShipController>()) {
                        // Starts from the input already in force and changes only the trigger, so
                        // the pilot's steering is kept.
                        Dynamics::ShipInput input = controller->CurrentInput();
                        input.fire = true;
                        controller->SetInput(input);
                    }
        },
        [&] { return session->Status(); });
    auto runFrame = [&] { paced.Run(); };
    auto waitFor = [&](const char* stage, const std::function<bool()>& done, double seconds) {
        return paced.WaitFor(stage, done, seconds);
    };

    session->SignIn();
    if (!waitFor("signin", [&] { return session->State() == SessionState::Ready; }, Testing::StageLimit)) return 1;
    Say("SIGNED IN");
    if (hosting) {
        session->HostMatch();
        // Compares with the session's exact status text. If that wording changes, this stage runs
        // into its time limit and the process exits with 1.
        if (!waitFor("hosting", [&] { return session->Status() == "WAITING FOR A CHALLENGER (1/2)..."; }, Testing::StageLimit)) return 1;
        Say("HOSTING");
    } else {
        if (!waitFor("list", [&] { return Testing::RoomListed(*session); }, Testing::StageLimit)) return 1;
        // front() needs a non-empty list, which is why the wait for a listed room comes first.
        session->JoinMatch(session->OpenMatches().front().id);
    }
    // Tests the stored seat and not the event itself, so a connection made during an earlier wait
    // is not missed.
    if (!waitFor("active", [&] { return seat >= 0; }, Testing::StageLimit)) return 1;

    // Counts real time on the steady clock, so a higher -speed does not stretch or shorten the
    // limit.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(600);
    while (std::chrono::steady_clock::now() < limit) {
        runFrame();
        const float now = Engine::Time::UnscaledTime();
        // Checked before finished, so a link lost during the 1.5 s after the set still produces
        // the LOBBY line.
        if (lost) {
            size_t saved = 0;
            std::error_code ec;
            // With the error code, a folder that cannot be opened yields an empty range, and saved
            // stays 0 instead of an exception ending the run.
            for (const auto& entry : std::filesystem::directory_iterator(Core::ShipLibrary::DefaultFolder(), ec)) {
                (void)entry;
                ++saved;
            }
            Say(std::string("LOBBY ") + ScreenName(chooser->Screen()) + " " + chooser->LobbyNotice() + " | " +
                session->Status() + " state=" + StateName(match->State()) + " role=" + RoleName() +
                " saved=" + std::to_string(saved));
            break;
        }
        if (finished) {
            if (std::chrono::steady_clock::now() >= finishAt) break;
            // Skips the READY step below, so this side does not ask for another round once the set
            // is over.
            continue;
        }
        // Works in two steps over several frames. The first pass gives the seat to the pilot and
        // sets a time half a second ahead; a later frame sends READY. At 12.0 s readyAt becomes
        // 12.5, and the first frame at or after that sends it.
        if (chooser->IsOnline() && chooser->Screen() == Core::ChooserScreen::Chooser && !sync->LocalReady()) {
            if (readyAt == 0.0f) {
                chooser->SetAi(Net::NetAuthority::LocalSeat(), true);
                readyAt = now + 0.5f;
            } else if (now >= readyAt) {
                // Cleared so that the next visit to the chooser goes through both steps again.
                readyAt = 0.0f;
                sync->SetReady(true);
            }
        }
        // Three seconds into the round, by unscaled time. The test for IsLeaving keeps later
        // frames from calling Leave again, and the loop itself runs on until the loss of the link
        // is reported or the limit passes.
        if (script == "drop" && roundStartedAt >= 0.0f && now - roundStartedAt > 3.0f && !session->IsLeaving() &&
            session->State() == SessionState::Connected)
            session->Leave("", true);
    }
    Say("BYE " + std::to_string(paced.Frames()));
    // Destroys the scene while the locals captured by the handlers are still alive. They were
    // declared after the scene, so at the end of main they would go first, and an event raised
    // during teardown would write to dead variables.
    scene.reset();
    return 0;
}
