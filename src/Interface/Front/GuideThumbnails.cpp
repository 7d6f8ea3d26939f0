/*
 * Makes the guide's planet and saucer pictures in one go and hands out the same textures
 * afterwards. EnsureRendered calls RenderPlanet and RenderSaucer, and each stands a temporary
 * object at the stage, has Capture draw it, and destroys it. The two handles and the attempted
 * flag are shared by the whole program, so Planet and Saucer return null until the rendering has
 * run, and afterwards too when a source was missing.
 */
#include "Interface/Front/GuideThumbnails.h"

#include <vector>

#include "Dynamics/Weapons/AlienUfo.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Object.h"
#include "Engine/Core/Scene.h"
#include "Engine/Core/StartupHooks.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/MeshFilter.h"
#include "Engine/Render/MeshRenderer.h"
#include "Engine/Render/Texture.h"

namespace Tessaron::Core {

using namespace Engine;

namespace {

Handle<RenderTexture> g_planet, g_saucer;
bool g_attempted = false;

// One picture of whatever stands on the staging layer round `centre`.
RenderTexture* Capture(Scene& scene, Vec3 centre, float halfHeight) {
    GameObject* go = scene.CreateObject("GuideThumbCamera");
    go->transform().SetPosition(centre + Vec3(0, 0, -20));
    auto* camera = go->AddComponent<Camera>();
    // Kept disabled so that the explicit Render call below is its single drawing.
    camera->SetEnabled(false);  // renders only when told
    camera->SetOrthographicSize(halfHeight);
    camera->SetNearClip(0.1f);
    camera->SetFarClip(60.0f);
    camera->SetCullingMask(1u << GuideThumbnails::Layer);
    camera->SetClearFlags(CameraClear::SolidColor);
    camera->SetBackgroundColor({0.03f, 0.06f, 0.1f, 1});
    RenderTexture* texture = RenderTexture::Create(GuideThumbnails::Size, GuideThumbnails::Size, 16,
                                                   RenderTextureFormat::ARGB32, 4, "GuideThumb");
    camera->SetTargetTexture(texture);
    camera->Render();
    // The target is taken off before the camera is destroyed, because the texture is handed on to
    // the caller.
    camera->SetTargetTexture(nullptr);
    Object::DestroyImmediate(go);
    return texture;
}

RenderTexture* RenderPlanet(Scene& scene) {
    GameObject* planet = scene.Find(GuideThumbnails::PlanetObject);
    if (!planet) return nullptr;
    auto* filter = planet->GetComponent<MeshFilter>();
    auto* renderer = planet->GetComponent<MeshRenderer>();
    if (!filter || !renderer || !filter->SharedMesh()) return nullptr;
    // The copy has no parent, so the planet's world scale becomes its local scale and it keeps its
    // size.
    const Vec3 scale = planet->transform().LossyScale();
    GameObject* staged = scene.CreateObject("GuidePlanetThumb");
    staged->SetLayer(GuideThumbnails::Layer);
    staged->transform().SetPosition(GuideThumbnails::Stage);
    staged->transform().SetLocalScale(scale);
    staged->AddComponent<MeshFilter>()->SetSharedMesh(filter->SharedMesh());
    auto* copy = staged->AddComponent<MeshRenderer>();
    copy->SetSharedMaterials(renderer->SharedMaterials());
    // The round's colours live in the planet's property block.
    copy->SetPropertyBlock(renderer->PropertyBlock());
    // A scale of 10 gives a half-height of 6.2, so a mesh one unit across fills 10 of the 12.4
    // units shown.
    RenderTexture* picture = Capture(scene, GuideThumbnails::Stage, 0.62f * scale.x);
    staged->SetActive(false);
    Object::DestroyImmediate(staged);
    return picture;
}

RenderTexture* RenderSaucer(Scene& scene) {
    GameObject* staged = scene.CreateObject("GuideSaucerThumb");
    staged->transform().SetPosition(GuideThumbnails::Stage);
    staged->AddComponent<Dynamics::AlienUfo>();  // builds its saucer and hides it
    RenderTexture* picture = nullptr;
    if (auto* renderer = staged->GetComponentInChildren<MeshRenderer>(true)) {
        renderer->SetEnabled(true);
        staged->SetLayer(GuideThumbnails::Layer);
        // Capture's mask goes by layer, so the object that carries the renderer must be on it,
        // even when that is a child.
        renderer->gameObject().SetLayer(GuideThumbnails::Layer);
        picture = Capture(scene, GuideThumbnails::Stage, 1.5f);
    }
    staged->SetActive(false);
    Object::DestroyImmediate(staged);
    return picture;
}

void ResetThumbnails() { GuideThumbnails::ResetStatics(); }
TESSARON_BEFORE_SCENE(ResetThumbnails);

}  // namespace

void GuideThumbnails::ResetStatics() {
    g_planet = nullptr;
    g_saucer = nullptr;
    g_attempted = false;
}

void GuideThumbnails::EnsureRendered(Scene& scene) {
    if (g_attempted) return;
    // Set before the rendering, so a missing planet or saucer is not tried again on later calls;
    // ResetStatics alone allows another attempt.
    g_attempted = true;
    g_planet = RenderPlanet(scene);
    g_saucer = RenderSaucer(scene);
}

Texture* GuideThumbnails::Planet() { return g_planet.Get(); }
Texture* GuideThumbnails::Saucer() { return g_saucer.Get(); }
bool GuideThumbnails::Attempted() { return g_attempted; }

}  // namespace Tessaron::Core
