// Tweens on the stepped clock: loops, time bases, lazy start values, ids and kills from callbacks,
// node-bound tweens, relative and from, rotations past 360, punches, shakes and delayed calls.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/random.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_tweens.h"
#include "engine/resources/material.h"
#include "engine/tween/tween_shortcuts.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_tweens.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

// Runs tweens on a stepped clock, so the value at a chosen moment can be worked out by hand. A
// test starts tweens through the shortcuts, moves time on with Frames or Seconds, one frame being
// 1/60 s, and then reads the node, the handle or counters kept by callbacks. Making a tween writes
// nothing yet, which leaves room for the chained setters to change its start, direction and loops
// before the first update. Linear easing is set where a value part of the way through is compared.
class Tweening : public testsupport::EngineTest {
protected:
    Node* node = nullptr;
    void SetUp() override { node = engine.CreateNode("n"); }
    float x() const { return node->transform().localPosition().x; }
    Tweens& tweens() { return Tweens::Of(engine); }
};

TEST_F(Tweening, LoopsRestartYoyoAndIncrement) {
    // A negative count loops without end. Yoyo runs odd passes backwards, so 1.25 s is a quarter
    // of the way back from 10, at 7.5. Incremental starts each pass where the last one ended: 2.5
    // s gives 2 * 10 + 5 = 25.
    struct Case {
        int loops;
        LoopType type;
        double at;
        float x;
        bool running;
    };
    const Case cases[] = {
        {1, LoopType::Restart, 0.5, 5, true},       {1, LoopType::Restart, 1.0, 10, false},
        {2, LoopType::Restart, 1.5, 5, true},       {2, LoopType::Restart, 2.0, 10, false},
        {2, LoopType::Yoyo, 1.25, 7.5, true},       {2, LoopType::Yoyo, 2.0, 0, false},
        {3, LoopType::Yoyo, 3.0, 10, false},        {3, LoopType::Incremental, 2.5, 25, true},
        {3, LoopType::Incremental, 3.0, 30, false}, {-1, LoopType::Restart, 10.5, 5, true},
        {-1, LoopType::Yoyo, 11.5, 5, true},        {-1, LoopType::Incremental, 10.5, 105, true},
    };
    for (const Case& c : cases) {
        // The tween takes its start from the node, so without this reset a row would begin where
        // the previous one stopped.
        node->transform().SetLocalPosition(Vec3(0));
        int completions = 0;
        TweenHandle h =
            tween::LocalMoveX(node, 10, 1).SetEase(Ease::Linear).SetLoops(c.loops, c.type).OnComplete([&] {
                ++completions;
            });
        Seconds(c.at);
        std::string label = std::to_string(c.loops) + " loops, type " + std::to_string(int(c.type)) +
                            ", at " + std::to_string(c.at);
        EXPECT_NEAR(x(), c.x, 1e-3f) << label;
        EXPECT_EQ(h.isActive(), c.running) << label;
        // Completion belongs to the tween as a whole: it comes once after the last loop, not once
        // per loop, and not at all while looping goes on.
        EXPECT_EQ(completions, c.running ? 0 : 1) << label;
        // Rows stopped midway and the endless ones would otherwise go on writing x during the next
        // row.
        h.Kill();
        Frames(1);
    }
}

TEST_F(Tweening, UnscaledTweensRunAtTimeScaleZeroWhileScaledOnesStandStill) {
    Node* other = engine.CreateNode("scaled");
    engine.time().SetTimeScale(0.f);
    tween::LocalMoveX(node, 10, 1).SetEase(Ease::Linear).SetUnscaled();
    auto scaled = tween::LocalMoveX(other, 10, 1).SetEase(Ease::Linear);
    Seconds(0.5);
    EXPECT_NEAR(x(), 5.f, 1e-3f);
    Seconds(0.5);
    EXPECT_NEAR(x(), 10.f, 1e-3f);
    EXPECT_EQ(other->transform().localPosition().x, 0.f);
    EXPECT_TRUE(scaled.isActive());
    engine.time().SetTimeScale(2.f);
    // A quarter of a second at time scale 2 moves the scaled tween on by 0.5 s, half of its way.
    // The time spent at scale 0 added nothing.
    Seconds(0.25);
    EXPECT_NEAR(other->transform().localPosition().x, 5.f, 1e-3f) << "twice as fast at time scale 2";
}

