#pragma once
// The challenge-mode popup: what each of the nine levels pays (eight gem items and the big item, the
// prize vehicle or its gems once it is owned), the entry cost in flags, and one action by the run's
// state: start a run for flags (then a challenge race), continue the run, or collect a finished run's
// rewards. motorChanged when the prize vehicle was granted and selected; the panel then closes itself
// after 2 s.
//
// A start or continue switches every button off for good: the scene below stays on screen while the
// loading cover fades in, and a second tap there would charge again. Collecting pays the gems and
// clears the run's count in one save, so an app killed during the collect animation never pays twice;
// only the redraw waits the 1 s.
#include <functional>

#include "data/state/challenge_manager.h"
#include "engine/core/event.h"
#include "ui/bound.h"
#include "ui/custom_button.h"
#include "ui/panel_factory.h"
#include "ui/popup_panel.h"

namespace engine {
class CanvasGroup;
class Image;
class Node;
class Text;
}  // namespace engine

struct ActivityChallengeRewardTemplate;
struct ActivityChallengeTemplate;
class ShopDataMotorcycle;
class ShopTagBox;

class ChallengePanel : public PopupPanel {
public:
    using Callback = std::function<void()>;
    using State = ChallengeManager::State;
    static constexpr const char* kLayout = "UI/Prefabs/ChallengePanel";
    static constexpr int kGemItemCount = 8;

    // Without a parent or the layout nothing opens and closeCallback runs at once (logged).
    static ChallengePanel* Create(engine::Node* parent, Callback closeCallback, Callback motorChanged) {
        return factory(parent, std::move(closeCallback), std::move(motorChanged));
    }

    engine::Event<> onMotorChanged;
    ActivityChallengeTemplate* mActivityChallenge = nullptr;
    ShopDataMotorcycle* mShopDataMotorcycle = nullptr;
    ShopTagBox* mShopTagBox = nullptr;

    void ResetUI(State state);
    void ResetItem(int i, State state);
    void ResetBigItem(State state);
    void ResetButtonState(State state);
    void OnClickChallenge();
    void OnClickContinue();
    void OnClickGetRewards();
    void OnResetState();

    // True once a start or continue switched the buttons off.
    bool leaving() const { return leaving_; }

    Bound<engine::Node> ccframe{this, "frame"};
    Bound<CustomButton> ccclose_CustomButton{this, "close"};
    Bound<engine::Text> cctimelimit_Text{this, "timelimit"};
    Bound<engine::Node> ccgrids{this, "grids"};
    Bound<engine::Image> ccbigItem_Image{this, "bigItem"};
    Bound<engine::Image> ccbigIcon_Image{this, "bigIcon"};
    Bound<engine::Text> ccbigRewards_Text{this, "bigRewards"};
    Bound<engine::Node> ccShopTagNode{this, "ShopTagNode"};
    Bound<engine::Node> ccselected{this, "selected"};
    Bound<CustomButton> ccchallenge_CustomButton{this, "challenge"};
    Bound<engine::Text> ccchallengeFlagCount_Text{this, "challengeFlagCount"};
    Bound<CustomButton> cccontinue_CustomButton{this, "continue"};
    Bound<CustomButton> ccgetRewards_CustomButton{this, "getRewards"};
    Bound<engine::CanvasGroup> ccrewardShow_CanvasGroup{this, "rewardShow"};
    Bound<engine::Image> ccrewardIcon_Image{this, "rewardIcon"};

protected:
    void Awake() override;

private:
    // Row i of the activity's rewards; none (logged once per panel) when the table is short.
    ActivityChallengeRewardTemplate* Reward(int i);
    engine::Node* GridItem(int i) const;
    bool motorOwned() const;
    void SetCollectButtons(bool enabled);
    // Start and continue: every button off, for good.
    bool Leave();

    bool leaving_ = false;
    bool collecting_ = false;
    bool reportedShortTable_ = false;

    static ChallengePanel* Build(engine::Node* parent, Callback closeCallback, Callback motorChanged);

public:
    static inline PanelFactory<ChallengePanel*(engine::Node*, Callback, Callback)> factory{&Build};
};
