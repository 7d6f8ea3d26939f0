/*
 * Stamps out a template: the object is placed before the recipe runs, so the recipe can already
 * read its final position and rotation.
 */
#include "Engine/Core/Prefab.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"

namespace Tessaron::Engine {

GameObject* Prefab::Instantiate(Scene& scene, Vec3 position, Quat rotation) const {
    if (!recipe_) return nullptr;
    GameObject* go = scene.CreateObject(name_);
    go->SetActive(false);
    go->transform().SetPositionAndRotation(position, rotation);
    recipe_(*go);
    go->SetActive(true);
    return go;
}

}  // namespace Tessaron::Engine
