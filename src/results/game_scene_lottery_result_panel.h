#pragma once
// The New-Year boss beaten: the prize lottery. The player opens one box of the grid: the event's big
// prize (its vehicle, or gems when it is owned) or a small coin or gem prize. The big prize grows likelier
// with every draw since the last one and is certain on the last draw of a cycle; the count is kept in
// the store. After a small prize one more box may be bought with a rewarded ad; then the player races
// again (free while New-Year attempts remain, else for an ad) or goes home. The panel ends the flow itself.
#include <string>
#include <vector>

#include "ui/bound.h"
#include "ui/custom_button.h"
#include "ui/panel_factory.h"
#include "ui/rewarded_popup_panel.h"

namespace engine {
class Image;
class Node;
class Text;
}  // namespace engine
class ShopDataMotorcycle;
struct NewyearLotteryTemplate;

class GameSceneLotteryResultPanel : public RewardedPopupPanel {
public:
    enum class State { lottery = 0, tryLotteryAgain = 1, tryPlayAgain = 2 };

    static constexpr const char* kLayout = "UI/Prefabs/GameScene/GameSceneLotteryResultPanel";
    static constexpr const char* kOpenEffect = "Effect/Explode/ExplodeUI";
    // The draw the big-prize chance is measured against: a whole number in [0, kDrawRange).
    static constexpr int kDrawRange = 1000000;

    // Opened under parent; none, logged, when there is no parent or the layout does not load (the race
    // then ends on the home page, as no thanks would).
    static GameSceneLotteryResultPanel* Create(engine::Node* parent) { return factory(parent); }

private:
    static GameSceneLotteryResultPanel* Build(engine::Node* parent);

public:
    static inline PanelFactory<GameSceneLotteryResultPanel*(engine::Node*)> factory{&Build};

    // The big prize of the draw since the last one (n) in a cycle of lotteryTimes: p = ((n mod L) + 1) / L,
    // won when p^10 x kDrawRange is above the draw. A cycle below 1 counts as 1 (every draw wins).
    static bool IsBigPrize(int n, int lotteryTimes, int draw);

    State state() const { return mState; }
    // Stores the state and shows its controls.
    void SetState(State value);
    void ResetProbabilityTips();

    void OnClickItem(CustomButton* sender);
    void OnClickNothanks();
    void OnClickLotteryAgain();
    void OnClickPlayAgain();
    void OnClickGetfreePlayAgain();

    // The box cells of the grid, in order.
    std::vector<engine::Node*> cells() const;
    int lotteryAddTimes() const { return mLotteryAddTimes; }

    Bound<engine::Node> ccbigReward{this, "bigReward"};
    Bound<engine::Node> ccrewardGetted{this, "rewardGetted"};
    Bound<engine::Image> ccrewardIcon_Image{this, "rewardIcon"};
    Bound<engine::Node> ccgrids{this, "grids"};
    Bound<engine::Text> ccprobabilityTips_Text{this, "probabilityTips"};
    Bound<engine::Text> cclotteryTips_Text{this, "lotteryTips"};
    Bound<CustomButton> ccgetfreeLottery_CustomButton{this, "getfreeLottery"};
    Bound<CustomButton> ccgetfreeTryAgain_CustomButton{this, "getfreeTryAgain"};
    Bound<engine::Text> ccgetfreeTryAgainText_Text{this, "getfreeTryAgainText"};
    Bound<CustomButton> ccchallenge_CustomButton{this, "challenge"};
    Bound<engine::Text> ccchallengeText_Text{this, "challengeText"};
    Bound<engine::Node> ccnothanksBg{this, "nothanksBg"};
    Bound<engine::Text> ccnothanks_Text{this, "nothanks"};
    Bound<CustomButton> ccnothanks_CustomButton{this, "nothanks"};

protected:
    void Awake() override;

private:
    const NewyearLotteryTemplate* lottery() const;
    // The event vehicle counts as owned when the shop has no record of it: its prize is then the gems.
    bool ownsPrizeVehicle() const;
    void Refuse(engine::Node* cell);
    void OpenBox(engine::Node* cell);
    // The one exit: true for the first caller, with every button switched off.
    bool Leave();

    State mState = State::lottery;
    ShopDataMotorcycle* mMotorcycleData = nullptr;
    int mLotteryAddTimes = 0;
    int mNewyearLevelIndex = 0;
};
