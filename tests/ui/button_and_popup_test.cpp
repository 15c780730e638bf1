// The button's pointer scripts and ad display report, the popup entrance and Close, the pointer relay.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "support/installed_seams.h"
#include "ui/custom_button.h"
#include "ui/popup_panel.h"
#include "ui/ui_kit_fixture.h"
#include "ui/widget_event.h"
#include "ui/zp_utils.h"

using engine::Node;
using engine::Vec2;
using uikittest::UiKitTest;

namespace {

// What a script can do to the button, one step after another: press on it, slide off it, slide
// back, release wherever the pointer is, or disable it.
enum class Step { Press, Off, Back, Release, Disable };

// One row of the pointer table: the steps, then the clicks expected from them and the button's
// alpha once the fades are over.
struct Script {
    const char* name;
    std::vector<Step> steps;
    int clicks;
    float alphaAfter;
};

// A popup whose entrance items the test picks. The list can be filled after the component is
// added, but before PlayEntrance is called.
class Panel : public PopupPanel {
public:
    std::vector<Node*> items;
    std::vector<Node*> popupTransforms() override { return items; }
};

}  // namespace

class ButtonTest : public UiKitTest {
protected:
    Node* button = nullptr;
    CustomButton* custom = nullptr;
    void SetUp() override {
        // The base fixture goes first, since it provides the canvas the button is created under. A
        // failed ASSERT in here keeps the test body from running, so the tests use both pointers
        // unchecked.
        UiKitTest::SetUp();
        button = ZPUtils::Instantiate("UI/Prefabs/Common/ButtonGreen", canvas);
        ASSERT_NE(button, nullptr);
        custom = button->GetComponent<CustomButton>();
        ASSERT_NE(custom, nullptr);
        Frames(1);
    }
};

// A click needs the press and the release both on the button, but the pointer may leave in
// between. Disabling the button during the press cancels the click and leaves it dimmed at 0.6.
TEST_F(ButtonTest, PointerScripts) {
    const Script scripts[] = {
        {"tap", {Step::Press, Step::Release}, 1, 1.f},
        {"off and release", {Step::Press, Step::Off, Step::Release}, 0, 1.f},
        {"off and back", {Step::Press, Step::Off, Step::Back, Step::Release}, 1, 1.f},
        {"disabled while pressed", {Step::Press, Step::Disable, Step::Release}, 0, 0.6f},
    };
    for (const Script& s : scripts) {
        SCOPED_TRACE(s.name);
        // All scripts share one button, so each starts from an enabled one whose fades have run
        // out.
        custom->SetEnabled(true);
        Frames(12);
        int clicks = 0;
        Node* sender = nullptr;
        auto t1 = custom->onClick.Subscribe([&] { ++clicks; });
        auto t2 = custom->onClickWithSender.Subscribe([&](CustomButton* b) { sender = b->node(); });
        // The off point lies 400 pixels above the centre; the slide there and back goes in four
        // moves of 100.
        Vec2 on = Center(button), off = on + Vec2(0.f, 400.f);
        for (Step step : s.steps) {
            switch (step) {
                case Step::Press:
                    Press(on);
                    break;
                case Step::Off:
                    for (int i = 1; i <= 4; ++i)
                        MoveTo(on + (off - on) * (float(i) / 4.f));
                    break;
                case Step::Back:
                    for (int i = 1; i <= 4; ++i)
                        MoveTo(off + (on - off) * (float(i) / 4.f));
                    break;
                case Step::Release:
                    // Releases where the script left the pointer, so "off and release" lets go
                    // away from the button.
                    Release(input->mousePosition());
                    break;
                case Step::Disable:
                    custom->SetEnabled(false);
                    Frames(1);
                    break;
            }
        }
        Frames(12);  // the 0.1 s fades end
        EXPECT_EQ(clicks, s.clicks);
        // Without a click the sender is never set, so there is nothing to compare.
        if (s.clicks) {
            EXPECT_EQ(sender, button);
        }
        EXPECT_FLOAT_EQ(custom->canvasGroup()->alpha(), s.alphaAfter);
        EXPECT_FALSE(custom->pressed());
        // The handlers hold references to this round's locals, so they must be gone before the
        // next round starts.
        custom->onClick.Unsubscribe(t1);
        custom->onClickWithSender.Unsubscribe(t2);
    }
}

