// The animator on the stepped clock: states and normalized time, cross-fades and exit-time transitions
// with their exact timing, parameters with damping, triggers, layers, root motion and the IK pass.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

// A rider as the game drives one: driving, two attack-like states, a hurt reaction on a trigger, a
// walk that moves the node, and an upper-body layer.
const char* kRider = R"({
  "parameters": [
    {"name": "SpeedValue", "type": "Float"},
    {"name": "Running", "type": "Bool"},
    {"name": "Hit", "type": "Trigger"},
    {"name": "Combo", "type": "Int", "default": 2}
  ],
  "layers": [
    {"name": "Base Layer", "ikPass": true, "defaultState": "drive",
     "states": [
       {"name": "drive", "length": 1.0, "loop": true},
       {"name": "attack_swing", "length": 0.5},
       {"name": "hurt", "length": 0.8},
       {"name": "walk", "length": 2.0, "loop": true, "rootMotion": [0, 0, 3]},
       {"name": "lunge", "length": 0.5, "rootMotion": [0, 0, 1]},
       "idle"
     ],
     "transitions": [
       {"from": "attack_swing", "to": "drive", "exitTime": 1.0, "duration": 0.25},
       {"from": "hurt", "to": "drive", "exitTime": 0.5, "duration": 0.25, "fixedDuration": false},
       {"from": "*", "to": "hurt", "conditions": [{"parameter": "Hit"}]},
       {"from": "drive", "to": "walk", "duration": 0.5, "conditions": [
          {"parameter": "Running", "mode": "If"},
          {"parameter": "SpeedValue", "mode": "Greater", "threshold": 0.5}]},
       {"from": "walk", "to": "idle", "exitTime": 0.5, "conditions": [{"parameter": "Running", "mode": "IfNot"}]},
       {"from": "idle", "to": "drive", "conditions": [{"parameter": "Combo", "mode": "Equals", "threshold": 3}]}
     ]},
    {"name": "Upper", "weight": 0.5,
     "states": [{"name": "aim", "length": 1, "loop": true}, {"name": "reload", "length": 1}]}
  ]
})";

// A rider node with an animator and the controller above, built straight from its text without
// files or models, so the tests see states and timing alone.
class AnimatorTest : public testsupport::EngineTest {
protected:
    Node* rider = nullptr;
    Animator* anim = nullptr;

    // No frame is run here. Each test starts in the default states at time 0, and what it reads
    // before its first step is what SetController left.
    void SetUp() override {
        rider = engine.CreateNode("rider");
        anim = rider->AddComponent<Animator>();
        anim->SetController(AnimatorController::FromJson(nlohmann::json::parse(kRider), "rider"));
    }
    // Sixteenth-second frames keep the sums exact.
    void Steps(int n) { Frames(n, 0.0625); }
    AnimatorStateInfo Current(int layer = 0) const { return anim->GetCurrentAnimatorStateInfo(layer); }
    AnimatorStateInfo Next(int layer = 0) const { return anim->GetNextAnimatorStateInfo(layer); }
    // What Player::CanAttack asks of the animator.
    bool ReadyToAttack() const {
        // Both halves are needed. While an attack fades in, the current state is still drive, so
        // the hash alone would call the rider ready.
        return !anim->IsInTransition(0) &&
               anim->GetCurrentStateFullPathHash(0) == Animator::StringToHash("Base Layer.drive");
    }
};

TEST_F(AnimatorTest, DefaultStateWithFullPathAndNormalizedTimeOnTheScaledClock) {
    // Holds before the first frame: setting the controller is enough to enter the default state.
    EXPECT_EQ(Current().name, "drive");
    EXPECT_EQ(Current().fullPath, "Base Layer.drive");
    EXPECT_TRUE(Current().IsName("Base Layer.drive"));
    EXPECT_TRUE(Current().IsName("drive"));
    EXPECT_FALSE(Current().IsName("hurt"));
    EXPECT_EQ(Current().shortNameHash, Animator::StringToHash("drive"));
    EXPECT_EQ(Next().fullPathHash, 0) << "no fade, no next state";
    EXPECT_TRUE(Next().name.empty());

    // 24 sixteenths are 1.5 s of a state one second long. The whole part of the normalized time
    // counts the passes made.
    Steps(24);
    EXPECT_FLOAT_EQ(Current().normalizedTime, 1.5f) << "a loop keeps counting its passes";
    engine.time().SetTimeScale(0.f);
    Steps(16);
    EXPECT_FLOAT_EQ(Current().normalizedTime, 1.5f) << "frozen with the game";
    engine.time().SetTimeScale(1.f);
    // Speed multiplies the frame time: four steps are 0.25 s, which count as 0.5 and take 1.5 to
    // 2.
    anim->speed = 2.f;
    Steps(4);
    EXPECT_FLOAT_EQ(Current().normalizedTime, 2.f);
    anim->SetEnabled(false);
    Steps(4);
    EXPECT_FLOAT_EQ(Current().normalizedTime, 2.f) << "a disabled animator stands still";
    anim->SetEnabled(true);
    // One step at double speed adds 0.125. Had the time spent disabled been made up for, this
    // would be 2.625.
    Steps(1);
    EXPECT_FLOAT_EQ(Current().normalizedTime, 2.125f);
}

