#include "App/OnlinePlay.h"

#include "Engine/Core/GameObject.h"
#include "Engine/Core/Scene.h"
#include "Net/NetMatchSync.h"
#include "Net/NetSession.h"

namespace Tessaron::App {

void OnlinePlay::Add(Engine::Scene& scene) {
    Engine::GameObject* shipyard = scene.Find("Shipyard");
    if (!shipyard) return;
    // The session first: the synchronisation finds it when it wakes.
    if (!shipyard->GetComponent<Net::NetSession>()) shipyard->AddComponent<Net::NetSession>();
    if (!shipyard->GetComponent<Net::NetMatchSync>()) shipyard->AddComponent<Net::NetMatchSync>();
}

}  // namespace Tessaron::App