TEST_F(ButtonTest, PressFadesToAThirdOnUnscaledTime) {
    // With game time stopped the fade can only advance on unscaled time, as it must for buttons in
    // a paused game.
    engine.time().SetTimeScale(0.f);
    Press(Center(button));
    // Ten frames at 60 a second are about 0.17 s, longer than the 0.1 s fade.
    Frames(10);
    EXPECT_NEAR(custom->canvasGroup()->alpha(), 0.3f, 1e-4f);
    Release(Center(button));
    Frames(10);
    EXPECT_NEAR(custom->canvasGroup()->alpha(), 1.f, 1e-4f);
}

namespace {
// Keeps the haptic ticks in order instead of passing them to a device.
struct HapticRecorder : GamePlatform {
    std::vector<TapticImpactType> ticks;
    void TapticImpact(TapticImpactType type) override { ticks.push_back(type); }
};
}  // namespace

TEST_F(ButtonTest, ATapTicksLightThenMediumAndClicksWithTheSoundUnlessTheHandlerPlaysItsOwn) {
    testsupport::InstalledPlatform<HapticRecorder> haptics;
    std::vector<std::string> keys;
    // Notes each sound key asked for and answers that there is no audio for it; the test needs
    // only the request.
    SampleSound2D::OnKey2Audio = [&](const std::string& key) -> std::optional<SampleSound2D::AudioInfo> {
        keys.push_back(key);
        return std::nullopt;
    };
    Vec2 on = Center(button);
    Press(on);
    EXPECT_EQ(haptics.ticks,
              (std::vector<GamePlatform::TapticImpactType>{GamePlatform::TapticImpactType::Light}));
    EXPECT_TRUE(keys.empty()) << "the sound comes with the release";
    Release(on);
    EXPECT_EQ(haptics.ticks,
              (std::vector<GamePlatform::TapticImpactType>{GamePlatform::TapticImpactType::Light,
                                                           GamePlatform::TapticImpactType::Medium}));
    EXPECT_EQ(keys, (std::vector<std::string>{"1012"}));
    // The second tap adds no key but still ticks twice, which makes four ticks and one key in all.
    custom->NeedClickUpSound = false;
    Press(on);
    Release(on);
    EXPECT_EQ(keys.size(), 1u);
    EXPECT_EQ(haptics.ticks.size(), 4u);
}

TEST_F(ButtonTest, AdButtonReportsItsDisplayOnceAfterSixTenthsOfASecondShown) {
    custom->SetAdsTag(eAdsTag::reward_shop_motor);
    engine.time().SetTimeScale(0.f);  // unscaled time
    // Half a second is short of the 0.6 s needed, and the second spent hidden must not make up the
    // rest.
    Seconds(0.5);
    button->SetActive(false);
    Seconds(1.0);
    EXPECT_EQ(LogCount("gt_ad_button_show ad_position=reward_shop_motor"), 0u);
    button->SetActive(true);
    // The count starts anew when the button is shown again: had the earlier 0.5 s been kept, the
    // report would already be out at 1.05 s.
    Seconds(0.55);
    EXPECT_EQ(LogCount("gt_ad_button_show"), 0u);
    // Now 0.65 s in one stretch, past the limit.
    Seconds(0.1);
    EXPECT_EQ(LogCount("gt_ad_button_show ad_position=reward_shop_motor"), 1u);
    Seconds(2.0);
    EXPECT_EQ(LogCount("gt_ad_button_show"), 1u);
    // Tagging again allows one more report; a button without a placement never reports.
    custom->SetAdsTag(eAdsTag::none);
    // Long enough for a report if the button still had a placement; the count stays at the earlier
    // one.
    Seconds(1.0);
    EXPECT_EQ(LogCount("gt_ad_button_show"), 1u);
}

