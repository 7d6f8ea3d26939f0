/*
 * Drives a scene by hand through RunFrame and RunFixedStep and checks which callbacks its
 * behaviours get and in what order. Recording behaviours append tagged lines to one global log, so
 * a whole frame is compared as a list of strings, and tests clear the log after their set-up to
 * look at one phase alone. The fixture resets the log and the clock settings before it builds a
 * scene. Other tests cover handles, lookups, reparenting, time scaling, start-up hooks and changes
 * made to the scene while a pass is running.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Engine/Core/Scene.h"
#include "Engine/Core/SceneInternals.h"
#include "Engine/Core/StartupHooks.h"
#include "Engine/Core/Time.h"

using namespace Tessaron::Engine;

namespace {

// One log for all objects, because the order between objects is what the tests compare. It
// outlives the scene, so calls made while a scene is torn down can still be read.
std::vector<std::string> g_calls;

// Logs its lifecycle callbacks under a tag. The order given to it sets its place among other
// behaviours, and onUpdate lets a test act from inside the Update pass.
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
        // Runs after the line is logged, so whatever it triggers appears later in the log than
        // this Update.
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
        // The time settings are global and would otherwise carry over from a test that changed
        // them.
        Time::SetFixedDeltaTime(0.02f);
        Time::SetTimeScale(1.0f);
        scene = std::make_unique<Scene>();
    }
    // Behaviours still alive log their OnDisable and OnDestroy here; the next SetUp clears those
    // lines.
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
    // A delta equal to the fixed step gives exactly one FixedUpdate. Start comes before it, not
    // merely before the first Update.
    EXPECT_EQ(g_calls, Calls({"R.Start", "R.FixedUpdate", "R.Update", "R.LateUpdate"}));
    g_calls.clear();
    Object::Destroy(go);
    EXPECT_TRUE(g_calls.empty());  // deferred to the end of the frame
    scene->RunFrame(0.0f);
    // Destroy only marks the object, so it still gets a last Update and LateUpdate before it goes.
    // The zero delta keeps FixedUpdate out of the list.
    EXPECT_EQ(g_calls, Calls({"R.Update", "R.LateUpdate", "R.OnDisable", "R.OnDestroy"}));
}

TEST_F(SceneTest, ComponentAddedDuringUpdateStartsNextFrame) {
    GameObject* go = scene->CreateObject("A");
    auto* r = go->AddComponent<Recorder>("R");
    // Uses up R's Start, so the frame under test shows only what adding N changes.
    scene->RunFrame(0.0f);
    bool added = false;
    r->onUpdate = [go, &added] {
        // The flag limits this to one N; otherwise each later Update would add another.
        if (!added) go->AddComponent<Recorder>("N");
        added = true;
    };
    g_calls.clear();
    scene->RunFrame(0.02f);  // R adds N in Update: N wakes at once, gets no LateUpdate before its Start
    EXPECT_EQ(g_calls, Calls({"R.FixedUpdate", "R.Update", "N.Awake", "N.OnEnable", "R.LateUpdate"}));
    g_calls.clear();
    scene->RunFrame(0.02f);
    // N has the same order as R and was made later, so it follows R in each pass, while its Start
    // comes ahead of the whole fixed step.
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
    // Deactivating the parent reaches the child too, parent first. The lines from C's own waking
    // were cleared above.
    EXPECT_EQ(g_calls, Calls({"R.OnDisable", "C.OnDisable"}));
    scene->RunFrame(0.02f);
    // The two lines are the OnDisable calls already checked; the frame added none.
    EXPECT_EQ(g_calls.size(), 2u);  // no callbacks while inactive
}

TEST_F(SceneTest, DisabledBehaviourGetsNoCallbacksAndReenables) {
    auto* r = scene->CreateObject("A")->AddComponent<Recorder>("R");
    // Awake and OnEnable have run by now but Start has not. It is held back while the behaviour is
    // disabled and comes in the first frame after it is enabled again.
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
    // One handle on the destroyed object, one on its child and one on the child's component, to
    // show that destruction reaches all three levels.
    Handle<GameObject> hp(parent), hc(child);
    Handle<Recorder> hr(r);
    Object::Destroy(parent);
    EXPECT_TRUE(hp && hc && hr);  // still there until the frame ends
    EXPECT_TRUE(parent->IsDestroyPending());
    scene->RunFrame(0.0f);
    // The raw pointers dangle from here on, so only the handles may be asked.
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
    // The component is gone when this call returns, with no frame in between: OnDestroy has run
    // and the handle reads null, while go can still be queried.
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
    // Uses up the Starts, so the next frame logs just the two passes.
    scene->RunFrame(0.0f);
    g_calls.clear();
    scene->RunFrame(0.0f);
    // "first" and "second" tie at -5 and keep the order they were made in; "late" was made before
    // both but runs last because of its 10.
    EXPECT_EQ(g_calls, Calls({"first.Update", "second.Update", "mid.Update", "late.Update", "first.LateUpdate",
                              "second.LateUpdate", "mid.LateUpdate", "late.LateUpdate"}));
}

// Frame deltas fed to one scene in turn, and the total number of fixed steps they must give.
struct StepCase {
    std::vector<float> deltas;
    int expectedSteps;
};

TEST_F(SceneTest, FixedStepCountForRunsOfFrameDeltas) {
    // With a step of 0.02, a frame of 0.05 gives 2 steps and leaves 0.01, which a following frame
    // of 0.01 completes to a third step. A delta of 1.0 is cut to about 0.333, and 0.333 / 0.02 is
    // 16.7, so 16 steps run instead of 50.
    const StepCase cases[] = {
        {{0.02f, 0.02f, 0.02f}, 3},
        {{0.01f, 0.01f, 0.01f, 0.01f}, 2},
        {{0.05f}, 2},               // the remainder carries over
        {{0.05f, 0.01f}, 3},
        {{1.0f}, 16},               // catch-up is capped at a third of a second
        {{0.0f, 0.0f}, 0},
    };
    for (const auto& c : cases) {
        // Each row gets a new scene so that time left over from the row before does not count. The
        // assignment builds the new scene before it destroys the old one, so two exist for a
        // moment.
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
            EXPECT_EQ(Time::SinceFixedStep(), 0.0f) << "inside a step the poses are current";
        }
    };
    scene->CreateObject("p")->AddComponent<Probe>(&fixedSeen, &deltaSeen);
    // Runs two steps of 0.02. The last one ends at 0.04, which is what the probe keeps, and the
    // remaining 0.01 is what SinceFixedStep reports after the frame.
    scene->RunFrame(0.05f);
    EXPECT_FLOAT_EQ(fixedSeen, 0.04f);  // inside a step, game time is the fixed clock
    // Inside a step DeltaTime is the fixed step, not the frame's 0.05.
    EXPECT_FLOAT_EQ(deltaSeen, 0.02f);
    EXPECT_FLOAT_EQ(Time::GameTime(), 0.05f);
    EXPECT_FLOAT_EQ(Time::FixedTime(), 0.04f);
    EXPECT_NEAR(Time::SinceFixedStep(), 0.01f, 1e-6f);
    Time::SetTimeScale(0.0f);
    // Ten frames of 0.1 real seconds move the unscaled clock from 0.05 to 1.05 and the frame count
    // from 1 to 11, while game time and fixed time stand still.
    for (int i = 0; i < 10; ++i) scene->RunFrame(0.1f);
    EXPECT_FLOAT_EQ(Time::GameTime(), 0.05f);
    EXPECT_FLOAT_EQ(Time::FixedTime(), 0.04f);
    EXPECT_NEAR(Time::UnscaledTime(), 1.05f, 1e-5f);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.0f);
    EXPECT_EQ(Time::FrameCount(), 11u);
    // The scale outlives the scene, so it is put back for tests that do not use this fixture.
    Time::SetTimeScale(1.0f);
}

TEST_F(SceneTest, RealtimeClockCanBeSubstituted) {
    double now = 12.5;
    // The clock function is asked again at each query, so changing now moves the time without a
    // frame being run.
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
    // Searches skip an inactive object from here on; the searches by type find it again when
    // passed true.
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
    // With true the world placement is kept and the local values are worked out anew: the offset
    // (0, 5) from the parent becomes (5, 0) in its turned axes.
    c->transform().SetParent(&p->transform(), true);
    Vec3 world = c->transform().Position();
    EXPECT_NEAR(world.x, 10, 1e-5);
    EXPECT_NEAR(world.y, 5, 1e-5);
    Vec3 local = c->transform().LocalPosition();
    EXPECT_NEAR(local.x, 5, 1e-5);  // +y in the world is +x for a parent turned 90 degrees
    EXPECT_NEAR(local.y, 0, 1e-5);
    GameObject* d = scene->CreateObject("D");
    d->transform().SetLocalPosition({1, 0, 0});
    // With false the local values are kept and the object moves: (1, 0) turned by 90 degrees is
    // (0, 1), added to the parent's (10, 0).
    d->transform().SetParent(&p->transform(), false);
    EXPECT_NEAR(d->transform().Position().x, 10, 1e-5);
    EXPECT_NEAR(d->transform().Position().y, 1, 1e-5);
    // Up is the local +y axis in world space, and a quarter turn counter-clockwise takes it to -x.
    EXPECT_NEAR(p->transform().Up().x, -1, 1e-5);
    // A parent cannot become its own descendant's child.
    p->transform().SetParent(&c->transform());
    // c is already a child of p, so the request is ignored and p stays a root. Accepting it would
    // close the parent chain into a loop.
    EXPECT_EQ(p->transform().Parent(), nullptr);
}

// Start-up hooks: static state reset between two scenes in one process.
int g_liveCount = 0;
void ResetLiveCount() { g_liveCount = 0; }
// Registered at file scope; the Scene::Load calls below then find g_liveCount set to 0 before
// their callback runs.
TESSARON_BEFORE_SCENE(ResetLiveCount);

TEST_F(SceneTest, StartupHooksResetStaticStateBetweenScenes) {
    // Stands in for a value left by an earlier scene; the first load has to clear it before its
    // callback looks.
    g_liveCount = 7;
    int afterRuns = 0;
    auto s1 = Scene::Load([&](Scene& s) {
        EXPECT_EQ(g_liveCount, 0);
        s.CreateObject("x");
        ++g_liveCount;
        ++afterRuns;
    });
    // The hook took the count from 7 to 0 and the callback raised it once.
    EXPECT_EQ(g_liveCount, 1);
    // Destroying the first scene does not touch the count, which is still 1; the second load's
    // hook is what sets it to 0.
    s1.reset();
    auto s2 = Scene::Load([&](Scene&) { EXPECT_EQ(g_liveCount, 0); });
    // The fixture's own scene is still alive here, yet the one loaded last is the active one.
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
    // Teardown works in two passes: both OnDisable calls, parent first, come before the first
    // OnDestroy.
    EXPECT_EQ(g_calls, Calls({"P.OnDisable", "C.OnDisable", "P.OnDestroy", "C.OnDestroy"}));
}

// A long match makes and destroys behaviours without end (wreckage, cut-off pieces, ships):
// the scene's own lists must not keep a slot for each of them, and a quit still reaches the
// living.
TEST_F(SceneTest, BehavioursMadeAndDestroyedWithoutEndLeaveTheScenesListsBounded) {
    GameObject* keeper = scene->CreateObject("Keeper");
    keeper->AddComponent<Recorder>("K");
    for (int round = 0; round < 200; ++round) {
        GameObject* go = scene->CreateObject("Piece");
        for (int i = 0; i < 50; ++i) go->AddComponent<Recorder>("P");
        // Lets the 50 new behaviours start and run once, so that they take part in the passes
        // before they are destroyed.
        scene->RunFrame(0.02f);
        Object::Destroy(go);
        // Destroy is deferred, so the objects are removed at the end of this frame.
        scene->RunFrame(0.02f);
    }
    // The limit is four rounds' worth, not the single living behaviour, which leaves room for
    // slots that are cleared in batches.
    EXPECT_LT(SceneInternals::Access::ListedBehaviours(*scene), 200u) << "10,000 behaviours came and went";
    g_calls.clear();
    scene.reset();
    EXPECT_EQ(g_calls, Calls({"K.OnDisable", "K.OnDestroy"}));
}

// A behaviour that records its fixed steps and may act on others from inside the pass.
class Actor : public Behaviour {
public:
    explicit Actor(std::string tag, int order = 0) : tag_(std::move(tag)), order_(order) {}
    int ExecutionOrder() const override { return order_; }
    std::function<void()> act;  // run once, at its next FixedUpdate

protected:
    void Start() override { g_calls.push_back(tag_ + ".Start"); }
    void FixedUpdate() override {
        g_calls.push_back(tag_ + ".FixedUpdate");
        // The function is moved to a local and act is cleared before the call, because the call
        // may destroy this very actor, as the "destroy itself at once" case does. No member may be
        // touched after it. The explicit clear is needed since a moved-from std::function is left
        // in an unspecified state.
        if (auto a = std::move(act)) {
            act = nullptr;
            a();
        }
    }

private:
    std::string tag_;
    int order_;
};

using Actors = std::vector<Actor*>;

// Changes made to the list of one callback kind while that kind's pass runs: a behaviour
// removed or disabled before its turn is not called, one enabled before its turn is, one
// removed behind the pass (or the caller itself) leaves no one after it skipped, and one made
// during the pass waits for the next.
TEST_F(SceneTest, ChangesDuringAFixedStepPassTakeEffectInPlace) {
    struct Case {
        const char* name;
        std::function<void(Actors&)> act;  // run by a1 in the second step
        std::vector<int> during;                         // the actors called in that step
        std::vector<std::string> after;                  // the calls of the step after it
    };
    // Turns actor numbers into log lines: {0, 2} gives a0.FixedUpdate and a2.FixedUpdate.
    const auto fixed = [](std::initializer_list<int> ids) {
        std::vector<std::string> out;
        for (int id : ids) out.push_back("a" + std::to_string(id) + ".FixedUpdate");
        return out;
    };
    // The actors share order 0 and run as a0 to a4. As a1 is the one acting, a0 is behind the pass
    // and the others are ahead of it. Destroying a2 therefore leaves a0, a1, a3 in that step,
    // while destroying a0 still logs it, since it had already run. a4 begins disabled and appears
    // only in the row that enables it.
    const Case cases[] = {
        {"destroy a later one at once", [](Actors& a) { Object::DestroyImmediate(a[2]); }, {0, 1, 3}, fixed({0, 1, 3})},
        {"destroy a later one deferred", [](Actors& a) { Object::Destroy(a[2]); }, {0, 1, 3}, fixed({0, 1, 3})},
        {"destroy an earlier one at once", [](Actors& a) { Object::DestroyImmediate(a[0]); }, {0, 1, 2, 3},
         fixed({1, 2, 3})},
        {"destroy itself at once", [](Actors& a) { Object::DestroyImmediate(a[1]); }, {0, 1, 2, 3}, fixed({0, 2, 3})},
        {"destroy the object of a later one", [](Actors& a) { Object::DestroyImmediate(&a[2]->gameObject()); },
         {0, 1, 3}, fixed({0, 1, 3})},
        {"disable a later one", [](Actors& a) { a[2]->SetEnabled(false); }, {0, 1, 3}, fixed({0, 1, 3})},
        {"deactivate the object of a later one", [](Actors& a) { a[3]->gameObject().SetActive(false); }, {0, 1, 2},
         fixed({0, 1, 2})},
        {"enable a disabled later one", [](Actors& a) { a[4]->SetEnabled(true); }, {0, 1, 2, 3, 4},
         fixed({0, 1, 2, 3, 4})},
        {"add one before and one after its place",
         [](Actors& a) {
             // Order -1 falls before a1 and order 1 after a3. Neither is called in this step, not
             // even the second, whose place the pass has yet to reach.
             a[1]->gameObject().AddComponent<Actor>("early", -1);
             a[1]->gameObject().AddComponent<Actor>("late", 1);
         },
         {0, 1, 2, 3},
         {"early.Start", "late.Start", "early.FixedUpdate", "a0.FixedUpdate", "a1.FixedUpdate", "a2.FixedUpdate",
          "a3.FixedUpdate", "late.FixedUpdate"}},
    };
    for (const Case& c : cases) {
        scene = std::make_unique<Scene>();
        std::vector<Actor*> actors;
        for (int i = 0; i < 5; ++i)
            actors.push_back(scene->CreateObject("o" + std::to_string(i))->AddComponent<Actor>("a" + std::to_string(i)));
        scene->RunFixedStep();  // all started; a4 is then disabled, for the case that enables it
        actors[4]->SetEnabled(false);
        auto act = c.act;
        actors[1]->act = [&actors, act] { act(actors); };
        g_calls.clear();
        scene->RunFixedStep();
        std::vector<std::string> during;
        for (int id : c.during) during.push_back("a" + std::to_string(id) + ".FixedUpdate");
        EXPECT_EQ(g_calls, during) << c.name;
        g_calls.clear();
        // A further step with no action shows what lasts: removed actors stay out, their
        // neighbours are not skipped, and added ones get Start and then their place by order.
        scene->RunFixedStep();
        EXPECT_EQ(g_calls, c.after) << c.name << ", the step after";
    }
}

// Starts follow the same rule: a behaviour that already existed when the pending Starts began
// and wakes during them starts in the same pass, in its place; one made during them waits.
TEST_F(SceneTest, BehaviourWokenDuringStartsStartsInItsPlace) {
    GameObject* sleeper = scene->CreateObject("sleeper");
    sleeper->SetActive(false);
    // The object is inactive, so this one exists but has not woken when the Starts begin. Order 5
    // puts it after the waker.
    sleeper->AddComponent<Actor>("woken", 5);
    struct Waker : Behaviour {
        GameObject* target;
        explicit Waker(GameObject* t) : target(t) {}
        void Start() override {
            g_calls.push_back("waker.Start");
            target->SetActive(true);
            // The target is active by now, yet this one did not exist when the Starts began, so
            // its Start falls in the next step.
            target->AddComponent<Actor>("made", 5);
        }
    };
    scene->CreateObject("waker")->AddComponent<Waker>(sleeper);
    scene->RunFixedStep();
    // "woken" gets its Start and its FixedUpdate in the same step that woke it; "made" gets
    // neither.
    EXPECT_EQ(g_calls, Calls({"waker.Start", "woken.Start", "woken.FixedUpdate"}));
    g_calls.clear();
    scene->RunFixedStep();
    EXPECT_EQ(g_calls, Calls({"made.Start", "woken.FixedUpdate", "made.FixedUpdate"}));
}

// A class that overrides only some callbacks keeps hearing those, however often the others
// have found it silent, and execution order holds among those that do.
TEST_F(SceneTest, OverriddenCallbacksKeepRunningAfterTheOthersDropOut) {
    struct OnlyLate : Behaviour {
        void LateUpdate() override { g_calls.push_back("late.LateUpdate"); }
    };
    scene->CreateObject("l")->AddComponent<OnlyLate>();
    scene->CreateObject("r")->AddComponent<Recorder>("R", 1);
    // Runs the Starts and lets the scene learn which callbacks OnlyLate leaves alone. The two
    // frames after it must then log the same calls.
    scene->RunFrame(0.02f);
    for (int i = 0; i < 2; ++i) {
        g_calls.clear();
        scene->RunFrame(0.02f);
        // In the LateUpdate pass OnlyLate still comes ahead of R, whose order is 1, although R
        // alone was heard in the two passes before.
        EXPECT_EQ(g_calls, Calls({"R.FixedUpdate", "R.Update", "late.LateUpdate", "R.LateUpdate"}));
    }
}

}  // namespace
