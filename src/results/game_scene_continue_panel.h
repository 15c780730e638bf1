#pragma once
// The revive offer after a death in a race: the first revive of the installation is free, every later
// one costs a rewarded ad, and a 10 s countdown on unscaled time gives the race up when it runs out.
// Giving up plays an interstitial and returns to the home page of normal mode. The race scene hears of
// the outcome through the track callback (always first) and revives through the continue callback.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "data/state/ads_tag.h"
#include "engine/tween/tween.h"
#include "ui/bound.h"
#include "ui/custom_button.h"
#include "ui/panel_factory.h"
#include "ui/rewarded_popup_panel.h"
#include "ui/zp_utils.h"

namespace engine {
class Image;
class Node;
class RectTransform;
class Text;
}  // namespace engine

class GameSceneContinuePanel : public RewardedPopupPanel {
public:
    // Each gets the behaviour: "noads", "ads", "nothanks" or "autoskip".
    using BehaviorCallback = std::function<void(const std::string&)>;

    static constexpr const char* kLayout = "UI/Prefabs/GameScene/GameSceneContinuePanel";
    static constexpr const char* kFirstContinueKey = "__firstContinue";
    static constexpr float kCountDownSeconds = 10.f;
    static constexpr float kNoThanksDelay = 2.f;

    // Called with the behaviour string after the panel has destroyed itself.
    BehaviorCallback onContinue;
    // Called with the behaviour string before anything else of the outcome.
    BehaviorCallback onTrack;

    // True while no revive has been taken in this installation; shared with the New-Year offer.
    static bool sFirstContinue();
    static void SetFirstContinue(bool value);

    // Opened under parent; none, logged, when there is no parent or the layout does not load (the race
    // is then given up). Through the factory slot, so that tests may answer in its place.
    static GameSceneContinuePanel* Create(engine::Node* parent, int coinRewardCount, bool beSlain,
                                          BehaviorCallback continueCallback, BehaviorCallback trackCallback) {
        return factory(parent, coinRewardCount, beSlain, std::move(continueCallback),
                       std::move(trackCallback));
    }

private:
    static GameSceneContinuePanel* Build(engine::Node* parent, int coinRewardCount, bool beSlain,
                                         BehaviorCallback continueCallback, BehaviorCallback trackCallback);

public:
    static inline PanelFactory<GameSceneContinuePanel*(engine::Node*, int, bool, BehaviorCallback,
                                                       BehaviorCallback)>
        factory{&Build};
    void Init(int coinRewardCount, bool beSlain, BehaviorCallback continueCallback,
              BehaviorCallback trackCallback);

    // The single exit: reports, disables both buttons, gives up through the interstitial when asked,
    // then hands the behaviour to callback.
    void GetRewards(const std::string& behavior, bool resetGame, const BehaviorCallback& callback);
    void OnClickContinue();
    void OnClickNoThanks();
    void OnCountDownOver();

    std::vector<engine::Node*> popupTransforms() override;
    // Read when the panel is made and at each use, so that a subclass's placements count everywhere.
    virtual eAdsTag interAdTag() const { return eAdsTag::inter_end; }
    virtual eAdsTag continueAdTag() const { return eAdsTag::reward_game_continue; }

    // The countdown's tween (paused while the ad plays; gone after the first exit).
    engine::TweenHandle countDown() const { return countDown_; }

    Bound<engine::Node> ccpart1{this, "part1"};
    Bound<engine::Text> cctitle_Text{this, "title"};
    Bound<engine::Text> ccdesc_Text{this, "desc"};
    Bound<engine::Node> cccoinCollect{this, "coinCollect"};
    Bound<engine::Text> cccoinCount_Text{this, "coinCount"};
    Bound<CustomButton> cccontinue_CustomButton{this, "continue"};
    Bound<engine::Image> cccountDownValue_Image{this, "countDownValue"};
    Bound<engine::Text> cccontinueText_Text{this, "continueText"};
    Bound<engine::Node> ccadsIcon{this, "adsIcon"};
    Bound<engine::Node> ccnothanksBg{this, "nothanksBg"};
    Bound<engine::Text> ccnothanks_Text{this, "nothanks"};
    Bound<CustomButton> ccnothanks_CustomButton{this, "nothanks"};

protected:
    // Instantiates the layout under parent and attaches T; none when that fails.
    template <class T>
    static T* Attach(engine::Node* parent);
    // With no panel to ask, the death is given up as if the countdown had run out, so that the race
    // still ends.
    static void GiveUpWithoutPanel(const char* why, const BehaviorCallback& trackCallback, eAdsTag interTag);
    void Awake() override;

private:
    void Revive(const std::string& behavior);

    engine::TweenHandle countDown_;
};

template <class T>
T* GameSceneContinuePanel::Attach(engine::Node* parent) {
    engine::Node* n = parent ? ZPUtils::Instantiate(kLayout, parent) : nullptr;
    return n ? n->AddComponent<T>() : nullptr;
}
