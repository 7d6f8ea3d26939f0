#pragma once
// One multicast event type for any argument list. Handlers may subscribe, unsubscribe or
// raise the same event while it is being raised (a ship is deactivated inside its own death
// event): a raise walks a snapshot, and a handler removed during the raise is not called
// after its removal. Handlers added during a raise first run on the next raise.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Tessaron::Engine {

using EventToken = uint64_t;  // 0 is never a valid token

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;  // handlers belong to one event; copying would double-raise
    Event& operator=(const Event&) = delete;

    // `owner` lets a component drop all its handlers at once (UnsubscribeOwner).
    EventToken Subscribe(Handler fn, const void* owner = nullptr) {
        auto e = std::make_shared<Entry>();
        e->fn = std::move(fn);
        e->owner = owner;
        e->token = ++nextToken_;
        entries_.push_back(std::move(e));
        return entries_.back()->token;
    }

    void Unsubscribe(EventToken token) {
        if (token == 0) return;
        for (size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i]->token == token) {
                entries_[i]->alive = false;
                entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    }

    // Unsubscribe and zero the caller's token, the common "unsubscribe when disabled" form.
    void Unsubscribe(EventToken* token) {
        if (!token) return;
        Unsubscribe(*token);
        *token = 0;
    }

    void UnsubscribeOwner(const void* owner) {
        if (!owner) return;
        for (auto& e : entries_)
            if (e->owner == owner) e->alive = false;
        std::erase_if(entries_, [owner](const std::shared_ptr<Entry>& e) { return e->owner == owner; });
    }

    void Raise(Args... args) const {
        if (entries_.empty()) return;
        // Small snapshots stay off the heap for the common one- or two-handler case.
        if (entries_.size() <= kInline) {
            std::shared_ptr<Entry> snap[kInline];
            size_t n = entries_.size();
            for (size_t i = 0; i < n; ++i) snap[i] = entries_[i];
            for (size_t i = 0; i < n; ++i)
                if (snap[i]->alive) snap[i]->fn(args...);
            return;
        }
        std::vector<std::shared_ptr<Entry>> snap(entries_);
        for (auto& e : snap)
            if (e->alive) e->fn(args...);
    }
    void operator()(Args... args) const { Raise(args...); }

    bool HasSubscribers() const { return !entries_.empty(); }
    size_t SubscriberCount() const { return entries_.size(); }

    void Clear() {
        for (auto& e : entries_) e->alive = false;
        entries_.clear();
    }

private:
    struct Entry {
        Handler fn;
        const void* owner = nullptr;
        EventToken token = 0;
        bool alive = true;
    };
    static constexpr size_t kInline = 4;
    std::vector<std::shared_ptr<Entry>> entries_;
    EventToken nextToken_ = 0;
};

}  // namespace Tessaron::Engine