TEST_F(AnimatorTest, AttackCrossFadeThenExitTimeBackToDrive) {
    // The attack runs from the call on, so when its fade lands at step 4 it is already 0.25 s into
    // its 0.5 s. At step 8 it reaches 1 and drive starts at 0. The attack counts on past 1 while
    // it fades out, 0.6875 / 0.5 = 1.375 at step 11, and drive takes over at step 12 with 0.25 s
    // already run.
    struct Row {
        int steps;  // sixteenths of a second since the cross-fade
        const char* current;
        const char* next;
        float currentTime;
        bool ready;
    };
    // Fade in over 0.25 lengths of "drive" (0.25 s), play the 0.5 s attack to its end, fade back in 0.25 s.
    const Row rows[] = {
        {0, "drive", "attack_swing", 0.f, false}, {2, "drive", "attack_swing", 0.125f, false},
        {4, "attack_swing", "", 0.5f, false},     {7, "attack_swing", "", 0.875f, false},
        {8, "attack_swing", "drive", 1.f, false}, {11, "attack_swing", "drive", 1.375f, false},
        {12, "drive", "", 0.25f, true},           {20, "drive", "", 0.75f, true},
    };
    anim->CrossFade("attack_swing", 0.25f);
    EXPECT_FALSE(ReadyToAttack()) << "not ready during the fade into the attack, from the call on";
    int at = 0;
    for (const Row& r : rows) {
        // The rows count from the cross-fade, not from each other, so they must stand in rising
        // order. The first advances nothing and reads the state straight after the call.
        Steps(r.steps - at);
        at = r.steps;
        SCOPED_TRACE("step " + std::to_string(r.steps));
        EXPECT_EQ(Current().name, r.current);
        EXPECT_EQ(Next().name, r.next);
        EXPECT_EQ(anim->IsInTransition(0), std::string(r.next) != "");
        EXPECT_FLOAT_EQ(Current().normalizedTime, r.currentTime);
        EXPECT_EQ(anim->GetCurrentStateFullPathHash(0),
                  Animator::StringToHash(std::string("Base Layer.") + r.current));
        EXPECT_EQ(ReadyToAttack(), r.ready);
    }
}

TEST_F(AnimatorTest, ExitTimeFallingInsideAFrameCarriesTheRestOfTheFrameOver) {
    anim->Play("attack_swing");
    // 0.2 s frames: the attack ends 0.1 s into the third, which already belongs to the fade back.
    Frames(3, 0.2);
    ASSERT_TRUE(anim->IsInTransition(0));
    // Three frames make 0.6 s, 0.1 s past the end of the attack. Drive is one second long, so its
    // normalized time is also its seconds. Starting it only with the next frame would give 0 here
    // and leave it behind from then on.
    EXPECT_NEAR(Next().normalizedTime, 0.1f, 1e-5f);
    Frames(1, 0.2);
    EXPECT_FALSE(anim->IsInTransition(0)) << "0.3 s into a 0.25 s fade";
    EXPECT_EQ(Current().name, "drive");
    EXPECT_NEAR(Current().normalizedTime, 0.3f, 1e-5f);
}

