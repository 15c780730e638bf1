// The revive offer on its packaged layout, tapped through the UI input with the race world frozen:
// what each kind of offer shows, every way out (one track report first, the revive or the give-up
// with one interstitial and the way home), the countdown that pauses for the ad, the buttons held
// while an ad is pending, the flag of the free revive on the store, and the New-Year placements on the
// same base.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/loading_scene.h"
#include "core/ab_test_manager.h"
#include "data/state/ads_tag.h"
#include "data/state/game_manager.h"
#include "engine/core/node.h"
#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "race/game_scene.h"
#include "race/game_scene_newyear_continue_panel.h"
#include "results/game_scene_continue_panel.h"
#include "results/results_fixture.h"
#include "support/recording_bridge.h"
#include "support/ui_tap.h"
#include "ui/rewarded_popup_panel.h"

using namespace resultstest;
using testsupport::AdAnswer;

namespace {

class ContinuePanelTest : public ResultsTest {
protected:
    testsupport::RecordingBridge* app = nullptr;
    // The bridge's calls, with "track <behaviour>" and "continue <behaviour> flag=<stored>" between them.
    std::vector<std::string> calls;

    void SetUp() override {
        ResultsTest::SetUp();
        app = engine.CreateNode()->AddComponent<testsupport::RecordingBridge>();
        app->log = &calls;
        // The interstitials and the card may show at once: no cooldown, no levels to finish first.
        const std::string abt = ABTestManager::abtValue();
        for (const char* placement : {"inter_end", "inter_newyear_end", "native_continue"}) {
            remote.ints[abt + "_" + placement + "_cdSeconds"] = 0;
            remote.ints[abt + "_" + placement + "_openLevel"] = 0;
        }
        GameManager::InitAdsControlInformation();
        // The race freezes its world before the offer opens.
        engine.time().SetTimeScale(0.f);
        Frames(1);
        calls.clear();
        app->sent.clear();
    }

