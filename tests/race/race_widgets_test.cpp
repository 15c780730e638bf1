// The race's small widgets on their packaged layouts, headless on the stepped clock: the one live "+N"
// tip and its life on unscaled time, the cooldown ring over its racer, the drag hint's life, the aim
// marker, and the urgent mission's count, completion, pay-out and report.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "data/state/game_manager.h"
#include "data/state/urgent_task.h"
#include "data/tables/urgent_task_template.h"
#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/resources/texture.h"
#include "engine/tween/tweens.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "race/attack_cooldown_tips.h"
#include "race/currency_tips.h"
#include "race/drag_to_control_panel.h"
#include "race/game_scene_gunsight.h"
#include "race/race_hud.h"
#include "race/race_hud_fixture.h"
#include "race/urgent_task_panel.h"
#include "support/recording_bridge.h"
#include "ui/sample_sound2d.h"
#include "world/treasure.h"

namespace racehudtest {
namespace {

// Exercises the race's widgets by making each through its own Create or Show, stepping the engine
// with Seconds or Frames, and reading back the layout's fields: alpha, fill, text, position.
// RaceWidgetsTest puts a recording bridge and a listener for sound keys on top of RaceHudTest's
// engine and canvas, and at the end holds the log against the number of complaints the test
// announced. UrgentTaskPanelTest adds mission rows and reads the analytics the bridge recorded.
// Tests that run several cases in one scene clear each case's widgets away before the next, since
// a leftover would change what the next one sees.
std::string SpriteName(const engine::Image* image) {
    return image && image->sprite() ? image->sprite()->name() : std::string("<none>");
}

class RaceWidgetsTest : public RaceHudTest {
protected:
    // Belongs to the "App" node made in SetUp, so it is valid from there until the engine goes.
    testsupport::RecordingBridge* app = nullptr;
    // Keys in the order they were looked up, filled by the hook from SetUp. It grows over the
    // whole test, so a test with several cases clears it before each.
    std::vector<std::string> sounds;
    // Compared for equality in TearDown: a test that sets 1 fails as well when the complaint does
    // not come.
    size_t expectedComplaints = 0;

    // The base comes first because the engine that gets the "App" node is its own.
    void SetUp() override {
        RaceHudTest::SetUp();
        app = engine.CreateNode("App")->AddComponent<testsupport::RecordingBridge>();
        auto played = SampleSound2D::OnKey2Audio;
        // Wraps the lookup found here instead of replacing it: the key is noted, then the earlier
        // hook answers as before, or nullopt when there was none. The lambda holds this fixture,
        // so it must not outlive the test.
        SampleSound2D::OnKey2Audio = [this, played](const std::string& key) {
            sounds.push_back(key);
            return played ? played(key) : std::nullopt;
        };
        Frames(1);
    }
    void TearDown() override {
        // Emptied before anything else is torn down, because the lambda writes into this fixture's
        // sounds.
        SampleSound2D::OnKey2Audio = nullptr;
        // The layouts load and play without a complaint (an unknown layout field is one too); a test that
        // provokes one says how many.
        size_t errors = 0;
        std::string all;
        // Errors count whatever their tag, warnings only under "prefab". The messages are gathered
        // so that a failure shows what was logged and not just how many.
        for (const auto& r : log.records())
            if (r.level >= engine::LogLevel::Error ||
                (r.level == engine::LogLevel::Warning && r.tag == "prefab")) {
                ++errors;
                all += r.message + "\n";
            }
        EXPECT_EQ(errors, expectedComplaints) << all;
        RaceHudTest::TearDown();
    }