TEST_F(AnimatorTest, TriggerFiresTheAnyStateTransitionOnceAndIsUsedUp) {
    anim->CrossFade("attack_swing", 0.25f);
    Steps(1);
    anim->SetTrigger("Hit");
    EXPECT_TRUE(anim->GetBool("Hit"));
    Steps(1);
    // The fade takes four steps and two have passed. The trigger stays set meanwhile, so a hit
    // during a fade is put off, not lost.
    EXPECT_EQ(Next().name, "attack_swing") << "a running fade is not cut by the controller's transitions";
    Steps(3);
    EXPECT_EQ(Current().name, "hurt") << "once the fade lands, the trigger takes it";
    EXPECT_FALSE(anim->IsInTransition(0)) << "no duration: at once";
    EXPECT_FALSE(anim->GetBool("Hit")) << "used up";
    // Read here instead of worked out, as hurt may already have run a little in the frame that
    // entered it.
    const float t = Current().normalizedTime;
    Steps(2);
    EXPECT_FLOAT_EQ(Current().normalizedTime, t + 0.125f / 0.8f) << "not restarted every frame";
    // Half of 0.8 s in, it fades back over 0.25 lengths of hurt: 0.2 s.
    Steps(5);
    // Hurt has now run at least seven steps, 0.4375 s, and its exit came at 0.4 s. The frame of
    // 0.2 s below therefore outlasts what is left of the fade.
    EXPECT_EQ(Next().name, "drive");
    Frames(1, 0.2);
    EXPECT_TRUE(ReadyToAttack());
}

TEST_F(AnimatorTest, ConditionsOnFloatsBoolsAndInts) {
    // The way from drive to walk has two conditions and both must hold. Running is true from here
    // on, so SpeedValue alone decides.
    anim->SetBool("Running", true);
    anim->SetFloat("SpeedValue", 0.5f);
    Steps(4);
    EXPECT_FALSE(anim->IsInTransition(0)) << "Greater than 0.5 is not 0.5";
    anim->SetFloat("SpeedValue", 0.6f);
    Steps(1);
    EXPECT_EQ(Next().name, "walk");
    // The step before only started the fade, with walk at 0. These eight steps are its 0.5 s, and
    // walk has been running through all of them.
    Steps(8);
    EXPECT_EQ(Current().name, "walk");
    EXPECT_FLOAT_EQ(Current().normalizedTime, 0.25f) << "0.5 s of a 2 s walk";

    // A looping state's exit time holds in every loop from that point: not before it...
    anim->SetBool("Running", false);
    // Walk stands at 0.25 and a step adds 1/32, so it is still short of its exit time of 0.5
    // although Running is already false.
    Steps(1);
    EXPECT_EQ(Current().name, "walk");
    // Thirteen steps since 0.25 bring walk past 0.5. The transition has no duration, so idle is
    // the current state without a fade between.
    Steps(12);
    EXPECT_EQ(Current().name, "idle") << "...and once it is passed, at once";
    // Combo starts at 2 by the controller's default, which is what has kept idle from leaving for
    // drive.
    anim->SetInteger("Combo", 3);
    Steps(1);
    EXPECT_EQ(Current().name, "drive");
    EXPECT_EQ(anim->GetInteger("Combo"), 3);
}

TEST_F(AnimatorTest, DampedFloatsFollowWithTheFrameTime) {
    const float dt = 1.f / 60.f;
    // The damped form moves the value a little with each call, by the time handed to it. No frame
    // is run in this test, so a caller has to call it every frame for the value to arrive.
    anim->SetFloat("SpeedValue", 1.f, 0.15f, dt);
    const float first = anim->GetFloat("SpeedValue");
    EXPECT_GT(first, 0.f);
    EXPECT_LT(first, 0.2f);
    // With the call above this comes to about a second, several times the damping time of 0.15 s,
    // so the value has all but arrived.
    for (int i = 0; i < 60; ++i)
        anim->SetFloat("SpeedValue", 1.f, 0.15f, dt);
    EXPECT_NEAR(anim->GetFloat("SpeedValue"), 1.f, 0.01f);
    anim->SetFloat("SpeedValue", 0.25f);
    EXPECT_FLOAT_EQ(anim->GetFloat("SpeedValue"), 0.25f) << "undamped: at once";
    // The hash of a name reaches the same parameter as the name does, and callers may keep it to
    // spare the lookup by text.
    const int id = Animator::StringToHash("SpeedValue");
    anim->SetFloat(id, 0.75f);
    EXPECT_FLOAT_EQ(anim->GetFloat(id), 0.75f);
    EXPECT_EQ(anim->GetInteger("Combo"), 2) << "the controller's default";
}

