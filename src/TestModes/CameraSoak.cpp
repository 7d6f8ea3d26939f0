/*
 * Plays a match unattended, samples the camera on every rendered frame and turns the samples into
 * figures on how smoothly it moves. Update presses through the screens, starts the clock on the
 * first running frame and then either throws the ships apart at intervals or, in the convoy
 * scenario, flies them side by side through fixed segments. LateUpdate records one sample per
 * frame, and Finish hands them all to BuildReport, then logs and writes the result. lastEvent_
 * ties these together: whatever moves the ships abruptly sets it, and the report leaves out the
 * frames too soon after it.
 */
#include "TestModes/CameraSoak.h"

#include <algorithm>
#include <cmath>

#include "Dynamics/Flight/ToroidalWrap.h"
#include "Dynamics/Pilot/AiProfile.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/Transform.h"
#include "Engine/Physics/RigidBody.h"
#include "Engine/Platform/Files.h"
#include "Engine/Platform/Paths.h"
#include "Engine/Render/Display.h"
#include "Interface/GameQuit.h"
#include "Match/ArenaFraming.h"
#include "Match/ViewOrder.h"
#include "TestModes/ScreenPresses.h"
#include "TestModes/ShipVanishWatch.h"

namespace Tessaron::Core {

using Engine::FormatInvariant;
using Engine::Vec2;
using Engine::Vec3;

namespace {

constexpr float Deg2Rad = 0.017453292f;

std::string Flag(bool b) { return b ? "1" : "0"; }

// Null when the seat does not exist, its ship is gone or the ship has no body; callers check
// before they move anything.
Engine::RigidBody* BodyOf(const Dynamics::ShipList& ships, size_t i) {
    if (i >= ships.size()) return nullptr;
    VoxelSystem::ShipVoxelBody* ship = ships[i].Get();
    return ship ? ship->Body() : nullptr;
}

// A percentage with one decimal, or "0" when there is nothing to divide by.
std::string Share(int part, int whole) { return whole == 0 ? "0" : FormatInvariant(part * 100.0 / whole, 1); }

}  // namespace

// LateUpdate reads the camera, so this place in the order decides whether a sample holds this
// frame's view or the last one's.
int CameraSoak::ExecutionOrder() const { return ViewOrder::CameraSoakSample; }

// The double remainder keeps a negative segment in range: -1 gives 2, not -1. The three cases must
// stay in step with the placements in UpdateConvoy.
const char* CameraSoak::PlacementName(int segment) {
    switch (((segment % 3) + 3) % 3) {
        case 0: return "side-by-side";
        case 1: return "along-the-line";
        default: return "top-and-bottom";
    }
}

void CameraSoak::Start() {
    chooser_ = GetComponent<ShipChooser>();
    match_ = MatchManager::Instance();
    convoy_ = Engine::Paths::FlagValue("-camscenario").value_or("") == "convoy";
    // A positive length set before Start is kept; otherwise the scenario picks its own.
    if (measureSeconds <= 0.0f) measureSeconds = convoy_ ? ConvoyDuration : Duration;
    samples_.reserve(8192);
    if (MatchManager* m = match_.Get())
        roundToken_ = m->OnRoundStarted.Subscribe([this] { lastEvent_ = Engine::Time::GameTime(); }, this);
    // Every frame the machine can make is a sample.
    Engine::Display::SetTargetFrameRate(-1);
}

void CameraSoak::OnDestroy() {
    // The handler captures this, so it must not stay subscribed once the component is gone.
    if (MatchManager* m = match_.Get()) m->OnRoundStarted.Unsubscribe(&roundToken_);
}

// startedAt_ is negative until Update sees the match running, so nothing is sampled on the menus,
// between rounds or after Finish.
bool CameraSoak::Measuring() const {
    const MatchManager* m = match_.Get();
    return startedAt_ >= 0.0f && !finished_ && m && m->State() == MatchState::Running;
}

// Runs as a state machine over the chooser's screen: each menu screen gets its press and returns,
// and only the other screens reach the measuring part below.
void CameraSoak::Update() {
    ShipChooser* chooser = chooser_.Get();
    MatchManager* match = match_.Get();
    if (finished_ || !chooser || !match) return;
    const float now = Engine::Time::GameTime();
    switch (chooser->Screen()) {
        case ChooserScreen::Chooser:
            // The measurement is one long set.
            match->Progression().Rules().roundsPerSet = 0;
            chooser->Launch();
            return;
        case ChooserScreen::Lobby:
            ScreenPresses::CloseGuide(gameObject());
            chooser->StartVersusAi(Dynamics::AiDifficulty::Hard);
            // In the stress run seat 0 is flown by the AI too. The convoy turns the AI off in both
            // seats, as FixedUpdate dictates their velocities.
            chooser->SetAi(0, !convoy_);
            if (convoy_) chooser->SetAi(1, false);
            return;
        case ChooserScreen::Title:
            ScreenPresses::SkipTitle(gameObject(), *chooser);
            return;
        default:
            break;
    }
    if (match->State() != MatchState::Running) return;
    if (startedAt_ < 0.0f) {
        startedAt_ = now;
        lastEvent_ = now;
        // Infinity means the convoy is never thrown apart. Otherwise the first throw comes 4
        // seconds in and the next ones at least 7 seconds apart, so about 4, 11 and 18.
        nextStress_ = convoy_ ? INFINITY : now + 4.0f;
        Engine::Log::Info("[CAMSOAK] running at " + std::to_string(Engine::Display::Width()) + "x" +
                          std::to_string(Engine::Display::Height()));
    }
    if (now >= nextStress_) {
        nextStress_ = now + 7.0f;
        ThrowApart(now);
    }
    if (convoy_) UpdateConvoy(now);
    // Reached only while the match runs, so a run whose time is up between rounds ends on the next
    // running frame.
    if (now - startedAt_ > measureSeconds) Finish();
}

void CameraSoak::Place(Engine::RigidBody& body, Vec2 at) {
    if (std::sqrt(at.x * at.x + at.y * at.y) < 12.0f) at.x += 14.0f;
    const Vec3 p = Dynamics::ToroidalWrap::WrapPosition({at.x, at.y, 0.0f}, Dynamics::ToroidalWrap::ArenaHalfExtents());
    body.SetPosition(p);
    const float r = std::sqrt(p.x * p.x + p.y * p.y);
    // Sends the ship round the centre at speed 6, at right angles to its radius: at (10, 0) it
    // gets (0, 6). At the centre itself there is no such direction, and dividing by r would fail,
    // so it stands still.
    body.SetLinearVelocity(r <= 0.00001f ? Vec3{0.0f} : Vec3{-p.y, p.x, 0.0f} / r * 6.0f);
}

// Sets the ships about half an arena apart, where the shorter way between them changes over to the
// one across the edge. With half.x 100, in an arena 200 wide, dx lies between 85 and 115: below
// 100 the direct way is shorter, above it the wrapped one. When a ship is missing nothing moves,
// and the throw is not counted.
void CameraSoak::ThrowApart(float now) {
    const Dynamics::ShipList& ships = match_.Get()->Ships();
    Engine::RigidBody* a = BodyOf(ships, 0);
    Engine::RigidBody* b = BodyOf(ships, 1);
    if (!a || !b) return;
    // Each draw is a statement of its own, which fixes the order in which the random numbers are
    // used.
    const int coinX = random_.Next(0, 2);
    const float r1 = static_cast<float>(random_.NextDouble());
    const int coinY = random_.Next(0, 2);
    const float r2 = static_cast<float>(random_.NextDouble());
    const Vec2 half = Dynamics::ToroidalWrap::ArenaHalfExtents();
    float dx = half.x * (0.85f + 0.3f * r1), dy = half.y * (0.8f + 0.4f * r2);
    if (coinX == 1) dx = -dx;
    if (coinY == 1) dy = -dy;
    Place(*a, {-dx / 2.0f, -dy / 2.0f});
    Place(*b, {dx / 2.0f, dy / 2.0f});
    lastEvent_ = now;
    ++stressCount_;
}

void CameraSoak::UpdateConvoy(float now) {
    // Capped at the last segment, so time past the planned end stays there instead of starting a
    // segment that does not exist.
    const int s = std::min(Segments - 1, static_cast<int>(std::floor((now - startedAt_) / SegmentSeconds)));
    if (s == convoySegment_) return;
    convoySegment_ = s;
    const int k = s / 3;
    // Three segments share a heading, and each next heading turns 45 degrees clockwise from
    // straight up: segments 0 to 2 fly at 90 degrees, 3 to 5 at 45, 6 to 8 at 0. The log's
    // direction is the turn from up, k * 45.
    const float angle = (90.0f - 45.0f * static_cast<float>(k)) * Deg2Rad;
    const Vec2 d{std::cos(angle), std::sin(angle)};
    // The unit vector to the left of the heading: for d (0, 1) it is (-1, 0).
    const Vec2 p{-d.y, d.x};
    convoyVelocity_ = Vec3{d.x, d.y, 0.0f} * ConvoySpeed;
    const Dynamics::ShipList& ships = match_.Get()->Ships();
    Engine::RigidBody* a = BodyOf(ships, 0);
    Engine::RigidBody* b = BodyOf(ships, 1);
    if (!a || !b) return;
    Vec2 at0, at1;
    switch (s % 3) {
        case 0: at0 = p * 24.0f, at1 = p * -24.0f; break;
        case 1: at0 = p * 18.0f - d * 30.0f, at1 = p * 18.0f + d * 30.0f; break;
        default: at0 = {-12.0f, -18.0f}, at1 = {12.0f, 18.0f}; break;
    }
    const Vec2 half = Dynamics::ToroidalWrap::ArenaHalfExtents();
    a->SetPosition(Dynamics::ToroidalWrap::WrapPosition({at0.x, at0.y, 0.0f}, half));
    b->SetPosition(Dynamics::ToroidalWrap::WrapPosition({at1.x, at1.y, 0.0f}, half));
    // The jump is the test's doing, not the camera's, so the settling time starts anew.
    lastEvent_ = now;
    Engine::Log::Info("[CAMSOAK] segment " + std::to_string(s) + " direction " + std::to_string(k * 45) + " deg " +
                      PlacementName(s));
}

// Sets the velocities again on every physics step, so that nothing else acting on the bodies bends
// the course or spins the ships for longer than a step.
void CameraSoak::FixedUpdate() {
    if (!convoy_ || !Measuring()) return;
    const Dynamics::ShipList& ships = match_.Get()->Ships();
    for (size_t i = 0; i < 2; ++i) {
        if (Engine::RigidBody* body = BodyOf(ships, i)) {
            body->SetLinearVelocity(convoyVelocity_);
            body->SetAngularVelocity(Vec3{0.0f});
        }
    }
}

void CameraSoak::LateUpdate() {
    if (!Measuring()) return;
    // Looked up until found and then kept; frames before that give no sample.
    if (!arena_) {
        if (Engine::Scene* scene = Engine::Scene::Active()) arena_ = scene->FindObjectOfType<ArenaCamera>();
        if (ArenaCamera* a = arena_.Get()) cam_ = a->GetComponent<Engine::Camera>();
    }
    const ArenaCamera* arena = arena_.Get();
    const Engine::Camera* cam = cam_.Get();
    if (!arena || !cam) return;
    const MatchManager& match = *match_.Get();
    const float now = Engine::Time::GameTime();
    const Vec3 centre = cam->transform().Position();
    Sample s;
    s.time = now - startedAt_;
    s.centre = {centre.x, centre.y};
    s.size = cam->OrthographicSize();
    s.aspect = cam->Aspect();
    for (int seat = 0; seat < static_cast<int>(match.Ships().size()); ++seat) {
        const VoxelSystem::ShipVoxelBody* ship = match.Ships()[static_cast<size_t>(seat)].Get();
        // A destroyed ship need not be in view, so it has no say in the worst fraction.
        if (!match.IsAlive(seat) || !ship) continue;
        const Vec2 d = ArenaCamera::OffsetToNearestImage(*cam, ship->transform().Position());
        s.worstFraction = std::max(s.worstFraction, ArenaCamera::ViewFraction(d, s.size, s.aspect));
    }
    const ArenaFraming& framing = arena->Framing();
    s.level = framing.Level();
    s.levelChanges = framing.LevelChanges();
    s.wholeWidth = framing.WholeWidth();
    s.wholeHeight = framing.WholeHeight();
    s.sinceEvent = now - lastEvent_;
    // A negative segment number is stored as 0.
    s.segment = std::max(convoySegment_, 0);
    samples_.push_back(s);
}

// Takes the nearest rank without interpolating, so the values must be sorted ascending. Five
// values at 0.5 give index 2; four give 1.5, which rounds to the even 2. At 1.0 it is the maximum,
// and an empty list gives 0.
float CameraSoak::Percentile(const std::vector<float>& sorted, double p) {
    if (sorted.empty()) return 0.0f;
    const int n = static_cast<int>(sorted.size());
    const int i = std::clamp(static_cast<int>(Engine::Mathf::RoundHalfEven(static_cast<double>(n - 1) * p)), 0, n - 1);
    return sorted[static_cast<size_t>(i)];
}

// Works from its arguments alone, so the same samples give the same report. The CSV holds every
// sample, while the motion figures take only settled ones.
CameraSoak::Report CameraSoak::BuildReport(const std::vector<Sample>& samples, const ReportInputs& in) {
    Report report;
    float widest = 0.0f, tallest = 0.0f;
    report.csv = "t,x,y,size,worst,level,sinceEvent,wholeWidth,wholeHeight\n";
    for (const Sample& s : samples) {
        // The orthographic size is half the view's height: size 20 at aspect 1.5 shows 60 by 40
        // units.
        widest = std::max(widest, s.size * 2.0f * s.aspect);
        tallest = std::max(tallest, s.size * 2.0f);
        report.csv += FormatInvariant(s.time, 3) + "," + FormatInvariant(s.centre.x, 3) + "," +
                      FormatInvariant(s.centre.y, 3) + "," + FormatInvariant(s.size, 3) + "," +
                      FormatInvariant(s.worstFraction, 3) + "," + std::to_string(s.level) + "," +
                      FormatInvariant(s.sinceEvent, 2) + "," + Flag(s.wholeWidth) + "," + Flag(s.wholeHeight) + "\n";
    }

    const Vec2 half = in.arenaHalf;
    // The difference is wrapped, so a centre that crosses the arena's edge counts as a small step
    // and not as a jump across the whole arena.
    auto motion = [&](size_t from, size_t to) { return ArenaFraming::WrapDelta(samples[to].centre - samples[from].centre, half); };
    // Turns world units into screen pixels: 1080 pixels at size 27 show 54 units, so 20 pixels
    // each.
    auto pixelsPerUnit = [&](const Sample& s) { return static_cast<float>(in.pixelHeight) / (2.0f * s.size); };

    std::vector<float> jerks, zooms;
    int counted = 0, outOfView = 0, moving = 0, reversals = 0;
    Vec2 previous{0.0f, 0.0f};
    for (size_t i = 2; i < samples.size(); ++i) {
        // A jerk spans three frames, and all three must be settled, or the throw itself would be
        // measured.
        if (samples[i].sinceEvent < SettleSeconds || samples[i - 1].sinceEvent < SettleSeconds ||
            samples[i - 2].sinceEvent < SettleSeconds)
            continue;
        const float px = pixelsPerUnit(samples[i]);
        const Vec2 m1 = motion(i - 2, i - 1), m2 = motion(i - 1, i);
        // Jerk is the change between two successive steps: 0.3 units and then 0.5 the same way, at
        // 20 pixels a unit, is 4 pixels. Steady motion gives 0 at any speed.
        jerks.push_back(px * glm::length(m2 - m1));
        // The same for zoom: sizes 20, 21, 23 give |20 + 23 - 42| = 1 unit, while an even zoom
        // gives 0.
        zooms.push_back(std::fabs(samples[i - 2].size + samples[i].size - 2.0f * samples[i - 1].size) * px);
        ++counted;
        if (samples[i].worstFraction > 1.0f) ++outOfView;
        // Steps of half a pixel or less have no meaningful direction. Of the rest, a negative dot
        // product means the centre turned by more than 90 degrees.
        if (px * glm::length(m2) > 0.5f && px * glm::length(previous) > 0.5f) {
            ++moving;
            if (glm::dot(m2, previous) < 0.0f) ++reversals;
        }
        previous = m2;
    }

    int cuts = 0;
    if (in.convoy) {
        for (int seg = 0; seg < Segments; ++seg) {
            float worst = 0.0f;
            int segCuts = 0;
            for (size_t i = 2; i < samples.size(); ++i) {
                // Only a single step is measured here, so it is enough that its later frame is
                // settled.
                if (samples[i].segment != seg || samples[i].sinceEvent < SettleSeconds) continue;
                const float step = pixelsPerUnit(samples[i]) * glm::length(motion(i - 1, i));
                worst = std::max(worst, step);
                if (step > 100.0f) ++segCuts;
            }
            cuts += segCuts;
            report.segmentLines += "seg " + std::to_string(seg) + " dir " + std::to_string(seg / 3 * 45) + " " +
                                   PlacementName(seg) + " worst step " + FormatInvariant(worst, 0) + " px, cuts " +
                                   std::to_string(segCuts) + "\n";
        }
    }

    // Percentile relies on this order.
    std::sort(jerks.begin(), jerks.end());
    std::sort(zooms.begin(), zooms.end());
    std::string& line = report.summary;
    // The aspect comes from the first sample and the zoom changes from the last, as levelChanges
    // is a running count; with no samples they read "?" and 0.
    line = "[CAMSOAK] frames " + std::to_string(samples.size()) + " counted " + std::to_string(counted) + " aspect " +
           (samples.empty() ? std::string("?") : FormatInvariant(samples.front().aspect, 2)) + " stress " +
           std::to_string(in.stressCount) + " zoom changes " +
           std::to_string(samples.empty() ? 0 : samples.back().levelChanges);
    if (in.convoy) line += " cuts over 100 px " + std::to_string(cuts);
    line += " | jerk px p50 " + FormatInvariant(Percentile(jerks, 0.5), 2) + " p95 " +
            FormatInvariant(Percentile(jerks, 0.95), 2) + " p99 " + FormatInvariant(Percentile(jerks, 0.99), 2) +
            " max " + FormatInvariant(Percentile(jerks, 1.0), 2);
    line += " | zoom jerk px p95 " + FormatInvariant(Percentile(zooms, 0.95), 2) + " max " +
            FormatInvariant(Percentile(zooms, 1.0), 2);
    line += " | reversals " + std::to_string(reversals) + "/" + std::to_string(moving) + " (" + Share(reversals, moving) +
            "%) | ship out of view " + std::to_string(outOfView) + "/" + std::to_string(counted) + " (" +
            Share(outOfView, counted) + "%)";
    line += " | widest view " + (in.hasCamera ? FormatInvariant(widest, 1) : std::string("?")) + " of arena " +
            FormatInvariant(half.x * 2.0f, 0) + " tall " + FormatInvariant(tallest, 1) + " of " +
            FormatInvariant(half.y * 2.0f, 0) + " | vanish reports " + std::to_string(in.vanishReports);
    return report;
}

void CameraSoak::Finish() {
    if (finished_) return;
    // Set first, as it stops both Update and the sampling.
    finished_ = true;
    ReportInputs in;
    in.convoy = convoy_;
    in.stressCount = stressCount_;
    const Engine::Camera* cam = cam_.Get();
    in.hasCamera = cam != nullptr;
    in.pixelHeight = cam ? cam->PixelHeight() : Engine::Display::Height();
    in.arenaHalf = Dynamics::ToroidalWrap::ArenaHalfExtents();
    const ShipVanishWatch* watch = cam ? cam->GetComponent<ShipVanishWatch>() : nullptr;
    // -1 tells that no watch was there to report, unlike 0, which means it saw nothing.
    in.vanishReports = watch ? watch->Reports() : -1;
    const Report report = BuildReport(samples_, in);

    Engine::Log::Info(report.summary);
    if (!report.segmentLines.empty()) Engine::Log::Info("[CAMSOAK] by segment\n" + report.segmentLines);
    const auto folder = Engine::Paths::PackagedParentFolder();
    for (const auto& [name, text] : {std::pair{"autotest_camsoak.csv", report.csv},
                                     std::pair{"autotest_camsoak.txt", report.summary + "\n" + report.segmentLines}}) {
        // A failed write is logged and does not stop the other file or the quit below.
        if (auto error = Engine::Files::WriteTextAtomically(folder / name, text))
            Engine::Log::Error(std::string("[CAMSOAK] could not write ") + name + ": " + *error);
    }
    if (quitWhenDone) GameQuit::Request(0);
}

}  // namespace Tessaron::Core
