#include "ServicesStore.h"

#include <algorithm>

namespace Tessaron::Services {

void MemoryStore::PutPlayer(const PlayerRecord& p) { players_[p.token] = p; }

PlayerRecord* MemoryStore::FindPlayerByToken(const std::string& token) {
    auto it = players_.find(token);
    return it == players_.end() ? nullptr : &it->second;
}

void MemoryStore::PutRoom(const RoomRecord& r) { rooms_[r.id] = r; }

RoomRecord* MemoryStore::FindRoom(const std::string& id) {
    auto it = rooms_.find(id);
    return it == rooms_.end() ? nullptr : &it->second;
}

void MemoryStore::EraseRoom(const std::string& id) { rooms_.erase(id); }

std::vector<RoomRecord*> MemoryStore::Rooms() {
    std::vector<RoomRecord*> out;
    out.reserve(rooms_.size());
    for (auto& [id, room] : rooms_) out.push_back(&room);
    std::sort(out.begin(), out.end(), [](const RoomRecord* a, const RoomRecord* b) { return a->createdOrder < b->createdOrder; });
    return out;
}

void MemoryStore::PutAllocation(const AllocationRecord& a) {
    if (auto* old = FindAllocation(a.id)) {
        byJoinCode_.erase(old->joinCode);
        byConnection_.erase(old->host.connectionData);
        byConnection_.erase(old->peer.connectionData);
    }
    allocations_[a.id] = a;
    if (!a.joinCode.empty()) byJoinCode_[a.joinCode] = a.id;
    byConnection_[a.host.connectionData] = a.id;
    byConnection_[a.peer.connectionData] = a.id;
}

AllocationRecord* MemoryStore::FindAllocation(const std::string& id) {
    auto it = allocations_.find(id);
    return it == allocations_.end() ? nullptr : &it->second;
}

AllocationRecord* MemoryStore::FindAllocationByJoinCode(const std::string& code) {
    auto it = byJoinCode_.find(code);
    return it == byJoinCode_.end() ? nullptr : FindAllocation(it->second);
}

AllocationRecord* MemoryStore::FindAllocationByConnection(const Bytes16& connectionData) {
    auto it = byConnection_.find(connectionData);
    return it == byConnection_.end() ? nullptr : FindAllocation(it->second);
}

void MemoryStore::EraseAllocation(const std::string& id) {
    auto* a = FindAllocation(id);
    if (!a) return;
    byJoinCode_.erase(a->joinCode);
    byConnection_.erase(a->host.connectionData);
    byConnection_.erase(a->peer.connectionData);
    allocations_.erase(id);
}

std::vector<AllocationRecord*> MemoryStore::Allocations() {
    std::vector<AllocationRecord*> out;
    for (auto& [id, a] : allocations_) out.push_back(&a);
    return out;
}

}  // namespace Tessaron::Services