TEST_F(AnimatorTest, PlayAndCrossFadeInterruptingFades) {
    // In fixed time the fade length is in seconds; CrossFade counts it in lengths of the current
    // state. Four steps are 0.25 s, or 0.125 of the two-second walk.
    anim->CrossFadeInFixedTime("walk", 1.f);
    Steps(4);
    anim->CrossFadeInFixedTime("walk", 1.f);
    EXPECT_FLOAT_EQ(Next().normalizedTime, 0.125f) << "asked again for where it is heading: it goes on";
    // Another target than the running fade's. There is no three-way mix: walk becomes the current
    // state at the call itself, with no frame in between, and lunge fades in from there.
    anim->CrossFade("lunge", 0.5f);
    EXPECT_EQ(Current().name, "walk") << "the fade in progress lands first";
    EXPECT_EQ(Next().name, "lunge");
    // Layer -1 leaves it to the animator to find the layer that has the state. Play drops the fade
    // on that layer and starts hurt halfway through.
    anim->Play("hurt", -1, 0.5f);
    EXPECT_FALSE(anim->IsInTransition(0));
    EXPECT_EQ(Current().name, "hurt");
    EXPECT_FLOAT_EQ(Current().normalizedTime, 0.5f);
    anim->Play("Base Layer.idle");
    EXPECT_EQ(Current().name, "idle") << "by full path too";
    // The target is the state it is already in, and the fade has no length; neither may leave a
    // next state behind.
    anim->CrossFade("idle", 0.f);
    EXPECT_EQ(Current().name, "idle");
    EXPECT_FALSE(anim->IsInTransition(0)) << "a fade of no length lands at once";
}

TEST_F(AnimatorTest, LayersAreIndependentAndTheBaseLayerWeighsOne) {
    ASSERT_EQ(anim->layerCount(), 2);
    EXPECT_EQ(anim->GetLayerName(1), "Upper");
    EXPECT_EQ(anim->GetLayerIndex("Upper"), 1);
    EXPECT_EQ(anim->GetLayerIndex("Legs"), -1);
    EXPECT_FLOAT_EQ(anim->GetLayerWeight(1), 0.5f);
    // Two limits at once: the base layer stays at 1 whatever it is given, and another layer's
    // weight is held to at most 1.
    anim->SetLayerWeight(0, 0.2f);
    anim->SetLayerWeight(1, 2.f);
    EXPECT_FLOAT_EQ(anim->GetLayerWeight(0), 1.f);
    EXPECT_FLOAT_EQ(anim->GetLayerWeight(1), 1.f);

    EXPECT_EQ(Current(1).fullPath, "Upper.aim");
    anim->Play("reload");  // found in the layer that has it
    anim->CrossFade("attack_swing", 0.25f);
    // Each call changed only the layer that has its state: the upper layer is in reload without a
    // fade, while the base layer is fading.
    EXPECT_EQ(Current(1).name, "reload");
    EXPECT_EQ(Next(0).name, "attack_swing");
    EXPECT_FALSE(anim->IsInTransition(1));
    // The hash is that of the full path, layer name included, so the same state asked for in
    // another layer is not found.
    EXPECT_TRUE(anim->HasState(1, Animator::StringToHash("Upper.reload")));
    EXPECT_FALSE(anim->HasState(0, Animator::StringToHash("Upper.reload")));
    EXPECT_EQ(Current(5).fullPathHash, 0) << "no such layer";
    EXPECT_EQ(anim->GetCurrentStateFullPathHash(1), Animator::StringToHash("Upper.reload"));
    EXPECT_EQ(anim->GetCurrentStateFullPathHash(5), 0) << "no such layer";
    EXPECT_EQ(anim->GetCurrentStateFullPathHash(-1), 0) << "no such layer";
}

TEST_F(AnimatorTest, RootMotionMovesTheNodeInItsOwnAxes) {
    // A quarter turn about y points the node's forward axis along world +x. Motion along z in the
    // state must then show up as x in the world.
    rider->transform().SetRotation(math::Euler(0, 90, 0));
    // Were it false, walk would leave for idle at half its length and the motion would stop there.
    anim->SetBool("Running", true);  // keeps it walking
    anim->Play("walk");
    Steps(16);
    // deltaPosition is the last frame's share: one step is 1/32 of the two-second pass, and a pass
    // covers 3.
    EXPECT_NEAR(anim->deltaPosition().x, 3.f / 32.f, 1e-5f) << "reported without the switch";
    EXPECT_NEAR(rider->transform().position().x, 0.f, 1e-5f) << "but the node only moves with it";
    anim->applyRootMotion = true;
    // One second is half a pass, 1.5 units. The second walked before the switch was set is not
    // made up for.
    Steps(16);
    EXPECT_NEAR(rider->transform().position().x, 1.5f, 1e-4f) << "3 per 2 s pass, forward is +x here";
    EXPECT_NEAR(rider->transform().position().z, 0.f, 1e-4f);
    anim->Play("lunge");
    // Twice the length of lunge, which covers 1 unit. If its motion repeated or ran on past the
    // end, x would come to 3.5 instead of 2.5.
    Steps(16);
    EXPECT_NEAR(rider->transform().position().x, 2.5f, 1e-4f) << "a state that does not loop moves only once";
}