    // Counts lookups of exactly this key since the last clear.
    size_t Heard(const std::string& key) const {
        return size_t(std::count(sounds.begin(), sounds.end(), key));
    }
    // The live widgets of that kind under the canvas.
    template <class T>
    std::vector<T*> Live() const {
        // Looks at the canvas's direct children only, in child order, and passes over a widget
        // already marked for destruction, which may still hang on the canvas.
        std::vector<T*> out;
        for (size_t i = 0; i < canvas->childCount(); ++i)
            if (T* t = canvas->child(i)->GetComponent<T>())
                if (!t->isBeingDestroyed()) out.push_back(t);
        return out;
    }
    // Uses the cameras as they stand at the call, so work out the expected place in the same frame
    // as the widget's own.
    engine::Vec3 OnCanvas(const engine::Vec3& world, float depth) {
        return RaceHud::WorldToCanvas(engine::Camera::Main(engine), RaceHud::CanvasCamera(), world, depth);
    }
    // Compares world x and y to a hundredth of a unit; z is left out.
    static void ExpectAt(engine::Node* n, const engine::Vec3& want) {
        const engine::Vec3 at = n->transform().position();
        EXPECT_NEAR(at.x, want.x, 0.01f);
        EXPECT_NEAR(at.y, want.y, 0.01f);
    }
};

// --- The "+N" tip ---

TEST_F(RaceWidgetsTest, OnlyOneTipLivesAndASecondAmountOfEitherKindIsNotShown) {
    struct Case {
        const char* what;
        bool secondIsGem;
        double gap;  // unscaled seconds between the two
        int tipsAfterSecond;
        const char* secondText;  // the amount on screen after the second Show
        const char* secondIcon;
    };
    // A tip lives 1.15 s. At a gap of 1.1 s the first is still there, so the 40 is dropped and
    // "+20" stays on screen; at 1.2 s it has gone and the gems show as "+3". The count is 1 in
    // every case: either the old tip or the new one.
    const Case cases[] = {
        {"two kills in one frame", false, 0.0, 1, "+20", "sign_coin1"},
        {"a second kill 1.1 s later", false, 1.1, 1, "+20", "sign_coin1"},
        {"the bullet-time gems after a live coin tip", true, 0.5, 1, "+20", "sign_coin1"},
        {"a gem tip once the coin tip has gone", true, 1.2, 1, "+3", "sign_diamond"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture is shared by all four cases, so sounds of the one before would be counted
        // again.
        sounds.clear();
        auto* racer = Racer<MotorcycleHost>(5, 5);
        CurrencyTips::Show(20, racer->player->spinePoint, false);
        ASSERT_EQ(Live<CurrencyTips>().size(), 1u);
        CurrencyTips* first = Live<CurrencyTips>()[0];
        // The handle follows the widget's life: it holds the live tip here and reads null at the
        // end of the case without the test resetting it.
        EXPECT_EQ(CurrencyTips::sLastCurrencyTips.get(), first);
        EXPECT_EQ(canvas->child(0), first->node()) << "drawn behind the rest of the UI";
        Seconds(c.gap);
        CurrencyTips::Show(c.secondIsGem ? 3 : 40, racer->player->spinePoint, c.secondIsGem);
        const auto tips = Live<CurrencyTips>();
        ASSERT_EQ(tips.size(), size_t(c.tipsAfterSecond));
        EXPECT_EQ(tips[0]->cccount_Text->text(), c.secondText);
        EXPECT_EQ(SpriteName(tips[0]->ccicon_Image.get()), c.secondIcon);
        // A dropped Show must be silent too. Just the 1.2 s gap is past 1.15, so that case hears
        // two sounds and the others one.
        EXPECT_EQ(Heard(CurrencyTips::kSound), c.gap > 1.15 ? 2u : 1u) << "one sound per tip shown";
        // Longer than a whole life, so even a tip shown a moment ago is over. One left alive would
        // swallow the next case's first Show.
        Seconds(1.3);
        EXPECT_TRUE(Live<CurrencyTips>().empty());
        EXPECT_EQ(CurrencyTips::sLastCurrencyTips.get(), nullptr);
    }
}

TEST_F(RaceWidgetsTest, ATipLives115SecondsOfRealTimeAtEveryTimeScale) {
    // Normal speed, slow motion and a stopped race must give the same timings, which fails at 0.15
    // or 0 if any part of the tip runs on scaled time.
    for (float scale : {1.f, 0.15f, 0.f}) {
        SCOPED_TRACE(scale);
        engine.time().SetTimeScale(scale);
        auto* racer = Racer<MotorcycleHost>(5, 5);
        CurrencyTips::Show(1234, racer->player->spinePoint, false);
        ASSERT_EQ(Live<CurrencyTips>().size(), 1u);
        CurrencyTips* tip = Live<CurrencyTips>()[0];
        // The expected text goes through the same number formatter, so the test pins the "+" and
        // the use of KM, not how 1234 is abbreviated.
        EXPECT_EQ(tip->cccount_Text->text(), "+" + GameManager::KM(1234));
        EXPECT_EQ(tip->ccCurrencyTips_CanvasGroup->alpha(), 0.f);
        Seconds(0.3);
        EXPECT_FLOAT_EQ(tip->ccCurrencyTips_CanvasGroup->alpha(), 1.f);
        EXPECT_NEAR(tip->ccroot_RectTransform->anchoredPosition().x, 180.f, 0.01f) << "the body has slid out";
        Seconds(0.8);  // 1.1 s
        ASSERT_EQ(Live<CurrencyTips>().size(), 1u) << "still fading out";
        EXPECT_LT(tip->ccCurrencyTips_CanvasGroup->alpha(), 1.f);
        CurrencyTips::Show(5, racer->player->spinePoint, false);
        EXPECT_EQ(Live<CurrencyTips>().size(), 1u) << "dropped while the first is alive";
        Seconds(0.1);  // 1.2 s
        EXPECT_TRUE(Live<CurrencyTips>().empty());
        CurrencyTips::Show(5, racer->player->spinePoint, false);
        EXPECT_EQ(Live<CurrencyTips>().size(), 1u) << "the next one shows";
        // Lets the last tip run out, or the next scale's first Show would be dropped.
        Seconds(1.3);
    }
    engine.time().SetTimeScale(1.f);
}

TEST_F(RaceWidgetsTest, ATipFollowsItsPointAndStaysWhereItWasOnceThePointIsGone) {
    auto* racer = Racer<MotorcycleHost>(5, 5);
    engine::Node* spine = racer->player->spinePoint;
    CurrencyTips::Show(20, spine, false);
    CurrencyTips* tip = Live<CurrencyTips>()[0];
    // Checked with no frame in between: Show itself must put the tip in place, or it would be
    // drawn elsewhere for a frame.
    ExpectAt(tip->node(), OnCanvas(spine->transform().position(), CurrencyTips::kDepth));
    spine->transform().SetPosition({1.5f, 1.f, 12.f});
    Frames(1);
    // Worked out while the racer still exists, because its spine point goes with it and must not
    // be read after DestroyImmediate.
    const engine::Vec3 last = OnCanvas(spine->transform().position(), CurrencyTips::kDepth);
    ExpectAt(tip->node(), last);
    engine.DestroyImmediate(racer->node());
    Frames(2);
    ExpectAt(tip->node(), last);
    // Losing its point does not prolong the tip: it still ends on its own clock.
    Seconds(1.2);
    EXPECT_TRUE(Live<CurrencyTips>().empty());
}

// --- The cooldown ring ---

TEST_F(RaceWidgetsTest, TheRingFillsOverTheCooldownOnTheRaceClockThenFadesOut) {
    AttackCooldownTips* ring = AttackCooldownTips::Create();
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(canvas->child(0), ring->node()) << "drawn behind the rest of the UI";
    auto* group = ring->ccAttackCooldownTips_CanvasGroup.get();
    auto* fill = ring->ccvalue_Image.get();
    ASSERT_TRUE(group && fill);
    EXPECT_EQ(group->alpha(), 0.f);
    auto* racer = Racer<MotorcycleHost>(5, 5);
    // The racer serves as an anchor here; the ring has to follow its transform even though the
    // node is inactive.
    racer->node()->SetActive(false);

    ring->Show(1.f, racer);
    Seconds(0.5);
    // The fill is the elapsed share of the cooldown: 0.5 s of 1 s gives 0.5, with 0.03 left for
    // frame rounding.
    EXPECT_NEAR(fill->fillAmount(), 0.5f, 0.03f);
    EXPECT_FLOAT_EQ(group->alpha(), 1.f);
    // The ring hangs 2.3 units above the racer's own position, not at its spine point as the tip
    // does.
    ExpectAt(ring->node(), OnCanvas(racer->transform().position() + engine::Vec3(0.f, 2.3f, 0.f),
                                    AttackCooldownTips::kDepth));
    engine.time().SetTimeScale(0.f);
    Seconds(1.0);
    EXPECT_NEAR(fill->fillAmount(), 0.5f, 0.03f) << "frozen with the race";
    engine.time().SetTimeScale(1.f);
    // With the frozen second not counted, the race clock stands at 1.05 s, just past the 1 s
    // cooldown. The next 0.2 s covers the 0.15 s fade.
    Seconds(0.55);
    EXPECT_FLOAT_EQ(fill->fillAmount(), 1.f);
    Seconds(0.2);
    EXPECT_FLOAT_EQ(group->alpha(), 0.f) << "faded 0.15 s after the fill";

    // cd 0: full at once, gone 0.15 s later.
    ring->Show(0.f, racer);
    Frames(1);
    EXPECT_FLOAT_EQ(fill->fillAmount(), 1.f);
    Seconds(0.2);
    EXPECT_FLOAT_EQ(group->alpha(), 0.f);
    Seconds(0.5);
    EXPECT_FLOAT_EQ(group->alpha(), 0.f) << "and stays out";

    // A Show during a fill starts the fill again from empty.
    ring->Show(2.f, racer);
    // Half of the 2 s is filled by now, so a second Show that merely carried on would leave the
    // fill near 0.5, far above the 0.05 allowed below.
    Seconds(1.f);
    ring->Show(2.f, racer);
    Frames(1);
    EXPECT_LT(fill->fillAmount(), 0.05f);
}

TEST_F(RaceWidgetsTest, TheRingIsOutAtOnceWhileItsRacerIsWreckedOrGoneAndBackWithTheNextShow) {
    // With destroy false the racer object remains and its HP drops to 0; with true the object
    // itself goes, so the ring must cope with a target that no longer exists.
    struct Case {
        const char* what;
        bool destroy;
    };
    for (const Case& c : {Case{"the racer dies", false}, Case{"the racer is destroyed", true}}) {
        SCOPED_TRACE(c.what);
        AttackCooldownTips* ring = AttackCooldownTips::Create();
        ASSERT_NE(ring, nullptr);
        auto* group = ring->ccAttackCooldownTips_CanvasGroup.get();
        auto* racer = Racer<MotorcycleHost>(5, 5);
        ring->Show(3.f, racer);
        Seconds(0.3);
        ASSERT_FLOAT_EQ(group->alpha(), 1.f);
        if (c.destroy)
            engine.DestroyImmediate(racer->node());
        else
            racer->HP = 0;
        Frames(1);
        EXPECT_EQ(group->alpha(), 0.f) << "at once";
        // Outlasts what is left of the 3 s cooldown, so neither the end of the fill nor the fade
        // after it may light the ring again.
        Seconds(3.5);
        EXPECT_EQ(group->alpha(), 0.f);

        // A wrecked racer is revived by giving it HP; a destroyed one needs a new object, since
        // the old pointer is dead.
        auto* next = c.destroy ? Racer<MotorcycleHost>(5, 5) : racer;
        next->HP = 5;
        ring->Show(1.f, next);
        Seconds(0.3);
        EXPECT_FLOAT_EQ(group->alpha(), 1.f) << "back with the next Show";
        engine.DestroyImmediate(ring->node());
    }
}

// Wrecked 0.05 s into the ring's 0.15 s fade-in. The ring keeps that fade running (it may raise the
// alpha again within a frame until it ends), but its LateUpdate comes after the tweens and puts the
// ring out again each frame: every frame ends with it out, during the rest of the fade and after.
TEST_F(RaceWidgetsTest, TheRingWreckedDuringItsFadeInEndsEveryFrameOutWhileTheFadeRunsOn) {
    AttackCooldownTips* ring = AttackCooldownTips::Create();
    ASSERT_NE(ring, nullptr);
    auto* group = ring->ccAttackCooldownTips_CanvasGroup.get();
    auto* racer = Racer<MotorcycleHost>(5, 5);
    ring->Show(3.f, racer);
    // A third of the way through the fade. The two asserts make sure of it, as the test would
    // prove nothing with the fade not begun or already over.
    Seconds(0.05);
    ASSERT_GT(group->alpha(), 0.f);
    ASSERT_LT(group->alpha(), 1.f) << "still fading in";
    racer->HP = 0;
    engine::Tweens& tweens = engine::Tweens::Of(engine);
    Frames(1);
    // Shows that the zero alpha comes from the ring overriding a running tween, not from the tween
    // having been stopped.
    EXPECT_TRUE(tweens.IsTweening(group)) << "the fade runs on";
    // One sample from the frame above and 14 from the loop make the 15 compared below. The
    // comparison is exact, so a single frame ending with a faint ring fails.
    std::vector<float> frameEnds{group->alpha()};
    for (int i = 0; i < 14; ++i) {
        Frames(1);
        frameEnds.push_back(group->alpha());
    }
    EXPECT_FALSE(tweens.IsTweening(group)) << "the fade is over by now";
    EXPECT_EQ(frameEnds, std::vector<float>(15, 0.f));
    engine.DestroyImmediate(ring->node());
}

// --- The drag hint ---

TEST_F(RaceWidgetsTest, TheDragHintLightensItsCoverAndGoesAfterItsFadeOnRealTime) {
    engine.time().SetTimeScale(0.f);  // the race waits frozen
    // Hide without a panel must not create one just to fade it, so the child count has to stay the
    // same.
    const size_t before = canvas->childCount();
    DragToControlPanel::Hide();
    Frames(1);
    EXPECT_EQ(canvas->childCount(), before) << "nothing to hide";
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0u);

    DragToControlPanel::Show();
    DragToControlPanel* panel = DragToControlPanel::instance.get();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(DragToControlPanel::IsShown());
    engine::Image* cover = panel->ccDragToControlPanel_Image.get();
    ASSERT_NE(cover, nullptr);
    // Checked before a frame passes: the cover starts at alpha 0.7 and is down to 0.3 at the check
    // 0.35 s later.
    EXPECT_EQ(cover->color(), engine::Color(0.04f, 0.04f, 0.08f, 0.7f));
    EXPECT_FALSE(cover->raycastTarget) << "the touch that resumes the race goes through";
    auto* label = ZPUtils::FindComponent<engine::Text>(panel->node(), "@50002");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), GameManager::GetText("@50002"));
    // The hint picture slides to and fro by its layout's own loop, also while the race is frozen.
    auto* picture = panel->ccImage->GetComponent<engine::RectTransform>();
    // Read before the loop has moved the picture. At 0.35 s, a quarter of the 1.4 s round trip, it
    // must be more than 20 units away, and back within 1 at the end.
    const float home = picture->anchoredPosition().x;
    Seconds(0.35);
    EXPECT_NEAR(cover->color().a, 0.3f, 1e-4f);
    EXPECT_GT(picture->anchoredPosition().x, home + 20.f);
    Seconds(1.05);  // 1.4 s: there and back
    EXPECT_NEAR(picture->anchoredPosition().x, home, 1.f);
    DragToControlPanel::Show();
    EXPECT_EQ(Live<DragToControlPanel>().size(), 1u) << "the same panel, re-tinted";

