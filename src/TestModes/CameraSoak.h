#pragma once
// An unattended measurement of the arena camera's framing: it presses through the screens into
// a match that never ends its set, disturbs the two ships in a fixed pattern (thrown half an
// arena apart every 7 s, or flown as a convoy in eight directions), records the camera every
// frame and at the end writes every sample as CSV and a summary of how smoothly the view moved,
// how often a ship was out of it and how many view-loss reports were made; then it quits. Its
// times are game time.
#include <string>
#include <vector>

#include "Engine/Core/Component.h"
#include "Engine/Core/Event.h"
#include "Engine/Core/Math.h"
#include "Engine/Core/Object.h"
#include "Engine/Core/SeededRandom.h"
#include "Engine/Render/Camera.h"
#include "Match/ArenaCamera.h"
#include "Match/MatchManager.h"
#include "Match/ShipChooser.h"

namespace Tessaron::Engine {
class RigidBody;
}

namespace Tessaron::Core {

class CameraSoak final : public Engine::Behaviour {
public:
    static constexpr float Duration = 90.0f;
    static constexpr float ConvoyDuration = 100.0f;
    static constexpr float SegmentSeconds = 4.1f;
    static constexpr float ConvoySpeed = 14.0f;
    static constexpr int Segments = 24;
    // Frames this close to a disturbance, and the two after them, are left out of the figures.
    static constexpr float SettleSeconds = 1.2f;
    static constexpr int RandomSeed = 4242;

    struct Sample {
        float time = 0.0f;
        Engine::Vec2 centre{0.0f, 0.0f};
        float size = 0.0f;
        float aspect = 0.0f;
        float worstFraction = 0.0f;
        int level = 0;
        int levelChanges = 0;
        bool wholeWidth = false, wholeHeight = false;
        float sinceEvent = 0.0f;
        int segment = 0;
    };

    // What the report is worked out from besides the samples.
    struct ReportInputs {
        bool convoy = false;
        int stressCount = 0;
        bool hasCamera = true;
        int pixelHeight = 1080;   // the camera's, else the screen's
        Engine::Vec2 arenaHalf{90.0f, 54.0f};
        int vanishReports = -1;  // the view-loss watch's count, -1 without one
    };
    struct Report {
        std::string csv;
        std::string summary;       // the one summary line
        std::string segmentLines;  // convoy only, one line each
    };
    static Report BuildReport(const std::vector<Sample>& samples, const ReportInputs& inputs);
    // The value at round((n - 1) p), halves to even, of a sorted list; 0 for an empty one.
    static float Percentile(const std::vector<float>& sorted, double p);
    static const char* PlacementName(int segment);
    // Puts a thrown ship there, off the planet (a point within 12 units of the centre moves 14
    // along +x) and inside the arena, circling the centre anticlockwise at 6 units a second.
    static void Place(Engine::RigidBody& body, Engine::Vec2 at);

    // How long it measures: the scenario's duration unless a test shortens it.
    float measureSeconds = -1.0f;
    // A run ends the program once its report is written; a test that runs it in its own
    // process keeps going.
    bool quitWhenDone = true;

    bool Convoy() const { return convoy_; }
    bool Finished() const { return finished_; }
    int StressCount() const { return stressCount_; }
    const std::vector<Sample>& Samples() const { return samples_; }

    int ExecutionOrder() const override;

protected:
    void Start() override;
    void OnDestroy() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;

private:
    bool Measuring() const;
    void ThrowApart(float now);
    void UpdateConvoy(float now);
    void Finish();

    Engine::Handle<ShipChooser> chooser_;
    Engine::Handle<MatchManager> match_;
    Engine::Handle<ArenaCamera> arena_;
    Engine::Handle<Engine::Camera> cam_;
    Engine::EventToken roundToken_{};
    std::vector<Sample> samples_;
    float startedAt_ = -1.0f;
    float nextStress_ = 0.0f;
    float lastEvent_ = 0.0f;
    Engine::SeededRandom random_{RandomSeed};
    bool finished_ = false;
    int stressCount_ = 0;
    bool convoy_ = false;
    Engine::Vec3 convoyVelocity_{0.0f};
    int convoySegment_ = -1;
};

}  // namespace Tessaron::Core