TEST_F(Tweening, StartValueIsReadAtTheFirstUpdateAfterTheDelay) {
    // Had the start been read in this call, the node would be at 5 after 1.5 s. Read when the
    // delay ends, it is 6, and half way from 6 to 10 is 8.
    tween::LocalMoveX(node, 10, 1).SetEase(Ease::Linear).SetDelay(1);
    Seconds(0.5);
    node->transform().SetLocalPosition(Vec3(6, 0, 0));  // during the delay
    Seconds(0.5);
    Seconds(0.5);
    EXPECT_NEAR(x(), 8.f, 1e-3f) << "half way from 6, where it stood when the delay ended";

    // The time scale ramp: a write right after the call is the ramp's start.
    tween::TimeScale(engine, 1.f, 1.f).SetId("SetTimeScale");
    engine.time().SetTimeScale(0.f);
    Seconds(0.5);
    EXPECT_NEAR(engine.time().timeScale(), 0.5f, 1e-3f) << "unscaled, so the ramp runs from 0";
    Seconds(0.5);
    EXPECT_FLOAT_EQ(engine.time().timeScale(), 1.f);
}

TEST_F(Tweening, CallbacksRunInOrderAndOnce) {
    std::vector<std::string> calls;
    // Delay and duration are 0.05 s each, three frames apiece, so two frames are still inside the
    // delay and ten more go well past the end.
    tween::LocalMoveX(node, 1, 0.05f)
        .SetDelay(0.05f)
        .OnStart([&] { calls.push_back("start"); })
        .OnUpdate([&] { calls.push_back("update"); })
        .OnComplete([&] { calls.push_back("complete"); });
    Frames(2);
    EXPECT_TRUE(calls.empty()) << "nothing during the delay";
    Frames(10);
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front(), "start");
    EXPECT_EQ(calls.back(), "complete");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "start"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "complete"), 1);
    // With one start in front and one complete at the back, whatever lies between must be an
    // update. This rules out a callback of another kind slipping in.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "update"), static_cast<long>(calls.size()) - 2);
}

TEST_F(Tweening, KillingByIdInsideCallbacksIsSafe) {
    Node* b = engine.CreateNode("b");
    // The callbacks hold these counters by reference. They run while time is stepped further down,
    // when the counters are still alive.
    int bCompleted = 0, cCompleted = 0, selfCompleted = 0;
    tween::LocalMoveX(b, 10, 2).SetId("panel").OnComplete([&] { ++bCompleted; });
    tween::LocalMoveX(node, 1, 0.5f).SetId("SetTimeScale").OnComplete([&] {
        // Kill returns how many tweens it ended. The panel tween lasts 2 s and is still running
        // when this completion comes at 0.5 s, so the count is 1.
        EXPECT_EQ(tweens().Kill("panel"), 1);
        EXPECT_EQ(tweens().Kill("SetTimeScale"), 0) << "itself is already over";
        // A new tween with the same id, started from the completion of the old one.
        tween::LocalMoveY(node, 5, 0.5f).SetId("SetTimeScale").OnComplete([&] { ++cCompleted; });
    });
    // Kills itself on its first update: no completion, no further updates.
    int selfUpdates = 0;
    Node* s = engine.CreateNode("s");
    // The kill reaches the tween whose callback is executing, so that tween and its callback must
    // stay valid until the call returns.
    tween::ScaleX(s, 3, 1)
        .OnUpdate([&] {
            ++selfUpdates;
            tweens().Kill(s);
        })
        .OnComplete([&] { ++selfCompleted; });
    // Completes everything with an id from inside another tween's start.
    Node* c = engine.CreateNode("c");
    // Left alone, this would take 1 s. The delayed call finishes it at 0.25 s, from within the
    // update of another tween.
    tween::LocalMoveZ(c, 4, 1).SetId("z");
    tween::DelayedCall(engine, 0.25f, [&] { tweens().Complete("z"); });

    // Killed from its own start: never moves. Completed again from its own completion: once.
    Node* d = engine.CreateNode("d");
    // The start callback comes before the first value is written, which is why a kill here leaves
    // x at exactly 0.
    tween::LocalMoveX(d, 9, 0.1f).OnStart([&] { tweens().Kill(d); });
    int dCompleted = 0;
    // If Complete could still find the tween by its id here, the completion would call itself
    // without end.
    tween::LocalMoveY(engine.CreateNode("e"), 9, 0.1f).SetId("again").OnComplete([&] {
        ++dCompleted;
        tweens().Complete("again");
    });

    // By 0.6 s the kill at 0.5 s has happened, so the position read next is where b was stopped.
    // The 2 s after that would show any further movement, and they also let the replacement tween
    // on y finish.
    Seconds(0.6);
    float bAt = b->transform().localPosition().x;
    Seconds(2);
    EXPECT_EQ(bCompleted, 0);
    EXPECT_EQ(b->transform().localPosition().x, bAt) << "killed without completing: stays where it was";
    EXPECT_EQ(cCompleted, 1);
    EXPECT_NEAR(node->transform().localPosition().y, 5.f, 1e-4f);
    EXPECT_EQ(selfUpdates, 1);
    EXPECT_EQ(selfCompleted, 0);
    EXPECT_EQ(c->transform().localPosition().z, 4.f) << "completed means snapped to the end";
    EXPECT_EQ(d->transform().localPosition().x, 0.f);
    EXPECT_EQ(dCompleted, 1);
    EXPECT_EQ(tweens().activeCount(), 0u);
}