    DragToControlPanel::Hide();
    // IsShown turns false at the Hide, while the instance stays until the fade ends; the two are
    // not interchangeable. The checks at 0.25 s and 0.35 s bracket that end.
    EXPECT_FALSE(DragToControlPanel::IsShown());
    Seconds(0.25);
    EXPECT_EQ(DragToControlPanel::instance.get(), panel) << "still fading";
    Seconds(0.1);
    EXPECT_EQ(DragToControlPanel::instance.get(), nullptr);
    EXPECT_TRUE(Live<DragToControlPanel>().empty());

    // Kept as the game has it: a Show during the fade-out does not stop it.
    DragToControlPanel::Show();
    DragToControlPanel::Hide();
    Seconds(0.15);
    DragToControlPanel::Show();
    EXPECT_EQ(Live<DragToControlPanel>().size(), 1u);
    // 0.15 s and 0.2 s make 0.35 s since the Hide, when the panel was gone in the plain case too:
    // the Show in between gains it no time.
    Seconds(0.2);
    EXPECT_EQ(DragToControlPanel::instance.get(), nullptr);
    engine.time().SetTimeScale(1.f);
}

// --- The aim marker ---

TEST_F(RaceWidgetsTest, TheAimMarkerFollowsTheTreasuresSightAndIsGoneAtOnceOnHide) {
    GameSceneGunsight* sight = GameSceneGunsight::Create();
    ASSERT_NE(sight, nullptr);
    EXPECT_EQ(canvas->child(0), sight->node());
    auto* group = sight->ccGameSceneGunsight_CanvasGroup.get();
    EXPECT_EQ(group->alpha(), 0.f);
    engine::Node* t = engine.CreateNode("treasure");
    // Switched off before the component is added. The sight is a separate node, so the marker's
    // point does not depend on the treasure's node being active.
    t->SetActive(false);
    auto* treasure = t->AddComponent<Treasure>();
    treasure->gunSight = engine.CreateNode("sight");
    treasure->gunSight->transform().SetPosition({-1.f, 2.f, 14.f});

    engine.time().SetTimeScale(0.f);  // bullet time may stop the world
    sight->target = treasure;
    sight->Show();
    Seconds(0.35);
    EXPECT_FLOAT_EQ(group->alpha(), 1.f);
    // The sight stands at y 2 and the marker is expected at 1.4, that is 0.6 lower, with x and z
    // unchanged.
    ExpectAt(sight->ccgunsight.get(), OnCanvas(engine::Vec3(-1.f, 1.4f, 14.f), GameSceneGunsight::kDepth));

    sight->Hide();
    EXPECT_EQ(group->alpha(), 0.f);
    EXPECT_EQ(sight->target.get(), nullptr);
    // Hide has cleared the target, so this Show runs without one. Two frames later the fade-in is
    // under way, and the Hide has to end it, not just set the alpha once.
    sight->Show();
    Frames(2);
    sight->Hide();
    Seconds(0.4);
    EXPECT_EQ(group->alpha(), 0.f) << "a fade in progress does not bring it back";
    engine.time().SetTimeScale(1.f);
}

