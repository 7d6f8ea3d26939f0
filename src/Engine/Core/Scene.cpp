#include "Engine/Core/Scene.h"

#include <algorithm>
#include <chrono>

#include "Engine/Core/Log.h"
#include "Engine/Core/SceneInternals.h"
#include "Engine/Core/StartupHooks.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/TimeInternals.h"

namespace Tessaron::Engine {

namespace {
Scene* g_active = nullptr;
uint64_t g_creationCounter = 0;

struct OrderKey {
    int order;
    uint64_t index;
    bool operator<(const OrderKey& o) const { return order != o.order ? order < o.order : index < o.index; }
};
}  // namespace

struct Scene::Impl {
    struct Entry {
        OrderKey key;
        Behaviour* behaviour;
    };
    // Every behaviour of the scene, kept sorted by execution order then creation.
    std::vector<Entry> behaviours;
    // Reused snapshot of the list for one callback pass (callbacks may change the list).
    std::vector<std::pair<Behaviour*, std::shared_ptr<ObjectLife>>> snapshot;
    std::vector<Handle<Object>> pendingDestroy;
    double accumulator = 0.0;
    bool destroying = false;

    void Add(Behaviour* b) {
        Entry e{{b->ExecutionOrder(), b->CreationIndex()}, b};
        auto it = std::upper_bound(behaviours.begin(), behaviours.end(), e,
                                   [](const Entry& a, const Entry& b2) { return a.key < b2.key; });
        behaviours.insert(it, e);
    }
    void Remove(Behaviour* b) {
        auto it = std::find_if(behaviours.begin(), behaviours.end(), [b](const Entry& e) { return e.behaviour == b; });
        if (it != behaviours.end()) behaviours.erase(it);
    }
    template <class F>
    void ForEach(F&& f) {
        // Nested passes (a callback running the loop) need their own snapshot.
        std::vector<std::pair<Behaviour*, std::shared_ptr<ObjectLife>>> local;
        auto& snap = snapshotInUse ? local : snapshot;
        bool outer = !snapshotInUse;
        snapshotInUse = true;
        snap.clear();
        for (auto& e : behaviours) snap.emplace_back(e.behaviour, e.behaviour->Life());
        for (auto& [b, life] : snap) {
            if (!life->object || b->IsDestroyPending()) continue;
            f(*b);
        }
        snap.clear();
        if (outer) snapshotInUse = false;
    }
    bool snapshotInUse = false;
};

Scene::Scene() : impl_(std::make_unique<Impl>()) {
    g_active = this;
    TimeInternals::ResetClocks();
}

Scene::~Scene() {
    impl_->destroying = true;
    // Each root goes as if destroyed alone: its subtree is disabled, then destroyed.
    while (!objects_.empty()) {
        GameObject* root = objects_.front().get();
        while (root->transform().Parent()) root = &root->transform().Parent()->gameObject();
        SceneInternals::Access::DestroyObjectNow(*this, *root);
    }
    systems_.clear();
    if (g_active == this) g_active = nullptr;
}

Scene* Scene::Active() { return g_active; }

std::unique_ptr<Scene> Scene::Load(const std::function<void(Scene&)>& build) {
    StartupHooks::RunBeforeScene();
    auto scene = std::make_unique<Scene>();
    if (build) build(*scene);
    StartupHooks::RunAfterScene(*scene);
    return scene;
}

GameObject* Scene::CreateObject(std::string name) {
    objects_.push_back(std::unique_ptr<GameObject>(new GameObject(*this, std::move(name))));
    return objects_.back().get();
}

GameObject* Scene::Find(std::string_view name) const {
    for (auto& o : objects_)
        if (!o->IsDestroyPending() && o->ActiveInHierarchy() && o->Name() == name) return o.get();
    return nullptr;
}

void Scene::SetRealtimeClock(std::function<double()> secondsSinceStart) {
    TimeInternals::SetRealtimeClock(std::move(secondsSinceStart));
}

void Scene::RunFixedStep() {
    TimeInternals::BeginFixedStep();
    SceneInternals::Access::RunPendingStarts(*this);
    impl_->ForEach([](Behaviour& b) {
        if (b.started_ && b.IsActiveAndEnabled()) b.FixedUpdate();
    });
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->AfterFixedUpdate(*this);
    TimeInternals::EndFixedStep();
}

void Scene::RunFrame(float deltaSeconds) {
    if (!(deltaSeconds >= 0.0f)) deltaSeconds = 0.0f;  // NaN or negative: no time passes
    double scaled = TimeInternals::BeginFrame(deltaSeconds);
    impl_->accumulator += scaled;
    const double step = Time::FixedDeltaTime();
    // A tiny tolerance keeps float deltas such as 0.02f from missing a step by rounding.
    while (step > 0.0 && impl_->accumulator + 1e-7 >= step) {
        impl_->accumulator -= step;
        RunFixedStep();
    }
    if (impl_->accumulator < 0.0) impl_->accumulator = 0.0;

    SceneInternals::Access::RunPendingStarts(*this);
    impl_->ForEach([](Behaviour& b) {
        if (b.started_ && b.IsActiveAndEnabled()) b.Update();
    });
    impl_->ForEach([](Behaviour& b) {
        if (b.started_ && b.IsActiveAndEnabled()) b.LateUpdate();
    });
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->AfterLateUpdate(*this);
    impl_->ForEach([](Behaviour& b) {
        if (b.started_ && b.IsActiveAndEnabled()) b.OnGUI();
    });
    FlushDestroys();
}

void Scene::Quit() {
    impl_->ForEach([](Behaviour& b) { b.OnApplicationQuit(); });
}

void Scene::FlushDestroys() {
    // Destroys asked for while flushing are carried out in the same flush.
    while (!impl_->pendingDestroy.empty()) {
        auto pending = std::move(impl_->pendingDestroy);
        impl_->pendingDestroy.clear();
        for (auto& h : pending) {
            Object* o = h.Get();
            if (!o) continue;
            if (auto* go = dynamic_cast<GameObject*>(o))
                SceneInternals::Access::DestroyObjectNow(*this, *go);
            else if (auto* c = dynamic_cast<Component*>(o))
                SceneInternals::Access::DestroyComponentNow(*this, *c);
        }
    }
}

namespace SceneInternals {

void Access::RunPendingStarts(Scene& scene) {
    scene.impl_->ForEach([](Behaviour& b) {
        if (!b.started_ && b.HasAwoken() && b.IsActiveAndEnabled()) {
            b.started_ = true;
            b.Start();
        }
    });
}

void Access::RegisterComponent(Scene& scene, Component& c) {
    c.creationIndex_ = ++g_creationCounter;
    if (auto* b = dynamic_cast<Behaviour*>(&c)) scene.impl_->Add(b);
}

void Access::WakeComponent(Component& c) {
    if (!c.awoken_) {
        c.awoken_ = true;
        c.Awake();
    }
    if (!c.IsAlive() || c.IsDestroyPending()) return;
    if (auto* b = dynamic_cast<Behaviour*>(&c); b && b->enabled_ && c.gameObject().ActiveInHierarchy()) EnableBehaviour(*b);
}

void Access::EnableBehaviour(Behaviour& b) {
    if (b.enabledCalled_) return;
    b.enabledCalled_ = true;
    b.OnEnable();
}

void Access::DisableBehaviour(Behaviour& b) {
    if (!b.enabledCalled_) return;
    b.enabledCalled_ = false;
    b.OnDisable();
}

void Access::QueueDestroy(Scene& scene, Object& obj) {
    if (obj.destroyPending_) return;
    obj.destroyPending_ = true;
    scene.impl_->pendingDestroy.emplace_back(&obj);
}

// OnDisable then OnDestroy of one component, leaving its memory in place.
void Access::TearDown(Scene& scene, Component& c) {
    c.destroyPending_ = true;
    if (auto* b = dynamic_cast<Behaviour*>(&c)) {
        DisableBehaviour(*b);
        scene.impl_->Remove(b);
    }
    if (c.awoken_) c.OnDestroy();
}

void Access::DestroyComponentNow(Scene& scene, Component& c) {
    if (!c.IsAlive()) return;
    TearDown(scene, c);
    GameObject& go = c.gameObject();
    auto it = std::find_if(go.components_.begin(), go.components_.end(),
                           [&c](const std::unique_ptr<Component>& p) { return p.get() == &c; });
    if (it != go.components_.end()) {
        std::unique_ptr<Component> keep = std::move(*it);
        go.components_.erase(it);
        keep->MarkDestroyed();
    }
}

void Access::DestroyObjectNow(Scene& scene, GameObject& go) {
    if (!go.IsAlive()) return;
    go.destroyPending_ = true;
    // Children go with their parent: disable and destroy the whole subtree first.
    std::vector<GameObject*> subtree;
    std::vector<GameObject*> stack{&go};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        subtree.push_back(g);
        auto& kids = g->transform().Children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(&(*it)->gameObject());
    }
    for (GameObject* g : subtree) {
        g->destroyPending_ = true;
        for (auto& c : g->components_)
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) DisableBehaviour(*b);
    }
    for (GameObject* g : subtree) {
        for (size_t i = 0; i < g->components_.size(); ++i) TearDown(scene, *g->components_[i]);
        for (auto& s : scene.systems_) s->OnObjectDestroyed(*g);
    }
    if (go.transform().Parent()) go.transform().SetParent(nullptr, false);
    // Free deepest first so no child outlives the parent it points at.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        GameObject* g = *it;
        while (!g->components_.empty()) {
            std::unique_ptr<Component> c = std::move(g->components_.back());
            g->components_.pop_back();
            c->MarkDestroyed();
        }
        g->MarkDestroyed();
        auto oit = std::find_if(scene.objects_.begin(), scene.objects_.end(),
                                [g](const std::unique_ptr<GameObject>& p) { return p.get() == g; });
        if (oit != scene.objects_.end()) {
            std::unique_ptr<GameObject> keep = std::move(*oit);
            scene.objects_.erase(oit);
        }
    }
}

}  // namespace SceneInternals
}  // namespace Tessaron::Engine