TEST_F(Tweening, KillWithOrWithoutCompletingAndByTarget) {
    auto* rect = node->AddComponent<RectTransform>();
    int completions = 0;
    tween::LocalMoveX(node, 10, 1).SetLoops(2, LoopType::Yoyo).OnComplete([&] { ++completions; });
    tween::AnchoredMoveY(rect, 50, 1);
    Seconds(0.25);
    // Both tweens concern the same node, but this one was made for the component. Killing by
    // component leaves the move on the node running, as the next line checks.
    EXPECT_EQ(tweens().Kill(rect), 1) << "a component target kills only its own tweens";
    EXPECT_TRUE(tweens().IsTweening(node));
    // Complete goes to the end of all loops, not of the current pass. The end of the first pass
    // would be 10, whereas two yoyo passes finish at 0.
    EXPECT_EQ(tweens().Complete(node), 1);
    EXPECT_EQ(x(), 0.f) << "a yoyo of two loops ends where it began";
    EXPECT_EQ(completions, 1);
    // A completed tween can no longer be found, so a second Complete counts nothing and the
    // callback is not repeated.
    EXPECT_EQ(tweens().Complete(node), 0);

    tween::AnchoredMoveX(rect, 50, 1);
    tween::LocalMoveY(node, 50, 1);
    // The count takes in the tween made through the component as well as the one made on the node
    // itself.
    EXPECT_EQ(tweens().Kill(node), 2) << "a node stands for every tween bound to it";
}

TEST_F(Tweening, NodeBoundTweensDieWithTheirNode) {
    Node* child = node->CreateChild("child");
    auto* rect = child->AddComponent<RectTransform>();
    int completions = 0, updates = 0;
    auto move = tween::LocalMoveX(child, 10, 1).OnComplete([&] { ++completions; });
    auto size = tween::SizeDelta(rect, Vec2(0), 1).OnUpdate([&] { ++updates; });
    float generic = 0.f;
    // Getter and setter touch nothing but a local number, so this tween could go on working. Being
    // bound to the child is what must end it.
    auto bound = tween::To(
        child, [&] { return generic; }, [&](const float& v) { generic = v; }, 1.f, 1.f);
    Frames(5);
    // Taken before the Destroy request, so an update during the frame that carries it out would
    // show as a difference.
    int updatesBefore = updates;
    engine.Destroy(node);  // the parent: the subtree goes with it
    Frames(1);
    EXPECT_FALSE(move.isActive());
    EXPECT_FALSE(size.isActive());
    EXPECT_FALSE(bound.isActive());
    EXPECT_EQ(updates, updatesBefore) << "not even the frame of the Destroy request updates it";
    // Asks for completion as well, yet the completion count must still be 0 at the end, since the
    // node is gone.
    move.Kill(true);  // harmless on a dead tween
    Seconds(2);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(tweens().activeCount(), 0u);

    // Its own start callback destroys the node at once: nothing is written to it afterwards.
    Node* doomed = engine.CreateNode("doomed");
    int doomedUpdates = 0;
    // The node is freed in the middle of the tween's own first update. The tween has to check for
    // that after the callback returns, before it writes a position or reports an update.
    tween::LocalMoveX(doomed, 1, 1).OnStart([&] { engine.DestroyImmediate(doomed); }).OnUpdate([&] {
        ++doomedUpdates;
    });
    Frames(2);
    EXPECT_EQ(doomedUpdates, 0);
}

