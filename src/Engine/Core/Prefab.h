#pragma once
// A scene object kept as a recipe and copied on demand: the game's templates (the ship every
// seat flies) are described once by the scene and stamped out each round. A copy is made
// inactive, given its components by the recipe, placed, and only then woken, so that every
// component of the copy finds all the others when it wakes, whatever order they were added in.
#include <functional>
#include <string>

#include "Engine/Core/Math.h"

namespace Tessaron::Engine {

class GameObject;
class Scene;

class Prefab {
public:
    using Recipe = std::function<void(GameObject&)>;

    Prefab() = default;
    Prefab(std::string name, Recipe recipe) : name_(std::move(name)), recipe_(std::move(recipe)) {}

    explicit operator bool() const { return static_cast<bool>(recipe_); }
    const std::string& Name() const { return name_; }

    // A new root object in the scene named as the template, at the given placement, active.
    // Null when the template is empty.
    GameObject* Instantiate(Scene& scene, Vec3 position, Quat rotation) const;

private:
    std::string name_;
    Recipe recipe_;
};

}  // namespace Tessaron::Engine