    GameSceneContinuePanel::BehaviorCallback Track() {
        return [this](const std::string& b) { calls.push_back("track " + b); };
    }
    GameSceneContinuePanel::BehaviorCallback Continue() {
        return [this](const std::string& b) {
            calls.push_back("continue " + b +
                            " flag=" + std::to_string(archive.kv.GetInt("__firstContinue", -1)));
        };
    }
    GameSceneContinuePanel* Open(int coins, bool slain) {
        return GameSceneContinuePanel::Create(canvas, coins, slain, Continue(), Track());
    }
    void Paid() { GameSceneContinuePanel::SetFirstContinue(false); }
    void TapNamed(GameSceneContinuePanel* panel, const char* name) {
        testsupport::TapNamed(engine, panel->node(), name);
    }
    // The outcome lines: reports, revives and ad requests, without the analytics.
    std::vector<std::string> Outcome() const {
        std::vector<std::string> out;
        for (const auto& c : calls)
            for (const char* head : {"track ", "continue ", "rewarded ", "interstitial"})
                if (c.rfind(head, 0) == 0) out.push_back(c);
        return out;
    }
    bool WentHome() const {
        return LoadingScene::Loading && LoadingScene::NextScene == "GameScene" &&
               GameScene::sceneMode == GameScene::SceneMode::normal;
    }
    // The live offer of that class under the canvas.
    template <class T>
    T* Opened() {
        for (size_t i = 0; i < canvas->childCount(); ++i)
            if (T* panel = canvas->child(i)->GetComponent<T>())
                if (!panel->isBeingDestroyed()) return panel;
        return nullptr;
    }
    float Fill(GameSceneContinuePanel* panel) { return panel->cccountDownValue_Image->fillAmount(); }
    static float AnchoredY(engine::Node* n) {
        return n->GetComponent<engine::RectTransform>()->anchoredPosition().y;
    }
};

TEST_F(ContinuePanelTest, TheLayoutHoldsEveryNodeOfTheOfferWithItsKind) {
    engine::Node* root = res->Instantiate(GameSceneContinuePanel::kLayout, canvas);
    ASSERT_NE(root, nullptr);
    struct Node {
        const char* name;
        bool image, text, button;
    };
    for (const Node& n : {Node{"bg", true, false, false}, Node{"part1", false, false, false},
                          Node{"title", false, true, false}, Node{"desc", false, true, false},
                          Node{"Image", true, false, false}, Node{"coinCollect", false, false, false},
                          Node{"coinCount", false, true, false}, Node{"coin", true, false, false},
                          Node{"continue", true, false, true}, Node{"countDown", true, false, false},
                          Node{"countDownValue", true, false, false},
                          Node{"continueText", false, true, false}, Node{"adsIcon", true, false, false},
                          Node{"nothanksBg", true, false, false}, Node{"nothanks", false, true, true}}) {
        SCOPED_TRACE(n.name);
        engine::Node* found = testsupport::FindNamed(root, n.name);
        ASSERT_NE(found, nullptr);
        auto* image = found->GetComponent<engine::Image>();
        if (n.image) {
            ASSERT_NE(image, nullptr);
            EXPECT_NE(image->sprite(), nullptr) << "a sprite the atlas has";
        }
        if (n.text) {
            EXPECT_NE(found->GetComponent<engine::Text>(), nullptr);
        }
        if (n.button) {
            EXPECT_NE(found->GetComponent<CustomButton>(), nullptr);
        }
    }
    auto* ring = testsupport::FindNamed(root, "countDownValue")->GetComponent<engine::Image>();
    EXPECT_EQ(ring->type, engine::ImageType::Filled);
    EXPECT_EQ(LogCount("sprite"), 0u);
}

TEST_F(ContinuePanelTest, EachOfferShowsItsTitlesCoinsAndButtons) {
    engine::Node* reference = res->Instantiate(GameSceneContinuePanel::kLayout, canvas);
    ASSERT_NE(reference, nullptr);
    const float continueY = AnchoredY(testsupport::FindNamed(reference, "continue"));
    const float nothanksY = AnchoredY(testsupport::FindNamed(reference, "nothanks"));
    engine.DestroyImmediate(reference);
    struct Case {
        const char* what;
        bool free;
        int coins;
        bool slain;
        const char *title, *desc, *label, *count;
    };
    for (const Case& c :
         {Case{"free, slain, coins", true, 150, true, "@25002", "@25003", "@25004", "150"},
          Case{"paid, crash, no kills", false, 0, false, "@12001", "@12002", "@12004", nullptr},
          Case{"paid, slain, many coins", false, 12500, true, "@25002", "@25003", "@25004", "12.5K"}}) {
        SCOPED_TRACE(c.what);
        GameSceneContinuePanel::SetFirstContinue(c.free);
        Frames(1);  // the card's pacing counts from the last one's end
        const int shown = app->nativeShown;
        GameSceneContinuePanel* panel = Open(c.coins, c.slain);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->cctitle_Text->text(), GameManager::GetText(c.title));
        EXPECT_EQ(panel->ccdesc_Text->text(), GameManager::GetText(c.desc));
        EXPECT_EQ(panel->cccontinueText_Text->text(), GameManager::GetText(c.label));
        EXPECT_EQ(panel->ccnothanks_Text->text(), GameManager::GetText("@12005"));
        EXPECT_EQ(panel->cccoinCollect->activeSelf(), c.count != nullptr);
        if (c.count) {
            EXPECT_EQ(panel->cccoinCount_Text->text(), c.count);
        }
        const float rise = c.count ? 0.f : 1.f;
        EXPECT_FLOAT_EQ(AnchoredY(panel->cccontinue_CustomButton.node()), continueY + 170.f * rise);
        EXPECT_FLOAT_EQ(AnchoredY(panel->ccnothanks_Text.node()), nothanksY + 130.f * rise);
        EXPECT_FLOAT_EQ(AnchoredY(panel->ccnothanksBg.get()), nothanksY + 130.f * rise);
        // The free revive has no ad mark and no way to decline; its label sits in the middle.
        EXPECT_EQ(panel->ccadsIcon->activeSelf(), !c.free);
        EXPECT_FALSE(panel->ccnothanksBg->activeSelf());
        EXPECT_EQ(panel->cccontinue_CustomButton->adTrack,
                  c.free ? eAdsTag::none : eAdsTag::reward_game_continue);
        if (c.free) {
            const engine::Vec2 at =
                panel->cccontinueText_Text->node()->GetComponent<engine::RectTransform>()->anchoredPosition();
            EXPECT_FLOAT_EQ(at.x, 0.f);
            EXPECT_FLOAT_EQ(at.y, 0.f);
        }
        // The card shows with the panel and lifts it.
        EXPECT_EQ(app->nativeShown, shown + 1);
        EXPECT_FLOAT_EQ(panel->node()->transform().localPosition().y, 200.f);
        // "nothanks" grows in after 2 s of unscaled time, the world standing still.
        engine::Node* nothanks = panel->ccnothanks_Text.node();
        Seconds(1.9);
        EXPECT_FLOAT_EQ(nothanks->transform().localScale().x, 0.f);
        Seconds(0.5);
        EXPECT_FLOAT_EQ(nothanks->transform().localScale().x, c.free ? 0.f : 1.f);
        const int hidden = app->nativeHidden;
        engine.DestroyImmediate(panel->node());
        EXPECT_EQ(app->nativeHidden, hidden + 1);
    }
    EXPECT_EQ(LogCount("GameSceneContinuePanel"), 0u);
}

