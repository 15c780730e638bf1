// The popups that open together with the home page, opened the way the home page opens them, in each
// language: every text named after a text key is filled, shown or not yet shown, since a hidden one is
// what the player meets blank when its state comes up.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "data/state/game_manager.h"
#include "data/state/shop_data_motorcycle.h"
#include "data/state/shop_data_weapon.h"
#include "data/state/task_manager.h"
#include "data/state/task_node.h"
#include "data/state/theme_manager.h"
#include "data/tables/level_template.h"
#include "data/tables/motorcycle_template.h"
#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/ui/text.h"
#include "features/task_panel.h"
#include "garage/trial_panel.h"
#include "race/game_scene.h"
#include "race/game_scene_level_info.h"
#include "race/race_languages.h"
#include "support/race_scene_fixture.h"
#include "ui/zp_utils.h"

namespace racetest {
namespace {

// Runs each test once per language: the parameter's appTag goes to Reach, which starts the game in
// that edition. Home then puts the player at a chosen level and reloads the home page, the test
// waits for the popup, fetches it with Opened and sweeps its node with EmptyKeyTexts. Reach has to
// come first, because Home works on the running game's ThemeManager.
class HomeLabels : public PanelSceneTest, public ::testing::WithParamInterface<Language> {
protected:
    // "@key" texts at or below root that are empty, shown or hidden.
    static std::vector<std::string> EmptyKeyTexts(engine::Node* root) {
        // A null root gives an empty list, which reads as no blank texts, so callers make sure of
        // the popup first. A hidden, blank node named "@50049" comes out as "@50049 (hidden)".
        std::vector<std::string> out;
        std::vector<engine::Text*> texts;
        // The true also collects texts on inactive nodes; without it the hidden blanks would be
        // missed.
        if (root) root->GetComponentsInChildren<engine::Text>(texts, true);
        for (engine::Text* t : texts) {
            const std::string& name = t->node()->name();
            if (!name.empty() && name[0] == '@' && t->text().empty())
                out.push_back(name + (t->node()->activeInHierarchy() ? " (shown)" : " (hidden)"));
        }
        return out;
    }
    // Joined into one string, so that comparing with "" prints all the blank names in the failure;
    // an empty list gives "".
    static std::string Join(const std::vector<std::string>& v) {
        std::string out;
        for (const auto& s : v)
            out += s + "\n";
        return out;
    }
    static engine::Node* Under(engine::Node* root, const char* name) {
        return ZPUtils::FindSceneNodeByNameInAllChildren(root, name);
    }
    // A node that does not exist counts as not shown, so a false result does not tell missing from
    // hidden.
    static bool Shown(engine::Node* root, const char* name) {
        engine::Node* n = Under(root, name);
        return n && n->activeInHierarchy();
    }
    // The home page after p levels, its trial offer met with the level's recommendation.
    GameScene* Home(int p, bool firstVisit, RecommendType recommend) {
        ThemeManager* themes = ThemeManager::Instance();
        if (!themes) return nullptr;
        // The level count is set before RefreshData, and currentLevel is read only after it, so
        // that the row belongs to the new count.
        themes->playTimes = p;
        themes->RefreshData();
        LevelTemplate* row = themes->currentLevel;
        if (!row) return nullptr;
        // The row belongs to the game's level data, so its recommendation is changed only while
        // the scene is entered and then put back, even when EnterMode returns null. Later cases
        // thus meet the row as it was.
        const RecommendType was = row->recommend;
        row->recommend = recommend;
        // This static flag outlives a scene. False makes the page act as the first of the process
        // and open the task list; true keeps the list away.
        GameScene::sHasDisplayTaskPanel = !firstVisit;
        GameScene* scene = EnterMode(GameScene::SceneMode::normal);
        row->recommend = was;
        return scene;
    }
};

TEST_P(HomeLabels, TheTaskListOpenedAtStartUpHasEveryLabel) {
    ASSERT_NE(Reach(GetParam().appTag), nullptr);
    ASSERT_NE(Home(2, true, RecommendType::empty), nullptr);
    // The list is not up as soon as the scene is, so time has to pass before Opened looks for it.
    Unscaled(1.0);
    TaskPanel* tasks = Opened<TaskPanel>();
    ASSERT_NE(tasks, nullptr) << "the first home page of a process from level 2 on opens the task list";
    EXPECT_EQ(Join(EmptyKeyTexts(tasks->node())), "");
}

TEST_P(HomeLabels, TheTaskListOpenedAtStartUpOffersItsRefreshOnceAllThreeAreCollected) {
    ASSERT_NE(Reach(GetParam().appTag), nullptr);
    TaskManager* tasks = TaskManager::Instance();
    ASSERT_NE(tasks, nullptr);
    ASSERT_FALSE(tasks->taskNodes.empty());
    // Taken by reference, so the manager's own tasks change. Each is completed before Get collects
    // it.
    for (TaskNode& task : tasks->taskNodes) {
        task.CompleteImmediate();
        task.Get();
    }
    tasks->ResetRefreshTime();
    // Saved after the collecting and the new refresh time, and before the home page that opens the
    // list is entered.
    tasks->Save();
    ASSERT_NE(Home(2, true, RecommendType::empty), nullptr);
    Unscaled(1.0);
    TaskPanel* list = Opened<TaskPanel>();
    ASSERT_NE(list, nullptr);
    engine::Node* root = list->node();
    for (const char* name : {"refresh", "@50049", "countdownNode", "nothanks"})
        EXPECT_TRUE(Shown(root, name)) << name;
    // In this state "nothanks" is shown in place of the usual close button.
    EXPECT_FALSE(Shown(root, "close"));
    // "countdown" and "nothanks" do not start with "@", so the sweep at the end passes over them
    // and their texts are checked by name here.
    for (const char* name : {"@50049", "countdown", "nothanks"}) {
        engine::Node* n = Under(root, name);
        ASSERT_NE(n, nullptr) << name;
        auto* text = n->GetComponent<engine::Text>();
        ASSERT_NE(text, nullptr) << name;
        EXPECT_FALSE(text->text().empty()) << name;
    }
    EXPECT_EQ(Join(EmptyKeyTexts(root)), "");
}

TEST_P(HomeLabels, TheTrialOfferOnTheHomePageHasEveryLabelAndTheItemsTags) {
    // Done before Reach, so that the home page is free to open the trial offer this test waits
    // for.
    noTrials.reset();
    ASSERT_NE(Reach(GetParam().appTag), nullptr);
    GameManager::SetGuideFirstUpgrade(false);
    struct Case {
        const char* name;
        RecommendType recommend;
    };
    const Case cases[] = {{"a weapon", RecommendType::weapon}, {"a vehicle", RecommendType::motor}};
    // Each case takes the next level: 4 for the weapon, 5 for the vehicle.
    int level = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Not a first visit, so the task list does not open in the offer's place.
        ASSERT_NE(Home(level++, false, c.recommend), nullptr);
        Unscaled(1.1);
        TrialPanel* offer = Opened<TrialPanel>();
        ASSERT_NE(offer, nullptr);
        EXPECT_EQ(Join(EmptyKeyTexts(offer->node())), "");
        ShopData* item = offer->shopData;
        ASSERT_NE(item, nullptr);
        // At most one of the two casts is expected to succeed, and the null one decides which tags
        // must stay hidden.
        auto* weapon = dynamic_cast<ShopDataWeapon*>(item);
        auto* motor = dynamic_cast<ShopDataMotorcycle*>(item);
        EXPECT_EQ(Shown(offer->node(), "weaponTag"), weapon != nullptr);
        // Both none and None mean no ability. For a weapon motor is null, so ability is false and
        // the capacity tag must be hidden.
        const bool ability = motor && motor->template_ && motor->template_->capacity != MotorCapacity::none &&
                             motor->template_->capacity != MotorCapacity::None;
        EXPECT_EQ(Shown(offer->node(), "capacityTag"), ability);
        if (ability) {
            auto* des = Under(offer->node(), "capacityDes")->GetComponent<engine::Text>();
            ASSERT_NE(des, nullptr);
            EXPECT_FALSE(des->text().empty()) << "the ability's length";
        }
        // The state's button shows with its label.
        const char* button = offer->state.get() == TrialPanel::State::trial ? "trial" : "trialAds";
        EXPECT_TRUE(Shown(offer->node(), button));
        std::vector<engine::Text*> texts;
        // Here false leaves out inactive texts: a filled but hidden label would not help the
        // player. One filled text among the shown ones is enough.
        Under(offer->node(), button)->GetComponentsInChildren<engine::Text>(texts, false);
        bool labelled = false;
        for (engine::Text* t : texts)
            labelled = labelled || !t->text().empty();
        EXPECT_TRUE(labelled) << button << " has no text";
        // The frame after Destroy lets the offer go before the next pass, so that Opened finds the
        // new offer and not this one.
        engine->Destroy(offer->node());
        Frames(1);
    }
}

TEST_P(HomeLabels, TheNewYearStartLinesTopBarHasItsBanner) {
    ASSERT_NE(Reach(GetParam().appTag), nullptr);
    // Entered directly rather than through Home, since this checks the new-year mode's own start
    // line and not a popup of the normal page.
    GameScene* scene = EnterMode(GameScene::SceneMode::newyear);
    ASSERT_NE(scene, nullptr);
    Frames(2);
    ASSERT_NE(scene->mLevelInfo, nullptr);
    // Only the top bar's subtree is searched, so blank texts elsewhere in the scene do not count.
    engine::Node* bar = scene->mLevelInfo->node();
    EXPECT_TRUE(Shown(bar, "newyearBeastNode"));
    EXPECT_EQ(Join(EmptyKeyTexts(bar)), "");
}

// LanguageName supplies each case's name suffix, so a failure tells which language it was.
INSTANTIATE_TEST_SUITE_P(Languages, HomeLabels, ::testing::ValuesIn(kLanguages), LanguageName);

}  // namespace
}  // namespace racetest
