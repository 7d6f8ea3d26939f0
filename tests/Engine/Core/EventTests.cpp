#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Engine/Core/Event.h"

using Tessaron::Engine::Event;
using Tessaron::Engine::EventToken;

TEST(Event, HandlersMayChangeTheListDuringARaise) {
    Event<int> ev;
    std::vector<std::string> log;
    EventToken second = 0;
    EventToken first = ev.Subscribe([&](int v) {
        log.push_back("first " + std::to_string(v));
        ev.Unsubscribe(second);  // removed during the raise: not called after
        ev.Subscribe([&](int w) { log.push_back("added " + std::to_string(w)); });
    });
    second = ev.Subscribe([&](int) { log.push_back("second"); });
    ev.Raise(1);
    EXPECT_EQ(log, (std::vector<std::string>{"first 1"}));
    log.clear();
    ev.Unsubscribe(first);
    ev.Raise(2);
    EXPECT_EQ(log, (std::vector<std::string>{"added 2"}));
}

TEST(Event, ReentrantRaiseAndSelfUnsubscribe) {
    Event<> ev;
    int depth = 0, calls = 0;
    EventToken t = 0;
    t = ev.Subscribe([&] {
        ++calls;
        if (depth++ == 0) ev.Raise();  // a handler raising the same event
        ev.Unsubscribe(&t);
    });
    ev.Raise();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(t, 0u);
    EXPECT_FALSE(ev.HasSubscribers());
}

TEST(Event, OwnerUnsubscribeAndClear) {
    Event<> ev;
    int a = 0, b = 0;
    int ownerA, ownerB;
    for (int i = 0; i < 6; ++i) ev.Subscribe([&] { ++a; }, &ownerA);  // more than the inline snapshot
    ev.Subscribe([&] { ++b; }, &ownerB);
    ev.Raise();
    EXPECT_EQ(a, 6);
    ev.UnsubscribeOwner(&ownerA);
    ev.Raise();
    EXPECT_EQ(a, 6);
    EXPECT_EQ(b, 2);
    ev.Clear();
    EXPECT_FALSE(ev.HasSubscribers());
    ev.Raise();
    EXPECT_EQ(b, 2);
}

TEST(Event, ClearDuringRaiseStopsTheRest) {
    Event<> ev;
    int later = 0;
    ev.Subscribe([&] { ev.Clear(); });
    ev.Subscribe([&] { ++later; });
    ev.Raise();
    EXPECT_EQ(later, 0);
}

// A handler may destroy the event it is raised from (an object destroyed inside its own
// event): every raise in progress goes on through the handlers it began with.
TEST(Event, DestroyedByItsOwnHandlerDuringARaise) {
    auto ev = std::make_unique<Event<int>>();
    std::vector<std::string> log;
    ev->Subscribe([&](int d) {
        log.push_back("a" + std::to_string(d));
        if (d == 0) ev->Raise(1);
    });
    ev->Subscribe([&](int d) {
        log.push_back("b" + std::to_string(d));
        if (d == 1) ev.reset();
    });
    ev->Subscribe([&](int d) { log.push_back("c" + std::to_string(d)); });
    ev->Raise(0);
    EXPECT_FALSE(ev);
    // The inner raise (from a0) destroys the event at b1 and still calls c1; the outer raise
    // then goes on with b0 and c0.
    EXPECT_EQ(log, (std::vector<std::string>{"a0", "a1", "b1", "c1", "b0", "c0"}));
}

// Removals during a raise are only marked; the counts the game reads stay right throughout.
TEST(Event, SubscriberCountsDuringAndAfterARaise) {
    Event<> ev;
    int owner = 0;
    size_t seenInside = 99;
    EventToken self = 0;
    self = ev.Subscribe([&] {
        ev.Unsubscribe(&self);
        ev.UnsubscribeOwner(&owner);
        ev.Subscribe([] {});
        seenInside = ev.SubscriberCount();
    });
    for (int i = 0; i < 5; ++i) ev.Subscribe([] {}, &owner);
    ev.Subscribe([] {});
    ev.Raise();
    EXPECT_EQ(seenInside, 2u);  // the plain one made before, and the one added inside
    EXPECT_EQ(ev.SubscriberCount(), 2u);
    ev.Clear();
    EXPECT_FALSE(ev.HasSubscribers());
}
