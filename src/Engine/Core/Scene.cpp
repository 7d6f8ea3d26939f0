#include "Engine/Core/Scene.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>

#include "Engine/Core/Log.h"
#include "Engine/Core/SceneInternals.h"
#include "Engine/Core/StartupHooks.h"
#include "Engine/Core/Time.h"
#include "Engine/Core/TimeInternals.h"

namespace Tessaron::Engine {

namespace {
Scene* g_active = nullptr;
uint64_t g_creationCounter = 0;

// The behaviours of one callback kind in execution order, ties in creation order. A pass walks
// the list in place, and the list stays safe to change under it: an entry added during a pass
// (or a nested pass) shifts the pass's place instead of being visited twice, entries made
// after the pass began are passed over (as if the pass walked a copy taken when it began),
// and one removed is left as an empty slot that no pass visits. The slots are swept out in
// one go before the next pass that is not nested, so removing many behaviours (a class found
// not to override the callback, a scene torn down) costs one sweep, not one move each.
// Nothing is copied per pass.
class CallbackList {
public:
    CallbackList() { cursors_.reserve(8); }

    void Insert(Behaviour& b, int order, uint64_t index) {
        const Entry e{order, index, &b};
        auto it = std::upper_bound(entries_.begin(), entries_.end(), e, Less);
        const std::ptrdiff_t at = it - entries_.begin();
        entries_.insert(it, e);
        for (std::ptrdiff_t* c : cursors_)
            if (at <= *c) ++*c;
    }
    // Empty slots keep their keys, so the list stays sorted and searchable.
    void Erase(const Behaviour& b, int order, uint64_t index) {
        const Entry e{order, index, nullptr};
        auto it = std::lower_bound(entries_.begin(), entries_.end(), e, Less);
        if (it == entries_.end() || it->behaviour != &b) return;
        it->behaviour = nullptr;
        ++emptySlots_;
        // A list that no pass walks often (every behaviour's, read only at quit) would keep a
        // slot for each behaviour ever destroyed: swept once the empty slots are half of it,
        // so a long match neither grows it nor searches through its dead.
        if (cursors_.empty() && emptySlots_ * 2 > entries_.size() && entries_.size() >= 64) Sweep();
    }
    // Calls f on every listed behaviour that existed when the pass began and is not waiting
    // to be destroyed.
    template <class F>
    void ForEach(F&& f) {
        if (cursors_.empty() && emptySlots_) Sweep();
        const uint64_t last = g_creationCounter;
        std::ptrdiff_t i = 0;
        cursors_.push_back(&i);
        struct Pop {
            std::vector<std::ptrdiff_t*>& c;
            ~Pop() { c.pop_back(); }
        } pop{cursors_};
        for (; i < static_cast<std::ptrdiff_t>(entries_.size()); ++i) {
            const Entry& e = entries_[static_cast<size_t>(i)];
            if (!e.behaviour || e.index > last || e.behaviour->IsDestroyPending()) continue;
            f(*e.behaviour);
        }
    }

    size_t SizeForTests() const { return entries_.size(); }

private:
    void Sweep() {
        std::erase_if(entries_, [](const Entry& e) { return e.behaviour == nullptr; });
        emptySlots_ = 0;
    }
    struct Entry {
        int order;
        uint64_t index;
        Behaviour* behaviour;  // null: removed, waiting for the sweep
    };
    static bool Less(const Entry& a, const Entry& b) {
        return a.order != b.order ? a.order < b.order : a.index < b.index;
    }
    std::vector<Entry> entries_;
    std::vector<std::ptrdiff_t*> cursors_;  // the place of every pass in progress, innermost last
    size_t emptySlots_ = 0;
};

constexpr size_t CallbackKinds = static_cast<size_t>(SceneInternals::Callback::Count);
}  // namespace

struct Scene::Impl {
    // Every behaviour (for OnApplicationQuit), those woken but not yet started, and, per
    // callback kind, the started ones whose class overrides it (as far as is known yet).
    CallbackList all;
    CallbackList pendingStart;
    std::array<CallbackList, CallbackKinds> callbacks;
    std::vector<Handle<Object>> pendingDestroy;
    std::vector<Handle<Object>> flushing;
    SceneInternals::ActivationScratch activation;
    double accumulator = 0.0;
    bool destroying = false;