// --- The urgent mission ---

class UrgentTaskPanelTest : public RaceWidgetsTest {
protected:
    // A deque leaves its earlier elements where they are when it grows at the end. In a vector,
    // adding a row could move the ones that panels still point to.
    std::deque<UrgentTaskTemplate> rows;

    // The row belongs to the fixture and stays valid for the whole test. Type, target and reward
    // vary; icon and description are the same for all.
    UrgentTaskTemplate* Row(UrgentTaskType type, int value, int gems) {
        rows.emplace_back();
        UrgentTaskTemplate& r = rows.back();
        r.type = type;
        r.value = value;
        r.gemRewardCount = gems;
        r.icon = "urgent_icon_takedown";
        r.description = "@46002";
        return &r;
    }
    // The entries point into the bridge's own records, so use them before sent is cleared or
    // grows.
    std::vector<const testsupport::RecordingBridge::Sent*> Reports() const {
        return app->Events("gt_urgent_task");
    }
};

TEST_F(UrgentTaskPanelTest, TheBannerCrossesThenTheThumbnailStaysWithTheMission) {
    UrgentTaskPanel* panel = UrgentTaskPanel::Create(Row(UrgentTaskType::beat, 2, 8));
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->mUrgentTask, nullptr);
    EXPECT_EQ(panel->ccdesc_Text->text(), GameManager::GetText("@46002", {2}));
    auto* title = ZPUtils::FindComponent<engine::Text>(panel->node(), "@50045");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), GameManager::GetText("@50045"));
    EXPECT_EQ(panel->ccprogress_Text->text(), "0/2");
    EXPECT_EQ(SpriteName(panel->ccicon_Image.get()), "urgent_icon_takedown");
    EXPECT_EQ(panel->ccgetted_RawImage->color().a, 0.f);
    engine::RectTransform* entry = panel->ccentry_RectTransform.get();
    engine::Node* thumb = panel->ccthumbnail_RectTransform.node();
    // The starting pose, before any frame: the banner waits off to the left and the thumbnail is
    // scaled to nothing.
    EXPECT_FLOAT_EQ(entry->anchoredPosition().x, -1200.f);
    EXPECT_EQ(thumb->transform().localScale().x, 0.f);

    Seconds(0.3);
    EXPECT_NEAR(entry->anchoredPosition().x, 0.f, 0.01f) << "in by 0.3 s";
    // Brings the clock to 1.95 s, just short of the 2 s at which the banner leaves; the following
    // 0.4 s ends at 2.35 s, past its exit.
    Seconds(1.65);
    EXPECT_NEAR(entry->anchoredPosition().x, 0.f, 0.01f) << "stays until 2 s";
    Seconds(0.4);
    EXPECT_EQ(panel->ccentry_RectTransform.get(), nullptr) << "out and gone at 2.3 s";
    Seconds(0.3);
    EXPECT_NEAR(thumb->transform().localScale().x, 1.f, 0.01f) << "the thumbnail is in by 2.6 s";
}