TEST_F(Tweening, RelativeAndFrom) {
    node->transform().SetLocalPosition(Vec3(5, 0, 0));
    // Relative makes 20 a distance to add to the start, so the end is 5 + 20 = 25.
    tween::LocalMoveX(node, 20, 1).SetRelative().SetEase(Ease::Linear);
    Seconds(1);
    EXPECT_NEAR(x(), 25.f, 1e-3f);

    // From swaps the ends: the given 0 becomes the start and the current 25 the end. One frame of
    // a 1 s tween is then 25 / 60, about 0.417.
    tween::LocalMoveX(node, 0, 1).From().SetEase(Ease::Linear);
    Frames(1);
    EXPECT_NEAR(x(), 25.f / 60.f, 1e-3f) << "from 0 back to where it stood";
    Seconds(1);
    EXPECT_NEAR(x(), 25.f, 1e-3f);

    node->transform().SetLocalScale(Vec3(1));
    // With both set, the offset applies to the start: 1 - 0.5 = 0.5, running back up to 1. One
    // frame adds 0.5 / 60.
    tween::Scale(node, Vec3(-0.5f), 1).SetRelative().From().SetEase(Ease::Linear);
    Frames(1);
    EXPECT_NEAR(node->transform().localScale().x, 0.5f + 0.5f / 60.f, 1e-3f);
}

TEST_F(Tweening, RotationsGoPast360OrTakeTheShortWay) {
    // Spins once every 2 s without end.
    tween::LocalRotate(node, Vec3(0, 0, 360), 2, RotateMode::Beyond360)
        .SetRelative()
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Incremental);
    // 2.5 s at 180 degrees a second is 450, which reads as 90. One second later it is 630, which
    // reads as 270.
    Seconds(2.5);
    EXPECT_NEAR(node->transform().localEulerAngles().z, 90.f, 0.05f);
    Seconds(1.0);
    EXPECT_NEAR(node->transform().localEulerAngles().z, 270.f, 0.05f);
    tweens().Kill(node);

    Node* other = engine.CreateNode("short");
    // Without the mode for turns past 360, a target of 270 from 0 is taken as -90. Half of that is
    // -45, which reads as 315.
    tween::LocalRotate(other, Vec3(0, 0, 270), 1).SetEase(Ease::Linear);
    Seconds(0.5);
    EXPECT_NEAR(other->transform().localEulerAngles().z, 315.f, 0.05f) << "-90 the short way, half done";
    Seconds(0.5);
    EXPECT_NEAR(other->transform().localEulerAngles().z, 270.f, 0.05f);

    // Relative turns go by the angles given whatever the mode: a boss's rocket spins from where it
    // was put, 5 turns of +360.
    Node* rocket = engine.CreateNode("rocket");
    rocket->transform().SetLocalEulerAngles(Vec3(0, 0, 30));
    int done = 0;
    tween::LocalRotate(rocket, Vec3(0, 0, 360), 0.5f)
        .SetRelative()
        .SetEase(Ease::Linear)
        .SetLoops(5, LoopType::Restart)
        .OnComplete([&] { ++done; });
    Seconds(0.25);
    EXPECT_NEAR(rocket->transform().localEulerAngles().z, 210.f, 0.05f) << "half a turn on from 30";
    // 1.45 s in all is 2.9 turns of 0.5 s, and 30 + 0.9 * 360 = 354.
    Seconds(1.2);
    EXPECT_NEAR(rocket->transform().localEulerAngles().z, 354.f, 0.05f) << "nine tenths into the third turn";
    // Takes the total to 2.55 s, just past the 2.5 s that five turns need. Whole turns bring the
    // rocket back to 30.
    Seconds(1.1);
    EXPECT_EQ(done, 1);
    EXPECT_NEAR(rocket->transform().localEulerAngles().z, 30.f, 0.05f);
    // And from an offset back to where it stands.
    tween::Rotate(rocket, Vec3(0, -90, 0), 1).SetRelative().From().SetEase(Ease::Linear);
    // The turn starts at -90 and ends at 0, so half way is -45, read as 315.
    Seconds(0.5);
    EXPECT_NEAR(rocket->transform().eulerAngles().y, 315.f, 0.05f);
}