struct WayOut {
    const char* what;
    bool free;
    AdAnswer reward;
    const char* tap;  // none: let the countdown run out
    std::vector<std::string> outcome;
    bool revived;
};

// gtest shows the case by its name, never by its bytes.
void PrintTo(const WayOut& c, std::ostream* os) {
    *os << c.what;
}

// One run each: the way home starts a real scene switch.
class ContinuePanelWayOut : public ContinuePanelTest, public ::testing::WithParamInterface<WayOut> {};

TEST_P(ContinuePanelWayOut, ReportsOnceFirstThenRevivesOrGoesHomeAfterOneInterstitial) {
    const WayOut& c = GetParam();
    GameScene::sceneMode = GameScene::SceneMode::newyear;
    GameSceneContinuePanel::SetFirstContinue(c.free);
    app->rewardedAnswer = c.reward;
    app->interstitialAnswer = AdAnswer::held;
    GameSceneContinuePanel* panel = Open(100, false);
    ASSERT_NE(panel, nullptr);
    engine::Weak<GameSceneContinuePanel> alive(panel);
    Seconds(2.5);
    if (c.tap) TapNamed(panel, c.tap);
    Seconds(10.);
    EXPECT_EQ(Outcome(), c.outcome);
    if (c.revived) {
        EXPECT_EQ(alive.get(), nullptr) << "the panel goes before the revive";
        EXPECT_EQ(app->nativeHidden, 1);
        EXPECT_FALSE(LoadingScene::Loading);
        return;
    }
    // Given up: the panel stays with its buttons off while the interstitial plays, then home.
    ASSERT_NE(alive.get(), nullptr);
    EXPECT_FALSE(panel->cccontinue_CustomButton->enabled());
    EXPECT_FALSE(panel->ccnothanks_CustomButton->enabled());
    EXPECT_FALSE(LoadingScene::Loading);
    EXPECT_EQ(app->nativeHidden, 0);
    ASSERT_TRUE(app->CloseInterstitial());
    EXPECT_TRUE(WentHome());
    engine.DestroyImmediate(panel->node());
    EXPECT_EQ(app->nativeHidden, 1);
}

INSTANTIATE_TEST_SUITE_P(
    EveryWay, ContinuePanelWayOut,
    ::testing::Values(
        WayOut{
            "free_revive", true, AdAnswer::yes, "continue", {"track noads", "continue noads flag=0"}, true},
        WayOut{"ad_revive",
               false,
               AdAnswer::yes,
               "continue",
               {"rewarded reward_game_continue", "track ads", "continue ads flag=0"},
               true},
        WayOut{"refused_ad_then_the_countdown",
               false,
               AdAnswer::no,
               "continue",
               {"rewarded reward_game_continue", "track autoskip", "interstitial"},
               false},
        WayOut{"no_thanks", false, AdAnswer::yes, "nothanks", {"track nothanks", "interstitial"}, false},
        WayOut{"countdown_on_the_paid_offer",
               false,
               AdAnswer::yes,
               nullptr,
               {"track autoskip", "interstitial"},
               false},
        WayOut{"countdown_on_the_free_offer",
               true,
               AdAnswer::yes,
               nullptr,
               {"track autoskip", "interstitial"},
               false}),
    [](const ::testing::TestParamInfo<WayOut>& info) { return std::string(info.param.what); });

