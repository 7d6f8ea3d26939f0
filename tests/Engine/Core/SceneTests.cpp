#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Core/Scene.h"
#include "Engine/Core/StartupHooks.h"
#include "Engine/Core/Time.h"

using namespace Tessaron::Engine;

namespace {

std::vector<std::string> g_calls;

class Recorder : public Behaviour {
public:
    explicit Recorder(std::string tag = "R", int order = 0) : tag_(std::move(tag)), order_(order) {}
    int ExecutionOrder() const override { return order_; }
    std::function<void()> onUpdate;

protected:
    void Awake() override { g_calls.push_back(tag_ + ".Awake"); }
    void OnEnable() override { g_calls.push_back(tag_ + ".OnEnable"); }
    void Start() override { g_calls.push_back(tag_ + ".Start"); }
    void FixedUpdate() override { g_calls.push_back(tag_ + ".FixedUpdate"); }
    void Update() override {
        g_calls.push_back(tag_ + ".Update");
        if (onUpdate) onUpdate();
    }
    void LateUpdate() override { g_calls.push_back(tag_ + ".LateUpdate"); }
    void OnDisable() override { g_calls.push_back(tag_ + ".OnDisable"); }
    void OnDestroy() override { g_calls.push_back(tag_ + ".OnDestroy"); }

private:
    std::string tag_;
    int order_;
};

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        Time::SetFixedDeltaTime(0.02f);
        Time::SetTimeScale(1.0f);
        scene = std::make_unique<Scene>();
    }
    void TearDown() override { scene.reset(); }
    std::unique_ptr<Scene> scene;
};

std::vector<std::string> Calls(std::initializer_list<const char*> l) { return {l.begin(), l.end()}; }

TEST_F(SceneTest, LifecycleRunsInOrderThroughOneFrameAndDestroy) {
    GameObject* go = scene->CreateObject("A");
    go->AddComponent<Recorder>("R");
    EXPECT_EQ(g_calls, Calls({"R.Awake", "R.OnEnable"}));  // woken at once on an active object
    g_calls.clear();
    scene->RunFrame(0.02f);
    EXPECT_EQ(g_calls, Calls({"R.Start", "R.FixedUpdate", "R.Update", "R.LateUpdate"}));
    g_calls.clear();
    Object::Destroy(go);
    EXPECT_TRUE(g_calls.empty());  // deferred to the end of the frame
    scene->RunFrame(0.0f);
    EXPECT_EQ(g_calls, Calls({"R.Update", "R.LateUpdate", "R.OnDisable", "R.OnDestroy"}));
}

TEST_F(SceneTest, ComponentAddedDuringUpdateStartsNextFrame) {
    GameObject* go = scene->CreateObject("A");
    auto* r = go->AddComponent<Recorder>("R");
    scene->RunFrame(0.0f);
    bool added = false;
    r->onUpdate = [go, &added] {
        if (!added) go->AddComponent<Recorder>("N");
        added = true;
    };
    g_calls.clear();
    scene->RunFrame(0.02f);  // R adds N in Update: N wakes at once, gets no LateUpdate before its Start
    EXPECT_EQ(g_calls, Calls({"R.FixedUpdate", "R.Update", "N.Awake", "N.OnEnable", "R.LateUpdate"}));
    g_calls.clear();
    scene->RunFrame(0.02f);
    EXPECT_EQ(g_calls, Calls({"N.Start", "R.FixedUpdate", "N.FixedUpdate", "R.Update", "N.Update", "R.LateUpdate",
                              "N.LateUpdate"}));
}

TEST_F(SceneTest, InactiveObjectWakesOnFirstActivationAndDeactivationDisables) {
    GameObject* go = scene->CreateObject("A");
    go->SetActive(false);
    go->AddComponent<Recorder>("R");
    EXPECT_TRUE(g_calls.empty());
    go->SetActive(true);
    EXPECT_EQ(g_calls, Calls({"R.Awake", "R.OnEnable"}));
    g_calls.clear();
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(g_calls, Calls({"R.OnDisable", "R.OnEnable"}));  // Awake only once
    g_calls.clear();
    // A child of an inactive parent is inactive in the hierarchy, whatever its own flag.
    GameObject* child = scene->CreateObject("child");
    child->transform().SetParent(&go->transform());
    child->AddComponent<Recorder>("C");
    g_calls.clear();
    go->SetActive(false);
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_TRUE(child->ActiveSelf());
    EXPECT_EQ(g_calls, Calls({"R.OnDisable", "C.OnDisable"}));
    scene->RunFrame(0.02f);
    EXPECT_EQ(g_calls.size(), 2u);  // no callbacks while inactive
}