    CallbackList& List(SceneInternals::Callback kind) { return callbacks[static_cast<size_t>(kind)]; }
    void Forget(Behaviour& b) {
        const int order = b.executionOrder_;
        const uint64_t index = b.CreationIndex();
        all.Erase(b, order, index);
        pendingStart.Erase(b, order, index);
        for (CallbackList& list : callbacks) list.Erase(b, order, index);
    }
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
    impl_->List(SceneInternals::Callback::FixedUpdate).ForEach([](Behaviour& b) {
        if (b.IsActiveAndEnabled()) b.FixedUpdate();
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
    impl_->List(SceneInternals::Callback::Update).ForEach([](Behaviour& b) {
        if (b.IsActiveAndEnabled()) b.Update();
    });
    impl_->List(SceneInternals::Callback::LateUpdate).ForEach([](Behaviour& b) {
        if (b.IsActiveAndEnabled()) b.LateUpdate();
    });
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->AfterLateUpdate(*this);
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->BeforeInterfacePass(*this);
    impl_->List(SceneInternals::Callback::OnGUI).ForEach([this](Behaviour& b) {
        if (!b.IsActiveAndEnabled()) return;
        for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->BeforeOnGUI(*this, b);
        b.OnGUI();
    });
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->AfterInterfacePass(*this);
    FlushDestroys();
}

void Scene::Quit() {
    impl_->all.ForEach([](Behaviour& b) { b.OnApplicationQuit(); });
}

void Scene::FlushDestroys() {
    // Destroys asked for while flushing are carried out in the same flush.
    while (!impl_->pendingDestroy.empty()) {
        // Swapped with a kept list, so a flush reuses both buffers.
        std::vector<Handle<Object>> pending;
        pending.swap(impl_->flushing);
        pending.swap(impl_->pendingDestroy);
        for (auto& h : pending) {
            Object* o = h.Get();
            if (!o) continue;
            if (auto* go = dynamic_cast<GameObject*>(o))
                SceneInternals::Access::DestroyObjectNow(*this, *go);
            else if (auto* c = dynamic_cast<Component*>(o))
                SceneInternals::Access::DestroyComponentNow(*this, *c);
        }
        pending.clear();
        if (impl_->flushing.capacity() < pending.capacity()) impl_->flushing.swap(pending);
    }
}

namespace SceneInternals {

void Access::RunPendingStarts(Scene& scene) {
    Scene::Impl& im = *scene.impl_;
    im.pendingStart.ForEach([&im](Behaviour& b) {
        if (b.started_ || !b.IsActiveAndEnabled()) return;
        b.started_ = true;
        // From now on it hears the per-step callbacks (until its class turns out not to
        // override one of them).
        const int order = b.executionOrder_;
        const uint64_t index = b.CreationIndex();
        im.pendingStart.Erase(b, order, index);
        for (CallbackList& list : im.callbacks) list.Insert(b, order, index);
        b.Start();
    });
}

void Access::RegisterComponent(Scene& scene, Component& c) {
    c.creationIndex_ = ++g_creationCounter;
    if (auto* b = dynamic_cast<Behaviour*>(&c)) {
        b->executionOrder_ = b->ExecutionOrder();
        scene.impl_->all.Insert(*b, b->executionOrder_, c.creationIndex_);
    }
}

void Access::Silence(Behaviour& b, Callback kind) {
    b.gameObject().GetScene().impl_->List(kind).Erase(b, b.executionOrder_, b.CreationIndex());
}

ActivationScratch& Access::Scratch(Scene& scene) { return scene.impl_->activation; }

size_t Access::ListedBehaviours(const Scene& scene) { return scene.impl_->all.SizeForTests(); }

void Access::WakeComponent(Component& c) {
    if (!c.awoken_) {
        c.awoken_ = true;
        if (auto* b = dynamic_cast<Behaviour*>(&c))
            c.gameObject().GetScene().impl_->pendingStart.Insert(*b, b->executionOrder_, c.creationIndex_);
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
        scene.impl_->Forget(*b);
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
