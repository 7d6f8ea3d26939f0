/*
 * Builds the main camera object with its arena camera and ghost renderer, then a separate
 * starfield object that is given pointers to both cameras and so depends on them staying alive.
 */
#include "App/ArenaView.h"

#include "Dynamics/Flight/ToroidalWrap.h"
#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"
#include "Engine/Render/Camera.h"
#include "Engine/Render/MeshFilter.h"
#include "Engine/Render/MeshRenderer.h"
#include "Match/ArenaCamera.h"
#include "Match/StarfieldBackground.h"
#include "Match/WrapGhostRenderer.h"

namespace Tessaron::App {

using namespace Engine;

Camera* ArenaView::Add(Scene& scene) {
    GameObject* go = scene.CreateObject("Main Camera");
    go->transform().SetPosition({0, 0, -50});
    auto* cam = go->AddComponent<Camera>();
    // Taken from the arena's own half extents, so a change to its height needs no edit here.
    cam->SetOrthographicSize(Dynamics::ToroidalWrap::ArenaHalfExtents().y);
    cam->SetBackgroundColor(Color(0.015f, 0.02f, 0.045f));
    // Counted from the camera and not from z = 0, so moving the camera back uses up part of it.
    cam->SetFarClip(200.0f);
    auto* arena = go->AddComponent<Core::ArenaCamera>();
    go->AddComponent<Core::WrapGhostRenderer>();

    // Beyond the play plane as the camera sees it; the starfield keeps it there.
    GameObject* stars = scene.CreateObject("Starfield");
    stars->AddComponent<MeshFilter>()->SetSharedMesh(Core::StarfieldBackground::MakeQuadMesh());
    stars->AddComponent<MeshRenderer>()->SetSharedMaterial(Core::StarfieldBackground::MakeMaterial());
    auto* starfield = stars->AddComponent<Core::StarfieldBackground>();
    starfield->targetCamera = cam;
    starfield->arenaCamera = arena;
    return cam;
}

}  // namespace Tessaron::App
