#pragma once
// The challenge popup and the challenge strip on the race scene's home page: the panel scene test with
// the run put into a state through ChallengeManager as the races leave it, the prize vehicle owned or
// not, the flag balance set, and the panel opened on the popup layer as the home page opens it.
#include <functional>
#include <string>
#include <vector>

#include "data/state/challenge_manager.h"
#include "data/state/game_manager.h"
#include "data/state/shop_data_motorcycle.h"
#include "data/state/shop_manager.h"
#include "data/tables/activity_challenge_reward_template.h"
#include "data/tables/activity_challenge_template.h"
#include "data/tables/motorcycle_template.h"
#include "engine/core/node.h"
#include "engine/resources/sprite_atlas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "features/challenge_panel.h"
#include "garage/shop_tag_box.h"
#include "race/game_scene.h"
#include "results/challenge_levels_info.h"
#include "support/race_scene_fixture.h"
#include "support/ui_tap.h"

namespace challengetest {

using State = ChallengeManager::State;

struct Progress {
    State state;
    int levelIndex;
    int completed;
    bool owned;
};

class ChallengeTest : public racetest::PanelSceneTest {
protected:
    int closed = 0;
    int motorChanged = 0;

    static ChallengeManager* challenge() { return ChallengeManager::instance(); }
    static ActivityChallengeRewardTemplate* Reward(int i) {
        return challenge()->currentChallengeTemplate()->rewardsList[static_cast<size_t>(i)];
    }
    static ShopDataMotorcycle* Prize() {
        return ShopManager::Instance()->motorcycleDic.at(Reward(8)->motor->key);
    }
    static int GemsOfRows(int rows) {
        int sum = 0;
        for (int i = 0; i < rows; ++i)
            sum += Reward(i)->gemReward;
        return sum;
    }
    // The run as the races leave it: in progress at a level, or ended with levels cleared.
    static void SetRun(const Progress& run) {
        ChallengeManager* c = challenge();
        c->SetIsChallenging(run.state == State::challenging);
        c->SetLevelIndex(run.levelIndex);
        c->SetCompletedLevelCount(run.completed);
        if (run.owned && !Prize()->getted) Prize()->Get("test");
    }
    static void SetFlags(int flags) { GameManager::AddFlag(flags - GameManager::flag(), "test"); }

    GameScene* Home(const std::string& appTag = "en_gp") {
        return ReachMode(GameScene::SceneMode::normal, appTag);
    }
    // The panel as the home page opens it, once its entrance has ended.
    ChallengePanel* Open() {
        ChallengePanel::Create(
            PopupLayer(), [this] { ++closed; }, [this] { ++motorChanged; });
        Unscaled(0.6);
        return Opened<ChallengePanel>();
    }
    void Seconds(double s) { Frames(static_cast<int>(s / testsupport::kFrame + 0.5)); }

    engine::Node* Named(engine::Node* root, const char* name) const {
        return testsupport::FindNamed(root, name);
    }
    static bool Shown(engine::Node* n) { return n && n->activeInHierarchy(); }
    static std::string SpriteName(engine::Image* image) {
        return image && image->sprite() ? image->sprite()->name() : std::string();
    }
    static engine::Color ColorOf(engine::Node* n) {
        auto* image = n ? n->GetComponent<engine::Image>() : nullptr;
        return image ? image->color() : engine::Color::Clear();
    }
    static std::string TextOf(engine::Node* n) {
        auto* text = n ? n->GetComponent<engine::Text>() : nullptr;
        return text ? text->text() : std::string("<none>");
    }
    // The gems paid, by the reports of "challenge" gem grants.
    std::vector<int> GemGrants() const {
        std::vector<int> out;
        for (const auto* s : bridge->Events("gt_get_coins"))
            if (s->Param("coin_type") == "diamond" && s->Param("method") == "challenge")
                out.push_back(std::stoi(s->Param("coin_num")));
        return out;
    }
};

}  // namespace challengetest
