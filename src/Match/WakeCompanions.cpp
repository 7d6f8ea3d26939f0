/*
 * Keeps one list of plain function pointers per host kind and calls them on a waking object. The
 * lists are process-wide, so a Scope sets them aside and restores them when it ends.
 */
#include "Match/WakeCompanions.h"

#include <algorithm>

namespace Tessaron::Core {

namespace {

std::vector<WakeCompanions::Adder> g_adders[CompanionHostCount];

std::vector<WakeCompanions::Adder>& ListOf(CompanionHost host) { return g_adders[static_cast<int>(host)]; }

}  // namespace

void WakeCompanions::Register(CompanionHost host, Adder add) {
    auto& list = ListOf(host);
    if (add && std::find(list.begin(), list.end(), add) == list.end()) list.push_back(add);
}

void WakeCompanions::Unregister(CompanionHost host, Adder add) {
    auto& list = ListOf(host);
    list.erase(std::remove(list.begin(), list.end(), add), list.end());
}

void WakeCompanions::AddTo(CompanionHost host, Engine::GameObject& object) {
    // A copy, so an adder that registers another cannot invalidate the walk.
    const std::vector<Adder> adders = ListOf(host);
    for (Adder add : adders) add(object);
}

WakeCompanions::Scope::Scope() {
    // A moved-from vector has no promised content, so the clear is what makes the list empty.
    for (int i = 0; i < CompanionHostCount; ++i) previous_[i] = std::move(g_adders[i]), g_adders[i].clear();
}

WakeCompanions::Scope::~Scope() {
    // Whatever was registered during the scope is dropped here.
    for (int i = 0; i < CompanionHostCount; ++i) g_adders[i] = std::move(previous_[i]);
}

}  // namespace Tessaron::Core