TEST_F(Tweening, PunchesAndShakesEndWhereTheyStarted) {
    // The first draw for this seed is noted and the seed set again. If a tween took a number from
    // the shared generator, the draw at the end of the test would be a later one and differ.
    GlobalRandom().Seed(7);
    const uint64_t firstDraw = GlobalRandom().NextU64();
    GlobalRandom().Seed(7);
    node->transform().SetLocalPosition(Vec3(1, 2, 3));
    float maxY = 2, minY = 2;
    // The punch is an offset from the start at y = 2, so the peak may not pass 2 + 12 = 14. It has
    // to get above 8 to count as a swing.
    tween::PunchPosition(node, Vec3(0, 12, 0), 1, 10, 1).OnUpdate([&] {
        maxY = std::max(maxY, node->transform().localPosition().y);
        minY = std::min(minY, node->transform().localPosition().y);
    });
    Node* cam = engine.CreateNode("ShakeCamera");
    float furthest = 0;
    bool snapped = true;
    // Each update must leave the camera on whole numbers and no further out than the length of (3,
    // 3, 3), about 5.2.
    tween::ShakePosition(cam, 0.6f, Vec3(3), 32, 90, true, true).OnUpdate([&] {
        Vec3 p = cam->transform().localPosition();
        furthest = std::max(furthest, glm::length(p));
        snapped = snapped && p == glm::round(p);
    });
    Seconds(1.1);
    // Compared exactly, so the last write must restore the start itself, with no rounding left
    // over from the swings.
    EXPECT_EQ(node->transform().localPosition(), Vec3(1, 2, 3));
    EXPECT_GT(maxY, 2 + 6.f) << "swings up close to the punch";
    EXPECT_LT(maxY, 2 + 12.f + 1e-3f);
    EXPECT_LT(minY, 2 - 1.f) << "and back past the start with elasticity 1";
    EXPECT_EQ(cam->transform().localPosition(), Vec3(0));
    EXPECT_GT(furthest, 0.f);
    EXPECT_LE(furthest, glm::length(Vec3(3)) + 1e-3f);
    EXPECT_TRUE(snapped);
    EXPECT_EQ(GlobalRandom().NextU64(), firstDraw) << "a shake leaves the game's random draws alone";

    // Built without an engine, with a getter and setter that do nothing, so the offset can be
    // sampled directly over the progress from 0 to 1.
    PunchTween stiff([] { return Vec3(0); }, [](const Vec3&) {}, Vec3(1, 0, 0), 1, 10, 0);
    for (float p = 0; p <= 1.f; p += 0.01f)
        EXPECT_GE(stiff.OffsetAt(p).x, 0.f) << "no swing back at elasticity 0";
}

TEST_F(Tweening, ZeroLengthTweensAreDelayedCalls) {
    int calls = 0;
    tween::DelayedCall(engine, 0.5f, [&] { ++calls; });
    // 0.5 s is 30 frames: the call must not come on the 29th and must come on the 30th.
    Frames(29);
    EXPECT_EQ(calls, 0);
    Frames(1);
    EXPECT_EQ(calls, 1);
    Frames(60);
    EXPECT_EQ(calls, 1);

    // A delay of zero still waits for the next step, so code after this line runs before the
    // callback.
    tween::DelayedCall(engine, 0, [&] { ++calls; });
    EXPECT_EQ(calls, 1) << "never inside the call";
    Frames(1);
    EXPECT_EQ(calls, 2);

    // 0.1 s is six frames. Nothing is written during the first five, and the sixth goes straight
    // to 7 with no value in between.
    tween::LocalMoveX(node, 7, 0).SetDelay(0.1f);
    Frames(5);
    EXPECT_EQ(x(), 0.f);
    Frames(1);
    EXPECT_EQ(x(), 7.f) << "the end value after the delay";
}

TEST_F(Tweening, PauseAndResume) {
    auto h = tween::LocalMoveX(node, 10, 1).SetEase(Ease::Linear).SetId("bar");
    Seconds(0.25);
    h.Pause();
    // Time spent paused does not count: 0.25 s before and 0.5 s after make 0.75 s of tween time,
    // so x goes on from 2.5 to 7.5.
    Seconds(1);
    EXPECT_NEAR(x(), 2.5f, 1e-3f);
    EXPECT_FALSE(h.isPlaying());
    // Active and playing are separate: a paused tween has stopped moving but still exists, so Play
    // can find it by its id.
    EXPECT_TRUE(h.isActive());
    EXPECT_EQ(tweens().Play("bar"), 1);
    Seconds(0.5);
    EXPECT_NEAR(x(), 7.5f, 1e-3f);
    EXPECT_EQ(tweens().Pause("bar"), 1);
    Seconds(1);
    EXPECT_NEAR(x(), 7.5f, 1e-3f);
}