TEST_F(UrgentTaskPanelTest, TheStreaksScrollTwoAndThreeTextureWidthsASecondOnTheRaceClock) {
    UrgentTaskPanel* panel = UrgentTaskPanel::Create(Row(UrgentTaskType::jump, 2, 5));
    engine::RawImage* line1 = panel->ccline1_RawImage.get();
    engine::RawImage* line2 = panel->ccline2_RawImage.get();
    ASSERT_TRUE(line1 && line2);
    // The offsets run far beyond one texture width, so the texture has to repeat; clamped, it
    // would smear its edge pixels across the strip.
    EXPECT_EQ(line1->wrapMode, engine::TextureWrapMode::Repeat);
    EXPECT_EQ(line2->wrapMode, engine::TextureWrapMode::Repeat);
    const float w1 = line1->uvRect.width, y1 = line1->uvRect.y;
    Seconds(1.5);
    // 1.5 s at 2 widths a second gives 3, and at 3 widths the other way -4.5. Width and y must
    // stay as the layout set them.
    EXPECT_NEAR(line1->uvRect.x, 3.f, 0.05f);
    EXPECT_NEAR(line2->uvRect.x, -4.5f, 0.05f);
    EXPECT_FLOAT_EQ(line1->uvRect.width, w1);
    EXPECT_FLOAT_EQ(line1->uvRect.y, y1);
    engine.time().SetTimeScale(0.f);
    Seconds(0.5);
    EXPECT_NEAR(line1->uvRect.x, 3.f, 0.05f) << "still while the race is frozen";
    engine.time().SetTimeScale(1.f);
}

