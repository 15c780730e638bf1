// The 2D skeletal animation's timing, with or without a skeleton to draw: it plays a named animation for
// its length, once or looping, on unscaled time, tells when each pass ends, and keeps its skin; unknown
// names are one line each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/skeletal_animation_2d.h"
#include "engine/core/log.h"
#include "support/engine_fixture.h"

using namespace engine;

namespace {

// Steps the component through quarter-second frames and checks its clock, its state and the names
// its completion event reports. Make builds the node inactive, gives it animations, skins and a
// listener that fills passes, and only then activates it, so the starting choice is made with
// everything in place. A quarter is exact in binary, so the sums carry no rounding.
class SkeletalTest : public testsupport::EngineTest {
protected:
    std::vector<std::string> passes;

    SkeletalAnimation2D* Make(const char* name, bool active = true) {
        Node* n = engine.CreateNode(name);
        n->SetActive(false);
        auto* s = n->AddComponent<SkeletalAnimation2D>();
        s->SetAnimations({{"animation", 1.f}, {"tap", 0.5f}});
        s->SetSkins({"default", "English", "Chinese"});
        s->onComplete.Subscribe([this](const std::string& a) { passes.push_back(a); });
        n->SetActive(active);
        return s;
    }
    void Quarters(int n) { Frames(n, 0.25); }
};

TEST_F(SkeletalTest, LoopsTheFirstAnimationFromTheStartAndGoesOnThroughPause) {
    auto* finger = Make("finger");
    EXPECT_EQ(finger->animationName(), "animation");
    EXPECT_EQ(finger->skin(), "default");
    engine.time().SetTimeScale(0.f);
    // Nine quarters are 2.25 s of a 1 s loop: two passes end and the third stands at 0.25.
    Quarters(9);
    EXPECT_TRUE(finger->isPlaying());
    EXPECT_FLOAT_EQ(finger->time(), 0.25f);
    EXPECT_EQ(passes, (std::vector<std::string>{"animation", "animation"}));

    finger->unscaledTime = false;
    Quarters(4);
    EXPECT_FLOAT_EQ(finger->time(), 0.25f) << "on game time it waits for the game";
}

TEST_F(SkeletalTest, OnceThroughEndsAndHandlersMayStartAnother) {
    Node* n = engine.CreateNode("revenge");
    n->SetActive(false);
    auto* s = n->AddComponent<SkeletalAnimation2D>();
    s->SetAnimations({{"animation", 1.f}, {"tap", 0.5f}});
    s->SetSkins({"default", "English"});
    s->startingAnimation = "tap";
    s->startingLoop = false;
    int ends = 0;
    s->onComplete.Subscribe([&](const std::string& a) {
        // This starts an animation from inside the completion event, so the component has to bear
        // a change of its current animation while it reports the last one.
        if (a == "tap" && ++ends == 1) s->SetAnimation("animation", false);
    });
    n->SetActive(true);
    EXPECT_TRUE(s->SetSkin("English"));
    // Two quarters use up the 0.5 s of "tap"; the four after that are the whole 1 s of
    // "animation".
    Quarters(2);
    EXPECT_EQ(s->animationName(), "animation") << "started from the end of the first";
    EXPECT_TRUE(s->isPlaying());
    Quarters(4);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), 1.f) << "it holds its end";
    EXPECT_EQ(s->skin(), "English");
}

TEST_F(SkeletalTest, UnknownAnimationsAndSkinsKeepWhatPlays) {
    auto* s = Make("emoji");
    // Moves the clock off 0, so that a refused call that restarted the animation would show.
    Quarters(1);
    LogCapture log;
    EXPECT_FALSE(s->SetAnimation("dance", true));
    EXPECT_FALSE(s->SetSkin("Klingon"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
    EXPECT_TRUE(log.Contains("no 2D animation 'dance'"));
    EXPECT_TRUE(log.Contains("no skin 'Klingon'"));
    EXPECT_EQ(s->animationName(), "animation");
    EXPECT_FLOAT_EQ(s->time(), 0.25f);
    EXPECT_EQ(s->skin(), "default");
}

}  // namespace
