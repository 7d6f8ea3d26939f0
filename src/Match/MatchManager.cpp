#include "Match/MatchManager.h"

#include "Dynamics/Ship/ShipVoxelBody.h"
#include "Engine/Core/StartupHooks.h"

namespace Tessaron::Core {

namespace {
MatchManager* g_instance = nullptr;

void ResetMatchManager() { g_instance = nullptr; }
TESSARON_BEFORE_SCENE(ResetMatchManager);
}  // namespace

MatchManager* MatchManager::Instance() { return g_instance; }

void MatchManager::Awake() { g_instance = this; }

void MatchManager::OnDestroy() {
    if (g_instance == this) g_instance = nullptr;
}

void MatchManager::SetShip(int seat, VoxelSystem::ShipVoxelBody* ship) {
    if (seat < 0) return;
    const auto index = static_cast<size_t>(seat);
    if (ships_.size() <= index) ships_.resize(index + 1);
    ships_[index] = ship;
}

const VoxelSystem::ShipBudget& MatchManager::SalvagePrices() const {
    static const VoxelSystem::ShipBudget defaults = VoxelSystem::ShipBudget::Default();
    return salvagePrices_ ? *salvagePrices_ : defaults;
}

}  // namespace Tessaron::Core
