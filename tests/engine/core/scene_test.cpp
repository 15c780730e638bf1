// Scenes: single and additive loads, background loads, kept objects and lookups by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_fixture.h"

using namespace engine;

namespace {

// Scene loads are asked for by name and take effect only as frames are stepped, so the tests queue
// a load, run Frames and then look at what stands. SetUp registers builders that make a scene's
// nodes and return whether the build worked. Home's Canvas carries a Marker, whose shared count of
// OnDestroy calls tells how many Homes, or kept nodes given one, have been torn down.
struct Marker : Component {
    static inline int destroyed = 0;
    void OnDestroy() override { ++destroyed; }
};

class Scenes : public testsupport::EngineTest {
protected:
    void SetUp() override {
        // The count is static and outlives each test's fixture, so without this a test would start
        // from what earlier ones destroyed.
        Marker::destroyed = 0;
        engine.scenes().RegisterScene("Home", [](Scene& s) {
            Node* canvas = s.CreateNode("Canvas");
            canvas->CreateChild("Title");
            canvas->AddComponent<Marker>();
            return true;
        });
        engine.scenes().RegisterScene("Loading", [](Scene& s) {
            s.CreateNode("Cover");
            return true;
        });
        engine.scenes().RegisterScene("Broken", [](Scene&) { return false; });
    }
};

TEST_F(Scenes, SingleLoadReplacesEverythingButKeptObjects) {
    Node* app = engine.CreateNode("__app__");
    engine.DontDestroyOnLoad(app);
    // A Weak reads false once its node is destroyed, where a raw pointer could not be tested after
    // the load.
    Weak<Node> old(engine.CreateNode("Old"));

    engine.scenes().LoadScene("Home");
    EXPECT_TRUE(old) << "loads take effect at the end of the frame";
    Frames(1);
    EXPECT_FALSE(old);
    ASSERT_NE(engine.scenes().activeScene(), nullptr);
    EXPECT_EQ(engine.scenes().activeScene()->name(), "Home");
    EXPECT_NE(engine.Find("__app__"), nullptr);

    engine.scenes().LoadScene("Home");
    Frames(1);
    // Both loads built a Canvas with a Marker; the second one is still alive, so the count is 1
    // and not 2.
    EXPECT_EQ(Marker::destroyed, 1) << "the first Home went with the second load";
    EXPECT_EQ(app->scene(), engine.scenes().keptScene());
}

TEST_F(Scenes, FindsActiveNodesByNameAndPathAcrossScenes) {
    engine.scenes().LoadScene("Home");
    engine.scenes().LoadScene("Loading", LoadSceneMode::Additive);
    Frames(1);
    EXPECT_EQ(engine.scenes().sceneCount(), 2u);
    EXPECT_EQ(engine.scenes().activeScene()->name(), "Home") << "an additive load keeps the active scene";
    ASSERT_NE(engine.Find("Cover"), nullptr);
    EXPECT_EQ(engine.Find("Cover")->scene()->name(), "Loading");
    EXPECT_NE(engine.Find("Title"), nullptr);
    EXPECT_NE(engine.Find("Canvas/Title"), nullptr);
    EXPECT_NE(engine.Find("/Canvas/Title"), nullptr);
    EXPECT_EQ(engine.Find("/Title"), nullptr) << "anchored paths start at a root";

    // Title itself is never switched off: it drops out of the lookup because its parent is
    // inactive.
    engine.Find("Canvas")->SetActive(false);
    EXPECT_EQ(engine.Find("Title"), nullptr) << "only active nodes are found";
    EXPECT_EQ(engine.Find("Canvas"), nullptr);
}

TEST_F(Scenes, BackgroundLoadReportsProgressThenCompletes) {
    int completions = 0;
    auto op = engine.scenes().LoadSceneAsync("Home");
    op->completed.Subscribe([&] { ++completions; });
    // A background load takes two frames here: after the first it is strictly between 0 and 1,
    // after the second it is done.
    Frames(1);
    EXPECT_FALSE(op->isDone());
    EXPECT_GT(op->progress(), 0.f);
    EXPECT_LT(op->progress(), 1.f);
    Frames(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(op->succeeded());
    EXPECT_EQ(completions, 1);
    EXPECT_NE(engine.Find("Canvas"), nullptr);
}

TEST_F(Scenes, UnloadAndFailures) {
    LogCapture log;
    engine.scenes().LoadScene("Home");
    engine.scenes().LoadScene("Loading", LoadSceneMode::Additive);
    Frames(1);
    auto unload = engine.scenes().UnloadSceneAsync("Loading");
    Frames(1);
    EXPECT_TRUE(unload->succeeded());
    EXPECT_EQ(engine.Find("Cover"), nullptr);

    auto missing = engine.scenes().LoadSceneAsync("Nowhere");
    Frames(2);
    EXPECT_TRUE(missing->isDone());
    EXPECT_FALSE(missing->succeeded());
    // The load used the default mode, which replaces what is loaded, so Canvas survives only if
    // the name is checked before anything is unloaded.
    EXPECT_NE(engine.Find("Canvas"), nullptr) << "an unknown scene unloads nothing";
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Nowhere"));

    auto broken = engine.scenes().LoadSceneAsync("Broken", LoadSceneMode::Additive);
    Frames(2);
    EXPECT_FALSE(broken->succeeded());
    EXPECT_EQ(engine.scenes().GetSceneByName("Broken"), nullptr);
}

TEST_F(Scenes, AComponentCanSwitchAwayFromItsOwnScene) {
    struct Switcher : Component {
        // This runs inside a component of the scene being replaced; as the load waits for the end
        // of the frame, Update returns before its node is destroyed.
        void Update() override { engine().scenes().LoadScene("Loading"); }
    };
    engine.scenes().LoadScene("Home");
    Frames(1);
    engine.Find("Canvas")->AddComponent<Switcher>();
    Frames(2);
    EXPECT_EQ(engine.scenes().activeScene()->name(), "Loading");
    EXPECT_EQ(engine.Find("Canvas"), nullptr);
}

TEST_F(Scenes, ShutdownDestroysEverythingOnce) {
    engine.scenes().LoadScene("Home");
    Frames(1);
    Node* kept = engine.CreateNode("kept");
    kept->AddComponent<Marker>();
    engine.DontDestroyOnLoad(kept);
    engine.Shutdown();
    engine.Shutdown();
    // One Marker is on Home's Canvas and one on the kept node; a second Shutdown that destroyed
    // again would push the count past 2.
    EXPECT_EQ(Marker::destroyed, 2);
}

TEST_F(Scenes, SiblingOrderAndLookups) {
    Node* root = engine.CreateNode("root");
    Node* a = root->CreateChild("a");
    Node* b = root->CreateChild("b");
    Node* c = root->CreateChild("c");
    c->CreateChild("deep")->CreateChild("a");
    // Order goes from a, b, c to c, a, b, which puts a at index 1; moving b to 0 then gives b, c,
    // a.
    c->SetAsFirstSibling();
    EXPECT_EQ(root->child(0), c);
    EXPECT_EQ(a->siblingIndex(), 1);
    b->SetSiblingIndex(0);
    EXPECT_EQ(root->child(0), b);
    // With c now ahead of a, a plain depth-first walk would reach c/deep/a first, so getting the
    // direct child shows which is tried first.
    EXPECT_EQ(root->FindDeep("a"), a) << "direct children before the depth-first walk";
    EXPECT_EQ(root->Find("c/deep/a")->parent()->name(), "deep");
    EXPECT_EQ(root->Find("missing"), nullptr);
}

}  // namespace
