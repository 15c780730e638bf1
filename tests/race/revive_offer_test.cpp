// The revive offer in the race scene. Each scenario wrecks the player's racer as the race does (the
// kills counted first) and waits for the death flow to open the offer. From there everything is tapped
// through the UI input, answered by the scripted bridge and read back from the analytics and the store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/state/game_manager.h"
#include "data/tables/level_template.h"
#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/services/key_value_store.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "race/game_scene.h"
#include "race/game_scene_newyear_continue_panel.h"
#include "results/game_scene_continue_panel.h"
#include "support/race_scene_fixture.h"
#include "world/game_world_map.h"
#include "world/motorcycle_host.h"

using testsupport::AdAnswer;

namespace racetest {
namespace {

// Drives the revive offer through its exits: the free first revive, a rewarded ad, declining and
// letting the countdown run out. Die brings a running race to an open offer, the test taps or
// waits, and Param and Sent read back the reported events. The free revive hangs on one saved flag
// shared by the modes, so tests about ads clear it before the death. Bridge counters run on
// through a whole test, so after a second offer they hold both.
class ReviveOfferTest : public PanelSceneTest {
protected:
    // The racer wrecked with that many kills to its name, and the offer the death flow opens.
    GameSceneContinuePanel* Die(GameScene* scene, int kills, const char* deathType) {
        // The count has to be in the record before the failure is triggered, because the offer's
        // coin text is derived from it.
        scene->record().mDefeatPlayerCount = kills;
        scene->TriggerFailed(deathType);
        // On a timeout the null goes back to the caller, whose ASSERT_NE ends the test before the
        // panel is touched.
        if (!Pump([&] { return Opened<GameSceneContinuePanel>() != nullptr; }, 5)) return nullptr;
        Unscaled(1.);  // the entrance
        // Looked up afresh, so a panel that closed during the entrance comes back as null and not
        // as a stale pointer.
        return Opened<GameSceneContinuePanel>();
    }
    // Index counts events of the same name in the order sent. When there are too few, the result
    // is a text such as "(no gt_revive)", so the comparison fails readably and nothing is read out
    // of range.
    std::string Param(const char* event, const char* key, size_t index = 0) const {
        const auto found = bridge->Events(event);
        return index < found.size() ? found[index]->Param(key) : "(no " + std::string(event) + ")";
    }
    // Gives up and waits for the interstitial to close and normal mode to load.
    bool HomeAfterTheInterstitial() {
        // Taken before the interstitial closes. A race already in normal mode would pass the mode
        // check at once, so only a higher load count shows that the scene was really loaded again.
        const int loads = gameSceneLoads;
        if (!bridge->CloseInterstitial()) return false;
        return Pump([&] { return gameSceneLoads > loads && InGameScene(); }) &&
               GameScene::sceneMode == GameScene::SceneMode::normal;
    }
};

TEST_F(ReviveOfferTest, TheFreeFirstReviveIsSavedBeforeItRunsAndTheNextDeathOffersTheAd) {
    GameScene* scene = ReachMode(GameScene::SceneMode::normal);
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(GameSceneContinuePanel::sFirstContinue());
    // The death leaves the racer's node behind until a revive.
    ASSERT_NE(scene->mHost, nullptr);
    // Kept only to compare addresses after the revive; it must not be dereferenced once the new
    // racer is in.
    MotorcycleHost* dead = scene->mHost;
    // An unmistakable spot on the road: the z of 240 must turn up again as the new racer's
    // position and as its start position.
    dead->transform().SetPosition(engine::Vec3(1.5f, 0.f, 240.f));
    // Set by hand, since this death is triggered directly and no crash fills it in.
    scene->record().mDeadHost = dead->node();
    GameSceneContinuePanel* panel = Die(scene, 3, "AI");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->cccoinCount_Text->text(), GameManager::KM(GameManager::GetDefeatPlayerRewards(3)));
    EXPECT_EQ(panel->cctitle_Text->text(), GameManager::GetText("@25002"));
    EXPECT_FALSE(panel->ccadsIcon->activeSelf());
    EXPECT_EQ(panel->ccnothanks_Text.node()->transform().localScale().x, 0.f) << "no way to decline";
    EXPECT_EQ(bridge->nativeShown, 1);

