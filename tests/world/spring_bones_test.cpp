// Spring chains after the animation pose, and the animator state watcher's event order.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/node.h"
#include "support/engine_fixture.h"
#include "world/animator_state_watcher.h"
#include "world/spring_collider.h"
#include "world/spring_skeleton.h"

using namespace engine;

namespace {

// A chain of three bones hanging out sideways from a root, 0.5 apart, each with its tip child.
class SpringTest : public testsupport::EngineTest {
protected:
    Node* root = nullptr;
    ZP::SpringSkeleton* skeleton = nullptr;
    std::vector<Node*> bones;

    // Four nodes make three bones, since b3 serves only as the tip of the last. The root stays
    // inactive until the chain, the gravity and the bone names are complete, so the skeleton first
    // becomes active with its whole set-up. Nodes are appended to the list, so it has to be empty
    // before another build.
    void Build(float gravityY, float dynamicRatio) {
        root = engine.CreateNode("tail");
        root->SetActive(false);
        Node* parent = root;
        for (int i = 0; i < 4; ++i) {
            Node* b = parent->CreateChild("b" + std::to_string(i));
            if (i > 0) b->transform().SetLocalPosition(Vec3(0.5f, 0.f, 0.f));
            bones.push_back(b);
            parent = b;
        }
        skeleton = root->AddComponent<ZP::SpringSkeleton>();
        skeleton->Gravity = Vec3(0.f, gravityY, 0.f);
        for (int i = 0; i < 3; ++i) {
            ZP::SpringSkeleton::BoneNames& n = skeleton->boneNames.emplace_back();
            n.bone = "b" + std::to_string(i);
            n.tip = "b" + std::to_string(i + 1);
            n.DynamicRatio = dynamicRatio;
        }
        root->SetActive(true);
    }
};

}  // namespace

TEST_F(SpringTest, ABoneWithDynamicRatioZeroKeepsItsPose) {
    Build(-0.05f, 0.f);
    const Quat pose = math::AngleAxis(20.f, Vec3(0, 0, 1));
    for (int i = 0; i < 30; ++i) {
        bones[0]->transform().SetLocalRotation(pose);  // what the animation poses each frame
        Frames(1);
        EXPECT_LT(math::Angle(bones[0]->transform().localRotation(), pose), 0.01f);
    }
    // With all three bones unbent the chain is one straight line of 1.5, so its end rises by
    // sin(20°) * 1.5, about 0.513. Any sag in the lower bones would show here, although only the
    // first one is posed.
    EXPECT_NEAR(bones[3]->transform().position().y, std::sin(glm::radians(20.f)) * 1.5f, 1e-4f);
}

TEST_F(SpringTest, AChainSettlesUnderGravityAndStaysOutOfItsCollider) {
    // Where the chain settles with the ball and without it; the ball sits where the free chain hangs.
    auto settle = [this](bool withBall, float& deepest) {
        Build(-0.02f, 1.f);
        // The ball is present in both runs and only its entry in the skeleton's list differs, so
        // the distances compare like with like.
        Node* ball = root->CreateChild("ball");
        ball->transform().SetLocalPosition(Vec3(0.3f, -1.3f, 0.f));
        auto* collider = ball->AddComponent<ZP::SpringCollider>();
        collider->Radius = 0.3f;
        if (withBall) skeleton->Colliders.emplace_back(collider);
        Seconds(5.0);
        const Vec3 end1 = bones[3]->transform().position();
        // A second reading 30 frames later tells a chain at rest from one that is still swinging
        // through.
        Frames(30);
        const Vec3 end2 = bones[3]->transform().position();
        EXPECT_LT(glm::length(end2 - end1), 1e-3f);  // settled
        EXPECT_LT(end2.y, -0.5f);                    // hangs down
        // Larger than any distance possible here: the chain is 1.5 long and the ball about 1.33
        // from the root.
        deepest = 10.f;
        for (Node* b : {bones[1], bones[2], bones[3]})
            deepest =
                std::min(deepest, glm::length(b->transform().position() - ball->transform().position()));
        // The bones keep their lengths.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(glm::length(bones[i + 1]->transform().position() - bones[i]->transform().position()),
                        0.5f, 1e-3f);
        // The ball and the bones hang below the root and go with it. The list is cleared because
        // its pointers would dangle, and a frame passes before the next chain is built.
        engine.Destroy(root);
        bones.clear();
        Frames(1);
    };
    float free = 0.f, held = 0.f;
    settle(false, free);
    settle(true, held);
    // The free chain has to hang inside the ball's radius of 0.3; otherwise the run with the
    // collider would pass without it pushing anything.
    EXPECT_LT(free, 0.2f);
    // Out of the ball and the bone's radius, but for what the length step after the push gives back.
    EXPECT_GT(held, 0.3f + 0.05f - 0.02f);
}

namespace {

class WatcherTest : public testsupport::EngineTest {
protected:
    Animator* anim = nullptr;
    AnimatorStateWatcher* watcher = nullptr;
    std::vector<std::string> events;

    void SetUp() override {
        Node* n = engine.CreateNode("rider");
        anim = n->AddComponent<Animator>();
        // The controller has two states and no transitions between them, so a change of state can
        // only come from the test's own calls.
        anim->SetController(AnimatorController::FromJson(nlohmann::json::parse(R"({
          "layers": [{"name": "Base Layer", "defaultState": "drive",
                      "states": [{"name": "drive", "length": 1, "loop": true}, {"name": "attack", "length": 1}]}]
        })"),
                                                         "rider"));
        watcher = n->AddComponent<AnimatorStateWatcher>();
        // Builds a subscriber for one kind of event, which adds a line such as "enter drive" to
        // the shared list. One list for all four kinds is what makes their order visible.
        auto record = [this](const char* what) {
            return [this, what](Animator*, const AnimatorStateInfo& info, int) {
                events.push_back(std::string(what) + " " + info.name);
            };
        };
        watcher->onStateEnter.Subscribe(record("enter"));
        watcher->onStateEnterCompleted.Subscribe(record("completed"));
        watcher->onStateExit.Subscribe(record("exit"));
        watcher->onStateUpdate.Subscribe(record("update"));
    }
};

}  // namespace

TEST_F(WatcherTest, AChangeWithoutTransitionReportsExitEnterAndEnterCompleted) {
    // The first frame reports the entry and its completion; the second is needed for the first
    // update.
    Frames(2);
    EXPECT_EQ(events, (std::vector<std::string>{"enter drive", "completed drive", "update drive"}));
    events.clear();
    anim->Play("attack");
    Frames(1);
    // The exact list also shows that the frame of the change reports no update for either state.
    EXPECT_EQ(events, (std::vector<std::string>{"exit drive", "enter attack", "completed attack"}));
}

TEST_F(WatcherTest, AFadeEntersAtItsStartAndCompletesAtItsEnd) {
    Frames(1);
    // Drops the start-up events of "drive", so that index 0 is the first event of the fade.
    events.clear();
    anim->CrossFadeInFixedTime("attack", 0.25f);
    // Twice the length of the fade, so it has ended well before the events are read.
    Seconds(0.5);
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events[0], "enter attack");
    // Updates are reported during the fade, in a number that depends on the frames, so the exit is
    // searched for instead of expected at a fixed index.
    const auto exit = std::find(events.begin(), events.end(), "exit drive");
    ASSERT_NE(exit, events.end());
    EXPECT_EQ(*(exit + 1), "completed attack");
    // The end of the fade must report only a completion, not a second entry.
    EXPECT_EQ(std::count(events.begin(), events.end(), "enter attack"), 1);
}
