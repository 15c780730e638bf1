// The widgets driven by taps, drags and typing: slider, input field, dropdown and the plain button;
// and the UI tweens.
#include <gtest/gtest.h>

#include "engine/tween/tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tweens.h"
#include "support/ui_fixture.h"

using namespace engine;

namespace {

// Canvas centre (640, 360): the slider spans x 440..840, the field is at y 560, the dropdown at y 160,
// the button at x 240.
class Widgets : public uitest::UiTest {
protected:
    Node* canvas = nullptr;
    void SetUp() override {
        UiTest::SetUp();
        canvas = Load("UI/Prefabs/TestWidgets");
    }
    template <class T>
    T* W(const char* name) {
        return canvas->FindDeep(name)->GetComponent<T>();
    }
};

TEST_F(Widgets, SliderFollowsThePressAndTheDrag) {
    auto* s = W<Slider>("Slider");
    std::vector<float> changes;
    s->onValueChanged.Subscribe([&](float v) { changes.push_back(v); });
    EXPECT_FLOAT_EQ(s->value(), 0.5f);
    // The handle hangs at the value along the track.
    EXPECT_FLOAT_EQ(canvas->FindDeep("Handle")->GetComponent<RectTransform>()->anchorMin().x, 0.5f);
    Tap(Vec2(740, 360));
    EXPECT_FLOAT_EQ(s->value(), 0.75f);
    EXPECT_FLOAT_EQ(canvas->FindDeep("Fill")->GetComponent<RectTransform>()->anchorMax().x, 0.75f);
    // Dragged past the left end it stops at the minimum; the drag needs no threshold.
    Press(Vec2(640, 360));
    MoveTo(Vec2(643, 360));
    EXPECT_NEAR(s->value(), 0.5075f, 1e-4f);
    MoveTo(Vec2(100, 360));
    Release(Vec2(100, 360));
    EXPECT_FLOAT_EQ(s->value(), 0.f);
    EXPECT_EQ(changes.back(), 0.f);
    // Whole numbers over a range.
    s->minValue = 0.f;
    s->maxValue = 10.f;
    s->wholeNumbers = true;
    Tap(Vec2(440 + 400 * 0.33f, 360));
    EXPECT_FLOAT_EQ(s->value(), 3.f);
    s->interactable = false;
    Tap(Vec2(840, 360));
    EXPECT_FLOAT_EQ(s->value(), 3.f);
}

TEST_F(Widgets, InputFieldTakesTypedTextUpToItsLimit) {
    auto* f = W<InputField>("Field");
    auto* shown = W<Text>("Text");
    auto* placeholder = W<Text>("Placeholder");
    std::vector<std::string> ended;
    f->onEndEdit.Subscribe([&](const std::string& s) { ended.push_back(s); });
    EXPECT_TRUE(placeholder->enabled());
    input->InjectText("abc");
    Frames(1);
    EXPECT_EQ(f->text(), "");  // not focused: typing goes nowhere
    Tap(Vec2(640, 560));
    EXPECT_TRUE(f->isFocused());
    EXPECT_TRUE(input->textInputActive());
    // Five characters, not five bytes; a line break never gets in.
    input->InjectText("兑换\n码12345");
    Frames(1);
    EXPECT_EQ(f->text(), "兑换码12");
    EXPECT_EQ(shown->text(), "兑换码12");
    EXPECT_FALSE(placeholder->enabled());
    input->InjectKey(Key::Backspace, true);
    input->InjectKey(Key::Backspace, false);
    Frames(1);
    EXPECT_EQ(f->text(), "兑换码1");
    input->InjectKey(Key::Home, true);
    input->InjectKey(Key::Home, false);
    input->InjectText("X");
    Frames(1);
    EXPECT_EQ(f->text(), "X兑换码1");
    input->InjectKey(Key::Return, true);
    Frames(1);
    EXPECT_FALSE(f->isFocused());
    EXPECT_FALSE(input->textInputActive());
    EXPECT_EQ(ended, std::vector<std::string>{"X兑换码1"});
    // Focused again, a tap elsewhere ends the edit too.
    Tap(Vec2(640, 560));
    EXPECT_TRUE(f->isFocused());
    Tap(Vec2(10, 10));
    EXPECT_FALSE(f->isFocused());
    EXPECT_EQ(ended.size(), 2u);
    // Set from code: cleaned and cut the same way.
    f->SetText(std::string("a\tb\x01") + "cdefgh");
    EXPECT_EQ(f->text(), "abcde");
}

TEST_F(Widgets, DropdownOpensPicksAndCloses) {
    auto* d = W<Dropdown>("Choice");
    std::vector<int> picked;
    d->onValueChanged.Subscribe([&](int v) { picked.push_back(v); });
    EXPECT_EQ(W<Text>("Label")->text(), "Road");
    Tap(Vec2(640, 160));
    ASSERT_TRUE(d->isExpanded());
    // The list hangs below the dropdown, a row of 40 per option: "Snow" is the third.
    Tap(Vec2(640, 140 - 40 * 2 - 20));
    EXPECT_FALSE(d->isExpanded());
    EXPECT_EQ(d->value(), 2);
    EXPECT_EQ(W<Text>("Label")->text(), "Snow");
    EXPECT_EQ(picked, std::vector<int>{2});
    // A tap anywhere else closes it and picks nothing; the tap does not reach what is below.
    bool clicked = false;
    W<Button>("Plain")->onClick.Subscribe([&] { clicked = true; });
    Tap(Vec2(640, 160));
    ASSERT_TRUE(d->isExpanded());
    Tap(Vec2(240, 360));
    EXPECT_FALSE(d->isExpanded());
    EXPECT_FALSE(clicked);
    EXPECT_EQ(d->value(), 2);
    Frames(1);
    EXPECT_EQ(canvas->FindDeep("Blocker"), nullptr);
    d->SetValue(9);
    EXPECT_EQ(d->value(), 2);
}

TEST_F(Widgets, ButtonClicksOnlyWhileInteractable) {
    auto* b = W<Button>("Plain");
    int clicks = 0;
    b->onClick.Subscribe([&] { ++clicks; });
    const struct {
        const char* name;
        bool interactable, groupInteractable;
        int clicks;
    } cases[] = {{"interactable", true, true, 1},
                 {"not interactable", false, true, 0},
                 {"in a group that forbids it", true, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clicks = 0;
        b->interactable = c.interactable;
        W<CanvasGroup>("Plain")->interactable = c.groupInteractable;
        Tap(Vec2(240, 360));
        EXPECT_EQ(clicks, c.clicks);
    }
}

TEST_F(Widgets, UiTweensFadeFillAndColourAndDieWithTheirNode) {
    Node* plain = canvas->FindDeep("Plain");
    auto* img = plain->GetComponent<Image>();
    auto* group = plain->GetComponent<CanvasGroup>();
    EXPECT_FLOAT_EQ(img->fillAmount(), 0.5f);
    EXPECT_EQ(img->type, ImageType::Filled);
    tween::Fade(group, 0.f, 1.f).SetEase(Ease::Linear).SetUnscaled();
    tween::FillAmount(img, 2.f, 1.f).SetEase(Ease::Linear);  // past 1: clamped
    tween::ColorTo(img, Color(1, 0, 0, 1), 1.f).SetEase(Ease::Linear);
    tween::Fade(W<Text>("Label"), 0.25f, 1.f);
    engine.time().SetTimeScale(0.f);
    Seconds(0.5);
    EXPECT_NEAR(group->alpha(), 0.5f, 0.02f);  // unscaled: runs while the game is frozen
    EXPECT_FLOAT_EQ(img->fillAmount(), 0.5f);  // scaled: waits
    engine.time().SetTimeScale(1.f);
    Seconds(1.1);
    EXPECT_FLOAT_EQ(group->alpha(), 0.f);
    EXPECT_FLOAT_EQ(img->fillAmount(), 1.f);
    EXPECT_EQ(img->color(), Color(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(W<Text>("Label")->color().a, 0.25f);
    EXPECT_FLOAT_EQ(img->effectiveAlpha(), 0.f);
    // Killed by target, and gone with the node.
    tween::Fade(group, 1.f, 1.f);
    EXPECT_EQ(Tweens::Of(engine).Kill(TweenId(static_cast<const void*>(group))), 1);
    tween::Fade(group, 1.f, 1.f);
    engine.Destroy(plain);
    Frames(2);
    EXPECT_EQ(Tweens::Of(engine).activeCount(), 0u);
}

}  // namespace