TEST_F(SceneTest, DisabledBehaviourGetsNoCallbacksAndReenables) {
    auto* r = scene->CreateObject("A")->AddComponent<Recorder>("R");
    r->SetEnabled(false);
    g_calls.clear();
    scene->RunFrame(0.02f);
    EXPECT_TRUE(g_calls.empty());
    r->SetEnabled(true);
    scene->RunFrame(0.0f);
    EXPECT_EQ(g_calls, Calls({"R.OnEnable", "R.Start", "R.Update", "R.LateUpdate"}));
}

TEST_F(SceneTest, HandlesReadNullAfterDeferredDestroyWithChildren) {
    GameObject* parent = scene->CreateObject("P");
    GameObject* child = scene->CreateObject("C");
    child->transform().SetParent(&parent->transform());
    auto* r = child->AddComponent<Recorder>("R");
    Handle<GameObject> hp(parent), hc(child);
    Handle<Recorder> hr(r);
    Object::Destroy(parent);
    EXPECT_TRUE(hp && hc && hr);  // still there until the frame ends
    EXPECT_TRUE(parent->IsDestroyPending());
    scene->RunFrame(0.0f);
    EXPECT_FALSE(hp);
    EXPECT_FALSE(hc);
    EXPECT_FALSE(hr);
    EXPECT_EQ(scene->Find("C"), nullptr);
    EXPECT_TRUE(scene->Objects().empty());
}

TEST_F(SceneTest, DestroyingAComponentLeavesTheObject) {
    GameObject* go = scene->CreateObject("A");
    auto* r = go->AddComponent<Recorder>("R");
    Handle<Recorder> h(r);
    Object::DestroyImmediate(r);
    EXPECT_FALSE(h);
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(g_calls.back(), "R.OnDestroy");
}

TEST_F(SceneTest, ExecutionOrderThenCreationOrder) {
    scene->CreateObject("A")->AddComponent<Recorder>("late", 10);
    scene->CreateObject("B")->AddComponent<Recorder>("first", -5);
    scene->CreateObject("C")->AddComponent<Recorder>("second", -5);
    scene->CreateObject("D")->AddComponent<Recorder>("mid", 0);
    scene->RunFrame(0.0f);
    g_calls.clear();
    scene->RunFrame(0.0f);
    EXPECT_EQ(g_calls, Calls({"first.Update", "second.Update", "mid.Update", "late.Update", "first.LateUpdate",
                              "second.LateUpdate", "mid.LateUpdate", "late.LateUpdate"}));
}

struct StepCase {
    std::vector<float> deltas;
    int expectedSteps;
};

TEST_F(SceneTest, FixedStepCountForRunsOfFrameDeltas) {
    const StepCase cases[] = {
        {{0.02f, 0.02f, 0.02f}, 3},
        {{0.01f, 0.01f, 0.01f, 0.01f}, 2},
        {{0.05f}, 2},               // the remainder carries over
        {{0.05f, 0.01f}, 3},
        {{1.0f}, 16},               // catch-up is capped at a third of a second
        {{0.0f, 0.0f}, 0},
    };
    for (const auto& c : cases) {
        scene = std::make_unique<Scene>();
        int steps = 0;
        struct Counter : Behaviour {
            int* n;
            explicit Counter(int* n_) : n(n_) {}
            void FixedUpdate() override { ++*n; }
        };
        scene->CreateObject("c")->AddComponent<Counter>(&steps);
        for (float d : c.deltas) scene->RunFrame(d);
        EXPECT_EQ(steps, c.expectedSteps) << "first delta " << c.deltas[0];
    }
}

TEST_F(SceneTest, TimeScaleZeroFreezesGameTimeButNotUnscaled) {
    float fixedSeen = -1.0f, deltaSeen = -1.0f;
    struct Probe : Behaviour {
        float *fixed, *delta;
        Probe(float* f, float* d) : fixed(f), delta(d) {}
        void FixedUpdate() override {
            *fixed = Time::GameTime();
            *delta = Time::DeltaTime();
        }
    };
    scene->CreateObject("p")->AddComponent<Probe>(&fixedSeen, &deltaSeen);
    scene->RunFrame(0.05f);
    EXPECT_FLOAT_EQ(fixedSeen, 0.04f);  // inside a step, game time is the fixed clock
    EXPECT_FLOAT_EQ(deltaSeen, 0.02f);
    EXPECT_FLOAT_EQ(Time::GameTime(), 0.05f);
    EXPECT_FLOAT_EQ(Time::FixedTime(), 0.04f);
    Time::SetTimeScale(0.0f);
    for (int i = 0; i < 10; ++i) scene->RunFrame(0.1f);
    EXPECT_FLOAT_EQ(Time::GameTime(), 0.05f);
    EXPECT_FLOAT_EQ(Time::FixedTime(), 0.04f);
    EXPECT_NEAR(Time::UnscaledTime(), 1.05f, 1e-5f);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.0f);
    EXPECT_EQ(Time::FrameCount(), 11u);
    Time::SetTimeScale(1.0f);
}

