// Component lifecycle, frame order and deferred destruction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_fixture.h"

using namespace engine;

namespace {

// Records component callbacks as words in a trace and compares the trace with the order expected
// from adding, enabling, stepping and destroying. Probe writes through a global pointer that the
// fixture aims at its own list for the length of a test, so components need no link to the test.
// Destroy takes effect at the end of a frame and DestroyImmediate at once, so most tests step a
// frame before they look. Weak handles tell whether an object is gone without touching its memory.
// The last tests cover poses under a new parent and component searches through the tree.
std::vector<std::string>* gTrace = nullptr;

// Does nothing while no test has a list set, so a Probe may outlive the test body.
void Trace(const std::string& s) {
    if (gTrace) gTrace->push_back(s);
}

struct Probe : Component {
    std::string tag;
    explicit Probe(std::string t = "p") : tag(std::move(t)) {}
    void Awake() override { Trace(tag + ".awake"); }
    void OnEnable() override { Trace(tag + ".enable"); }
    void Start() override { Trace(tag + ".start"); }
    void Update() override { Trace(tag + ".update"); }
    void FixedUpdate() override { Trace(tag + ".fixed"); }
    void LateUpdate() override { Trace(tag + ".late"); }
    void OnDisable() override { Trace(tag + ".disable"); }
    void OnDestroy() override { Trace(tag + ".destroy"); }
};

class Lifecycle : public testsupport::EngineTest {
protected:
    std::vector<std::string> trace;
    void SetUp() override { gTrace = &trace; }
    // The list is destroyed before the base fixture's members, so callbacks that run during their
    // teardown must find null here.
    void TearDown() override { gTrace = nullptr; }
};

TEST_F(Lifecycle, OrderFromAddToDestroy) {
    Node* n = engine.CreateNode("n");
    n->AddComponent<Probe>("a");
    // Awake and OnEnable run inside AddComponent; Start waits for the first frame.
    EXPECT_EQ(trace, (std::vector<std::string>{"a.awake", "a.enable"}));
    trace.clear();

    Frames(1, 0.02);  // exactly one fixed step
    EXPECT_EQ(trace, (std::vector<std::string>{"a.start", "a.fixed", "a.update", "a.late"}));
    trace.clear();

    engine.Destroy(n);
    EXPECT_TRUE(trace.empty()) << "destroy waits for the end of the frame";
    Frames(1, 0.02);
    EXPECT_EQ(trace, (std::vector<std::string>{"a.fixed", "a.update", "a.late", "a.disable", "a.destroy"}));
}

TEST_F(Lifecycle, InactiveNodeDefersAwakeUntilActivated) {
    Node* n = engine.CreateNode("n");
    n->SetActive(false);
    // The component exists at once, but on an inactive node none of its callbacks run yet.
    auto* p = n->AddComponent<Probe>("a");
    EXPECT_TRUE(trace.empty());
    Frames(2);
    EXPECT_TRUE(trace.empty());

    n->SetActive(true);
    EXPECT_EQ(trace, (std::vector<std::string>{"a.awake", "a.enable"}));
    trace.clear();
    n->SetActive(false);
    EXPECT_EQ(trace, (std::vector<std::string>{"a.disable"}));
    EXPECT_FALSE(p->isActiveAndEnabled());
    trace.clear();
    // Destroying a node that never started still reports its destruction.
    engine.DestroyImmediate(n);
    // No "a.disable" comes first, because the component was already disabled when its node was
    // switched off.
    EXPECT_EQ(trace, (std::vector<std::string>{"a.destroy"}));
}

TEST_F(Lifecycle, ActiveInHierarchyFollowsAncestors) {
    Node* root = engine.CreateNode("root");
    Node* mid = root->CreateChild("mid");
    Node* leaf = mid->CreateChild("leaf");
    leaf->AddComponent<Probe>("leaf");
    trace.clear();

    root->SetActive(false);
    EXPECT_FALSE(leaf->activeInHierarchy());
    // The node's own switch is untouched; only the state worked out from its ancestors changes.
    EXPECT_TRUE(leaf->activeSelf());
    EXPECT_EQ(trace, (std::vector<std::string>{"leaf.disable"}));

    // With two ancestors off, turning one back on is not enough: leaf needs mid and root both
    // active.
    mid->SetActive(false);
    root->SetActive(true);
    EXPECT_FALSE(leaf->activeInHierarchy()) << "mid is still off";
    mid->SetActive(true);
    EXPECT_TRUE(leaf->activeInHierarchy());
    EXPECT_EQ(trace.back(), "leaf.enable");
}

TEST_F(Lifecycle, DisabledComponentSkipsUpdatesAndStartsWhenEnabled) {
    Node* n = engine.CreateNode("n");
    auto* p = n->AddComponent<Probe>("a");
    // Done before any frame runs, so Start is still owed and comes once the component is enabled
    // again.
    p->SetEnabled(false);
    trace.clear();
    Frames(2, 0.02);
    EXPECT_TRUE(trace.empty());
    p->SetEnabled(true);
    Frames(1, 0.02);
    EXPECT_EQ(trace, (std::vector<std::string>{"a.enable", "a.start", "a.fixed", "a.update", "a.late"}));
}

TEST_F(Lifecycle, DestroyIsDeferredAndWeakHandlesSeeItAfterTheFrame) {
    Node* n = engine.CreateNode("n");
    Node* child = n->CreateChild("child");
    auto* p = child->AddComponent<Probe>("c");
    Weak<Node> wn(n), wc(child);
    Weak<Probe> wp(p);

    struct Killer : Component {
        Node* target = nullptr;
        bool sawAlive = false, sawFlag = false;
        void Update() override {
            if (!target) return;
            engine().Destroy(target);
            // Makes a new handle after the Destroy call, which shows that the object still counts
            // as alive.
            sawAlive = Weak<Node>(target).get() != nullptr;
            // Destroy was given only the parent, so this checks that the mark reaches its child.
            sawFlag = target->child(0)->isBeingDestroyed();
            // Cleared so that a later Update does not use the pointer once the node is gone.
            target = nullptr;
        }
    };
    auto* killer = engine.CreateNode("k")->AddComponent<Killer>();
    killer->target = n;
    Frames(1);
    EXPECT_TRUE(killer->sawAlive) << "still there for the rest of the frame";
    EXPECT_TRUE(killer->sawFlag) << "the subtree reports being destroyed";
    EXPECT_FALSE(wn);
    EXPECT_FALSE(wc);
    EXPECT_FALSE(wp);
    EXPECT_EQ(trace.back(), "c.destroy");
}

TEST_F(Lifecycle, WeakHandleReadsAsAPlainPointerUntilItsObjectIsGone) {
    Node* n = engine.CreateNode("n");
    auto* p = n->AddComponent<Probe>("p");
    auto* other = engine.CreateNode("o")->AddComponent<Probe>("o");
    Weak<Probe> w(p);
    // Handles of base and derived type to the same object must agree, both while it lives and
    // after.
    Weak<Component> base(p);

    Probe* raw = w;
    EXPECT_EQ(raw, p);
    EXPECT_TRUE(w == p && p == w && w != other && other != w);
    EXPECT_TRUE(w != nullptr && nullptr != w);
    EXPECT_TRUE(base == p) << "a derived pointer compares with a base handle";
    EXPECT_EQ(base, w) << "and a derived handle";
    EXPECT_EQ(w, p);
    ASSERT_NE(w, nullptr);

    engine.Destroy(n);
    Frames(1);
    raw = w;
    EXPECT_EQ(raw, nullptr);
    EXPECT_TRUE(w == nullptr && nullptr == w);
    // By now p points at a destroyed object, so it may be compared but not dereferenced.
    EXPECT_TRUE(w != p) << "a dead handle equals no pointer, not even its own object's";
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(base, nullptr);
    EXPECT_EQ(base, w) << "both empty";
}

TEST_F(Lifecycle, DestroyAfterDelayUsesScaledTime) {
    Node* n = engine.CreateNode("n");
    Weak<Node> w(n);
    engine.Destroy(n, 0.5f);
    engine.time().SetTimeScale(0.f);
    Frames(60);
    EXPECT_TRUE(w) << "frozen game time holds the destroy";
    engine.time().SetTimeScale(1.f);
    // 29 frames give 0.483 s of game time, and the two after them 0.517 s; the test steps past the
    // exact 0.5 s so rounding cannot decide it.
    Frames(29);
    EXPECT_TRUE(w);
    Frames(2);
    EXPECT_FALSE(w);
}

TEST_F(Lifecycle, ComponentAddedDuringUpdateStartsNextFrame) {
    struct Spawner : Component {
        bool done = false;
        void Update() override {
            // Without this guard each frame would add another Probe and the second trace would
            // hold more than one.
            if (done) return;
            done = true;
            // Adds to the node while the update pass is running; the newcomer wakes at once but is
            // left out of that pass's Update and LateUpdate.
            node()->AddComponent<Probe>("late");
        }
    };
    engine.CreateNode("n")->AddComponent<Spawner>();
    Frames(1, 0.001);  // no fixed step this frame
    EXPECT_EQ(trace, (std::vector<std::string>{"late.awake", "late.enable"}));
    trace.clear();
    Frames(1, 0.001);
    EXPECT_EQ(trace, (std::vector<std::string>{"late.start", "late.update", "late.late"}));
}

TEST_F(Lifecycle, OnDestroyMayDestroyOthersInTheSamePass) {
    struct Chain : Component {
        Node* next = nullptr;
        void OnDestroy() override {
            // Runs while the engine is already destroying objects, so the request for b must be
            // picked up before that same frame ends.
            if (next) engine().Destroy(next);
        }
    };
    Node* a = engine.CreateNode("a");
    Node* b = engine.CreateNode("b");
    a->AddComponent<Chain>()->next = b;
    Weak<Node> wb(b);
    engine.Destroy(a);
    Frames(1);
    EXPECT_FALSE(wb);
}

TEST_F(Lifecycle, ReparentKeepsWorldOrLocalPose) {
    Node* parent = engine.CreateNode("parent");
    parent->transform().SetLocalPosition({10, 0, 0});
    parent->transform().SetLocalScale({2, 2, 2});
    Node* n = engine.CreateNode("n");
    n->transform().SetLocalPosition({1, 2, 3});

    n->SetParent(parent, true);
    EXPECT_NEAR(n->transform().position().x, 1.f, 1e-5);
    // To stay at world x 1 under a parent at 10 with scale 2, the local x becomes (1 - 10) / 2 =
    // -4.5.
    EXPECT_NEAR(n->transform().localPosition().x, -4.5f, 1e-5);
    EXPECT_NEAR(n->transform().lossyScale().x, 1.f, 1e-5);

    Node* m = engine.CreateNode("m");
    m->transform().SetLocalPosition({1, 2, 3});
    m->SetParent(parent, false);
    EXPECT_EQ(m->transform().localPosition(), Vec3(1, 2, 3));
    // The local pose is kept instead, so the world x is 10 + 2 * 1 = 12.
    EXPECT_NEAR(m->transform().position().x, 12.f, 1e-5);

    // Moving the parent moves the world pose of the children.
    parent->transform().SetPosition({0, 0, 0});
    // With the parent at the origin only its scale is left: 0 + 2 * 1 = 2.
    EXPECT_NEAR(m->transform().position().x, 2.f, 1e-5);

    // A node cannot go under its own descendant.
    parent->SetParent(m);
    // m is a child of parent, so the call would make a loop; it is ignored and parent stays at the
    // top.
    EXPECT_EQ(parent->parent(), nullptr);
}

TEST_F(Lifecycle, ComponentQueriesAcrossTheTree) {
    struct A : Component {};
    struct B : A {};
    Node* root = engine.CreateNode("root");
    Node* kid = root->CreateChild("kid");
    Node* hidden = root->CreateChild("hidden");
    hidden->SetActive(false);
    auto* b = kid->AddComponent<B>();
    auto* h = hidden->AddComponent<A>();

    EXPECT_EQ(kid->GetComponent<A>(), b) << "found by base type";
    EXPECT_EQ(root->GetComponent<A>(), nullptr);
    // The search goes down from root, which has no such component itself, and finds the one on
    // kid.
    EXPECT_EQ(root->GetComponentInChildren<A>(), b);
    std::vector<A*> all;
    root->GetComponentsInChildren<A>(all);
    EXPECT_EQ(all.size(), 1u) << "inactive nodes skipped by default";
    all.clear();
    root->GetComponentsInChildren<A>(all, true);
    EXPECT_EQ(all.size(), 2u);
    // The upward search begins at the node itself, and finds its component even though the node is
    // inactive.
    EXPECT_EQ(hidden->GetComponentInParent<A>(), h);
    EXPECT_EQ(kid->GetComponentInParent<B>(), b);
    engine.DestroyImmediate(b);
    // No frame is stepped in between: the component is out of lookups as soon as DestroyImmediate
    // returns.
    EXPECT_EQ(kid->GetComponent<A>(), nullptr);
}

}  // namespace