TEST_F(UiKitTest, PopupItemsPopInTurnAndOnCloseIsRaisedOnce) {
    Node* root = ZPUtils::Instantiate("UI/Prefabs/MessageBox", canvas);
    ASSERT_NE(root, nullptr);
    std::vector<Node*> items;
    for (int i = 0; i < 3; ++i) {
        Node* n = root->CreateChild("item" + std::to_string(i));
        n->AddComponent<engine::RectTransform>();
        items.push_back(n);
    }
    // The entrance has to play while the game is paused, so the whole test runs with game time
    // stopped.
    engine.time().SetTimeScale(0.f);
    auto* panel = root->AddComponent<Panel>();
    panel->items = items;
    panel->PlayEntrance();
    Node* frame = ZPUtils::FindSceneNodeByName(root, "frame");
    ASSERT_NE(frame, nullptr);
    Frames(1);
    // Checked after a single frame, while the frame is still well above its resting place at 0.
    EXPECT_GT(frame->transform().localPosition().y, 100.f) << "the frame drops in from above";
    auto started = [](Node* n) { return n->transform().localScale().x > 0.f; };
    float peak = 0.f;  // of the first item: it overshoots 1 a little before it settles
    // Runs the time in 60ths of a second and samples the first item after every frame, since its
    // overshoot would fall between the checks. The 0.5 rounds to the nearest count: 0.3 s is 18
    // frames.
    auto step = [&](double seconds) {
        for (int i = 0; i < int(seconds * 60.0 + 0.5); ++i) {
            Frames(1);
            peak = std::max(peak, items[0]->transform().localScale().x);
        }
    };
    // The checkpoints fall at frames 4, 22 and 40 with the one run above, about 0.07, 0.37 and
    // 0.67 s. Each finds one more item started, which proves the stagger.
    step(0.05);
    EXPECT_TRUE(started(items[0]));
    EXPECT_FALSE(started(items[1]));
    step(0.3);
    EXPECT_TRUE(started(items[1]));
    EXPECT_FALSE(started(items[2]));
    step(0.3);
    EXPECT_TRUE(started(items[2]));
    // Frame 64, a little over a second in: all the items must have settled at full size.
    step(0.4);
    for (Node* n : items)
        EXPECT_NEAR(n->transform().localScale().x, 1.f, 1e-4f);
    // The bounds ask for an overshoot that can be seen but stays below a fifth of the size.
    EXPECT_GT(peak, 1.02f);
    EXPECT_LT(peak, 1.2f);
    // The dim background and the frame landed too.
    EXPECT_NEAR(ZPUtils::FindComponent<engine::Image>(root, "bg")->color().a, 0.7f, 1e-3f);
    EXPECT_NEAR(frame->transform().localPosition().y, 0.f, 1e-3f);

    int closed = 0;
    bool sawFields = false;
    // The handler reads the panel's own list, which shows that the panel is still intact while
    // onClose is raised.
    panel->onClose.Subscribe([&] {
        ++closed;
        sawFields = panel->items.size() == 3;
    });
    panel->Close();
    panel->Close();  // a second tap in the same frame: the reward must not be granted twice
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(sawFields);
    // Taken while the node still exists; the reference reads as empty once the next frame has
    // removed it.
    engine::Weak<Node> gone(root);
    Frames(1);
    EXPECT_FALSE(gone);
}

// The relay passes on a click only if no drag began between the press and the release.
TEST_F(UiKitTest, WidgetEventClicksOnlyWithoutADrag) {
    Node* surface = ZPUtils::Instantiate("UI/Prefabs/Common/PopupBg", canvas);
    ASSERT_NE(surface, nullptr);
    auto* relay = surface->AddComponent<WidgetEvent>();
    std::vector<std::string> seen;
    relay->onPointerDown.Subscribe([&](WidgetEvent::Data&) { seen.push_back("down"); });
    relay->onPointerUp.Subscribe([&](WidgetEvent::Data&) { seen.push_back("up"); });
    relay->onClick.Subscribe([&](WidgetEvent::Data&) { seen.push_back("click"); });
    relay->onBeginDrag.Subscribe([&](WidgetEvent::Data&) { seen.push_back("begindrag"); });
    Frames(1);
    Vec2 p(360.f, 640.f);
    Press(p);
    Release(p);
    EXPECT_EQ(seen, (std::vector<std::string>{"down", "up", "click"}));
    seen.clear();
    Press(p);
    // Moves up in steps of 30 pixels to 150, far enough to count as a drag.
    for (int i = 1; i <= 5; ++i)
        MoveTo(p + Vec2(0.f, 30.f * float(i)));
    MoveTo(p);  // back where it started: still a drag
    Release(p);
    // The drag is announced once despite the many moves, and a release on the starting point does
    // not bring the click back.
    EXPECT_EQ(seen, (std::vector<std::string>{"down", "begindrag", "up"}));
    // Another button than the primary one is not relayed.
    seen.clear();
    // A full press and release over the surface, which would give "down", "up" and "click" with
    // the left button.
    input->InjectMouseButton(engine::PointerButton::Right, true, p);
    Frames(1);
    input->InjectMouseButton(engine::PointerButton::Right, false, p);
    Frames(1);
    EXPECT_TRUE(seen.empty());
}
