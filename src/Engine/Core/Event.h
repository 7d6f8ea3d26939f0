#pragma once
// One multicast event type for any argument list. Handlers may subscribe, unsubscribe or
// raise the same event while it is being raised (a ship is deactivated inside its own death
// event): a raise walks the handlers that were there when it began, and a handler removed
// during the raise is not called after its removal. Handlers added during a raise first run
// on the next raise. A raise copies nothing: removals during a raise only mark the handler,
// and the list is compacted when the outermost raise ends. An event destroyed by one of its
// own handlers hands its handlers to the raise still walking them.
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
    ~Event() {
        if (!raises_) return;
        // Destroyed by one of its own handlers: the raises in progress keep walking the list.
        Raising* outermost = raises_;
        while (outermost->outer) outermost = outermost->outer;
        outermost->orphaned = std::move(entries_);
        for (Raising* r = raises_; r; r = r->outer) {
            r->list = &outermost->orphaned;
            r->event = nullptr;
        }
    }

    // `owner` lets a component drop all its handlers at once (UnsubscribeOwner).
    EventToken Subscribe(Handler fn, const void* owner = nullptr) {
        auto e = std::make_unique<Entry>();
        e->fn = std::move(fn);
        e->owner = owner;
        e->token = ++nextToken_;
        entries_.push_back(std::move(e));
        ++live_;
        return nextToken_;
    }

    void Unsubscribe(EventToken token) {
        if (token == 0) return;
        for (size_t i = 0; i < entries_.size(); ++i) {
            Entry& e = *entries_[i];
            if (e.token != token || !e.alive) continue;
            e.alive = false;
            --live_;
            if (raises_)
                dead_ = true;
            else
                entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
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
            if (e->alive && e->owner == owner) {
                e->alive = false;
                --live_;
                dead_ = true;
            }
        if (!raises_) Compact();
    }

    void Raise(Args... args) const {
        if (entries_.empty()) return;
        Raising r(*this);
        const size_t n = entries_.size();
        for (size_t i = 0; i < n && i < r.list->size(); ++i) {
            Entry& e = *(*r.list)[i];
            if (e.alive) e.fn(args...);
        }
    }
    void operator()(Args... args) const { Raise(args...); }

    bool HasSubscribers() const { return live_ > 0; }
    size_t SubscriberCount() const { return live_; }

    void Clear() {
        for (auto& e : entries_) e->alive = false;
        live_ = 0;
        dead_ = true;
        if (!raises_) Compact();
    }

private:
    struct Entry {
        Handler fn;
        const void* owner = nullptr;
        EventToken token = 0;
        bool alive = true;
    };
    using List = std::vector<std::unique_ptr<Entry>>;
    // One raise in progress, on the raising call's stack; it ends even if a handler throws.
    struct Raising {
        explicit Raising(const Event& e) : outer(e.raises_), list(&e.entries_), event(&e) { e.raises_ = this; }
        ~Raising() {
            if (!event) return;  // the event is gone; `orphaned` frees what it was handed
            event->raises_ = outer;
            if (!outer && event->dead_) event->Compact();
        }
        Raising(const Raising&) = delete;
        Raising& operator=(const Raising&) = delete;
        Raising* outer;
        const List* list;
        const Event* event;  // null once the event is destroyed
        List orphaned;       // the list, when the event went during this (outermost) raise
    };

    void Compact() const {
        std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return !e->alive; });
        dead_ = false;
    }

    mutable List entries_;
    mutable Raising* raises_ = nullptr;  // innermost raise in progress
    mutable bool dead_ = false;          // entries marked removed, waiting for the compaction
    size_t live_ = 0;
    EventToken nextToken_ = 0;
};

}  // namespace Tessaron::Engine