    TapPanel("continue");
    EXPECT_EQ(Sent({"gt_end_play", "gt_revive"}), (std::vector<std::string>{"gt_end_play", "gt_revive"}));
    EXPECT_EQ(Param("gt_end_play", "behavior"), "noads");
    EXPECT_EQ(Param("gt_end_play", "result"), "fail");
    EXPECT_EQ(Param("gt_end_play", "deathType"), "AI");
    EXPECT_EQ(Param("gt_revive", "method"), "noads");
    EXPECT_EQ(scene->record().mContinueTimes, 1);
    EXPECT_TRUE(scene->record().mContinue);
    // A new racer where the old one fell.
    ASSERT_NE(scene->mHost, nullptr);
    EXPECT_NE(scene->mHost, dead);
    EXPECT_EQ(scene->record().mDeadHost, nullptr);
    EXPECT_FLOAT_EQ(scene->mHost->transform().position().z, 240.f);
    EXPECT_FLOAT_EQ(scene->record().mHostStartPosZ, 240.f);
    // The level's rivals plus one player: with 5 rivals, 6. A dead racer left in the map would
    // make it 7.
    EXPECT_EQ(scene->map()->players().size(), scene->mCurrentLevel->aiList.size() + 1);
    EXPECT_EQ(bridge->nativeHidden, 1) << "the card goes with the panel";
    EXPECT_EQ(bridge->rewardedRequests, 0);
    // The default of -1 tells a missing key from a stored 0.
    EXPECT_EQ(engine::KeyValueStore::Of(*engine)->GetInt(GameSceneContinuePanel::kFirstContinueKey, -1), 0);
    // Lets the used panel go first; otherwise the next Die would find it at once and take it for
    // the new offer.
    Unscaled(0.1);
    EXPECT_EQ(Opened<GameSceneContinuePanel>(), nullptr);

    GameSceneContinuePanel* next = Die(scene, 3, "AI");
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->ccadsIcon->activeSelf());
    EXPECT_EQ(next->cccontinue_CustomButton->adTrack, eAdsTag::reward_game_continue);

    auto store = ReopenStore();
    EXPECT_EQ(store->GetInt(GameSceneContinuePanel::kFirstContinueKey, -1), 0);
}

TEST_F(ReviveOfferTest, ARefusedAdResumesTheFillAndASecondTryRevives) {
    GameScene* scene = ReachMode(GameScene::SceneMode::normal);
    ASSERT_NE(scene, nullptr);
    GameSceneContinuePanel::SetFirstContinue(false);
    // The ad request stays open until AnswerReward, which leaves time to watch the countdown stand
    // still.
    bridge->rewardedAnswer = AdAnswer::held;
    GameSceneContinuePanel* panel = Die(scene, 1, "BOSS");
    ASSERT_NE(panel, nullptr);
    Unscaled(2.);
    TapPanel("continue");
    const float stood = panel->cccountDownValue_Image->fillAmount();
    Unscaled(3.);
    EXPECT_FLOAT_EQ(panel->cccountDownValue_Image->fillAmount(), stood) << "paused for the ad";
    ASSERT_TRUE(bridge->AnswerReward(false));
    Unscaled(1.);
    // One second takes 0.1 off the fill, so a full one lasts 10 s. Had it run on during the 3 s of
    // the ad, the drop here would be 0.4.
    EXPECT_NEAR(panel->cccountDownValue_Image->fillAmount(), stood - 0.1f, 0.01f) << "on from where it stood";
    // A refused ad leaves the run undecided, so its end must not be reported yet.
    EXPECT_TRUE(Sent({"gt_end_play"}).empty());
    bridge->rewardedAnswer = AdAnswer::yes;
    TapPanel("continue");
    EXPECT_EQ(Sent({"gt_end_play", "gt_revive"}), (std::vector<std::string>{"gt_end_play", "gt_revive"}));
    EXPECT_EQ(Param("gt_revive", "method"), "ads");
    EXPECT_EQ(Param("gt_end_play", "behavior"), "ads");
    // The refused request and the granted one.
    EXPECT_EQ(bridge->rewardedRequests, 2);
    EXPECT_EQ(bridge->interstitialRequests, 0);
    EXPECT_EQ(bridge->nativeHidden, 1);
}

// One way of giving up, with the behavior value expected in the end event.
struct GiveUp {
    const char* what;
    const char* tap;  // none: the countdown runs out
    const char* behavior;
};

// gtest shows the case by its name, never by its bytes.
void PrintTo(const GiveUp& c, std::ostream* os) {
    *os << c.what;
}

class ReviveOfferGiveUp : public ReviveOfferTest, public ::testing::WithParamInterface<GiveUp> {};

