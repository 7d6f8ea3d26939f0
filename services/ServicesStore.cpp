/*
 * Keeps the records in maps held by value, with index maps that lead from a second key back to the
 * main one, such as join code to allocation id. Each Put and Erase changes a record together with
 * its indexes. Pointers handed out stay valid until that record is erased, as std::map does not
 * move its nodes.
 */
#include "ServicesStore.h"

#include <algorithm>

namespace Tessaron::Services {

void MemoryStore::PutPlayer(const PlayerRecord& p) {
    players_[p.token] = p;
    tokenById_[p.id] = p.token;
}

PlayerRecord* MemoryStore::FindPlayer(const std::string& id) {
    auto it = tokenById_.find(id);
    return it == tokenById_.end() ? nullptr : FindPlayerByToken(it->second);
}

void MemoryStore::ErasePlayer(const std::string& id) {
    auto it = tokenById_.find(id);
    if (it == tokenById_.end()) return;
    // The record goes first, because its key is read from the index entry erased next.
    players_.erase(it->second);
    tokenById_.erase(it);
}

std::vector<PlayerRecord*> MemoryStore::Players() {
    std::vector<PlayerRecord*> out;
    out.reserve(players_.size());
    for (auto& [token, p] : players_) out.push_back(&p);
    return out;
}

PlayerRecord* MemoryStore::FindPlayerByToken(const std::string& token) {
    auto it = players_.find(token);
    return it == players_.end() ? nullptr : &it->second;
}

void MemoryStore::PutRoom(const RoomRecord& r) {
    // Without this, a room of order 3 put again with order 7 would be visited twice.
    if (auto* old = FindRoom(r.id)) roomByOrder_.erase(old->createdOrder);
    rooms_[r.id] = r;
    roomByOrder_[r.createdOrder] = r.id;
}

RoomRecord* MemoryStore::FindRoom(const std::string& id) {
    auto it = rooms_.find(id);
    return it == rooms_.end() ? nullptr : &it->second;
}

void MemoryStore::EraseRoom(const std::string& id) {
    auto it = rooms_.find(id);
    if (it == rooms_.end()) return;
    roomByOrder_.erase(it->second.createdOrder);
    rooms_.erase(it);
}

std::vector<RoomRecord*> MemoryStore::Rooms() {
    std::vector<RoomRecord*> out;
    out.reserve(rooms_.size());
    VisitRooms(false, [&](RoomRecord& r) {
        out.push_back(&r);
        return true;
    });
    return out;
}

void MemoryStore::VisitRooms(bool newestFirst, const std::function<bool(RoomRecord&)>& visit) {
    // The visitor must not erase rooms, since the loops below still hold an iterator into the
    // order index.
    auto step = [&](const std::string& id) { return visit(rooms_.at(id)); };
    if (newestFirst) {
        for (auto it = roomByOrder_.rbegin(); it != roomByOrder_.rend(); ++it)
            if (!step(it->second)) return;
    } else {
        for (auto& [order, id] : roomByOrder_)
            if (!step(id)) return;
    }
}

void MemoryStore::PutAllocation(const AllocationRecord& a) {
    // The old keys are read from the stored record, so a changed code or connection value must
    // come in a separate copy; edited in place first, its old entry would stay behind.
    if (auto* old = FindAllocation(a.id)) {
        byJoinCode_.erase(old->joinCode);
        byConnection_.erase(old->host.connectionData);
        byConnection_.erase(old->peer.connectionData);
    }
    allocations_[a.id] = a;
    // Allocations without a code stay out of the index, or they would all share one empty key.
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
    // The index keys are read from the record, so the record itself has to go last.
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
