#pragma once
// The base of everything a component may hold a reference to without owning it (game
// objects, components, and the render and audio assets). A Handle<T> to such a thing reads
// as null once it has been destroyed, so no component ever keeps a dangling pointer.
#include <cstdint>
#include <memory>
#include <string>

namespace Tessaron::Engine {

class Object;
namespace SceneInternals { struct Access; }

// Shared between an object and the handles to it; outlives the object.
struct ObjectLife {
    Object* object = nullptr;  // null once destroyed
};

class Object {
public:
    explicit Object(std::string name = {});
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    uint64_t InstanceId() const { return id_; }

    // False from the moment the object is destroyed (the end of the frame for Destroy).
    bool IsAlive() const { return life_->object != nullptr; }
    // True once Destroy was asked for, before the end of the frame carries it out.
    bool IsDestroyPending() const { return destroyPending_; }

    // Deferred to the end of the current frame: the game object's or component's
    // behaviours are disabled, then destroyed (children with their parent). Outside a
    // scene loop the destroy happens at the next frame's end. Null is ignored.
    static void Destroy(Object* obj);
    // At once, with the same callbacks.
    static void DestroyImmediate(Object* obj);

    const std::shared_ptr<ObjectLife>& Life() const { return life_; }

protected:
    // Called by the owner just before the memory goes: handles read null from here on.
    void MarkDestroyed() { life_->object = nullptr; }
    // What Destroy means for this kind of object; assets override it to free themselves.
    virtual void DoDestroy(bool immediate);

private:
    friend class Scene;
    friend struct SceneInternals::Access;
    std::string name_;
    uint64_t id_;
    bool destroyPending_ = false;
    std::shared_ptr<ObjectLife> life_;
};

// A weak reference: Get() is null once the target is destroyed.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* obj) { Reset(obj); }  // NOLINT: implicit by design, like assigning a pointer

    void Reset(T* obj = nullptr) {
        ptr_ = obj;
        life_ = obj ? static_cast<const Object*>(obj)->Life() : nullptr;
    }
    T* Get() const { return (life_ && life_->object) ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Handle& o) const { return Get() == o.Get(); }
    bool operator==(const T* o) const { return Get() == o; }

private:
    T* ptr_ = nullptr;
    std::shared_ptr<ObjectLife> life_;
};

}  // namespace Tessaron::Engine
