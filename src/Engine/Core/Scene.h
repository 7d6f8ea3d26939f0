#pragma once
// The one scene: owns its game objects and per-scene systems (the physics world, the
// renderer's lists), and runs the frame:
//   fixed steps (accumulated scaled time, FixedDeltaTime each, capped catch-up), each:
//       pending Starts, every FixedUpdate, then each system's AfterFixedUpdate
//       (the physics step and its collision dispatch)
//   pending Starts, every Update, every LateUpdate, each system's AfterLateUpdate
//   (drawing), the interface pass (every OnGUI), then the deferred destroys.
// Tests drive it with RunFrame(delta) or RunFixedStep().
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "Engine/Core/GameObject.h"

namespace Tessaron::Engine {

class Scene;
class Behaviour;
namespace SceneInternals { struct Access; }

// Something the scene owns besides objects. Systems are made on first use by
// Scene::System<T>() and live as long as the scene.
class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    virtual void AfterFixedUpdate(Scene&) {}
    virtual void AfterLateUpdate(Scene&) {}
    // Around the interface pass: before the first OnGUI, before each behaviour's OnGUI
    // (so the interface layer can tell one behaviour's drawing from the next) and after the
    // last one.
    virtual void BeforeInterfacePass(Scene&) {}
    virtual void BeforeOnGUI(Scene&, const Behaviour&) {}
    virtual void AfterInterfacePass(Scene&) {}
    // Called when an object is destroyed, before its memory goes.
    virtual void OnObjectDestroyed(GameObject&) {}
};

class Scene {
public:
    Scene();
    ~Scene();  // destroys every object (OnDisable, OnDestroy) and every system
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The scene code runs in; set by construction, cleared when it is destroyed.
    static Scene* Active();

    // Start-up hooks before, the build function, start-up hooks after.
    static std::unique_ptr<Scene> Load(const std::function<void(Scene&)>& build);

    GameObject* CreateObject(std::string name = "GameObject");

    // One frame of `deltaSeconds` of unscaled time.
    void RunFrame(float deltaSeconds);
    // Exactly one fixed step (pending Starts, FixedUpdate, systems), as inside a frame.
    void RunFixedStep();
    // Calls OnApplicationQuit on every behaviour.
    void Quit();

    // Carry out every destroy asked for so far (the end-of-frame pass).
    void FlushDestroys();

    GameObject* Find(std::string_view name) const;  // first active object with that name
    const std::vector<std::unique_ptr<GameObject>>& Objects() const { return objects_; }

    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (auto& o : objects_) {
            if (o->IsDestroyPending() || (!includeInactive && !o->ActiveInHierarchy())) continue;
            if (T* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& o : objects_) {
            if (o->IsDestroyPending() || (!includeInactive && !o->ActiveInHierarchy())) continue;
            for (T* t : o->GetComponents<T>()) out.push_back(t);
        }
        return out;
    }

    template <class T>
    T& System() {
        for (auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return *t;
        systems_.push_back(std::make_unique<T>(*this));
        return static_cast<T&>(*systems_.back());
    }
    template <class T>
    T* FindSystem() const {
        for (auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) return t;
        return nullptr;
    }

    // Real time since start-up comes from this clock; tests substitute their own.
    void SetRealtimeClock(std::function<double()> secondsSinceStart);

private:
    friend class GameObject;
    friend class Component;
    friend class Behaviour;
    friend class Object;
    friend struct SceneInternals::Access;
    // ... implementation state lives in Scene.cpp
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<std::unique_ptr<SceneSystem>> systems_;
};

}  // namespace Tessaron::Engine
