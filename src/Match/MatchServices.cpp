/*
 * Implements three Dynamics interfaces on top of Core's own classes, so that Dynamics code can use
 * them without including Core. The objects hold no state: each call is passed on to a component,
 * to ShotView or to whichever MatchManager is current. Register hands out their addresses, which
 * stay valid because they are globals.
 */
#include "Match/MatchServices.h"

#include "Dynamics/Services/MatchView.h"
#include "Dynamics/Services/ShotViewLink.h"
#include "Dynamics/Services/WrappedImages.h"
#include "Engine/Core/GameObject.h"
#include "Match/ArenaFraming.h"
#include "Match/MatchManager.h"
#include "Match/ShotView.h"
#include "Match/WrapGhost.h"

namespace Tessaron::Core {

namespace {

using Engine::Vec2;

class WrapGhostImages final : public Dynamics::WrappedImages {
public:
    void Mark(Engine::GameObject& go) override {
        // Marking an object twice leaves it with one WrapGhost.
        if (!go.GetComponent<WrapGhost>()) go.AddComponent<WrapGhost>();
    }
};

class ShotViewService final : public Dynamics::ShotViewLink {
public:
    void Attach(Engine::GameObject& poolHost) override { ShotView::GetOrCreate(poolHost); }
    bool TryGet(Vec2& centre, Vec2& half) const override { return ShotView::TryGet(centre, half); }
    Vec2 Shift(Vec2 from, Vec2 to, Vec2 arenaHalf) const override {
        // Each axis is wrapped on its own, against its own half extent.
        return Vec2(ArenaFraming::WrapDelta(to.x - from.x, arenaHalf.x), ArenaFraming::WrapDelta(to.y - from.y, arenaHalf.y));
    }
    bool HasLeft(Vec2 offset, Vec2 velocity, Vec2 half) const override {
        return ShotView::HasLeft(offset, velocity, half, ShotView::EdgeMargin);
    }
};

class MatchManagerView final : public Dynamics::MatchView {
public:
    bool IsRunning() const override {
        const MatchManager* match = MatchManager::Instance();
        return match && match->State() == MatchState::Running;
    }
    const ShipList& Ships() const override {
        // The caller gets a reference, so the empty list must outlive the call.
        static const ShipList none;
        const MatchManager* match = MatchManager::Instance();
        return match ? match->Ships() : none;
    }
    const VoxelSystem::ShipBudget& SalvagePrices() const override {
        // Looked up anew at each call, since the manager can change or vanish between scenes.
        const MatchManager* match = MatchManager::Instance();
        return match ? match->SalvagePrices() : DefaultPrices();
    }
};

WrapGhostImages g_images;
ShotViewService g_shotView;
MatchManagerView g_matchView;

}  // namespace

// Must run before anything asks for these services.
void MatchServices::Register() {
    Engine::Service<Dynamics::WrappedImages>::Register(&g_images);
    Engine::Service<Dynamics::ShotViewLink>::Register(&g_shotView);
    Engine::Service<Dynamics::MatchView>::Register(&g_matchView);
}

}  // namespace Tessaron::Core
