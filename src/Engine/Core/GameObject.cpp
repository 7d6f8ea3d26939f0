/*
 * Creates objects in the active scene and turns changes of their active state into component
 * callbacks. SetActive compares the state in the hierarchy before and after through
 * HierarchyActivityMayHaveChanged, and the subtree is walked only when it flipped. Attach wakes a
 * new component itself when the object is already active. Registration, waking, disabling and
 * destruction all go through SceneInternals::Access.
 */
#include "Engine/Core/GameObject.h"

#include <stdexcept>

#include "Engine/Core/Log.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/SceneInternals.h"

namespace Tessaron::Engine {

GameObject::GameObject(Scene& scene, std::string name) : Object(std::move(name)), scene_(&scene), transform_(*this) {}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name) {
    Scene* scene = Scene::Active();
    if (!scene) throw std::logic_error("GameObject::Create with no active scene");
    return scene->CreateObject(std::move(name));
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Warning("Layer " + std::to_string(layer) + " is outside 0..31; ignored.", this);
        return;
    }
    layer_ = layer;
}

bool GameObject::ActiveInHierarchy() const {
    for (const Transform* t = &transform_; t; t = t->Parent())
        if (!t->gameObject().activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    // Read before the flag changes, since the walk starts only on a difference. Under an inactive
    // parent both readings are false, so just the flag changes and no callback runs.
    bool was = ActiveInHierarchy();
    activeSelf_ = active;
    HierarchyActivityMayHaveChanged(was);
}

void GameObject::HierarchyActivityMayHaveChanged(bool wasActive) {
    bool now = ActiveInHierarchy();
    if (now != wasActive) PropagateActivation(now);
}

void GameObject::PropagateActivation(bool active) {
    if (IsDestroyPending() && active) return;
    // Walk a copy: callbacks may add components or children. The copies live on the scene's
    // scratch stack (by index: a nested walk may grow it), so a walk allocates nothing once
    // the stack has grown to its depth.
    SceneInternals::ActivationScratch& scratch = SceneInternals::Access::Scratch(*scene_);
    auto& comps = scratch.components;
    const size_t firstComp = comps.size();
    for (auto& c : components_) comps.emplace_back(c.get());
    const size_t endComp = comps.size();
    for (size_t i = firstComp; i < endComp; ++i) {
        // Looked up afresh at each step, because an earlier callback may have destroyed this
        // component or made the stack grow and move.
        Component* c = comps[i].Get();
        if (!c || ActiveInHierarchy() != active) continue;  // a callback flipped it back
        if (active) {
            SceneInternals::Access::WakeComponent(*c);
        } else if (auto* b = dynamic_cast<Behaviour*>(c)) {
            SceneInternals::Access::DisableBehaviour(*b);
        }
    }
    // Back to where this walk began, so an enclosing walk finds its own entries on top again.
    comps.resize(firstComp);
    auto& kids = scratch.children;
    const size_t firstKid = kids.size();
    for (Transform* t : transform_.Children()) kids.emplace_back(&t->gameObject());
    const size_t endKid = kids.size();
    // A child switched off by itself was inactive before and stays so, whichever way its parent
    // flips.
    for (size_t i = firstKid; i < endKid; ++i)
        if (GameObject* k = kids[i].Get(); k && k->activeSelf_) k->PropagateActivation(active);
    kids.resize(firstKid);
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    // Owner and list entry are set before the wake, so Awake can already use gameObject() and find
    // this component.
    raw->owner_ = this;
    components_.push_back(std::move(c));
    SceneInternals::Access::RegisterComponent(*scene_, *raw);
    if (ActiveInHierarchy()) SceneInternals::Access::WakeComponent(*raw);
}

void GameObject::DoDestroy(bool immediate) {
    if (immediate)
        SceneInternals::Access::DestroyObjectNow(*scene_, *this);
    else
        SceneInternals::Access::QueueDestroy(*scene_, *this);
}

}  // namespace Tessaron::Engine