TEST_P(ReviveOfferGiveUp, ReportsOncePlaysOneInterstitialAndGoesBackToNormalMode) {
    const GiveUp& c = GetParam();
    GameScene* scene = ReachMode(GameScene::SceneMode::normal);
    ASSERT_NE(scene, nullptr);
    GameSceneContinuePanel::SetFirstContinue(false);
    GameSceneContinuePanel* panel = Die(scene, 2, "walker");
    ASSERT_NE(panel, nullptr);
    Unscaled(2.);
    if (c.tap) TapPanel(c.tap);
    // After a tap on nothanks this also outlasts the 10 s fill, so a countdown still running would
    // show up as a second report or a second interstitial.
    Unscaled(12.);  // through the interstitial, longer than the countdown
    EXPECT_EQ(Sent({"gt_end_play", "gt_revive"}), std::vector<std::string>{"gt_end_play"});
    EXPECT_EQ(Param("gt_end_play", "behavior"), c.behavior);
    EXPECT_EQ(bridge->interstitialRequests, 1);
    EXPECT_EQ(Param("gt_ad_show", "ad_position"), "inter_end");
    EXPECT_EQ(bridge->nativeHidden, 0) << "the offer stays up while the interstitial plays";
    ASSERT_TRUE(HomeAfterTheInterstitial());
    EXPECT_EQ(bridge->nativeHidden, 1) << "the card went with the old scene";
    // Counted again after the reload, since tearing down the old scene must not report the end
    // once more.
    EXPECT_EQ(Sent({"gt_end_play"}).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(EachWay, ReviveOfferGiveUp,
                         ::testing::Values(GiveUp{"no_thanks", "nothanks", "nothanks"},
                                           GiveUp{"countdown", nullptr, "autoskip"}),
                         [](const ::testing::TestParamInfo<GiveUp>& info) {
                             // Becomes part of the test's name, so each value must be unique and
                             // hold only letters, digits and underscores.
                             return std::string(info.param.what);
                         });

TEST_F(ReviveOfferTest, ADeathByTrafficWithNoKillsShowsThePlainTitlesAndNoCoins) {
    GameScene* scene = ReachMode(GameScene::SceneMode::normal);
    ASSERT_NE(scene, nullptr);
    GameSceneContinuePanel* panel = Die(scene, 0, "car");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->cctitle_Text->text(), GameManager::GetText("@12001"));
    EXPECT_EQ(panel->ccdesc_Text->text(), GameManager::GetText("@12002"));
    EXPECT_EQ(panel->cccontinueText_Text->text(), GameManager::GetText("@12004"));
    EXPECT_FALSE(panel->cccoinCollect->activeSelf());
}

TEST_F(ReviveOfferTest, TheNewyearOfferUsesItsPlacementsAndTheSharedFreeRevive) {
    GameScene* scene = ReachMode(GameScene::SceneMode::newyear);
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(GameScene::sceneMode, GameScene::SceneMode::newyear);
    // Four kills, so the missing coins below come from the mode and not from an empty count.
    GameSceneContinuePanel* panel = Die(scene, 4, "BOSS");
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(dynamic_cast<GameSceneNewyearContinuePanel*>(panel), nullptr);
    EXPECT_FALSE(panel->cccoinCollect->activeSelf()) << "no coins at stake";
    TapPanel("continue");
    // The normal mode's event names are in the filter too, so one sent by mistake from this mode
    // would break the match.
    EXPECT_EQ(Sent({"gt_newyear_end", "gt_newyear_revive", "gt_end_play", "gt_revive"}),
              (std::vector<std::string>{"gt_newyear_end", "gt_newyear_revive"}));
    EXPECT_EQ(Param("gt_newyear_end", "behavior"), "noads");
    EXPECT_FALSE(GameSceneContinuePanel::sFirstContinue()) << "the free revive of normal mode is used up too";

    GameSceneContinuePanel* paid = Die(scene, 0, "BOSS");
    ASSERT_NE(paid, nullptr);
    EXPECT_EQ(paid->cccontinue_CustomButton->adTrack, eAdsTag::reward_newyear_continue);
    Unscaled(12.);
    // Index 1 is the second death's event; index 0 belongs to the free revive.
    EXPECT_EQ(Param("gt_newyear_end", "behavior", 1), "autoskip");
    EXPECT_EQ(bridge->interstitialRequests, 1);
    EXPECT_EQ(Param("gt_ad_show", "ad_position"), "inter_newyear_end");
    ASSERT_TRUE(HomeAfterTheInterstitial()) << "a New-Year race ends on the home page of normal mode";
    // One for the revived offer, one for the offer that went with the scene.
    EXPECT_EQ(bridge->nativeHidden, 2);
}

}  // namespace
}  // namespace racetest
