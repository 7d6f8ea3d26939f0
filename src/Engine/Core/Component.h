#pragma once
// Components live on game objects. A Behaviour has an enabled flag and the lifecycle
// callbacks the scene loop calls:
//   Awake        when added to an active object, or at its object's first activation
//   OnEnable     after Awake, and whenever it becomes enabled and active in hierarchy
//   Start        once, before its first FixedUpdate or Update
//   FixedUpdate  every fixed step;  Update / LateUpdate every frame;  OnGUI each interface pass
//   OnDisable    when disabled, deactivated or about to be destroyed
//   OnDestroy    when destroyed (only if it had woken)
//   OnApplicationQuit  when the application quits
// Inside one callback kind, behaviours run by ExecutionOrder() (lower first), ties in the
// order they were created.
//
// A step walks only the behaviours that override a callback: the scene keeps one list per
// kind, and the base class's empty version of a callback, the first time it runs, takes its
// behaviour off that kind's list (or, for the collision callbacks, marks it deaf to them), so
// a class that does not override it is called at most once, with no effect. An override must
// therefore never call the Behaviour base version of a per-step callback.
#include <cstdint>
#include <string>

#include "Engine/Core/Object.h"

namespace Tessaron::Engine {

class GameObject;
class Transform;
class Scene;
struct Collision;  // defined by the physics layer
namespace SceneInternals { struct Access; }

class Component : public Object {
public:
    ~Component() override;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;

    // Creation order across the scene; ties in execution order break by it.
    uint64_t CreationIndex() const { return creationIndex_; }
    bool HasAwoken() const { return awoken_; }

protected:
    Component();
    virtual void Awake() {}
    virtual void OnDestroy() {}
    void DoDestroy(bool immediate) override;

private:
    friend class GameObject;
    friend class Scene;
    friend struct SceneInternals::Access;
    GameObject* owner_ = nullptr;
    uint64_t creationIndex_ = 0;
    bool awoken_ = false;
};

class Behaviour : public Component {
public:
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and its object active in hierarchy: the state in which callbacks run.
    bool IsActiveAndEnabled() const;

    virtual int ExecutionOrder() const { return 0; }

protected:
    virtual void OnEnable() {}
    virtual void Start() {}
    // The base versions of these do nothing but take the behaviour off their callback list.
    virtual void FixedUpdate();
    virtual void Update();
    virtual void LateUpdate();
    virtual void OnGUI();
    virtual void OnDisable() {}
    virtual void OnApplicationQuit() {}
    // Collision callbacks, dispatched after the physics step (see Physics.h). The base
    // versions mark the behaviour as not listening, so the dispatch passes it over.
    virtual void OnCollisionEnter(const Collision&);
    virtual void OnCollisionStay(const Collision&);

private:
    friend class GameObject;
    friend class Scene;
    friend class PhysicsWorld;
    friend struct SceneInternals::Access;
    static constexpr uint8_t DeafToEnter = 1, DeafToStay = 2;
    bool HearsCollisionEnter() const { return (deaf_ & DeafToEnter) == 0; }
    bool HearsCollisionStay() const { return (deaf_ & DeafToStay) == 0; }
    bool enabled_ = true;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
    uint8_t deaf_ = 0;            // collision callbacks the class does not override
    int executionOrder_ = 0;      // ExecutionOrder() as read when the scene listed it
};

}  // namespace Tessaron::Engine

// Component's finder templates are defined with GameObject; any file that can call them gets
// the definitions too, whichever of the two headers it included first.
#include "Engine/Core/GameObject.h"
