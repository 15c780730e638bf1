// Multicast events and hooks.
// Its header first: the header has no .cpp of its own to fail on an include it lacks.
#include "engine/core/event.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace {

// Raises events whose handlers change the subscriber list, and checks who is called in that raise
// and in the next. Tokens and owner addresses are the two ways to unsubscribe, and a hook differs
// from an event in returning a value to its caller.
TEST(Events, HandlersAddedDuringARaiseWaitRemovedOnesStopAtOnce) {
    Event<int> ev;
    std::vector<std::string> seen;
    // Declared ahead of the first handler, which captures it by reference and reads the token
    // filled in below.
    EventToken second = 0;
    ev.Subscribe([&](int v) {
        seen.push_back("first " + std::to_string(v));
        ev.Unsubscribe(second);  // removes a later handler mid-raise
        ev.Subscribe([&](int w) { seen.push_back("added " + std::to_string(w)); });
    });
    second = ev.Subscribe([&](int v) { seen.push_back("second " + std::to_string(v)); });

    ev.Raise(1);
    EXPECT_EQ(seen, (std::vector<std::string>{"first 1"}))
        << "the added handler waits for the next raise; the removed one is not called";
    seen.clear();
    // The first handler subscribes yet another copy here, which waits in turn, so "added 2"
    // appears once.
    ev.Raise(2);
    EXPECT_EQ(seen[0], "first 2");
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "second 2"), 0);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "added 2"), 1);
}

TEST(Events, UnsubscribeByTokenAndByOwner) {
    Event<> ev;
    int a = 0, b = 0, c = 0;
    // The owners serve only as addresses to match on; their values are not used.
    int ownerA = 0, ownerB = 0;
    ev.Subscribe([&] { ++a; }, &ownerA);
    ev.Subscribe([&] { ++a; }, &ownerA);
    auto tb = ev.Subscribe([&] { ++b; }, &ownerB);
    ev.Subscribe([&] { ++c; });
    ev.Raise();
    // One call removes both handlers of this owner, so a stays at 2 after the second raise.
    EXPECT_TRUE(ev.UnsubscribeOwner(&ownerA));
    EXPECT_TRUE(ev.Unsubscribe(tb));
    EXPECT_FALSE(ev.Unsubscribe(tb));
    ev.Raise();
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(c, 2);
    EXPECT_EQ(ev.size(), 1u);
}

TEST(Events, HandlerRemovingItselfIsSafe) {
    Event<> ev;
    int calls = 0;
    EventToken self = 0;
    self = ev.Subscribe([&] {
        ++calls;
        ev.Unsubscribe(self);
    });
    ev.Raise();
    ev.Raise();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(ev.empty());
}

TEST(Events, HookLastResultCountsAndFallbackWhenEmpty) {
    Hook<std::string(std::string)> hook;
    EXPECT_EQ(hook.Invoke("fallback", "x"), "fallback");
    hook.Subscribe([](std::string s) { return s + "-first"; });
    hook.Subscribe([](std::string s) { return s + "-last"; });
    // Each handler gets the caller's "x", not the result before it, or this would read
    // "x-first-last".
    EXPECT_EQ(hook.Invoke("fallback", "x"), "x-last");
}

}  // namespace