TEST_F(ContinuePanelTest, TheCountdownPausesForTheAdAndResumesWhereItStood) {
    Paid();
    app->rewardedAnswer = AdAnswer::held;
    app->interstitialAnswer = AdAnswer::held;
    GameSceneContinuePanel* panel = Open(100, true);
    ASSERT_NE(panel, nullptr);
    Seconds(4.);
    EXPECT_NEAR(Fill(panel), 0.6f, 0.01f);
    TapNamed(panel, "continue");
    const float stood = Fill(panel);
    Seconds(30.);
    EXPECT_FLOAT_EQ(Fill(panel), stood) << "held while the ad plays";
    ASSERT_TRUE(app->AnswerReward(false));
    Seconds(5.8);
    EXPECT_TRUE(Outcome().size() == 1u) << "only the request so far";
    EXPECT_GT(Fill(panel), 0.f);
    Seconds(0.3);
    EXPECT_EQ(Outcome(),
              (std::vector<std::string>{"rewarded reward_game_continue", "track autoskip", "interstitial"}));
}

// Mended: the buttons took taps while the ad was pending, so a second "continue" spent a second ad and
// could revive twice, and "nothanks" followed by a late success both gave up and revived.
TEST_F(ContinuePanelTest, WhileTheAdIsPendingNoTapCountsAndItsAnswerDecides) {
    struct Case {
        bool earned;
        std::vector<std::string> outcome;
    };
    for (const Case& c : {Case{true, {"rewarded reward_game_continue", "track ads", "continue ads flag=0"}},
                          Case{false, {"rewarded reward_game_continue", "track nothanks", "interstitial"}}}) {
        SCOPED_TRACE(c.earned ? "earned" : "refused");
        LoadingScene::ResetForTests();
        Paid();
        app->rewardedAnswer = AdAnswer::held;
        app->interstitialAnswer = AdAnswer::held;
        calls.clear();
        GameSceneContinuePanel* panel = Open(100, false);
        ASSERT_NE(panel, nullptr);
        Seconds(2.5);
        TapNamed(panel, "continue");
        EXPECT_TRUE(panel->adPending());
        TapNamed(panel, "continue");
        TapNamed(panel, "nothanks");
        panel->OnClickContinue();
        EXPECT_EQ(app->rewardedRequests, 1) << "one request at a time";
        ASSERT_TRUE(app->AnswerReward(c.earned));
        if (!c.earned) {
            // The offer is open again: now "nothanks" is taken.
            EXPECT_FALSE(panel->exited());
            TapNamed(panel, "nothanks");
        }
        Seconds(12.);
        EXPECT_EQ(Outcome(), c.outcome);
        if (!c.earned) engine.DestroyImmediate(panel->node());
        app->rewardedRequests = 0;
    }
}

// Mended: giving up left the countdown running through the interstitial and the fade, and its end gave
// up a second time ("autoskip" after "nothanks", a second interstitial).
TEST_F(ContinuePanelTest, TheFirstExitStopsTheCountdown) {
    Paid();
    app->interstitialAnswer = AdAnswer::held;
    GameSceneContinuePanel* panel = Open(0, false);
    ASSERT_NE(panel, nullptr);
    Seconds(2.5);
    TapNamed(panel, "nothanks");
    Seconds(20.);
    panel->OnCountDownOver();
    panel->OnClickNoThanks();
    EXPECT_EQ(Outcome(), (std::vector<std::string>{"track nothanks", "interstitial"}));
    EXPECT_EQ(app->interstitialRequests, 1);
    ASSERT_TRUE(app->CloseInterstitial());
    EXPECT_TRUE(WentHome());
}

TEST_F(ContinuePanelTest, AnAdAnswerAfterThePanelIsGoneTouchesNothing) {
    Paid();
    app->rewardedAnswer = AdAnswer::held;
    GameSceneContinuePanel* panel = Open(100, false);
    ASSERT_NE(panel, nullptr);
    Seconds(2.5);
    TapNamed(panel, "continue");
    // The scene changed under the ad.
    engine.Destroy(panel->node());
    Frames(1);
    ASSERT_TRUE(app->AnswerReward(true));
    Frames(2);
    EXPECT_EQ(Outcome(), (std::vector<std::string>{"rewarded reward_game_continue"}));
}

