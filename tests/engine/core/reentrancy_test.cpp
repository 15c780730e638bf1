// Callbacks that change the world while the engine walks it: destroying siblings, stopping their own
// coroutine, destroying subscribers mid-raise, escaping a dying subtree, failing scene builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

std::vector<std::string>* gLog = nullptr;
void L(const std::string& s) {
    if (gLog) gLog->push_back(s);
}

struct P : Component {
    std::string t;
    int updates = 0;
    explicit P(std::string s) : t(std::move(s)) {}
    void Awake() override { L(t + ".awake"); }
    void OnEnable() override { L(t + ".enable"); }
    void OnDisable() override { L(t + ".disable"); }
    void Update() override { ++updates; }
};

// Destroys a sibling component from its own callback.
struct Killer : Component {
    Component* victim = nullptr;
    bool onAwake = false;
    void Awake() override {
        L("k.awake");
        if (onAwake && victim) engine().DestroyImmediate(victim);
    }
    void OnDisable() override {
        L("k.disable");
        if (!onAwake && victim) engine().DestroyImmediate(victim);
    }
};

class Reentrancy : public testsupport::EngineTest {
protected:
    std::vector<std::string> log;
    void SetUp() override { gLog = &log; }
    void TearDown() override { gLog = nullptr; }
};

// A sibling destroyed by an earlier component's Awake or OnDisable must not make the walk skip the next.
TEST_F(Reentrancy, SiblingDestroyedInAwakeDoesNotSkipNextComponent) {
    Node* n = engine.CreateNode("n");
    n->SetActive(false);
    auto* a = n->AddComponent<P>("a");
    auto* k = n->AddComponent<Killer>();
    k->victim = a;
    k->onAwake = true;
    auto* c = n->AddComponent<P>("c");
    n->SetActive(true);
    EXPECT_NE(std::find(log.begin(), log.end(), "c.awake"), log.end());
    EXPECT_TRUE(c->isActiveAndEnabled());
    Frames(2);
    EXPECT_EQ(c->updates, 2);
}

TEST_F(Reentrancy, SiblingDestroyedInOnDisableDoesNotSkipNextComponent) {
    Node* n = engine.CreateNode("n");
    auto* a = n->AddComponent<P>("a");
    auto* k = n->AddComponent<Killer>();
    k->victim = a;
    auto* c = n->AddComponent<P>("c");
    Frames(1);
    log.clear();
    n->SetActive(false);
    EXPECT_NE(std::find(log.begin(), log.end(), "c.disable"), log.end());
    int before = c->updates;
    Frames(3);
    EXPECT_EQ(c->updates, before) << "no updates on an inactive node";
}

// A WaitUntil predicate that deactivates its own node stops its routine from inside the check.
struct Waiter : Component {
    bool after = false;
    Coroutine Run() {
        co_await WaitUntil([this] {
            node()->SetActive(false);  // a "close when done" check
            return true;
        });
        after = true;
    }
};

TEST_F(Reentrancy, PredicateThatStopsItsRoutineDoesNotCrash) {
    Node* n = engine.CreateNode("n");
    auto* w = n->AddComponent<Waiter>();
    w->StartCoroutine(w->Run());
    Frames(2);
    EXPECT_FALSE(w->after);
    EXPECT_EQ(engine.coroutineCount(), 0u);
}

// Coroutines resumed after a fixed step still see the fixed-step clock.
struct FixedRunner : Component {
    std::vector<float> dts;
    Coroutine Run() {
        for (;;) {
            co_await WaitForFixedUpdate();
            dts.push_back(engine().time().deltaTime());
        }
    }
};

TEST_F(Reentrancy, FixedStepCoroutineSeesFixedDeltaTime) {
    Node* n = engine.CreateNode("n");
    auto* r = n->AddComponent<FixedRunner>();
    r->StartCoroutine(r->Run());
    engine.Step(0.05);  // two fixed steps of 0.02
    ASSERT_EQ(r->dts.size(), 2u);
    EXPECT_FLOAT_EQ(r->dts[0], 0.02f);
    EXPECT_FLOAT_EQ(r->dts[1], 0.02f);
}

// A handler unsubscribed in OnDestroy during a raise is not called on the freed component.
Event<> gBus;
struct Listener : Component {
    int hits = 0;
    EventToken tok = 0;
    void Awake() override {
        tok = gBus.Subscribe([this] { ++hits; });
    }
    void OnDestroy() override { gBus.Unsubscribe(tok); }
};

TEST_F(Reentrancy, HandlerRemovedByDestroyDuringRaiseIsNotCalled) {
    Node* victim = engine.CreateNode("victim");
    Node* keep = engine.CreateNode("keep");
    gBus.Clear();
    gBus.Subscribe([&] { engine.DestroyImmediate(victim); });  // a "game over" handler clearing rivals
    victim->AddComponent<Listener>();
    keep->AddComponent<Listener>();
    gBus.Raise();
    EXPECT_EQ(keep->GetComponent<Listener>()->hits, 1);
    gBus.Clear();
}

// OnDestroy destroying the very root being destroyed.
struct DestroyRootOnDestroy : Component {
    Node* rootNode = nullptr;
    void OnDestroy() override { engine().DestroyImmediate(rootNode); }
};

TEST_F(Reentrancy, OnDestroyThatDestroysTheRootAtOnceIsSafe) {
    Node* r = engine.CreateNode("r");
    Node* x = r->CreateChild("x");
    x->AddComponent<DestroyRootOnDestroy>()->rootNode = r;
    engine.DestroyImmediate(r);
    EXPECT_EQ(engine.liveComponentCount(), 0u);
}

}  // namespace

namespace {
// A pooled child that returns itself to a pool from OnDisable while its parent is destroyed.
struct Pooled : Component {
    Node* pool = nullptr;
    int enables = 0, destroys = 0;
    void OnEnable() override { ++enables; }
    void OnDisable() override {
        if (pool) node()->SetParent(pool);
    }
    void OnDestroy() override { ++destroys; }
};

TEST_F(Reentrancy, ChildReparentedOutDuringDestroyIsNotAZombie) {
    Node* pool = engine.CreateNode("pool");
    Node* r = engine.CreateNode("r");
    Node* x = r->CreateChild("x");
    auto* p = x->AddComponent<Pooled>();
    p->pool = pool;
    Weak<Node> wx(x);
    Weak<Pooled> wp(p);
    LogCapture capture;
    engine.DestroyImmediate(r);
    EXPECT_FALSE(wx) << "a node being destroyed cannot be moved out of harm's way";
    EXPECT_FALSE(wp);
    EXPECT_TRUE(capture.Contains("cannot be re-parented"));
    EXPECT_EQ(pool->childCount(), 0u);
}
}  // namespace

namespace {
// A scene whose builder fails is dropped with whatever it made, in either load mode.
TEST_F(Reentrancy, FailedSingleLoadDropsTheScene) {
    engine.scenes().RegisterScene("bad", [](Scene& s) {
        s.CreateNode("half-built");
        return false;
    });
    engine.scenes().LoadScene("bad");
    Frames(1);
    EXPECT_EQ(engine.scenes().GetSceneByName("bad"), nullptr);
    EXPECT_EQ(engine.Find("half-built"), nullptr);
}
}  // namespace