TEST_F(UrgentTaskPanelTest, OnlyTheMissionsTypeCountsUntilItIsDone) {
    using T = UrgentTaskType;
    struct Case {
        const char* what;
        T type;
        int target;
        std::vector<T> events;
        int count;
        bool done;
        const char* progress;
    };
    const Case cases[] = {
        {"target 1 is done on the first event", T::beat, 1, {T::beat}, 1, true, "1/1"},
        {"other types are ignored",
         T::jump,
         2,
         {T::beat, T::gem, T::accelerate, T::treasure, T::hitObstacle},
         0,
         false,
         "0/2"},
        {"events after completion are ignored", T::gem, 2, {T::gem, T::gem, T::gem, T::gem}, 2, true, "2/2"},
        {"part of the way", T::accelerate, 5, {T::accelerate, T::jump, T::accelerate}, 2, false, "2/5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UrgentTaskPanel* panel = UrgentTaskPanel::Create(Row(c.type, c.target, 5));
        ASSERT_NE(panel, nullptr);
        Frames(1);  // in the banner phase: it counts all the same
        ASSERT_NE(panel->ccentry_RectTransform.get(), nullptr);
        for (T e : c.events)
            panel->Excute(e);
        // The count stops at the target: four gem events against a target of 2 leave 2, not 4.
        EXPECT_EQ(panel->mUrgentTask->instanceValue, c.count);
        EXPECT_EQ(panel->mUrgentTask->state == UrgentTask::State::completed, c.done);
        engine::Text* progress = panel->ccprogress_Text.get();
        EXPECT_EQ(progress->text(), c.progress);
        EXPECT_EQ(progress->node()->activeSelf(), !c.done) << "the count gives way to the stamp";
        // Read before another frame passes, so the punch from the events just sent is still
        // running.
        EXPECT_EQ(Tweening(progress->node()), c.count > 0)
            << "a counted event punches the count; an ignored one does nothing";
        engine::RawImage* stamp = panel->ccgetted_RawImage.get();
        engine::RectTransform* thumb = panel->ccthumbnail_RectTransform.get();
        Seconds(0.3);
        // A done mission's card grows from 120 to 200 high within 0.3 s, even though the banner is
        // still crossing.
        EXPECT_NEAR(thumb->sizeDelta().y, c.done ? 200.f : 120.f, 0.5f);
        Seconds(0.7);
        EXPECT_NEAR(stamp->color().a, c.done ? 1.f : 0.f, 1e-4f);
        EXPECT_NEAR(stamp->node()->transform().localScale().x, 1.f, 1e-3f);
        Seconds(1.7);  // 2.7 s
        EXPECT_NEAR(thumb->node()->transform().localScale().x, 1.f, 0.01f)
            << "the thumbnail pops in done or not";
        // Takes this case's panel off the canvas before the next is made.
        engine.DestroyImmediate(panel->node());
    }
}

TEST_F(UrgentTaskPanelTest, TheSettlementPaysADoneMissionsGemsAndReportsEitherOutcome) {
    using T = UrgentTaskType;
    struct Case {
        const char* what;
        int target, events, gems;
        const char* result;
        const char* percentage;
        const char* desc;
        int paid;
    };
    // The percentage is compared as text: 2 of 5 is "0.4", nothing is "0.0", but a finished
    // mission sends "1" without a decimal. Gems are paid in full or not at all, so 2 of 5 earns
    // none of its 6.
    const Case cases[] = {
        {"2 of 5", 5, 2, 6, "fail", "0.4", "2/5", 0},
        {"none of 3", 3, 0, 6, "fail", "0.0", "0/3", 0},
        {"done", 4, 4, 12, "success", "1", "4/4", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Leaves just this case's report to be counted below.
        app->sent.clear();
        UrgentTaskPanel* panel = UrgentTaskPanel::Create(Row(T::beat, c.target, c.gems));
        ASSERT_NE(panel, nullptr);
        for (int i = 0; i < c.events; ++i)
            panel->Excute(T::beat);
        // Past the 2.6 s at which the thumbnail is in, so its disappearance below is the work of
        // TakeRewards.
        Seconds(3.);
        // Taken right before the pay-out, as the balance carries over from case to case.
        const int gems = GameManager::gem();
        panel->TakeRewards();
        EXPECT_EQ(GameManager::gem(), gems + c.paid);
        const auto reports = Reports();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0]->Param("result"), c.result);
        EXPECT_EQ(reports[0]->Param("percentage"), c.percentage);
        EXPECT_EQ(reports[0]->Param("percentage_desc"), c.desc);
        EXPECT_TRUE(reports[0]->token.empty());
        EXPECT_FALSE(panel->ccthumbnail_RectTransform.node()->activeSelf()) << "the thumbnail goes";
        engine.DestroyImmediate(panel->node());
    }
}

TEST_F(UrgentTaskPanelTest, AMissionWithoutItsRowIsLoggedCountsNothingAndPaysNothing) {
    UrgentTaskPanel* panel = UrgentTaskPanel::Create(nullptr);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    // Tells TearDown to accept this one error; a second one later in the test would still fail it.
    expectedComplaints = 1;
    // There is no mission behind the panel, so the event must pass without effect and without a
    // further complaint.
    panel->Excute(UrgentTaskType::beat);
    const int gems = GameManager::gem();
    panel->TakeRewards();
    EXPECT_EQ(GameManager::gem(), gems);
    // The outcome is reported even without a row, and counts as a failure.
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0]->Param("result"), "fail");
}

}  // namespace
}  // namespace racehudtest