TEST_F(Tweening, ColoursFadesAndMaterials) {
    // The fade reaches this local through the getter and setter. The node passed with them is what
    // the tween is bound to, not what it changes.
    Color tint = Color::White();
    tween::FadeAlpha(
        node, [&] { return tint; }, [&](const Color& c) { tint = c; }, 0.f, 1)
        .SetEase(Ease::Linear);
    auto material = std::make_shared<Material>();
    tween::MaterialColor(node, material, Color(0, 0, 1, 1), 1).SetEase(Ease::Linear);
    // The property has not been set on this material, and the check for 1 at half time relies on
    // it starting from 0.
    tween::MaterialFloat(node, material, "_Vignette", 2.f, 1).SetEase(Ease::Linear);
    Seconds(0.5);
    EXPECT_NEAR(tint.a, 0.5f, 1e-3f);
    EXPECT_EQ(tint.r, 1.f) << "a fade leaves the colour alone";
    EXPECT_NEAR(material->color().r, 0.5f, 1e-3f);
    EXPECT_NEAR(material->GetFloat("_Vignette"), 1.f, 1e-3f);
    // The material is the target of its two tweens although they are bound to the node. The fade
    // of the local colour is not counted.
    EXPECT_EQ(tweens().Kill(material.get()), 2);
}

TEST_F(Tweening, ComponentsRemovedFromALivingNodeAreLeftAlone) {
    // The node outlives the faded, filled or coloured component: the tweens must not touch it any more
    // (the sanitizer build sees a stray write).
    auto* group = node->AddComponent<CanvasGroup>();
    auto* image = node->AddComponent<Image>();
    auto* box = node->AddComponent<MeshRenderer>();
    tween::Fade(group, 0.f, 1);
    tween::FillAmount(image, 0.f, 1);
    // The cast selects the overloads for Graphic, the base that the image is handed over as.
    tween::ColorTo(static_cast<Graphic*>(image), Color(1, 0, 0, 1), 1);
    tween::Fade(static_cast<Graphic*>(image), 0.f, 1);
    tween::ColorTo(box, Color(0, 0, 1, 1), 1);
    tween::Fade(box, 0.f, 1);
    // Lets the tweens start and write to the components at least once, so the removal below hits
    // tweens already in motion.
    Frames(2);
    // Removal takes effect on the spot, and the node stays alive, so the rule that tweens die with
    // their node does not help here.
    engine.DestroyImmediate(group);
    engine.DestroyImmediate(image);
    engine.DestroyImmediate(box);
    Seconds(1.1);
    EXPECT_EQ(tweens().activeCount(), 0u) << "they ran out without their targets";

    // A renderer given another material meanwhile has that one coloured, not a freed copy.
    auto* second = engine.CreateNode("second")->AddComponent<MeshRenderer>();
    tween::ColorTo(second, Color(0, 0, 1, 1), 1).SetEase(Ease::Linear);
    Seconds(0.5);
    // The swap comes half way through. For the new material to end up blue, the tween must ask the
    // renderer for its material as it writes instead of keeping the first one.
    second->SetSharedMaterial(std::make_shared<Material>());
    Seconds(0.6);
    EXPECT_EQ(second->material().color(), Color(0, 0, 1, 1));
}

TEST_F(Tweening, NoTargetIsALogLineNotACrash) {
    LogCapture log;
    // A null target still gives back a handle, and setters chained on it must do nothing, so
    // callers need no check in the middle of a chain.
    TweenHandle h = tween::LocalMove(nullptr, Vec3(1), 1).SetEase(Ease::OutBack).OnComplete([] {});
    EXPECT_FALSE(h.isActive());
    EXPECT_EQ(tween::AnchoredMove(nullptr, Vec2(1), 1).get(), nullptr);
    // One error for each of the two calls with no target. The setters chained on the empty handle
    // add none.
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
}

}  // namespace
