#pragma once
// The coin result of a normal campaign level: pays the coins of the place and the rivals beaten once
// (plain, or times a multiple drawn once for a rewarded video) with the level's flag, reports the won
// race, and after 1 s of game time and an interstitial hands itself to its owner, which closes it.
#include <functional>
#include <utility>
#include <vector>

#include "ui/bound.h"
#include "ui/custom_button.h"
#include "ui/panel_factory.h"
#include "ui/rewarded_popup_panel.h"

namespace engine {
class Node;
class Text;
}  // namespace engine

class GameSceneResultPanel : public RewardedPopupPanel {
public:
    using Callback = std::function<void(GameSceneResultPanel*)>;

    static constexpr const char* kLayout = "UI/Prefabs/GameScene/GameSceneResultPanel";
    // The wait before the interstitial, in game seconds.
    static constexpr float kReplayDelay = 1.f;

    // Called once, after the rewards and the interstitial; with none when the panel went meanwhile.
    Callback onResultCompleted;
    int mCoinRewardsCount = 0;
    int mMultiple = 1;
    int mRank = 0;
    int mDefeatPlayerCount = 0;
    float mGameTime = 0.f;
    int mContinueTimes = 0;
    int mGemCount = 0;

    // Opened under parent. Without a parent or its layout (logged) the coins are still paid once,
    // plainly, and the race goes on to callback.
    static GameSceneResultPanel* Create(engine::Node* parent, float gameTime, int continueTimes, int gemCount,
                                        int rank, int defeatPlayerCount, Callback callback) {
        return factory(parent, gameTime, continueTimes, gemCount, rank, defeatPlayerCount,
                       std::move(callback));
    }

private:
    static GameSceneResultPanel* Build(engine::Node* parent, float gameTime, int continueTimes, int gemCount,
                                       int rank, int defeatPlayerCount, Callback callback);

public:
    static inline PanelFactory<GameSceneResultPanel*(engine::Node*, float, int, int, int, int, Callback)>
        factory{&Build};

    // The no-thanks delay after that many finished levels: half a second each, 2 s at most.
    static float NoThanksDelay(int playTimes);

    void Init(float gameTime, int continueTimes, int gemCount, int rank, int defeatPlayerCount);
    // Pays multiple × the coins and the flag, once; later calls do nothing.
    void GetRewards(int multiple);
    void OnClickGetfree();
    void OnClickNoThanks();
    void OnReplayGame();

    std::vector<engine::Node*> popupTransforms() override;

    Bound<engine::Node> ccpart1{this, "part1"};
    Bound<engine::Text> cctitle_Text{this, "title"};
    Bound<engine::Text> ccmultiple_Text{this, "multiple"};
    Bound<engine::Text> ccrankInfo_Text{this, "rankInfo"};
    Bound<engine::Text> ccdefeatCount_Text{this, "defeatCount"};
    Bound<engine::Text> ccdefeatReward_Text{this, "defeatReward"};
    Bound<engine::Text> ccrankReward_Text{this, "rankReward"};
    Bound<engine::Text> cccoinCount_Text{this, "coinCount"};
    Bound<engine::Text> ccgetfreeCount_Text{this, "getfreeCount"};
    Bound<CustomButton> ccgetfree_CustomButton{this, "getfree"};
    Bound<engine::Text> ccnothanks_Text{this, "nothanks"};
    Bound<CustomButton> ccnothanks_CustomButton{this, "nothanks"};
    Bound<engine::Node> ccnothanksBg{this, "nothanksBg"};
    Bound<engine::Node> cccoinIcon{this, "coinIcon"};
    Bound<engine::Node> ccflagIcon{this, "flagIcon"};

protected:
    void Awake() override;
};