// Sits on the same node as the animator and is called through the listener interface. It notes the
// layer of each call, and with aim off it sets nothing, which lets the test see what a frame
// starts from.
struct IkRecorder : Component, AnimatorIkListener {
    std::vector<int> layers;
    bool aim = true;
    void OnAnimatorIK(int layer) override {
        layers.push_back(layer);
        if (!aim) return;
        auto* a = GetComponent<Animator>();
        a->SetLookAtPosition({1, 2, 3});
        a->SetLookAtWeight(1.f, 0.f, 1.f);
        a->SetIKPosition(AvatarIKGoal::RightHand, {1, 2, 3});
        a->SetIKPositionWeight(AvatarIKGoal::RightHand, 0.5f);
    }
};

TEST_F(AnimatorTest, IkPassRunsForLayersThatAskAndStartsClearEachFrame) {
    auto* ik = rider->AddComponent<IkRecorder>();
    Steps(2);
    // One entry for each frame, both for layer 0. The upper layer does not set ikPass and so makes
    // no call.
    EXPECT_EQ(ik->layers, (std::vector<int>{0, 0})) << "only the base layer has an IK pass";
    EXPECT_EQ(anim->lookAtPosition(), Vec3(1, 2, 3));
    // The listener gives three weights; the last two, 0 and 0.5, are the defaults of the call.
    EXPECT_EQ(anim->lookAtWeights(), (LookAtWeights{1.f, 0.f, 1.f, 0.f, 0.5f}));
    EXPECT_FLOAT_EQ(anim->GetIKPositionWeight(AvatarIKGoal::RightHand), 0.5f);
    EXPECT_FLOAT_EQ(anim->GetIKPositionWeight(AvatarIKGoal::LeftHand), 0.f);
    ik->aim = false;  // the target is gone
    Steps(1);
    // The listener was called but set nothing. Last frame's weights must not carry over, or the
    // head and hand would keep reaching for a target that is gone.
    EXPECT_FLOAT_EQ(anim->lookAtWeights().weight, 0.f);
    EXPECT_FLOAT_EQ(anim->GetIKPositionWeight(AvatarIKGoal::RightHand), 0.f);
    ik->SetEnabled(false);
    Steps(1);
    // Two calls from the first steps and one with aim off; the disabled step adds none.
    EXPECT_EQ(ik->layers.size(), 3u) << "disabled listeners are not called";
}

TEST_F(AnimatorTest, MissingParametersStatesAndControllerAreLoggedOnceAndChangeNothing) {
    LogCapture log;
    // Nine faulty calls, three kinds of fault. Code that runs each frame would otherwise fill the
    // log with the same line.
    for (int i = 0; i < 3; ++i) {
        anim->SetFloat("AniMirror", 1.f);
        // The parameter exists but is of another type, which is reported as a fault of its own and
        // not as a missing name.
        anim->SetBool("SpeedValue", true);
        anim->Play("dance");
    }
    EXPECT_EQ(log.Count(LogLevel::Warning), 3u);
    EXPECT_TRUE(log.Contains("no parameter 'AniMirror'"));
    EXPECT_TRUE(log.Contains("'SpeedValue' is a Float, not a Bool"));
    EXPECT_TRUE(log.Contains("no state 'dance'"));
    EXPECT_EQ(Current().name, "drive");
    EXPECT_FALSE(anim->GetBool("AniMirror"));

    // The next part counts from nothing, so the three lines above do not weigh on it.
    log.Clear();
    // An animator that never got a controller. Setting, fading, stepping and asking must all pass
    // quietly, with zero layers and hashes of 0, and share a single warning between them.
    auto* bare = engine.CreateNode("walker")->AddComponent<Animator>();
    bare->SetBool("walking", true);
    bare->CrossFade("walk", 0.1f);
    Steps(1);
    EXPECT_EQ(bare->layerCount(), 0);
    EXPECT_FALSE(bare->IsInTransition(0));
    EXPECT_EQ(bare->GetCurrentAnimatorStateInfo(0).fullPathHash, 0);
    EXPECT_EQ(bare->GetCurrentStateFullPathHash(0), 0);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u) << "one line for an animator without a controller";
}

}  // namespace