TEST_F(ContinuePanelTest, TheNewyearOfferUsesItsPlacementsAndSharesTheFreeRevive) {
    ASSERT_TRUE(GameSceneContinuePanel::sFirstContinue()) << "a new installation";
    app->rewardedAnswer = AdAnswer::yes;
    app->interstitialAnswer = AdAnswer::held;
    // The first revive of the installation, taken in a New-Year race, is the free one.
    GameSceneNewyearContinuePanel::Create(canvas, Continue(), Track());
    auto* first = Opened<GameSceneNewyearContinuePanel>();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->cccoinCollect->activeSelf()) << "no coins at stake";
    Seconds(1.);
    TapNamed(first, "continue");
    EXPECT_EQ(Outcome(), (std::vector<std::string>{"track noads", "continue noads flag=0"}));
    Frames(1);

    // So the next normal death offers the ad.
    calls.clear();
    GameSceneContinuePanel* normal = Open(100, false);
    ASSERT_NE(normal, nullptr);
    EXPECT_TRUE(normal->ccadsIcon->activeSelf());
    EXPECT_EQ(normal->cccontinue_CustomButton->adTrack, eAdsTag::reward_game_continue);
    engine.DestroyImmediate(normal->node());

    // The paid New-Year offer buys with its own placement and gives up through its own interstitial.
    app->sent.clear();
    calls.clear();
    GameSceneNewyearContinuePanel::Create(canvas, Continue(), Track());
    auto* paid = Opened<GameSceneNewyearContinuePanel>();
    ASSERT_NE(paid, nullptr);
    EXPECT_EQ(paid->cccontinue_CustomButton->adTrack, eAdsTag::reward_newyear_continue);
    Seconds(1.);
    TapNamed(paid, "continue");
    EXPECT_EQ(Outcome(), (std::vector<std::string>{"rewarded reward_newyear_continue", "track ads",
                                                   "continue ads flag=0"}));
    Frames(1);
    calls.clear();
    GameSceneNewyearContinuePanel::Create(canvas, Continue(), Track());
    ASSERT_NE(Opened<GameSceneNewyearContinuePanel>(), nullptr);
    Seconds(10.1);
    EXPECT_EQ(Outcome(), (std::vector<std::string>{"track autoskip", "interstitial"}));
    const auto shows = app->Events("gt_ad_show");
    ASSERT_FALSE(shows.empty());
    EXPECT_EQ(shows.back()->Param("ad_position"), "inter_newyear_end");
    GameScene::sceneMode = GameScene::SceneMode::newyear;
    ASSERT_TRUE(app->CloseInterstitial());
    EXPECT_TRUE(WentHome()) << "a New-Year race ends on the home page of normal mode";
}

TEST_F(ContinuePanelTest, WithoutAParentTheDeathIsGivenUpAndLogged) {
    app->interstitialAnswer = AdAnswer::yes;
    EXPECT_EQ(GameSceneContinuePanel::Create(nullptr, 100, true, Continue(), Track()), nullptr);
    EXPECT_EQ(LogCount("GameSceneContinuePanel: no parent to open under"), 1u);
    EXPECT_EQ(Outcome(), (std::vector<std::string>{"track autoskip", "interstitial"}));
    EXPECT_TRUE(WentHome());
}

// Hidden ones too: a panel built before it shows, or a state's button shown later, would be blank.
TEST_F(ContinuePanelTest, TheKitFillsEveryKeyLabelShownOrHidden) {
    engine::Node* root = res->Instantiate(GameSceneContinuePanel::kLayout, canvas);
    ASSERT_NE(root, nullptr);
    engine::Node* part1 = testsupport::FindNamed(root, "part1");
    for (const char* key : {"@12004", "@12005"}) {
        engine::Node* label = engine.CreateNode(key, part1);
        label->AddComponent<engine::RectTransform>();
        label->AddComponent<engine::Text>()->SetText("layout");
    }
    testsupport::FindNamed(root, "@12005")->SetActive(false);
    auto* kit = root->AddComponent<RewardedPopupPanel>();
    EXPECT_GE(kit->FillLabels(), 2);
    EXPECT_EQ(testsupport::FindNamed(root, "@12004")->GetComponent<engine::Text>()->text(),
              GameManager::GetText("@12004"));
    EXPECT_EQ(testsupport::FindNamed(root, "@12005")->GetComponent<engine::Text>()->text(),
              GameManager::GetText("@12005"));
}

}  // namespace
