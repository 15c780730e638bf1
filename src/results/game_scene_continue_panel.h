#pragma once
// The revive offer after a death in normal mode: a free first revive, else one for a rewarded video;
// giving up (or the countdown running out) plays the interstitial and reloads the scene in normal mode.
// Variants change only their two ad placements.
#include <functional>
#include <string>

#include "data/state/ads_tag.h"
#include "ui/panel_factory.h"
#include "ui/popup_panel.h"

namespace engine {
class Node;
}

class GameSceneContinuePanel : public PopupPanel {
public:
    // Each gets the behaviour: "noads", "ads", "nothanks" or "autoskip".
    using BehaviorCallback = std::function<void(const std::string&)>;

    static constexpr const char* kLayout = "UI/Prefabs/GameScene/GameSceneContinuePanel";

    BehaviorCallback onContinue;
    BehaviorCallback onTrack;

    // The interstitial played when the player gives up, and the rewarded ad that buys a revive.
    virtual eAdsTag interAdTag() const { return eAdsTag::inter_end; }
    virtual eAdsTag continueAdTag() const { return eAdsTag::reward_game_continue; }

    // Pays nothing itself. None when no panel stays open.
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
};