TEST_F(SceneTest, RealtimeClockCanBeSubstituted) {
    double now = 12.5;
    scene->SetRealtimeClock([&now] { return now; });
    EXPECT_DOUBLE_EQ(Time::RealtimeSinceStartup(), 12.5);
    now = 13.0;
    EXPECT_DOUBLE_EQ(Time::RealtimeSinceStartup(), 13.0);
}

TEST_F(SceneTest, FindsByNameAndType) {
    GameObject* a = scene->CreateObject("Alpha");
    GameObject* b = scene->CreateObject("Beta");
    b->transform().SetParent(&a->transform());
    auto* r = b->AddComponent<Recorder>("R");
    EXPECT_EQ(scene->Find("Beta"), b);
    EXPECT_EQ(scene->FindObjectOfType<Recorder>(), r);
    EXPECT_EQ(a->GetComponentInChildren<Recorder>(), r);
    EXPECT_EQ(b->GetComponentInParent<Recorder>(), r);
    b->SetActive(false);
    EXPECT_EQ(scene->Find("Beta"), nullptr);
    EXPECT_EQ(scene->FindObjectOfType<Recorder>(), nullptr);
    EXPECT_EQ(scene->FindObjectOfType<Recorder>(true), r);
    EXPECT_EQ(a->GetComponentInChildren<Recorder>(), nullptr);
    EXPECT_EQ(a->GetComponentInChildren<Recorder>(true), r);
}

TEST_F(SceneTest, ReparentingKeepsWorldPlacementOrLocalValues) {
    GameObject* p = scene->CreateObject("P");
    p->transform().SetPosition({10, 0, 0});
    p->transform().SetRotation(QuatFromZ(90));
    GameObject* c = scene->CreateObject("C");
    c->transform().SetPosition({10, 5, 0});
    c->transform().SetParent(&p->transform(), true);
    Vec3 world = c->transform().Position();
    EXPECT_NEAR(world.x, 10, 1e-5);
    EXPECT_NEAR(world.y, 5, 1e-5);
    Vec3 local = c->transform().LocalPosition();
    EXPECT_NEAR(local.x, 5, 1e-5);  // +y in the world is +x for a parent turned 90 degrees
    EXPECT_NEAR(local.y, 0, 1e-5);
    GameObject* d = scene->CreateObject("D");
    d->transform().SetLocalPosition({1, 0, 0});
    d->transform().SetParent(&p->transform(), false);
    EXPECT_NEAR(d->transform().Position().x, 10, 1e-5);
    EXPECT_NEAR(d->transform().Position().y, 1, 1e-5);
    EXPECT_NEAR(p->transform().Up().x, -1, 1e-5);
    // A parent cannot become its own descendant's child.
    p->transform().SetParent(&c->transform());
    EXPECT_EQ(p->transform().Parent(), nullptr);
}

// Start-up hooks: static state reset between two scenes in one process.
int g_liveCount = 0;
void ResetLiveCount() { g_liveCount = 0; }
TESSARON_BEFORE_SCENE(ResetLiveCount);

TEST_F(SceneTest, StartupHooksResetStaticStateBetweenScenes) {
    g_liveCount = 7;
    int afterRuns = 0;
    auto s1 = Scene::Load([&](Scene& s) {
        EXPECT_EQ(g_liveCount, 0);
        s.CreateObject("x");
        ++g_liveCount;
        ++afterRuns;
    });
    EXPECT_EQ(g_liveCount, 1);
    s1.reset();
    auto s2 = Scene::Load([&](Scene&) { EXPECT_EQ(g_liveCount, 0); });
    EXPECT_EQ(Scene::Active(), s2.get());
    EXPECT_EQ(afterRuns, 1);
}

TEST_F(SceneTest, SceneDestructionDisablesAndDestroysEverything) {
    GameObject* p = scene->CreateObject("P");
    GameObject* c = scene->CreateObject("C");
    c->transform().SetParent(&p->transform());
    p->AddComponent<Recorder>("P");
    c->AddComponent<Recorder>("C");
    g_calls.clear();
    scene.reset();
    EXPECT_EQ(g_calls, Calls({"P.OnDisable", "C.OnDisable", "P.OnDestroy", "C.OnDestroy"}));
}

}  // namespace
