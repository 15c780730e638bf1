// A component's subscriptions end with it: its handlers leave the events that outlive it when it is
// destroyed, and an event whose source went first is never touched again.
// Its header first: the header has no .cpp of its own to fail on an include it lacks.
#include "engine/core/subscriptions.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/node.h"
#include "engine/core/weak_call.h"
#include "support/engine_fixture.h"

namespace {

engine::Event<int> longLived;

class Relay : public engine::Component {};

// Counts the holder's leaving, which reads the event.
struct CountingEvent : engine::Event<int> {
    bool UnsubscribeOwner(const void* owner) {
        ++leaves;
        return engine::Event<int>::UnsubscribeOwner(owner);
    }
    int leaves = 0;
};

class Listener : public engine::Component {
public:
    void OnHeard(int value) { heard += value; }
    int heard = 0;
    engine::Subscriptions subscriptions;
};

class SubscriptionsTest : public testsupport::EngineTest {
protected:
    void TearDown() override { longLived.Clear(); }
};

TEST_F(SubscriptionsTest, AHandlerLeavesAnEventThatOutlivesItsComponent) {
    engine::Node* node = engine.CreateNode("listener");
    auto* listener = node->AddComponent<Listener>();
    const size_t before = longLived.size();
    listener->subscriptions.Add(longLived, engine::WeakCall(listener, &Listener::OnHeard));
    longLived.Raise(2);
    EXPECT_EQ(listener->heard, 2);
    EXPECT_EQ(longLived.size(), before + 1);
    engine.Destroy(node);
    Frames(1);
    EXPECT_EQ(longLived.size(), before) << "the handler went with the component";
}

TEST_F(SubscriptionsTest, AnEventWhoseSourceWentFirstIsLeftAlone) {
    // The event outlives its stated source here only so that the test can see it is not touched: a
    // real source frees its events with it.
    CountingEvent event;
    engine::Node* relayNode = engine.CreateNode("relay");
    auto* relay = relayNode->AddComponent<Relay>();
    engine::Node* node = engine.CreateNode("listener");
    auto* listener = node->AddComponent<Listener>();
    listener->subscriptions.Add(relay, event, engine::WeakCall(listener, &Listener::OnHeard));
    event.Raise(3);
    EXPECT_EQ(listener->heard, 3);
    engine.Destroy(relayNode);
    Frames(1);
    engine.Destroy(node);
    Frames(1);
    EXPECT_EQ(event.leaves, 0) << "an event of a gone source was reached";

    // With its source alive the same event is left.
    relay = engine.CreateNode("relay")->AddComponent<Relay>();
    node = engine.CreateNode("listener");
    listener = node->AddComponent<Listener>();
    listener->subscriptions.Add(relay, event, engine::WeakCall(listener, &Listener::OnHeard));
    engine.Destroy(node);
    Frames(1);
    EXPECT_EQ(event.leaves, 1);
}

TEST_F(SubscriptionsTest, RemoveTakesEveryHandlerOfTheHolderOnThatEventOnly) {
    engine::Event<int> other;
    engine::Subscriptions subscriptions;
    int heard = 0;
    subscriptions.Add(longLived, [&heard](int v) { heard += v; });
    subscriptions.Add(longLived, [&heard](int v) { heard += 10 * v; });
    subscriptions.Add(other, [&heard](int v) { heard += 100 * v; });
    // Someone else's handler on the same event stays.
    longLived.Subscribe([&heard](int v) { heard += 1000 * v; });
    EXPECT_TRUE(subscriptions.Has(longLived));
    subscriptions.Remove(longLived);
    EXPECT_FALSE(subscriptions.Has(longLived));
    longLived.Raise(1);
    other.Raise(1);
    EXPECT_EQ(heard, 1100);
    subscriptions.Clear();
    other.Raise(1);
    EXPECT_EQ(heard, 1100);
    EXPECT_EQ(longLived.size(), 1u);
}

TEST_F(SubscriptionsTest, AddedAgainAfterARemoveItIsCalledOnceAndInItsNewPlace) {
    engine::Subscriptions subscriptions;
    std::vector<char> order;
    subscriptions.Add(longLived, [&order](int) { order.push_back('a'); });
    longLived.Subscribe([&order](int) { order.push_back('b'); });
    subscriptions.Remove(longLived);
    subscriptions.Add(longLived, [&order](int) { order.push_back('a'); });
    longLived.Raise(0);
    EXPECT_EQ(order, (std::vector<char>{'b', 'a'}));
}

TEST_F(SubscriptionsTest, TheHolderGoingTakesItsHandlers) {
    engine::Event<int> event;
    int heard = 0;
    {
        engine::Subscriptions subscriptions;
        subscriptions.Add(event, [&heard](int v) { heard += v; });
        event.Raise(1);
    }
    event.Raise(1);
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(event.empty());
}

}  // namespace
